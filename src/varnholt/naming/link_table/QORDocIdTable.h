#pragma once

#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/naming/link_table/QORLinkCounter.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORRef.h"

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class QORDocument;
class QORDocumentEntity;
class QORDocumentProperty;
class QORIDocId;
class QORLinkName;
class QORSymbolicLink;

/// The documents that a link table points at: one entity for each identifier and type. It holds no references; an
/// entity leaves it when it is destroyed. The tables of the session share an index of their entities by identifier and
/// type, through which a document that takes another name is followed by those that name it and are not solved.
class QORDocIdTable {
public:
    explicit QORDocIdTable(QORDocumentProperty* owner = nullptr)
        : m_owner(owner)
    {
    }
    QORDocIdTable(const QORDocIdTable&) = delete;
    QORDocIdTable& operator=(const QORDocIdTable&) = delete;
    ~QORDocIdTable();

    QORDocumentProperty* GetDocumentProperty() const { return m_owner; }
    bool IsEmpty() const { return m_byKey.empty(); }

    QORDocumentEntity* Find(QORIDocId* docId) const;
    /// Empty when the link has no document.
    QORRef<QORDocumentEntity> FindOrCreate(QORSymbolicLink& link);
    /// The name must be well formed, of the current form, and name a document.
    QORRef<QORDocumentEntity> FindOrCreate(const QORLinkName& name);

    /// E_FAIL when the entity is not in the table.
    [[nodiscard]] HRESULT Remove(QORDocumentEntity& entity);
    void RemoveAll();

    /// Files an entity under another key; when that is taken, it stays in the table but is no longer found.
    /// S_FALSE when the key is the same, E_FAIL when no entity has the old one.
    [[nodiscard]] HRESULT Replace(const QORUnicodeString& oldType, const QORUnicodeString& oldIdentifier,
                                  const QORUnicodeString& newType, const QORUnicodeString& newIdentifier);
    /// The same for an entity whose own type or identifier changed. When memory runs out, it throws and the entity
    /// stays filed as it was; filing it again later files it under what it holds then.
    [[nodiscard]] HRESULT Refile(QORDocumentEntity& entity);

    /// The documents that session links point at.
    void GetPointedDocsIdAndEnv(QORListValQORUnicodeString& environments,
                                QORListValQORUnicodeString& identifiers) const;
    /// The identifiers of the documents that persistent links point at.
    void GetPointedFileNames(QORListValQORUnicodeString& identifiers) const;

    /// The documents in session that the table's links name, bound or not: a document that the user opened himself is
    /// pointed at as much as one that a link opened. A catalog that no link has bound is left out, since seeking it
    /// may open it.
    void ListDocumentsInSession(std::vector<QORDocument*>& documents) const;
    /// Has each entity that a link of the document names, that found its document nowhere or did not seek it yet, and
    /// whose file's name a document in session has in another folder, seek it again, as a follow would: where that
    /// file is nowhere, the document of its name and identity is where the links lead. One whose document is in
    /// session under its identifier is left as it is, and so is a catalog, which seeking may open.
    void SeekTheUnfound();

    /// Has every entity take note of the links through it that the file of the table, just read or written, holds.
    void NoteStoredLinks();

    /// Has every entity seek its document anew: the first one, then the others from the last backwards.
    void ApplyLocators(QORIDocId* pointing);

    /// Gives `identifier`, which `renamed` has now, to every entity of the session that is not solved and names it by
    /// `formerIdentifier`, so that its links, followed or saved, name it as it is found now; the documents of their
    /// link tables become modified. A name that the document wears only while it is written into memory is not
    /// followed. Costs in proportion to those entities alone.
    static void FollowRename(QORDocument& renamed, const QORUnicodeString& formerIdentifier,
                             const QORUnicodeString& identifier);

private:
    struct Element {
        QORUnicodeString identifier;
        QORUnicodeString type;
        QORDocumentEntity* entity;
        bool isDisplaced = false;
        /// Its entry in the session's index, which stands for the hash of its identifier.
        const void* nameKey = nullptr;
        // The other elements of the session under the same identifier, in any table.
        Element* previousNamed = nullptr;
        Element* nextNamed = nullptr;
        /// Where it is in the table's list.
        std::list<Element>::iterator position{};
    };
    using Position = std::list<Element>::iterator;
    /// Identifier and type, as views into an element.
    using Key = std::pair<std::string_view, std::string_view>;
    /// A key with the hash of its identifier, which is looked up by it without hashing it again.
    struct HashedKey {
        Key key;
        std::size_t hash;
    };
    struct KeyHash {
        using is_transparent = void;
        static std::size_t Of(std::string_view identifier) { return std::hash<std::string_view>()(identifier); }
        std::size_t operator()(const Key& key) const { return Of(key.first); }
        std::size_t operator()(const HashedKey& key) const { return key.hash; }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const Key& first, const Key& second) const { return first == second; }
        bool operator()(const HashedKey& first, const Key& second) const { return first.key == second; }
    };

    using ByKey = std::unordered_map<Key, Position, KeyHash, KeyEqual>;

    QORDocumentEntity* Find(const Key& key) const;
    QORRef<QORDocumentEntity> FindOrCreate(QORRef<QORDocumentEntity> entity);
    [[nodiscard]] HRESULT Refile(Position element, QORUnicodeString identifier, QORUnicodeString type);
    void Unfile(Position element);
    /// The session's index of the elements by the hash of their identifier: each heads a list of those under it. The
    /// table holds its entries themselves, so that an element leaves it by one probe and frees nothing; elements of
    /// identifiers that share a hash share a list, which its walkers tell apart by the identifier. Removals give its
    /// memory back once it is mostly empty.
    using Names = varnholt::KeyedIndex<Element>;
    static const void* NameKeyOf(std::string_view identifier);
    static Names& NamedElements();
    /// `hash` is that of its identifier.
    static void Name(Element& element, std::size_t hash);
    static void Unname(Element& element);
    std::vector<QORRef<QORIDocId>> ListPointed(QORLinkCountKind kind) const;

    QORDocumentProperty* m_owner;
    std::list<Element> m_elements;
    ByKey m_byKey;
    varnholt::KeyedIndex<Element> m_byEntity;
};

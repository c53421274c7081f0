#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/document/object/QORDocumentIdInterfaces.h"
#include "varnholt/naming/link_table/QORLinkCounter.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/QORRef.h"

#include <algorithm>
#include <cstdint>
#include <memory>

class QORDocIdTable;
class QORDocumentProperty;
class QORLinkName;
class QORSymbolicLink;

class QORDocumentEntity;

/// Where a listener stands in the lists of the entities that it listens to, so that an entity takes it out, or moves
/// it, without seeking it. It stands in two at most, while it moves from one entity to another.
class QORDocEntityListenerPlaces {
public:
    QORDocEntityListenerPlaces() = default;
    QORDocEntityListenerPlaces(const QORDocEntityListenerPlaces&) = delete;
    QORDocEntityListenerPlaces& operator=(const QORDocEntityListenerPlaces&) = delete;

private:
    friend class QORDocumentEntity;

    struct Place {
        const QORDocumentEntity* entity = nullptr;
        std::uint32_t position = 0;
    };

    /// Null when the listener is not in that entity's list; with null, a free place, or null when there is none.
    Place* In(const QORDocumentEntity* entity)
    {
        return m_places[0].entity == entity ? &m_places[0] : m_places[1].entity == entity ? &m_places[1] : nullptr;
    }

    Place m_places[2];
};

/// One pointed document, as one link table sees it: first an identifier, then, once solved, the loaded document. It
/// sums the counts of the symbols that point into the document, keeps the link table's pointed documents in step with
/// them, and tells its listeners when the document's identifier changes.
class QORDocumentEntity : public QORLinkCounter, public QORDocEntityListener {
    VARNHOLT_POOLED;

public:
    /// What the pointed document's type says of it. Unloadable and unchecked documents are never loaded.
    enum class TypeKind : std::int8_t {
        TypeNotComputed = -3,
        SpecClipType = -2,
        UnloadableType = -1,
        Catalog = 0,
        NotCheckedType = 1,
        OrdinaryType = 2
    };
    enum class Status : std::int8_t { NotSought = -2, NotFound = -1, Found = 0, Solved = 1 };
    enum class LoadDocStatus { DocNotFound = 0, DocInSession = 1, DocNotLoadable = 2, DocLoaded = 3, DocNotLoaded = 4 };

    explicit QORDocumentEntity(QORIDocId* docId);
    /// The name must be well formed, of the current form, and name a document.
    explicit QORDocumentEntity(const QORLinkName& name);
    /// It starts solved.
    explicit QORDocumentEntity(QORDocument& document);
    ~QORDocumentEntity() override;

    /// The solved entity outside any table that the bound links into the document share while it stays solved.
    static QORRef<QORDocumentEntity> SharedOf(QORDocument& document);
    /// This entity, or a copy that nobody shares when it is a shared one.
    QORRef<QORDocumentEntity> Unshared();

    /// Listeners are told of a change of the document's identifier in the order in which they came, except that among
    /// more than six the last takes the place of one that leaves. Each keeps its places apart, for as long as it
    /// listens. When memory runs out, adding throws and the list is as it was.
    void AddListener(QORDocEntityListener& listener, QORDocEntityListenerPlaces& places);
    /// In line among many listeners, as when the links into a document go one by one.
    void RemoveListener(QORDocEntityListener& listener, QORDocEntityListenerPlaces& places)
    {
        QORDocEntityListenerPlaces::Place* const place = places.In(this);
        QOR_ASSERT_TEXT(place, "res==1");
        const std::uint32_t position = place->position;
        *place = {};
        ++m_listenersLeft;
        if (m_telling) [[unlikely]]
            ForgetInTellings(listener);
        if (m_listenerCount <= kListenersInOrder)
            return RemoveListenerInOrder(listener, position);
        QOR_ASSERT_TEXT(m_listeners[position].listener == &listener, "res==1");
        const Listener& last = m_listeners[--m_listenerCount];
        if (position != m_listenerCount) {
            last.places->In(this)->position = position;
            m_listeners[position] = last;
        }
    }

    Status GetStatus() const { return m_status; }
    /// Whether a link table's document-identifier table holds it.
    bool IsInTable() const { return m_table != nullptr; }
    /// The table that holds it, or null.
    QORDocIdTable* GetTable() const { return m_table; }
    TypeKind GetCatalogStatus();
    /// With a reference for the caller. S_FALSE when the document was sought and not found.
    [[nodiscard]] HRESULT GetPointedDocId(QORIDocId** docId);
    const _SEQUENCE_octet& GetDocIdSequence() const { return m_identity->GetDocIdSequence(); }
    [[nodiscard]] HRESULT GetIdentifier(QORUnicodeString& identifier) const
    {
        return m_identity->GetIdentifier(identifier);
    }
    [[nodiscard]] HRESULT GetType(QORUnicodeString& type) const { return m_identity->GetType(type); }
    /// The attached document; one that died meanwhile is detached.
    QORDocument* GetDocument();
    /// The root symbolic link of that UUID in the document, when it is in session.
    QORSymbolicLink* LocateSymbolicLink(_SHAREDSEQUENCE_octet uuid);

    /// Asks the document locators, seen from `pointing` or else from the link table's document; when they find no file,
    /// the session's document of that file's name and identity in another folder is the one found. S_FALSE when they
    /// were asked before, unless `force`. Not finding is no failure: see `GetStatus`.
    [[nodiscard]] HRESULT Locate(bool force, QORIDocId* pointing = nullptr);
    /// Seeks and opens the document. It is lent, and not attached.
    [[nodiscard]] LoadDocStatus LoadDocument(QORDocument*& document);
    /// Why the open of the last `LoadDocument` failed; S_OK when it opened, or when no file was found to open.
    [[nodiscard]] HRESULT GetOpenFailure() const { return m_openFailure; }
    /// Takes the identifier that a locator found. E_FAIL when solved.
    [[nodiscard]] HRESULT SetFoundDocId(QORIDocId* docId);
    /// Attaches the loaded document; null marks it unloadable. An entity outside a table attaches nothing. A document
    /// of the name of the file that the links name, in another folder, makes the pointing document modified, unless it
    /// is read-only, so that its next save names where the links lead.
    void Solve(QORDocument* document);
    /// Goes back to the identifier, when the document is going or gone, or by `force`.
    void Unsolve(bool force);
    /// Starts over with the document of another name.
    void ResetName(const QORLinkName& name);

    /// Mirrors a change of a symbol's count. A sum that its count cannot hold reads as the largest value.
    void AddToSum(QORLinkCountKind kind, bool save, std::int64_t delta)
    {
        std::int64_t& sum = m_sums[static_cast<int>(kind)][save];
        sum += delta;
        Store(static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, Largest(save))), kind, save);
    }
    void SetPointedToSave() { m_pointedToSave = true; }
    /// Whether the pointed document is to be saved with the pointing one: its session count is above 0 and it must be.
    bool IsToSave() const { return GetCount(QORLinkCountKind::Session) > 0 && MustSavePointed(); }
    /// What the commit of a transaction does, with whether the document was to be saved at its start, for a change of
    /// the counts that no transaction brackets: one that leaves the session count above 0, whose commit tells nobody.
    void CommitQuietChange(bool wasToSave);
    /// Makes the document a pointed one of the link table, as a commit that brings the session count up from 0 does:
    /// whole or not at all when memory runs out.
    void RelateDocument();
    bool MustSavePointed() const
    {
        return m_pointedToSave || GetSaveCount(QORLinkCountKind::Session) != 0
               || GetSaveCount(QORLinkCountKind::Persistent) != 0;
    }

    /// Takes the identifier of a document in session that took another name while this entity, not solved, named it
    /// by the former one; `docId` is the document's identifier now. The entity is then filed, and its links named,
    /// by the new identifier, and its link table's document becomes modified, as `OnDocIdChange` says.
    void FollowRename(QORIDocId* docId, const QORDocument& renamed);
    /// Whether the entity, not solved, may follow `renamed` into its new name: always while a link of the document or
    /// of its file goes through it, as the document then names `renamed`. A link that only the history holds, as an
    /// undo or a redo took it back, leads to the document that it was taken back from, or that was in session when the
    /// entity was made; once that one left the session, or when none was in session then, to its file: a document that
    /// came into the session since, from that file, and took another name is not its target, and the link waits for
    /// whatever document holds the file when it is given back and followed.
    bool MayFollowRenameOf(const QORDocument& renamed) const;
    /// Whether a link of the link table, among those taken, names through this entity a root that `document` has in
    /// session. A table that names a new document by its name means that document only when a link into it was saved,
    /// or will be, as those of the document and its file are; a symbol whose link an undo took back, and a redo may
    /// give back, names it too when every symbol is taken.
    bool NamesARootOf(QORDocument& document, QORLinksTaken taken) const;
    /// Whether `document` holds none of the roots that the links of the link table, among those taken, name through
    /// this entity: each is sought in it, without loading anything, and is not there. False when one is there or cannot
    /// be sought, and when no link is taken.
    bool HoldsNoRootOfItsLinks(QORDocument& document, QORLinksTaken taken) const;
    /// Whether a document wears that identifier only while it is written into memory.
    static bool IsWritingName(const QORUnicodeString& identifier);

    /// Follows a change of the document's identifier. When the identifier that the link table files changes, beyond a
    /// name that the document wears only while it is written into memory, the pointing document becomes modified when
    /// a link of its own, or of its file, goes through the entity: its file names the document by the former identifier
    /// until it is saved again, also once an undo brings back a link that a command took out. A read-only one stays as
    /// it is when the locators found the document elsewhere than its file names it: that file finds it there again.
    void OnDocIdChange(bool before) override;

private:
    friend class QORDocIdTable;

    void OStartTransaction() override;
    void OCommit() override;
    void OnSessionValuate() override;
    void OnSessionRelease() override;

    void SetIdentity(QORRef<QORDocumentIdInterfaces> identity, Status status);
    /// Whether the table filed the entity under another identifier.
    bool Refile();
    TypeKind ClassifyType() const;
    bool IsNeverLoaded();
    QORDocumentProperty* FindLinkTable() const;
    QORDocumentProperty& GetLinkTable() const;
    [[nodiscard]] HRESULT LocateFromLinkTable();
    [[nodiscard]] HRESULT LocateThroughLocators(QORIDocId* pointing);
    /// Follows the document in session that gave up the name by which the entity names it, when the link table holds
    /// a link into it. False when there is none.
    bool FollowGivenUpName(QORIDocId& pointed);
    /// The document in session of the file name of `pointed` in another folder that holds a root of the links, when no
    /// locator found that file: null when there is none.
    QORRef<QORIDocId> NamesakeInSession(QORIDocId& pointed) const;
    /// Whether `document` holds a root that a link of the link table, or of its file, names through this entity: each
    /// is sought in it, without loading anything.
    bool HoldsARootOfItsLinks(QORDocument& document) const;
    /// Whether a link of the link table, or of its file, names through this entity a file of the name of the file of
    /// `document` in another folder.
    bool IsInAnotherFolder(QORDocument& document) const;
    /// Whether `pointed`, a name without a folder, is the name in session of a new document that is not another one
    /// that took the name since: the links lead there, and not to a file of that name beside the pointing file.
    bool NamesANewDocumentInSession(QORIDocId& pointed) const;
    /// Whether `found` is the file that `sought`, a name without a folder, names beside the pointing document's file.
    static bool LeadsBeside(QORIDocId& sought, QORIDocId& found, QORIDocId* pointing);
    void ReportMissingCatalog(const QORUnicodeString& identifier, QORIDocId* pointing);
    [[nodiscard]] LoadDocStatus LoadPointedDocument(QORDocument*& document);

    struct Listener {
        QORDocEntityListener* listener = nullptr;
        QORDocEntityListenerPlaces* places = nullptr;
    };
    struct Telling;

    const Listener& ListenerAt(std::uint32_t position) const { return m_listeners[position]; }
    std::uint32_t ListenerCount() const { return m_listenerCount; }
    /// Up to this many listeners keep their order when one leaves; beyond it, the last takes its place.
    static constexpr std::uint32_t kListenersInOrder = 6;

    /// Whether a listener that the notice copied still listens, without reaching it: it may be gone.
    bool StillListens(Telling& telling, const QORDocEntityListener* listener) const;
    /// A listener for which the list has no room: it moves into one four times as large.
    [[gnu::noinline]] void AddListenerMakingRoom(const Listener& listener);
    void TakeInTellings(const QORDocEntityListener& listener);
    void ForgetInTellings(const QORDocEntityListener& listener);
    [[gnu::noinline]] void RemoveListenerInOrder(QORDocEntityListener& listener, std::uint32_t position);

    Listener m_firstListener;
    std::unique_ptr<Listener[]> m_grownListeners;  // once a second one came
    Listener* m_listeners = &m_firstListener;      // in one or the other
    std::uint32_t m_listenerCount = 0;
    std::uint32_t m_listenerRoom = 1;
    Telling* m_telling = nullptr;       // the innermost notice of an identifier's change that the listeners hear
    std::uint64_t m_listenersLeft = 0;  // how many listeners left, ever
    QORRef<QORDocumentIdInterfaces> m_identity;
    QORDocIdTable* m_table = nullptr;
    const QORDocument* m_sharedFor = nullptr;
    std::int64_t m_sums[2][2] = {};  // by kind, then count and save count
    HRESULT m_openFailure = S_OK;
    TypeKind m_type = TypeKind::TypeNotComputed;
    Status m_status = Status::NotSought;
    bool m_pointedToSave = false;
    bool m_wasToSave = false;                 // when the counting transaction started
    bool m_leavesWritingName = false;         // between the two calls of OnDocIdChange
    bool m_foundWhereNamed = false;           // while it takes the identifier found where the one it held leads
    bool m_takesFoundPlace = false;           // while it takes an identifier that the locators found
    const QORDocument* m_renaming = nullptr;  // the document in session that this entity follows into another name
    /// The last document made when the last link counted through the entity in session went: 0 before.
    std::uint64_t m_releasedAt = 0;
    /// The number of the last document that had come into the session when the entity was made: one that came after
    /// it is not the document that the entity named then. 0 for one made solved, which names its own document while it
    /// is, and its file once that document left.
    std::uint64_t m_madeAt = 0;
};

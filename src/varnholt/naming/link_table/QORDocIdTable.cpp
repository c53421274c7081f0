#include "varnholt/naming/link_table/QORDocIdTable.h"

#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORDocumentsInSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Paths.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

QORRef<QORIDocId> DocIdOf(QORDocumentEntity& entity)
{
    QORRef<QORIDocId> docId;
    return SUCCEEDED(entity.GetPointedDocId(&docId.Out())) ? docId : nullptr;
}

}  // namespace

QORDocIdTable::~QORDocIdTable()
{
    RemoveAll();
}

QORDocIdTable::Names& QORDocIdTable::NamedElements()
{
    static auto* const named = varnholt::NeverFreed<Names>();
    return *named;
}

const void* QORDocIdTable::NameKeyOf(std::string_view identifier)
{
    return reinterpret_cast<const void*>(KeyHash::Of(identifier));
}

void QORDocIdTable::Name(Element& element, std::size_t hash)
{
    element.previousNamed = nullptr;
    element.nextNamed = nullptr;
    const void* const key = element.nameKey = reinterpret_cast<const void*>(hash);
    if (auto* const named = NamedElements().Find(key)) {
        element.nextNamed = named->value;
        named->value->previousNamed = &element;
        named->value = &element;
    } else {
        NamedElements().Insert({key, &element});
    }
}

void QORDocIdTable::Unname(Element& element)
{
    if (element.previousNamed) {
        element.previousNamed->nextNamed = element.nextNamed;
    } else if (auto* const named = NamedElements().Find(element.nameKey); named && named->value == &element) {
        if (element.nextNamed)
            named->value = element.nextNamed;
        else
            NamedElements().EraseFound(named);
    }
    if (element.nextNamed)
        element.nextNamed->previousNamed = element.previousNamed;
    element.previousNamed = element.nextNamed = nullptr;
}

QORDocumentEntity* QORDocIdTable::Find(const Key& key) const
{
    const auto filed = m_byKey.find(key);
    return filed == m_byKey.end() ? nullptr : filed->second->entity;
}

QORDocumentEntity* QORDocIdTable::Find(QORIDocId* docId) const
{
    QOR_ASSERT_TEXT(docId, "iDocId");  // the caller's contract
    return Find(Key(varnholt::IdentifierOf(*docId), varnholt::TypeOf(*docId)));
}

QORRef<QORDocumentEntity> QORDocIdTable::FindOrCreate(QORSymbolicLink& link)
{
    QORDocument* document = link.GetPointedDocument();
    return document && !document->IsNull() ? FindOrCreate(QORMakeRef<QORDocumentEntity>(*document)) : nullptr;
}

QORRef<QORDocumentEntity> QORDocIdTable::FindOrCreate(const QORLinkName& name)
{
    // Most names point at a document that is known already, under just the text that they hold.
    _SHAREDSEQUENCE_octet format, environment, type, identifier;
    if (SUCCEEDED(QORSplitDocIdSequence(name.GetDocId(), format, environment, type, identifier))) {
        if (QORDocumentEntity* known = Find(Key(varnholt::AsChars(identifier), varnholt::AsChars(type))))
            return known;
    }
    return FindOrCreate(QORMakeRef<QORDocumentEntity>(name));
}

QORRef<QORDocumentEntity> QORDocIdTable::FindOrCreate(QORRef<QORDocumentEntity> entity)
{
    Element element{{}, {}, entity.Get()};
    static_cast<void>(entity->GetIdentifier(element.identifier));  // always S_OK
    static_cast<void>(entity->GetType(element.type));              // always S_OK
    // The identifier is hashed once, for the lookup and for the session's index.
    const std::size_t hash = KeyHash::Of(element.identifier);
    if (const auto known = m_byKey.find(HashedKey{Key(element.identifier, element.type), hash}); known != m_byKey.end())
        return known->second->entity;

    QOR_ASSERT_TEXT(!entity->m_table, "!DIT || !_DITTable");
    // Whatever the filing asks of memory comes first, so that an entity is filed in every index or, when memory runs
    // out, in none: one left in some would be handed out again once its holder had let it go.
    m_byEntity.Reserve(m_byEntity.size() + 1);
    NamedElements().Reserve(NamedElements().size() + 1);
    const Position position = m_elements.insert(m_elements.end(), std::move(element));
    try {
        m_byKey.emplace(Key(position->identifier, position->type), position);
    } catch (...) {
        m_elements.erase(position);
        throw;
    }
    position->position = position;
    m_byEntity.Insert({entity.Get(), &*position});
    Name(*position, hash);
    entity->m_table = this;
    return entity;
}

void QORDocIdTable::Unfile(Position element)
{
    if (!element->isDisplaced)
        m_byKey.erase(Key(element->identifier, element->type));
}

HRESULT QORDocIdTable::Remove(QORDocumentEntity& entity)
{
    auto* const filed = m_byEntity.Find(&entity);
    if (!filed)
        return E_FAIL;
    const Position position = filed->value->position;
    m_byEntity.EraseFound(filed);
    m_byEntity.Shrink();
    Unfile(position);
    Unname(*position);
    NamedElements().Shrink();
    m_elements.erase(position);
    entity.m_table = nullptr;
    return S_OK;
}

void QORDocIdTable::RemoveAll()
{
    for (Element& element : m_elements) {
        element.entity->m_table = nullptr;
        Unname(element);
    }
    NamedElements().Shrink();
    m_byKey.clear();
    m_byEntity.Clear();
    m_elements.clear();
}

HRESULT QORDocIdTable::Replace(const QORUnicodeString& oldType, const QORUnicodeString& oldIdentifier,
                               const QORUnicodeString& newType, const QORUnicodeString& newIdentifier)
{
    if (oldType == newType && oldIdentifier == newIdentifier)
        return S_FALSE;
    const auto filed = m_byKey.find(Key(oldIdentifier, oldType));
    return filed == m_byKey.end() ? E_FAIL : Refile(filed->second, newIdentifier, newType);
}

HRESULT QORDocIdTable::Refile(QORDocumentEntity& entity)
{
    const auto* const filed = m_byEntity.Find(&entity);
    if (!filed)
        return E_FAIL;
    QORUnicodeString identifier, type;
    static_cast<void>(entity.GetIdentifier(identifier));  // always S_OK
    static_cast<void>(entity.GetType(type));              // always S_OK
    return Refile(filed->value->position, std::move(identifier), std::move(type));
}

HRESULT QORDocIdTable::Refile(Position element, QORUnicodeString identifier, QORUnicodeString type)
{
    if (element->identifier == identifier && element->type == type)
        return S_FALSE;
    // Whatever the filing asks of memory comes first, so that the element is filed under its new key or, when memory
    // runs out, stays filed as it was: one filed under a key that it no longer holds would take another element's
    // filing with it when it leaves. Its own entry moves to the new key; a displaced one has none, and one is made.
    NamedElements().Reserve(NamedElements().size() + 1);
    ByKey::node_type filing;
    if (!element->isDisplaced) {
        filing = m_byKey.extract(Key(element->identifier, element->type));
    } else if (const auto [made, isNew] = m_byKey.emplace(Key(identifier, type), element); isNew) {
        filing = m_byKey.extract(made);
    }

    Unname(*element);
    element->identifier = std::move(identifier);
    element->type = std::move(type);
    // The table held as many entries a moment ago, so that putting one back into it asks for no memory.
    if (filing) {
        filing.key() = Key(element->identifier, element->type);
        element->isDisplaced = !m_byKey.insert(std::move(filing)).inserted;
    } else {
        element->isDisplaced = true;
    }
    Name(*element, KeyHash::Of(element->identifier));
    return S_OK;
}

void QORDocIdTable::GetPointedDocsIdAndEnv(QORListValQORUnicodeString& environments,
                                           QORListValQORUnicodeString& identifiers) const
{
    environments.RemoveAll();
    identifiers.RemoveAll();
    for (const QORRef<QORIDocId>& docId : ListPointed(QORLinkCountKind::Session)) {
        varnholt::DocIdTexts texts = varnholt::ReadDocIdTexts(*docId);
        if (texts.environment.IsNull())
            continue;
        environments.Append(std::move(texts.environment));
        identifiers.Append(std::move(texts.identifier));
    }
}

void QORDocIdTable::GetPointedFileNames(QORListValQORUnicodeString& identifiers) const
{
    identifiers.RemoveAll();
    for (const QORRef<QORIDocId>& docId : ListPointed(QORLinkCountKind::Persistent))
        identifiers.Append(varnholt::IdentifierOf(*docId));
}

// A displaced entity stands for the document of another, which need not have links of that kind itself.
std::vector<QORRef<QORIDocId>> QORDocIdTable::ListPointed(QORLinkCountKind kind) const
{
    std::vector<QORRef<QORIDocId>> docIds;
    std::unordered_set<Key, KeyHash> listed;
    for (const Element& element : m_elements) {
        if (element.entity->GetCount(kind) == 0 || !listed.emplace(element.identifier, element.type).second)
            continue;
        if (QORRef<QORIDocId> docId = DocIdOf(*element.entity))
            docIds.push_back(std::move(docId));
    }
    return docIds;
}

void QORDocIdTable::ListDocumentsInSession(std::vector<QORDocument*>& documents) const
{
    for (const Element& element : m_elements) {
        QORDocumentEntity& entity = *element.entity;
        if (!entity.HasLink(QORLinksTaken::InDocument))
            continue;
        QORDocument* document = entity.GetDocument();
        const QORRef<QORIDocId> docId = document || varnholt::IsCatalog(element.type) ? nullptr : DocIdOf(entity);
        if (docId)
            // A document not in the session is null, which the next lines take as none.
            static_cast<void>(QORDocumentServices::GetDocumentInSession(docId.Get(), document));
        // The document of that file or name may be another one now, saved onto the file or given the name since:
        // one that holds none of the roots that the links name is not pointed at. The save writes the links as the
        // document holds them, without those that a command took out since its file was written.
        if (document && entity.HoldsNoRootOfItsLinks(*document, QORLinksTaken::InDocument))
            document = nullptr;
        if (document && !document->IsNull())
            documents.push_back(document);
    }
}

void QORDocIdTable::SeekTheUnfound()
{
    using enum QORDocumentEntity::Status;
    const QORDocumentsInSession* documents = ListDocuments2();
    if (!documents)
        return;
    // A name without a folder, which a link saved while its target was new holds, is followed when that target takes
    // a file; the others are asked of the session first, which asks nothing of the disk.
    const auto mayBeElsewhere = [&](const Element& element) {
        const QORDocumentEntity& entity = *element.entity;
        return (entity.GetStatus() == NotFound || entity.GetStatus() == NotSought)
               && entity.HasLink(QORLinksTaken::InDocument) && !varnholt::IsCatalog(element.type)
               && !varnholt::DirectoryOf(element.identifier).IsEmpty()
               && !documents->WithFileNameOf(element.identifier).empty() && !documents->Locate(element.identifier);
    };
    std::vector<QORRef<QORDocumentEntity>> unfound;  // a copy, since an entity that is found is filed anew
    for (const Element& element : m_elements) {
        if (mayBeElsewhere(element))
            unfound.emplace_back(element.entity);
    }
    for (const QORRef<QORDocumentEntity>& entity : unfound)
        static_cast<void>(entity->Locate(true));  // not finding is no failure: the entity keeps its status
}

void QORDocIdTable::NoteStoredLinks()
{
    for (const Element& element : m_elements)
        element.entity->NoteStoredLinks();
}

void QORDocIdTable::ApplyLocators(QORIDocId* pointing)
{
    std::vector<QORRef<QORDocumentEntity>> entities;  // a copy, since an entity that is found is filed anew
    for (const Element& element : m_elements)
        entities.emplace_back(element.entity);
    if (!entities.empty())
        std::reverse(entities.begin() + 1, entities.end());
    // Not finding is no failure: each entity keeps the status it has.
    for (const QORRef<QORDocumentEntity>& entity : entities)
        static_cast<void>(entity->Locate(true, pointing));
}

void QORDocIdTable::FollowRename(QORDocument& renamed, const QORUnicodeString& formerIdentifier,
                                 const QORUnicodeString& identifier)
{
    const auto* const named = NamedElements().Find(NameKeyOf(formerIdentifier));
    if (!named || QORDocumentEntity::IsWritingName(formerIdentifier) || QORDocumentEntity::IsWritingName(identifier))
        return;

    // A copy, since each entity is filed anew; the solved ones heard of the change from the document itself, and a
    // catalog is named by its file name alone. A new document's name in a table means that document only when the
    // table's file was saved with a link into it: another session's new document may have had the same name; a
    // symbol of this session that no link counts, as an undo took its link back, follows it too, so that a redo that
    // gives the link back finds the document under its file's name, though its table's document stays as it was; but
    // only the document that its link was taken back from, or that was in session when the entry was made, not one
    // that opened that file after it left the session or after the entry was made.
    // And a file means the document that holds it only when that one holds a root that the links name, also those
    // that the table's file holds though a command took them out: another document may have been saved onto the file
    // since.
    const QORUnicodeString type = renamed.GetType();
    std::vector<QORRef<QORDocumentEntity>> unsolved;
    for (const Element* element = named->value; element; element = element->nextNamed) {
        QORDocumentEntity& entity = *element->entity;
        if (element->identifier == formerIdentifier && element->type == type
            && entity.GetStatus() != QORDocumentEntity::Status::Solved
            && entity.GetCatalogStatus() != QORDocumentEntity::TypeKind::Catalog && entity.MayFollowRenameOf(renamed)
            && (renamed.IsSaved() ? !entity.HoldsNoRootOfItsLinks(renamed, QORLinksTaken::InDocumentOrFile)
                                  : entity.NamesARootOf(renamed, QORLinksTaken::EverySymbol)))
            unsolved.emplace_back(&entity);
    }
    QORRef<QORIDocId> docId;
    if (unsolved.empty() || FAILED(renamed.GetDocId(&docId.Out())) || !docId)
        return;
    for (const QORRef<QORDocumentEntity>& entity : unsolved)
        entity->FollowRename(docId.Get(), renamed);
}

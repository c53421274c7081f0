#include "varnholt/document/object/QORDocumentPrivateData.h"

#include "varnholt/base/reporting/QORTyxDebugLink.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORFileDocEnv.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/DocumentTraces.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORTYXPrivateServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/naming/link_table/QORDocIdTable.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <algorithm>
#include <exception>
#include <new>
#include <span>
#include <utility>

VARNHOLT_DEFINE_POOLED(QORDocumentListeners);
VARNHOLT_DEFINE_POOLED(QORDocumentPrivateData);

namespace {

/// The key under which a document of that identifier is found: false, and the key unchanged, when the identifier has
/// no environment.
bool MakeIdentifierKey(QORIDocId& id, const QORUnicodeString& identifier, bool catalog,
                       const QORUnicodeString& storageName, QORUnicodeString& key)
{
    QORIDocEnvironment_var environment;
    // Checked below: none keys the identifier as one of no environment.
    static_cast<void>(id.GetDocEnvironment(environment.Out()));
    if (catalog)
        key = storageName.Lowered();
    else if (QORSysDynamicCast<QORFileDocEnv>(environment.Get()))
        key = QORTyxNameFolder::Intern(identifier).lowerCase;
    else if (environment)
        key = identifier;
    else
        return false;
    return true;
}

}  // namespace

std::uint64_t QORDocumentPrivateData::s_lastArrival = 0;

QORDocumentPrivateData::QORDocumentPrivateData(QORDocument& document)
    : m_document(&document)
    , m_arrival(++s_lastArrival)
{
}

QORDocumentPrivateData::~QORDocumentPrivateData() = default;

void QORDocumentPrivateData::Init()
{
    Set(Flag::Catalog, varnholt::IsCatalog(GetDocumentType()));
    Set(Flag::ClipboardDocument, m_document->IsAKindOf("QORSpecClip"));
    // A new document has no identity to keep: one that memory does not suffice for goes whole, so its texts are made
    // in place.
    QORIDocId_var id;
    static_cast<void>(QORTYXPrivateServices::GetDocIdFromDoc(*m_document, id.Out()));  // checked below
    if (!id)
        return;
    // An identifier that cannot be had stays empty, which keys nothing.
    static_cast<void>(id->GetIdentifier(m_identifier));
    MakeIdentifierKey(*id, m_identifier, Has(Flag::Catalog), m_document->m_storageName, m_identifierKey);
}

HRESULT QORDocumentPrivateData::SetDocId(QORIDocId* /*id*/)
{
    return E_FAIL;
}

const _SEQUENCE_octet& QORDocumentPrivateData::GetDocIdSequence()
{
    if (!m_docIdSequence) {
        QOR_CHECK_TEXT(!Has(Flag::Removed), "!_IsNull");
        QORIDocId_var id;
        static_cast<void>(QORTYXPrivateServices::GetDocIdFromDoc(*m_document, id.Out()));  // checked below
        // Kept only once made whole: one that memory did not suffice for is made again when next asked for.
        _SEQUENCE_octet sequence;
        // An identifier too long for a sequence gives an empty one, which names no document.
        if (QOR_CHECK_TEXT(id, "SUCCEEDED(hr) && DocId"))
            static_cast<void>(QORCreateSequenceFromDocId(sequence, id.Get()));
        m_docIdSequence = std::move(sequence);
    }
    return *m_docIdSequence;
}

HRESULT QORDocumentPrivateData::GetDocId(QORIDocId** id)
{
    return m_document->GetDocId(id);
}

HRESULT QORDocumentPrivateData::GetIdentifier(QORUnicodeString& identifier)
{
    identifier = m_identifier;
    return S_OK;
}

HRESULT QORDocumentPrivateData::GetType(QORUnicodeString& type)
{
    type = GetDocumentType();
    return S_OK;
}

QORUnicodeString QORDocumentPrivateData::GetDocumentType() const
{
    return m_document->IsA();
}

bool QORDocumentListeners::Insert(QORDocEntityListener* listener)
{
    // A failed allocation leaves the set as it was: a listener whose insertion threw is not told.
    if (m_index) {
        const auto [entry, inserted] = m_index->try_emplace(listener, m_places.size());
        if (!inserted)
            return false;
        try {
            m_places.push_back(listener);
        } catch (...) {
            m_index->erase(entry);
            throw;
        }
        return true;
    }
    if (std::ranges::find(m_places, listener) != m_places.end())
        return false;
    m_places.push_back(listener);
    if (m_places.size() > kSearched) {
        try {
            auto index = std::make_unique<std::unordered_map<QORDocEntityListener*, std::size_t>>();
            for (std::size_t place = 0; place < m_places.size(); ++place)
                index->emplace(m_places[place], place);
            m_index = std::move(index);
        } catch (...) {
            m_places.pop_back();
            throw;
        }
    }
    return true;
}

bool QORDocumentListeners::Remove(QORDocEntityListener* listener)
{
    if (!m_index) {
        const auto found = std::ranges::find(m_places, listener);
        if (found == m_places.end())
            return false;
        m_places.erase(found);
        return true;
    }
    const auto found = m_index->find(listener);
    if (found == m_index->end())
        return false;
    m_places[found->second] = EmptyPlace();
    m_index->erase(found);
    if (2 * Count() < m_places.size())
        CloseEmptyPlaces();
    return true;
}

void QORDocumentListeners::CloseEmptyPlaces()
{
    std::erase(m_places, EmptyPlace());
    if (m_places.size() <= kSearched) {
        m_index.reset();
        return;
    }
    for (std::size_t place = 0; place < m_places.size(); ++place)
        (*m_index)[m_places[place]] = place;
}

void QORDocumentPrivateData::SetListener(QORDocEntityListener* listener)
{
    QOR_ASSERT_TEXT(!Has(Flag::ListenerLock), "!_ListenerLock");
    const std::span<QORDocEntityListener* const> inPlace(m_firstListeners, m_firstListenerCount);
    bool inserted = false;
    if (m_listeners) {
        inserted = m_listeners->Insert(listener);
    } else if (std::ranges::find(inPlace, listener) != inPlace.end()) {
        inserted = false;
    } else if (m_firstListenerCount < std::size(m_firstListeners)) {
        m_firstListeners[m_firstListenerCount++] = listener;
        inserted = true;
    } else {
        // The set moves out whole, in its order; a failed allocation leaves it in place.
        auto listeners = std::make_unique<QORDocumentListeners>();
        for (QORDocEntityListener* held : inPlace)
            listeners->Insert(held);
        inserted = listeners->Insert(listener);
        m_listeners = std::move(listeners);
        m_firstListenerCount = 0;
    }
    QOR_ASSERT_TEXT(inserted, "!old");
}

void QORDocumentPrivateData::RemoveListener(QORDocEntityListener* listener)
{
    QOR_ASSERT_TEXT(!Has(Flag::ListenerLock), "!_ListenerLock");
    bool removed = false;
    if (m_listeners) {
        removed = m_listeners->Remove(listener);
    } else {
        QORDocEntityListener** const end = m_firstListeners + m_firstListenerCount;
        if (QORDocEntityListener** const found = std::find(m_firstListeners, end, listener); found != end) {
            std::copy(found + 1, end, found);
            --m_firstListenerCount;
            removed = true;
        }
    }
    QOR_ASSERT_TEXT(removed, "old==&Sol");
}

namespace {

/// Runs a step of a change that goes on when memory runs out, and keeps the first failure for the caller.
template <class Step>
void RunNotingFailure(std::exception_ptr& failure, Step step)
{
    try {
        step();
    } catch (const std::bad_alloc&) {
        if (!failure)
            failure = std::current_exception();
    }
}

}  // namespace

void QORDocumentPrivateData::SetStorageName(const QORUnicodeString& name)
{
    QORDocument* document = m_document.Get();
    if (Has(Flag::Removed) || name == document->m_storageName)
        return;

    if (QORFepXmlTraces::IsActive())
        varnholt::TraceSession("old StorageName " + document->m_storageName + " new StorageName " + name, document,
                               varnholt::trace::kStack, varnholt::trace::kDeprecatedTag);

    // What can run out of memory comes before any listener hears of the rename: the document keeps its name, its
    // identity and its place in the session's table, or takes all three.
    QORUnicodeString former = name;
    std::swap(document->m_storageName, former);
    Identity identity;
    try {
        MakeIdentity(identity);
        if (QORSession* session = QORSession::GetPtrSession())
            session->m_documentsInSession.Refile(document, document->m_storageName);
    } catch (...) {
        std::swap(document->m_storageName, former);
        throw;
    }

    const std::exception_ptr failure = TellIdentityChange(identity);
    QORTyxDebugLink::TraceStorageName(document, former, name);
    if (failure)
        std::rethrow_exception(failure);
}

void QORDocumentPrivateData::NotifyIdentityChange()
{
    Identity identity;
    MakeIdentity(identity);
    if (const std::exception_ptr failure = TellIdentityChange(identity))
        std::rethrow_exception(failure);
}

std::exception_ptr QORDocumentPrivateData::TellIdentityChange(Identity& identity)
{
    std::exception_ptr failure;
    NotifyListeners(true, failure);
    // After a rename inside the notification, which took a newer identity and told the link tables of it, this one
    // is stale.
    const bool taken = identity.found && identity.generation == m_identityGeneration;
    if (taken)
        TakeIdentity(identity);
    // A reset that may not run now is reported by the symbolic link table.
    RunNotingFailure(failure, [this] { static_cast<void>(QORSymbolicLink::ResetOnDoc(m_document.Get())); });
    NotifyListeners(false, failure);
    // The link tables that name it without having found it yet hear of it too, so that none keeps a name it gave up.
    const QORUnicodeString& formerIdentifier = identity.identifier;
    if (taken && m_identifier != formerIdentifier && !formerIdentifier.IsEmpty()) {
        RunNotingFailure(failure, [&] { QORDocIdTable::FollowRename(*m_document, formerIdentifier, m_identifier); });
        // A file read later may still name a new document by the name that it gave up.
        RunNotingFailure(failure, [&] { NoteGivenUpName(formerIdentifier); });
    }
    return failure;
}

void QORDocumentPrivateData::NoteGivenUpName(const QORUnicodeString& identifier)
{
    QORSession* session = QORSession::GetPtrSession();
    QORTyxSessionPrivateData* data = QORTyxSessionPrivateData::Get();
    QORDocument& document = *m_document;
    if (session && data && !document.IsSaved() && varnholt::DirectoryOf(identifier).IsEmpty()
        && session->SessionToDocuments2()->Contains(&document))
        data->NoteGivenUpName(identifier, document);
}

void QORDocumentPrivateData::NotifyListeners(bool before, std::exception_ptr& failure)
{
    const varnholt::ScopeExit restore(
        [this, wasLocked = Has(Flag::ListenerLock)] { Set(Flag::ListenerLock, wasLocked); });
    Set(Flag::ListenerLock);
    const QORListernerDispatcher dispatcher(before);
    // A listener that ran out of memory does not keep the others from hearing it.
    VisitListeners(
        [&](QORDocEntityListener* listener) { RunNotingFailure(failure, [&] { dispatcher.Visit(listener); }); });
}

void QORDocumentPrivateData::TellDocumentRemoved(bool removed)
{
    m_document->m_removed = removed;
}

bool QORListernerDispatcher::Visit(QORDocEntityListener* listener) const
{
    QOR_ASSERT_TEXT(listener, "Li");
    listener->OnDocIdChange(m_before);
    return true;
}

void QORDocumentPrivateData::MakeIdentity(Identity& identity)
{
    identity.generation = m_identityGeneration;
    // Between the two steps of SetDocId the new environment is asked about the old name, and may give nothing.
    QORIDocId_var id;
    static_cast<void>(QORTYXPrivateServices::GetDocIdFromDoc(*m_document, id.Out()));  // checked below
    if (!id)
        return;
    identity.found = true;
    // An identifier that cannot be had stays empty, which keys nothing.
    static_cast<void>(id->GetIdentifier(identity.identifier));
    // An identifier too long for a sequence gives an empty one, which names no document.
    if (m_docIdSequence)
        static_cast<void>(QORCreateSequenceFromDocId(identity.sequence.emplace(), id.Get()));
    identity.keyed =
        MakeIdentifierKey(*id, identity.identifier, Has(Flag::Catalog), m_document->m_storageName, identity.key);
}

void QORDocumentPrivateData::TakeIdentity(Identity& identity) noexcept
{
    if (!identity.found)
        return;
    ++m_identityGeneration;
    std::swap(m_identifier, identity.identifier);
    if (identity.sequence)
        *m_docIdSequence = std::move(*identity.sequence);
    else
        m_docIdSequence.reset();  // made meanwhile, from the former identity: made again when asked for
    if (identity.keyed)
        m_identifierKey = std::move(identity.key);
}

QORStorageProperty* QORDocumentPrivateData::GetStorageProperty(bool createIfNecessary)
{
    if (!m_storageProperty && createIfNecessary && !m_document->IsNull()) {
        m_storageProperty = QORMakeRef<QORStorageProperty>();
        m_storageProperty->SetStorageType(QORStorageType::Document);
        m_storageProperty->SetObjectType(GetDocumentType());
        m_storageProperty->SetObjectUserId(GetDocumentType());
    }
    return m_storageProperty.Get();
}

void QORDocumentPrivateData::SetStorageProperty(QORStorageProperty* property, bool createLinkTable)
{
    m_storageProperty = property;
    if (createLinkTable)
        m_document->GetDocumentProperty(true);
}

void QORDocumentPrivateData::SetDocumentProperty(QORDocumentProperty& linkTable)
{
    QOR_ASSERT_TEXT(!m_linkTable || m_linkTable.Get() == &linkTable, "_DocumentProperty == &DP");
    m_linkTable = &linkTable;
}

void QORDocumentPrivateData::ForceDocumentProperty(QORDocumentProperty* linkTable)
{
    m_linkTable = linkTable;
}

QORDocumentUndoLists& QORDocumentPrivateData::GetUndoLists()
{
    if (!m_undoLists)
        m_undoLists = std::make_unique<QORDocumentUndoLists>();
    return *m_undoLists;
}

std::unique_ptr<QORHovURLConnection> QORDocumentPrivateData::GetURLConnection() const
{
    return m_connection ? m_connection->Clone() : nullptr;
}

HRESULT QORDocumentPrivateData::PlugURLConnection(const QORHovURLConnection& connection)
{
    if (m_connection)
        return E_FAIL;
    m_connection = connection.Clone();
    return S_OK;
}

HRESULT QORDocumentPrivateData::UnplugURLConnection(bool release)
{
    const std::unique_ptr<QORHovURLConnection> connection = std::move(m_connection);
    if (!connection || !release)
        return S_OK;

    static_cast<void>(connection->Close());  // closing a connection cannot fail
    QORHovUrl url;
    QOR_RETURN_IF_FAILED(connection->GetUrl(url));
    // A temporary copy left behind holds nothing that is needed.
    if (url.GetText().Contains("TemporaryCache"))
        static_cast<void>(QORHovUrlAndStreamManager::ReleaseURL(url));
    return S_OK;
}

#include "varnholt/naming/link_table/QORDocumentEntity.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORDocLocatorManager.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORDocumentsInSession.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/naming/link_table/PendingRenameMarks.h"
#include "varnholt/naming/link_table/QORDocumentId.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/CatalogWhiteList.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLinkTable.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/storage/managers/DocumentFileNames.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

VARNHOLT_DEFINE_POOLED(QORDocumentEntity);

using enum QORLinkCountKind;

namespace {

QORRef<QORDocumentId> IdentityOf(const QORLinkName& name)
{
    QOR_ASSERT_TEXT(name.IsANewSequence(), "Name.IsANewSequence()");
    QOR_ASSERT_TEXT(name.IsEverythingOk(), "Name.IsEverythingOk()");
    QOR_ASSERT_TEXT(!name.GetDocId().empty(), "Name.GetDocId().length()!=0");
    return QORMakeRef<QORDocumentId>(name);
}

void ReportLifeCycleProblem(const char* expected)
{
    QORTyxLinkError::QORTyxBrokenContratLow(QORTyxLinkError::Internal, "documentity life cycle management problem",
                                            expected);
}

const QORCatalogWhiteList& WhiteList()
{
    static QORCatalogWhiteList list;
    [[maybe_unused]] static const HRESULT read = QORZerkReadCatalogWhiteListSettings(&list);
    return list;
}

/// The entities that the links of no table share, by document. Each leaves when it dies. The links of a document are
/// mostly made one target document after the other, so the place of the last document asked is kept at hand.
class SharedEntityTable {
public:
    /// Made null when missing.
    QORDocumentEntity*& operator[](const QORDocument* document)
    {
        if (!m_last || document != m_lastDocument) {
            m_last = &m_entities[document];
            m_lastDocument = document;
        }
        return *m_last;
    }
    /// The entity of the document leaves, when it is that one.
    void Erase(const QORDocument* document, const QORDocumentEntity* entity)
    {
        const auto found = m_entities.find(document);
        if (found == m_entities.end() || found->second != entity)
            return;
        if (m_last == &found->second)
            m_last = nullptr;
        m_entities.erase(found);
    }

private:
    std::unordered_map<const QORDocument*, QORDocumentEntity*> m_entities;
    const QORDocument* m_lastDocument = nullptr;
    QORDocumentEntity** m_last = nullptr;  ///< The entry of `m_lastDocument`, which stays where it is until erased.
};

SharedEntityTable& SharedEntities()
{
    static auto* const entities = varnholt::NeverFreed<SharedEntityTable>();
    return *entities;
}

/// Seeks in `document`, in session and without loading anything, the root that the link of `symbol` names: no answer
/// when the name is not one that the library's own locator seeks.
std::optional<HRESULT> SeekRootIn(QORDocument& document, QORSymbolProperty& symbol, QORLocatorDescriber& native,
                                  QORBaseUnknown_var& root)
{
    const _SEQUENCE_octet name = symbol.GetName_B();  // which the parts below point into
    _SHAREDSEQUENCE_octet uuid, steps, locator, hint;
    if (!QORSplitName_B(name, uuid, steps, locator, hint) || QORLocatorManager::GetLocatorDescriber(locator) != &native)
        return std::nullopt;
    // Without a hint the locator seeks the root in the document given, which it finds in session or not at all.
    return native.Seek(uuid, {}, &document, QORBindParameters::GetInSessionBindParameters(), nullptr, &root.Out());
}

}  // namespace

// A document takes its own name back afterwards.
bool QORDocumentEntity::IsWritingName(const QORUnicodeString& identifier)
{
    return identifier.Contains(varnholt::kInMemoryMark);
}

QORRef<QORDocumentEntity> QORDocumentEntity::SharedOf(QORDocument& document)
{
    QORDocumentEntity*& shared = SharedEntities()[&document];
    // One that went back to an identifier, or that a former document at that address left, is no longer shared: it
    // holds the identity that it was solved with, which a document in session shares with nobody.
    const QORDocumentIdInterfaces* identity = document.GetPrivateData();
    if (shared && shared->m_status == Status::Solved && shared->m_identity.Get() == identity)
        return QORRef(shared);
    const auto entity = QORMakeRef<QORDocumentEntity>(document);
    entity->m_sharedFor = &document;
    shared = entity.Get();
    return entity;
}

QORRef<QORDocumentEntity> QORDocumentEntity::Unshared()
{
    if (!m_sharedFor)
        return QORRef(this);
    // A document that is being removed lets go of its data before the last links into it go: the copy then names it
    // by its identifier, as one that went back to it would.
    if (QORDocument* document = m_identity->GetDocument(); document && document->GetPrivateData() == m_identity.Get())
        return QORMakeRef<QORDocumentEntity>(*document);
    QORRef<QORIDocId> docId;
    if (FAILED(m_identity->GetDocId(&docId.Out())) || !docId)
        return QORRef(this);
    return QORMakeRef<QORDocumentEntity>(docId.Get());
}

QORDocumentEntity::QORDocumentEntity(QORIDocId* docId)
    : m_madeAt(QORDocumentPrivateData::LastArrival())
{
    SetIdentity(QORMakeRef<QORDocumentId>(docId), Status::NotSought);
}

QORDocumentEntity::QORDocumentEntity(const QORLinkName& name)
    : m_madeAt(QORDocumentPrivateData::LastArrival())
{
    SetIdentity(IdentityOf(name), Status::NotSought);
}

QORDocumentEntity::QORDocumentEntity(QORDocument& document)
{
    SetIdentity(document.GetPrivateData(), Status::Solved);
}

QORDocumentEntity::~QORDocumentEntity()
{
    if (m_sharedFor)
        SharedEntities().Erase(m_sharedFor, this);
    if (m_table && GetCount(Session) != 0)
        OnSessionRelease();
    if (m_table)
        static_cast<void>(m_table->Remove(*this));  // cannot fail: an entity that knows its table is filed there
    m_identity->RemoveListener(this);
}

void QORDocumentEntity::SetIdentity(QORRef<QORDocumentIdInterfaces> identity, Status status)
{
    QOR_ASSERT_TEXT(identity, "_DocIId()");
    // A document that leaves the session names itself no more: the name by which the entity goes back to an identifier
    // is taken while the document is in it, before anything changes.
    if (status == Status::Solved)
        identity->GetDocIdSequence();
    if (m_identity)
        m_identity->RemoveListener(this);
    m_identity = std::move(identity);
    m_identity->SetListener(this);
    m_status = status;
}

bool QORDocumentEntity::Refile()
{
    return m_table && m_table->Refile(*this) == S_OK;
}

QORDocumentProperty* QORDocumentEntity::FindLinkTable() const
{
    return m_table ? m_table->GetDocumentProperty() : nullptr;
}

QORDocumentProperty& QORDocumentEntity::GetLinkTable() const
{
    QOR_ASSERT_TEXT(m_table, "_DITTable");
    QOR_ASSERT_TEXT(FindLinkTable(), "DP");
    return *FindLinkTable();
}

/// A notice of a change of the identifier that the listeners hear, from a copy of their list. One that leaves
/// meanwhile hears no more, and may be gone: once one left, whether one of the copy still listens is told by the
/// addresses of those that do, which the notice then keeps as listeners come and go.
struct QORDocumentEntity::Telling {
    Telling* outer = nullptr;
    std::uint64_t leftBefore = 0;
    std::vector<QORDocEntityListener*> listeners;
    std::unique_ptr<std::unordered_set<const QORDocEntityListener*>> present;
    bool stale = false;  // a listener came that memory ran out to add to present
};

void QORDocumentEntity::AddListener(QORDocEntityListener& listener, QORDocEntityListenerPlaces& places)
{
    QOR_ASSERT_TEXT(!places.In(this), "res==1");
    QORDocEntityListenerPlaces::Place* const place = places.In(nullptr);
    QOR_ASSERT_TEXT(place, "a listener of two entities at most");
    const std::uint32_t position = m_listenerCount;
    if (position < m_listenerRoom)
        m_listeners[m_listenerCount++] = {&listener, &places};
    else
        AddListenerMakingRoom({&listener, &places});
    *place = {this, position};
    if (m_telling) [[unlikely]]
        TakeInTellings(listener);
}

void QORDocumentEntity::AddListenerMakingRoom(const Listener& listener)
{
    // Grown fourfold, a long list has copied about a third as many entries as it holds.
    const std::uint32_t room = 4 * m_listenerRoom;
    auto listeners = std::make_unique<Listener[]>(room);
    std::copy(m_listeners, m_listeners + m_listenerCount, listeners.get());
    m_grownListeners = std::move(listeners);
    m_listeners = m_grownListeners.get();
    m_listenerRoom = room;
    m_listeners[m_listenerCount++] = listener;
}

void QORDocumentEntity::TakeInTellings(const QORDocEntityListener& listener)
{
    for (Telling* telling = m_telling; telling; telling = telling->outer) {
        try {
            if (telling->present && !telling->stale)
                telling->present->insert(&listener);
        } catch (const std::bad_alloc&) {
            telling->stale = true;  // found again from the list when next asked
        }
    }
}

void QORDocumentEntity::ForgetInTellings(const QORDocEntityListener& listener)
{
    for (Telling* telling = m_telling; telling; telling = telling->outer) {
        if (telling->present)
            telling->present->erase(&listener);
    }
}

void QORDocumentEntity::RemoveListenerInOrder(QORDocEntityListener& listener, std::uint32_t position)
{
    QOR_ASSERT_TEXT(ListenerAt(position).listener == &listener, "res==1");
    std::copy(m_listeners + position + 1, m_listeners + m_listenerCount, m_listeners + position);
    --m_listenerCount;
    for (std::uint32_t later = position; later < m_listenerCount; ++later)
        m_listeners[later].places->In(this)->position = later;
}

bool QORDocumentEntity::StillListens(Telling& telling, const QORDocEntityListener* listener) const
{
    if (m_listenersLeft == telling.leftBefore)
        return true;
    if (!telling.present || telling.stale) {
        try {
            auto present = std::make_unique<std::unordered_set<const QORDocEntityListener*>>();
            for (std::uint32_t position = 0; position < ListenerCount(); ++position)
                present->insert(ListenerAt(position).listener);
            telling.present = std::move(present);
            telling.stale = false;
        } catch (const std::bad_alloc&) {
            // Some listeners heard already: the others are sought in the list, one by one.
            for (std::uint32_t position = 0; position < ListenerCount(); ++position) {
                if (ListenerAt(position).listener == listener)
                    return true;
            }
            return false;
        }
    }
    return telling.present->contains(listener);
}

void QORDocumentEntity::OnDocIdChange(bool before)
{
    QORUnicodeString identifier;
    static_cast<void>(GetIdentifier(identifier));  // always S_OK
    if (before) {
        m_leavesWritingName = IsWritingName(identifier);
    } else if (Refile() && !m_leavesWritingName && !m_foundWhereNamed && !IsWritingName(identifier)
               && HasLink(QORLinksTaken::InDocumentOrFile)) {
        // Only a link that the file holds, or will, names the document there: one that an undo took back, or that
        // a refused change made and dropped, leaves the file as it was. One that the file holds and a command took
        // out of the document names it there all the same: the undo that brings it back keeps the mark.
        QORDocumentProperty* linkTable = FindLinkTable();
        QORDocument* pointing = linkTable ? linkTable->GetDocument() : nullptr;
        const QORDocument* renamed = m_renaming ? m_renaming : m_identity->GetDocument();
        if (pointing && !varnholt::PendingRenameMarks::Hold(renamed, *pointing)) {
            if (m_takesFoundPlace)
                // Found where the file moved, with its folder or alone: the file of a read-only document, which no
                // save may write, finds it there again as this did, and that document stays as it is.
                QORMarkModifiedOnceOpened(*pointing, true);
            else
                // A document under removal, or whose stamps are off, is left as it is.
                static_cast<void>(QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(pointing));
        }
    }
    Telling telling{m_telling, m_listenersLeft};
    telling.listeners.reserve(ListenerCount());
    for (std::uint32_t position = 0; position < ListenerCount(); ++position)
        telling.listeners.push_back(ListenerAt(position).listener);
    m_telling = &telling;
    const varnholt::ScopeExit told([&] { m_telling = telling.outer; });
    for (QORDocEntityListener* listener : telling.listeners) {
        if (StillListens(telling, listener))
            QORListernerDispatcher(before).Visit(listener);
    }
}

void QORDocumentEntity::FollowRename(QORIDocId* docId, const QORDocument& renamed)
{
    QOR_ASSERT_TEXT(m_status != Status::Solved, "_Status != Solved");
    m_renaming = &renamed;
    const varnholt::ScopeExit followed([this] { m_renaming = nullptr; });
    if (SUCCEEDED(QORRef(m_identity)->SetDocId(docId)) && m_status == Status::NotFound)
        m_status = Status::NotSought;  // it is in session under that identifier
}

bool QORDocumentEntity::MayFollowRenameOf(const QORDocument& renamed) const
{
    return HasLink(QORLinksTaken::InDocumentOrFile)
           || renamed.GetPrivateData()->GetArrival() <= (m_releasedAt != 0 ? m_releasedAt : m_madeAt);
}

QORDocumentEntity::TypeKind QORDocumentEntity::GetCatalogStatus()
{
    if (m_type == TypeKind::TypeNotComputed)
        m_type = ClassifyType();
    return m_type;
}

QORDocumentEntity::TypeKind QORDocumentEntity::ClassifyType() const
{
    QORUnicodeString type;
    static_cast<void>(GetType(type));  // always S_OK
    if (varnholt::IsCatalog(type))
        return TypeKind::Catalog;
    if (type == theQORTyxKey._LinkNotChecked)
        return TypeKind::NotCheckedType;
    if (type == theQORTyxKey._SpecClip)
        return TypeKind::SpecClipType;
    const bool isUnknown =
        !type.IsNull() && m_status != Status::Solved && FAILED(QORDocumentServices::IsKnownAsAPersistentType(type));
    return isUnknown || type == theQORTyxKey._Unloadable ? TypeKind::UnloadableType : TypeKind::OrdinaryType;
}

bool QORDocumentEntity::IsNeverLoaded()
{
    return GetCatalogStatus() == TypeKind::UnloadableType || m_type == TypeKind::NotCheckedType;
}

HRESULT QORDocumentEntity::GetPointedDocId(QORIDocId** docId)
{
    GetDocument();
    QOR_RETURN_IF_FAILED(m_identity->GetDocId(docId));
    return YesOrNo(m_status != Status::NotFound);
}

QORDocument* QORDocumentEntity::GetDocument()
{
    QORDocument* document = m_identity->GetDocument();
    QOR_ASSERT_TEXT(document || m_status != Status::Solved, "_Status != Solved");
    if (!document || !document->IsNull())
        return document;
    Unsolve(true);
    return nullptr;
}

QORSymbolicLink* QORDocumentEntity::LocateSymbolicLink(_SHAREDSEQUENCE_octet uuid)
{
    GetDocument();
    const QORDocumentProperty* table = FindLinkTable();
    const QORDocument* pointing = table ? table->GetDocument() : nullptr;
    return QORLinkResolutionSpace::GetLinkResolutionSpace(pointing)->GetSymbolicLinkTable().Locate(uuid, *m_identity);
}

bool QORDocumentEntity::NamesARootOf(QORDocument& document, QORLinksTaken taken) const
{
    const QORDocumentProperty* table = FindLinkTable();
    QORDocumentPrivateData* identity = document.GetPrivateData();
    if (!table || !identity)
        return false;
    QORSymbolicLinkTable& links =
        QORLinkResolutionSpace::GetLinkResolutionSpace(table->GetDocument())->GetSymbolicLinkTable();
    for (QORSymbolProperty* symbol : table->GetSymbols()) {
        _SHAREDSEQUENCE_octet uuid, steps, locator, hint;
        if (symbol && symbol->GiveDocumentEntity() == this && symbol->HasLink(taken)
            && QORSplitName_B(symbol->GetName_B(), uuid, steps, locator, hint) && links.Locate(uuid, *identity))
            return true;
    }
    return false;
}

bool QORDocumentEntity::HoldsNoRootOfItsLinks(QORDocument& document, QORLinksTaken taken) const
{
    const QORDocumentProperty* table = FindLinkTable();
    QORLocatorDescriber* native = QORLocatorManager::GetZYREXLocatorDescriber();
    if (!table || !native || !native->IsValid())
        return false;
    bool sought = false;
    for (QORSymbolProperty* symbol : table->GetSymbols()) {
        if (!symbol || symbol->GiveDocumentEntity() != this || !symbol->HasLink(taken))
            continue;
        QORBaseUnknown_var root;
        const std::optional<HRESULT> result = SeekRootIn(document, *symbol, *native, root);
        if (!result || root || *result != HR_LINKSOLVE_NoSuchUuid)
            return false;
        sought = true;
    }
    return sought;
}

bool QORDocumentEntity::HoldsARootOfItsLinks(QORDocument& document) const
{
    const QORDocumentProperty* table = FindLinkTable();
    QORLocatorDescriber* native = QORLocatorManager::GetZYREXLocatorDescriber();
    if (!table || !native || !native->IsValid())
        return false;
    return std::ranges::any_of(table->GetSymbols(), [&](QORSymbolProperty* symbol) {
        if (!symbol || symbol->GiveDocumentEntity() != this || !symbol->HasLink(QORLinksTaken::InDocumentOrFile))
            return false;
        QORBaseUnknown_var root;
        const std::optional<HRESULT> result = SeekRootIn(document, *symbol, *native, root);
        return result && SUCCEEDED(*result) && root;
    });
}

HRESULT QORDocumentEntity::Locate(bool force, QORIDocId* pointing)
{
    GetDocument();
    if (m_status != Status::NotSought && !force)
        return S_FALSE;
    if (m_status == Status::Solved || GetCatalogStatus() == TypeKind::NotCheckedType)
        return S_OK;
    return pointing ? LocateThroughLocators(pointing) : LocateFromLinkTable();
}

HRESULT QORDocumentEntity::LocateFromLinkTable()
{
    QORRef<QORIDocId> pointing;
    if (const QORDocumentProperty* table = FindLinkTable())
        static_cast<void>(table->GetPointingDocId(pointing.Out()));  // no pointing document reads as none
    return LocateThroughLocators(pointing.Get());
}

HRESULT QORDocumentEntity::LocateThroughLocators(QORIDocId* pointing)
{
    QORRef<QORIDocId> pointed;
    if (FAILED(m_identity->GetDocId(&pointed.Out())) || !pointed)
        return E_FAIL;

    if (GetCatalogStatus() == TypeKind::Catalog) {
        const QORUnicodeString identifier = varnholt::IdentifierOf(*pointed);
        const bool isInstalled =
            !QORTyxPrivateDocPathServices::GetFileNameInRTV(identifier, varnholt::TypeOf(*pointed), false).IsNull();
        m_status = isInstalled ? Status::Found : Status::NotFound;
        if (!isInstalled && GetCount(Persistent) > 0)
            ReportMissingCatalog(identifier, pointing);
        return S_OK;
    }

    if (FollowGivenUpName(*pointed) && (FAILED(m_identity->GetDocId(&pointed.Out())) || !pointed))
        return E_FAIL;
    if (NamesANewDocumentInSession(*pointed)) {
        m_status = Status::NotFound;  // no file holds it: a save of all reaches it, and names where it goes
        return S_OK;
    }

    QORDocLocatorManager* locators = QORDocLocatorManager::GetDocLocatorManager();
    QOR_ASSERT_TEXT(locators, "docLocatorManager");
    QORRef<QORIDocDescriptor> descriptor;
    QORRef<QORIDocId> found;
    if (SUCCEEDED(locators->Retrieve(pointed.Get(), &descriptor.Out(), pointing)) && descriptor) {
        // A found identifier too long to keep leaves the one sought, which finds the document again.
        if (FAILED(descriptor->GetDocId(&found.Out())))
            found = nullptr;
    } else {
        found = NamesakeInSession(*pointed);
        descriptor = nullptr;
    }
    const bool isFound = descriptor || found;
    m_status = isFound ? Status::Found : Status::NotFound;
    if (found) {
        m_foundWhereNamed = LeadsBeside(*pointed, *found, pointing);
        m_takesFoundPlace = true;
        const varnholt::ScopeExit done([this] { m_foundWhereNamed = m_takesFoundPlace = false; });
        static_cast<void>(SetFoundDocId(found.Get()));
    }
    return S_OK;
}

// A file that no locator finds, as one whose folder moved alone, is the document in session of its file's name in
// another folder that holds a root of the links: that document has the file's identity, and the links lead there.
QORRef<QORIDocId> QORDocumentEntity::NamesakeInSession(QORIDocId& pointed) const
{
    const QORUnicodeString identifier = varnholt::IdentifierOf(pointed);
    const QORDocumentsInSession* documents = ListDocuments2();
    const QORDocumentProperty* table = FindLinkTable();
    const QORDocument* pointing = table ? table->GetDocument() : nullptr;
    // A name without a folder, which a link saved while its target was new holds, is the given-up name's to follow.
    if (!documents || !varnholt::IsFileDocId(&pointed) || varnholt::DirectoryOf(identifier).IsEmpty())
        return nullptr;
    const QORUnicodeString type = varnholt::TypeOf(pointed);
    for (QORDocument* document : documents->WithFileNameOf(identifier)) {
        if (document == pointing || document->IsNull() || document->IsUnderRemove() || !document->IsSaved()
            || document->GetType() != type || !HoldsARootOfItsLinks(*document))
            continue;
        QORRef<QORIDocId> docId;
        if (SUCCEEDED(document->GetDocId(&docId.Out())) && docId && varnholt::IdentifierOf(*docId) != identifier)
            return docId;
    }
    return nullptr;
}

// A name without a folder, which a link saved while its target was new holds, is that document's while it is in
// session under that name, also once an undo took back the feature that the link names: a file of that name beside the
// pointing file is another document's, as a new document takes no name that a file has where it would be saved. One
// that took the name since and holds none of the roots that the links name is not the target.
bool QORDocumentEntity::NamesANewDocumentInSession(QORIDocId& pointed) const
{
    QORDocument* document = nullptr;
    return varnholt::IsFileDocId(&pointed) && varnholt::DirectoryOf(varnholt::IdentifierOf(pointed)).IsEmpty()
           && SUCCEEDED(QORDocumentServices::GetDocumentInSession(&pointed, document)) && document
           && !document->IsNull() && !document->IsUnderRemove() && !document->IsSaved()
           && document->GetType() == varnholt::TypeOf(pointed)
           && !HoldsNoRootOfItsLinks(*document, QORLinksTaken::InDocumentOrFile);
}

// A name without a folder, the one that a link saved while its target was new holds, is sought beside the pointing
// file: found there, the file holds the link as it leads, and a later session finds it there again.
bool QORDocumentEntity::LeadsBeside(QORIDocId& sought, QORIDocId& found, QORIDocId* pointing)
{
    const QORUnicodeString name = varnholt::IdentifierOf(sought);
    return pointing && varnholt::DirectoryOf(name).IsEmpty()
           && varnholt::IdentifierOf(found)
                  == varnholt::JoinPath(varnholt::DirectoryOf(varnholt::IdentifierOf(*pointing)), name);
}

// A link saved while its target was new names it by the name that it had then, which no file has: the session knows
// which of its documents gave that name up as it took a file. The pointing document's next save names that file.
bool QORDocumentEntity::FollowGivenUpName(QORIDocId& pointed)
{
    const QORUnicodeString identifier = varnholt::IdentifierOf(pointed);
    const QORTyxSessionPrivateData* data = QORTyxSessionPrivateData::Get();
    QORDocument* renamed =
        data && varnholt::DirectoryOf(identifier).IsEmpty() ? data->DocumentThatGaveUp(identifier) : nullptr;
    if (!renamed || renamed->IsNull() || renamed->IsUnderRemove() || renamed->GetType() != varnholt::TypeOf(pointed)
        || !NamesARootOf(*renamed, QORLinksTaken::InDocumentOrFile))
        return false;
    QORRef<QORIDocId> docId;
    if (FAILED(renamed->GetDocId(&docId.Out())) || !docId || varnholt::IdentifierOf(*docId) == identifier)
        return false;
    FollowRename(docId.Get(), *renamed);
    if (QORDocumentProperty* table = FindLinkTable(); table && table->GetDocument())
        QORMarkModifiedOnceOpened(*table->GetDocument());
    return true;
}

void QORDocumentEntity::ReportMissingCatalog(const QORUnicodeString& identifier, QORIDocId* pointing)
{
    const QORDocumentProperty* table = FindLinkTable();
    if (!pointing || !table || !table->GetDocument())
        return;

    const auto pointsInside = [this](const QORSymbolProperty* symbol) {
        return symbol->GiveDocumentEntity() == this && symbol->GetSolver()->GetLocatorType() != QORLocatorType::Generic;
    };
    const QORUnicodeString* filter = WhiteList().Locate(identifier);
    if (!filter || (*filter != varnholt::kJorvelFilter && std::ranges::any_of(table->GetSymbols(), pointsInside)))
        QORTyxLinkToolbox::ReportIncident(QORTyxLinkToolbox::IncidentType::MissingCatalog, identifier);
}

HRESULT QORDocumentEntity::SetFoundDocId(QORIDocId* docId)
{
    if (m_status == Status::Solved)
        return E_FAIL;
    QOR_ASSERT_TEXT(m_type != TypeKind::Catalog, "_Type!=Catalog");
    QOR_RETURN_IF_FAILED(QORRef(m_identity)->SetDocId(docId));
    m_status = Status::Found;
    return S_OK;
}

QORDocumentEntity::LoadDocStatus QORDocumentEntity::LoadDocument(QORDocument*& document)
{
    document = nullptr;
    m_openFailure = S_OK;
    if (IsNeverLoaded())
        return LoadDocStatus::DocNotLoaded;
    GetDocument();
    // Where nothing was found, a file may have come since, or a document may have been saved onto the file that the
    // locators propose: the next load looks again, as a new session would.
    if (m_status == Status::NotFound && (FAILED(LocateFromLinkTable()) || m_status == Status::NotFound))
        return LoadDocStatus::DocNotFound;

    const bool wasFoundEarlier = m_status == Status::Found;
    if (m_status == Status::NotSought && FAILED(LocateFromLinkTable()))
        return LoadDocStatus::DocNotFound;
    QORUnicodeString tried;
    static_cast<void>(GetIdentifier(tried));  // an empty one differs from any that the locators find
    const LoadDocStatus status = LoadPointedDocument(document);

    const bool mayHaveMoved = status == LoadDocStatus::DocNotFound && wasFoundEarlier && m_status != Status::Solved;
    if (!mayHaveMoved || FAILED(LocateFromLinkTable()))
        return status;
    // Found again where it could not be opened, as a damaged file is: a second open would only fail again.
    QORUnicodeString found;
    return SUCCEEDED(GetIdentifier(found)) && found == tried ? status : LoadPointedDocument(document);
}

QORDocumentEntity::LoadDocStatus QORDocumentEntity::LoadPointedDocument(QORDocument*& document)
{
    document = GetDocument();
    if (document)
        return LoadDocStatus::DocInSession;

    QORRef<QORIDocId> docId;
    if (FAILED(m_identity->GetDocId(&docId.Out())) || !docId)
        return LoadDocStatus::DocNotFound;
    const HRESULT result = QORDocumentServices::Open(docId.Get(), document);
    m_openFailure = FAILED(result) ? result : S_OK;
    return result == S_OK      ? LoadDocStatus::DocLoaded
           : result == S_FALSE ? LoadDocStatus::DocInSession
                               : LoadDocStatus::DocNotFound;
}

void QORDocumentEntity::Solve(QORDocument* document)
{
    if (!document) {
        if (m_status == Status::Solved)
            ReportLifeCycleProblem("_Status != Solved");
        m_type = TypeKind::UnloadableType;
        return;
    }
    if (const QORDocument* attached = GetDocument()) {
        if (attached != document)
            ReportLifeCycleProblem("Doc==MyDoc");
        return;
    }
    if (!m_table || document->IsNull())
        return;
    const bool inAnotherFolder = IsInAnotherFolder(*document);
    SetIdentity(document->GetPrivateData(), Status::Solved);
    Refile();
    m_type = ClassifyType();
    // A link that found, in session, the document of its file's name from another folder leads there: the pointing
    // document's next save names that file, as after a follow that finds a moved file. A read-only one stays as it is.
    if (QORDocumentProperty* table = FindLinkTable(); inAnotherFolder && table && table->GetDocument())
        QORMarkModifiedOnceOpened(*table->GetDocument(), true);
}

bool QORDocumentEntity::IsInAnotherFolder(QORDocument& document) const
{
    QORUnicodeString named;
    QORRef<QORIDocId> docId;
    if (!HasLink(QORLinksTaken::InDocumentOrFile) || FAILED(GetIdentifier(named))
        || varnholt::DirectoryOf(named).IsEmpty() || FAILED(document.GetDocId(&docId.Out())) || !docId
        || !varnholt::IsFileDocId(docId.Get()))
        return false;
    // Another spelling of the path of the same file is no other folder.
    const QORUnicodeString lies = varnholt::IdentifierOf(*docId);
    return lies != named && varnholt::FileNameOf(lies).EqualsIgnoringCase(varnholt::FileNameOf(named))
           && varnholt::RealPathOrSame(lies) != varnholt::RealPathOrSame(named);
}

void QORDocumentEntity::Unsolve(bool force)
{
    const QORDocument* document = m_identity->GetDocument();
    if (document && (force || document->IsNull() || document->IsUnderRemove()))
        SetIdentity(QORMakeRef<QORDocumentId>(_SHAREDSEQUENCE_octet(GetDocIdSequence())), Status::NotSought);
}

void QORDocumentEntity::ResetName(const QORLinkName& name)
{
    SetIdentity(IdentityOf(name), Status::NotSought);
    m_type = TypeKind::TypeNotComputed;
    Refile();
}

void QORDocumentEntity::OStartTransaction()
{
    m_wasToSave = IsToSave();
}

void QORDocumentEntity::OCommit()
{
    CommitQuietChange(m_wasToSave);
}

void QORDocumentEntity::CommitQuietChange(bool wasToSave)
{
    if (QORDocument* document = !wasToSave && IsToSave() && m_table ? GetDocument() : nullptr)
        GetLinkTable().AppendDocToSave(document);
}

void QORDocumentEntity::OnSessionValuate()
{
    RelateDocument();
}

void QORDocumentEntity::RelateDocument()
{
    if (!m_table || IsNeverLoaded())
        return;
    QORDocument* document = GetDocument();
    QOR_ASSERT_TEXT(document, "Doc");
    GetLinkTable().CreateDocumentLinkRelation(document, false);
}

void QORDocumentEntity::OnSessionRelease()
{
    if (QORDocument* document = m_table && !IsNeverLoaded() ? GetDocument() : nullptr) {
        GetLinkTable().RemoveDocumentLinkRelation(document, MustSavePointed());
        Unsolve(true);
        m_releasedAt = QORDocumentPrivateData::LastArrival();
    }
}

/*
 * Reads the storages of a document file into a tree of nodes that keep names, paths and properties
 * but no open storage. A root is read by name or from a root storage that the caller has open;
 * InitChildren and ReadChild then call each other down to the last depth asked for. A root read to
 * the top level only has m_whole false until ReadTheRest fills in the lower levels under the nodes
 * it has. A node whose storage could not be opened stays in the tree with an empty storage path.
 * Parents own their children, while m_parent is a bare pointer that must be cleared when the
 * parent goes.
 */
#include "varnholt/storage/managers/QORStorageData.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/document/identity/LeakTracking.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORINavigateObject.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/QORTyxStorageHelper.h"
#include "varnholt/storage/managers/QORTyxStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <algorithm>
#include <string>
#include <utility>

using namespace varnholt;

QOR_DEFINE_CLASS(QORStorageData);
QOR_ANSWERS(QORStorageData, QORIStorageData);
QOR_ANSWERS(QORStorageData, QORINavigateObject);
QOR_ANSWERS(QORStorageData, LifeCycleObject);

namespace {

constinit QORQuvMlkTracker tracker("QORStorageData");

/// A document needs two levels. A storage deeper than this counts as one that cannot be opened.
constexpr int kMaximumDepth = 32;
/// The last depth of a whole tree: the one above stops it.
constexpr int kUnbounded = kMaximumDepth + 1;

// Prefers a manager that already exists for the name, then the lock bytes of a document in session
// under that name, and only then the file itself.
QORTyxStorageManagerPtr ShareRootManager(const QORUnicodeString& name)
{
    constexpr auto kContext = QORTyxRootStgContext::Unspecified;
    if (QORTyxStorageManager* manager = nullptr;
        SUCCEEDED(QORTyxStorageManager::RetrieveTyxStorageManager(name, manager)))
        return QORTyxStorageManagerPtr(manager);

    QORRef<QORILockBytes> lockBytes;
    QORDocument* document = GetDocumentFromStorageName(name);
    if (!document || FAILED(document->GetILockBytes(&lockBytes.Out())) || !lockBytes)
        return QORTyxStorageManagerPtr(QORTyxStorageManager::CreateTyxStorageManager(name, name, kContext));

    QORRef<QORIDocId> id;
    const HRESULT result = document->GetDocId(&id.Out());
    QOR_ASSERT(SUCCEEDED(result));
    return QORTyxStorageManagerPtr(
        QORTyxStorageManager::CreateTyxStorageManager(name, lockBytes.Get(), id.Get(), kContext));
}

// Separates a file that is there but cannot be read from one that is missing or of another kind. A
// bad header counts only when the file is recognised as a storage file, and a sharing violation
// only in the development stage. The constructor turns every other failure into S_OK.
bool MeansLockedOrDamaged(HRESULT result, const QORUnicodeString& path)
{
    return result == STG_E_LOCKVIOLATION || result == STG_E_DOCFILECORRUPT
           || (result == STG_E_SHAREVIOLATION && QORDevelopmentStage())
           || (result == STG_E_INVALIDHEADER && QORIsStorageFile(path) == S_OK);
}

void ReportUnreadableProperty(const QORTyxStorageManager& manager, const QORUnicodeString& storagePath)
{
    QORComponentId componentId;
    QORRef<QORILockBytes2> lockBytes;
    QORRef<QORIDocId> docId;
    manager.GetStorageContext(componentId, lockBytes, docId);
    QORTyxErrorContext(componentId, lockBytes.Get(), docId.Get())
        .LogTyxError("ERR_TYX_0009", kSaveLoadCatalog, QORErrorType::Critical,
                     {.message = {QORStorageManager::NameForUser(storagePath)}});
}

}  // namespace

// A child starts with an empty storage path, which ReadChild fills in once the storage is open.
// The size of the file name is handed down from the root, so that each node can cut the file out
// of its own path.
QORStorageData::QORStorageData(const QORUnicodeString& name, QORStorageData* parent)
    : m_name(name)
    , m_storagePath(parent ? QORUnicodeString() : name)
    , m_property(QORMakeRef<QORStorageProperty>())
    , m_parent(parent)
    , m_fileNameSize(parent ? parent->m_fileNameSize : name.View().size())
{
    tracker.ReportConstruction(this);
}

QORStorageData::QORStorageData(const QORUnicodeString& name, HRESULT* result, Reach reach)
    : QORStorageData(name, static_cast<QORStorageData*>(nullptr))
{
    const HRESULT opening = ReadByName(reach);
    if (result)
        *result = MeansLockedOrDamaged(opening, name) ? opening : S_OK;
}

QORStorageData::QORStorageData(QORStorage* root, const QORUnicodeString& name, QORTyxStorageManager* manager,
                               Reach reach)
    : QORStorageData(name, static_cast<QORStorageData*>(nullptr))
{
    QOR_ASSERT(manager);
    // Without a root storage the node stays empty and counts as whole, so ReadTheRest will not try
    // again.
    if (root)
        ReadRoot(*root, *manager, reach);
}

QORStorageData::~QORStorageData()
{
    // A child that someone still holds outlives this node.
    for (const QORRef<QORStorageData>& child : m_children)
        child->m_parent = nullptr;
    tracker.ReportDestruction(this);
}

std::uint32_t QORStorageData::AddRef()
{
    return varnholt::TrackedAddRef(tracker, *this);
}

std::uint32_t QORStorageData::Release()
{
    return varnholt::TrackedRelease(tracker, *this);
}

HRESULT QORStorageData::ReadByName(Reach reach)
{
    const QORTyxStorageManagerPtr manager = ShareRootManager(m_name);
    QORStorage* root = nullptr;
    const HRESULT opening = manager->OpenRootStorageForRead(root, QORTyxOnRootStorageError::Report);
    // m_whole starts out true, so a first reading goes through ReadRoot. It is false only when
    // ReadTheRest calls, and then the nodes already there must be kept and the reach plays no
    // part.
    if (root && m_whole)
        ReadRoot(*root, *manager, reach);
    else if (root)
        ReadBelowTopLevel(*root, *manager);
    return opening;
}

void QORStorageData::ReadRoot(QORStorage& root, QORTyxStorageManager& manager, Reach reach)
{
    static_cast<void>(m_property->Load(&root));  // a root without a readable record reads as unset, as a plain file's
    // The root has depth 0. With a last depth of 1 its children are read at depth 1 and go no
    // further. For a whole tree the last depth is 33: nodes at depth 32 still list their children,
    // which ReadChild then refuses to open.
    InitChildren(root, manager, 0, reach == Reach::Whole ? kUnbounded : 1);
    m_whole = reach == Reach::Whole || m_children.empty();
}

void QORStorageData::ReadTheRest(QORStorage* root, QORTyxStorageManager* manager)
{
    if (m_whole)
        return;
    // This must run while m_whole is still false, or ReadByName would read the root again and
    // append its children a second time.
    if (!manager)
        static_cast<void>(ReadByName(Reach::Whole));  // a file that cannot be opened is reported, and read as empty
    else if (root)
        ReadBelowTopLevel(*root, *manager);
    m_whole = true;  // like a whole tree, read once even when the file could not be opened again
}

void QORStorageData::ReadBelowTopLevel(QORStorage& root, QORTyxStorageManager& manager)
{
    for (const QORRef<QORStorageData>& child : m_children) {
        QORStoragePtr storage;
        // A child that could not be opened the first time is passed over. The depth of 1 is the
        // one that ReadChild had for these nodes, so the limit falls at the same level as in a
        // single reading.
        if (!child->m_storagePath.IsEmpty() && SUCCEEDED(root.OpenStorage(child->m_name, STGM_READ, storage)))
            child->InitChildren(*storage, manager, 1, kUnbounded);
    }
}

void QORStorageData::InitChildren(QORStorage& storage, QORTyxStorageManager& manager, int depth, int lastDepth)
{
    STATSTG element;
    for (bool restart = true; storage.EnumElements(&element, restart) == S_OK; restart = false) {
        const QORUnicodeString name = element.TakeName();
        if (element.type != STGTY_STORAGE || name == kRepresentationsStorageName)
            continue;
        // The node joins the tree before it is read, so a storage that cannot be opened is still
        // listed by name. It needs its parent from the start, because ReadChild builds the path
        // from the parent's.
        m_children.push_back(QORRef<QORStorageData>::Adopt(new QORStorageData(name, this)));
        m_children.back()->ReadChild(storage, manager, depth + 1, lastDepth);
    }
}

void QORStorageData::ReadChild(QORStorage& parentStorage, QORTyxStorageManager& manager, int depth, int lastDepth)
{
    // Not through the manager: it knows storages by their bare name, and would take an "X" inside "X" for its parent.
    QORStoragePtr storage;
    if (depth > kMaximumDepth || FAILED(parentStorage.OpenStorage(m_name, STGM_READ, storage)))
        return;

    // Set before the property is loaded, since the report of a failure names this path. Under the
    // root /d/a.doc the storage ZYREX1 becomes /d/a.doc|ZYREX1.
    m_storagePath = m_parent->m_storagePath + kStoragePathSeparator + m_name;
    // The sets of a container are told by the container's load, which reads its user identifier there.
    if (FAILED(m_property->Load(storage.get()))
        && !(m_property->HasUnreadableSets() && m_property->GetStorageType() == QORStorageType::Container))
        ReportUnreadableProperty(manager, m_storagePath);
    if (depth < lastDepth)
        InitChildren(*storage, manager, depth, lastDepth);
}

QORIStorageProperty_var QORStorageData::GetStorageProperty()
{
    return m_property;
}

QORIStorageData_var QORStorageData::GetFatherData()
{
    // Null for a root, and also for a node that outlived its parent or was cut off by remove.
    return m_parent;
}

std::unique_ptr<QORListValQORUnicodeString> QORStorageData::GetIdentificators()
{
    return std::make_unique<QORListValQORUnicodeString>(std::vector{m_name});
}

std::unique_ptr<QORListValQORBaseUnknown_var> QORStorageData::GetChildren()
{
    auto children = std::make_unique<QORListValQORBaseUnknown_var>();
    children->AppendAll(m_children);
    return children;
}

void QORStorageData::ResetProperties()
{
    if (m_property)
        m_property = m_property->Duplicate();
}

QORUnicodeString QORStorageData::GetFileName() const
{
    // For a file /d/a|b the size is 6, so the path /d/a|b|ZYREX1 gives /d/a|b back; a cut at the
    // first separator would give /d/a.
    return m_storagePath.View().substr(0, m_fileNameSize);
}

HRESULT QORStorageData::SaveProperties()
{
    // The property is null after remove, and a property may have no link table; both end in E_FAIL
    // before the file is touched.
    QORDocumentProperty* linkTable = m_property ? m_property->FindDocumentProperty() : nullptr;
    if (!linkTable)
        return E_FAIL;
    // Opening for writing would make a file that is gone anew, with nothing in it but the link table.
    if (QORIsStorageFile(GetFileName()) != S_OK)
        return E_FAIL;

    QORTyxStorageHelper helper = QORTyxStorageHelper::ForFile(GetFileName());
    QORStorage* storage = helper.GetStorage(STGM_READWRITE);
    if (!storage)
        return E_FAIL;
    // A failed write returns here, before the commit.
    QOR_RETURN_IF_FAILED(linkTable->Marshalling(QORComponentId_Null, *storage, nullptr));
    return helper.Commit();
}

void QORStorageData::remove(int)
{
    for (const QORRef<QORStorageData>& child : std::exchange(m_children, {})) {
        child->remove();
        // A child that someone still holds would otherwise keep a pointer to this node. The
        // destructor can no longer clear it, because m_children is empty by now.
        child->m_parent = nullptr;
    }
    // From here on SaveProperties fails and ResetProperties does nothing, while the name and the
    // storage path stay.
    m_property.Reset();
}

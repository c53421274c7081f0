#include "varnholt/document/object/QORDocument.h"

#include "varnholt/base/diagnostics/QORTyxMonitor.h"
#include "varnholt/base/reporting/QORReporter.h"
#include "varnholt/base/reporting/QORTyxDebugLink.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/LeakTracking.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/DocumentTraces.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORIDataObject.h"
#include "varnholt/document/object/QORIDocRoots.h"
#include "varnholt/document/object/QORIEditor.h"
#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/object/QORITime.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/RefusedCasts.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/system/QORQuvMlkTracker.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/QORStorageProperty.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include <exception>
#include <utility>

using Flag = QORDocumentPrivateData::Flag;

QOR_DEFINE_CLASS(QORDocument);
QOR_ANSWERS(QORDocument, QORIContainer);
QOR_ANSWERS(QORDocument, QORIDataObject);
QOR_ANSWERS(QORDocument, QORIDocRoots);
QOR_ANSWERS(QORDocument, QORIEditor);
QOR_ANSWERS(QORDocument, QORIPersistent);
QOR_ANSWERS(QORDocument, QORITime);
QOR_ANSWERS(QORDocument, QORInit);
QOR_ANSWERS(QORDocument, LifeCycleObject);

namespace {

QORQuvMlkTracker::Description Describe(const void* object)
{
    const auto* document = static_cast<const QORDocument*>(object);
    return {{"StorageName", document->storageName()}, {"Deleted", document->IsNull() ? "yes" : "no"}};
}

constinit QORQuvMlkTracker tracker("QORDocument", Describe);

QORUnicodeString NameOf(const QORIDocEnvironment* environment)
{
    return environment ? environment->GetImpl()->IsA() : "";
}

}  // namespace

const char* QORTyxCheckDocumentInheritance(const char* lateType)
{
    const QORMetaClass* type = QORObjectMetaType::find(varnholt::ViewOf(lateType));
    if (type && !type->IsAKindOf(QORDocument::MetaObject()) && !type->IsAKindOf("QORRaster"))
        QORSysLogAbend(std::string("Invalid OM Inheritance : This is not a QORDocument ") + lateType + ';'
                       + type->IsA());
    return type && type->GetParent() ? type->GetParent()->IsA() : QORDocument::ClassName();
}

QORDocument::QORDocument(const char* lateType, const char* superType)
    : QORObject(varnholt::ViewOf(lateType), superType)
{
    QORTyxMonitor::Add(QORTyxMonitor::DocumentCreated, 1);
    tracker.ReportConstruction(this);  // last, so that no document is reported whose construction threw
    m_sessionTag = static_cast<std::uint32_t>(tracker.GetConstructionCount());
}

QORDocument::~QORDocument()
{
    tracker.ReportDestruction(this);
}

QORDocument* QORDocument::CreateDocument(const char* lateType, const QORUnicodeString& storageName, QORIDocId* id)
{
    // Until the session has it, a document that memory does not suffice for goes again: its private data, which holds
    // it, goes first, and then the reference it was made with, which is the session's once it has the document.
    auto made = QORRef<QORDocument>::Adopt(new QORDocument(lateType, QORTyxCheckDocumentInheritance(lateType)));
    QORDocument* const document = made.Get();
    varnholt::ScopeExit unmade([&] {
        const QORSession* const session = QORSession::GetPtrSession();
        if (session && session->SessionToDocuments2()->Contains(document))
            static_cast<void>(made.Detach());
        else
            document->m_privateData = nullptr;
    });
    document->m_storageName = storageName;
    document->m_privateData = QORRef<QORDocumentPrivateData>::Adopt(new QORDocumentPrivateData(*document));
    if (id) {
        // An identifier that cannot be had leaves the storage name given.
        static_cast<void>(id->GetIdentifier(document->m_storageName));
        QORIDocEnvironment_var environment;
        // None leaves the document to take the file environment when asked.
        static_cast<void>(id->GetDocEnvironment(environment.Out()));
        document->m_privateData->m_environment = environment.Get();
    }
    document->m_privateData->Init();

    if (QORSession* session = QORSession::GetPtrSession())
        session->Attach_DocumentToSession(document);
    unmade.Dismiss();
    static_cast<void>(made.Detach());  // the reference it was made with is the session's now, or the caller's
    try {
        varnholt::TraceLifeCycle(*document, "Document has been created");
        QORTyxDebugLink::TraceStorageNameOnNewDoc(document, document->m_storageName);
        // The engine's refusal leaves it unrecorded, as meant.
        static_cast<void>(QORTyxUndoRedoLifeCycleManager::UpdateDocumentContext(*document, TYX_CREATECONTEXTDOC));
    } catch (...) {
        document->remove();  // nobody has seen it: the session lets go of it again
        throw;
    }
    return document;
}

QORDocument* QORDocument::Create(const char* lateType, const char* storageName)
{
    return CreateDocument(lateType, storageName);
}

std::uint32_t QORDocument::AddRef()
{
    return varnholt::TrackedAddRef(tracker, *this);
}

std::uint32_t QORDocument::Release()
{
    return varnholt::TrackedRelease(tracker, *this);
}

bool QORDocument::IsRemoved() const
{
    return m_removed;
}

std::string QORDocument::storageName() const
{
    return m_storageName.ToStdString();
}

void QORDocument::storageName(const char* name)
{
    if (name && m_privateData)
        m_privateData->SetStorageName(name);
}

bool QORDocument::IsNamed(const QORUnicodeString& name) const
{
    if (m_storageName == name)
        return true;
    // A new document's bare name is the session's alone until it is saved: a file that a path leads to, whatever its
    // name, holds another document's work.
    if (!m_privateData || (!IsSaved() && varnholt::DirectoryOf(m_storageName).IsEmpty()))
        return false;
    return varnholt::RealPathOrSame(m_storageName) == varnholt::RealPathOrSame(name);
}

bool QORDocument::IsEmbedded() const
{
    return m_storageName.StartsWith(varnholt::kEmbeddedMark);
}

QORUnicodeString QORDocument::GetType() const
{
    return IsA();
}

QORUnicodeString QORDocument::displayName() const
{
    return m_privateData && !m_privateData->m_displayName.IsEmpty() ? m_privateData->m_displayName : m_storageName;
}

void QORDocument::displayName(const QORUnicodeString& name)
{
    if (m_privateData)
        m_privateData->m_displayName = name;
}

QORUnicodeString QORDocument::DisplayName()
{
    QORUnicodeString name = displayName();
    QORIDocId_var id;
    QORIDocEnvironment_var environment;
    static_cast<void>(GetDocId(id.Out()));  // checked below
    if (id)
        static_cast<void>(id->GetDocEnvironment(environment.Out()));  // checked below
    if (environment)
        // A name that cannot be had leaves the one above.
        static_cast<void>(environment->GetDocDisplayName(id.Get(), name));
    return name;
}

HRESULT QORDocument::GetDocEnvironment(QORIDocEnvironment** environment)
{
    if (!environment)
        return E_FAIL;
    QORRef<QORIDocEnvironment> found = m_privateData ? m_privateData->m_environment : nullptr;
    if (!found) {
        found = QORTyxGetFileDocEnvironment();
        if (m_privateData)
            m_privateData->m_environment = found;
    }
    *environment = QORDocEnvManager::HandOut(found.Get()).Detach();
    return *environment ? S_OK : E_FAIL;
}

HRESULT QORDocument::SetDocEnvironment(QORIDocEnvironment* environment)
{
    if (!m_privateData)
        return E_FAIL;
    QORRef<QORIDocEnvironment>& held = m_privateData->m_environment;
    if (QORComCmp(held.Get(), environment))
        return S_OK;

    QORStorageProperty* property = m_privateData->GetStorageProperty(false);
    QORIProperty_var summary;
    const HRESULT summaryLookup =
        property ? property->GetPropertySet(tyx_cst().QORSummaryInformation, summary) : E_FAIL;
    if (summary && summary->is_property_defined("PDM_Document_Save_On_File_With_PDM_Containers"))
        return E_FAIL;

    // What can run out of memory comes before any listener hears of the change: the document keeps its environment
    // and its identity, or takes both.
    const QORUnicodeString oldName = NameOf(held.Get());
    QORRef<QORIDocEnvironment> former = environment;
    std::swap(held, former);
    QORDocumentPrivateData::Identity identity;
    try {
        m_privateData->MakeIdentity(identity);
        if (environment)
            QORTyxDebugLink::TraceDocEnv(this, oldName, NameOf(environment));
    } catch (...) {
        std::swap(held, former);
        throw;
    }
    if (const std::exception_ptr failure = m_privateData->TellIdentityChange(identity))
        std::rethrow_exception(failure);
    return environment ? S_OK : summaryLookup;
}

HRESULT QORDocument::GetDocId(QORIDocId** id)
{
    QORIDocEnvironment_var environment;
    if (FAILED(GetDocEnvironment(environment.Out())))
        return E_FAIL;
    return environment->RecoverDocId(m_storageName, GetType(), id);
}

HRESULT QORDocument::SetDocId(QORIDocId* id)
{
    if (!id || IsNull())
        return E_FAIL;
    QORIDocEnvironment_var environment;
    QORUnicodeString name;
    static_cast<void>(id->GetDocEnvironment(environment.Out()));  // checked below
    if (!environment || FAILED(id->GetIdentifier(name)))
        return E_FAIL;
    // Mostly a file's identifier, which the cast refuses at once once it has refused its type.
    if (const auto* catalog = varnholt::SysDynamicCast<QORTyxCatalogDocId>(id))
        name = catalog->GetFullPath();

    // A document saved with data-management containers keeps its environment and takes the name all the same.
    static_cast<void>(SetDocEnvironment(environment.Get()));
    QOR_ASSERT_TEXT(m_privateData, "_PrivateData");
    m_privateData->SetStorageName(name);
    return S_OK;
}

const IID& QORDocument::GetClsIdEditor()
{
    return QORIEditor::ClassId();
}

void QORDocument::SetClsIdEditor(const IID& classId)
{
    QOR_ASSERT_TEXT(classId == QORIEditor::ClassId(), "MyClsId == QORIEditor::ClassId()");
}

void QORDocument::SetReadOnly(unsigned char readOnly)
{
    if (m_privateData)
        m_privateData->Set(Flag::ReadOnly, (readOnly & 1) != 0);
}

bool QORDocument::DocReadOnly() const
{
    return m_privateData && m_privateData->Has(Flag::ReadOnly);
}

bool QORDocument::ComputeReadOnly()
{
    if (!m_privateData || DocReadOnly())
        return DocReadOnly();
    QORIDocEnvironment_var environment;
    static_cast<void>(GetDocEnvironment(environment.Out()));  // checked below
    if (QOR_CHECK_TEXT(environment, "SUCCEEDED(hr) && pDocEnv != NULL") && environment->GetImpl()->IsAKindOf("File"))
        SetReadOnly(QORTyxIsFileReadOnly(m_storageName));
    return DocReadOnly();
}

void QORDocument::SetSaveFlag(bool saved)
{
    if (!m_privateData || m_privateData->Has(Flag::Saved) == saved)
        return;
    m_privateData->Set(Flag::Saved, saved);
    if (saved)
        QORTyxMonitor::Add(QORTyxMonitor::DocumentSaved, 1);
}

bool QORDocument::IsSaved() const
{
    return IsEmbedded() || (m_privateData && m_privateData->Has(Flag::Saved));
}

void QORDocument::LockSave()
{
    if (m_privateData)
        m_privateData->Set(Flag::SaveLocked);
}

short QORDocument::GetLockSaveState() const
{
    return m_privateData && m_privateData->Has(Flag::SaveLocked) ? 1 : 0;
}

bool QORDocument::Dirty()
{
    return m_privateData && m_privateData->GetUpdateStamp() != 0;
}

void QORDocument::SetDirty(bool dirty)
{
    unsigned char touched = 0;
    if (dirty)
        // A document under removal, or whose stamps are off, is left as it is.
        static_cast<void>(QORTyxDocUpdateStampServices::TouchUpdateStamp(this, touched));
    else
        // Fails only for a document with no data left, which has no stamp.
        static_cast<void>(QORTyxDocUpdateStampServices::RegisterUpdateStampOnSave(this));
}

QORTime QORDocument::GetTimeStamp()
{
    return m_privateData ? m_privateData->m_timeStamp : QORTime();
}

void QORDocument::SetTimeStamp(const QORTime& time)
{
    if (m_privateData)
        m_privateData->m_timeStamp = time;
}

HRESULT QORDocument::GetILockBytes(QORILockBytes** lockBytes) const
{
    if (!lockBytes)
        return E_FAIL;
    *lockBytes = m_privateData ? QORRef(m_privateData->m_lockBytes).Detach() : nullptr;
    return *lockBytes ? S_OK : E_FAIL;
}

HRESULT QORDocument::SetILockBytes(QORILockBytes* lockBytes)
{
    if (!m_privateData)
        return E_FAIL;
    m_privateData->m_lockBytes = lockBytes;
    return S_OK;
}

void QORDocument::IncreaseEditorMeter(int count)
{
    if (!m_privateData)
        return;
    m_privateData->m_editorMeter += count;
    if (m_privateData->m_editorMeter == 0)
        SetWindowsMeter(-WindowsMeter());
}

int QORDocument::EditorMeter() const
{
    return m_privateData ? m_privateData->m_editorMeter : 0;
}

void QORDocument::SetWindowsMeter(int count)
{
    if (m_privateData)
        m_privateData->m_windowsMeter = count;
}

int QORDocument::WindowsMeter() const
{
    return m_privateData ? m_privateData->m_windowsMeter : 0;
}

void QORDocument::Load(const char* /*path*/, bool /*readOnly*/)
{
    auto error = QORMakeRef<QORSaveLoadError>(1, "ERR_TYX_1155", "QORDVSaveLoadError");
    error->SetNLSParameters({m_storageName, GetType()});
    varnholt::SetSaveLoadError(std::move(error));
}

const QORUuid* QORDocument::uuid()
{
    QOR_FAIL("0");
}

QORListValQORBaseUnknown_var QORDocument::ExternalBindPointedObjects(const char* /*interfaceName*/, QORIBindParameters*)
{
    QOR_FAIL("0");
}

/*
 * Brings the document of a stream descriptor into session and loads as much of it as the target
 * mode needs. LoadDocumentForStreamDescriptor opens the document if the descriptor has none, and
 * then, for a definition that supports partial loading, completes its containers. The opening goes
 * through Open, which finds a connection, and Read, which chooses between a converter and the
 * persist service; the document is then attached to the descriptor. The storage manager's load
 * mode, the open mediator and the undo context are shared state that is set around these steps.
 */
#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORILoadMode.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/exchange/converters/QORTyxConverterManager.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/open_save/QORTyxStreamDescriptorOpenMediator.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

namespace {

using Request = QORTyxLoadingModeTransitionRequest;
using SD = QORTyxStreamDescriptorObjectImpl;

constexpr const char* kTraceName = "LoadingModeTransitionReq";
constexpr const char* kFullEditMode = "FullEditMode";

void Trace(SD& descriptor, const auto&... texts)
{
    if (QORTyxXmlTraces::IsActive()) {
        const SDMessage subject(&descriptor, descriptor.GetComponentId().GetObjectInSession(), nullptr);
        (*QORTyxXmlTraces::GetTyxXmlTracer(kTraceName, varnholt::trace::kInfo, subject) << ... << texts)
            << EndXmlMessage;
    }
}

// The descriptor's own persistency type wins. Without one, the stored type is the document type,
// except that material and data documents get the suffix AsXML while TYX_CONVERT_STREAM is
// defined. Read takes a difference between the two types as the sign that a converter may be
// needed.
QORUnicodeString StoredTypeOf(const SD& descriptor, const QORUnicodeString& documentType)
{
    if (!descriptor.GetPersistencyType().IsEmpty())
        return descriptor.GetPersistencyType();
    const bool isXml = varnholt::IsDefined<"TYX_CONVERT_STREAM">()
                       && (documentType == tyx_cst().QORMaterial || documentType == tyx_cst().QORData);
    return isXml ? documentType + "AsXML" : documentType;
}

[[nodiscard]] HRESULT Convert(SD& descriptor, QORIDocId& id, QORHovURLConnection& connection,
                              const QORUnicodeString& storedType, QORDocument*& document)
{
    QORQuvKeyValueBlock parameters;
    const HRESULT result =
        QORTyxConverterManager(QORTyxConverterKind::Streams)
            .UnstreamDocumentFromExternalFormat(
                id, descriptor.GetComponentId(), connection, descriptor.GetFormat().GetName(), descriptor.GetRole(),
                storedType, parameters, document, QORRuzIncidentCollectorFactory::GetANewCollector(kTraceName));
    Trace(descriptor, "UnstreamDoc from external format with RC ", result);
    return result;
}

void TraceOpening(SD& descriptor, const QORHovURLConnection& connection, HRESULT opened)
{
    // While traces are active, a failed opening is always traced; a successful one only if
    // ALL_STREAM_HEADERS is requested.
    if (!QORTyxXmlTraces::IsActive() || (SUCCEEDED(opened) && !QORTyxXmlTraces::IsAliasRequested("ALL_STREAM_HEADERS")))
        return;
    Trace(descriptor, "OpenDoc from DocId/URL connection with RC ", opened);
    QORRef<QORILockBytes2> lockBytes;
    const HRESULT result = connection.GetILockBytes2(lockBytes);
    if (lockBytes)
        static_cast<void>(QORTyxXmlTraces::DumpStreamStructure(kTraceName, lockBytes.Get()));  // traces are best effort
    else
        Trace(descriptor, "GetILockBytes2 FAILS with no ILB or RC ", result);
}

[[nodiscard]] HRESULT Read(SD& descriptor, QORIDocId& id, QORHovURLConnection& connection, bool partial,
                           QORDocument*& document)
{
    // The load mode belongs to the storage manager and not to this call, so the old value is
    // captured before the change and put back on every return, that of the converter included.
    const varnholt::ScopeExit restore(
        [mode = QORStorageManager::GetLoadMode()] { QORStorageManager::SetLoadMode(mode); });
    QORStorageManager::SetLoadMode(partial ? QORLoadMode::Partial : QORLoadMode::Global);

    const QORUnicodeString type = varnholt::TypeOf(id);
    const QORUnicodeString storedType = StoredTypeOf(descriptor, type);
    // Equal types are read directly, and so is a kind of QORNonZYREXDocument even when its stored
    // type differs.
    if (storedType != type && !QORObjectMetaType::IsAKindOf(type, tyx_cst().QORNonZYREXDocument))
        return Convert(descriptor, id, connection, storedType, document);

    const HRESULT result = QORTyxDocumentPersistService().OpenDocumentFromComponentIdDocIdAndUrlConnection(
        document, descriptor.GetComponentId(), id, connection, type != tyx_cst().model, true);
    TraceOpening(descriptor, connection, result);
    return result;
}

[[nodiscard]] HRESULT Open(SD& descriptor, bool partial, QORDocument*& document)
{
    // Declared before the scope exit, so that this reference keeps the holder alive while the
    // descriptor lets go of it.
    const QORRef<QORRuzHovURLConnectionHolder> holder = descriptor.GetURLConnectionHolder(true);
    // Runs on every way out. EndOpen is thus also called where BeginOpen was not, as for a missing
    // document id or the ZYREXGub role.
    const varnholt::ScopeExit end([&] {
        descriptor.SetURLConnectionHolder(nullptr);
        QORTyxStreamDescriptorOpenMediator::EndOpen();
    });
    QORRef<QORIDocId> id;
    if (FAILED(descriptor.GetDocId(id)))
        return E_FAIL;
    if (descriptor.GetKey().GetRole() != tyx_cst().ZYREXGub)
        QORTyxStreamDescriptorOpenMediator::BeginOpen(&descriptor, id.Get());

    // The pre-fetch leaves a large file in the vault.
    std::unique_ptr<QORHovURLConnection> direct;
    // A failure leaves no connection, which is answered below.
    if (!holder->GetConnection() && descriptor.NeedsLargeFileCopy(SD::LargeFilePurpose::Load))
        static_cast<void>(QORHovUrlAndStreamManager::OpenConnection(descriptor.GetIndexUrl(), direct));
    // A direct connection is opened only if the holder had none, so the two never compete; with
    // neither, the opening fails.
    QORHovURLConnection* const connection = direct ? direct.get() : holder->GetConnection();
    if (!connection)
        return E_FAIL;

    QOR_RETURN_IF_FAILED(Read(descriptor, *id, *connection, partial, document));
    if (!document)
        return E_FAIL;
    // A connection opened here is plugged into the document unless it already has one; a
    // connection from the holder is not.
    if (QORTyxWDoc plugs(*document); direct && !plugs.GetURLConnection()) {
        const HRESULT plugged = plugs.PlugURLConnection(*direct);
        QOR_ASSERT_TEXT(SUCCEEDED(plugged), "SUCCEEDED(WDoc.PlugURLConnection(*pUrlConnection))");
    }
    // On a refusal `document` stays set, which is how LoadDocumentInSessionWithTarvIo knows that
    // there is a document to unload.
    return descriptor.AttachDocument(document, SD::AttachMode::Reloaded);
}

/// What a loading mode needs of a document.
struct Need {
    QORUnicodeString name;  ///< For the document's modeler.
    bool isWhole;
};

// Parts and shapes are settled first, and the modes not caught there fall through to the general
// rules. A part in PartBRep_Mode gets LightBRepMode and is not whole. A part in GubINZil_Mode gets
// FullEditMode and is whole while both settings are off; with either one on, it falls through and
// keeps the mode's own name.
Need NeedOf(const QORUnicodeString& mode, bool isPartOrShape, bool hasLoadModes)
{
    const QORTyxConstants& names = tyx_cst();
    if (isPartOrShape) {
        const bool editsOlderData = mode == names.GubINZil_Mode && !QORTyxVariables::GubINZilFullAccess()
                                    && !QORTyxVariables::NoFailureOnGubInZilLoadSequence();
        if (mode == names.PartBRep_Mode)
            return {"LightBRepMode", false};
        if (mode == names.PartEdit_Mode || mode == names.AuthoringFullEdit_Mode || mode == names.CollaborativeEdit_Mode
            || editsOlderData)
            return {kFullEditMode, true};
    }

    if (mode == names.PartBRep_Mode)
        return {mode, QORTyxTestHooksStruct::Asks(&QORTyxTestHooksStruct::DummyBRepMode)};
    QOR_CHECK_TEXT(mode != names.PartEdit_Mode, "IsAQORPart || IsAQORShape");
    // Authoring_Mode asks for the whole document only where no modeler interface can change the
    // load mode; the modes after it ask for it either way.
    return {mode, (mode == names.Authoring_Mode && !hasLoadModes) || mode == names.AuthoringFullEdit_Mode
                      || mode == names.FullLoadingOfAll_Mode || mode == names.AuthoringFullExtended_Mode
                      || mode == names.AuthoringOlvix_Mode};
}

/// Runs one stage of the loading of containers, whose incidents become one error or none.
template <class Stage>
[[nodiscard]] HRESULT RunStage(QORDocument& document, const Need& need, Stage stage)
{
    QORRuzIncidentGroup group;
    const HRESULT result = stage();
    // A success code is not enough: severe incidents turn the stage into a failed one. Other
    // incidents of a good stage are discarded.
    if (SUCCEEDED(result) && !group.HasSevereErrors()) {
        group.Empty();
        return result;
    }

    const QORIncidentParameters what{.message = {"loading " + document.GetType() + " data in " + need.name}};
    if (!group.Summarize("ERR_TYX_0100", "QORDVSaveLoadError", QORErrorType::Critical, {}, what))
        QORTyxErrorContext().LogTyxError("ERR_TYX_0100", "QORDVSaveLoadError", QORErrorType::Critical, what);
    // With the setting on, the stage's own result is passed through, so S_OK with severe incidents
    // stays S_OK although the error is reported; with it off, the same case becomes E_FAIL.
    return QORTyxVariables::NoFailureOnContainerLoad() ? result : E_FAIL;
}

}  // namespace

HRESULT Request::LoadDocumentForStreamDescriptor(SD& descriptor)
{
    Trace(descriptor, "Entering LoadDocumentForStreamDescriptor... ");
    const bool partial = descriptor.GetStreamDescriptorDefinition().SupportsPartialLoading();
    QORDocument* document = descriptor.GetDocument();
    // Noted before the opening changes `document`, because the undo context is ended below only if
    // it was started here.
    const bool opens = !document;
    HRESULT result = S_OK;
    if (opens) {
        static_cast<void>(QORTyxUndoRedoLifeCycleManager::StartDocumentContext(TYX_OPENCONTEXTDOC));  // always S_OK
        result = LoadDocumentInSessionWithTarvIo(descriptor, partial, document);
    }
    // A success guarantees a document, since Open answers a null one with E_FAIL. If the
    // containers fail, the document stays attached, so a later call can skip the opening and try
    // just them.
    if (SUCCEEDED(result) && partial)
        result = LoadPartInEditMode(*document, m_target->GetName());
    if (opens && document)
        // A document that the engine refused has no context to end.
        static_cast<void>(QORTyxUndoRedoLifeCycleManager::EndDocumentContext(*document, true, TYX_OPENCONTEXTDOC));
    Trace(descriptor, "... Exiting LoadDocumentForStreamDescriptor with RC ", result);
    return result;
}

HRESULT Request::LoadDocumentInSessionWithTarvIo(SD& descriptor, bool partial, QORDocument*& document)
{
    Trace(descriptor, "Entering LoadDocumentInSessionWithTarvIo... ");
    document = nullptr;
    const HRESULT result = Open(descriptor, partial, document);
    if (FAILED(result)) {
        // The out value is cleared as the document is handed over for unloading, so the caller
        // neither uses it nor ends its undo context.
        if (document)  // the descriptor refused it
            static_cast<void>(
                QORLifeCycleTransaction::ExecuteTransaction(std::exchange(document, nullptr),
                                                            QORLifeCycleOperation::UNLOAD));  // clean-up on the way out
        static_cast<void>(descriptor.DetachDocument(false));                                  // never fails
    }
    Trace(descriptor, "... Exiting LoadDocumentInSessionWithTarvIo with RC ", result);
    return result;
}

HRESULT Request::LoadPartInEditMode(QORDocument& document, const QORUnicodeString& mode)
{
    const QORUnicodeString type = document.GetType();
    const bool isPartOrShape = type == tyx_cst().QORPart || type == tyx_cst().QORShape;
    const QORILoadMode_var modeler = &document;
    const Need need = NeedOf(mode, isPartOrShape, bool(modeler));

    // A part or shape whose need kept the mode's own name skips this stage; any other document
    // with the interface goes through it.
    if (modeler && (!isPartOrShape || need.name != mode)) {
        const HRESULT result = RunStage(document, need, [&] { return modeler->ChangeLoadMode(need.name, 0); });
        // With the setting on, a failure here is passed over and the second stage still runs.
        if (FAILED(result) && !QORTyxVariables::NoFailureOnContainerLoad())
            return result;
    }
    return RunStage(document, need, [&] {
        if (!need.isWhole)
            return QORTyxPrivatePersistServices::CompleteGlobalLoad(&document, 0);
        // Any answer but S_OK, a failure included, leads to the switch.
        return QORIsDocumentGloballyLoaded(&document) == S_OK
                   ? S_OK
                   : QORTyxPrivatePersistServices::SwitchToGloballyLoaded(&document);
    });
}

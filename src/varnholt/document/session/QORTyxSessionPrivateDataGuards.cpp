/*
 * Decides whether a modification would touch protected data, and carries out the refusal. The
 * tests start from a stream descriptor, an undo record or a component, and all end in IsGuarded,
 * which looks at the descriptor's format, role and document. For older-generation data the record
 * and component tests also ask OlderGenerationIsGuardedNow, which the plain descriptor test leaves
 * out. The Cancel and Raise methods look at a setting and not at the data, so the caller has to
 * make the test first.
 */
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/text/QORString.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/undo/manager/UndoRedoRecords.h"

namespace {

/// Whether the descriptor is an authoring one of that role, unless its document is being filled without stamps.
bool IsGuarded(QORBaseUnknown* streamDescriptor, const char* role)
{
    // Null, or an object of another class, counts as unguarded, which lets callers pass on a
    // descriptor they did not find.
    const auto* const descriptor = QORSysDynamicCast<QORTyxDocumentSD>(streamDescriptor);
    if (!descriptor || !descriptor->HasAuthoringFormat() || descriptor->GetRole() != role)
        return false;
    const QORDocument* const document = descriptor->GetDocument();
    const QORDocumentPrivateData* const data = document ? document->GetPrivateData() : nullptr;
    // Without a document or its private data the descriptor stays guarded; only a cleared flag
    // lifts the guard.
    return !data || data->Has(QORDocumentPrivateData::Flag::UpdateStampStorageActive);
}

/// An open, a switch, a save and an import may all touch older-generation data.
bool OlderGenerationIsGuardedNow()
{
    const QORTyxSessionPrivateData* const data = QORTyxSessionPrivateData::Get();
    // The guard stands only while GubINZilFullAccess() answers true and a session exists.
    return QORTyxVariables::GubINZilFullAccess() && data && data->GetPLMImportContext() == QORPLMNoImportAction
           && !QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionOpen | QorPLMTransactionSwitch
                                                             | QorPLMTransactionSave);
}

QORTyxDocumentSD* DescriptorOf(const UndoRedoContainer* record)
{
    return record ? QORTyxWDoc::GetDocumentSD(record->GetDocument()) : nullptr;
}

void AbortCommand(const char* title, const char* message)
{
    using PopUp = void(const QORUnicodeString& title, const QORUnicodeString& message, const QORString& key);
    // When the function cannot be found nothing is shown, and the answers of the Cancel methods
    // stay the same.
    if (PopUp* const show = QORGetFunction<PopUp>("QORPLMIntegrationCmd", "DisplayPopUpAndKillOtherCommands"))
        show(title, message, title);
}

}  // namespace

bool QORTyxSessionPrivateData::IsGubNativeReadOnlySD(QORBaseUnknown* streamDescriptor)
{
    return IsGuarded(streamDescriptor, "ZYREXGubINZil");
}

bool QORTyxSessionPrivateData::CheckDerivedFromCollaborativeModificationContext(QORBaseUnknown* streamDescriptor)
{
    return IsGuarded(streamDescriptor, "DerivedFromCollaborative");
}

bool QORTyxSessionPrivateData::IsGubNativeReadOnlyContainer(const UndoRedoContainer* record)
{
    // The descriptor's type selects the other overload, so this does not call itself.
    return IsGubNativeReadOnlyContainer(DescriptorOf(record));
}

bool QORTyxSessionPrivateData::IsGubNativeReadOnlyContainer(QORBaseUnknown* streamDescriptorOfRecord)
{
    return IsGubNativeReadOnlySD(streamDescriptorOfRecord) && OlderGenerationIsGuardedNow();
}

bool QORTyxSessionPrivateData::IsGubNativeReadOnlyComponent(QORBaseUnknown* object)
{
    QORComponentId component;
    // The session's state is tested first, which spares the component lookup while nothing is
    // guarded. S_FALSE is a success code too, so the match is compared with S_OK itself.
    if (!OlderGenerationIsGuardedNow() || FAILED(QORComponentId::Get(object, component))
        || component.IsMatchingCoreBehavior(QORPLMCoreBehavior::RepReference) != S_OK)
        return false;

    const QORTyxComponentStreamsAccess access(component);
    return !access.IsRepRefNull() && IsGubNativeReadOnlySD(access.GetMainAuthoringSD());
}

bool QORTyxSessionPrivateData::IsReadOnlyContainer(const UndoRedoContainer* record)
{
    QORTyxDocumentSD* const descriptor = DescriptorOf(record);
    // The session's state matters to the older generation only: during an import a "ZYREXGubINZil"
    // record is not read-only, while a guarded "DerivedFromCollaborative" one still is.
    return descriptor
           && (IsGubNativeReadOnlyContainer(record) || CheckDerivedFromCollaborativeModificationContext(descriptor));
}

bool QORTyxSessionPrivateData::CancelGubNativeModification()
{
    // With the setting off no message appears and the answer lets the modification go on.
    if (!QORTyxVariables::GubINZilModificationError())
        return false;
    AbortCommand("Gub Native Read Only",
                 "Error: Forbidden attempt to modify Gub Native data, aborting current command.");
    return true;
}

bool QORTyxSessionPrivateData::CancelDeriveFromCollaborativeModification()
{
    // The same case as in CancelGubNativeModification, but "go on" is true here, so the two
    // results cannot be handled alike.
    if (!QORTyxVariables::DerivedFromCollaborativeModificationError())
        return true;
    AbortCommand("DerivedFromCollaborative Read Only",
                 "Error: Forbidden attempt to modify DerivedFromCollaborative data, aborting current command.");
    return false;
}

bool QORTyxSessionPrivateData::RaiseGubNativeModificationError()
{
    constexpr const char* kText = "Modification of Gub Native data is not allowed.";
    // LogTyxError is called before the setting is read, so it runs whether or not the error is
    // then thrown.
    const QORRef<QORError> error =
        QORTyxErrorContext().LogTyxError("ERR_TYX_0500", "QORDVSaveLoadError", QORErrorType::Critical);
    if (!QORTyxVariables::GubINZilModificationError()) {
        QORSysLogError(kText);
        return false;
    }
    QORSysLogAbend(kText);
    if (error)
        error->Throw(__FILE__, __LINE__);
    // Reached without a throw when there is no error object; true still tells the caller to stop.
    return true;
}

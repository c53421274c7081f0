/*
 * Tells whether a rep-ref holds older-generation data, what may be done with it, and lends its
 * document to a visitor. The main authoring SD decides the first question, and the save guard
 * builds on that answer, while the read-only and copy guards ask whether the object lives in such
 * a stream. These three guards restrict something only under full access. Access for a visitor is
 * a fixed sequence: note the mode, switch, load and visit, switch back, and only then let an
 * exception go on.
 */
#include "varnholt/streams/older_generation/GubINZilData.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/clipboard/transfer/QORFormat.h"
#include "varnholt/document/containers/QORTyxObjectNavigation.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/errors/QORXHContext.h"
#include "varnholt/storage/open_save/QORTyxPLMPersistService.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"

namespace {

using Access = QORTyxComponentStreamsAccess;

// A context that cannot be read counts as an import, and both guards that ask then answer false,
// which means no restriction.
bool IsOutsideImport()
{
    QORPLMImportContext context = QORPLMNoImportAction;
    return SUCCEEDED(QORTyxPLMPersistService().GetPLMImportContext(context)) && context == QORPLMNoImportAction;
}

[[nodiscard]] HRESULT SwitchToOlderDocument(const Access& access, const QORUnicodeString& from,
                                            const QORUnicodeString& loadMode)
{
    // Full access goes straight to the requested mode from wherever the rep-ref is. Otherwise the
    // requested mode is not used here: the switch goes to GubINZil_Mode, with the option that
    // accepts it.
    if (QORTyxVariables::GubINZilFullAccess())
        return access.SwitchToLoadingMode(loadMode);
    if (from != tyx_cst().AuthoringVisu_Mode && from != tyx_cst().AuthoringVisu2_Mode)
        return E_ACCESSDENIED;
    return access.SwitchToLoadingMode(tyx_cst().GubINZil_Mode, QORTyxSwitchOption::AcceptGubINZilMode);
}

[[nodiscard]] HRESULT LoadAndVisit(QORBaseUnknown& repRef, QORDocument& document, const QORUnicodeString& loadMode,
                                   QORTyxGubINZilDataVisitor& visitor)
{
    HRESULT result = S_OK;
    // Under full access the switch has already gone to the requested mode, so this extra load
    // applies to the restricted way only. When it fails the visitor is not called.
    if (QORTyxVariables::NoFailureOnGubInZilLoadSequence() && !QORTyxVariables::GubINZilFullAccess())
        result = QORTyxLoadingModeTransitionRequest::LoadPartInEditMode(document, loadMode);
    if (SUCCEEDED(result))
        // The visitor's result is its own: the access answers the load.
        static_cast<void>(visitor.Visit(&repRef, &document));
    return result;
}

}  // namespace

HRESULT QORTyxGetRepUsage(QORBaseUnknown* object, QORTyxStreamDescriptorFormat& format, QORUnicodeString& role,
                          QORUnicodeString& lateType)
{
    const Access access(object);
    if (access.IsRepRefNull())
        return E_INVALIDARG;
    const Access::SD* const main = access.GetMainAuthoringSD(false);
    // The output parameters stay untouched in this case, so a caller has to look at the result
    // before using them.
    if (!main)
        return S_FALSE;
    format = main->GetFormat();
    role = main->GetRole();
    lateType = main->GetLateType();
    return S_OK;
}

HRESULT QORTyxIsGubINZilData(QORBaseUnknown* object, QORUnicodeString& lateType)
{
    QORTyxStreamDescriptorFormat format;
    QORUnicodeString role;
    QOR_RETURN_IF_FAILED(QORTyxGetRepUsage(object, format, role, lateType));
    // S_FALSE passes the macro above. The role is then still as constructed and does not match, so
    // a rep-ref without main SD gets S_FALSE here too.
    return YesOrNo(format == QORTyxStreamDescriptorFormat_Authoring && role == tyx_cst().ZYREXGubINZil);
}

HRESULT QORTyxIsGubINZilData(QORBaseUnknown* object)
{
    QORUnicodeString lateType;
    return QORTyxIsGubINZilData(object, lateType);
}

bool QORTyxIsInGubINZilReadOnlyStream(QORBaseUnknown* object, bool ask)
{
    // Opening, switching and saving change the document themselves and must not be stopped, so
    // within those transactions the object does not count as read-only. An import is exempt in the
    // same way.
    if (!QORTyxVariables::GubINZilFullAccess()
        || QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionOpen | QorPLMTransactionSwitch
                                                         | QorPLMTransactionSave)
        || !IsOutsideImport() || QORTyxIsInGubINZilStream(object) != S_OK)
        return false;

    QORTyxObjectNavigation navigation(object);
    const QORDocument* const document = navigation.GetDocument();
    QOR_ASSERT(document);
    const QORDocumentPrivateData* const state = document->GetPrivateData();
    // Private data without the flag lifts the restriction; a document without private data stays
    // restricted.
    if (state && !state->Has(QORDocumentPrivateData::Flag::UpdateStampStorageActive))
        return false;
    return !ask || QORTyxSessionPrivateData::CancelGubNativeModification();
}

bool QORTyxIsGubInZilSaveForbidden(QORBaseUnknown* object)
{
    // Unlike the read-only check, only a local save transaction is exempt here.
    if (QORTyxVariables::GubINZilAttributeSave() || !QORTyxVariables::GubINZilFullAccess() || !IsOutsideImport()
        || QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionLocalSave))
        return false;
    // A query that fails is not S_OK and so forbids nothing.
    return QORTyxIsGubINZilData(object) == S_OK && !Access(object).IsGubInZilSaveAllowed();
}

HRESULT IsFormatAuthorizedForCopyFromStream(QORFormat* format, QORBaseUnknown* object)
{
    // Comes before the null check, so a null format is still answered with S_OK when the object is
    // not in such a stream.
    if (!QORTyxVariables::GubINZilFullAccess() || QORTyxIsInGubINZilStream(object) != S_OK)
        return S_OK;
    QORTyxObjectNavigation navigation(object);
    const QORBaseUnknown* const container = navigation.GetContainer();
    if (!container || !format)
        return E_FAIL;
    const char* const ownFormat = container->GetImpl()->IsA();
    // If the container's own class name is a registered format and the requested format matches
    // it, the answer is S_FALSE. Another format, or a class name that is not registered, gives
    // S_OK.
    return YesOrNo(!QORFormat::GetRegisteredFormat(ownFormat) || !format->Match(ownFormat));
}

HRESULT QORTyxAccessGubINZilData(QORBaseUnknown* repRef, const QORUnicodeString& iLoadMode,
                                 QORTyxGubINZilDataVisitor* visitor)
{
    QOR_ASSERT(iLoadMode == tyx_cst().AuthoringFullEdit_Mode);  // the caller's contract
    const Access access(repRef);
    const QORRef<Access::SD> sd = access.GetSDByKey(QORTyxLoadableDataUniqueKey::AuthoringZYREXGubINZil());
    if (!repRef || !visitor || !sd)
        return E_INVALIDARG;
    QORUnicodeString formerMode;
    if (FAILED(access.GetCurrentLoadingMode(formerMode)))
        return E_UNEXPECTED;
    // A refused or failed switch returns at once, without the way back below.
    QOR_RETURN_IF_FAILED(SwitchToOlderDocument(access, formerMode, iLoadMode));

    HRESULT result = E_UNEXPECTED;
    QORXHContext frame;
    // The document is asked for after the switch, which is what should have loaded it. If there is
    // still none, the result remains E_UNEXPECTED and the mode is restored all the same.
    if (QORDocument* const document = sd->GetDocument())
        static_cast<void>(
            frame.Run([&] { result = LoadAndVisit(*repRef, *document, iLoadMode, *visitor); }));  // told below
    if (frame.GetError())
        QORSysLogAbend("An exception has been raised during GubINZil data access: "
                       + frame.GetError()->GetNLSMessage());
    // Has to come before the rethrow, or an exception would leave the rep-ref in the switched
    // mode. Without full access a rep-ref in AuthoringVisu_Mode goes to GubINZil_Mode and comes
    // back here.
    static_cast<void>(access.SwitchToLoadingMode(formerMode));  // on the way out: the visit's result is the answer
    frame.Rethrow();
    return result;
}

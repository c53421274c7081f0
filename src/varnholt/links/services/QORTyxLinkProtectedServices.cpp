/*
 * Offers link services that mostly delegate to the naming, document and loading classes, adding
 * argument checks, references and stricter results. Names are resolved through symbolic links that
 * exist already, component ids through a proxy space. For representations,
 * GetAuthoringDocumentFromRepRef finds the document that IsGloballyLoaded examines, while
 * LoadGlobally drives a switch engine to change the loading mode. The one state kept here is the
 * check mode flag.
 */
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORTYXPrivateServices.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchSessionService.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/relations/complementary_data/QORLinkNameCData.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/representations/RepRefInterfaces.h"
#include "varnholt/streams/saving/QORTyxStreamDescriptorSessionService.h"

using Services = QORTyxLinkProtectedServices;

namespace {

// One flag for the whole process: it stays as set until the next SetCheckRepMode, so whoever turns
// it on must also turn it off.
bool checkRepMode = false;

}  // namespace

void Services::SetCheckRepMode(bool on)
{
    checkRepMode = on;
}

bool Services::IsCheckRepMode()
{
    return checkRepMode;
}

HRESULT Services::BindFromLinkName(const _SEQUENCE_octet& name, QORIBindParameters* parameters, QORBaseUnknown*& object,
                                   const char* interfaceName)
{
    return QORLinkPrivateServices::BindFromLinkName(name, parameters, &object, interfaceName);
}

HRESULT Services::GetIdentifier(QORBaseUnknown* object, _SEQUENCE_octet& identifier)
{
    if (!object)
        return E_INVALIDARG;
    // Locate only looks for a symbolic link, hence the failure for an object that has none.
    QORSymbolicLink* const symbolicLink = QORSymbolicLink::Locate(object->GetImpl());
    return symbolicLink ? symbolicLink->GetName_B(identifier, QORNameKind::Identifier) : E_FAIL;
}

HRESULT Services::GetObjectInLinkCache(QORBaseUnknown* father, const _SEQUENCE_octet& step, QORBaseUnknown*& object)
{
    QORSymbolicLink* const context = father ? QORSymbolicLink::Locate(father->GetImpl()) : nullptr;
    _SEQUENCE_octet relativeName;
    // The step is relative to the father, so it is first combined with the father's own relative
    // name; the search below starts from the root father and needs the full one.
    if (!context || FAILED(QORLinkPrivateServices::ComputeNewRnFromFather(context->GetRn(), step, relativeName)))
        return E_FAIL;

    QORRnParser parser(relativeName);
    const QORSymbolicLink* const child = QORSymbolicLink::GetSymbolFromContext(*context->GetRootFather(), parser);
    // The parser must be used up as well. If steps are left, the symbol found is not the one for
    // the whole name and must not be returned.
    if (!child || !parser.IsEnded())
        return E_FAIL;
    // The reference added here belongs to the caller, who must release it.
    object = QORAddRefed(child->GetPointedObject().Get());
    QOR_ASSERT_TEXT(object, "oObject");
    return S_OK;
}

HRESULT Services::GetEntities(QORDocument* document, QORListValQORBaseUnknown_var& entities)
{
    return document ? QORTYXPrivateServices::GetPointingEntity(*document, entities, false) : E_INVALIDARG;
}

HRESULT Services::GetComplexId(const QORListValQORComponentId& path, QORComponentId& id)
{
    return QORComponentId::GetComplexId(path, id);
}

HRESULT Services::GetComponentIdFromLinkName(const QORLinkName& name, QORProxySpace* space, QORComponentId& id)
{
    if (!space)
        return QORVrimDebugIdFct(QORVrimFailure::InvalidArgument);
    QORPLMID target;
    // Only the target's identifier is taken from the name; the proxy space then turns it into a
    // component id.
    QOR_RETURN_IF_FAILED(QORLinkNameCData().InitFromLinkName(name, QORLinkNameCData::PLMIDOnly, nullptr, target));
    QOR_RETURN_IF_FAILED(space->Search_ByPhysicalIdentity(target, id, QORPLMQueryFilter::All, true));
    // The search can succeed and still leave the id empty, which callers get as a failure.
    return id ? S_OK : E_FAIL;
}

HRESULT Services::IsARepresentationReference(const QORComponentId& component, bool& isOne)
{
    QOR_ASSERT_TEXT(component, "!!iComp");  // the caller's contract
    // The answer is in `isOne`; the result is S_OK for either answer.
    isOne = QORTyxLinkToolbox::GetObjectType(component) == QORTyxLinkToolbox::Entity_RepReference;
    return S_OK;
}

HRESULT Services::IsInMainSD(QORILinkableObject* object, bool& isInMain)
{
    // Set before the checks, so that every failure leaves the answer false.
    isInMain = false;
    if (!object || !object->GetDocument())
        return E_INVALIDARG;
    QORTyxStreamDescriptorFormat format;
    const HRESULT result =
        QORTyxStreamDescriptorSessionService().GetStreamDescriptorFormatFromDocument(object->GetDocument(), format);
    isInMain = SUCCEEDED(result) && format == QORTyxStreamDescriptorFormat_Authoring;
    return result;
}

HRESULT Services::GetAuthoringDocumentFromRepRef(const QORComponentId& representation, QORDocument*& document)
{
    QOR_ASSERT_TEXT(representation, "!!iRepRef");  // the caller's contract
    // Cleared first, so that a failure at any step below leaves the caller with null and nothing
    // to release.
    document = nullptr;
    QORITyxRepRefLoadingStatus_var status;
    QOR_RETURN_IF_FAILED(representation.QueryObjectInSession(status));
    QORITyxStreamDescriptor_var authoring;
    QOR_RETURN_IF_FAILED(status->GetMainSD(authoring));
    QORDocument* loaded = nullptr;
    QOR_RETURN_IF_FAILED(authoring->GetDocument(loaded));
    // The stream descriptor's pointer is passed on with a reference of its own, since the
    // descriptor's handle is released on return.
    document = QORAddRefed(loaded);
    // A descriptor may answer with success and no document, which counts as a failure here.
    return document ? S_OK : E_FAIL;
}

bool Services::IsGloballyLoaded(QORBaseUnknown* ipRepRef)
{
    QOR_ASSERT(ipRepRef);  // the caller's contract
    // The object must offer the loading mode interface; being a representation is part of the
    // precondition.
    const QORITyxRepRefLoadingModeAccess_var spMode = ipRepRef;
    QOR_ASSERT(!!spMode);
    QORUnicodeString mode;
    if (FAILED(spMode->GetCurrentLoadingMode(mode)))
        return false;
    // These two modes settle the question without looking for a document. In any other mode the
    // authoring document itself is asked.
    if (mode == tyx_cst().AuthoringFullEdit_Mode || mode == tyx_cst().PartEdit_Mode)
        return true;

    QORComponentId id;
    // Holds the reference that GetAuthoringDocumentFromRepRef gives and releases it on return. The
    // final test is against S_OK because S_FALSE would also pass as a success.
    QORRef<QORDocument> document;
    return SUCCEEDED(QORComponentId::Get(ipRepRef, id)) && SUCCEEDED(GetAuthoringDocumentFromRepRef(id, document.Out()))
           && QORIsDocumentGloballyLoaded(document.Get()) == S_OK;
}

HRESULT Services::LoadGlobally(QORBaseUnknown* ipRepRef)
{
    QOR_ASSERT(ipRepRef);  // the caller's contract
    QORRef<QORIZogSwitchEngine> piSwitchEngine;
    static_cast<void>(QORTyxSwitchSessionService().CreateSwitchEngine(piSwitchEngine.Out()));  // always S_OK
    QOR_ASSERT(piSwitchEngine);
    // The rule and the object must both be in the engine before Validate, and Execute runs only
    // once validation has succeeded.
    QOR_RETURN_IF_FAILED(
        piSwitchEngine->AddLoadingModeRule(QORTyxDefaultLoadingModeRule(tyx_cst().AuthoringFullEdit_Mode)));
    QOR_RETURN_IF_FAILED(piSwitchEngine->AddObjectToSwitch(ipRepRef));

    // The same list goes to Validate and to Execute. Success needs S_OK and an empty list: S_OK
    // with one failed operation gives E_FAIL, and so does S_FALSE with none.
    QORListPtrQORZogSwitchOperation failed;
    QOR_RETURN_IF_FAILED(piSwitchEngine->Validate(failed));
    // An engine that could not run its operations says so by its result, not always by a failed operation.
    return piSwitchEngine->Execute(failed) == S_OK && failed.IsEmpty() ? S_OK : E_FAIL;
}

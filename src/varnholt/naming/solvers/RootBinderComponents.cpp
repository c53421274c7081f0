// How a root binder resolves when it has been given a context component.

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchSessionService.h"
#include "varnholt/naming/linkables/DocumentElements.h"
#include "varnholt/naming/linkables/QORILinkableObjectV2.h"
#include "varnholt/naming/locating/QORIBindParameters.h"
#include "varnholt/naming/solvers/RootBinders.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace {

using NamingContext = QORHandle<QORINamingContextV2>;

/// Each loads more of a representation than the one before.
constexpr const char* kLoadingModes[] = {"Authoring_Mode", "PartBRep_Mode", "AuthoringFullEdit_Mode"};

bool LiesInUnloadedData(HRESULT result)
{
    // The two failures that a fuller loading mode may cure; another result ends the mode loop of
    // FindThroughComponent.
    return result == HR_LINKSOLVE_ObjectNotLoaded || result == HR_LINKSOLVE_DocumentNotLoaded;
}

/// That of the main authoring stream descriptor of the target, else of its last path element: a stream descriptor finds
/// the objects inside its document, while the naming context of a component is for its stream descriptors.
NamingContext NamingContextOf(const QORComponentId& target, const QORComponentId& last)
{
    if (NamingContext context = QORTyxComponentStreamsAccess(target).GetMainAuthoringSD())
        return context;
    return QORTyxComponentStreamsAccess(last).GetMainAuthoringSD();
}

/// Whether it worked shows in the next lookup.
void SwitchLoadingMode(QORBaseUnknown& component, const char* mode)
{
    QORRef<QORIZogSwitchEngine> engine;
    const HRESULT created = QORTyxSwitchSessionService().CreateSwitchEngine(engine.Out());
    QOR_ASSERT_TEXT(SUCCEEDED(created) && engine, "SUCCEEDED(RC)&&switchEngine.Ref ()");
    // Both the component and the rule have to be accepted before there is a switch to validate.
    if (FAILED(engine->AddObjectToSwitch(&component))
        || FAILED(engine->AddLoadingModeRule(QORTyxDefaultLoadingModeRule(mode))))
        return;

    // Validate can succeed and still list refused operations, so both are tested. One refusal is
    // enough to leave the component in its present mode.
    QORListPtrQORZogSwitchOperation refused;
    if (SUCCEEDED(engine->Validate(refused)) && refused.IsEmpty())
        static_cast<void>(engine->Execute(refused));  // shows in the next lookup
}

}  // namespace

void QORLinkRootBinderBase::SetRelationalContext(QORIxoRelation& relation)
{
    // The identifier is kept rather than the relation, so GetTargetComponent looks the relation up
    // at each bind and follows a target that has changed since.
    m_contextComponent = relation.GetPointingComponent();
    m_relationId = relation.GetRelationId();
}

void QORLinkRootBinderBase::PushContextComponent(const QORComponentId& component, bool pointsGubFromZil)
{
    m_contextComponent = component;
    m_pointsGubFromZil = pointsGubFromZil;
    // Zero marks a component that was given directly. Without this reset, GetTargetComponent would
    // look for the earlier relation on the new component.
    m_relationId = 0;
}

QORComponentId QORLinkRootBinderBase::GetTargetComponent() const
{
    // Without a relation the context component is itself the target; with one it is the pointing
    // side, from which the target is found. A vanished mediator or relation gives an empty
    // component, which FindThroughComponent answers with HR_LINKSOLVE_InvalidLink.
    if (m_relationId == 0)
        return m_contextComponent;
    const QORIxoRelationalMediator* const mediator = QORIxoRelationalMediator::Search(m_contextComponent);
    const QORIxoRelation* const relation = mediator ? mediator->FindRelation(m_relationId) : nullptr;
    return relation ? relation->GetDynamicPointedComponentResolvedInSession() : QORComponentId();
}

HRESULT QORLinkRootBinderBase::FindThroughComponent(QORIBindParameters* parameters, QORRef<QORBaseUnknown>& object)
{
    const QORComponentId target = GetTargetComponent();
    if (!target)
        return HR_LINKSOLVE_InvalidLink;

    const QORComponentId last = QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLMCoreOOD_InVRIM)
                                    ? target.GetLastPathElementOrOOD()
                                    : target.GetLastPathElement();
    // A PlmId name has no UUID to search by, as the constructor stores the undefined one, so the
    // component's own object in session is the answer.
    if (GetLocatorType() == QORLocatorType::PlmId) {
        object = last.GetObjectInSession();
        return object ? S_OK : E_FAIL;
    }

    const NamingContext context = NamingContextOf(target, last);
    if (!context) {
        // Without a naming context the binder's own document can still be searched by UUID, but
        // only for a component given directly. A relation, or a binder without a document, ends at
        // HR_LINKSOLVE_NoSuchUuid.
        QORDocument* const document = GetDocument();
        if (!document || m_relationId != 0)
            return HR_LINKSOLVE_NoSuchUuid;
        return QORTyxGetElementBySequenceInDocument(document, document->GetType(), {}, m_uuid, object);
    }

    // A Generic name is looked up by a fixed key, not by its own UUID.
    const _SEQUENCE_octet& key = GetLocatorType() == QORLocatorType::Generic ? theQORTyxKey._DSeq : m_uuid;
    HRESULT result = context->RetrieveLinkableObject(QORQuvKeyValueBlock(), key, object);
    const QORBaseUnknown_var component = target.GetObjectInSession();
    // Switching modes loads data, so it needs parameters that allow loading and a component in
    // session. Null parameters mean no switching here, whereas the locator path of Bind replaces
    // them with the defaults.
    if (!parameters || parameters->IsLoadProhibited() || !component)
        return result;

    // Tries one mode at a time and looks again after each. If the first lookup gives
    // HR_LINKSOLVE_ObjectNotLoaded and the one after Authoring_Mode gives S_OK, PartBRep_Mode is
    // never requested. After the third mode the last result stands.
    for (const char* mode : kLoadingModes) {
        if (!LiesInUnloadedData(result))
            break;
        SwitchLoadingMode(*component, mode);
        result = context->RetrieveLinkableObject(QORQuvKeyValueBlock(), key, object);
    }
    return result;
}

// Failures here are not passed to Record, so they are not remembered and the next bind searches
// again.
HRESULT QORLinkRootBinderBase::BindThroughComponent(QORIBindParameters* parameters, QORSymbolicLink*& link)
{
    QORRef<QORBaseUnknown> object;
    const HRESULT result = FindThroughComponent(parameters, object);
    // The object decides, not the result: a lookup that succeeds without an object must not reach
    // the caller as S_OK with a null link.
    if (!object)
        return FAILED(result) ? result : HR_LINKSOLVE_NoSuchUuid;

    // A link that the object already has is reused; one is created only when there is none.
    link = QORSymbolicLink::Locate(object.Get());
    if (!link)
        link = QORSymbolicLink::create(object.Get());
    return link ? S_OK : E_FAIL;
}

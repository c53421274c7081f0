#include "varnholt/naming/linkables/ComponentLinkables.h"
#include "varnholt/naming/locating/QORIBindParameters.h"
#include "varnholt/naming/locating/QORILocate.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/components/QORPLMEngines.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/errors/QORStackTrace.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Switches.h"

namespace {

/// A debugging switch: each open by this locator is announced, and what it opens is held in a bag.
bool IsOpenWatched()
{
    return varnholt::IsDefined<"PLM_SessionOpenEngine">();
}

QORComponentId Search(const QORProxySpace& space, const QORPLMID& id, QORPLMQueryFilter filter)
{
    QORComponentId component;
    static_cast<void>(space.Search_ByPhysicalIdentity(id, component, filter, false));  // null for none
    return component;
}

[[nodiscard]] HRESULT Load(const QORProxySpace& space, const QORPLMID& id, QORComponentId& component)
{
    if (IsOpenWatched()) {
        logerr('I', "QORPLMLocator") << "QORPLMLocator appel\n" << QORStackTrace::GetTrace().ToText();
    }
    const QORComponentId known = Search(space, id, QORPLMQueryFilter::All);
    if (known && known.GetTodoStatus() == QORCIDTodoStatus::WaitingForDeletion)
        return HR_LINKSOLVE_ComponentToBeDeleted;

    QORListVal<QORPLMID> graph = {id};
    const QORRef<QORIPLMCompleteGraphEngine> completion = QORPLMEnginesToolbox::GetCompleteGraph();
    if (!completion
        || FAILED(completion->CompleteGraph(graph, QORIPLMCompleteGraphEngine::Mode::OwnersReferencesAndAggregated)))
        return HR_LINKSOLVE_ComponentNotInSession;

    QORPLMBag bag;
    QORPLMSessionManagementBuilder builder;
    if (IsOpenWatched())
        builder.SetLifeCycleBag(&bag);
    const QORRef<QORIPLMOpenEngine> opener = builder.GetOpenEngine();
    if (!opener)
        return HR_LINKSOLVE_ComponentNotInSession;
    const bool isOpened = SUCCEEDED(opener->Prepare()) && SUCCEEDED(opener->Open(graph));

    component = Search(space, id, QORPLMQueryFilter::Loaded);
    if (!component)
        return isOpened ? HR_LINKSOLVE_RelationBroken : HR_LINKSOLVE_ComponentNotInSession;
    if (IsOpenWatched()) {
        QORPLMLifeGuard guard;                           // the component must outlive the bag
        static_cast<void>(guard.InsertRoot(component));  // cannot fail: the component is not null
        bag.SetUsage(nullptr);
    }
    return S_OK;
}

}  // namespace

/// The locator of names whose UUID is a PLM identifier: it finds the component, and opens it when it may.
class QORPLMLocator : public QORILocate {
    QOR_CLASS(QORPLMLocator, QORILocate);

public:
    [[nodiscard]] HRESULT Seek(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet, QORDocument*,
                               QORIBindParameters* parameters, const char* interfaceName,
                               QORBaseUnknown** object) override
    {
        QOR_ASSERT_TEXT(parameters, "params");
        *object = nullptr;

        QORPLMID id;
        if (FAILED(QORPLMPrivateToolBox::GetPLMIDFromSequence(uuid, id)))
            return HR_LINKSOLVE_InvalidPlmId;
        QORProxySpace space;
        if (FAILED(QORProxySpace::FindAuthoringProxySpaceFromPLMID(id, space)) || !space)
            return HR_LINKSOLVE_ComponentNotInSession;

        QORComponentId component = Search(space, id, QORPLMQueryFilter::Loaded);
        if (!component) {
            if (!QORLinkPrivateServices::IsLoadAuthorized() || parameters->IsLoadProhibited())
                return HR_LINKSOLVE_ComponentNotInSession;
            QOR_RETURN_IF_FAILED(Load(space, id, component));
        }
        if (QORBaseUnknown* found = component.GetObjectInSession())
            *object = found->QueryInterface(interfaceName ? interfaceName : QORBaseUnknown::ClassName());
        return S_OK;
    }
};
QOR_DEFINE_EXTENSION(QORPLMLocator, "QORPLMIDLocator", QORExtensionKind::Data);
QOR_ANSWERS(QORPLMLocator, QORILocate);

/*
 * Sorts components into two switch engines and a list of link containers, then loads the three
 * groups in a fixed order. Add fills the groups and creates an engine when its first component
 * arrives, so an unused engine stays null and Load skips it. Load validates and executes each
 * engine and opens the link containers one by one between them. Failures of switch operations go
 * to the listener through Report, while failed link containers are also handed back to the caller.
 */
#include "varnholt/loading/services/SessionStreamLoader.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/loading/services/QORPLMSelectiveLoadingRuleSetImpl.h"
#include "varnholt/loading/switch_engine/QORITyxVirtualSwitchEngine.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchSessionService.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchWizard.h"
#include "varnholt/platform/components/QORPLMEngines.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/components/RepositoryServices.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/formats/QORTyxCompositeStreamer.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace varnholt {
namespace {

// Checks for success in general, so S_FALSE passes here, unlike the comparison with S_OK in Add.
void Require(HRESULT hr)
{
    QOR_ASSERT(SUCCEEDED(hr));
}

}  // namespace

SessionStreamLoader::SessionStreamLoader(const Options& options)
    : m_options(options)
{
}

SessionStreamLoader::~SessionStreamLoader() = default;

void SessionStreamLoader::Add(const QORZogStreamLoadRequest& request, const QORUnicodeString& minimumMode)
{
    const QORComponentId& component = request.component;
    // Any answer but S_OK, an error included, makes the component a link container. Its requested
    // mode and the minimum mode are then not used.
    if (component.IsMatchingCoreBehavior(QORPLMCoreBehavior::StreamHolder) != S_OK) {
        m_external.push_back(component);
        return;
    }
    // Leaving before an engine is chosen means that components without streams do not cause one to
    // be created.
    if (QORTyxComponentStreamsAccess(component).GetSDs().empty())
        return;

    const bool isPrivate = QORPLMTypeProtectedSpecificModelers::IsPrivateRepresentation(component.GetPLMType()) == S_OK;
    // A reference to the member, so that the engine made below is stored for the next component
    // and for Load.
    QORRef<QORTyxSwitchEngineImpl>& engine = isPrivate ? m_privateEngine : m_ordinaryEngine;
    if (!engine)
        engine = MakeEngine();

    QORBaseUnknown* const hComponent = component.GetObjectInSession();
    QOR_ASSERT(hComponent);
    const HRESULT hr = engine->AddObjectToSwitch(hComponent);
    QOR_ASSERT(S_OK == hr);

    // A private representation without a requested mode gets the authoring mode. An ordinary one
    // without a mode gets no rule of its own and is left to the rule set given in MakeEngine.
    const QORUnicodeString& mode = isPrivate && request.mode.IsEmpty() ? tyx_cst().Authoring_Mode : request.mode;
    if (!mode.IsEmpty())
        Require(engine->AddLoadingModeRule(QORTyxLoadingModeByPLMIdRule(component.GetPLMID(), mode)));
    // The minimum is added as a constraint beside the mode rule above, not in place of it. It
    // needs an identifier to apply to.
    if (const QORPLMID identifier = component.GetPLMID(); !minimumMode.IsEmpty() && identifier)
        Require(engine->AddLoadingModeRule(QORTyxLoadingModeByPLMIdConstraintRule(identifier, minimumMode)));
}

QORRef<QORTyxSwitchEngineImpl> SessionStreamLoader::MakeEngine() const
{
    QORRef<QORIZogSwitchEngine> hRepsSE;
    // An engine made while an open transaction runs has to come from the service for that case.
    // The choice is made once, when the engine is created.
    if (QORIxoTransaction::IsUnder(QorPLMTransactionOpen))
        static_cast<void>(
            QORTyxSwitchSessionServiceForPUA().CreateSwitchEngineForOpenEngine(hRepsSE.Out()));  // always S_OK
    else
        static_cast<void>(QORTyxSwitchSessionService().CreateSwitchEngine(hRepsSE.Out()));  // always S_OK
    QOR_ASSERT(hRepsSE);

    if (m_options.rules) {
        // The caller's rule set has to be this implementation, since the engine takes the inner
        // rule set that only GetRuleSet gives.
        const auto* const pRuleSetImpl = QORSysDynamicCast<QORPLMSelectiveLoadingRuleSetImpl>(m_options.rules);
        QOR_ASSERT(pRuleSetImpl);
        Require(hRepsSE->AddLoadingModeRuleSet(pRuleSetImpl->GetRuleSet()));
    } else {
        QORTyxLoadingModeRuleSet rules;
        static_cast<void>(rules.ApplyPredefinedRules(QORTyxLoadingModeRuleSet::PLMMode));  // always S_OK
        Require(hRepsSE->AddLoadingModeRuleSet(rules));
    }
    // Without downloads that it can take, each stream is read anew.
    static_cast<void>(QORITyxVirtualSwitchEngine::AssociateSnapshotToSwitchEngine(hRepsSE.Get(), m_options.downloaded));
    return QORSysDynamicCast<QORTyxSwitchEngineImpl>(hRepsSE.Get());
}

// Appends to the list without clearing it, so entries that the caller already had remain.
void SessionStreamLoader::Load(std::vector<QORComponentId>& failed) const
{
    if (m_privateEngine)
        Switch(*m_privateEngine);
    for (const QORComponentId& component : m_external) {
        if (!LoadLinkContainer(component))
            failed.push_back(component);
    }
    if (m_ordinaryEngine)
        Switch(*m_ordinaryEngine);
}

// Refusals do not end the switch by themselves: execution goes on as long as the engine counts as
// validated.
void SessionStreamLoader::Switch(QORTyxSwitchEngineImpl& engine) const
{
    if (m_options.useWizard) {
        ValidateWithFallback(engine);
    } else {
        QORListPtrQORZogSwitchOperation refused;
        static_cast<void>(engine.Validate(refused));  // what it refuses is listed and reported
        Report(refused);
    }

    // It is not while another switch runs.
    if (!engine.IsValidated())
        return;
    QORListPtrQORZogSwitchOperation failed;
    static_cast<void>(engine.Execute(failed));  // what fails is listed and reported
    Report(failed);
}

void SessionStreamLoader::ValidateWithFallback(QORTyxSwitchEngineImpl& engine) const
{
    QORTyxSwitchWizard wizard;
    const auto reportRefusals = [&] {
        QORListPtrQORZogSwitchOperation refused;
        // The list holds copies that belong to this lambda. The guard is declared after the list,
        // so it deletes them before the list is destroyed, and after Report and the return value
        // have used them.
        const ScopeExit release([&refused] {
            for (const QORZogSwitchOperation* copy : refused)
                delete copy;
        });
        static_cast<void>(wizard.RetrieveRefusedSwitch(refused));  // always S_OK
        Report(refused);
        return !refused.IsEmpty();
    };

    const bool hasProposal = SUCCEEDED(engine.ValidateWithWizard(wizard));
    // The refusals are reported first, even when validation failed and there is no proposal to
    // apply. If a proposal settles one of two refusals, the first pass reports two and the second
    // pass one.
    if (reportRefusals() && hasProposal) {
        static_cast<void>(wizard.ApplyProposedModeAtNextExecute());  // the refusals that remain are reported next
        reportRefusals();
    }
}

void SessionStreamLoader::Report(const QORListPtrQORZogSwitchOperation& operations) const
{
    for (const QORZogSwitchOperation* failedSwitchOp : operations) {
        QOR_ASSERT(failedSwitchOp);
        QORError* const error = failedSwitchOp->GetAssociatedError();
        // Operations without an error and those that aim at the AuthoringVisu2 mode are passed
        // over in silence, as are all of them without a listener.
        if (!error || !m_options.listener || failedSwitchOp->GetTargetLoadingMode() == tyx_cst().AuthoringVisu2_Mode)
            continue;

        error->SetInformationOnErrorType(QORErrorType::Warning);
        // A report answers nobody: the listener hears of the failure either way.
        static_cast<void>(
            m_options.listener->ReportError(error, varnholt::ComponentIdOf(failedSwitchOp->GetComponent())));
    }
}

bool SessionStreamLoader::LoadLinkContainer(const QORComponentId& component) const
{
    using Unstreamer = QORTyxCompositeUnstreamer;

    std::optional<QORIxoExternalStreamDescriptor> stream;
    const HRESULT found = QORIxoExternalStreamDescriptorManager::Get(component, stream);
    Require(found);
    // S_FALSE counts as a failure, and Load lists the component. Another success code means there
    // is nothing to load, which counts as done.
    if (found != S_OK)
        return found != S_FALSE;

    std::unique_ptr<QORHovURLConnection> connection;
    // S_OK may come with no descriptor. The opening is then skipped and the component is loaded
    // with a null connection.
    if (stream
        && FAILED(Unstreamer::OpenConnectionThrowTarvIO(stream->url, static_cast<int>(stream->watermarkStamp),
                                                        stream->lateType, connection))) {
        if (m_options.listener)
            // A report answers nobody.
            static_cast<void>(m_options.listener->ReportError(Unstreamer::RaiseCannotOpen({}).Get(), component));
        return false;
    }
    return SUCCEEDED(IxoHandlerQORIVrimClientCoreServicesProvider::Require()->LoadComponent(component, connection.get(),
                                                                                            m_options.listener));
}

}  // namespace varnholt

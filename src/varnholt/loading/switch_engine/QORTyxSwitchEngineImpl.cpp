#include "varnholt/loading/switch_engine/QORTyxSwitchEngineImpl.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchOperation.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchWizard.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/QORQuvMlkTracker.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"
#include "varnholt/streams/loading_modes/QORTyxRepRefLoadingModeSwitch.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingManagementExt.h"

QOR_DEFINE_CLASS(QORTyxSwitchEngineImpl);
QOR_ANSWERS(QORTyxSwitchEngineImpl, QORIZogSwitchEngine);

namespace {

using Access = QORTyxComponentStreamsAccess;
using Engine = QORTyxSwitchEngineImpl;
using Operation = QORTyxSwitchOperation;

constinit QORQuvMlkTracker tracker("QORTyxSwitchEngineImpl");

/// A failure outweighs S_FALSE, which outweighs S_OK.
void Merge(HRESULT& result, HRESULT next)
{
    if (FAILED(next) || result == S_OK)
        result = next;
}

bool NeedsNoSwitch(const QORUnicodeString& current, const QORUnicodeString& target)
{
    if (current == target) {
        const QORTyxLoadingMode* const mode = QORTyxLoadingMode::Find(current);
        return !mode || !mode->IsSelfTransitionAllowed();
    }
    return current == tyx_cst().AuthoringFullEdit_Mode && target == tyx_cst().PartEdit_Mode;
}

/// A part that has changed cannot be held in a mode that leaves containers out.
bool MustBeEdited(const QORTyxLoadingModeObjectInfos& infos, const QORUnicodeString& mode)
{
    const QORTyxConstants& names = tyx_cst();
    return (infos.lateType == names.QORPart || infos.lateType == names.QORShape)
           && (mode == names.PartBRep_Mode || mode == names.Authoring_Mode) && !infos.representative->IsUnmodified();
}

bool WouldEditUnderChangedCollaborativeStreams(const Operation& operation)
{
    const QORTyxConstants& names = tyx_cst();
    const QORUnicodeString& target = operation.GetTargetLoadingMode();
    if (target != names.AuthoringFullEdit_Mode && target != names.PartBRep_Mode && target != names.PartEdit_Mode)
        return false;

    const auto isModified = [](const Access::SD* descriptor) { return descriptor && !descriptor->IsUnmodified(); };
    const Access& access = operation.GetAccess();
    return isModified(access.GetCollaborativeSD()) || isModified(access.GetDerivedFromCollaborativeSD());
}

void TraceTargetMode(const Access& access, HRESULT result, const char* before, const QORUnicodeString& mode,
                     const char* after = "")
{
    if (QORTyxXmlTraces::IsActive())
        QORTyxXmlTraces::GetTyxXmlTracer("SL TargetMode", result, ComponentMessage(access.GetRepRef()))
            << before << mode << after << EndXmlMessage;
}

void AppendMatching(const std::vector<Operation*>& operations, std::uint8_t filter,
                    std::vector<QORZogSwitchOperation*>& matching)
{
    using namespace QORZogSwitchFilter;
    for (Operation* operation : operations) {
        const QORError* const error = operation->GetAssociatedError();
        const std::uint8_t bit = !error ? kWithoutError : error->IsSevere() ? kWithError : kWithWarning;
        if (filter == 0 || (filter & bit))
            matching.push_back(operation);
    }
}

}  // namespace

unsigned Engine::Settings::ToTransitionOptions() const
{
    using namespace QORTyxTransitionOption;
    return (keepModifiedDocuments ? 0 : UnloadModifiedData) | (skipPatchedActions ? NoSwitchExits : 0)
           | (forceLinkableLoads ? ForceLinkableLoad : 0);
}

Engine::QORTyxSwitchEngineImpl()
{
    tracker.ReportConstruction(this);
}

Engine::~QORTyxSwitchEngineImpl()
{
    tracker.ReportDestruction(this);
}

std::uint32_t Engine::AddRef()
{
    const std::uint32_t count = QORIZogSwitchEngine::AddRef();
    tracker.ReportAddRef(this, count - 1);
    return count;
}

std::uint32_t Engine::Release()
{
    if (QORQuvMlkTracker::IsActive()) {
        // The base tells its count only when it changes.
        QORIZogSwitchEngine::AddRef();
        tracker.ReportRelease(this, QORIZogSwitchEngine::Release());
    }
    return QORIZogSwitchEngine::Release();
}

HRESULT Engine::AddLoadingModeRule(const QORZogLoadingModeRule& rule)
{
    return m_computation.AddRule(rule);
}

HRESULT Engine::AddLoadingModeRuleSet(const QORTyxLoadingModeRuleSet& rules)
{
    return m_computation.AddRuleSet(rules);
}

HRESULT Engine::AddObjectToSwitch(QORBaseUnknown* object)
{
    const QORBaseUnknown_var repRef = QORTyxSERepRefLoadingManagementExt::GetRepRefObject(object);
    return repRef ? YesOrNo(m_objects.Insert(repRef.Get())) : E_INVALIDARG;
}

HRESULT Engine::Validate(QORListPtrQORZogSwitchOperation& refused)
{
    return RunValidation(nullptr, refused);
}

HRESULT Engine::ValidateWithWizard(QORTyxSwitchWizard& wizard)
{
    if (QORProxyTransactionSearch::IsSwitchAuthorized())
        static_cast<void>(wizard.ReInitialize());  // always S_OK
    wizard.m_considered.RemoveAll();
    wizard.m_refused.RemoveAll();
    wizard.m_engine = this;
    wizard.m_settings = {.keepModifiedDocuments = settings.keepModifiedDocuments,
                         .skipPatchedActions = settings.skipPatchedActions};

    const HRESULT result = RunValidation(&wizard, wizard.m_refused);
    if (SUCCEEDED(result))
        static_cast<void>(wizard.CalculateProposedAlternateMode());  // always S_OK
    return result;
}

std::vector<QORZogSwitchOperation*> Engine::IterateOperations(std::uint8_t filter)
{
    std::vector<QORZogSwitchOperation*> operations;
    AppendMatching(m_refused, filter, operations);
    AppendMatching(m_accepted, filter, operations);
    return operations;
}

std::vector<QORZogSwitchOperation*> Engine::IterateAcceptedOperations(std::uint8_t filter)
{
    std::vector<QORZogSwitchOperation*> operations;
    AppendMatching(m_accepted, filter, operations);
    return operations;
}

void Engine::DeleteOperations()
{
    m_accepted.clear();
    m_refused.clear();
    m_operations.clear();
}

HRESULT Engine::RunValidation(QORTyxSwitchWizard* iSwitchWizard, QORListPtrQORZogSwitchOperation& refused)
{
    const bool hasMultipleAlternativeModes = m_computation.HasAlternatives();
    QOR_ASSERT(!iSwitchWizard || !hasMultipleAlternativeModes);  // the caller's contract
    QOR_ASSERT(!_SwitchIsAlreadyRunning);
    DeleteOperations();

    HRESULT result = S_OK;
    std::vector<Operation*> candidates;
    for (const QORRef<QORBaseUnknown>& object : m_objects)
        Merge(result, CollectCandidate(*object, candidates, refused));
    if (!candidates.empty() && !QORProxyTransactionSearch::IsSwitchAuthorized())
        return E_PENDING;

    if (iSwitchWizard)
        iSwitchWizard->m_considered.AppendAll(candidates);
    for (Operation* operation : candidates) {
        if (!ValidateOneOperationWithAlternatives(operation)) {
            refused.Append(operation);
            Merge(result, S_FALSE);
        }
    }
    _ValidDone = true;
    return result;
}

HRESULT Engine::CollectCandidate(QORBaseUnknown& object, std::vector<Operation*>& candidates,
                                 QORListPtrQORZogSwitchOperation& refused)
{
    const Access access(&object);
    Operation* operation = nullptr;
    const HRESULT withoutStreams = access.IsUsable() || QORITyxRepRefLoadingModeAccess_var(&object) ? S_FALSE : E_FAIL;
    const HRESULT computed = access.IsUsable() ? ComputeOperation(access, 1, operation) : withoutStreams;
    QOR_RETURN_IF_FAILED(computed);

    if (computed == S_OK)
        candidates.push_back(operation);
    // That the rules give no mode is a refusal only for the data of another CAD system.
    if (computed != S_FALSE || !access.IsOlvixRepRef())
        return S_OK;
    if (operation)
        refused.Append(operation);
    return S_FALSE;
}

HRESULT Engine::ComputeOperation(const Access& access, int rank, Operation*& operation)
{
    operation = nullptr;
    QORUnicodeString current;
    if (const HRESULT read = access.GetCurrentLoadingMode(current); read == E_TYX_ModeNotInitialized)
        QOR_RETURN_IF_FAILED(InitCurrentMode(access, current));
    else if (FAILED(read))
        return S_FALSE;

    QORUnicodeString target;
    const bool hasTarget = SUCCEEDED(ComputeTargetMode(access, rank, target));
    if (hasTarget && NeedsNoSwitch(current, target))
        return kAlreadyInMode;
    operation = m_operations.emplace_back(std::make_unique<Operation>(access, current, target)).get();
    return YesOrNo(hasTarget);
}

HRESULT Engine::InitCurrentMode(const Access& access, QORUnicodeString& mode) const
{
    if (access.GetCurrentTransitionRequest())
        return E_PENDING;
    QOR_ASSERT(!_SwitchIsAlreadyRunning);
    if (!QORProxyTransactionSearch::IsSwitchAuthorized())
        return E_PENDING;
    const bool initialized = SUCCEEDED(QORTyxRepRefLoadingModeSwitch::InitModeFromLoadedSDs(access))
                             && SUCCEEDED(access.GetCurrentLoadingMode(mode));
    return initialized ? S_OK : E_FAIL;
}

HRESULT Engine::ComputeTargetMode(const Access& access, int rank, QORUnicodeString& mode) const
{
    const QORTyxConstants& names = tyx_cst();
    QORTyxLoadingModeObjectInfos infos(access);
    // Without a descriptor the infos name no type, which the rules take as none.
    static_cast<void>(QORTyxLoadingModeComputation::FillObjectInfos(infos));
    // A failure leaves the mode empty, answered below; an unusable constraint is reported and leaves the rule's mode.
    static_cast<void>(m_computation.Compute(infos, rank, mode));

    if ((mode == names.Authoring_Mode || mode == names.AuthoringFullEdit_Mode) && access.IsOlvixRepRef())
        mode = names.AuthoringOlvix_Mode;
    if (MustBeEdited(infos, mode)) {
        TraceTargetMode(access, S_OK, "Force From ", mode, " To Edit Mode");
        mode = names.PartEdit_Mode;
    }

    const HRESULT result = mode.IsEmpty() ? E_FAIL : S_OK;
    TraceTargetMode(access, result, "Mode computed ", mode);
    return result;
}

bool Engine::ValidateOneOperation(Operation& operation, bool trial)
{
    const Access& access = operation.GetAccess();
    if (access.GetCurrentTransitionRequest() && !access.IsInNoVRIMMode()) {
        if (!trial)
            operation.LogError(S_OK, "ERR_TYX_SWITCH_PENDING");
        return false;
    }

    const Refusal refusal = FindRefusal(operation);
    if (refusal.reason == Refusal::None) {
        if (!trial)
            operation.LogTestWarning(&QORTyxTestHooksStruct::warnAtValidation, "WARN_TYX_TEST_SWITCH_VALIDATE");
        operation.SetStatus(QORZogSwitchOperationStatus::Accepted);
        m_accepted.push_back(&operation);
        return true;
    }
    if (trial)
        return false;

    if (refusal.reason == Refusal::ChangedCollaborativeStreams)
        operation.LogWarning(S_OK, "WAR_TYX_0901", "QORDVSaveLoadError.QORNls");
    if (refusal.reason != Refusal::IncludedMode)
        operation.LogError(refusal.code, "ERR_TYX_SWITCH_TARGET_ACCESS");
    operation.SetStatus(QORZogSwitchOperationStatus::Refused);
    m_refused.push_back(&operation);
    return false;
}

Engine::Refusal Engine::FindRefusal(const Operation& operation) const
{
    const QORUnicodeString& target = operation.GetTargetLoadingMode();
    const HRESULT check = CheckTransition(operation);
    if (check != S_OK || IsRefusedTarget(target))
        return {Refusal::Transition, check};

    if (settings.refuseIncludedModes) {
        QORUnicodeString current;
        if (const HRESULT read = operation.GetAccess().GetCurrentLoadingMode(current); FAILED(read))
            return {Refusal::Transition, read};
        if (QORTyxSLDictionary::Get().IsIncludedMode(current, target))
            return {Refusal::IncludedMode, check};
    }
    if (WouldEditUnderChangedCollaborativeStreams(operation))
        return {Refusal::ChangedCollaborativeStreams, check};
    return {Refusal::None, check};
}

HRESULT Engine::CheckTransition(const Operation& operation) const
{
    const Access& access = operation.GetAccess();
    QORTyxLoadingModeTransitionRequest* const request = access.GetCurrentTransitionRequest();
    if (!request)
        return access.CheckTransitionToMode(operation.GetTargetLoadingMode(), settings.ToTransitionOptions());

    // A virtual representation keeps the computation, from which its streams are collected.
    QORTyxLoadingMode* const source = QORTyxLoadingMode::Find(operation.GetSourceLoadingMode());
    QORTyxLoadingMode* const target = QORTyxLoadingMode::Find(operation.GetTargetLoadingMode());
    if (!source || !target)
        return E_INVALIDARG;
    return request->Init(access, *source, *target, settings.keepModifiedDocuments, settings.skipPatchedActions,
                         settings.forceLinkableLoads);
}

bool Engine::IsRefusedTarget(const QORUnicodeString& mode) const
{
    return (settings.refuseMigrationMode && mode == tyx_cst().Migration_Mode)
           || (settings.refuseGubINZilMode && mode == tyx_cst().GubINZil_Mode)
           || (settings.refuseCollaborativeEditMode && mode == tyx_cst().CollaborativeEdit_Mode);
}

bool Engine::ValidateOneOperationWithAlternatives(Operation*& operation)
{
    const bool hasAlternatives = m_computation.HasAlternatives();
    return ValidateOneOperation(*operation, hasAlternatives) || (hasAlternatives && TryAlternativeModes(operation));
}

bool Engine::TryAlternativeModes(Operation*& operation)
{
    const Access& access = operation->GetAccess();
    HRESULT computed = S_OK;
    for (int rank = 2; (computed = ComputeOperation(access, rank, operation)) == S_OK; ++rank) {
        if (ValidateOneOperation(*operation, true))
            return true;
    }
    if (computed == kAlreadyInMode)
        return true;

    // The refusal to report is that of the first mode.
    const HRESULT HRUnit = ComputeOperation(access, 1, operation);
    QOR_ASSERT(S_OK == HRUnit);
    const bool valid = ValidateOneOperation(*operation, false);
    QOR_ASSERT(!valid);
    return false;
}

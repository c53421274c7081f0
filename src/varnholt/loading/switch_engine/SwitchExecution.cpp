/*
 * Runs the accepted operations of a validated engine through fixed phases: request the transition,
 * write changes, check the streams, unload, load and commit. After the first phase, an operation
 * is worked on only while it is still started, so one that fails is flagged and drops out while
 * the others go on. The transition request of each representation carries its streams and state
 * from phase to phase, and m_phaseKey names the error for whatever fails meanwhile. At the end,
 * operations that failed after their unload are switched back by a second engine, unless a
 * variable forbids it.
 */
#include "varnholt/loading/switch_engine/SwitchExecution.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/base/support/QORPLMSessionToolBox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"
#include "varnholt/loading/stream_reading/DatabaseCheck.h"
#include "varnholt/loading/stream_reading/QORTyxBackgroundIOs.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchEvent.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchSpecialStep.h"
#include "varnholt/loading/switch_engine/SwitchTraces.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/cache/QORRuzSessionRecordServices.h"
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/components/QORPLMStreamDefinition.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/events/QORCallbackManager.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/QORTime.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"
#include "varnholt/streams/loading_modes/QORTyxRepRefLoadingModeSwitch.h"
#include "varnholt/streams/representations/QORTyxRepRefSecondaryFormats.h"

#include <algorithm>
#include <unordered_set>

namespace {

using Access = QORTyxComponentStreamsAccess;
using Engine = QORTyxSwitchEngineImpl;
using Request = QORTyxLoadingModeTransitionRequest;
using SD = QORTyxStreamDescriptorObjectImpl;
using Status = QORZogSwitchOperationStatus;
using Switch = QORTyxRepRefLoadingModeSwitch;
using varnholt::TracedStep;

// Error keys by stage. m_phaseKey holds the one in force, except that StartTransition picks
// kTargetRefused itself when a request is turned down with E_TYX_TransitionRefused.
constexpr const char* kStartFailed = "ERR_TYX_SWITCH_START";
constexpr const char* kTargetRefused = "ERR_TYX_SWITCH_TARGET_ACCESS";
constexpr const char* kStreamingFailed = "ERR_TYX_SWITCH_STREAM_REP";
constexpr const char* kOutdated = "ERR_TYX_SWITCH_SYNCHRO";
constexpr const char* kUnloadFailed = "ERR_TYX_SWITCH_UNLOAD";
constexpr const char* kLoadFailed = "ERR_TYX_SWITCH_LOAD";
constexpr const char* kCloseFailed = "ERR_TYX_SWITCH_CLOSE";

// Without a current request the list is empty, which IsStale takes as nothing stale and Load as
// nothing to read in the background.
QORTyxSDList SDsToLoad(const QORTyxSwitchOperation& operation)
{
    QORTyxSDList descriptors;
    if (Request* const request = operation.GetAccess().GetCurrentTransitionRequest(); QOR_CHECK(request)) {
        const HRESULT hr = request->GetSDsToLoad(descriptors);
        QOR_ASSERT(SUCCEEDED(hr));
    }
    return descriptors;
}

/// Writes the changes of a representation to the cache, from where a later switch reads them again.
[[nodiscard]] HRESULT StreamChanges(Access access)
{
    QOR_RETURN_IF_FAILED(QORTyxRepRefSecondaryFormats::SynchronizeSecondaryFormats(access, false, nullptr));

    const SD* const pAuthoringSD = access.GetMainAuthoringSD();
    QOR_ASSERT(pAuthoringSD);
    const QORDocument* const document = pAuthoringSD->GetDocument();
    // A saved document is still written when its stamp no longer matches the last stream. Without
    // a document there is nothing to write.
    if (document && (!document->IsSaved() || !pAuthoringSD->IsStampInSynchro(QORVrimStampPurpose::LastStream))) {
        QORPLMStreamingResult streamed;
        QOR_RETURN_IF_FAILED(access.GetMediator()->StreamSDs({QORPLMStreamingType::Unload, QORUuid()}, streamed));
    }

    // The request was made before the changes were written, so it is recomputed here, even if no
    // stream had to be written.
    Request* const request = access.GetCurrentTransitionRequest();
    QOR_ASSERT(request);
    return request->Recompute();
}

bool IsInCache(SD& descriptor, QORBaseUnknown* component)
{
    QORHovUrl UrlServer;
    int stamp = 0;
    descriptor.GetIndexUrlAndStamp(UrlServer, stamp);
    const QORUnicodeString lateType = descriptor.GetLateType();
    QOR_ASSERT(UrlServer.IsSet());
    QOR_ASSERT(!lateType.IsNull());

    // A stream under the "FileNoCache" protocol counts as cached without a look in the cache, so
    // it alone never makes an operation stale.
    const bool cached = UrlServer.GetProtocol().View() == "FileNoCache"
                        || QORRuzExposedCacheServices::HasThisURLBeenStreamed(UrlServer, stamp, lateType);
    if (QORTyxXmlTraces::IsActive())
        QORTyxXmlTraces::GetTyxXmlTracer("TarvIO Selective Loading", varnholt::trace::kInfo,
                                         SDMessage(&descriptor, component, nullptr))
            << "WS : " << stamp << "  Is in TarvIO cache ? " << cached << EndXmlMessage;
    return cached;
}

/// Whether the operation needs a stream from the vault, which may have replaced it since it was opened.
bool IsStale(const QORTyxSwitchOperation& operation)
{
    // One stream missing from the cache is enough: with two to load and one of them cached, the
    // operation is stale. With none to load it is not.
    return QORPLMSessionToolBox::CheckComponentUsage(operation.GetComponentId()) == S_OK
           && !std::ranges::all_of(SDsToLoad(operation), [&](const QORRef<SD>& descriptor) {
                  return IsInCache(*descriptor, operation.GetComponent());
              });
}

bool IsCheckedAgainstDatabase(const QORTyxSwitchOperation& operation)
{
    if (operation.GetAccess().GetCompletionLevel() != QORPLMCompletionLevel_Light
        || varnholt::IsDefined<"TYXCHECKSTREAMONLIGHTLEVEL">())
        return true;
    varnholt::TraceSwitch("", "QORPLMCompletionLevel_Light is filtered since SD does not actually belong to object");
    return false;
}

bool IsInSourceMode(const QORTyxSwitchOperation& operation)
{
    // A mode that cannot be read counts as not being the source mode, so Revert does not report a
    // success it could not confirm.
    QORUnicodeString mode;
    return SUCCEEDED(operation.GetAccess().GetCurrentLoadingMode(mode)) && mode == operation.GetSourceLoadingMode();
}

}  // namespace

HRESULT Engine::Execute(QORListPtrQORZogSwitchOperation& failed)
{
    // Shared by all engines, so each execution gets its own name in the records: ExecuteSwitch_1,
    // then ExecuteSwitch_2. The execution that Revert starts is counted too.
    static std::uint32_t executions = 0;
    QOR_ASSERT(_ValidDone);

    Execution execution(*this, failed);
    const HRESULT result = TracedStep("Switch::Execute", [&] {
        QORResetTimes();
        const QORUnicodeString name = "ExecuteSwitch_" + std::to_string(++executions);
        QORRuzSessionRecordServices::AddLogInfos("Perfo", "Begin", {"Method", name});

        const HRESULT phases = execution.Run();

        unsigned processorTime = 0;
        unsigned elapsedTime = 0;
        QORGetTimes(processorTime, elapsedTime);
        QORRuzSessionRecordServices::AddLogInfos(
            "Perfo", "End",
            {"Method", name, "DUMMY", std::to_string(elapsedTime), "DUMMY", std::to_string(processorTime)});
        return phases;
    });

    // This comes after Run, when the transaction has ended and the engine is no longer marked as
    // running. The result is already taken, so switching back does not change it.
    if (!QORTyxVariables::NoRevertOnAbortedSwitch())
        execution.Revert();
    return result;
}

// kStartFailed stays in force through the first notification and StartTransition, until RunPhases
// sets the next key.
Engine::Execution::Execution(Engine& engine, QORListPtrQORZogSwitchOperation& failed)
    : m_engine(engine)
    , m_failed(failed)
    , m_phaseKey(kStartFailed)
{
}

HRESULT Engine::Execution::Run()
{
    QORProxyTransaction* transaction = nullptr;
    // Always S_OK.
    static_cast<void>(
        QORProxyTransactionManager::StartTransaction(FindProxySpace(), QorPLMTransactionSwitch, transaction));
    // Covers the ways out that leave the transaction open, such as an exception other than
    // QORError. It relies on the pointer being null once the transaction has ended.
    const varnholt::ScopeExit abandon([&] {
        if (transaction)
            static_cast<void>(QORProxyTransactionManager::EndTransaction(transaction, false));  // on the way out
    });

    try {
        transaction->EnableDeferredExecution();
        RunGuardedPhases();
        // The switch's deferred work, which initialises containers, answers only S_OK.
        static_cast<void>(QORProxyTransactionManager::EndTransaction(transaction));
    } catch (const QORError& error) {
        // A QORError stops here, after Abandon has flagged the operations, so Execute can still go
        // on to Revert.
        QORProxyTransactionManager::OnExceptionCaught(transaction, error);
    }
    return m_result;
}

// The transaction covers one proxy space, so the first one found is used and the others are only
// checked against it. Operations without a space are passed over, and the result is empty if none
// has one.
QORProxySpace Engine::Execution::FindProxySpace() const
{
    QORProxySpace space;
    for (const Operation* op : m_engine.m_accepted) {
        QOR_ASSERT(op->GetComponent());
        const QORProxySpace space2 = op->GetComponentId().GetProxySpace();
        if (!QOR_CHECK(!!space2))
            continue;
        if (space)
            QOR_CHECK(space == space2);
        else
            space = space2;
    }
    return space;
}

void Engine::Execution::RunGuardedPhases()
{
    // The order of these locals matters, as they are destroyed backwards: the special step ends
    // first, then the life guard, then the running mark is restored, and the prefetch plan is
    // dropped while the I/O transaction is still open.
    const QORRuzPowerIOAutoTransaction inputOutput;
    const varnholt::ScopeExit unmark([this] { m_engine.m_prefetch.Reset(); });
    const varnholt::ScopedValue running(m_engine._SwitchIsAlreadyRunning, true);
    QORPLMLifeGuard guard;
    const QORRef<QORTyxSwitchSpecialStep> specialStep = QORTyxSwitchSpecialStep::Create();

    for (const Operation* operation : m_engine.m_accepted)
        static_cast<void>(guard.InsertRoot(operation->GetComponentId()));  // a null id has nothing to hold
    try {
        RunPhases();
    } catch (const QORError& error) {
        // Called inside the handler, while the special step and the life guard are still in place,
        // and before the exception goes on to Run.
        Abandon(&error);
        throw;
    } catch (...) {
        Abandon(nullptr);
        throw;
    }
}

// Fails every operation still started, by a step that answers E_FAIL, so each is flagged under the
// key of the phase that was interrupted. Operations already switched are left as they are. A null
// cause adds no error of its own.
void Engine::Execution::Abandon(const QORError* cause)
{
    const HRESULT result = ForEachStarted([cause](Operation& operation, QORRuzIncidentGroup&) {
        if (cause)
            QORTyxErrorContext(operation.GetComponentId()).LogExternalError(*cause, {});
        return E_FAIL;
    });
    if (FAILED(result))
        m_result = S_FALSE;
    // Closes link work that the exception left open. No operation is started any more, so none is
    // announced as loaded.
    EndLinkWork();
}

void Engine::Execution::RunPhases()
{
    // A notification answers nobody.
    static_cast<void>(
        TracedStep("BeforeSwitch Applicative Notif", [this] { return NotifySession<QORTyxBeforeSwitchEvent>(); }));
    RunPhase("StartTransition", &Execution::StartTransition);

    m_phaseKey = m_engine.settings.skipStreamInMemory ? kOutdated : kStreamingFailed;
    // Known only since StartTransition has run. The unload work opens before the changes are
    // written and closes after the unloads.
    if (m_engine.m_unloadsMainAuthoring)
        BeginLinkWork(LinkWork::Unload);
    if (!m_engine.settings.skipStreamInMemory)
        RunPhase("Stream in XMM", &Execution::StreamInMemory);

    m_phaseKey = kOutdated;
    // A plan that cannot be made is reported, and the streams are read unplanned.
    static_cast<void>(PrepareStreamPrefetch());
    RunPhase("Check RepRef is up to date", &Execution::CheckRepRefUpToDate);

    m_phaseKey = kUnloadFailed;
    RunPhase("Unload", &Execution::Unload);

    m_phaseKey = kLoadFailed;
    // Only one kind of link work can be open at a time, so the unload work has to close before the
    // load work begins.
    EndLinkWork();
    if (m_engine.m_loadsMainAuthoring)
        BeginLinkWork(LinkWork::Load);
    RunPhase("Load", &Execution::Load);

    m_phaseKey = kCloseFailed;
    EndLinkWork();
    if (FAILED(Close()))
        m_result = S_FALSE;
    // A notification answers nobody.
    static_cast<void>(
        TracedStep("After Switch Applicative Notif", [this] { return NotifySession<QORTyxAfterSwitchEvent>(); }));
}

// A failed phase does not stop the next one, which goes on with the operations still started.
// S_FALSE from Run therefore means that some failed, while others may have switched.
void Engine::Execution::RunPhase(const char* name, HRESULT (Execution::*phase)())
{
    if (FAILED(TracedStep(name, [&] { return (this->*phase)(); })))
        m_result = S_FALSE;
}

// Each operation gets its own incident group, so the errors of one are not logged for another. If
// the second of three fails, it is flagged, the third still runs, and the second's code is
// returned.
HRESULT Engine::Execution::ForEachStarted(const auto& step)
{
    HRESULT lastFailure = S_OK;
    for (Operation* operation : m_engine.m_accepted) {
        if (!operation->IsStarted())
            continue;
        QORRuzIncidentGroup incidents;
        if (const HRESULT result = step(*operation, incidents); FAILED(result)) {
            Flag(*operation, result, m_phaseKey, &incidents);
            lastFailure = result;
        }
    }
    return lastFailure;
}

void Engine::Execution::Flag(Operation& operation, HRESULT code, const char* key, QORRuzIncidentGroup* incidents)
{
    // An operation that has failed before is only listed: it is not aborted, logged or marked for
    // switching back a second time.
    if (operation.IsStarted() || operation.GetStatus() == Status::Switched) {
        operation.SetStatus(Status::Failed);
        // One that is loaded already is flagged only when an error ends the whole switch.
        const Request* const request = operation.GetAccess().GetCurrentTransitionRequest();
        // The state is read before AbortSwitch ends the transition. An operation that failed
        // before its unload still has its source mode and needs no way back.
        if (request
            && (request->GetState() == Request::State::Unloaded || request->GetState() == Request::State::Loaded))
            m_toRevert.push_back(&operation);
        static_cast<void>(Switch::AbortSwitch(operation.GetAccess()));  // on the way out of a failure, logged next
        operation.LogError(code, key, incidents);
    }
    // The list gets the engine's own operation, not a copy, so the pointer is good only as long as
    // that operation lives.
    m_failed.Append(&operation);
}

HRESULT Engine::Execution::StartTransition()
{
    const Settings& settings = m_engine.settings;
    HRESULT result = S_OK;
    int withoutDocument = 0;
    // What an earlier execution of the engine loaded or unloaded tells nothing of this one.
    m_engine.m_unloadsMainAuthoring = false;
    m_engine.m_loadsMainAuthoring = false;
    for (Operation* operation : m_engine.m_accepted) {
        const Access& access = operation->GetAccess();
        QORRuzIncidentGroup incidents;
        const HRESULT requested =
            Switch::RequestSwitch(access, operation->GetTargetLoadingMode(), settings.keepModifiedDocuments,
                                  settings.skipPatchedActions, settings.forceLinkableLoads);
        if (FAILED(requested)) {
            // A refused transition gets its own key, so the user can tell it from a switch that
            // could not start. The loop goes on with the next operation.
            Flag(*operation, requested, requested == E_TYX_TransitionRefused ? kTargetRefused : kStartFailed,
                 &incidents);
            result = E_FAIL;
            continue;
        }
        // One such operation is enough to set the flag, which decides whether RunPhases opens link
        // work at all.
        m_engine.m_unloadsMainAuthoring |= Switch::UnloadsAuthoringSD(access) != 0;
        m_engine.m_loadsMainAuthoring |= Switch::LoadsAuthoringSD(access) != 0;
        // Makes the operation count as started, even if an earlier execution left it switched or
        // failed.
        operation->SetStatus(Status::Accepted);
        withoutDocument += operation->GetSourceLoadingMode() == tyx_cst().PLM_Mode;
    }

    // Counts the requested switches that leave PLM_Mode. With two of them among five, room is made
    // for two documents; for a single one no room is asked for.
    if (QORSession* const session = QORSession::GetPtrSession(); session && withoutDocument > 1)
        session->MakeRoomForDocuments(withoutDocument);
    return result;
}

HRESULT Engine::Execution::StreamInMemory()
{
    // Operations that keep their authoring stream loaded have nothing to save and pass untouched.
    const HRESULT result = ForEachStarted([](Operation& operation, QORRuzIncidentGroup&) {
        return Switch::UnloadsAuthoringSD(operation.GetAccess()) != 0 ? StreamChanges(operation.GetAccess()) : S_OK;
    });
    return FAILED(result) ? E_FAIL : S_OK;
}

HRESULT Engine::Execution::PrepareStreamPrefetch()
{
    // Starting from an empty plan lets this run twice: CheckRepRefUpToDate calls it again after
    // flagging operations, so that their streams leave the plan.
    m_engine.m_prefetch.Reset();
    for (const Operation* operation : m_engine.m_accepted) {
        if (!operation->IsStarted())
            continue;
        Request* const request = operation->GetAccess().GetCurrentTransitionRequest();
        if (!QOR_CHECK(request))
            return E_FAIL;
        m_engine.m_prefetch.PrepareSDsPrefetch(*request);
    }
    return S_OK;
}

HRESULT Engine::Execution::CheckRepRefUpToDate()
{
    std::vector<Operation*> stale;
    std::ranges::copy_if(m_engine.m_accepted, std::back_inserter(stale),
                         [](const Operation* operation) { return operation->IsStarted() && IsStale(*operation); });
    // Stale operations are only candidates, and FlagOutdated asks the database about them. It
    // answers S_FALSE when it has flagged some, which has to become a failure here to lower the
    // result of the switch.
    if (stale.empty() || TracedStep("check if all RepRefs are up to date", [&] { return FlagOutdated(stale); }) == S_OK)
        return S_OK;

    // A plan that cannot be made is reported; the phase fails either way.
    static_cast<void>(PrepareStreamPrefetch());
    return E_FAIL;
}

HRESULT Engine::Execution::FlagOutdated(const std::vector<Operation*>& stale)
{
    QORQuvSet<SD*> outdated;
    for (const Operation* operation : stale) {
        if (!IsCheckedAgainstDatabase(*operation))
            continue;
        for (const QORRef<SD>& descriptor : SDsToLoad(*operation))
            outdated.Insert(descriptor.Get());
    }
    // The set goes in with all the streams to check and comes back with only the outdated ones.
    QORTyxCheckSDsAgainstDatabase(outdated);
    if (outdated.IsEmpty())
        return S_OK;

    for (Operation* operation : stale) {
        // If A needs streams 1 and 2, B needs stream 2, and only stream 2 is outdated, both are
        // flagged. The code is S_OK because no call has failed; the key tells the reason.
        if (std::ranges::any_of(SDsToLoad(*operation), [&](const auto& sd) { return outdated.Contains(sd.Get()); }))
            Flag(*operation, S_OK, kOutdated);
    }
    return S_FALSE;
}

HRESULT Engine::Execution::Unload()
{
    return ForEachStarted(
        [](Operation& operation, QORRuzIncidentGroup&) { return Switch::UnloadSDs(operation.GetAccess()); });
}

HRESULT Engine::Execution::Load()
{
    if (const HRESULT opened = m_engine.m_prefetch.OpenPrefetchConnections(); opened != S_OK)
        return opened;

    QORTyxSDList batch;
    for (const Operation* operation : m_engine.m_accepted) {
        // The streams of all started operations go to the background in one batch, before the
        // loads below take the operations one by one.
        if (operation->IsStarted())
            std::ranges::move(SDsToLoad(*operation), std::back_inserter(batch));
    }
    if (!batch.empty())
        QORTyxBackgroundIOs::Start(std::move(batch));
    // Stops the background reads on every way out, exceptions included.
    const varnholt::ScopeExit stop(QORTyxBackgroundIOs::Stop);

    return ForEachStarted([](Operation& operation, QORRuzIncidentGroup& incidents) {
        const HRESULT result = Switch::LoadSDs(operation.GetAccess());
        // A severe incident raised during the load fails the operation even if LoadSDs itself
        // reported success.
        if (incidents.HasSevereErrors())
            return E_FAIL;
        if (SUCCEEDED(result))
            operation.LogTestWarning(&QORTyxTestHooksStruct::warnAtExecution, "WARN_TYX_TEST_SWITCH_EXECUTE");
        return result;
    });
}

HRESULT Engine::Execution::Close()
{
    return ForEachStarted([](Operation& operation, QORRuzIncidentGroup&) {
        // The status changes only after the commit. If the commit fails, the operation is still
        // started, so Flag can abort it and have it switched back if it was loaded.
        QOR_RETURN_IF_FAILED(Switch::CommitSwitch(operation.GetAccess()));
        operation.SetStatus(Status::Switched);
        return S_OK;
    });
}

template <class Event>
HRESULT Engine::Execution::NotifySession() const
{
    QORSession* const session = QORSession::GetPtrSession();
    if (!session)
        return S_FALSE;

    QORListPtrQORZogSwitchOperation operations;
    // Failed operations are included, so a listener has to look at the status of each.
    operations.AppendAll(m_engine.m_accepted);
    const auto event = QORMakeRef<Event>();
    static_cast<void>(event->SetSwitchOperations(operations));  // always S_OK
    QORGetDefaultCallbackManager(session)->DispatchCallbacks(nullptr, event.Get(), session);
    return S_OK;
}

void Engine::Execution::BeginLinkWork(LinkWork work)
{
    const bool load = work == LinkWork::Load;
    // Only traced: the step cannot fail.
    static_cast<void>(TracedStep(load ? "Before Load Link Notif" : "Before Unload Link Notif", [&] {
        // Recorded before the call, so that EndLinkWork sends the closing notice even if this one
        // throws.
        m_linkWork = work;
        QORLinkPrivateServices::OnSwitchEngineTransaction(load, true, {});
        return S_OK;
    }));
}

void Engine::Execution::EndLinkWork()
{
    if (!m_linkWork)
        return;
    // Emptied before the notice goes out, so a second call, such as the one from Abandon, does not
    // send it again.
    const bool load = std::exchange(m_linkWork, std::nullopt) == LinkWork::Load;

    QORListValQORComponentId loaded;
    for (const Operation* operation : m_engine.m_accepted) {
        // Only a load reports components, and only those whose operation has not failed; after an
        // unload the list stays empty.
        if (load && operation->IsStarted())
            loaded.Append(operation->GetComponentId());
    }
    // Only traced: the step cannot fail.
    static_cast<void>(TracedStep(load ? "After Load Link Notif" : "After Unload Link Notif", [&] {
        QORLinkPrivateServices::OnSwitchEngineTransaction(load, false, loaded);
        return S_OK;
    }));
}

void Engine::Execution::Revert()
{
    // The engine made below comes through here as well when it executes. The flag stops it from
    // trying to revert its own failures.
    if (Operation::s_reverting || m_toRevert.empty())
        return;
    const varnholt::ScopedValue reverting(Operation::s_reverting, true);

    const auto engine = QORMakeRef<Engine>();
    // One that cannot be switched back is found stuck below.
    for (const Operation* operation : m_toRevert) {
        static_cast<void>(engine->AddObjectToSwitch(operation->GetComponent()));
        static_cast<void>(engine->AddLoadingModeRule(
            QORTyxLoadingModeByPLMIdRule(operation->GetComponentId().GetPLMID(), operation->GetSourceLoadingMode())));
    }

    QORListPtrQORZogSwitchOperation notReverted;
    const HRESULT validated = engine->Validate(notReverted);
    // Executes only if validation left something to switch. With three to revert and one refused,
    // 1 is less than 3 and the other two run; their failures join the same list.
    if (SUCCEEDED(validated) && notReverted.Size() < std::ssize(m_toRevert))
        static_cast<void>(engine->Execute(notReverted));  // what is not reverted is found stuck below

    // The second engine has operations of its own, so the two sides are matched by component.
    std::unordered_set<const QORBaseUnknown*> stuck;
    for (const QORZogSwitchOperation* operation : notReverted)
        stuck.insert(operation->GetComponent());
    for (Operation* operation : m_toRevert) {
        // After a failed validation the list says nothing reliable, so the mode the representation
        // has now decides.
        const bool isBack = FAILED(validated) ? IsInSourceMode(*operation) : !stuck.contains(operation->GetComponent());
        // Adds to the error that Flag logged when the operation failed, so this has to come after
        // it.
        operation->CompleteError(isBack ? "WARN_TYX_SWITCH_REVERT" : "ERR_TYX_SWITCH_REVERT");
    }
}

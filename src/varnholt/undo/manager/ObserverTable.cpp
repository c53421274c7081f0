/*
 * Keeps the subscribed observers in one list per type and passes undo events to them in the fixed
 * order Model, View, Debug. The `Send` methods wrap one form of `ObserverUpdate` in a lambda and
 * hand it to `Dispatch`, which walks the lists through `CallEach`, stops at the first refusal and
 * prints a report. While `m_dispatching` is set, new observers are refused and removals wait in
 * `m_pendingRemovals`, so that the lists do not shift under the walk. The queue is worked off once
 * the outermost walk has ended.
 */
#include "varnholt/undo/manager/ObserverTable.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <algorithm>
#include <string>

namespace varnholt {

namespace {

// The calling order, and also the type of each slot in `m_lists`: `TypeOf` answers `kTypes[i]` for
// list `i`, so this order must match the index that `GetObserverList` computes.
constexpr TyxObserverType kTypes[] = {TyxObserverType::Model, TyxObserverType::View, TyxObserverType::Debug};

constexpr EventFamily kSimpleReport{141, "Simple  operation event for XXXObserver"};
constexpr EventFamily kDeleteReport{142, "Delete operation event for XXXObserver"};
constexpr EventFamily kDeleteBracketReport{142, "Before/AfterDelete operation event for XXXObserver"};
constexpr EventFamily kConcatenateReport{143, "Concatenate operation event for XXXObserver"};
constexpr EventFamily kPlaybackReport{144, "Undo/Redo operation event for XXXObserver"};
constexpr EventFamily kOpenOrCloseReport{145, "Open/Close operation event for XXXObserver"};
constexpr EventFamily kContainerReport{146, "Container operation event for XXXObserver", true};

constexpr int kPostUpdateError = 140;

// S_FALSE counts as a refusal although `SUCCEEDED` would take it; `AnyHoldsContent` relies on that
// to stop the walk.
bool Accepted(HRESULT answer)
{
    return answer == S_OK || answer == E_NOTIMPL;
}

std::string Numbered(std::uint32_t id)
{
    return "<#" + std::to_string(id) + ">";
}

// Ids 4 and 7 give "<#4>;<#7>;", and no ids give an empty text.
std::string Listed(const ObserverTable::Ids& ids)
{
    std::string text;
    for (const std::uint32_t id : ids)
        text += Numbered(id) + ";";
    return text;
}

}  // namespace

std::vector<ObserverTable::Observer*>& ObserverTable::GetObserverList(TyxObserverType type)
{
    // `Any` has no list, so callers must rule it out or resolve it before they come here.
    QOR_ASSERT_TEXT(type >= TyxObserverType::Model && type <= TyxObserverType::Debug, "0");
    return m_lists[static_cast<std::size_t>(type) - 1];
}

HRESULT ObserverTable::InsertObserver(Observer* observer, TyxObserverType type)
{
    if (!observer)
        return E_INVALIDARG;
    // A newcomer added during a walk could be called for an event that was already under way.
    if (m_dispatching)
        return E_ACCESSDENIED;
    if (type == TyxObserverType::Any || (type == TyxObserverType::Debug && !QORDevelopmentStage()))
        return E_INVALIDARG;

    // Only this type's list is searched, so one observer may stand under two types; `TypeOf` then
    // answers the first in `kTypes` order.
    std::vector<Observer*>& list = GetObserverList(type);
    if (std::ranges::count(list, observer) != 0)
        return S_FALSE;
    list.push_back(observer);
    return S_OK;
}

HRESULT ObserverTable::RemoveObserverFromTable(Observer* observer, TyxObserverType type)
{
    if (type == TyxObserverType::Any)
        type = TypeOf(observer);
    if (type == TyxObserverType::Any || std::ranges::count(GetObserverList(type), observer) == 0)
        return E_FAIL;

    // The observer stays listed and can still be called in this dispatch. A second request is
    // queued too, but finds nothing left to erase later.
    if (m_dispatching) {
        m_pendingRemovals.emplace_back(observer, type);
        return S_FALSE;
    }
    std::erase(GetObserverList(type), observer);
    return S_OK;
}

TyxObserverType ObserverTable::TypeOf(const Observer* observer) const
{
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        if (std::ranges::count(m_lists[i], observer) != 0)
            return kTypes[i];
    }
    return TyxObserverType::Any;
}

void ObserverTable::ResetObservers()
{
    // The vectors turn empty in place, so the reference that a running `CallEach` holds stays
    // valid.
    m_lists = {};
    m_pendingRemovals.clear();
    m_logBroken = false;
}

// Gives the first refusal with its observer and type; a null observer means that everyone
// accepted.
ObserverTable::Failure ObserverTable::CallEach(auto call)
{
    const ScopedValue dispatching(m_dispatching, true);
    for (const TyxObserverType type : kTypes) {
        // By index: an observer that ends session undo empties the list.
        const std::vector<Observer*>& list = GetObserverList(type);
        for (std::size_t i = 0; i < list.size(); ++i) {
            Observer* const observer = list[i];
            if (const HRESULT answer = call(*observer); !Accepted(answer))
                return {answer, observer, type};
        }
    }
    return {};
}

HRESULT ObserverTable::Dispatch(const EventFamily& family, Event event, auto call, auto describe)
{
    if (m_logBroken)
        return S_FALSE;

    // Set up before the walk so that it runs last: the report still finds the lists unchanged by
    // queued removals, and these are finished even when something throws.
    const ScopeExit finish([this] { FinishPendingRemovals(); });
    const Failure failure = CallEach(call);
    if (failure.observer) {
        if (failure.type == TyxObserverType::Debug)
            QORSysLogAbend("Debug Observer have some failure");
        // `describe` is called only on a failure, so an accepted event costs no text building.
        m_report.SetEvent(family, event, describe());
        m_report.AddFailure(failure.observer, failure.type, failure.result);
        m_report.SetObservers(GetObserverList(TyxObserverType::Model), GetObserverList(TyxObserverType::View));
        m_report.Print();
    }
    // Any answer but the two that accept fails the operation, even a success code.
    return failure.observer && SUCCEEDED(failure.result) ? E_FAIL : failure.result;
}

void ObserverTable::FinishPendingRemovals()
{
    // A nested dispatch leaves the queue to the outer one, which is still walking the lists.
    if (m_dispatching || m_pendingRemovals.empty())
        return;
    // The queue is taken away first, because an observer that is told of its end may call back and
    // change it. Telling only after a successful erase gives one notice even for a removal queued
    // twice.
    for (const auto& [observer, type] : std::exchange(m_pendingRemovals, {})) {
        if (std::erase(GetObserverList(type), observer) != 0)
            static_cast<void>(observer->ObserverUpdate(Event::EndOfSubscription, 0u));  // the observer is only told
    }
}

HRESULT ObserverTable::TellOpenOrClose(Observer& observer, Event event, std::uint32_t id,
                                       const TyxUndoRedoContext& context)
{
    // The form with the whole context is tried first, and E_NOTIMPL leads to the one that takes
    // just the transaction type. If that is not implemented either, `Accepted` lets the answer
    // pass.
    const HRESULT answer = observer.ObserverUpdate(event, id, context);
    return answer == E_NOTIMPL ? observer.ObserverUpdate(event, id, context.GetCommandTransactionTypeField()) : answer;
}

HRESULT ObserverTable::SendOpenOrClose(Event event, std::uint32_t id, const WixUndoRedoContext& context)
{
    return Dispatch(
        kOpenOrCloseReport, event,
        [&](Observer& observer) { return TellOpenOrClose(observer, event, id, TyxUndoRedoContext(context)); },
        [&] { return Numbered(id); });
}

HRESULT ObserverTable::SendPlayback(Event event, const Ids& ids, const QORTyxSessionUndoContext& context)
{
    return Dispatch(
        kPlaybackReport, event, [&](Observer& observer) { return observer.ObserverUpdate(event, ids, context); },
        [&] { return " Objects:" + Listed(ids); });
}

HRESULT ObserverTable::SendConcatenate(std::uint32_t target, const Ids& sources)
{
    return Dispatch(
        kConcatenateReport, Event::ConcatenateTransaction,
        [&](Observer& observer) { return observer.ObserverUpdate(Event::ConcatenateTransaction, target, sources); },
        [&] { return " Target:" + Numbered(target) + " Sources:" + Listed(sources); });
}

HRESULT ObserverTable::SendDelete(const Ids& ids)
{
    return Dispatch(
        kDeleteReport, Event::DeleteTransaction,
        [&](Observer& observer) { return observer.ObserverUpdate(Event::DeleteTransaction, ids); },
        [&] { return " Objects:" + Listed(ids); });
}

HRESULT ObserverTable::SendDeleteBracket(Event event, std::uint32_t oldest, std::uint32_t newest)
{
    return Dispatch(
        kDeleteBracketReport, event, [&](Observer& observer) { return observer.ObserverUpdate(event, oldest, newest); },
        [&] {
            // Only the two ends are named: a run from 4 to 9 gives " Objects:<#4>;<#9>;".
            return " Objects:" + Listed({oldest, newest});
        });
}

HRESULT ObserverTable::SendContainer(Event event, QORBaseUnknown& container)
{
    return Dispatch(
        kContainerReport, event, [&](Observer& observer) { return observer.ObserverUpdate(event, 0u, &container); },
        [&] { return std::string(" container: ") + container.IsA(); });
}

HRESULT ObserverTable::SendSimple(Event event, std::uint32_t id)
{
    return Dispatch(
        kSimpleReport, event, [&](Observer& observer) { return observer.ObserverUpdate(event, id); },
        [&] { return Numbered(id); });
}

HRESULT ObserverTable::PostUpdateOnError(std::uint32_t id)
{
    if (m_logBroken)
        return S_OK;

    const ScopeExit finish([this] { FinishPendingRemovals(); });
    const Failure failure =
        CallEach([&](Observer& observer) { return observer.ObserverUpdate(Event::UndoRedoError, id); });
    if (failure.observer)
        UndoErrorManager().RaiseError(TyxSessionUndoErrorKind::Operation, kPostUpdateError, "PostUpdateOnError");
    // The answer goes back unchanged: a refusal with S_FALSE stays S_FALSE here, where `Dispatch`
    // would make it E_FAIL.
    return failure.result;
}

bool ObserverTable::AnyHoldsContent(const Ids& ids)
{
    const ScopeExit finish([this] { FinishPendingRemovals(); });
    // A yes is turned into S_FALSE, which `CallEach` takes for a refusal, so the first holder ends
    // the search and its non-null pointer becomes true. A broken log does not prevent this
    // question.
    return CallEach([&](Observer& observer) { return observer.ObserverRequest(ids) ? S_FALSE : S_OK; }).observer;
}

}  // namespace varnholt

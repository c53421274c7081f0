// The members of QORLinkPrivateServices that follow the session and its link transactions.

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/reporting/QORTyxDebugLink.h"
#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/services/QORTyxLinkSessionListenerProvider.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/solvers/QORTyxLinkEventsDescriber.h"
#include "varnholt/platform/components/QORIxoRelationServices.h"
#include "varnholt/storage/open_save/QORTyxPLMPersistService.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"

namespace {

using Type = QORTyxLinkEventsDescriber::Type;
using When = QORTyxLinkEventsDescriber::When;

// Keeps one process-wide record of the link transaction that is running and tells the session
// listeners when one starts and ends. The reroute, unset, engine and PLM entry points turn their
// arguments into an event and hand it to OnLinkEvent, which moves the record through
// StartTransaction and EndTransaction. IsLoadAuthorized and IsACurrentRerouteTransaction read that
// record. Each start needs its matching end before the next start, as transactions do not nest.
// The session start and end members set up and clear the shared link services.
enum class SessionContext { Neutral = 0, Open = 1, Unload = 3, Reroute = 4, Unset = 5 };

SessionContext sessionContext = SessionContext::Neutral;

constexpr When WhenOf(bool start)
{
    return start ? When::Before : When::After;
}

/// Whether a PLM operation opens or unloads components, and so is a link transaction of its own.
constexpr bool BracketsLinks(QORPLMActiveContext context)
{
    const auto value = static_cast<std::uint32_t>(context);
    return value == 1 || value == 3 || value == 4;
}

void Trace(const char* text)
{
    // The number written is the context held at the call, not the event type. Both callers trace
    // before they change it, so the end of a Reroute writes 4.
    if (QORTyxXmlTraces::IsActive())
        QORTyxXmlTraces::GetTyxXmlTracer("LinkTransactionSingleton", varnholt::trace::kStack, InfoMessage(), 0,
                                         varnholt::trace::kDeprecatedTag)
            << text << static_cast<int>(sessionContext) << EndXmlMessage;
}

void StartTransaction(Type type)
{
    // Indexed by the numeric value of Type, so the entries must stay in the order of that
    // enumeration: Reroute, at index 2, gives SessionContext::Reroute, whose own value is 4.
    static constexpr SessionContext kContextOfType[] = {SessionContext::Open, SessionContext::Unload,
                                                        SessionContext::Reroute, SessionContext::Unset};
    Trace("Start Transaction, Type : ");
    QOR_ASSERT_TEXT(sessionContext == SessionContext::Neutral, "_SessionContext == Neutral");
    sessionContext = kContextOfType[static_cast<int>(type)];
}

void EndTransaction(Type type)
{
    Trace("End Transaction, Type : ");
    // The context returns to Neutral before the checks, whatever was running. Each check concerns
    // its own type only and passes for the other three.
    const SessionContext running = std::exchange(sessionContext, SessionContext::Neutral);
    QOR_ASSERT_TEXT(type != Type::Open || running == SessionContext::Open, "_SessionContext == Open");
    QOR_ASSERT_TEXT(type != Type::Unload || running == SessionContext::Unload, "_SessionContext == Unload");
    QOR_ASSERT_TEXT(type != Type::Reroute || running == SessionContext::Reroute, "_SessionContext == Reroute");
    QOR_ASSERT_TEXT(type != Type::Unset || running == SessionContext::Unset, "_SessionContext == Unset");
}

}  // namespace

HRESULT QORLinkPrivateServices::OnNewSession(QORSession*)
{
    QORTyxDebugLink::Init();
    QORTyxLinkError::Init();
    return S_OK;
}

HRESULT QORLinkPrivateServices::RemoveOnSessionDelete(QORSession*)
{
    QORPrivateServicesForVO::RemoveOnDeleteSession();
    static_cast<void>(QORLinkResolutionSpace::RemoveAll());  // the session ends: nobody waits for the answer
    QORLocatorManager::RemoveAllLocators();
    QORTyxDebugLink::OnSessionDelete();
    QORBindParameters::RemoveAll();
    return S_OK;
}

bool QORLinkPrivateServices::IsLoadAuthorized()
{
    // Also false while listeners hear an After event and while links are restored, because the
    // context turns Neutral only as the last step of OnLinkEvent.
    return sessionContext == SessionContext::Neutral;
}

bool QORLinkPrivateServices::IsACurrentRerouteTransaction()
{
    return sessionContext == SessionContext::Reroute;
}

void QORLinkPrivateServices::OnLinkEvent(const QORTyxLinkEventsDescriber& event,
                                         const QORListValQORComponentId* components)
{
    QORQuvArray<QORITyxLinkSessionListener*> listeners;
    const HRESULT found = QORTyxLinkSessionListenerProvider::Get(listeners);
    // Leaves before the context is touched: without a listener service no transaction is recorded
    // and no links are restored.
    if (found == E_NOTIMPL)
        return;
    QOR_ASSERT_TEXT(SUCCEEDED(found) && !listeners.IsEmpty(), "SUCCEEDED(RC) && linkListenerListSize > 0");

    const bool starts = event.GetTimeOccurence() == When::Before;
    // The context is set before the listeners hear a Before event, so one that asks
    // IsACurrentRerouteTransaction during the start of a reroute gets true.
    if (starts)
        StartTransaction(event.GetType());
    for (QORITyxLinkSessionListener* listener : listeners)
        if (listener)
            static_cast<void>(listener->OnEvent(event));  // a notification answers nobody
    if (starts)
        return;

    // Links are restored only at the end of an Open that names its components, after the listeners
    // have heard of it and while the context is still Open.
    if (event.GetType() == Type::Open && components)
        static_cast<void>(QORIxoSessionToolsForLinks::RestoreLinksInSession(*components));  // rebinding cannot fail
    EndTransaction(event.GetType());
}

void QORLinkPrivateServices::OnRerouteTransaction(bool start)
{
    OnLinkEvent({WhenOf(start), Type::Reroute}, nullptr);
}

void QORLinkPrivateServices::OnUnsetTransaction(bool start)
{
    OnLinkEvent({WhenOf(start), Type::Unset}, nullptr);
}

void QORLinkPrivateServices::OnSwitchEngineTransaction(bool load, bool start,
                                                       const QORListValQORComponentId& components)
{
    QORPLMActiveContext context = QORPLMNoPersistAction;
    static_cast<void>(QORTyxPLMPersistService().GetPLMPersistContext(context));  // always S_OK
    // Within a PLM operation that brackets links, OnPLMContextTransaction already reports the
    // transaction. A second start here would find the context other than Neutral.
    if (!BracketsLinks(context))
        OnLinkEvent({WhenOf(start), load ? Type::Open : Type::Unload}, &components);
}

void QORLinkPrivateServices::OnPLMContextTransaction(QORPLMActiveContext oldContext, QORPLMActiveContext newContext,
                                                     const QORListValQORComponentId& components)
{
    // Leaving the idle context is a start, anything else an end. Going from idle to value 3 gives
    // Before, and going from 3 back to idle gives After.
    const bool start = oldContext == QORPLMNoPersistAction;
    if (QORTyxLinkError::CheckEnabled() && !start && newContext != QORPLMNoPersistAction)
        QORTyxLinkError::QORTyxBrokenContratPanic(
            QORTyxLinkError::Usage, "Impossible to directly switch from an Open to a Save transaction",
            "((When == QORTyxLinkEventsDescriber::Before) || (New == QORPLMNoPersistAction))", {},
            QORTyxLinkError::Check::Development);
    // The operation is in newContext at the start and in oldContext at the end, so both are
    // tested. The event type is Open for each of the three bracketing values.
    if (BracketsLinks(oldContext) || BracketsLinks(newContext))
        OnLinkEvent({WhenOf(start), Type::Open}, &components);
}

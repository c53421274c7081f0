/*
 * Prepares changes of links and writes them later. Each memento first simulates its change, which
 * produces a new link state, and its commit then hands that state to the link. The object that
 * collects the mementos commits them in two separate runs, one for unsets and one for the rest,
 * and a simulation can move a memento from one run to the other.
 */
#include "varnholt/reroute/requests/QORTyxRerouteObject.h"

#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/relations/access/AccessInterfaces.h"

using Kind = QORTyxRerouteMemento::Kind;

QORTyxRerouteMemento::QORTyxRerouteMemento(Kind kind, QORTyxLinkProperties* link, QORComponentId target,
                                           QORComponentId context, bool checkResolution)
    : m_kind(kind)
    , m_link(link)
    , m_target(std::move(target))
    , m_context(std::move(context))
    , m_checkResolution(checkResolution)
{
    QOR_ASSERT_TEXT(link, "_pLink");  // the caller's contract
}

QORTyxRerouteMemento::Status QORTyxRerouteMemento::Simulate(QORITyxLinkAccessListener* listener)
{
    if (listener)
        listener->OnStepStart(0, 0);
    const Status status = MakeState();
    if (listener)
        listener->OnStepEnd(0, 0, status == Status::Usable ? 1 : 0);
    return status;
}

QORTyxRerouteMemento::Status QORTyxRerouteMemento::MakeState()
{
    // Drops the state of an earlier simulation, so a link that is gone leaves none behind.
    m_state.Reset();
    QORTyxGenericLinkInterface* const link = m_link->GetLink();
    if (!link)
        return Status::NoRepositoryIdentifier;
    if (m_kind == Kind::ContextAndInput)
        return link->SimulateSetContextAndInput(m_context, m_target, m_state);
    if (m_kind == Kind::Unset) {
        QORTyxLinkInterface::NewState(m_state);
        // The state for an unset is a new one without a target, and the status says so even though
        // the change itself can be committed.
        return Status::TargetNotFound;
    }

    const Status status = link->SimulateSetTarget(m_target, m_state, m_checkResolution);
    // A target that is not found turns the memento into an unset for good. It is then skipped by
    // the run for reroutes and written by the run for unsets, and a further simulation takes the
    // unset branch.
    if (m_state->GetStatus() == Status::TargetNotFound)
        m_kind = Kind::Unset;
    return status;
}

HRESULT QORTyxRerouteMemento::Commit() const
{
    // Writes what the last simulation has made, so a simulation must come first. A link that is
    // not visible is refused before it is fetched.
    return m_link->IsVisible() ? m_link->GetLink()->SetNewState(m_state.Get()) : E_ACCESSDENIED;
}

void QORTyxRerouteObject::AppendTarget(QORTyxLinkProperties* link, const QORComponentId& target, bool checkResolution)
{
    m_mementos.emplace_back(Kind::Target, link, target, QORComponentId(), checkResolution);
}

void QORTyxRerouteObject::AppendContextAndInput(QORTyxLinkProperties* link, const QORComponentId& input,
                                                const QORComponentId& context)
{
    m_mementos.emplace_back(Kind::ContextAndInput, link, input, context);
}

void QORTyxRerouteObject::AppendUnset(QORTyxLinkProperties* link)
{
    m_mementos.emplace_back(Kind::Unset, link);
}

HRESULT QORTyxRerouteObject::Commit(bool unsets) const
{
    HRESULT result = S_OK;
    for (const QORTyxRerouteMemento& memento : m_mementos) {
        // With one target found, one not found and one unset, the run with false writes one
        // memento and the run with true writes two.
        if ((memento.GetKind() == Kind::Unset) != unsets)
            continue;
        // A failure does not stop the run; the first one is returned after the remaining mementos
        // have been tried.
        if (const HRESULT committed = memento.Commit(); FAILED(committed) && SUCCEEDED(result))
            result = committed;
    }
    return result;
}

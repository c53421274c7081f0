/*
 * Answers questions about one link of a relation and loads, synchronizes or breaks it, through a
 * descriptor that may outlive both the link and its owner. Owner and link are raw pointers, so
 * GetLink guards their use: it answers the link only while the relation is there and the link can
 * still be found, and CanAccess, IsVisible and GetTicket build on it. Properties and statuses are
 * worked out afresh at each call from the link's binding in session and the owner's relation
 * status. The list operations first hold the descriptors and then go link by link, looking each
 * one up again at its turn.
 */
#include "varnholt/relations/access/QORTyxLinkProperties.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/relations/access/AccessibleLists.h"

#include <unordered_set>

using Resolution = QORTyxLinkStatusServices::LinkResolutionStatus;

namespace {

[[nodiscard]] HRESULT HoldLinks(const QORListPtrQORTyxLinkProperties& links, varnholt::HeldDescriptors& descriptors)
{
    return HoldAccessible(links, "pLink", "The list of QORTyxLinkProperties has a null element", descriptors);
}

/// A link that has gone meanwhile, with another of its source, needs no breaking.
[[nodiscard]] HRESULT BreakIfPresent(QORTyxGenericLinkInterface* link)
{
    if (!link)
        return S_OK;
    // Unlike a link that has gone, one that is there but not visible counts as a failure and is
    // left unbroken.
    return link->IsVisible() ? link->Break() : E_FAIL;
}

// Visibility is tested first, so the meta data of a link that is not visible are not read and its
// flag shows as 0.
CORBAAny FlagOf(const QORTyxGenericLinkInterface& link, QORTyxPrivateLinkMetaData::LinkProperty flag)
{
    return CORBAAny(static_cast<std::uint16_t>(link.IsVisible() && link.GetPrivateLinkMetaData().Get(flag)));
}

}  // namespace

QORTyxLinkProperties::QORTyxLinkProperties(QORTyxGenericLinkInterface& link, QORTyxOutputRelation& owner)
    : m_owner(&owner)
    , m_link(&link)
{
    // The type decides how the link is found again later. A contextual link can be asked itself
    // whether its links are removed; a link object is remembered by factory and number, so that
    // GetLink can look it up without touching an object that may be gone. m_contextualLink stays
    // null for a link object, which is how the other methods tell the two kinds apart.
    if (link.GetGenericLinkType() == QORTyxGenericLinkInterface::GenericLinkType::Contextual) {
        m_contextualLink = static_cast<QORTyxContextualLink*>(&link);
    } else {
        const auto& ticket = static_cast<QORTyxLinkInterface&>(link);
        m_factory = &ticket.GetFactory();
        m_id = ticket.GetId();
    }
}

bool QORTyxLinkProperties::CanAccess() const
{
    // Stricter than GetLink, which needs only the relation: the owner's CanAccess also asks for a
    // valid descriptor.
    return m_owner && m_owner->CanAccess() && GetLink();
}

QORTyxGenericLinkInterface* QORTyxLinkProperties::GetLink() const
{
    // The destructor of the owner clears m_owner, so null here means that the relation descriptor
    // itself has gone.
    if (!m_owner || !m_owner->GetRelationI())
        return nullptr;
    if (m_contextualLink)
        return m_contextualLink->AreAllLinksRemoved() ? nullptr : m_link;
    // Only the addresses are compared, so m_link is not dereferenced. A number that now leads to
    // nothing, or to another object, gives null.
    return m_factory->Get(m_id) == m_link ? m_link : nullptr;
}

QORTyxLinkInterface* QORTyxLinkProperties::GetTicket() const
{
    if (!GetLink())
        return nullptr;
    // Solver, bundle and static target are asked of this object. For a contextual link that is its
    // input link; otherwise the cast mirrors the one in the constructor.
    return m_contextualLink ? m_contextualLink->GetInputLink() : static_cast<QORTyxLinkInterface*>(m_link);
}

bool QORTyxLinkProperties::IsVisible() const
{
    // The order matters: m_link may point to a removed object until GetLink has confirmed it.
    return GetLink() && m_link->IsVisible();
}

QORTyxOutputRelation* QORTyxLinkProperties::GetOutputRelation() const
{
    return CanAccess() ? m_owner : nullptr;
}

HRESULT QORTyxLinkProperties::GetProperty(Property property, CORBAAny& value)
{
    using Flag = QORTyxPrivateLinkMetaData::LinkProperty;

    // This one check covers the direct uses of m_link and m_owner in the cases below and in the
    // helpers they call.
    if (!CanAccess())
        return E_ACCESSDENIED;
    // Left empty, it is the answer for Comment and for the meta data name of a link that is not
    // visible.
    QORUnicodeString text;
    QORBaseUnknown_var target;
    switch (property) {
    case Property::DisplayName:
    case Property::SourceName:
        static_cast<void>(m_link->GetDisplayName(text));  // a source without a name shows an empty one
        value = CORBAAny(text);
        return S_OK;
    case Property::TargetAlias: {
        static_cast<void>(BindInSession(target));  // a target not bound in session shows as none
        const QORIAlias_var alias = target;
        // A bound target that offers no QORIAlias shows as "-" too, just like a link that does not
        // bind.
        value = CORBAAny(alias ? alias->GetAlias() : QORUnicodeString("-"));
        return S_OK;
    }
    case Property::PointedComponentName:
        static_cast<void>(m_owner->GetPointedComponentName(text));  // a name that cannot be read shows as empty
        value = CORBAAny(text);
        return S_OK;
    case Property::Status:
        value = CORBAAny(static_cast<std::int16_t>(ComputeStatus()));
        return S_OK;
    case Property::MetaDataName:
        value = CORBAAny(IsVisible() ? m_link->GetPrivateLinkMetaData().GetName() : text);
        return S_OK;
    case Property::Comment:
        value = CORBAAny(text);
        return S_OK;
    case Property::Flag0:
        value = FlagOf(*m_link, Flag::Flag0);
        return S_OK;
    case Property::Flag1:
        value = FlagOf(*m_link, Flag::Flag1);
        return S_OK;
    case Property::Flag3:
        value = FlagOf(*m_link, Flag::Flag3);
        return S_OK;
    case Property::PointingObject:
        value = CORBAAny(m_link->GetPointingObject().Get());
        return S_OK;
    case Property::Target:
    case Property::StaticTarget:
        static_cast<void>(BindInSession(target));  // a target not bound in session shows as none
        // Only StaticTarget falls back on the name; for Target an unbound link gives null.
        if (!target && property == Property::StaticTarget)
            target = BindStaticTarget();
        value = CORBAAny(target.Get());
        return S_OK;
    }
    // Each enumerator returns above, and without a default label a compiler can warn when a new
    // one is not handled.
    return E_FAIL;
}

// Hands back both the target and the code of the bind, because ComputeStatus judges by the code
// and GetProperty by the target. It uses m_link unchecked, so the caller must have confirmed the
// link first.
HRESULT QORTyxLinkProperties::BindInSession(QORBaseUnknown_var& target) const
{
    QORRef<QORILinkableObject> linkable;
    const HRESULT result = m_link->Bind(linkable.Out(), QORBindParameters::GetInSessionBindParameters());
    target = linkable.Get();
    return result;
}

// Goes from the ticket to its solver, from there to the static solver, and answers what the
// symbolic link found points to. A missing step or a failed bind gives null.
QORBaseUnknown_var QORTyxLinkProperties::BindStaticTarget() const
{
    const QORTyxLinkInterface* const ticket = GetTicket();
    QORLinkStaticSolver* const solver =
        ticket && ticket->GetSolver() ? ticket->GetSolver()->GetStaticSolver() : nullptr;
    QORSymbolicLink* symbolicLink = nullptr;
    bool broken = false;
    if (!solver || FAILED(solver->Bind(QORBindParameters::GetInSessionBindParameters(), symbolicLink, broken)))
        return {};
    return symbolicLink ? symbolicLink->GetPointedObject() : nullptr;
}

QORTyxLinkProperties::LinkStatus QORTyxLinkProperties::ComputeStatus() const
{
    QORBaseUnknown_var target;
    const HRESULT bound = BindInSession(target);
    QORTyxRelationStatus status = QORTyxRelationStatus::Undefined;
    QORTyxRelationSynchroStatus synchro = QORTyxRelationSynchroStatus::Undefined;
    // A status that cannot be read stays undefined.
    static_cast<void>(m_owner->GetRelationStatus(status, synchro, true));
    // The relation decides first; the link's own resolution counts only for Solver. A relation in
    // BrokenSession, for example, gives that status even when the link itself binds.
    switch (status) {
    case QORTyxRelationStatus::BrokenSession:
        return LinkStatus::BrokenSession;
    case QORTyxRelationStatus::BrokenRemote:
        return LinkStatus::BrokenRemote;
    case QORTyxRelationStatus::NotOpened:
        return LinkStatus::NotOpened;
    case QORTyxRelationStatus::Undefined:
        return LinkStatus::Unknown;
    case QORTyxRelationStatus::Solver:
        break;
    }

    Resolution resolution = Resolution::Invalid;
    // An unknown code leaves the link invalid.
    static_cast<void>(QORTyxLinkStatusServices::GetLinkStatusFromRc(bound, resolution));
    if (resolution == Resolution::Broken)
        return LinkStatus::Broken;
    if (resolution == Resolution::NotLoaded)
        return LinkStatus::NotLoaded;
    // Codes such as ComponentNotInSession and TargetNotFound end here, as does Invalid.
    if (resolution != Resolution::Resolved)
        return LinkStatus::Unknown;

    // The number that GetOrientation gives for a stored orientation of 0. It is also the starting
    // value, so a failed call skips the link's own synchronization test.
    constexpr auto kNotOriented = QORTyxRelationOrientation(2);
    QORTyxRelationOrientation orientation = kNotOriented;
    static_cast<void>(m_owner->GetOrientation(orientation));  // an unknown orientation reads as not oriented
    if (orientation != kNotOriented) {
        auto state = QORTyxGenericLinkInterface::SynchroState::Undetermined;
        if (FAILED(m_link->IsSynchronized(state)))
            return LinkStatus::Unknown;
        if (state == QORTyxGenericLinkInterface::SynchroState::NotSynchronized)
            return LinkStatus::Unsynchronized;
    }
    // Of the relation's synchronization status only NotApplicable matters here; an oriented link
    // has already been judged by its own state.
    return synchro == QORTyxRelationSynchroStatus::NotApplicable ? LinkStatus::NotApplicable : LinkStatus::Synchronized;
}

// Asks the solver when the ticket has one, and otherwise binds the link if it has no static
// target. When neither applies, `boundInSession` keeps the caller's value, so it must be
// initialized before the call, as CheckLinks does.
HRESULT QORTyxLinkProperties::GetLinkStatus(Resolution& status, bool& boundInSession) const
{
    using TargetType = QORLinkSolver::ULRTargetType;

    const QORTyxLinkInterface* const ticket = GetTicket();
    if (!ticket)
        return E_UNEXPECTED;

    QORBaseUnknown_var target;
    HRESULT result = E_UNEXPECTED;
    if (QORLinkSolver* const solver = ticket->GetSolver()) {
        TargetType type = TargetType::None;
        result = solver->GetResultTarget(target, nullptr, nullptr, type);
        // Success alone is not enough: a solver that succeeds with the type None has bound
        // nothing.
        boundInSession = SUCCEEDED(result) && (type == TargetType::RealTarget || type == TargetType::Proxy);
    } else if (ticket->HasNoStaticTarget()) {
        result = BindInSession(target);
        boundInSession = static_cast<bool>(target);
    }
    // A failed bind is not a failure of this method, since its code is translated into `status`.
    // E_UNEXPECTED is answered only when the code has no translation.
    return FAILED(QORTyxLinkStatusServices::GetLinkStatusFromRc(result, status)) ? E_UNEXPECTED : S_OK;
}

HRESULT QORTyxLinkProperties::LoadTarget()
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    QOR_RETURN_IF_FAILED(m_link->LoadTarget());
    // Other success codes of the load are not passed on.
    return S_OK;
}

bool QORTyxLinkProperties::IsOwnerLocalCopy() const
{
    return CanAccess() && m_link->IsOwnerLocalCopy();
}

HRESULT QORTyxLinkProperties::GetRelationAttribute(RelationAttribute attribute, CORBAAny& value) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    QORUnicodeString role;
    QORUnicodeString category;
    QOR_RETURN_IF_FAILED(m_owner->GetRoleAndCategory(role, category));
    value = CORBAAny(attribute == RelationAttribute::Role ? role : category);
    return S_OK;
}

HRESULT QORTyxLinkProperties::GetPointedComponent(QORComponentId& component) const
{
    return CanAccess() ? m_owner->GetPointedComponent(component) : E_ACCESSDENIED;
}

HRESULT QORTyxLinkProperties::Synchronize()
{
    // Taking the way of the list gives a single link the same holding and the same access check.
    return Synchronize({this});
}

HRESULT QORTyxLinkProperties::Synchronize(const QORListPtrQORTyxLinkProperties& links)
{
    varnholt::HeldDescriptors descriptors;
    QOR_RETURN_IF_FAILED(HoldLinks(links, descriptors));
    return varnholt::UntilFailure(links, [](const QORTyxLinkProperties* link) { return link->SynchronizeLink(); });
}

HRESULT QORTyxLinkProperties::SynchronizeLink() const
{
    // Asked again although the list was checked, since work on an earlier link may have removed
    // this one. Unlike in BreakLink, a missing link is an error here. Once GetLink has answered,
    // m_owner is not null either.
    if (!GetLink())
        return E_ACCESSDENIED;
    return m_owner->IsSynchroEnabled() ? m_link->SynchronizeImport() : E_INVALIDARG;
}

HRESULT QORTyxLinkProperties::Break()
{
    return Break({this});
}

HRESULT QORTyxLinkProperties::Break(const QORListPtrQORTyxLinkProperties& links)
{
    varnholt::HeldDescriptors descriptors;
    QOR_RETURN_IF_FAILED(HoldLinks(links, descriptors));
    // The list has been checked by now, so the rule that nothing is done for an inaccessible link
    // holds for both ways.
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BundleIsolate))
        return BreakWithBundles(links);
    return varnholt::UntilFailure(links, [](const QORTyxLinkProperties* link) { return link->BreakLink(); });
}

HRESULT QORTyxLinkProperties::BreakLink() const
{
    // GetLink is also null when the whole relation has gone, so that case counts as done too.
    return BreakIfPresent(GetLink());
}

// Works in two passes: links without a bundle are broken at once, while the members of bundles are
// only gathered and broken afterwards. With A and B from the bundle {A, B, C} and a lone D in the
// list, A gathers all three, B adds nothing, D is broken in the first pass, and A, B and C in the
// second.
HRESULT QORTyxLinkProperties::BreakWithBundles(const QORListPtrQORTyxLinkProperties& links)
{
    // Takes link keys as well as bundle addresses, so a link listed twice or a bundle reached by
    // several links is handled once.
    std::unordered_set<const void*> seen;
    // Factory and number are kept instead of pointers, because breaking one member may remove
    // others before their turn.
    std::vector<std::pair<QORTyxLinkFactory*, unsigned>> bundled;
    HRESULT result = varnholt::UntilFailure(links, [&](const QORTyxLinkProperties* link) {
        // A contextual link is treated as having no bundle and is broken by itself.
        const QORTyxLinkInterface* const ticket = link->m_contextualLink ? nullptr : link->GetTicket();
        const QORTyxBundle* const bundle = ticket ? ticket->GetBundle() : nullptr;
        if (!bundle)
            return seen.insert(link->GetKey()).second ? link->BreakLink() : S_OK;
        if (seen.insert(bundle).second) {
            for (const QORTyxLinkInterface* const member : bundle->GetIterator())
                bundled.emplace_back(&member->GetFactory(), member->GetId());
        }
        return S_OK;
    });

    // This pass does not stop at a failure: the remaining members are still tried, and `result`
    // keeps the first failure, including one from the first pass.
    for (const auto& [factory, id] : bundled) {
        const HRESULT broken = BreakIfPresent(factory->Get(id));
        if (SUCCEEDED(result))
            result = broken;
    }
    return result;
}

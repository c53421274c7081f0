/*
 * Finds the space that knows an identifier, and the components of a space that match one, through
 * the process-wide list that SpaceData::All() holds. The order of that list decides which space
 * wins when several qualify. Searches by identity walk the elements of an identifier, collect
 * entities into paths and turn these into component ids with JoinPath. A search by physical
 * identity may add entities to the space on the way.
 */
#include "varnholt/platform/components/QORProxySpace.h"

#include "varnholt/platform/components/SpaceData.h"

#include <algorithm>

using varnholt::ComponentData;
using varnholt::EntityPath;
using varnholt::SpaceData;

namespace {

// Under a filter other than All, an entity that is merely reserved is refused, because it is not
// loaded.
bool Passes(const QORIxoEntity& entity, QORPLMQueryFilter filter)
{
    return filter == QORPLMQueryFilter::All || entity.Data().IsLoaded();
}

template <class Predicate>
QORProxySpace FindSpace(Predicate accepts)
{
    const auto found = std::ranges::find_if(SpaceData::All(), accepts, &QORProxySpace::Data);
    return found == SpaceData::All().end() ? QORProxySpace() : *found;
}

// Two passes keep the priorities apart. If an earlier space only shares the repository and a later
// one holds the first element, the later one is the answer.
[[nodiscard]] HRESULT FindSpaceOf(const QORPLMID& identifier, bool anyCategory, QORProxySpace& space)
{
    space = {};
    if (!identifier)
        return E_INVALIDARG;

    const QORPLMID_Simple first = identifier.GetElementAt(1);
    const auto isEligible = [&](const SpaceData* candidate) {
        return anyCategory || candidate->category == QORPLMSpaceCategory::Session;
    };
    space = FindSpace([&](const SpaceData* candidate) { return isEligible(candidate) && candidate->Find(first); });
    if (!space) {
        space = FindSpace([&](const SpaceData* candidate) {
            return isEligible(candidate) && candidate->repository == first.GetRepositoryName();
        });
    }
    return YesOrNo(!space.IsNull());
}

// The next element is either the reference of the previous one or something owned by it; nothing
// can follow an element without a reference.
bool Follows(const QORIxoEntity& next, const QORIxoEntity& previous)
{
    const QORIxoEntity* const reference = previous.Data().reference;
    return reference && (&next == reference || next.Data().owner == reference);
}

/// Each of `paths` with each of `candidates` that may come next.
std::vector<EntityPath> Extend(const std::vector<EntityPath>& paths, const EntityPath& candidates,
                               QORPLMQueryFilter filter)
{
    // An empty path takes every candidate that passes the filter, so two versions at the start
    // make two paths. A path that no candidate can follow drops out.
    std::vector<EntityPath> longer;
    for (const EntityPath& path : paths) {
        for (QORIxoEntity* candidate : candidates) {
            if (Passes(*candidate, filter) && (path.empty() || Follows(*candidate, *path.back())))
                longer.emplace_back(path).push_back(candidate);
        }
    }
    return longer;
}

}  // namespace

QORUnicodeString QORProxySpace::GetIdentifier() const
{
    return m_data ? m_data->identifier : QORUnicodeString();
}

QORUnicodeString QORProxySpace::GetName() const
{
    return m_data ? m_data->name : QORUnicodeString();
}

QORUnicodeString QORProxySpace::GetRepositoryName() const
{
    return m_data ? m_data->repository : QORUnicodeString();
}

QORPLMSpaceCategory QORProxySpace::GetCategory() const
{
    // Session is also the answer of the null space, so a caller that must tell them apart asks
    // IsNull first.
    return m_data ? m_data->category : QORPLMSpaceCategory::Session;
}

QORProxySpace QORProxySpace::NextSpace(const QORProxySpace& previous)
{
    const std::vector<QORProxySpace>& all = SpaceData::All();
    auto next = previous ? std::ranges::find(all, previous) : all.begin();
    // A previous space that is no longer in the list is not found, and the answer is then null.
    if (previous && next != all.end())
        ++next;
    return next == all.end() ? QORProxySpace() : *next;
}

QORProxySpace QORProxySpace::GetAuthoringProxySpace()
{
    return FindSpace([](const SpaceData* space) {
        return space->category == QORPLMSpaceCategory::Session && space->name == varnholt::kAuthoringSpaceName;
    });
}

HRESULT QORProxySpace::GetProxySpaceByPLMID(const QORPLMID& identifier, QORProxySpace& space)
{
    return FindSpaceOf(identifier, true, space);
}

HRESULT QORProxySpace::FindAuthoringProxySpaceFromPLMID(const QORPLMID& identifier, QORProxySpace& space)
{
    return FindSpaceOf(identifier, false, space);
}

HRESULT QORProxySpace::Search_ByPhysicalIdentity(const QORPLMID& identifier, QORComponentId& found,
                                                 QORPLMQueryFilter filter, bool reserve) const
{
    found = {};
    if (!m_data || m_data->ended)
        return E_FAIL;
    if (!identifier)
        return E_INVALIDARG;

    // Only All accepts a reserved entity; under another filter a reservation would stay behind
    // while the search still answers S_FALSE. With this flag set no element is refused below, so
    // the loop does not stop halfway through a path.
    const bool mayReserve = reserve && filter == QORPLMQueryFilter::All && identifier.IsValidForSpaceRegistration();
    EntityPath path;
    for (const QORPLMID_Simple& element : identifier.GetElementaryPath()) {
        QORIxoEntity* entity = m_data->Find(element);
        if (!entity && mayReserve)
            entity = &m_data->Reserve(element);
        if (!entity || !Passes(*entity, filter))
            return S_FALSE;
        path.push_back(entity);
    }
    found = varnholt::JoinPath(path);
    return S_OK;
}

HRESULT QORProxySpace::Search_ByPhysicalIdentity(const QORPLMID& identifier, QORComponentId& found,
                                                 QORPLMQueryFilter filter) const
{
    return Search_ByPhysicalIdentity(identifier, found, filter, filter == QORPLMQueryFilter::All);
}

HRESULT QORProxySpace::Search_ByLogicalIdentity(const QORPLMID& identifier, QORListValQORComponentId& found,
                                                QORPLMQueryFilter filter) const
{
    if (!m_data || m_data->ended)
        return E_FAIL;
    if (!identifier)
        return E_INVALIDARG;

    // One empty path is the seed; with no path at all, Extend would have nothing to lengthen.
    std::vector<EntityPath> paths(1);
    for (const QORPLMID_Simple& element : identifier.GetElementaryPath()) {
        const auto versions = m_data->byLogicalId.find(element.GetLogicalId());
        if (versions == m_data->byLogicalId.end())
            return S_FALSE;
        paths = Extend(paths, versions->second, filter);
    }
    // Appending waits until the last element is done, so an S_FALSE above leaves the caller's list
    // as it was.
    for (const EntityPath& path : paths)
        found.Append(varnholt::JoinPath(path));
    return YesOrNo(!paths.empty());
}

HRESULT QORComponentIdSearch::Search(const QORComponentIdFilter& filter, QORListValQORComponentId* found)
{
    bool any = false;
    for (const QORProxySpace& space : SpaceData::All()) {
        if (filter.space && space != filter.space)
            continue;
        for (const QORComponentId& id : space.Data()->components) {
            const ComponentData& component = *ComponentData::Of(id);
            if (!component.IsInSession() || !(filter.statusMask & static_cast<std::uint32_t>(component.status)))
                continue;
            if (!found)
                return S_OK;
            found->Append(id);
            any = true;
        }
    }
    return YesOrNo(any);
}

void QORVrimQORSessionListener::OnQORSessionDeleted(const char*, Phase phase, bool)
{
    if (phase != Phase::Ending)
        return;
    // The list is emptied first, so code that runs during Empty finds no spaces in it, while the
    // temporary keeps each space alive until the loop is over.
    for (const QORProxySpace& space : std::exchange(SpaceData::All(), {}))
        space.Data()->Empty();
}

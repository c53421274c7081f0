#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/reroute/requests/QORTyxProposedRerouteTarget.h"

/// Finds what can stand in for a component: another version, a port of the same function, another occurrence.
/// Each search appends to its list.
class QORTyxEquivalentFactory {
public:
    using Strategy = QORTyxProposedRerouteTarget::Strategy;
    using Ids = QORListValQORComponentId;

    /// The occurrences under `owner` of what `target` ends at. S_FALSE unless Reroute_Find_Other_Occurrences is on.
    [[nodiscard]] static HRESULT GetEquivalents(const QORComponentId& target, const QORComponentId& owner, Ids& found,
                                                Strategy& strategy);
    /// Every path from an instance in `owner` down to the object or, when that is not loaded, to a version of it.
    [[nodiscard]] static HRESULT GetEquivalentPaths(const QORComponentId& object, const QORComponentId& owner,
                                                    Ids& found);
    /// The ports of the same name on the occurrences, under `owner`, of the port's own owner.
    [[nodiscard]] static HRESULT GetEquivalentPorts(const QORComponentId& port, const QORComponentId& owner,
                                                    Ids& found);
    /// The occurrence, continued by the port of that name of its reference.
    [[nodiscard]] static HRESULT FindPortByName(const QORUnicodeString& name, const QORComponentId& occurrence,
                                                QORComponentId& port);

    /// The loaded versions, the object's own among them. Most ports are matched by name on versions of their path.
    /// For a port, S_OK also when none is found.
    [[nodiscard]] static HRESULT GetEquivalentsByLogicalIdentity(const QORComponentId& object, Ids& found,
                                                                 Strategy& strategy);
    /// The same; when there are none, those of the end of the path that begins at its first element with an owner.
    [[nodiscard]] static HRESULT GetEquivalentsOfOwnedPath(const QORComponentId& path, Ids& found);
    /// Where a relation might point instead.
    [[nodiscard]] static HRESULT GetRelationCandidates(const QORTyxOutputRelation& relation, Ids& found,
                                                       Strategy& strategy);
};

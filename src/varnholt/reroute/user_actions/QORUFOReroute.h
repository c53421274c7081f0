#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <span>

class QORComponentId;
class QORProxySpace;
class QORTyxOutputRelation;
class QORTyxRerouteRequest;
class QORUFOIntegrityUnitCollection;
class QORUFOServiceOutput;
class QORUFOUserActionInformation;

/// Reroutes relations to where the log of user actions says that their targets have gone.
class QORUFOReroute {
public:
    /// Reroutes what the actions have left pointing at old places, and lists in `output` what it could not solve. A
    /// null `output` receives a new one, which the caller releases; one that is given must stand on its first entry.
    ///
    /// S_FALSE when there was nothing to reroute or nothing was solved; E_NOTIMPL, and no change, when an action is of
    /// a category that is not supported; E_FAIL, and no change, when a relation that must be solved was not.
    [[nodiscard]] static HRESULT
    RelationalRerouteOnUserAction(const QORProxySpace& space,
                                  std::span<const QORRef<QORUFOUserActionInformation>> actions,
                                  QORUFOServiceOutput*& output);

    /// Adds to a request, as explicit targets, what the log knows of its assisted relations and contexts.
    [[nodiscard]] static HRESULT RelationalRerouteRequestProcessing(QORTyxRerouteRequest& request);

private:
    using Action = QORUFOUserActionInformation;
    using Units = QORUFOIntegrityUnitCollection;

    [[nodiscard]] static HRESULT RerouteAfter(const QORProxySpace& space, std::span<const QORRef<Action>> actions,
                                              QORUFOServiceOutput& output);
    /// False for a category that is not supported.
    [[nodiscard]] static bool CreateRerouteItems(const QORComponentId& impacted, Action& action, Units& units);

    // Each adds the units of one action. The first two take the relations that point at the impacted component, the
    // others those that it holds.
    static void CreateRerouteItemsForMove(const QORComponentId& impacted, Action& action, Units& units);
    static void CreateRerouteItemsForSubstitution(std::span<QORTyxOutputRelation* const> relations, Action& action,
                                                  Units& units);
    static void CreateRerouteItemsForInsert(const QORComponentId& impacted, Action& action, Units& units);
    static void CreateRerouteItemsForSubstitutionInContext(const QORComponentId& impacted, Action& action,
                                                           Units& units);
    /// As a move for the side that is removed, as an insertion for the other.
    static void CreateRerouteItemsForReplace(const QORComponentId& impacted, Action& action, Units& units);
};

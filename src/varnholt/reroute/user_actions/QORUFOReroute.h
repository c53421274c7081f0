#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <span>

class QORProxySpace;
class QORTyxRerouteRequest;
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
    static HRESULT RelationalRerouteOnUserAction(const QORProxySpace& space,
                                                 std::span<const QORRef<QORUFOUserActionInformation>> actions,
                                                 QORUFOServiceOutput*& output);

    /// Adds to a request, as explicit targets, what the log knows of its assisted relations and contexts.
    static HRESULT RelationalRerouteRequestProcessing(QORTyxRerouteRequest& request);
};

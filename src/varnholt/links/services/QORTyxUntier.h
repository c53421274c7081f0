#pragma once

#include "varnholt/links/objects/QORTyxLinkInterface.h"

/// A visitor of inverse links that makes each let go of its target.
struct QORTyxUntier {
    void operator()(QORTyxLinkInterface& link) const { link.ResetBinding(); }
};

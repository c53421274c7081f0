#include "varnholt/platform/system/QORQuvMlkTracker.h"

QORQuvMlkTracker::Hooks* QORQuvMlkTracker::s_hooks = nullptr;

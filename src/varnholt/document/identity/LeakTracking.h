#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/system/QORQuvMlkTracker.h"

namespace varnholt {

/// The plain AddRef and Release of a component, told to a leak tracker.
inline std::uint32_t TrackedAddRef(const QORQuvMlkTracker& tracker, QORBaseUnknown& object)
{
    const std::uint32_t count = object.QORBaseUnknown::AddRef();
    tracker.ReportAddRef(&object, count - 1);
    return count;
}

inline std::uint32_t TrackedRelease(const QORQuvMlkTracker& tracker, QORBaseUnknown& object)
{
    if (QORQuvMlkTracker::IsActive()) {
        object.QORBaseUnknown::AddRef();  // the report comes first, and only a change tells the count
        tracker.ReportRelease(&object, object.QORBaseUnknown::Release());
    }
    return object.QORBaseUnknown::Release();
}

}  // namespace varnholt

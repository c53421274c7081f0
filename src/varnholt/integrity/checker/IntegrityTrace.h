#pragma once

#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/object/Result.h"

#include <string>
#include <string_view>

namespace varnholt {

/// Tells the session's trace dumper, if there is one, of a step of the check. The details are joined by blanks.
template <class... Texts>
void TraceIntegrity(std::string_view step, const QORComponentId& component, const Texts&... details)
{
    QORIxoSessionTraceDumper* const dumper = QORIxoSessionTraceManager::GetDumper();
    if (!dumper)
        return;
    std::string text;
    (text.append(text.empty() ? "" : " ").append(std::string_view(details)), ...);
    dumper->Trace(step, component, text);
}

constexpr std::string_view Verdict(HRESULT result)
{
    return FAILED(result) ? "refused" : "accepted";
}

}  // namespace varnholt

#pragma once

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"

namespace varnholt {

inline void TraceSwitch(const char* prefix, const char* text, HRESULT result = S_OK)
{
    if (QORTyxXmlTraces::IsActive())
        QORTyxXmlTraces::GetTyxXmlTracer("SwitchPerfo", result, InfoMessage()) << prefix << text << EndXmlMessage;
}

/// Runs one step of a switch between its two traces, and answers its result.
[[nodiscard]] HRESULT TracedStep(const char* name, const auto& step)
{
    TraceSwitch("BEGIN ", name);
    const HRESULT result = step();
    TraceSwitch("END ", name, result);
    return result;
}

}  // namespace varnholt

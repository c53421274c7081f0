/*
 * Runs a piece of work with life cycle tracing switched on and returns the trace as text, from
 * which the request lines can be picked in order. The mixin takes its base fixture as a parameter,
 * so tests with and without a repository share the same capture.
 */
#pragma once

#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/lifecycle/graph/QORLifeCycleTraceManager.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <string>
#include <vector>

namespace varnholt::test {

using enum QORLifeCycleOperation;
using enum QORLifeCycleComputationMode;
using LockInfo = QORLifeCycleEntity::LockInfo;

template <class Base>
class WithLifeCycleTrace : public Base {
protected:
    /// What the life cycle traces meanwhile.
    std::string TraceOf(auto work)
    {
        // A base that depends on a template parameter isn't searched for plain names, hence
        // this->.
        const std::string path = this->m_folder.Path() + "/trace.txt";
        QORLifeCycleTraceManager manager(path, "title");
        const ScopedValue current(TraceLifeGraph, &manager);
        QORLifeCycleTraceManager::ActivateTraces();
        work();
        QORLifeCycleTraceManager::DeactivateTraces();
        return ReadWholeFile(path).value_or("");
    }

    /// The lines of the requests in a trace.
    static std::vector<std::string> RequestsIn(const std::string& trace)
    {
        std::vector<std::string> lines;
        // On a last line without a newline, find gives npos and substr stops at the end of the
        // trace.
        for (std::size_t at = trace.find("##Do"); at != std::string::npos; at = trace.find("##Do", at + 1))
            lines.push_back(trace.substr(at, trace.find('\n', at) - at));
        return lines;
    }

    LogCapture m_log;
};

using LifeCycleTest = WithLifeCycleTrace<SessionTest>;

}  // namespace varnholt::test

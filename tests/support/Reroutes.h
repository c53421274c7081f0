#pragma once

#include "varnholt/reroute/requests/QORTyxRerouteAssistantManagerAccess.h"

#include <gtest/gtest.h>

namespace varnholt::test {

/// Launches the request, selects the one proposal of its one assistant and commits it. Gives that proposal's target;
/// empty, with a failed expectation, when the launch offers anything else or the commit fails.
inline QORComponentId CommitTheOnlyProposal(QORTyxRerouteRequest& request)
{
    std::unique_ptr<QORTyxRerouteAssistantManagerAccess> launched;
    EXPECT_EQ(QORTyxRerouteAssistantManagerAccess::LaunchRerouteOperation(request, launched), S_OK);
    QORTyxRerouteAssistant* const assistant = launched ? ++*launched : nullptr;
    std::unique_ptr<QORTyxProposedRerouteTargetIterator> proposals;
    if (!assistant || FAILED(assistant->GetProposedTargetIterator(proposals))) {
        ADD_FAILURE() << "the launch gives no assistant with proposals";
        return {};
    }
    QORTyxProposedRerouteTarget* const proposal = proposals->Next();
    if (!proposal || proposals->Next()) {
        ADD_FAILURE() << "the assistant does not offer exactly one proposal";
        return {};
    }
    const bool committed = SUCCEEDED(proposal->Select()) && SUCCEEDED(launched->Commit());
    EXPECT_TRUE(committed) << "the proposal could not be selected and committed";
    return committed ? proposal->GetTarget() : QORComponentId();
}

}  // namespace varnholt::test

#pragma once

#include "varnholt/reroute/requests/QORTyxEntityRerouteManager.h"

#include <span>

/// Reroutes a context with all its inputs: each proposal is a context, and one equivalent in it of every input.
class QORTyxContextRerouteManager final : public QORTyxEntityRerouteManager {
public:
    /// A candidate context is given up when an input would multiply more partial proposals than this.
    static constexpr std::size_t kMostPartialProposals = 1000;

    QORTyxContextRerouteManager(std::unique_ptr<QORTyxRerouteSpecification> context, Specifications inputs);

    Type GetType() const override { return Type::Context; }
    void GetElementaryRequests(QORListPtrQORTyxRerouteElementaryRequest& requests) override;
    [[nodiscard]] HRESULT GetContext(QORTyxRelationContext*& context) const override;
    [[nodiscard]] HRESULT ComputeProposedTargets(bool forDrafting) override;
    void ComputeProposalStatuses(QORITyxLinkAccessListener* listener) override;

private:
    /// A candidate context that is walked from its last element upwards, and the builders that follow the walk.
    class Walk;

    void OnTargetBreakingLinks(Proposal& proposal) const override { proposal.MarkNotSelectable(); }

    const QORComponentId& CurrentContext() const { return m_context->GetContext().GetPointedComponent(); }
    [[nodiscard]] HRESULT Search();
    [[nodiscard]] HRESULT TryContext(const QORComponentId& context, bool stopAtFirst);
    [[nodiscard]] HRESULT SearchAlternativeContexts();
    [[nodiscard]] HRESULT FollowPath(Walk& walk, const QORComponentId& element, std::span<const QORComponentId> above);
    [[nodiscard]] HRESULT BuildProposals(const Walk& walk);

    std::unique_ptr<QORTyxRerouteSpecification> m_context;
    /// Only ever raised.
    Proposal::Strategy m_strategy = Proposal::Strategy_UseAlternativeVersion;
};

/*
 * Declares the managers for relations outside a context, one for a relation on its own and one for
 * a bundle. Both take over their specifications when built and differ in how they compute
 * proposals and in whether broken links bar a proposal.
 */
#pragma once

#include "varnholt/reroute/requests/QORTyxEntityRerouteManager.h"

struct QORVrimEquivalenceSolution;

/// Reroutes a relation that moves alone.
class QORTyxRelationRerouteManager final : public QORTyxEntityRerouteManager {
public:
    // Must hold exactly one specification, as only the first is read.
    explicit QORTyxRelationRerouteManager(Specifications specification)
        : QORTyxEntityRerouteManager(std::move(specification))
    {
    }

    Type GetType() const override { return Type::Relation; }
    [[nodiscard]] HRESULT GetRelation(QORTyxOutputRelation*& relation) const override;
    [[nodiscard]] HRESULT ComputeProposedTargets(bool forDrafting) override;

private:
    // A lone relation may be broken, so the proposal stays selectable.
    void OnTargetBreakingLinks(Proposal&) const override {}
};

/// Reroutes the relations of a bundle together, to another version of the owner of their targets.
class QORTyxBundleRerouteManager final : public QORTyxEntityRerouteManager {
public:
    explicit QORTyxBundleRerouteManager(Specifications specifications)
        : QORTyxEntityRerouteManager(std::move(specifications))
    {
    }

    Type GetType() const override { return Type::Bundle; }
    State GetState() const override;
    [[nodiscard]] HRESULT GetRelations(QORListPtrQORTyxOutputRelation& relations) const override;
    // True when nothing was appended.
    bool GetUnrequestedRelations(QORListPtrQORTyxOutputRelation& relations) const override;
    [[nodiscard]] HRESULT ComputeProposedTargets(bool forDrafting) override;

private:
    /// Only weak relations may be broken.
    void OnTargetBreakingLinks(Proposal& proposal) const override;

    // `firstTarget` must not be null, and the caller has already decided that explicit targets are
    // allowed.
    void ProposeExplicitTargets(const QORComponentId& firstTarget, bool unsetStrangers);
    [[nodiscard]] HRESULT ProposeEquivalentOwners();
    void ProposeSolution(const QORVrimEquivalenceSolution& solution);

    // Set while proposals are computed, so GetState shows a refusal only afterwards.
    bool m_explicitTargetRefused = false;
};

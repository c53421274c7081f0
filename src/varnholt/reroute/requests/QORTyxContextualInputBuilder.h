#pragma once

#include "varnholt/reroute/requests/QORTyxEntityRerouteManager.h"

/// Finds what one input of a context becomes in a candidate context, whose path it is told from the bottom up.
class QORTyxContextualInputBuilder {
public:
    using Proposal = QORTyxProposedRerouteTarget;

    explicit QORTyxContextualInputBuilder(const QORTyxRerouteSpecification& input);

    /// Looks for the input beside `element`; once it is found, further elements lead down to it.
    void Push(const QORComponentId& element);
    /// Undoes the last `Push`.
    void Pop();
    bool HasEquivalentInputs() const { return !m_inputs.IsEmpty(); }
    Proposal::Strategy GetStrategy() const { return m_strategy; }

    /// Appends to `next` what becomes of a partial proposal: one for each equivalent input, or itself without any.
    [[nodiscard]] HRESULT BuildNextTargets(std::unique_ptr<Proposal> partial, const QORComponentId& context,
                                           QORTyxEntityRerouteManager::Proposals& next, bool contextChanges) const;

private:
    bool IsExplicit() const;
    [[nodiscard]] HRESULT ComputeEquivalentInputs(const QORComponentId& newOwner);
    [[nodiscard]] HRESULT ExpandVersions(const QORComponentId& oldOwner, const QORComponentId& newOwner);
    [[nodiscard]] HRESULT ExpandIntoOwner(const QORComponentId& input, const QORComponentId& oldOwner,
                                          const QORComponentId& newOwner);

    const QORTyxRerouteSpecification& m_specification;
    /// From the bottom up.
    std::vector<QORComponentId> m_prefix;
    QORListValQORComponentId m_inputs;
    Proposal::Strategy m_strategy = Proposal::Strategy_UseAlternativeVersion;
};

#pragma once

#include "varnholt/platform/errors/QORError.h"
#include "varnholt/reroute/requests/QORTyxRelationRerouteTransaction.h"
#include "varnholt/reroute/requests/QORTyxRerouteObject.h"

class QORTyxEntityRerouteManager;

namespace varnholt {

inline constexpr const char* kRerouteCatalog = "QORTyxRerouteMessages";

}  // namespace varnholt

/// One solution that an assistant offers, and owns.
class QORTyxProposedRerouteTarget {
public:
    enum Status {
        Status_Valid = 0,
        Status_ValidUnderCondition = 1,
        Status_TargetSelectionBreaksLinks = 2,
        Status_PlmIntegrityViolation = 3,
        /// With the other choices of its integrity unit.
        Status_PlmIntegrityViolationWithPreviousRerouteRequest = 4,
        Status_InvalidTypeConversion = 5,
        Status_FatalError = 6,
    };

    /// How it was found, from the nearest to the farthest.
    enum Strategy {
        Strategy_ChangeBundleOwner = 0,
        Strategy_UseAlternativeVersion = 1,
        Strategy_PreserveFunction = 2,
        Strategy_UseAlternativePath = 3,
        Strategy_UseSpecifiedTarget = 4,
        Strategy_UseAlternativeContext = 5,
        Strategy_ExtendContextScope = 6,
    };

    /// What the targets of all the proposals for a context begin with. For any other proposal, `Overloadable`.
    enum class CommonPath { Overloadable = 0, None = 1, NotOverloadable = 2 };

    QORTyxProposedRerouteTarget(QORComponentId target, QORTyxEntityRerouteManager& manager, Strategy strategy);

    /// For a bundle the new owner, for a context the new context.
    [[nodiscard]] HRESULT GetTarget(QORComponentId& target) const;
    const QORComponentId& GetTarget() const { return m_target; }
    Status GetStatus() const { return m_status; }
    void GetStatusMessage(QORUnicodeString& message) const;
    Strategy GetStrategy() const { return m_strategy; }
    void GetStrategyMessage(QORUnicodeString& message) const;
    /// 0 when it changes nothing, else 100.
    int GetScore() const { return m_changesNothing ? 0 : 100; }
    CommonPath GetCommonPathIndicator() const { return m_commonPath; }

    /// Checks it against the other choices of its integrity unit. A refusal is for good, and shows in the status.
    bool CanBeSelected();
    /// Makes it the assistant's choice; E_FAIL when it cannot be selected.
    [[nodiscard]] HRESULT Select();

    // These append, lent.
    /// The links that would not simply follow, and their relations.
    [[nodiscard]] HRESULT GetLinks(QORListPtrQORTyxLinkProperties& links) const;
    [[nodiscard]] HRESULT GetAffectedRelations(QORListPtrQORTyxOutputRelation& relations) const;
    /// Only those that change a target.
    [[nodiscard]] HRESULT GetTransactions(QORListPtrQORTyxRelationRerouteTransaction& transactions) const;

    // For the managers.
    void AddContextTransaction(QORTyxRelationContext& context, const QORComponentId& target);
    void AddTargetStates(QORTyxOutputRelation& relation, const QORComponentId& target, bool checkResolution);
    void AddContextualInputStates(QORTyxOutputRelation& relation, const QORComponentId& input,
                                  const QORComponentId& context);
    void AddUnsetStates(QORTyxOutputRelation& relation);
    /// Points the relation of a relation manager at `target` instead.
    void NormalizeTarget(const QORComponentId& target);
    /// Gives it its status, unless it is known to be a violation.
    void Simulate(QORITyxLinkAccessListener* listener);

    bool IsSelfReroute() const { return m_changesNothing; }
    const QORTyxRerouteObject& GetRerouteObject() const { return m_rerouteObject; }
    QORTyxEntityRerouteManager& GetManager() const { return *m_manager; }
    void SetStatus(Status status) { m_status = status; }
    void SetStrategy(Strategy strategy) { m_strategy = strategy; }
    void MarkNotSelectable() { m_selectable = false; }
    void SetCommonPathIndicator(CommonPath commonPath) { m_commonPath = commonPath; }
    void AttachIntegrityError(QORRef<QORError> error) { m_integrityError = std::move(error); }

private:
    void AddRelationTransaction(QORTyxOutputRelation& relation, const QORComponentId& target);

    QORComponentId m_target;
    QORTyxEntityRerouteManager* m_manager;
    QORTyxRerouteObject m_rerouteObject;
    std::vector<QORRef<QORTyxRelationRerouteTransaction>> m_transactions;
    QORListPtrQORTyxLinkProperties m_links;
    QORQuvSet<QORTyxOutputRelation*> m_affectedRelations;
    QORRef<QORError> m_integrityError;
    Status m_status = Status_Valid;
    Strategy m_strategy;
    CommonPath m_commonPath = CommonPath::Overloadable;
    bool m_selectable = true;
    bool m_changesNothing = true;
};

using QORTyxProposedRerouteTargetImpl = QORTyxProposedRerouteTarget;
using QORListPtrQORTyxProposedRerouteTarget = QORListPtr<QORTyxProposedRerouteTarget>;

class QORTyxProposedRerouteTargetIterator {
public:
    explicit QORTyxProposedRerouteTargetIterator(QORListPtrQORTyxProposedRerouteTarget proposals)
        : m_proposals(std::move(proposals))
    {
    }

    /// Lent; null after the last.
    QORTyxProposedRerouteTarget* Next()
    {
        return m_position < m_proposals.Size() ? m_proposals[++m_position] : nullptr;
    }

private:
    QORListPtrQORTyxProposedRerouteTarget m_proposals;
    int m_position = 0;
};

#pragma once

#include "varnholt/reroute/requests/QORTyxRerouteAssistant.h"

class QORTyxRelationInterface;
class QORTyxRerouteIntegrityUnitAssistant;

/// The base of all assistants: it holds the proposals and the choice, and applies that choice.
class QORTyxEntityRerouteManager : public QORTyxRerouteAssistant {
public:
    using Proposal = QORTyxProposedRerouteTarget;
    using Proposals = std::vector<std::unique_ptr<Proposal>>;
    using Specifications = std::vector<std::unique_ptr<QORTyxRerouteSpecification>>;

    enum ManagerStatus { KEEP = 0, REROUTE = 1, UNDEFINED = 2 };
    struct Choice {
        ManagerStatus status = UNDEFINED;
        /// Set for `REROUTE` alone.
        const Proposal* proposal = nullptr;
    };

    void GetElementaryRequests(QORListPtrQORTyxRerouteElementaryRequest& requests) override;
    State GetState() const override;
    Diagnostic GetDiagnostic() const final { return m_diagnostic; }
    void GetDiagnosticMessage(QORUnicodeString& message) const final;
    [[nodiscard]] HRESULT
    GetProposedTargetIterator(std::unique_ptr<QORTyxProposedRerouteTargetIterator>& iterator) const final;
    [[nodiscard]] HRESULT KeepCurrent() final;
    bool IsReadyForCommit() const final { return m_choice.status != UNDEFINED; }

    /// One for each of its relations.
    const Specifications& GetSpecifications() const { return m_specifications; }
    /// The relation that identifies the manager: that of its first specification, the first input of a context.
    /// Null once that relation is gone.
    virtual QORTyxRelationInterface* GetRelationInterface() const;
    /// Whether both stand for one entity: one relation, the relations of one bundle, or the inputs of the context of
    /// one component. A manager whose relation is gone stands for none.
    bool IsSameEntity(const QORTyxEntityRerouteManager& other) const;
    /// Equal for managers that stand for one entity; 0 once the relation is gone.
    std::size_t GetEntityHash() const;
    const QORComponentId& GetComponentToModify() const { return m_pointing; }
    QORTyxRerouteIntegrityUnitAssistant* GetIntegrityUnit() const { return m_unit; }
    void SetIntegrityUnit(QORTyxRerouteIntegrityUnitAssistant* unit) { m_unit = unit; }

    [[nodiscard]] virtual HRESULT ComputeProposedTargets(bool forDrafting) = 0;
    const Proposals& GetProposedTargets() const { return m_proposals; }
    /// How many link states the proposals have.
    int GetStepCount() const;
    void RemoveProposal(std::size_t index);
    /// Drops those that no longer change anything, simulates the others and says which may be selected.
    virtual void ComputeProposalStatuses(QORITyxLinkAccessListener* listener);
    /// One of the candidates was the present target.
    bool IsSelfReroute() const { return m_selfReroute; }

    const Choice& GetChoice() const { return m_choice; }
    void SetChoice(Choice choice) { m_choice = choice; }
    void SelectProposal(const Proposal& proposal) { m_choice = {REROUTE, &proposal}; }

    // A choice must have been made. They do nothing for `KEEP`.
    [[nodiscard]] HRESULT CommitReroutes() const;
    [[nodiscard]] HRESULT CommitUnsets() const;
    void MarkComponentToModify() const;

    /// Resolved, or merely not opened.
    static bool IsInOrder(const QORTyxOutputRelation& relation, bool withContext);

protected:
    /// There must be at least one.
    explicit QORTyxEntityRerouteManager(Specifications specifications);
    /// For a manager that stands for the entity of this relation and handles nothing.
    explicit QORTyxEntityRerouteManager(const QORTyxRelationInterface& relation);

    /// May mark it not selectable.
    virtual void OnTargetBreakingLinks(Proposal& proposal) const = 0;

    bool AreAllInOrder(bool withContext) const;
    /// Takes it, unless it changes nothing.
    void Offer(std::unique_ptr<Proposal> proposal);

    Specifications m_specifications;
    Proposals m_proposals;
    Diagnostic m_diagnostic = Diagnostic::Repair;
    bool m_selfReroute = false;

private:
    const Proposal* GetProposalToCommit() const;

    QORComponentId m_pointing;
    Choice m_choice;
    QORTyxRerouteIntegrityUnitAssistant* m_unit = nullptr;
};

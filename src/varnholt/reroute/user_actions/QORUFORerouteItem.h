#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORUFOLogAccessForReroute.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"

/// A relation or a relation context that a user action may have broken, with what the log has said of it. The
/// descriptor of that relation or context must outlive the item.
class QORUFORerouteItem : public QORQuvSharable {
public:
    enum class Kind { Relation = 0, Context = 1 };
    enum class State {
        NoRerouteNeeded = 0,  ///< The solution is the current target.
        Unsolved = 1,
        Solved = 3,
        Excluded = 4,  ///< Its unit has failed. This is final.
    };

    virtual Kind GetKind() const = 0;
    // One of these two is null.
    virtual QORTyxOutputRelation* GetRelation() const { return nullptr; }
    virtual QORTyxRelationContext* GetContext() const { return nullptr; }
    virtual QORTyxRelationStatus GetStatus() const = 0;
    virtual QORComponentId GetPointedComponent() const = 0;
    virtual QORComponentId GetPointingComponent() const = 0;
    /// See `QORUFOSupport::Renew`.
    virtual void Renew(varnholt::HeldDescriptors& held) = 0;
    /// The pointed path without its first `prefixDepth` elements.
    QORComponentId GetRelativePointedComponent() const;
    /// The owner of the first element of the solution, which there must be.
    [[nodiscard]] HRESULT GetBaseReference(QORComponentId& reference) const;

    const QORUFOUserActionInformation& GetUserAction() const { return *m_action; }
    State GetState() const { return m_state; }
    void SetState(State state);
    /// It has a solution that may be applied.
    bool IsSolved() const { return solution && (m_state == State::Solved || m_state == State::NoRerouteNeeded); }

    QORComponentId solution;
    /// The old path, written from the same root as the solution.
    QORComponentId solutionContext;
    /// The instances by which the solution begins higher up than the old path.
    QORComponentId prefix;
    /// How many leading elements all the items of its unit share, above their owners.
    int prefixDepth = 0;

protected:
    explicit QORUFORerouteItem(QORUFOUserActionInformation& action)
        : m_action(&action)
    {
    }

private:
    QORRef<QORUFOUserActionInformation> m_action;
    State m_state = State::Unsolved;
};

class QORUFORelationRerouteItem final : public QORUFORerouteItem {
public:
    QORUFORelationRerouteItem(QORUFOUserActionInformation& action, QORTyxOutputRelation& relation);

    Kind GetKind() const override { return Kind::Relation; }
    QORTyxOutputRelation* GetRelation() const override { return m_relation; }
    /// Its own, whatever that of its context.
    QORTyxRelationStatus GetStatus() const override;
    QORComponentId GetPointedComponent() const override;
    QORComponentId GetPointingComponent() const override;
    void Renew(varnholt::HeldDescriptors& held) override;

private:
    QORTyxOutputRelation* m_relation;
};

class QORUFOContextRerouteItem final : public QORUFORerouteItem {
public:
    QORUFOContextRerouteItem(QORUFOUserActionInformation& action, QORTyxRelationContext& context);

    Kind GetKind() const override { return Kind::Context; }
    QORTyxRelationContext* GetContext() const override { return m_context; }
    QORTyxRelationStatus GetStatus() const override;
    QORComponentId GetPointedComponent() const override;
    QORComponentId GetPointingComponent() const override;
    void Renew(varnholt::HeldDescriptors& held) override;

private:
    QORTyxRelationContext* m_context;
};

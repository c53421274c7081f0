#pragma once

#include "varnholt/reroute/user_actions/QORUFORerouteItem.h"

#include <vector>

class QORTyxRerouteRequest;
class QORUFOServiceOutput;

/// Items that are rerouted together or not at all. This base is the unit of one relation that stands alone.
class QORUFOIntegrityUnit : public QORQuvSharable {
public:
    using Items = std::vector<QORRef<QORUFORerouteItem>>;
    enum class Kind { Relation = 0, Context = 1, Substitution = 2 };

    virtual Kind GetKind() const { return Kind::Relation; }
    /// Fails, and adds nothing, when `CheckItem` does.
    [[nodiscard]] HRESULT AddItem(QORRef<QORUFORerouteItem> item);
    const Items& GetItems() const { return m_items; }

    virtual void MarkNotReroutable() { m_reroutable = false; }
    /// Once the log has been asked about each item: E_FAIL when the unit cannot be rerouted as a whole.
    [[nodiscard]] virtual HRESULT PostCheck();
    /// Adds the solved items to the request, and the other relations to `output`, which may be null. S_FALSE when no
    /// item needs a reroute.
    [[nodiscard]] HRESULT Analyse(QORTyxRerouteRequest& request, QORUFOServiceOutput* output) const;
    /// What was found for the unit's context; without one, both stay as they are.
    virtual void GetContextSolution(QORComponentId& /*context*/, QORComponentId& /*solution*/) const {}

protected:
    [[nodiscard]] virtual HRESULT CheckItem(const QORUFORerouteItem&) const { return S_OK; }
    /// Excludes every item, and answers E_FAIL.
    [[nodiscard]] HRESULT Exclude();

    Items m_items;
    bool m_reroutable = true;

private:
    void LeaveUnsolved(const QORUFORerouteItem& item, QORUFOServiceOutput* output) const;
};

/// The context of one component, which is the first item, and all its contextual relations.
class QORUFOContextIntegrityUnit final : public QORUFOIntegrityUnit {
public:
    /// `relations` are all those of the component, from the descriptor of the context.
    QORUFOContextIntegrityUnit(QORUFOUserActionInformation& action, QORTyxRelationContext& context,
                               const QORListPtr<QORTyxOutputRelation>& relations);

    Kind GetKind() const override { return Kind::Context; }
    /// Makes all the solutions begin at one place, as low as they can.
    [[nodiscard]] HRESULT PostCheck() override;
    void GetContextSolution(QORComponentId& context, QORComponentId& solution) const override;

private:
    [[nodiscard]] HRESULT CheckItem(const QORUFORerouteItem& item) const override;
    QORUFORerouteItem& ContextItem() const { return *m_items.front(); }
    int ComputeCommonPrefixDepth() const;

    // Each is false when the unit must be excluded.
    [[nodiscard]] bool ApplyGlobalPrefix();
    [[nodiscard]] bool PullUpToContext();
    [[nodiscard]] bool CutCommonOccurrence();
};

/// The relations that a substitution in one usage context concerns. Those that are solved are rerouted even when others
/// are not.
class QORUFOSubstitutionIntegrityUnit final : public QORUFOIntegrityUnit {
public:
    explicit QORUFOSubstitutionIntegrityUnit(QORComponentId usageContext)
        : m_usageContext(std::move(usageContext))
    {
    }

    Kind GetKind() const override { return Kind::Substitution; }
    const QORComponentId& GetUsageContext() const { return m_usageContext; }
    void MarkNotReroutable() override;
    [[nodiscard]] HRESULT PostCheck() override { return m_reroutable ? S_OK : E_FAIL; }

private:
    QORComponentId m_usageContext;
};

#pragma once

#include "varnholt/reroute/requests/QORTyxRerouteRequest.h"

class QORTyxRerouteSpecification;

/// One entry of a request, as its assistant shows it.
class QORTyxRerouteElementaryRequest {
public:
    enum Type { RELATION = 0, CONTEXT = 1 };

    Type GetType() const;
    /// Lent. Each fails for the other type.
    [[nodiscard]] HRESULT GetRelation(QORTyxOutputRelation*& relation) const;
    [[nodiscard]] HRESULT GetContext(QORTyxRelationContext*& context) const;
    /// S_FALSE when the target is to be proposed.
    [[nodiscard]] HRESULT GetExplicitTarget(QORComponentId& target) const;

private:
    friend class QORTyxRerouteSpecification;

    explicit QORTyxRerouteElementaryRequest(const QORTyxRerouteSpecification& specification)
        : m_specification(specification)
    {
    }

    const QORTyxRerouteSpecification& m_specification;
};

using QORListPtrQORTyxRerouteElementaryRequest = QORListPtr<QORTyxRerouteElementaryRequest>;

/// What is asked for one relation or context of a launched request. It keeps the descriptor of that entry alive.
class QORTyxRerouteSpecification {
public:
    enum Nature { Relation = 0, Context = 1, ContextualInput = 2 };
    enum Specification {
        ASSISTED = 0,
        UNSPECIFIED = 1,  ///< Not asked for: it only goes with another entry.
        EXPLICIT_TARGET = 2,
    };

    /// With a context, the relation is one of its inputs.
    explicit QORTyxRerouteSpecification(QORTyxOutputRelation& relation, QORTyxRelationContext* context = nullptr);
    explicit QORTyxRerouteSpecification(QORTyxRelationContext& context);
    QORTyxRerouteSpecification(const QORTyxRerouteSpecification&) = delete;
    QORTyxRerouteSpecification& operator=(const QORTyxRerouteSpecification&) = delete;

    Nature GetNature() const { return !m_relation ? Context : m_context ? ContextualInput : Relation; }
    bool IsContext() const { return GetNature() == Context; }
    Specification GetSpecification() const { return m_specification; }
    // Each only where there is one.
    QORTyxRelationContext& GetContext() const;
    QORTyxOutputRelation& GetRelation() const;
    const QORComponentId& GetExplicitTarget() const;

    bool WantsMinimalContext() const { return m_minimalContext; }
    bool IsBundleTarget() const { return m_bundleTarget; }

    void SetAssisted() { m_specification = ASSISTED; }
    void SetExplicitTarget(const QORTyxRerouteRequestImpl::ContextTarget& target);
    void SetExplicitTarget(const QORTyxRerouteRequestImpl::RelationTarget& target);

    /// Appends its own, lent, unless it is `UNSPECIFIED`.
    void GetElementaryRequests(QORListPtrQORTyxRerouteElementaryRequest& requests);

private:
    QORRef<QORTyxDescriptorAdaptorImpl> m_descriptor;
    QORTyxOutputRelation* m_relation = nullptr;
    QORTyxRelationContext* m_context = nullptr;
    QORComponentId m_explicitTarget;
    Specification m_specification = UNSPECIFIED;
    bool m_minimalContext = true;
    bool m_bundleTarget = false;
    QORTyxRerouteElementaryRequest m_request{*this};
};

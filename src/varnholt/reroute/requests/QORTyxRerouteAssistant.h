#pragma once

#include "varnholt/reroute/requests/QORTyxProposedRerouteTarget.h"
#include "varnholt/reroute/requests/QORTyxRerouteSpecification.h"

/// Offers targets for one relation, one bundle or one context. The caller selects one of them, or keeps what is.
/// All that it gives is lent, and lives as long as it does.
class QORTyxRerouteAssistant {
public:
    enum class Type { Relation = 0, Bundle = 1, Context = 2 };
    enum class State {
        ProposalsAvailable = 0,
        NoSolution = 2,
        NothingToReroute = 3,
        ExplicitTargetRefused = 4,  ///< It was given for a relation of a bundle.
    };
    enum class Diagnostic { Repair = 0, FindAlternative = 1, UseTarget = 2 };

    virtual ~QORTyxRerouteAssistant() = default;

    virtual Type GetType() const = 0;
    /// Appends the entries of the request that it answers for.
    virtual void GetElementaryRequests(QORListPtrQORTyxRerouteElementaryRequest& requests) = 0;
    virtual State GetState() const = 0;
    virtual Diagnostic GetDiagnostic() const = 0;
    virtual void GetDiagnosticMessage(QORUnicodeString& message) const = 0;

    // Each for one type; E_NOTIMPL for the others.
    [[nodiscard]] virtual HRESULT GetRelation(QORTyxOutputRelation*&) const { return E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT GetRelations(QORListPtrQORTyxOutputRelation&) const { return E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT GetContext(QORTyxRelationContext*&) const { return E_NOTIMPL; }

    [[nodiscard]] virtual HRESULT
    GetProposedTargetIterator(std::unique_ptr<QORTyxProposedRerouteTargetIterator>& iterator) const = 0;
    /// Also takes back a selection.
    [[nodiscard]] virtual HRESULT KeepCurrent() = 0;
    /// A choice has been made.
    virtual bool IsReadyForCommit() const = 0;
    /// Appends the relations of a bundle that move although they were not asked for; true when there is none.
    virtual bool GetUnrequestedRelations(QORListPtrQORTyxOutputRelation&) const { return true; }
};

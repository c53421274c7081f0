#pragma once

#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"

struct QORTyxRerouteRequestImpl_RelationExplicitTarget {
    QORComponentId target;
    /// Non-zero lets the target be applied to a relation of a bundle. Kept as the octet given, which a merge compares.
    unsigned char bundleTarget = 0;

    bool operator==(const QORTyxRerouteRequestImpl_RelationExplicitTarget&) const = default;
};

struct QORTyxRerouteRequestImpl_ContextTarget {
    QORComponentId target;
    /// Non-zero: take the shortest end of the target in which every input is found. Kept as the octet given, which a
    /// merge compares.
    unsigned char minimalContext = 0;

    bool operator==(const QORTyxRerouteRequestImpl_ContextTarget&) const = default;
};

class QORTyxRerouteRequest;

/// The content of a request, in the order in which it was given. It keeps the descriptors of its entries alive.
class QORTyxRerouteRequestImpl {
public:
    using RelationTarget = QORTyxRerouteRequestImpl_RelationExplicitTarget;
    using ContextTarget = QORTyxRerouteRequestImpl_ContextTarget;
    using RelationTargets = QORQuvOMap<QORTyxOutputRelation*, RelationTarget>;
    using ContextTargets = QORQuvOMap<QORTyxRelationContext*, ContextTarget>;

    void AddAssistedReroute(QORTyxOutputRelation* relation);
    void AddAssistedReroute(QORTyxRelationContext* context);
    void AddExplicitReroute(QORTyxOutputRelation* relation, const QORComponentId& target, unsigned char bundleTarget);
    void AddExplicitReroute(QORTyxRelationContext* context, const QORComponentId& target, unsigned char minimalContext);

    const QORQuvSet<QORTyxOutputRelation*>& GetAssistedRelations() const { return m_assistedRelations; }
    const QORQuvSet<QORTyxRelationContext*>& GetAssistedContexts() const { return m_assistedContexts; }
    const RelationTargets& GetRelationTargets() const { return m_relationTargets; }
    const ContextTargets& GetContextTargets() const { return m_contextTargets; }
    bool IsEmpty() const;

    /// Every entry can be accessed, the sources of the relations are loaded, and no target is null or the pointing
    /// component itself (which a relation with synchronisation domains may point at).
    bool CheckConsistency() const;
    /// Takes those of the other's explicit targets that do not conflict with its own. A context comes with all its
    /// relations or not at all: E_UNEXPECTED when the other has no target for one of them.
    [[nodiscard]] HRESULT Merge(const QORTyxRerouteRequest& other);

private:
    [[nodiscard]] HRESULT MergeContext(QORTyxRelationContext& context, const ContextTarget& target,
                                       const RelationTargets& inputs);

    varnholt::HeldDescriptors m_descriptors;
    QORQuvSet<QORTyxOutputRelation*> m_assistedRelations;
    QORQuvSet<QORTyxRelationContext*> m_assistedContexts;
    RelationTargets m_relationTargets;
    ContextTargets m_contextTargets;
};

/// What is to be rerouted: relations and contexts, each to a target that is named, or that is to be proposed.
/// Of two targets for one entry the first holds.
class QORTyxRerouteRequest {
public:
    QORTyxRerouteRequest() = default;
    QORTyxRerouteRequest(const QORTyxRerouteRequest&) = delete;
    QORTyxRerouteRequest& operator=(const QORTyxRerouteRequest&) = delete;

    QORTyxRerouteRequest& AddAssistedReroute(const QORListPtrQORTyxOutputRelation& relations);
    QORTyxRerouteRequest& AddAssistedReroute(QORTyxOutputRelation* relation);
    QORTyxRerouteRequest& AddAssistedReroute(QORTyxRelationContext* context);
    QORTyxRerouteRequest& AddExplicitReroute(QORTyxOutputRelation* relation, const QORComponentId& target);
    QORTyxRerouteRequest& AddExplicitReroute(QORTyxRelationContext* context, const QORComponentId& target,
                                             unsigned char minimalContext);

    bool IsEmpty() const { return m_letter.IsEmpty(); }
    /// Never null.
    QORTyxRerouteRequestImpl* GetLetter() { return &m_letter; }
    const QORTyxRerouteRequestImpl* GetLetter() const { return &m_letter; }

private:
    QORTyxRerouteRequestImpl m_letter;
};

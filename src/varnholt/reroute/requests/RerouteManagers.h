#pragma once

#include "varnholt/reroute/requests/QORTyxEntityRerouteManager.h"

namespace varnholt {

/// Stands for the manager of a relation's entity while that manager is looked for: it asks for nothing and offers
/// nothing. A context or an input relation makes it stand for a context, a relation in a bundle for a bundle.
class ProbeRerouteManager final : public QORTyxEntityRerouteManager {
public:
    ProbeRerouteManager(QORTyxRelationInterface& relation, Type type);
    explicit ProbeRerouteManager(QORTyxRelationInterface& relation);

    Type GetType() const override { return m_type; }
    QORTyxRelationInterface* GetRelationInterface() const override { return m_relation; }
    [[nodiscard]] HRESULT ComputeProposedTargets(bool) override { return E_NOTIMPL; }

private:
    void OnTargetBreakingLinks(Proposal&) const override {}

    QORTyxRelationInterface* m_relation;
    Type m_type;
};

/// The managers of a launch, in the order of their making. A relation or a context has one manager, however often and
/// through whichever descriptor it is asked for.
class RerouteManagers {
public:
    using Manager = QORTyxEntityRerouteManager;

    /// An entry that is asked for both ways keeps its explicit target.
    [[nodiscard]] HRESULT BuildManagers(const QORTyxRerouteRequest& request);
    /// Takes over the managers of other entries.
    void Adopt(RerouteManagers other);

    /// The manager that stands for the same entity; null when there is none.
    Manager* Find(const Manager& probe) const;
    /// The manager of the relation's entity, found through a `ProbeRerouteManager`; null when there is none.
    Manager* FindManagerOf(QORTyxRelationInterface& relation) const;

    std::size_t Size() const { return m_managers.size(); }
    Manager& operator[](std::size_t index) const { return *m_managers[index]; }
    auto begin() const { return m_managers.begin(); }
    auto end() const { return m_managers.end(); }

private:
    /// Null when the entry cannot be found among the relations of its pointing component.
    QORTyxRerouteSpecification* SpecificationOf(const QORTyxRelationContext& context);
    QORTyxRerouteSpecification* SpecificationOf(QORTyxOutputRelation& relation);
    void AddRelationManager(QORTyxOutputRelation& relation);
    void AddContextManager(const QORComponentId& pointing);
    void Add(std::unique_ptr<Manager> manager);

    std::vector<std::unique_ptr<Manager>> m_managers;
    /// By `QORTyxOutputRelation::GetKey`.
    std::unordered_map<const void*, QORTyxRerouteSpecification*> m_relations;
    /// By pointing component.
    std::unordered_map<QORComponentId, QORTyxRerouteSpecification*> m_contexts;
    /// By `Manager::GetEntityHash`.
    std::unordered_multimap<std::size_t, Manager*> m_entities;
};

}  // namespace varnholt

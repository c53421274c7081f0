#pragma once

#include "varnholt/reroute/requests/QORTyxEntityRerouteManager.h"

namespace varnholt {

/// The managers of a launch, in the order of their making. A relation or a context has one manager, however often and
/// through whichever descriptor it is asked for.
class RerouteManagers {
public:
    using Manager = QORTyxEntityRerouteManager;

    /// An entry that is asked for both ways keeps its explicit target.
    HRESULT BuildManagers(const QORTyxRerouteRequest& request);
    /// Takes over the managers of other entries.
    void Adopt(RerouteManagers other);

    /// By `QORTyxOutputRelation::GetKey`; null when there is none.
    Manager* FindByRelation(const void* key) const;

    std::size_t Size() const { return m_managers.size(); }
    Manager& operator[](std::size_t index) const { return *m_managers[index]; }
    auto begin() const { return m_managers.begin(); }
    auto end() const { return m_managers.end(); }

private:
    struct Entry {
        Manager* manager;
        QORTyxRerouteSpecification* specification;
    };

    /// Null when the entry cannot be found among the relations of its pointing component.
    QORTyxRerouteSpecification* SpecificationOf(const QORTyxRelationContext& context);
    QORTyxRerouteSpecification* SpecificationOf(QORTyxOutputRelation& relation);
    void AddRelationManager(QORTyxOutputRelation& relation);
    void AddContextManager(const QORComponentId& pointing);
    void Add(std::unique_ptr<Manager> manager);

    std::vector<std::unique_ptr<Manager>> m_managers;
    std::unordered_map<const void*, Entry> m_relations;
    /// By pointing component.
    std::unordered_map<QORComponentId, QORTyxRerouteSpecification*> m_contexts;
};

}  // namespace varnholt

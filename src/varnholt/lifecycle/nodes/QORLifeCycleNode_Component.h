#pragma once

#include "varnholt/lifecycle/graph/QORLifeCycleEntity.h"
#include "varnholt/platform/components/QORComponentId.h"

/// A PLM component may go when no bag or guard holds it. Its documents, its instances, what points at it, its owner and
/// what it owns go with it; what it points at and what it instantiates may follow.
class QORLifeCycleNode_Component : public QORLifeCycleEntity {
public:
    QORLifeCycleNode_Component(QORLifeCycleGraph& graph, const QORComponentId& component)
        : QORLifeCycleEntity(graph)
        , m_component(component)
    {
    }

    Type GetType() const override { return Type::Component; }
    const QORComponentId& GetComponentId() const override { return m_component; }
    bool IsNull() const override;
    bool IsComponentModified() const override;
    RequestStatus GetLocalStatus() override;
    [[nodiscard]] HRESULT PrepareRequest() override { return E_NOTIMPL; }
    QORUnicodeString ToUnicodeString() const override;

    /// A deleted instance, port or connection, which stays in the session as long as its owner does.
    static bool IsDeletedInsideOwner(const QORComponentId& component);

protected:
    unsigned GetHashKey() const override { return m_component.GetVolatileLabel(); }
    bool IsEqual(const QORLifeCycleEntity& other) const override { return m_component == other.GetComponentId(); }
    const void* GetObjectPtr() const override { return nullptr; }
    void ListPrerequisites(Request request, QORLifeCycleListRoom& list) override;
    void ListPostrequisites(Request request, QORLifeCycleListRoom& list) override;
    [[nodiscard]] HRESULT DoRemove() override;
    [[nodiscard]] HRESULT DoUnload() override;

private:
    bool FollowsRelations() const;
    [[nodiscard]] HRESULT RemoveWithoutObject();
    bool OwnerGoesToo(const QORIxoEntity& entity);
    void Claim(const QORLifeCycleListRoom& list);

    QORComponentId m_component;
};

#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/virtual_objects/descriptors/PLMITyxVirtualObjectDescriptor.h"

class QORILinkableObject;

class QORTyxULRForPLO;

/// The one implementation of a descriptor. It holds two paths of component ids and the target; the objects of those
/// components are looked up in session when they are first asked for, and kept from then on. A copy keeps the ids
/// and the target, and looks the objects up again. Make one with `QORMakeRef`.
class PLMTyxVirtualObjectDescriptorImpl final : public PLMITyxVirtualObjectDescriptor {
    QOR_CLASS(PLMTyxVirtualObjectDescriptorImpl, PLMITyxVirtualObjectDescriptor);

public:
    using Ref = QORRef<PLMTyxVirtualObjectDescriptorImpl>;

    /// How a target enters a descriptor.
    struct TargetOptions {
        /// A universal link result gives way to its result target.
        bool convert = true;
        /// The target's component becomes the last element of the path.
        bool updatePath = true;
    };

    PLMTyxVirtualObjectDescriptorImpl();
    ~PLMTyxVirtualObjectDescriptorImpl() override;
    /// From instances, an instance of a representation and a target, in this order; each is optional.
    explicit PLMTyxVirtualObjectDescriptorImpl(const QORListPtrQORBaseUnknown& objects);
    PLMTyxVirtualObjectDescriptorImpl(const Path& path, QORIPLMComponent* instanceOfRepresentation,
                                      QORBaseUnknown* target, bool convert);
    /// A whole path, with no target yet.
    explicit PLMTyxVirtualObjectDescriptorImpl(const QORComponentId& relationalTarget);
    PLMTyxVirtualObjectDescriptorImpl(const PLMTyxVirtualObjectDescriptorImpl& other);
    PLMTyxVirtualObjectDescriptorImpl& operator=(const PLMTyxVirtualObjectDescriptorImpl& other);

    /// The descriptor of a list as the constructor takes it, or null when the list is no such path.
    static Ref FromList(const QORListPtrQORBaseUnknown& objects);
    /// Null for null.
    static PLMTyxVirtualObjectDescriptorImpl* Of(const PLMITyxVirtualObjectDescriptor_var& descriptor);
    /// The component that an object is, or in which it lies; null when there is none.
    static QORComponentId GetPLMCell(QORBaseUnknown* object);
    static QORComponentId GetPLMCell(QORILinkableObject& object);
    /// Whether GetPLMCell gives a component; in a session of plain documents, without making its identifier.
    static bool HasPLMCell(QORILinkableObject& object);
    /// A copy whose target, when that is a component, is the component's own object.
    static Ref GetVirtualObjectReady(const PLMTyxVirtualObjectDescriptorImpl& descriptor);

    /// The instances, the instance of the representation and the target's component.
    const QORComponentId& GetComponentId() const { return m_relationalTarget; }
    /// As it was set; lent.
    QORBaseUnknown* GetStoredTarget() const { return m_target.Get(); }
    void InternalSetTarget(QORBaseUnknown* target, TargetOptions options);
    void SetULRForPLO(QORTyxULRForPLO* result);

    /// The component with which the path, or else the context, begins. With `orTarget`, also a lone target's.
    [[nodiscard]] HRESULT GetFactory(QORComponentId& component, bool orTarget) const;
    /// That component's object, or else (none, or none in session) the target, asked for an interface. With
    /// `orTargetCell`, failing that, the target's component.
    [[nodiscard]] HRESULT GetFactory(const IID& interfaceId, void** factory, bool orTargetCell) const;
    /// Whether the factory is a plain reference or instance, whose snapshots the library makes itself.
    bool HasPlainFactory() const;
    /// The object that stands for the descriptor, with a reference: a snapshot, or the target itself when there is no
    /// path to it and `alwaysSnapshot` is off.
    [[nodiscard]] HRESULT GetLinkableSnapshot(QORILinkableObject*& snapshot, bool alwaysSnapshot);
    /// S_FALSE when no object of the context is had. Both parts are made of the objects found.
    [[nodiscard]] HRESULT GetSplittedVODescriptors(PLMITyxVirtualObjectDescriptor_var& path,
                                                   PLMITyxVirtualObjectDescriptor_var& context);
    std::uint32_t ComputeHashKey() const;
    /// Whether the target, or an object of the path found so far, is dead.
    bool ComputeIsNull();

    using PLMITyxVirtualObjectDescriptor::GetPathOfContextInstances;
    using PLMITyxVirtualObjectDescriptor::GetPathOfInstances;
    using PLMITyxVirtualObjectDescriptor::GetTarget;
    using PLMITyxVirtualObjectDescriptor::SetPathOfContextInstances;
    using PLMITyxVirtualObjectDescriptor::SetPathOfInstances;
    [[nodiscard]] HRESULT GetPathOfInstances(Path& path) override;
    [[nodiscard]] HRESULT GetInstanceOfRepresentation(QORIPLMComponent*& instance) override;
    [[nodiscard]] HRESULT GetTarget(void** target, const IID& interfaceId) override;
    [[nodiscard]] HRESULT GetPathOfContextInstances(Path& path) override;
    [[nodiscard]] HRESULT GetContextInstanceOfRepresentation(QORIPLMComponent*& instance) override;
    [[nodiscard]] HRESULT GetRootReference(QORIPLMComponent*& root) override;
    [[nodiscard]] HRESULT GetObjectInContext(QORTyxObjectInContext*& object) override;
    Kind GetKind(const IID& interfaceId = QORBaseUnknown::ClassId()) override;
    [[nodiscard]] HRESULT SetPathOfInstances(const Path& path) override;
    [[nodiscard]] HRESULT SetPathOfContextInstances(const Path& path) override;
    [[nodiscard]] HRESULT SetInstanceOfRepresentation(QORIPLMComponent* instance) override;
    [[nodiscard]] HRESULT SetContextInstanceOfRepresentation(QORIPLMComponent* instance) override;
    [[nodiscard]] HRESULT SetTarget(QORBaseUnknown* target) override;
    [[nodiscard]] HRESULT Reset() override;
    [[nodiscard]] HRESULT CheckValidity() override;
    [[nodiscard]] HRESULT Compare(const PLMITyxVirtualObjectDescriptor_var& other) override;
    bool ArePathsOfInstancesIdentical(const PLMITyxVirtualObjectDescriptor_var& other) override;
    bool AreInstancesOfRepresentationIdentical(const PLMITyxVirtualObjectDescriptor_var& other) override;
    bool AreTargetsIdentical(const PLMITyxVirtualObjectDescriptor_var& other) override;
    bool ArePathsOfContextInstancesIdentical(const PLMITyxVirtualObjectDescriptor_var& other) override;
    bool AreContextInstancesOfRepresentationIdentical(const PLMITyxVirtualObjectDescriptor_var& other) override;

private:
    /// `linkable` is the object as a linkable, or null.
    static QORComponentId GetPLMCell(QORBaseUnknown* object, QORILinkableObject* linkable);
    void AddTargetCIDToRelationalTarget(QORBaseUnknown* target);
    /// S_FALSE when the descriptor needs a snapshot.
    [[nodiscard]] HRESULT GetDirectTarget(QORBaseUnknown_var& target);
    [[nodiscard]] HRESULT CheckContextValidity();
    void ForgetObjects();

    QORComponentId m_relationalTarget;
    QORComponentId m_context;
    QORBaseUnknown_var m_target;
    // The objects of the ids, once found in session.
    Path m_pathOfInstances;
    QORRef<QORIPLMComponent> m_instanceOfRepresentation;
    Path m_pathOfContextInstances;
    QORRef<QORIPLMComponent> m_contextInstanceOfRepresentation;
};

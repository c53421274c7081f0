#pragma once

#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

namespace varnholt {

/// A virtual object that answers from its own copy of a descriptor.
class DescribedVirtualObject : public QORITyxVirtualObject {
public:
    PLMTyxVirtualObjectDescriptorImpl& GetDescriptor() const { return *m_descriptor; }

    [[nodiscard]] HRESULT GetPathOfFirstInstances(QORListPtr<QORIPLMComponent>& instances) override;
    [[nodiscard]] HRESULT GetRepInstance(QORIPLMComponent*& instance) override;
    [[nodiscard]] HRESULT GetTarget(QORBaseUnknown*& target) override;
    [[nodiscard]] HRESULT GetRoot(QORIPLMComponent*& root) override;
    [[nodiscard]] HRESULT GetObjectInContext(QORTyxObjectInContext*& object) override;

protected:
    explicit DescribedVirtualObject(PLMITyxVirtualObjectDescriptor* descriptor);

private:
    PLMTyxVirtualObjectDescriptorImpl::Ref m_descriptor;
};

}  // namespace varnholt

/// The linkable object that stands for a descriptor without context. Two are equal when their descriptors are.
class QORTyxVOSnapshot : public varnholt::DescribedVirtualObject {
    QOR_CLASS(QORTyxVOSnapshot, QORITyxVirtualObject);

public:
    explicit QORTyxVOSnapshot(PLMITyxVirtualObjectDescriptor* descriptor);
    ~QORTyxVOSnapshot() override;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    bool IsEqual(const QORBaseUnknown* other) const override;
    bool IsNull() const override;

    /// Keeps the factory that made the snapshot alive.
    void SetFactory(QORITyxVOSnapshotFactory* factory) { m_factory = factory; }
    /// Empties the descriptor; the hash key stays.
    void ResetVODescriptor() { static_cast<void>(GetDescriptor().Reset()); }  // always S_OK

    // QORITyxVOSnapshotAbstract and QORIVO
    std::uint32_t GetHashKey() const { return m_hashKey; }
    [[nodiscard]] HRESULT GetVOFactory(QORIVOFactory*& factory) const;

private:
    QORRef<QORITyxVOSnapshotFactory> m_factory;
    std::uint32_t m_hashKey;
};

/// The linkable object that stands for a descriptor with a context.
class QORTyxCtxSnapshot : public varnholt::DescribedVirtualObject {
    QOR_CLASS(QORTyxCtxSnapshot, QORITyxVirtualObject);

public:
    explicit QORTyxCtxSnapshot(PLMITyxVirtualObjectDescriptor* descriptor)
        : DescribedVirtualObject(descriptor)
    {
    }
};

/// Lists the path of a snapshot. It makes no virtual object unless a modeler's derived factory does.
class QORVOSnapshotFactory : public QORIVOFactory {
    QOR_CLASS(QORVOSnapshotFactory, QORIVOFactory);

public:
    [[nodiscard]] HRESULT CreateVO(const QORListPtrQORBaseUnknown& path, const QORTyxVOUpdateFlavour& flavour,
                                   QORBaseUnknown*& object) override;
    [[nodiscard]] HRESULT GetListForVO(QORBaseUnknown* object, QORListPtrQORBaseUnknown& path,
                                       QORTyxVOUpdateFlavour& flavour) override;
    /// Not supported: calling it breaks the contract.
    [[nodiscard]] HRESULT GetName(QORUnicodeString& name) override;
    [[nodiscard]] virtual HRESULT CreateVOForList(const QORListPtrQORBaseUnknown& path,
                                                  const QORTyxVOUpdateFlavour& flavour, QORBaseUnknown*& object);
};

/// The base of a modeler's snapshot factory, which brings `GetVOSnapshot`. With the switch PLO_Absorption_Unicity,
/// equal descriptors share the snapshot that their first component keeps.
class QORTyxVOSnapshotFactoryAdapter : public QORITyxVOSnapshotFactory {
    QOR_CLASS(QORTyxVOSnapshotFactoryAdapter, QORITyxVOSnapshotFactory);

public:
    [[nodiscard]] HRESULT GetVOSnapshot2(PLMITyxVirtualObjectDescriptor* descriptor,
                                         QORILinkableObject*& snapshot) override;
};

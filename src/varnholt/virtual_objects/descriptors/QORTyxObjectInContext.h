#pragma once

#include "varnholt/virtual_objects/descriptors/PLMITyxVirtualObjectDescriptor.h"

QOR_HANDLE(QORTyxObjectInContext);

/// A target with the path that leads to it, known to be valid. Outputs are as those of a descriptor.
class QORTyxObjectInContext : public QORBaseUnknown {
    QOR_CLASS(QORTyxObjectInContext, QORBaseUnknown);

public:
    /// Fails as `CheckValidity` of a descriptor does.
    [[nodiscard]] static HRESULT CreateObjectInContext(const QORListPtr<QORIPLMComponent>& path,
                                                       QORIPLMComponent* repInstance, QORBaseUnknown* target,
                                                       QORTyxObjectInContext*& object);
    [[nodiscard]] static HRESULT CreateObjectInContext(const QORListPtr<QORIPLMComponent>& path,
                                                       QORIPLMComponent* repInstance, QORBaseUnknown* target,
                                                       QORTyxObjectInContext_var& object);
    [[nodiscard]] static HRESULT CreateObjectInContext(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                       QORTyxObjectInContext*& object);

    [[nodiscard]] HRESULT GetPathOfFirstInstances(QORListPtr<QORIPLMComponent>& path) const;
    [[nodiscard]] HRESULT GetRepInstance(QORIPLMComponent*& instance) const;
    [[nodiscard]] HRESULT GetTarget(void** target, const IID& interfaceId) const;
    /// S_FALSE for a target without a path.
    [[nodiscard]] HRESULT GetRoot(QORIPLMComponent*& root) const;
    /// S_OK for equal, S_FALSE for different.
    [[nodiscard]] HRESULT Compare(const QORTyxObjectInContext* other) const;
    /// Whether some object of the path is dead.
    bool IsNull() const override;

    const PLMITyxVirtualObjectDescriptor_var& GetDescriptor() const { return m_descriptor; }

private:
    explicit QORTyxObjectInContext(PLMITyxVirtualObjectDescriptor_var descriptor);

    PLMITyxVirtualObjectDescriptor_var m_descriptor;
};

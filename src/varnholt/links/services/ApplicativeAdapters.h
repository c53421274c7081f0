#pragma once

// Bases for an application's functions and proxies. Each operation that is not overridden answers E_NOTIMPL.

#include "varnholt/naming/functions/QORITyxProxy.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/components/QORComponentId.h"

class QORIPLMComponent;

/// The factory index that the adapters give: no factory has it.
inline constexpr int kNoFactoryIndex = 4;

class QORTyxFunctionAdapter : public QORITyxFunction {
    QOR_CLASS(QORTyxFunctionAdapter, QORITyxFunction);

public:
    int GetFunctionCallFactoryID() override { return kNoFactoryIndex; }
    [[nodiscard]] HRESULT MarshallFunction(_SEQUENCE_octet&) const override { return E_NOTIMPL; }
};

class QORTyxFunctionCallAdapter : public QORITyxFunctionCall {
    QOR_CLASS(QORTyxFunctionCallAdapter, QORITyxFunctionCall);

public:
    [[nodiscard]] HRESULT ComputeFunctionResult(QORIBindParameters*, QORILinkableObject*, QORBaseUnknown_var&,
                                                QORError**) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT Copy(QORITyxFunctionCall_var&) override { return E_NOTIMPL; }
    int GetFactoryID() override { return kNoFactoryIndex; }
    [[nodiscard]] HRESULT GetFunction(QORITyxFunction_var&) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT MarshallArgument(_SEQUENCE_octet&) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT GetUpdateStamp(QORILinkableObject*, int&) override { return E_NOTIMPL; }
    /// What `GetUpdateStamp` gives.
    [[nodiscard]] HRESULT GetSynchroStamp(QORILinkableObject* staticTarget, QORQuvAny& version,
                                          QORQuvAny& stamp) override;
    [[nodiscard]] HRESULT GetLinkableTarget(QORILinkableObjectV2_var&) override { return E_NOTIMPL; }
};

class QORTyxFunctionCallFactoryAdapter : public QORITyxFunctionCallFactory {
    QOR_CLASS(QORTyxFunctionCallFactoryAdapter, QORITyxFunctionCallFactory);

public:
    [[nodiscard]] HRESULT CreateFunctionCall(QORBaseUnknown*, QORITyxFunction*, QORITyxFunctionCall_var&,
                                             QORILinkableObject_var&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT UnmarshallFunctionCall(QORITyxFunction*, const _SEQUENCE_octet&, QORILinkableObject*,
                                                 QORITyxFunctionCall_var&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT UnmarshallFunction(const _SEQUENCE_octet&, QORITyxFunction_var&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT GetExistingFunctionCall(QORBaseUnknown*, QORITyxFunction*, QORITyxFunctionCall_var&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT GetExistingFunctionCalls(QORBaseUnknown*, QORITyxFunction*,
                                                   QORListVal<QORITyxFunctionCall_var>&) override
    {
        return E_NOTIMPL;
    }
};

/// A proxy that is its own value.
class QORTyxProxyAdapter : public QORITyxProxy {
    QOR_CLASS(QORTyxProxyAdapter, QORITyxProxy);

public:
    int GetFactoryID() override { return kNoFactoryIndex; }
    [[nodiscard]] HRESULT GetProxyValue(QORITyxFunction* function, QORBaseUnknown_var& value) override;
    [[nodiscard]] HRESULT GetProxyValue(QORITyxFunction* function, QORITyxProxySpecifications* specifications,
                                        QORBaseUnknown_var& value) override;
    [[nodiscard]] HRESULT Copy(QORITyxProxy_var&) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT GetProxyStream(_SEQUENCE_octet&) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT MarshallProxy(_SEQUENCE_octet&) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT OnEvent(int) override { return E_NOTIMPL; }

    /// Called by the library whenever it hands the value out.
    void SetComponent(const QORComponentId& component) { m_component = component; }

protected:
    /// The component of the real target, with a reference; E_FAIL when it is unknown or not in session.
    [[nodiscard]] HRESULT GetComponent(QORIPLMComponent*& component) const;

private:
    QORComponentId m_component;
};

class QORTyxProxyFactoryAdapter : public QORITyxProxyFactory {
    QOR_CLASS(QORTyxProxyFactoryAdapter, QORITyxProxyFactory);

public:
    [[nodiscard]] HRESULT CreateProxy(QORBaseUnknown*, QORITyxProxySpecifications*, QORITyxProxy_var&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT UnmarshallProxy(const _SEQUENCE_octet&, QORITyxProxySpecifications*,
                                          QORITyxProxy_var&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT UnmarshallProxySpecifications(const _SEQUENCE_octet&,
                                                        QORITyxProxySpecifications_var&) override
    {
        return E_NOTIMPL;
    }
};

class QORTyxProxySpecificationsAdapter : public QORITyxProxySpecifications {
    QOR_CLASS(QORTyxProxySpecificationsAdapter, QORITyxProxySpecifications);

public:
    int GetFactoryID() override { return kNoFactoryIndex; }
    [[nodiscard]] HRESULT MarshallProxySpecifications(_SEQUENCE_octet&) override { return E_NOTIMPL; }
};

/// The scope of a representation reference, for a derived class that stands for one. Both operations refuse a list
/// that is not empty with E_INVALIDARG, and answer E_FAIL when the object has no component id.
class QORTyxRepRefScopeBaseEntityAdapter : public QORIPLMScopeBaseEntity {
    QOR_CLASS(QORTyxRepRefScopeBaseEntityAdapter, QORIPLMScopeBaseEntity);

public:
    /// The outermost components that the relations of the representation point at, each with a reference, in the
    /// reverse of the order in which they are found.
    [[nodiscard]] HRESULT GetPointedBaseEntities(QORListPtr<QORIPLMScopeBaseEntity>& entities) override;
    /// The representation itself.
    [[nodiscard]] HRESULT GetExposedScopeSubpart(QORListValQORComponentId& components) override;

private:
    [[nodiscard]] HRESULT GetRepresentation(QORComponentId& representation) const;
};

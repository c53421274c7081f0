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
    HRESULT MarshallFunction(_SEQUENCE_octet&) const override { return E_NOTIMPL; }
};

class QORTyxFunctionCallAdapter : public QORITyxFunctionCall {
    QOR_CLASS(QORTyxFunctionCallAdapter, QORITyxFunctionCall);

public:
    HRESULT ComputeFunctionResult(QORIBindParameters*, QORILinkableObject*, QORBaseUnknown_var&, QORError**) override
    {
        return E_NOTIMPL;
    }
    HRESULT Copy(QORITyxFunctionCall_var&) override { return E_NOTIMPL; }
    int GetFactoryID() override { return kNoFactoryIndex; }
    HRESULT GetFunction(QORITyxFunction_var&) override { return E_NOTIMPL; }
    HRESULT MarshallArgument(_SEQUENCE_octet&) override { return E_NOTIMPL; }
    HRESULT GetUpdateStamp(QORILinkableObject*, int&) override { return E_NOTIMPL; }
    /// What `GetUpdateStamp` gives.
    HRESULT GetSynchroStamp(QORILinkableObject* staticTarget, QORQuvAny& version, QORQuvAny& stamp) override;
    HRESULT GetLinkableTarget(QORILinkableObjectV2_var&) override { return E_NOTIMPL; }
};

class QORTyxFunctionCallFactoryAdapter : public QORITyxFunctionCallFactory {
    QOR_CLASS(QORTyxFunctionCallFactoryAdapter, QORITyxFunctionCallFactory);

public:
    HRESULT CreateFunctionCall(QORBaseUnknown*, QORITyxFunction*, QORITyxFunctionCall_var&,
                               QORILinkableObject_var&) override
    {
        return E_NOTIMPL;
    }
    HRESULT UnmarshallFunctionCall(QORITyxFunction*, const _SEQUENCE_octet&, QORILinkableObject*,
                                   QORITyxFunctionCall_var&) override
    {
        return E_NOTIMPL;
    }
    HRESULT UnmarshallFunction(const _SEQUENCE_octet&, QORITyxFunction_var&) override { return E_NOTIMPL; }
    HRESULT GetExistingFunctionCall(QORBaseUnknown*, QORITyxFunction*, QORITyxFunctionCall_var&) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetExistingFunctionCalls(QORBaseUnknown*, QORITyxFunction*, QORListVal<QORITyxFunctionCall_var>&) override
    {
        return E_NOTIMPL;
    }
};

/// A proxy that is its own value.
class QORTyxProxyAdapter : public QORITyxProxy {
    QOR_CLASS(QORTyxProxyAdapter, QORITyxProxy);

public:
    int GetFactoryID() override { return kNoFactoryIndex; }
    HRESULT GetProxyValue(QORITyxFunction* function, QORBaseUnknown_var& value) override;
    HRESULT GetProxyValue(QORITyxFunction* function, QORITyxProxySpecifications* specifications,
                          QORBaseUnknown_var& value) override;
    HRESULT Copy(QORITyxProxy_var&) override { return E_NOTIMPL; }
    HRESULT GetProxyStream(_SEQUENCE_octet&) override { return E_NOTIMPL; }
    HRESULT MarshallProxy(_SEQUENCE_octet&) override { return E_NOTIMPL; }
    HRESULT OnEvent(int) override { return E_NOTIMPL; }

    /// Called by the library whenever it hands the value out.
    void SetComponent(const QORComponentId& component) { m_component = component; }

protected:
    /// The component of the real target, with a reference; E_FAIL when it is unknown or not in session.
    HRESULT GetComponent(QORIPLMComponent*& component) const;

private:
    QORComponentId m_component;
};

class QORTyxProxyFactoryAdapter : public QORITyxProxyFactory {
    QOR_CLASS(QORTyxProxyFactoryAdapter, QORITyxProxyFactory);

public:
    HRESULT CreateProxy(QORBaseUnknown*, QORITyxProxySpecifications*, QORITyxProxy_var&) override { return E_NOTIMPL; }
    HRESULT UnmarshallProxy(const _SEQUENCE_octet&, QORITyxProxySpecifications*, QORITyxProxy_var&) override
    {
        return E_NOTIMPL;
    }
    HRESULT UnmarshallProxySpecifications(const _SEQUENCE_octet&, QORITyxProxySpecifications_var&) override
    {
        return E_NOTIMPL;
    }
};

class QORTyxProxySpecificationsAdapter : public QORITyxProxySpecifications {
    QOR_CLASS(QORTyxProxySpecificationsAdapter, QORITyxProxySpecifications);

public:
    int GetFactoryID() override { return kNoFactoryIndex; }
    HRESULT MarshallProxySpecifications(_SEQUENCE_octet&) override { return E_NOTIMPL; }
};

/// The scope of a representation reference, for a derived class that stands for one. Both operations refuse a list
/// that is not empty with E_INVALIDARG, and answer E_FAIL when the object has no component id.
class QORTyxRepRefScopeBaseEntityAdapter : public QORIPLMScopeBaseEntity {
    QOR_CLASS(QORTyxRepRefScopeBaseEntityAdapter, QORIPLMScopeBaseEntity);

public:
    /// The outermost components that the relations of the representation point at, each with a reference, in the
    /// reverse of the order in which they are found.
    HRESULT GetPointedBaseEntities(QORListPtr<QORIPLMScopeBaseEntity>& entities) override;
    /// The representation itself.
    HRESULT GetExposedScopeSubpart(QORListValQORComponentId& components) override;

private:
    HRESULT GetRepresentation(QORComponentId& representation) const;
};

#pragma once

// What an application implements so that a link keeps a stand-in for a target that cannot be reached.

#include "varnholt/naming/functions/QORITyxFunction.h"

QOR_HANDLE(QORITyxProxy);
QOR_HANDLE(QORITyxProxyFactory);
QOR_HANDLE(QORITyxProxySpecifications);

/// Says how a proxy is made.
class QORITyxProxySpecifications : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxProxySpecifications, QORBaseUnknown);

public:
    virtual int GetFactoryID() = 0;
    [[nodiscard]] virtual HRESULT MarshallProxySpecifications(_SEQUENCE_octet& octets) = 0;
};

/// A frozen stand-in for a real target, saved with the link.
class QORITyxProxy : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxProxy, QORBaseUnknown);

public:
    virtual int GetFactoryID() = 0;
    /// The function and the specifications may be null.
    [[nodiscard]] virtual HRESULT GetProxyValue(QORITyxFunction* function, QORBaseUnknown_var& value) = 0;
    [[nodiscard]] virtual HRESULT GetProxyValue(QORITyxFunction* function, QORITyxProxySpecifications* specifications,
                                                QORBaseUnknown_var& value) = 0;
    [[nodiscard]] virtual HRESULT Copy(QORITyxProxy_var& copy) = 0;
    [[nodiscard]] virtual HRESULT GetProxyStream(_SEQUENCE_octet& octets) = 0;
    [[nodiscard]] virtual HRESULT MarshallProxy(_SEQUENCE_octet& octets) = 0;
    /// For the application's own events; the library sends none.
    [[nodiscard]] virtual HRESULT OnEvent(int event) = 0;
};

/// Makes and rebuilds the proxies of one factory index.
class QORITyxProxyFactory : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxProxyFactory, QORBaseUnknown);

public:
    /// S_FALSE when this target needs no proxy.
    [[nodiscard]] virtual HRESULT CreateProxy(QORBaseUnknown* realTarget, QORITyxProxySpecifications* specifications,
                                              QORITyxProxy_var& proxy) = 0;
    [[nodiscard]] virtual HRESULT UnmarshallProxy(const _SEQUENCE_octet& octets,
                                                  QORITyxProxySpecifications* specifications,
                                                  QORITyxProxy_var& proxy) = 0;
    [[nodiscard]] virtual HRESULT UnmarshallProxySpecifications(const _SEQUENCE_octet& octets,
                                                                QORITyxProxySpecifications_var& specifications) = 0;
};

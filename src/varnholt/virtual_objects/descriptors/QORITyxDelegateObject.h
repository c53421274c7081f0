#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

QOR_HANDLE(QORITyxDelegateObject);

/// Answered by an object that only stands in for another.
class QORITyxDelegateObject : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxDelegateObject, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetDelegatedObject(QORBaseUnknown_var& object) = 0;

    /// What `object` stands in for, or else `object` itself.
    static QORBaseUnknown_var Unwrap(const QORBaseUnknown_var& object)
    {
        QORBaseUnknown_var delegated;
        const QORITyxDelegateObject_var delegate(object);
        return delegate && SUCCEEDED(delegate->GetDelegatedObject(delegated)) && delegated ? delegated : object;
    }
};

#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

class QORUnicodeString;

/// Tells the user who holds a roots bag, and how to make it let go.
class QORITyxLifeCycleOwnerNLSInfo : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxLifeCycleOwnerNLSInfo, QORBaseUnknown, "7CFFDC40-28A3-41FC-A58B-72DF1BF5B13F");

public:
    [[nodiscard]] virtual HRESULT GetName(QORUnicodeString& name) = 0;
    [[nodiscard]] virtual HRESULT GetClosureMethod(QORUnicodeString& method) = 0;
};
QOR_HANDLE(QORITyxLifeCycleOwnerNLSInfo);

/// The base of implementations: it fills nothing.
class QORTyxLifeCycleOwnerNLSAdapter : public QORITyxLifeCycleOwnerNLSInfo {
    QOR_CLASS(QORTyxLifeCycleOwnerNLSAdapter, QORITyxLifeCycleOwnerNLSInfo);

public:
    [[nodiscard]] HRESULT GetName(QORUnicodeString&) override { return S_OK; }
    [[nodiscard]] HRESULT GetClosureMethod(QORUnicodeString&) override { return S_OK; }
};

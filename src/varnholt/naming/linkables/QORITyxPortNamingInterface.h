#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

class QORUnicodeString;

/// The functional names by which ports stay recognisable from one version of their owner to the next.
class QORITyxPortNamingInterface : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxPortNamingInterface, QORBaseUnknown, "95BFD3D7-713D-4F6B-9132-0ECDABAB8FD0");

public:
    /// Answered by a port.
    [[nodiscard]] virtual HRESULT GetFunctionalName(QORUnicodeString& name) = 0;
    /// Answered by the reference that owns ports.
    [[nodiscard]] virtual HRESULT FindPortByName(const QORUnicodeString& name, QORBaseUnknown_var& port) = 0;
};
QOR_HANDLE(QORITyxPortNamingInterface);

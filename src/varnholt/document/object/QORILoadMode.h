#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

class QORUnicodeString;

/// A document whose modeler decides which of its containers each loading mode needs.
class QORILoadMode : public QORBaseUnknown {
    QOR_INTERFACE(QORILoadMode, QORBaseUnknown);

public:
    /// Loads what "LightBRepMode", "FullEditMode" or the loading mode of that name needs. The library passes no flags.
    [[nodiscard]] virtual HRESULT ChangeLoadMode(const QORUnicodeString& mode, int flags = 0) = 0;
};
QOR_HANDLE(QORILoadMode);
QOR_TIE(QORILoadMode, ChangeLoadMode);

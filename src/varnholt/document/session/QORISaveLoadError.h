#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

class QORSaveLoadError;

/// The error that makes the running save or load a failure. The session answers it.
class QORISaveLoadError : public QORBaseUnknown {
    QOR_INTERFACE(QORISaveLoadError, QORBaseUnknown);

public:
    /// Takes over the caller's reference and hands the error to the incident collector. The first error stays, unless
    /// it is a warning and the new one is not. Null clears it.
    virtual void SetSaveLoadError(QORSaveLoadError* error) = 0;
    /// No reference is added.
    virtual QORSaveLoadError* GetSaveLoadError() = 0;
};
QOR_HANDLE(QORISaveLoadError);

#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

/// Tells that a synchronisation, not the user, modified a document. All give E_FAIL on a removed document.
class QORIModifiedBySynchro : public QORBaseUnknown {
    QOR_INTERFACE(QORIModifiedBySynchro, QORBaseUnknown);

public:
    /// S_FALSE when the mark was set already.
    [[nodiscard]] virtual HRESULT SetModifiedBySynchro() = 0;
    /// S_FALSE when the mark was not set.
    [[nodiscard]] virtual HRESULT ResetModifiedBySynchro() = 0;
    /// S_OK when the mark is set and the document is not a catalog, else E_FAIL.
    [[nodiscard]] virtual HRESULT IsModifiedBySynchro() = 0;
};
QOR_HANDLE(QORIModifiedBySynchro);
QOR_TIE(QORIModifiedBySynchro, SetModifiedBySynchro, ResetModifiedBySynchro, IsModifiedBySynchro);

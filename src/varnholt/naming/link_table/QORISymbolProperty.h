#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

class QORIDocId;
class QORUnicodeString;

QOR_HANDLE(QORISymbolProperty);

/// One entry of a link table: a pointed root.
class QORISymbolProperty : public QORBaseUnknown {
    QOR_INTERFACE(QORISymbolProperty, QORBaseUnknown);

public:
    /// Withdrawn: E_NOTIMPL.
    [[nodiscard]] virtual HRESULT GetPointedFileName(QORUnicodeString& fileName) = 0;
    /// The complete name of the root.
    [[nodiscard]] virtual HRESULT GetName_B(_SEQUENCE_octet& name) = 0;
    virtual _SEQUENCE_octet GetName_B() = 0;
    /// Withdrawn: empty.
    virtual _SEQUENCE_octet GetStoredName_B() = 0;
    /// Not 0 when the pointed document is saved with the pointing one.
    virtual int NeedToSavePointed() = 0;
    /// Keep the pointed document or virtual object in session. E_FAIL when it is not there.
    [[nodiscard]] virtual HRESULT AddRefForLock() = 0;
    [[nodiscard]] virtual HRESULT ReleaseForLock() = 0;
    /// With a reference for the caller. S_FALSE when the document was sought and not found.
    [[nodiscard]] virtual HRESULT GetPointedDocId(QORIDocId** docId) = 0;
};

#pragma once

#include "varnholt/platform/object/Result.h"

class QORBaseUnknown;
class QORComponentId;
class QORDocument;
class QORQuvKeyValueBlock;
class QORUnicodeString;

/// Representations that are made for an earlier release of the same generation.
class QORTyxRepRefInitServicesForVALDRIV {
public:
    QORTyxRepRefInitServicesForVALDRIV() = delete;

    /// Gives a new component an authoring document of the type "Latetype" for the release "PivotSoftLevel", which lies
    /// between 214 and the one before the running release. E_INVALIDARG for any parameter that is refused.
    [[nodiscard]] static HRESULT InitPivotRepRef(const QORComponentId& component,
                                                 const QORQuvKeyValueBlock& parameters);
    [[nodiscard]] static HRESULT InitPivotRepRef(const QORBaseUnknown* repRef, const QORQuvKeyValueBlock& parameters);

    static bool isDocumentDowngraded(const QORDocument& document);
    static bool isDocumentDowngraded(const QORDocument& document, QORUnicodeString& minimalVersion,
                                     QORUnicodeString& originLevel);
};

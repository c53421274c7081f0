#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Answered by a document that has work to do once the import that made it is over.
class QORITyxDocFinalizeImport : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxDocFinalizeImport, QORBaseUnknown, "1F9D20D5-343F-42FC-8183-0A7281C116B6");

public:
    [[nodiscard]] virtual HRESULT FinalizeImport() = 0;
};
QOR_HANDLE(QORITyxDocFinalizeImport);

class QORTyxRepRefServicesRestrictedAccess {
public:
    /// Tells each loaded document of the rep-ref. Always S_OK.
    [[nodiscard]] static HRESULT FinalizeImport(QORBaseUnknown* repRef);
};

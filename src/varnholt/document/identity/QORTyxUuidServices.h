#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/object/Result.h"

class QORDocument;
class QORUuid;

class QORTyxUuidServices : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// Changes the uuid under which the document's root container is recorded when it is saved.
    /// E_FAIL for a removed document or a null pointer.
    [[nodiscard]] HRESULT ChangeDocumentUUID(QORDocument& document, const QORUuid* uuid);
};

#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/Result.h"

class QORComponentId;

/// The PLM operation and the import that are running in the session. QORTyxSessionPrivateData gives the setters' rules.
class QORTyxPLMPersistService : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    [[nodiscard]] HRESULT GetPLMPersistContext(QORPLMActiveContext& context) const;
    [[nodiscard]] HRESULT SetPLMPersistContext(QORPLMActiveContext context,
                                               const QORListVal<QORComponentId>* components = nullptr);
    [[nodiscard]] HRESULT GetPLMImportContext(QORPLMImportContext& context) const;
    [[nodiscard]] HRESULT SetPLMImportContext(QORPLMImportContext context);
};

#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/object/Result.h"

class QORBaseUnknown;
class QORDocument;
class QORPLMSDProperties;

/// What a repository needs to go between rep-refs and their documents.
class QORTyxRepRefSessionService : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// Makes the "QORData" document of a rep-ref that does not exist yet, and the properties of the only SD that will
    /// accept it. The session owns the document.
    [[nodiscard]] HRESULT CreateQORDataDocumentAndComputeSDProperties(QORPLMSDProperties& properties,
                                                                      QORDocument*& document);

    /// With a reference for the caller. E_FAIL for a document without SD.
    [[nodiscard]] HRESULT GetRepRefForDocument(QORDocument& document, QORBaseUnknown*& repRef);
    /// The same, lent; null when there is none. Asks nothing of the session.
    static QORBaseUnknown* FindRepRefForDocument(const QORDocument& document);
};

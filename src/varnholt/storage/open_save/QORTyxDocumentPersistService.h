#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/object/Result.h"

class QORComponentId;
class QORDocument;
class QORHovURLConnection;
class QORHovUrl;
class QORIDocId;
class QORILockBytes2;
class QORUuid;

/// A document that is still stored in the older format is written in it by copying its bytes. An application that can
/// bring such a copy up to date registers this function (see QORSetFunction); without it the write gives E_NOTIMPL.
using QORTyxCompleteTova1Copy = HRESULT(QORDocument* document, QORILockBytes2* copy);
inline constexpr char kQORTyxTova1CopyLibrary[] = "QORTyxTova1Copy";
inline constexpr char kQORTyxTova1CopyFunction[] = "CompleteCopy";

/// Reads a document from a connection of the vault, or writes it there, by the road that its type needs. The document
/// is then plugged on a copy of the connection.
class QORTyxDocumentPersistService : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// S_FALSE with the document that is in session already. A failure leaves `document` as it was. `notInSession` is
    /// the caller's promise that spares the look-up.
    [[nodiscard]] HRESULT
    OpenDocumentFromComponentIdDocIdAndUrlConnection(QORDocument*& document, const QORComponentId& componentId,
                                                     QORIDocId& id, const QORHovURLConnection& connection,
                                                     bool rawFile = true, bool notInSession = false);
    /// The same; E_FAIL when no connection can be opened on the address.
    [[nodiscard]] HRESULT OpenDocumentFromComponentIdDocIdAndUrl(QORDocument*& document,
                                                                 const QORComponentId& componentId, QORIDocId& id,
                                                                 const QORHovUrl& url, bool rawFile = true);

    [[nodiscard]] HRESULT StreamDocumentToUrlConnection(QORDocument* document, QORHovURLConnection* connection,
                                                        const QORUuid* transaction = nullptr);
    /// Writes the link table in its older form, and marks the document saved.
    [[nodiscard]] HRESULT StreamDocumentToUrlConnectionWithTova1Format(QORDocument* document,
                                                                       QORHovURLConnection* connection);
};

#pragma once

#include "varnholt/platform/object/Result.h"

class QORDocument;
class QORIDocId;
class QORTyxDocumentSD;

/// Hands a document to the descriptor that is opening it, before the document is read. One opening runs at a time.
class QORTyxStreamDescriptorOpenMediator {
public:
    static void BeginOpen(QORTyxDocumentSD* descriptor, QORIDocId* documentId);
    static void EndOpen();
    /// S_FALSE when no opening is under way, E_INVALIDARG when it is that of another identifier.
    [[nodiscard]] static HRESULT AttachOpenedDocument(QORIDocId* documentId, QORDocument* document);
};

#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

#include <memory>

class QORBaseUnknown;
class QORDocument;
class QORHovURLConnection;
class QORTyxDocumentSD;
class QORUnicodeString;

/// A short-lived view of what links and persistence need of a document, which must not have been removed.
class QORTyxWDoc {
public:
    explicit QORTyxWDoc(const QORDocument& document);

    const QORUnicodeString& GetDocLinkableId() const;
    const _SEQUENCE_octet& GetDocLinkableName() const;

    /// The stream descriptor that the document was read from. Null for a null or removed document too.
    static QORTyxDocumentSD* GetDocumentSD(const QORDocument* document);
    static QORBaseUnknown* GetDocumentSDAsBU(const QORDocument* document);
    /// S_OK when there is one, else E_FAIL.
    [[nodiscard]] static HRESULT IsThereASDAssociateWithThisDocument(const QORDocument* document);

    /// The connection is that of the stream descriptor when there is one, else the document's own. This gives a copy.
    std::unique_ptr<QORHovURLConnection> GetURLConnection() const;
    [[nodiscard]] HRESULT PlugURLConnection(const QORHovURLConnection& connection);
    [[nodiscard]] HRESULT UnPlugURLConnection(bool release = true);

    bool IsACatalog() const;

    /// The mark with which the life cycle announces a removal, before the removal sequence starts.
    void SetAsUnderRemove();
    bool IsUnderRemove() const;

private:
    const QORDocument& m_document;
};

/// Reads the connection of a document without being able to change it.
class QORTyxWDocStreamAccess {
public:
    explicit QORTyxWDocStreamAccess(const QORDocument& document)
        : m_document(document)
    {
    }

    std::unique_ptr<QORHovURLConnection> GetURLConnection() const;

private:
    const QORDocument& m_document;
};

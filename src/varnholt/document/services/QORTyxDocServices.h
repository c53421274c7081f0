#pragma once

#include "varnholt/platform/object/Result.h"

class QORDocument;
class QORIDocId;
class QORIProperty;
class QORUnicodeString;

/// The library's own services on a document.
class QORTyxDocServices {
public:
    /// For tables keyed by document: -1, 0 or 1, and a hash.
    static int CompareOnAddr(const QORDocument* first, const QORDocument* second);
    static unsigned ComputeHashKeyOnAddr(const QORDocument* document);

    /// Whether the life cycle has announced the document's removal: 1 or 0.
    [[nodiscard]] static HRESULT IsDocInRemoveTransaction(QORDocument& document, unsigned char& underRemove);

    /// 1 when the document was never saved, or last saved by a release whose documents must be saved again; else 0.
    [[nodiscard]] static HRESULT QORTyxGetDocumentReleaseSet(QORDocument& document, unsigned char& releaseSet);

    /// Lets a document whose containers are not all loaded go on reading its present file while it is saved.
    [[nodiscard]] static HRESULT PlugUrlAndILockBytesOnDocument(QORDocument& document);
};

enum class QORTyxDocDirtyStatus { NotModified = 0, ModifiedBySynchro = 1, Modified = 3 };

[[nodiscard]] HRESULT QORGetDocumentDirtyStatus(QORDocument& document, QORTyxDocDirtyStatus& status);

/// S_OK when no container is left to load, else E_FAIL.
[[nodiscard]] HRESULT QORIsDocumentGloballyLoaded(QORDocument* document);

/// A property set, with a reference: that of the document when it is in the session, else that of its file.
[[nodiscard]] HRESULT QORGetDocumentPropertySet(QORIDocId* id, const QORUnicodeString& name, QORIProperty** set);

/// S_OK when the document points at the clipboard's document, else E_FAIL.
[[nodiscard]] HRESULT QORCheckLinksToClipBoard(const QORDocument* document);

/// Lets the document's broken links be tried again.
[[nodiscard]] HRESULT QORResetDocumentBrokenLinks(QORDocument* document);

enum class QORDocumentOperation { GoesAway = 1, LinksChanged = 2 };

/// Drops the relations between documents that no counted link supports any more.
[[nodiscard]] HRESULT ProcessAfterOperation(QORDocument* document, QORDocumentOperation operation);

#pragma once

#include "varnholt/platform/object/Result.h"

class QORComponentId;
class QORDocument;
class QORIDocId;
class QORILockBytes;
class QORILockBytes2;
class QORSession;
class QORUnicodeString;

/// Turns stored bytes into a document in session, which the session owns. A document whose reading fails is unloaded
/// again, and the incident collector is told why.
class QORTyxPrivateLoadPersistServices {
public:
    /// From a file. `id` may be null and `type` empty. S_FALSE with the file's document when it is in session already.
    [[nodiscard]] static HRESULT Open(QORIDocId* id, const QORUnicodeString& path, QORDocument*& document,
                                      const QORUnicodeString& type, bool readOnly);
    /// From a file of the vault, without looking in the session. A failed document that could not be unloaded stays
    /// in `document`, here and in the next two.
    [[nodiscard]] static HRESULT OpenHov(QORIDocId* id, const QORUnicodeString& path, QORDocument*& document,
                                         const QORUnicodeString& type);
    /// A document of a foreign format, which finds its own content.
    [[nodiscard]] static HRESULT OpenNonZYREXDocument(QORIDocId& id, QORDocument*& document);
    /// A document that reads itself through QORITyxStreamDescriptorPersistent.
    [[nodiscard]] static HRESULT UnstreamDocumentFromILB2(QORILockBytes2* lockBytes, QORIDocId* id,
                                                          QORDocument*& document);
    /// From a document file in lock bytes. `document` is null after a failure.
    [[nodiscard]] static HRESULT OpenFromILockBytes2(QORILockBytes2* lockBytes, const QORComponentId& componentId,
                                                     QORIDocId& id, QORDocument*& document);

    /// The type to open a file with: `explicitType` when that is known, else what the file's header or extension says.
    /// S_FALSE may come with the type of a file that is no compound file.
    [[nodiscard]] static HRESULT RetrieveDocumentType(const QORUnicodeString& path,
                                                      const QORUnicodeString& explicitType, QORUnicodeString& type,
                                                      QORILockBytes* lockBytes = nullptr);

    /// The two steps of every opener, on a new document that the caller has locked. The first reads from the lock bytes
    /// when there is no path. After a failure `document` is null when it was unloaded, which has ended the lock;
    /// otherwise the lock is still the caller's.
    [[nodiscard]] static HRESULT UnstreamDocument(QORDocument*& document, QORIDocId* id, QORILockBytes2* lockBytes,
                                                  QORSession& session, const QORUnicodeString* path);
    [[nodiscard]] static HRESULT InitializeDocument(QORDocument*& document);
    /// Unloads an opened document whose open failed after it was read, as a document that could not be read is. It
    /// becomes null when that worked.
    static void TakeBackOpened(QORDocument*& document);
};

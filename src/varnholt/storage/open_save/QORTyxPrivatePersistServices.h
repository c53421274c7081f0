#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

class QORDocument;
class QORIDocId;
class QORILockBytes;
class QORUnicodeString;

/// Tells the kinds of document apart, and completes partly loaded ones. The predicates answer S_OK for yes, S_FALSE
/// for no and E_FAIL for a null or empty argument: compare with S_OK.
class QORTyxPrivatePersistServices {
public:
    /// A native document of the older generation: a kind of "QORFeatureDocument".
    [[nodiscard]] static HRESULT IsGubDocument(const QORDocument* document);
    [[nodiscard]] static HRESULT IsFeatureDocumentType(const QORUnicodeString& type);
    /// The same answer, under the name by which the link and relation layers ask.
    [[nodiscard]] static HRESULT IsNotFeatureDocumentType(const QORUnicodeString& type)
    {
        return IsFeatureDocumentType(type);
    }
    /// A type declared for a foreign file format. It must not be empty.
    [[nodiscard]] static HRESULT IsNonZYREXDocumentType(const QORUnicodeString& type);
    [[nodiscard]] static HRESULT IsNonZYREXDocument(QORIDocId* id);
    [[nodiscard]] static HRESULT IsNonZYREXDocument(const QORDocument* document);

    /// With the first feature container of a document, loads all the others, once. `aboutToLoad` is 1 before that
    /// container is loaded and 0 after. S_FALSE when nothing was loaded.
    [[nodiscard]] static HRESULT CompleteGlobalLoad(QORDocument* document, int aboutToLoad);
    [[nodiscard]] static HRESULT LoadRemainingContainers(QORDocument* document, bool featureOnly);
    [[nodiscard]] static HRESULT SwitchToGloballyLoaded(QORDocument* document);

    /// Where the stored form of the document lies: the lock bytes of its vault connection, else its own, else null.
    static QORRef<QORILockBytes> GetStoredLockBytes(QORDocument& document);
};

#pragma once

#include "varnholt/document/session/QORTyxDocumentTransaction.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

class GubTyxSession;
class QORDocument;
class QORIDocDescriptor;
class QORIDocId;

/// Names a document whatever its folder: "File://Part1.QORPart.QORPart".
class GubTyxServices {
public:
    [[nodiscard]] HRESULT GetURLIdentifier(QORIDocId* id, QORUnicodeString& url) const;
    [[nodiscard]] HRESULT GetURLIdentifier(QORDocument* document, QORUnicodeString& url) const;
    /// What follows the last backslash, or else the last slash. S_FALSE for an empty path.
    [[nodiscard]] HRESULT RetrieveFileNameFromFilePath(const QORUnicodeString& path, QORUnicodeString& name) const;
};

/// Remembers which pointed documents the search order found, and which it did not.
class GubTyxCacheDataSession {
public:
    enum class Lookup { Found = 0, KnownMissing = 1, Unknown = 2, Failed = 3 };

    explicit GubTyxCacheDataSession(GubTyxSession& session);
    ~GubTyxCacheDataSession();

    /// A descriptor that is found comes with a reference.
    Lookup RetrieveInCache(QORIDocId* id, QORIDocDescriptor** descriptor) const;
    /// Registers the outcome Found, with its descriptor, or KnownMissing. S_FALSE when a descriptor was there already.
    [[nodiscard]] HRESULT RegisterInCache(QORIDocId* id, Lookup outcome, QORIDocDescriptor* descriptor);
    [[nodiscard]] HRESULT RemoveDocument(QORDocument* document);
    [[nodiscard]] HRESULT RemoveDocId(QORIDocId* id);
    [[nodiscard]] HRESULT ClearData();

private:
    template <class Document>
    [[nodiscard]] HRESULT Remove(Document* document);

    GubTyxSession& m_session;
    std::unordered_map<QORUnicodeString, QORRef<QORIDocDescriptor>> m_descriptors;
    std::unordered_set<QORUnicodeString> m_missing;
};

/// The transaction records of some documents. It holds a reference on each document.
class QORTyxTransaction {
public:
    QORTyxTransaction();
    ~QORTyxTransaction();

    /// E_FAIL when the document is there already.
    [[nodiscard]] HRESULT AddDocument(QORDocument& document);
    /// Null when the document was not added.
    QORTyxDocumentTransaction* FindDocumentTransaction(const QORDocument& document) const;

private:
    struct Entry {
        QORRef<QORDocument> document;
        QORRef<QORTyxDocumentTransaction> record;
    };

    std::unordered_map<const QORDocument*, Entry> m_entries;
};

/// Keeps the one transaction, whose identifier is 0. Outputs must be null on entry, and carry no reference.
class GubTyxTransactionMgr {
public:
    static constexpr int kZeroTransaction = 0;

    [[nodiscard]] HRESULT CreateZeroTransaction();
    [[nodiscard]] HRESULT CloseZeroTransaction();
    [[nodiscard]] HRESULT AddDocumentToTransactionByIdentifier(int id, QORDocument* document);
    [[nodiscard]] HRESULT FindDocumentTransactionByIdentifierAndForDocument(int id, QORDocument* document,
                                                                            QORTyxDocumentTransaction*& record) const;
    /// S_OK and null while there is no transaction.
    [[nodiscard]] HRESULT FindTransactionByIdentifier(int id, QORTyxTransaction*& transaction) const;

private:
    std::unique_ptr<QORTyxTransaction> m_zeroTransaction;
};

/// The services inherited from the older product generation. There is one, from its first use to the session's end.
class GubTyxSession {
public:
    /// The name selects nothing.
    static GubTyxSession* GetSession(const char* name = "Default");
    static void close_Session(const char* name = "Default");

    GubTyxSession() = default;
    /// Copies the switches; each object keeps its own parts.
    GubTyxSession& operator=(const GubTyxSession& other);

    GubTyxCacheDataSession* GetCacheDataSession() { return &m_cache; }
    GubTyxServices* GetServices() { return &m_services; }
    GubTyxTransactionMgr* GetTransactionMgr() { return &m_transactions; }

    /// 1 when the feature is active, else 0. One that depends on the environment variable of its name is read once by
    /// each object.
    unsigned char isFeatureActive(const char* name);

    /// 1 on a new object; each toggle turns 1 into 0 and anything else into 1.
    unsigned char BindSequenceBeforeLinkCreation() const { return m_bindSequenceBeforeLinkCreation; }
    void ToggleLinkCreationBehavior() { m_bindSequenceBeforeLinkCreation = m_bindSequenceBeforeLinkCreation ? 0 : 1; }

private:
    GubTyxCacheDataSession m_cache{*this};
    GubTyxServices m_services;
    GubTyxTransactionMgr m_transactions;
    std::array<std::optional<bool>, 4> m_switches;
    unsigned char m_bindSequenceBeforeLinkCreation = 1;
};

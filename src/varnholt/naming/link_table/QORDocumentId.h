#pragma once

#include "varnholt/document/object/QORDocumentIdInterfaces.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <optional>

class QORIDocEnvironment;
class QORLinkName;

/// The identity of a pointed document that is not attached: what its link name says of it.
class QORDocumentId : public QORDocumentIdInterfaces {
public:
    explicit QORDocumentId(QORIDocId* docId);
    /// A catalog is known by its file name alone.
    explicit QORDocumentId(const QORLinkName& name);
    QORDocumentId(_SHAREDSEQUENCE_octet environment, _SHAREDSEQUENCE_octet type, _SHAREDSEQUENCE_octet identifier);
    /// From a document-identifier sequence.
    explicit QORDocumentId(_SHAREDSEQUENCE_octet sequence);
    ~QORDocumentId() override;

    [[nodiscard]] HRESULT SetDocId(QORIDocId* docId) override;
    const QORUnicodeString& GetIdentifierKey() override;
    const _SEQUENCE_octet& GetDocIdSequence() override { return m_sequence; }
    [[nodiscard]] HRESULT GetDocId(QORIDocId** docId) override;
    [[nodiscard]] HRESULT GetIdentifier(QORUnicodeString& identifier) override;
    [[nodiscard]] HRESULT GetType(QORUnicodeString& type) override;
    QORDocument* GetDocument() override { return nullptr; }
    /// It takes one listener only.
    void SetListener(QORDocEntityListener* listener) override;
    void RemoveListener(QORDocEntityListener* listener) override;

private:
    void ReadSequence();

    _SEQUENCE_octet m_sequence;
    QORUnicodeString m_identifier;
    QORUnicodeString m_type;
    std::optional<QORUnicodeString> m_identifierKey;
    QORRef<QORIDocEnvironment> m_environment;
    QORDocEntityListener* m_listener = nullptr;
};

#pragma once

#include "varnholt/naming/names/QORLinkName.h"

#include <optional>

class QORIDocId;

/// Builds a name from another, which must outlive it: further down, or in another document.
class QORLinkNameHelper : public QORLinkName {
public:
    explicit QORLinkNameHelper(const QORLinkName& source);

    /// Appends one step to the relative name.
    QORLinkNameHelper& AddChild(_SHAREDSEQUENCE_octet step);
    /// Replaces the document part.
    QORLinkNameHelper& SetDocId(_SHAREDSEQUENCE_octet document);
    /// An identifier that gives no sequence clears `IsEverythingOk`.
    QORLinkNameHelper& SetDocId(QORIDocId* docId);

    _SHAREDSEQUENCE_octet GetUUID() const override { return m_source.GetUUID(); }
    QORLocatorDescriber& GetLD() const override { return m_source.GetLD(); }
    _SHAREDSEQUENCE_octet GetRn() const override;
    _SHAREDSEQUENCE_octet GetDocId() const override;
    _SHAREDSEQUENCE_octet GetAdd() const override { return m_source.GetAdd(); }
    _SHAREDSEQUENCE_octet OldDocType() const override;
    bool IsANewSequence() const override { return m_document || m_source.IsANewSequence(); }
    bool IsEverythingOk() const override { return m_isEverythingOk; }
    bool UUIDOK() const override { return m_source.UUIDOK(); }

private:
    const QORLinkName& m_source;
    std::optional<_SEQUENCE_octet> m_relativeName;
    std::optional<_SEQUENCE_octet> m_document;
    bool m_isEverythingOk;
};

#pragma once

#include "varnholt/base/reporting/QORTyxUnknown.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>

/// The pointing side of a link, for a report.
struct QORTyxPointingEntitySnapshot {
    static constexpr const char* kUnknown = "---";

    QORUnicodeString featureName = kUnknown;
    QORUnicodeString featureType = kUnknown;
    QORUnicodeString containerName = kUnknown;
    QORUnicodeString attributeName = kUnknown;
    std::uint32_t indexInList = 0;  ///< 0 when the attribute is no list.
    QORUnicodeString description;   ///< Shown in place of the rest with the switch LinkDoctor_Reuse_ZERKDescription.
};

/// The pointed side of a link, for a report.
class QORTyxPointedEntitySnapshot {
public:
    explicit QORTyxPointedEntitySnapshot(QORIDocId* documentId = nullptr)
        : m_documentId(documentId)
    {
    }

    /// `documentId`, null on entry, gets a reference. E_FAIL when the document is unknown.
    [[nodiscard]] HRESULT GetPointedDocId(QORIDocId*& documentId) const;

    QORUnicodeString featureName = QORTyxPointingEntitySnapshot::kUnknown;
    QORUnicodeString featureType = QORTyxPointingEntitySnapshot::kUnknown;
    QORUnicodeString containerName = QORTyxPointingEntitySnapshot::kUnknown;
    QORUnicodeString description;

private:
    QORRef<QORIDocId> m_documentId;
};

/// A modeler's frozen description of one link that leaves its document. Snapshots form a chain.
class QORTyxExternalLinkSnapshot : public QORTyxUnknown {
public:
    ~QORTyxExternalLinkSnapshot() override;
    const char* GetNameClass() const override { return "QORTyxExternalLinkSnapshot"; }

    /// Once only.
    void Next(QORTyxExternalLinkSnapshot* next);
    /// The next one, with a reference; null at the end.
    QORTyxExternalLinkSnapshot* operator++() { return QORRef(m_next).Detach(); }

    /// With a reference.
    [[nodiscard]] virtual HRESULT GetPointingDocId(QORIDocId*& documentId) const = 0;
    [[nodiscard]] virtual HRESULT GetPointingEntity(QORTyxPointingEntitySnapshot& pointing) const = 0;
    [[nodiscard]] virtual HRESULT GetPointedEntity(QORTyxPointedEntitySnapshot& pointed) const = 0;
    [[nodiscard]] virtual HRESULT GetContainerName(QORUnicodeString& name) const = 0;
    /// The modeler's kind of link, from 0 to 13.
    virtual int GetLinkType() const = 0;
    /// In the link table of the pointing document.
    virtual int GetSymbolIndex() const = 0;
    virtual bool CanBeIsolated() const = 0;
    [[nodiscard]] virtual HRESULT Isolate() = 0;

private:
    QORRef<QORTyxExternalLinkSnapshot> m_next;
};

/// Brought by the modeler that can list the external links of the session.
class QORITyxSpecExternalLinkSessionBrowser : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxSpecExternalLinkSessionBrowser, QORBaseUnknown);

public:
    /// The head of the chain, with a reference; null when there is no such link.
    [[nodiscard]] virtual HRESULT Browse(QORTyxExternalLinkSnapshot*& first) = 0;
};

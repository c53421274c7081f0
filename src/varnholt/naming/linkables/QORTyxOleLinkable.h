#pragma once

#include "varnholt/naming/linkables/QORLinkableObjectAdapter.h"

/// Stands for the file behind a linked OLE object, so that its document points at it like at any other target.
/// The locator "QORWin" makes one for each name that it is asked to resolve.
class QORTyxOleLinkable : public QORLinkableObjectAdapter {
    QOR_CLASS(QORTyxOleLinkable, QORLinkableObjectAdapter);

public:
    explicit QORTyxOleLinkable(const QORUnicodeString& path);

    /// Resolves the link name of a file; null when that fails.
    static QORRef<QORTyxOleLinkable> Bind(const QORUnicodeString& path);

    const QORUnicodeString& GetPath() const { return m_path; }
    /// The file's name without its folder, in lower case.
    const QORUnicodeString& GetFileName() const { return m_fileName; }
    const _SEQUENCE_octet& GetDocIdSequence() const { return m_docId; }

    QORBaseUnknown_var GetNamingContext(const char*) override { return nullptr; }
    void GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override;
    QORDocument* GetDocument() override { return nullptr; }
    _SEQUENCE_octet GetLocatorType() override;

private:
    QORUnicodeString m_path;
    QORUnicodeString m_fileName;
    _SEQUENCE_octet m_docId;
};

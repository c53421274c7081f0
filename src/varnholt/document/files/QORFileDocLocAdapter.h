#pragma once

#include "varnholt/document/identity/QORIDocLocator.h"

/// The base of the file locators that find a document by rewriting its path.
class QORFileDocLocAdapter : public QORBaseUnknown {
    QOR_CLASS(QORFileDocLocAdapter, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetName(QORUnicodeString& name);
    [[nodiscard]] virtual HRESULT RetrieveDocDescriptor(QORIDocId* pointed, QORIDocDescriptor** descriptor,
                                                        QORIDocId* pointing);
    /// The path at which the file is now; a failure when it is not found.
    [[nodiscard]] virtual HRESULT GetNewPath(const QORUnicodeString& path, const QORUnicodeString& type,
                                             QORUnicodeString& newPath);
};

/// Seeks a file that was stored under a "startup" folder in the same sub-folder of each folder of QORStartupPath.
class QORFileDocLocStartup : public QORFileDocLocAdapter {
    QOR_CLASS(QORFileDocLocStartup, QORFileDocLocAdapter);

public:
    QORFileDocLocStartup();

    [[nodiscard]] HRESULT GetName(QORUnicodeString& name) override;
    [[nodiscard]] HRESULT GetNewPath(const QORUnicodeString& path, const QORUnicodeString& type,
                                     QORUnicodeString& newPath) override;
};

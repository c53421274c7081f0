#pragma once

#include "varnholt/document/identity/QORIDocEnvironment.h"

#include <optional>

/// The "File" environment: documents stored as files. Its locators are the late types whose names begin with "File_".
class QORFileDocEnv : public QORIDocEnvironment {
    QOR_CLASS(QORFileDocEnv, QORIDocEnvironment);

public:
    [[nodiscard]] HRESULT GetName(QORUnicodeString& name) override;
    [[nodiscard]] HRESULT GetDocDisplayName(QORIDocId* docId, QORUnicodeString& name) override;
    [[nodiscard]] HRESULT GetDocLocators(QORListValQORBaseUnknown_var& locators) override;
    /// A catalog is identified by its file name alone, any other file by the path as it is given.
    [[nodiscard]] HRESULT RecoverDocId(const QORUnicodeString& path, const QORUnicodeString& type,
                                       QORIDocId** docId) override;
    [[nodiscard]] HRESULT RecoverDocDescriptor(QORIDocId* docId, QORIDocDescriptor** descriptor) override;
    /// E_FAIL: files need no registration.
    [[nodiscard]] HRESULT RegisterDoc(QORDocument* document, QORIDocId* docId) override;

    /// Drops the locators. Identifiers that outlive the session keep the rest alive.
    void remove(int mode);

private:
    bool HasMyName(QORIDocEnvironment& environment);

    std::optional<QORListValQORBaseUnknown_var> m_locators;
};

/// A new descriptor of the file, which the caller releases.
[[nodiscard]] HRESULT QORGetDocDescriptorFromStorageName(const QORUnicodeString& path, const QORUnicodeString& type,
                                                         QORIDocDescriptor** descriptor);

/// A message of the catalog "QORFileEnv".
QORUnicodeString QORGetNLSResourceFromKey(const char* key, const char* defaultText);

class QORTyxServicesForNORBI {
public:
    /// Gives the locator manager the file locators before its first search; S_FALSE when it has them already.
    [[nodiscard]] static HRESULT ForceActivationOfFileLocators();
};

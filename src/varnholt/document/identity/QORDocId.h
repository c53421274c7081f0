#pragma once

#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORComponentId;

/// A document identifier made of an environment, an identifier text and a type.
class QORDocId : public QORIDocId {
    QOR_CLASS(QORDocId, QORIDocId);

public:
    /// The environment is required. An empty type is taken from the identifier's file extension.
    QORDocId(QORIDocEnvironment* environment, const QORUnicodeString& identifier, const QORUnicodeString& type);
    QORDocId(const QORDocId& other);
    QORDocId& operator=(const QORDocId& other);
    ~QORDocId() override;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    [[nodiscard]] HRESULT GetDocEnvironment(QORIDocEnvironment** environment) override;
    [[nodiscard]] HRESULT GetIdentifier(QORUnicodeString& identifier) override;
    [[nodiscard]] HRESULT GetType(QORUnicodeString& type) override;

    /// Also drops what the locators have cached for the former text.
    [[nodiscard]] virtual HRESULT SetIdentifier(const QORUnicodeString& identifier);
    /// E_FAIL: only the identifiers of a repository stand for a component.
    [[nodiscard]] virtual HRESULT GetHandle(QORComponentId& component);
    [[nodiscard]] virtual HRESULT SetHandle(const QORComponentId& component);

private:
    QORRef<QORIDocEnvironment> m_environment;
    QORUnicodeString m_identifier;
    QORUnicodeString m_type;
};

/// The identifier of a catalog: its file name alone. The full path travels with it but takes part in no comparison.
class QORTyxCatalogDocId : public QORDocId {
    QOR_CLASS(QORTyxCatalogDocId, QORDocId);

public:
    QORTyxCatalogDocId(QORIDocEnvironment* environment, const QORUnicodeString& fileName, const QORUnicodeString& type,
                       const QORUnicodeString& fullPath);

    const QORUnicodeString& GetFullPath() const { return m_fullPath; }

private:
    QORUnicodeString m_fullPath;
};

/// The identifier of a pointing document, together with the name that the document had when its links were stored.
class QORDocIdPointingDoc : public QORIDocId {
    QOR_CLASS(QORDocIdPointingDoc, QORIDocId);

public:
    QORDocIdPointingDoc(const QORUnicodeString& name, QORIDocId* docId);

    [[nodiscard]] HRESULT GetDocEnvironment(QORIDocEnvironment** environment) override;
    [[nodiscard]] HRESULT GetIdentifier(QORUnicodeString& identifier) override;
    [[nodiscard]] HRESULT GetType(QORUnicodeString& type) override;

    /// The implementation of the wrapped identifier, without a reference.
    virtual QORBaseUnknown* GetDocIdImpl();
    const QORUnicodeString& GetName() const { return m_name; }

private:
    QORUnicodeString m_name;
    QORRef<QORIDocId> m_docId;
};

#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

class QORDocument;
class QORIDocDescriptor;
class QORIDocId;

/// The authority over one family of stored documents. It extends the late type that is its name: "File" for files.
class QORIDocEnvironment : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocEnvironment, QORBaseUnknown);

public:
    /// The name shown to a user. The name that identifies the environment is varnholt::LateTypeOf it.
    [[nodiscard]] virtual HRESULT GetName(QORUnicodeString& name) = 0;
    [[nodiscard]] virtual HRESULT GetDocDisplayName(QORIDocId* docId, QORUnicodeString& name) = 0;
    [[nodiscard]] virtual HRESULT GetDocLocators(QORListValQORBaseUnknown_var& locators) = 0;
    /// A new identifier, which the caller releases.
    [[nodiscard]] virtual HRESULT RecoverDocId(const QORUnicodeString& identifier, const QORUnicodeString& type,
                                               QORIDocId** docId) = 0;
    /// A new descriptor, which the caller releases.
    [[nodiscard]] virtual HRESULT RecoverDocDescriptor(QORIDocId* docId, QORIDocDescriptor** descriptor) = 0;
    [[nodiscard]] virtual HRESULT RegisterDoc(QORDocument* document, QORIDocId* docId) = 0;
};
QOR_HANDLE(QORIDocEnvironment);

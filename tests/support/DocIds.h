#pragma once

#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"

namespace varnholt::test {

/// Empty when there is no such environment.
inline QORRef<QORIDocId> MakeDocId(const QORUnicodeString& identifier, const char* type = "",
                                   const char* environment = "File")
{
    QORRef<QORIDocId> docId;
    // None when there is no such environment, as said above.
    static_cast<void>(QORTyxDocIdFinder::RecoverDocId(environment, identifier, type, &docId.Out()));
    return docId;
}

/// An environment that makes identifiers and knows nothing else. A test registers a class of its own that derives
/// from it, and answers what its environment knows besides.
class IdentifyingEnvironment : public QORIDocEnvironment {
    QOR_CLASS(IdentifyingEnvironment, QORIDocEnvironment);

public:
    HRESULT RecoverDocId(const QORUnicodeString& identifier, const QORUnicodeString& type, QORIDocId** docId) override
    {
        *docId = new QORDocId(this, identifier, type);
        return S_OK;
    }
    HRESULT GetName(QORUnicodeString&) override { return E_NOTIMPL; }
    HRESULT GetDocDisplayName(QORIDocId*, QORUnicodeString&) override { return E_NOTIMPL; }
    HRESULT GetDocLocators(QORListValQORBaseUnknown_var&) override { return E_NOTIMPL; }
    HRESULT RecoverDocDescriptor(QORIDocId*, QORIDocDescriptor**) override { return E_NOTIMPL; }
    HRESULT RegisterDoc(QORDocument*, QORIDocId*) override { return E_NOTIMPL; }
};

}  // namespace varnholt::test

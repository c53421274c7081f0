// The members of QORLinkPrivateServices that point an identifier or a hint at another path.

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORNameServices.h"

HRESULT QORLinkPrivateServices::ReplaceDocId(QORIDocId* docId, const QORUnicodeString& newPath, QORIDocId** newDocId)
{
    const QORRef<QORIDocEnvironment> environment = docId ? varnholt::EnvironmentOf(*docId) : nullptr;
    if (!environment || !newDocId)
        return E_FAIL;

    const QORUnicodeString type = varnholt::TypeOf(*docId);
    if (QORComCmp(environment.Get(), QORTyxGetFileDocEnvironment()))
        QOR_RETURN_IF_FAILED(CheckChangeLinkCompatibility(varnholt::IdentifierOf(*docId), type, newPath));
    *newDocId = new QORDocId(environment.Get(), newPath, type);
    return S_OK;
}

HRESULT QORLinkPrivateServices::ReplaceDocIdFromSequence(_SHAREDSEQUENCE_octet hint, const QORUnicodeString& newPath,
                                                         _SEQUENCE_octet& newHint)
{
    _SHAREDSEQUENCE_octet tag, document, additionalInfos, ts;
    if (!QORSplitHint_B(hint, tag, document, additionalInfos, ts))
        return E_FAIL;

    QORUnicodeString environmentName, typeName, oldPath;
    if (SUCCEEDED(QORGetPtdDocInfosFromHint(environmentName, typeName, oldPath, hint))
        && environmentName == theQORTyxKey._FileEnv)
        QOR_RETURN_IF_FAILED(CheckChangeLinkCompatibility(oldPath, typeName, newPath));

    const _SEQUENCE_octet path = UnicodeToSequence(newPath);
    if (!QORIsDocId(tag))
        return QORAssembleHint_B(newHint, tag, path, additionalInfos, ts);

    _SHAREDSEQUENCE_octet format, environment, type, identifier;
    QOR_RETURN_IF_FAILED(QORSplitDocIdSequence(document, format, environment, type, identifier));
    _SEQUENCE_octet newDocument;
    QOR_RETURN_IF_FAILED(QORAssembleDocIdSequence(newDocument, format, environment, type, path));
    return QORAssembleHint_B(newHint, tag, newDocument, additionalInfos, ts);
}

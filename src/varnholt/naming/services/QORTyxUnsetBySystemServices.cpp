#include "varnholt/naming/services/QORTyxUnsetBySystemServices.h"

#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORNameServices.h"

namespace {

[[nodiscard]] HRESULT AssembleName(_SEQUENCE_octet& name, _SHAREDSEQUENCE_octet hint)
{
    return QORAssembleName_B(name, QORTyxUnsetBySystemServices::GetRootKey(), {}, varnholt::AsOctets("ZYREX"), hint);
}

}  // namespace

const _SEQUENCE_octet& QORTyxUnsetBySystemServices::GetRootKey()
{
    static const _SEQUENCE_octet key(varnholt::AsOctets("5e6475f4_170_48453ebd_c9"));
    return key;
}

HRESULT QORTyxUnsetBySystemServices::GetLinkIndexLightName(int& index, _SEQUENCE_octet& name)
{
    index = 0;
    return AssembleName(name, {});
}

HRESULT QORTyxUnsetBySystemServices::GetCompleteLinkName(QORIDocId* documentId, _SEQUENCE_octet& name)
{
    if (!documentId)
        return E_INVALIDARG;
    _SEQUENCE_octet document;
    _SEQUENCE_octet hint;
    QOR_RETURN_IF_FAILED(QORCreateSequenceFromDocId(document, documentId));
    QOR_RETURN_IF_FAILED(QORAssembleHint_B(hint, QORGetDocIdId(), document, {}, {}));
    return AssembleName(name, hint);
}

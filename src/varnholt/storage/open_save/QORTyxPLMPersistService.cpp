#include "varnholt/storage/open_save/QORTyxPLMPersistService.h"

#include "varnholt/document/session/QORTyxSessionPrivateData.h"

HRESULT QORTyxPLMPersistService::GetPLMPersistContext(QORPLMActiveContext& context) const
{
    context = QORTyxSessionPrivateData::GetRef().GetPLMPersistContext();
    return S_OK;
}

HRESULT QORTyxPLMPersistService::SetPLMPersistContext(QORPLMActiveContext context,
                                                      const QORListVal<QORComponentId>* components)
{
    return QORTyxSessionPrivateData::GetRef().SetPLMPersistContext(context, components);
}

HRESULT QORTyxPLMPersistService::GetPLMImportContext(QORPLMImportContext& context) const
{
    context = QORTyxSessionPrivateData::GetRef().GetPLMImportContext();
    return S_OK;
}

HRESULT QORTyxPLMPersistService::SetPLMImportContext(QORPLMImportContext context)
{
    return QORTyxSessionPrivateData::GetRef().SetPLMImportContext(context);
}

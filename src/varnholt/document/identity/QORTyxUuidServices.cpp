#include "varnholt/document/identity/QORTyxUuidServices.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

HRESULT QORTyxUuidServices::ChangeDocumentUUID(QORDocument& document, const QORUuid* uuid)
{
    QORDocumentPrivateData* data = document.GetPrivateData();
    QORStorageProperty* property = data && uuid ? data->GetStorageProperty(true) : nullptr;
    return property ? property->SetRootContainerUuid(*uuid) : E_FAIL;
}

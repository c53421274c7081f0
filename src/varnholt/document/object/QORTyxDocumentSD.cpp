#include "varnholt/document/object/QORTyxDocumentSD.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORTyxObjectNavigation.h"

HRESULT QORTyxIsInGubINZilStream(QORBaseUnknown* object)
{
    QORTyxObjectNavigation navigation(object);
    const QORTyxDocumentSD* const sd = navigation.GetStreamDescriptor();
    return sd ? YesOrNo(sd->HasAuthoringFormat() && sd->GetRole() == tyx_cst().ZYREXGubINZil) : E_FAIL;
}

#include "varnholt/streams/descriptors/QORITyxStreamDescriptorDefineContext.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/object/Registration.h"

using Adapter = QORTyxStreamDescriptorDefineContextAdapter;

QOR_ANSWERS(QORTyxStreamDescriptorDefineContextAdapter, QORITyxStreamDescriptorDefineContext);
QOR_CREATABLE(QORTyxStreamDescriptorDefineContextAdapter);

HRESULT Adapter::DefineAsSynchronous(std::vector<Qualifiers>&, std::optional<Qualifiers>& expected)
{
    expected.reset();
    return E_NOTIMPL;
}

HRESULT Adapter::SetSDsToBeLoadedForGivenMode(std::vector<Qualifiers>&, QORUnicodeString&)
{
    return S_FALSE;
}

HRESULT Adapter::ProvideSynchronousSDs(const Qualifiers&, QORTyxImportExportParameters&, std::vector<Qualifiers>&)
{
    return E_NOTIMPL;
}

HRESULT Adapter::IsExternalSynchroDeclared(const Qualifiers& authoring, QORTyxImportExportParameters* parameters,
                                           unsigned char& declared)
{
    const bool isDeclared =
        authoring.GetLateType() == tyx_cst().QORDrawing && parameters && parameters->GetParameterListSize() > 0;
    declared = isDeclared ? 1 : 0;
    return isDeclared ? S_OK : S_FALSE;
}

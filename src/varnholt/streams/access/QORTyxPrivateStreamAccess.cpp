#include "varnholt/streams/access/QORTyxPrivateStreamAccess.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace {

using SD = QORTyxStreamDescriptorObjectImpl;

void RequireTestInputData()
{
    QOR_ASSERT(quv_env().PESK_GWIN_IN);
    QORUnicodeString inputData = quv_env().PESK_GWIN_IN;
    inputData.ReplaceAll("\\\\", "/");
    inputData.ReplaceAll("\\", "/");
    QOR_ASSERT(inputData.Contains("/Varnholt_PLM.tst/FunctionTests/InputData"));
}

}  // namespace

bool QORTyxPrivateStreamAccess::NeedsLargeFileCopy(const QORITyxStreamDescriptor_var& streamDescriptor, int purpose)
{
    const SD* const pSDImpl = QORSysDynamicCast<SD>(streamDescriptor->GetImpl());
    QOR_ASSERT(pSDImpl);
    return pSDImpl->NeedsLargeFileCopy(SD::LargeFilePurpose{purpose});
}

QORTyxPrivateTestApi::QORTyxPrivateTestApi(const QORComponentId& component)
    : m_access(component)
{
    RequireTestInputData();
}

QORTyxPrivateTestApi::QORTyxPrivateTestApi(const QORBaseUnknown* object)
    : m_access(object)
{
    RequireTestInputData();
}

HRESULT QORTyxPrivateTestApi::AddSD(const QORTyxStreamDescriptorQualifiers& qualifiers, QORRef<SD>& added)
{
    const bool hasMediator = m_access.FindOrCreateMediator();
    QOR_ASSERT_TEXT(hasMediator, "S_OK == _csa->CreateMediator()");
    return m_access.PrivAddStreamDescriptor(qualifiers, added);
}

#include "varnholt/streams/access/StreamOperations.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace varnholt {

HRESULT RefuseStream(HRESULT code, const QORTyxComponentStreamsAccess& access, const QORTyxLoadableDataUniqueKey& key,
                     const char* operation, const char* messageKey, const QORUnicodeString& lateType)
{
    return QORTyxErrorContext(access.GetComponentId())
        .DumpSDError(code, key, lateType, operation, messageKey, QORErrorType::Critical);
}

HRESULT AdoptOpenedDocument(QORTyxStreamDescriptorObjectImpl& descriptor, QORDocument& document, bool markComponent)
{
    QORTyxWDoc plugs(document);
    const std::unique_ptr<QORHovURLConnection> connection = plugs.GetURLConnection();
    // Without a release it only forgets the connection, taken above.
    static_cast<void>(plugs.UnPlugURLConnection(false));
    if (FAILED(descriptor.AttachDocument(&document, QORTyxStreamDescriptorObjectImpl::AttachMode::New))) {
        static_cast<void>(QORLifeCycleTransaction::ExecuteTransaction(
            &document, QORLifeCycleOperation::UNLOAD));  // clean-up on the way out
        return E_FAIL;
    }

    descriptor.MarkSDAsModifiedSinceLastStreamOperation(markComponent);
    document.SetSaveFlag(false);
    return connection ? descriptor.SetCurrentSDStreamAccess(*connection) : S_OK;
}

}  // namespace varnholt

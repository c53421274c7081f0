/*
 * Reads and changes how extended Authoring streams are kept in local storage. ExportSD and
 * ImportSD pass a path through the stream's foreign document, while the two LocalRepresentation
 * methods work on the descriptor alone. All of them find the stream through FindExtended, which
 * reports a refusal under the name of the operation.
 */
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/streams/access/StreamOperations.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace {

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;

bool IsExtended(const Key& key)
{
    return key.GetFormat() == QORTyxStreamDescriptorFormat_Authoring && key.GetRole() == tyx_cst().EXTENDED;
}

/// These two report why they find none.
Access::SD* FindExtended(const Access& access, const Key& key, const char* operation)
{
    // Two causes end in null and are told apart in the report: a key that is not extended gives
    // ERR_TYX_SD_003, an extended key without a stream gives ERR_TYX_SD_001.
    Access::SD* const descriptor = IsExtended(key) ? access.GetSDByKey(key) : nullptr;
    if (!descriptor) {
        // The refusal is reported; the null is the answer.
        static_cast<void>(varnholt::RefuseStream(E_TYX_BadSDKey, access, key, operation,
                                                 IsExtended(key) ? "ERR_TYX_SD_001" : "ERR_TYX_SD_003"));
    }
    return descriptor;
}

QORRef<QORTyxNonZYREXDocumentExt> FindForeignDocument(const Access& access, const Key& key, const char* operation)
{
    const Access::SD* const descriptor = FindExtended(access, key, operation);
    if (!descriptor)
        return nullptr;
    QORRef<QORTyxNonZYREXDocumentExt> foreign = QORTyxNonZYREXDocumentExt::Get(descriptor->GetDocument());
    if (!foreign) {
        // The refusal is reported; the null is the answer.
        static_cast<void>(varnholt::RefuseStream(E_TYX_BadSDKey, access, key, operation, "ERR_TYX_SD_005"));
    }
    return foreign;
}

}  // namespace

HRESULT Access::ExportSD(const Key& key, QORUnicodeString& path) const
{
    const auto foreign = FindForeignDocument(*this, key, "SD_EXPORT");
    return foreign ? foreign->GetLocalStoragePath(path) : E_TYX_BadSDKey;
}

HRESULT Access::ImportSD(const Key& key, const QORUnicodeString& path) const
{
    const auto foreign = FindForeignDocument(*this, key, "SD_IMPORT");
    return foreign ? foreign->SetLocalStoragePath(path) : E_TYX_BadSDKey;
}

bool Access::ReadLocalRepresentation(const Key& key, FD::FileDescriptionBehavior& behavior) const
{
    // Set first, so the caller holds LockedCopy even when the answer is false because no
    // descriptor was found.
    behavior = FD::FileDescriptionBehavior::LockedCopy;
    // The key is tested here as well so that asking about another kind of stream gives a quiet
    // false; FindExtended would report it. An extended key without a stream is still reported.
    const SD* const descriptor = IsExtended(key) ? FindExtended(*this, key, "SD_READ_LR") : nullptr;
    return descriptor && descriptor->GetExtendedKind(behavior);
}

HRESULT Access::ModifyLocalRepresentation(const Key& key, bool isLocalStorage) const
{
    SD* const descriptor = FindExtended(*this, key, "SD_MOD_LR");
    // The caller chooses only the storage flag; the behavior is set to LockedCopy on each call.
    return descriptor ? descriptor->SetExtendedInfo(isLocalStorage, FD::FileDescriptionBehavior::LockedCopy)
                      : E_TYX_BadSDKey;
}

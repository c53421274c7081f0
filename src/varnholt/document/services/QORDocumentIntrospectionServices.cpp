/*
 * Answers when an application last saved a document: first from its summary property set, then
 * from the modification time of its file. A link name is turned into an identity and then goes the
 * same way. A property set that cannot be read counts as no recorded time, while an error from the
 * identity's own calls goes back to the caller.
 */
#include "varnholt/document/services/QORDocumentIntrospectionServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/storage/properties/QORIProperty.h"

namespace {

/// 0 when none is recorded.
std::int64_t RecordedSaveTime(QORIDocId& id)
{
    QORIProperty_var summary;
    if (FAILED(QORGetDocumentPropertySet(&id, tyx_cst().QORSummaryInformation, summary.Out())))
        return 0;
    const CORBAAny value = summary->get_property_value("TYXDocument_0001");
    if (const auto* time = value.Get<std::int32_t>())
        return *time;
    // An unsigned value such as 3000000000 stays positive once widened to 64 bits.
    const auto* time = value.Get<std::uint32_t>();
    return time ? *time : 0;
}

[[nodiscard]] HRESULT GetFileTime(QORIDocId& id, std::int64_t& time)
{
    QORIDocEnvironment_var environment;
    QOR_RETURN_IF_FAILED(id.GetDocEnvironment(environment.Out()));
    if (!environment || !environment->GetImpl()->IsAKindOf("File"))
        return S_OK;

    QORUnicodeString path;
    QOR_RETURN_IF_FAILED(id.GetIdentifier(path));
    // A file whose status cannot be read is no error: `time` keeps the caller's value.
    if (QORFileStatus status; !path.IsEmpty() && SUCCEEDED(QORFileStat64(path, status)))
        time = status.modificationTime;
    return S_OK;
}

}  // namespace

HRESULT QORDocumentIntrospectionServices::GetPropertyByKeyAstime_t(QORIDocId* id, const char* key, std::int64_t& time)
{
    if (!id || varnholt::ViewOf(key) != kLastApplicationSaveTime)
        return E_INVALIDARG;
    const std::int64_t recorded = RecordedSaveTime(*id);
    // A negative record, such as -1, counts as none, just as 0 does.
    if (recorded <= 0)
        return GetFileTime(*id, time);
    time = recorded;
    return S_OK;
}

HRESULT QORDocumentIntrospectionServices::GetPropertyByKeyAstime_t(const _SEQUENCE_octet& linkName, const char* key,
                                                                   std::int64_t& time)
{
    QORIDocId_var id;
    QOR_RETURN_IF_FAILED(QORLinkPrivateServices::CreateDocIdFromNameB(id.Out(), linkName));
    // Tested here because a null identity passed on would come back as E_INVALIDARG, blaming the
    // caller's arguments.
    return id ? GetPropertyByKeyAstime_t(id.Get(), key, time) : E_FAIL;
}

#include "varnholt/platform/components/QORPLMSDProperties.h"

#include "varnholt/platform/identifiers/QORIxoDevStatus.h"

const QORPLMStreamDescriptorKeys& sd_keys()
{
    static const QORPLMStreamDescriptorKeys keys;
    return keys;
}

bool QORPLMSDProperties::IsStreamsOnEntityActivated()
{
    return QORIxoDevStatus::env().streamsOnEntities;
}

HRESULT QORPLMSDProperties::BuildSDBlock(QORQuvKeyString format, const QORUnicodeString& role,
                                         const QORUnicodeString& persistencyName, const QORUnicodeString& lateType,
                                         const QORUnicodeString& persistencyType, const QORQuvAny& ws,
                                         const QORQuvAny& synchroStamp, int size, QORQuvKeyValueBlock& block)
{
    if (format.IsEmpty())
        return E_INVALIDARG;

    const QORPLMStreamDescriptorKeys& keys = sd_keys();
    block = {
        {keys.Format, format.ConvertToChar()},   {keys.Role, role},
        {keys.PersistencyName, persistencyName}, {keys.LateType, lateType},
        {keys.PersistencyType, persistencyType}, {keys.WS, ws},
        {keys.SynchroStamp, synchroStamp},       {keys.Size, size},
    };
    return S_OK;
}

HRESULT QORPLMSDProperties::GetUrl(QORHovUrl& url) const
{
    url = m_url;
    return url.IsSet() ? S_OK : E_FAIL;
}

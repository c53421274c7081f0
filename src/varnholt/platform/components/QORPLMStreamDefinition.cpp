#include "varnholt/platform/components/QORPLMStreamDefinition.h"

QORPLMStreamDefinition::QORPLMStreamDefinition(QORQuvKeyString format, QORUnicodeString role,
                                               QORUnicodeString persistencyName)
    : m_format(format)
    , m_role(std::move(role))
    , m_persistencyName(std::move(persistencyName))
{
}

QORPLMStreamDefinition::QORPLMStreamDefinition(QORQuvKeyString format, QORUnicodeString role, QORUnicodeString lateType,
                                               QORUnicodeString persistencyType, QORUnicodeString persistencyName,
                                               int synchroStamp)
    : QORPLMStreamDefinition(format, std::move(role), std::move(persistencyName))
{
    m_secondary = {std::move(persistencyType), std::move(lateType), synchroStamp};
}

HRESULT QORPLMStreamDefinition::GetPrimaryDefinition(QORQuvKeyString& format, QORUnicodeString& role,
                                                     QORUnicodeString& persistencyName) const
{
    format = m_format;
    role = m_role;
    persistencyName = m_persistencyName;
    return S_OK;
}

HRESULT QORPLMStreamDefinition::GetSecondaryDefinition(QORUnicodeString& persistencyType, QORUnicodeString& lateType,
                                                       int& synchroStamp) const
{
    if (!m_secondary)
        return S_FALSE;
    persistencyType = m_secondary->persistencyType;
    lateType = m_secondary->lateType;
    synchroStamp = m_secondary->synchroStamp;
    return S_OK;
}

void QORPLMStreamDefinition::SetStreamAccess(QORHovUrl url, int stamp)
{
    m_url = std::move(url);
    m_stamp = stamp;
}

HRESULT QORPLMStreamDefinition::GetStreamAccess(QORHovUrl& url, int& stamp) const
{
    url = m_url;
    stamp = m_stamp;
    return S_OK;
}

void QORPLMStreamDefinition::SetAuthoringMark(int stamp, QORUnicodeString md5)
{
    m_markStamp = stamp;
    m_markMD5 = std::move(md5);
}

HRESULT QORPLMStreamDefinition::HasAuthoringMarkStamp(int& stamp) const
{
    stamp = m_markStamp.value_or(0);
    return m_markStamp ? S_OK : E_FAIL;
}

HRESULT QORPLMStreamDefinition::GetAuthoringMarkStampAsMD5(QORUnicodeString& md5) const
{
    md5 = m_markMD5;
    return S_OK;
}

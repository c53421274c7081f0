#include "varnholt/streams/descriptors/QORTyxStreamDescriptorQualifiers.h"

#include <compare>

using DefinitionQualifiers = QORTyxStreamDescriptorDefinitionQualifiers;

DefinitionQualifiers::QORTyxStreamDescriptorDefinitionQualifiers(QORTyxLoadableDataUniqueKey key,
                                                                 QORUnicodeString lateType)
    : m_key(std::move(key))
    , m_lateType(std::move(lateType))
{
}

HRESULT DefinitionQualifiers::Create(Qualifiers*& qualifiers, const QORTyxLoadableDataUniqueKey& key,
                                     const QORUnicodeString& lateType, QORTyxKeyCheck check)
{
    qualifiers = key.IsValid(check) ? new Qualifiers(key, lateType) : nullptr;
    return qualifiers ? S_OK : E_FAIL;
}

HRESULT DefinitionQualifiers::Create(Qualifiers*& qualifiers, QORTyxStreamDescriptorFormat format,
                                     const QORUnicodeString& role, const QORUnicodeString& lateType,
                                     const QORUnicodeString& persistencyName, QORTyxKeyCheck check)
{
    return Create(qualifiers, {format, role, persistencyName}, lateType, check);
}

HRESULT DefinitionQualifiers::Create(Qualifiers*& qualifiers, QORTyxStreamDescriptorFormat format,
                                     const QORUnicodeString& role, const QORUnicodeString& lateType,
                                     QORTyxKeyCheck check)
{
    return Create(qualifiers, {format, role}, lateType, check);
}

std::strong_ordering DefinitionQualifiers::operator<=>(const Qualifiers& other) const
{
    const std::strong_ordering order = m_key <=> other.m_key;
    return std::is_neq(order) ? order : m_lateType.SortCompare(other.m_lateType) <=> 0;
}

QORTyxStreamDescriptorObjectQualifiers::QORTyxStreamDescriptorObjectQualifiers(
    QORHovUrl url, int watermarkStamp, int synchroStamp, QORUnicodeString persistencyType,
    QORUnicodeString persistencyName, QORUnicodeString watermarkStampMD5, std::int64_t streamSize)
    : m_url(std::move(url))
    , m_watermarkStamp(watermarkStamp)
    , m_synchroStamp(synchroStamp)
    , m_persistencyType(std::move(persistencyType))
    , m_persistencyName(std::move(persistencyName))
    , m_watermarkStampMD5(std::move(watermarkStampMD5))
    , m_streamSize(streamSize)
{
}

QORTyxStreamDescriptorQualifiers::QORTyxStreamDescriptorQualifiers(DefinitionQualifiers definition,
                                                                   QORTyxStreamDescriptorObjectQualifiers object)
    : m_definition(std::move(definition))
    , m_object(std::move(object))
{
}

QORTyxStreamDescriptorQualifiers::QORTyxStreamDescriptorQualifiers(const QORTyxLoadableDataUniqueKey& key,
                                                                   const QORUnicodeString& lateType,
                                                                   const QORHovUrl& url, int watermarkStamp,
                                                                   int synchroStamp,
                                                                   const QORUnicodeString& persistencyType)
    : m_definition(key, lateType)
    , m_object(url, watermarkStamp, synchroStamp, persistencyType, key.GetPersistencyName())
{
}

void QORTyxStreamDescriptorQualifiers::UseAsLocalStorage(FD::FileDescriptionBehavior behavior)
{
    m_usedAsLocalStorage = true;
    m_behavior = behavior;
}

bool QORTyxStreamDescriptorQualifiers::UsedAsLocalStorage(FD::FileDescriptionBehavior& behavior) const
{
    behavior = m_behavior;
    return m_usedAsLocalStorage;
}

QORTyxStreamDescriptorProperties::QORTyxStreamDescriptorProperties(QORTyxStreamDescriptorFormat format,
                                                                   QORUnicodeString role, QORUnicodeString lateType,
                                                                   QORUnicodeString persistencyType)
    : m_format(format)
    , m_role(std::move(role))
    , m_lateType(std::move(lateType))
    , m_persistencyType(std::move(persistencyType))
{
}

bool QORTyxStreamDescriptorProperties::IsSet() const
{
    return !m_format.IsEmpty() || !m_role.IsEmpty() || !m_lateType.IsEmpty() || !m_persistencyType.IsEmpty();
}

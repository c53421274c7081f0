/*
 * Shares link meta data so that equal content gives the same object and links can compare theirs
 * by address. GetLinkMetaData hashes the private part with the relation, compares the content of
 * the entries under that hash and adds one when none matches. The default is such a shared entry,
 * while the dummy is held outside the table and no lookup returns it.
 */
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"

#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <memory>
#include <unordered_map>

namespace {

using LinkProperty = QORTyxPrivateLinkMetaData::LinkProperty;

/// 0 for a value that is no property.
std::uint8_t MaskOf(LinkProperty property)
{
    // A negative value becomes a large unsigned one, so one comparison rejects both ends. Flag2
    // gives 1 << 2 = 4; the value 5 gives 0.
    const auto bit = static_cast<unsigned>(property);
    return bit <= static_cast<unsigned>(LinkProperty::Flag4) ? static_cast<std::uint8_t>(1u << bit) : 0;
}

struct Instances {
    // A multimap, since different contents may have the same hash.
    std::unordered_multimap<std::size_t, std::unique_ptr<QORTyxLinkMetaData>> byHash;
    const QORTyxLinkMetaData* standard = nullptr;
    std::unique_ptr<QORTyxLinkMetaData> dummy;
};

// Never destroyed: symbols that outlive main still point at their meta data.
Instances& TheInstances()
{
    static auto* instances = varnholt::NeverFreed<Instances>();
    return *instances;
}

}  // namespace

bool QORTyxPrivateLinkMetaData::Get(LinkProperty property) const
{
    return (m_flags & MaskOf(property)) != 0;
}

HRESULT QORTyxPrivateLinkMetaData::Set(LinkProperty property, unsigned char value)
{
    const std::uint8_t mask = MaskOf(property);
    // With flags 5, Flag2 and value 2, the low bit is 0 and the flags become 1. A mask of 0
    // changes nothing in either branch.
    m_flags = (value & 1U) != 0 ? m_flags | mask : m_flags & ~mask;
    return mask ? S_OK : E_FAIL;
}

QORTyxLinkMetaData::QORTyxLinkMetaData(const QORTyxPrivateLinkMetaData& privatePart,
                                       const QORTyxRelationMetaData& relation)
    : QORTyxPrivateLinkMetaData(privatePart)
    , m_relation(&relation)
{
}

QORTyxLinkMetaData* QORTyxLinkMetaData::GetLinkMetaData(const QORTyxPrivateLinkMetaData& privatePart,
                                                        const QORTyxRelationMetaData& relation)
{
    auto& byHash = TheInstances().byHash;
    // The flags are not hashed: entries that differ only in them share a hash and are told apart
    // by the comparison below.
    const std::size_t hash = privatePart.GetName().ComputeHashKey() ^ std::hash<const void*>()(&relation);
    for (auto [entry, end] = byHash.equal_range(hash); entry != end; ++entry) {
        if (entry->second->m_relation == &relation && entry->second->GetPrivateLinkMetaData() == privatePart)
            return entry->second.get();
    }
    return byHash.emplace(hash, new QORTyxLinkMetaData(privatePart, relation))->second.get();
}

const QORTyxLinkMetaData& QORTyxLinkMetaData::GetDefaultLinkMetaData()
{
    Instances& instances = TheInstances();
    if (!instances.standard)
        instances.standard = GetLinkMetaData({}, QORTyxRelationMetaData::GetDefaultRelationMetaData());
    return *instances.standard;
}

const QORTyxLinkMetaData& QORTyxLinkMetaData::GetDummyLinkMetaData()
{
    Instances& instances = TheInstances();
    if (!instances.dummy)
        instances.dummy.reset(new QORTyxLinkMetaData({}, QORTyxRelationMetaData::GetDefaultRelationMetaData()));
    return *instances.dummy;
}

void QORTyxLinkMetaData::RemoveAll()
{
    // Links go before relations because they hold plain pointers to them. The default and the
    // dummy go too, and are made again on demand.
    TheInstances() = {};
    QORTyxRelationMetaData::RemoveAll();
}

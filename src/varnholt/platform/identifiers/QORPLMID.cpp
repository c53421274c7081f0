#include "varnholt/platform/identifiers/QORPLMID.h"

#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/identifiers/QORIAdpPLMIdentificator.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace {

/// What a simple identifier's binary form takes besides its texts and its location: the header, four lengths and
/// formats, and three identities.
constexpr std::size_t kFixedSize = 4 + 4 + 3 * sizeof(QORPLMID_Any::Octets);

bool IsComplete(const QORPLMID_Simple& element)
{
    return !element.GetType().IsNull() && !element.GetLogicalId().IsNull() && !element.GetMajorId().IsNull();
}

}  // namespace

QORPLMID_Any::QORPLMID_Any(const QORUuid& uuid)
    : m_octets(uuid.get())
{
}

QORPLMID_Any QORPLMID_Any::Generate()
{
    return QORPLMID_Any(QORUuid());
}

QORUuid QORPLMID_Any::GetQORUuid() const
{
    return QORUuid(m_octets);
}

QORUnicodeString QORPLMID_Any::ToString() const
{
    return GetQORUuid().ToHex();
}

std::size_t QORPLMID_Any::ComputeHashKey() const
{
    return std::hash<std::string_view>()(varnholt::AsChars(m_octets));
}

struct QORPLMID_Simple::Fields {
    QORUnicodeString repository;
    QORPLMRepositoryLocation location;
    QORPLMTypeH type;
    QORPLMID_Any physical;
    QORPLMID_Any logical;
    QORPLMID_Any major;
};

const QORPLMID_Simple::Fields& QORPLMID_Simple::Read() const
{
    static const Fields none;
    return m_fields ? *m_fields : none;
}

const QORUnicodeString& QORPLMID_Simple::GetRepositoryName() const
{
    return Read().repository;
}

const QORPLMRepositoryLocation& QORPLMID_Simple::GetRepositoryLocation() const
{
    return Read().location;
}

const QORPLMTypeH& QORPLMID_Simple::GetType() const
{
    return Read().type;
}

const QORPLMID_Any& QORPLMID_Simple::GetPhysicalId() const
{
    return Read().physical;
}

const QORPLMID_Any& QORPLMID_Simple::GetLogicalId() const
{
    return Read().logical;
}

const QORPLMID_Any& QORPLMID_Simple::GetMajorId() const
{
    return Read().major;
}

QORUnicodeString QORPLMID_Simple::GetPhysicalIdAsString() const
{
    return IsNull() ? QORUnicodeString() : GetPhysicalId().ToString();
}

bool QORPLMID_Simple::operator==(const QORPLMID_Simple& other) const
{
    return GetPhysicalId() == other.GetPhysicalId() && GetRepositoryName() == other.GetRepositoryName();
}

HRESULT QORPLMID_Simple::PrivateBuilder::GenerateForRestrictedPhysicalSearchUsage(
    const QORUnicodeString& repository, const QORPLMRepositoryLocation& location, const QORPLMID_Any& physical,
    QORPLMID_Simple& result)
{
    return QORPLMID_Simple_Builder::GeneratePLMID(repository, location, {}, physical, {}, {}, result);
}

HRESULT QORPLMID_Simple_Builder::GeneratePLMID(const QORUnicodeString& repository,
                                               const QORPLMRepositoryLocation& location, const QORPLMTypeH& type,
                                               const QORPLMID_Any& physical, const QORPLMID_Any& logical,
                                               const QORPLMID_Any& major, QORPLMID_Simple& result)
{
    QORPLMID_Simple::Fields fields{repository, location, type, physical, logical, major};
    if (location.format != QORPLMRepositoryLocation::kBinaryFormat)
        fields.location.octets.clear();

    result = {};
    const std::size_t size = kFixedSize + fields.repository.View().size() + fields.location.octets.size()
                             + fields.type.GetName().View().size();
    if (fields.physical.IsNull() || size > QORPLMID_STREAM_BINARY::kLargestSimpleSize)
        return E_INVALIDARG;

    result.m_fields = std::make_shared<const QORPLMID_Simple::Fields>(std::move(fields));
    return S_OK;
}

QORPLMID::QORPLMID(const QORPLMID_Simple& element)
{
    if (element)
        m_path.push_back(element);
}

HRESULT QORPLMID::Append(const QORPLMID_Simple& element)
{
    if (!element)
        return E_INVALIDARG;
    m_path.push_back(element);
    return S_OK;
}

HRESULT QORPLMID::DefineComplex(const QORListValQORPLMID& parts)
{
    if (parts.IsEmpty() || std::ranges::any_of(parts, &QORPLMID::IsNull))
        return E_INVALIDARG;

    std::vector<QORPLMID_Simple> path;
    for (const QORPLMID& part : parts)
        path.insert(path.end(), part.m_path.begin(), part.m_path.end());
    m_path = std::move(path);
    return S_OK;
}

QORPLMID_Simple QORPLMID::GetElementAt(int position) const
{
    return position >= 1 && position <= Size() ? m_path[position - 1] : QORPLMID_Simple();
}

HRESULT QORPLMID::GetElementaryPath2(std::vector<QORPLMID_Simple>& path) const
{
    path = m_path;
    return IsNull() ? E_FAIL : S_OK;
}

QORPLMTypeH QORPLMID::GetType() const
{
    return GetLastElement().GetType();
}

QORPLMID_Any QORPLMID::GetPhysicalId() const
{
    return GetLastElement().GetPhysicalId();
}

QORUnicodeString QORPLMID::GetPhysicalIdAsString() const
{
    return GetLastElement().GetPhysicalIdAsString();
}

int QORPLMID::Compare(const QORPLMID& other) const
{
    if (*this == other)
        return 0;
    const auto key = [](const QORPLMID_Simple& element) {
        return std::tuple(element.GetPhysicalId(), element.GetRepositoryName().View());
    };
    return std::ranges::lexicographical_compare(m_path, other.m_path, {}, key, key) ? -1 : 1;
}

bool QORPLMID::IsEqual(const QORPLMID& other, ComparisonMode) const
{
    return std::ranges::equal(m_path, other.m_path, {}, &QORPLMID_Simple::GetPhysicalId,
                              &QORPLMID_Simple::GetPhysicalId);
}

std::size_t QORPLMID::ComputeHashKey() const
{
    std::size_t hash = 0;
    for (const QORPLMID_Simple& element : m_path)
        hash = hash * 31 + element.GetPhysicalId().ComputeHashKey();
    return hash;
}

bool QORPLMID::IsValidForSpaceRegistration() const
{
    return !IsNull() && std::ranges::all_of(m_path, IsComplete);
}

bool QORPLMID::IsValidForRemoteUsage() const
{
    return IsValidForSpaceRegistration() && std::ranges::none_of(m_path, [](const QORPLMID_Simple& element) {
               return element.GetRepositoryName().IsNull();
           });
}

QORUnicodeString QORPLMID::GetUnicodeDump() const
{
    QORUnicodeString dump;
    for (const QORPLMID_Simple& element : m_path) {
        if (!dump.IsNull())
            dump += "->";
        dump += element.GetRepositoryName() + ":" + element.GetType().GetName() + ":" + element.GetPhysicalIdAsString();
    }
    return IsNull() ? "(empty identifier)" : dump;
}

HRESULT QORPLMID::GetAdpIdentificatorFromPLMID(const QORPLMID& identifier, QORIAdpPLMIdentificator*& identificator)
{
    identificator = identifier ? new QORIAdpPLMIdentificator(identifier) : nullptr;
    return identificator ? S_OK : E_INVALIDARG;
}

HRESULT QORPLMID::GetPLMIDFromAdpIdentificator(const QORIAdpPLMIdentificator* identificator, QORPLMID& identifier)
{
    identifier = identificator ? identificator->GetPLMID() : QORPLMID();
    return identifier ? S_OK : E_INVALIDARG;
}

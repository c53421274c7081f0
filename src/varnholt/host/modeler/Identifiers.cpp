#include "varnholt/host/modeler/Identifiers.h"

#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/object/LifeCycleObject.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <span>

namespace varnholt::host {
namespace {

constexpr std::uint8_t kContainerMark = 3;
constexpr std::uint8_t kFeatureMark = 9;
/// The mark, the number and the generation.
constexpr std::size_t kLongestFeatureIdentifier = 1 + 2 * sizeof(std::uint32_t);

}  // namespace

_SEQUENCE_octet ContainerIdentifier(const QORUuid& uuid)
{
    _SEQUENCE_octet identifier(1 + static_cast<int>(QORUuid::kSize));
    identifier.Append(kContainerMark);
    identifier.Append(uuid.get());
    return identifier;
}

std::optional<QORUuid> ParseContainerIdentifier(_SHAREDSEQUENCE_octet identifier)
{
    if (identifier.size() != 1 + QORUuid::kSize || identifier.front() != kContainerMark)
        return std::nullopt;
    return QORUuid(identifier.last<QORUuid::kSize>());
}

namespace {

std::uint32_t WordAt(_SHAREDSEQUENCE_octet identifier, std::size_t start)
{
    std::uint32_t word = 0;
    for (std::size_t i = sizeof word; i > 0; --i)
        word = word << CHAR_BIT | identifier[start + i - 1];
    return word;
}

}  // namespace

_SEQUENCE_octet FeatureIdentifier(FeatureKey key)
{
    // Made each time a feature is named: room for its words at once.
    constexpr int kWord = sizeof(std::uint32_t);
    _SEQUENCE_octet identifier(key.generation != 0 ? 1 + 2 * kWord : 1 + kWord);
    AppendFeatureIdentifier(identifier, key);
    return identifier;
}

void AppendFeatureIdentifier(_SEQUENCE_octet& identifier, FeatureKey key)
{
    std::array<std::uint8_t, kLongestFeatureIdentifier> octets{};
    identifier.Append(std::span<const std::uint8_t>(octets).first(WriteFeatureIdentifier(octets, key)));
}

namespace {

/// The word's octets, lowest first.
void WriteWord(std::uint8_t* room, std::uint32_t word)
{
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap32(word);
    std::memcpy(room, &word, sizeof word);
}

}  // namespace

std::size_t WriteFeatureIdentifier(std::span<std::uint8_t> room, FeatureKey key)
{
    // Written at once: each feature that is linked is named.
    constexpr std::size_t kWord = sizeof(std::uint32_t);
    const std::size_t size = key.generation != 0 ? kLongestFeatureIdentifier : 1 + kWord;
    if (room.size() < size)
        return 0;
    room[0] = kFeatureMark;
    WriteWord(room.data() + 1, key.number);
    if (key.generation != 0)
        WriteWord(room.data() + 1 + kWord, key.generation);
    return size;
}

std::optional<FeatureKey> ParseFeatureIdentifier(_SHAREDSEQUENCE_octet identifier)
{
    constexpr std::size_t kWord = sizeof(std::uint32_t);
    if ((identifier.size() != 1 + kWord && identifier.size() != 1 + 2 * kWord) || identifier.front() != kFeatureMark)
        return std::nullopt;
    return FeatureKey{WordAt(identifier, 1), identifier.size() > 1 + kWord ? WordAt(identifier, 1 + kWord) : 0};
}

void RemoveSymbolicLink(QORBaseUnknown& object)
{
    if (const LifeCycleObject_var symbolicLink = QORSymbolicLink::create(&object))
        symbolicLink->remove();
}

}  // namespace varnholt::host

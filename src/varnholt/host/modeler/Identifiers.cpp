#include "varnholt/host/modeler/Identifiers.h"

#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/object/LifeCycleObject.h"

#include <climits>

namespace varnholt::host {
namespace {

constexpr std::uint8_t kContainerMark = 3;
constexpr std::uint8_t kFeatureMark = 9;

}  // namespace

_SEQUENCE_octet ContainerIdentifier(const QORUuid& uuid)
{
    _SEQUENCE_octet identifier{kContainerMark};
    identifier.Append(uuid.get());
    return identifier;
}

std::optional<QORUuid> ParseContainerIdentifier(_SHAREDSEQUENCE_octet identifier)
{
    if (identifier.size() != 1 + QORUuid::kSize || identifier.front() != kContainerMark)
        return std::nullopt;
    return QORUuid(identifier.last<QORUuid::kSize>());
}

_SEQUENCE_octet FeatureIdentifier(std::uint32_t number)
{
    _SEQUENCE_octet identifier{kFeatureMark};
    for (std::size_t i = 0; i < sizeof number; ++i)
        identifier.Append(static_cast<std::uint8_t>(number >> (CHAR_BIT * i)));
    return identifier;
}

std::optional<std::uint32_t> ParseFeatureIdentifier(_SHAREDSEQUENCE_octet identifier)
{
    std::uint32_t number = 0;
    if (identifier.size() != 1 + sizeof number || identifier.front() != kFeatureMark)
        return std::nullopt;
    for (std::size_t i = sizeof number; i > 0; --i)
        number = number << CHAR_BIT | identifier[i];
    return number;
}

void RemoveSymbolicLink(QORBaseUnknown& object)
{
    if (const LifeCycleObject_var symbolicLink = QORSymbolicLink::create(&object))
        symbolicLink->remove();
}

}  // namespace varnholt::host

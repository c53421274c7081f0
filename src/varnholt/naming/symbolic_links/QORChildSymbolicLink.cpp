#include "varnholt/naming/symbolic_links/QORChildSymbolicLink.h"

#include "varnholt/base/reporting/LinkContracts.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"

#include <algorithm>

namespace {

/// Room for the length of a step and for the identifiers of most linkable objects, which are short.
constexpr std::size_t kRoomForIdentifier = 2 + 14;

}  // namespace

QORChildSymbolicLink::QORChildSymbolicLink(QORBaseUnknown* pointed, QORSymbolicLink& father,
                                           QORILinkableObject* linkable)
    : QORSymbolicLink(pointed, linkable)
    , m_root(father.GetRootFather())
{
    QOR_LINK_REQUIRE(pointed, Internal, "&adapt", "SymbolicLinksould reference an object", {});
    QOR_LINK_REQUIRE(m_root, Internal, "&_Ancester", "ChildSymbolicLink should have a father", {});
    QOR_LINK_REQUIRE(linkable, Internal, "&Pointed", "This QORILinkableObject can not be NULL", {});

    // The identifier is read into the room of the whole relative name, and the father's name then goes in front.
    const _SHAREDSEQUENCE_octet fatherName = father.GetRn();
    _SEQUENCE_octet relativeName(static_cast<int>(fatherName.size() + kRoomForIdentifier));
    bool hasUuid = false;
    linkable->GetIdentifier(relativeName, hasUuid);
    QOR_LINK_REQUIRE(!hasUuid, Usage, "!HasAnUuid", "This QORILinkableObject implementation should not have an UUID",
                     *pointed);
    QOR_LINK_DEV_REQUIRE(!relativeName.empty(), Usage, "Rn.length()!=0",
                         "This QORILinkableObject implementation should not have none null identifier", *pointed);

    const _SEQUENCE_octet additionalInfos = linkable->GetAdditionalInfos();
    m_isValid =
        QORLinkPrivateServices::ComputeNewRnFromFatherInPlace(fatherName, relativeName) == S_OK && father.IsValid();
    m_relativeNameLength = static_cast<std::uint32_t>(relativeName.size());
    m_namesLength = static_cast<std::uint32_t>(relativeName.size() + additionalInfos.size());
    std::uint8_t* names = m_namesInPlace.data();
    if (m_namesLength > kNamesInPlace) {
        m_namesOnHeap = std::make_unique_for_overwrite<std::uint8_t[]>(m_namesLength);
        names = m_namesOnHeap.get();
    }
    std::ranges::copy(relativeName, names);
    std::ranges::copy(additionalInfos, names + m_relativeNameLength);
    QOR_LINK_DEV_REQUIRE(QORINamingContext_var(father.GetPointedObject()), Usage,
                         "((NamingContext =Father.GetPointedObject(IID_QORINamingContext))!=NULL)",
                         "This QORILinkableObjectImplementation should return a valid locator", father);
}

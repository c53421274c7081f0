#include "varnholt/naming/symbolic_links/QORChildSymbolicLink.h"

#include "varnholt/base/reporting/LinkContracts.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>

VARNHOLT_DEFINE_POOLED(QORChildSymbolicLink);

namespace {

/// Room for the identifiers of most linkable objects, which are short.
constexpr std::size_t kRoomForIdentifier = 16;

/// Where a child's identifier is read before its relative name goes into the link. Children are made one after the
/// other, so one spare buffer keeps its room from one to the next and a child takes no block for it; a child made while
/// another is being made (inside a call of a linkable object, or on another thread) works in a buffer of its own.
class IdentifierBuffer {
public:
    explicit IdentifierBuffer(std::size_t room)
        : m_spare(s_isSpareTaken.test_and_set(std::memory_order_acquire) ? nullptr : &Spare())
    {
        _SEQUENCE_octet& octets = Octets();
        octets.clear();
        octets.max(static_cast<int>(room));
    }
    IdentifierBuffer(const IdentifierBuffer&) = delete;
    IdentifierBuffer& operator=(const IdentifierBuffer&) = delete;
    ~IdentifierBuffer()
    {
        if (m_spare)
            s_isSpareTaken.clear(std::memory_order_release);
    }

    _SEQUENCE_octet& Octets() { return m_spare ? *m_spare : m_own; }

private:
    /// Never destroyed, so that a child made while the process ends still finds it.
    static _SEQUENCE_octet& Spare()
    {
        static auto* const spare = varnholt::NeverFreed<_SEQUENCE_octet>();
        return *spare;
    }
    static constinit inline std::atomic_flag s_isSpareTaken;

    _SEQUENCE_octet* m_spare;
    _SEQUENCE_octet m_own;
};

}  // namespace

QORChildSymbolicLink::QORChildSymbolicLink(QORBaseUnknown* pointed, QORSymbolicLink& father,
                                           QORILinkableObject* linkable)
    : QORSymbolicLink(pointed, linkable, true)
    , m_root(father.GetRootFather())
{
    QOR_LINK_REQUIRE(pointed, Internal, "&adapt", "SymbolicLinksould reference an object", {});
    QOR_LINK_REQUIRE(m_root, Internal, "&_Ancester", "ChildSymbolicLink should have a father", {});
    QOR_LINK_REQUIRE(linkable, Internal, "&Pointed", "This QORILinkableObject can not be NULL", {});

    // The identifier is written on the stack, or read into a spare buffer, and the relative name, the father's with
    // that step, is then written straight into the link.
    std::array<std::uint8_t, kRoomForIdentifier> written;
    if (const std::size_t size = linkable->WriteIdentifier(written)) {
        Name(father, std::span(written).first(size), *linkable);
        return;
    }
    IdentifierBuffer buffer(kRoomForIdentifier);
    _SEQUENCE_octet& identifier = buffer.Octets();
    bool hasUuid = false;
    linkable->GetIdentifier(identifier, hasUuid);
    QOR_LINK_REQUIRE(!hasUuid, Usage, "!HasAnUuid", "This QORILinkableObject implementation should not have an UUID",
                     *pointed);
    QOR_LINK_DEV_REQUIRE(!identifier.empty(), Usage, "Rn.length()!=0",
                         "This QORILinkableObject implementation should not have none null identifier", *pointed);
    Name(father, identifier, *linkable);
}

// In line in both ways of reading the identifier: every child takes it.
[[gnu::always_inline]] inline void QORChildSymbolicLink::Name(QORSymbolicLink& father, _SHAREDSEQUENCE_octet identifier,
                                                              QORILinkableObject& linkable)
{
    const _SHAREDSEQUENCE_octet fatherName = father.GetRn();
    const _SEQUENCE_octet additionalInfos = linkable.GetAdditionalInfos();
    m_relativeNameLength = static_cast<std::uint32_t>(QORLinkPrivateServices::SizeOfNewRn(fatherName, identifier));
    m_namesLength = static_cast<std::uint32_t>(m_relativeNameLength + additionalInfos.size());
    std::uint8_t* names = m_namesInPlace.data();
    if (m_namesLength > kNamesInPlace) {
        m_namesOnHeap = std::make_unique_for_overwrite<std::uint8_t[]>(m_namesLength);
        names = m_namesOnHeap.get();
    }
    m_isValid = QORLinkPrivateServices::WriteNewRn(fatherName, identifier, {names, m_relativeNameLength}) == S_OK
                && father.IsValid();
    std::ranges::copy(additionalInfos, names + m_relativeNameLength);
    QOR_LINK_DEV_REQUIRE(QORINamingContext_var(father.GetPointedObject()), Usage,
                         "((NamingContext =Father.GetPointedObject(IID_QORINamingContext))!=NULL)",
                         "This QORILinkableObjectImplementation should return a valid locator", father);
}

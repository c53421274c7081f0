#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QORIAdpPLMIdentificator;
class QORPLMTypeH;
class QORUnicodeString;
class QORUuid;

/// One of the three identities of a component (physical, logical or major): 16 octets, all zero when null.
class QORPLMID_Any {
public:
    using Octets = std::array<std::uint8_t, 16>;

    QORPLMID_Any() = default;
    explicit QORPLMID_Any(const Octets& octets)
        : m_octets(octets)
    {
    }
    explicit QORPLMID_Any(const QORUuid& uuid);

    /// An identity that nothing else has.
    static QORPLMID_Any Generate();

    bool IsNull() const { return m_octets == Octets{}; }
    const Octets& GetOctets() const { return m_octets; }
    QORUuid GetQORUuid() const;
    /// 32 hexadecimal digits.
    QORUnicodeString ToString() const;
    std::size_t ComputeHashKey() const;

    friend auto operator<=>(const QORPLMID_Any&, const QORPLMID_Any&) = default;

private:
    Octets m_octets{};
};

/// Where in its repository a component lies.
struct QORPLMRepositoryLocation {
    /// Only a location of this format has octets.
    static constexpr std::uint8_t kBinaryFormat = 0;
    /// The repository finds its components by identity alone.
    static constexpr std::uint8_t kImplicitFormat = 1;

    std::uint8_t format = kImplicitFormat;
    std::vector<std::uint8_t> octets;
};

/// The identifier of one version of one component. It never changes, and is cheap to copy.
///
/// Every version has a physical identity of its own. Minor versions share their major identity, and all versions
/// their logical identity.
class QORPLMID_Simple {
public:
    class PrivateBuilder {
    public:
        /// An identifier without a type, only good for finding a component that a space already knows.
        [[nodiscard]] static HRESULT GenerateForRestrictedPhysicalSearchUsage(const QORUnicodeString& repository,
                                                                              const QORPLMRepositoryLocation& location,
                                                                              const QORPLMID_Any& physical,
                                                                              QORPLMID_Simple& result);
    };

    QORPLMID_Simple() = default;

    bool IsNull() const { return !m_fields; }
    explicit operator bool() const { return !IsNull(); }

    const QORUnicodeString& GetRepositoryName() const;
    const QORPLMRepositoryLocation& GetRepositoryLocation() const;
    const QORPLMTypeH& GetType() const;
    const QORPLMID_Any& GetPhysicalId() const;
    const QORPLMID_Any& GetLogicalId() const;
    const QORPLMID_Any& GetMajorId() const;
    QORUnicodeString GetPhysicalIdAsString() const;

    /// The same repository and the same physical identity.
    bool operator==(const QORPLMID_Simple& other) const;

private:
    friend class QORPLMID_Simple_Builder;
    struct Fields;
    const Fields& Read() const;

    std::shared_ptr<const Fields> m_fields;
};

class QORPLMID_Simple_Builder {
public:
    /// E_INVALIDARG without a physical identity, or when the repository name, the location and the type name are too
    /// long together for a binary form of 254 octets.
    [[nodiscard]] static HRESULT GeneratePLMID(const QORUnicodeString& repository,
                                               const QORPLMRepositoryLocation& location, const QORPLMTypeH& type,
                                               const QORPLMID_Any& physical, const QORPLMID_Any& logical,
                                               const QORPLMID_Any& major, QORPLMID_Simple& result);
};

class QORPLMID;
using QORListValQORPLMID = QORListVal<QORPLMID>;

/// A repository identifier: empty, one simple identifier, or a path from a first instance down to an object.
class QORPLMID {
public:
    /// Both compare the physical identities alone, so that two versions always differ.
    enum class ComparisonMode { Strict = 0, Physical = 1 };

    QORPLMID() = default;
    /// Empty for a null element.
    QORPLMID(const QORPLMID_Simple& element);

    bool IsNull() const { return m_path.empty(); }
    explicit operator bool() const { return !IsNull(); }
    bool IsSimple() const { return m_path.size() == 1; }
    bool IsComplex() const { return m_path.size() > 1; }
    int Size() const { return static_cast<int>(m_path.size()); }

    /// E_INVALIDARG for a null element.
    [[nodiscard]] HRESULT Append(const QORPLMID_Simple& element);
    /// Becomes the paths of `parts`, one after the other. E_INVALIDARG, and no change, for no part or an empty one.
    [[nodiscard]] HRESULT DefineComplex(const QORListValQORPLMID& parts);

    /// Counts from 1; null outside the path.
    QORPLMID_Simple GetElementAt(int position) const;
    QORPLMID_Simple GetLastElement() const { return GetElementAt(Size()); }
    const std::vector<QORPLMID_Simple>& GetElementaryPath() const& { return m_path; }
    std::vector<QORPLMID_Simple> GetElementaryPath() && { return std::move(m_path); }
    /// Replaces the content of `path`. E_FAIL for an empty identifier.
    [[nodiscard]] HRESULT GetElementaryPath2(std::vector<QORPLMID_Simple>& path) const;

    /// The type and the physical identity of the last element.
    QORPLMTypeH GetType() const;
    QORPLMID_Any GetPhysicalId() const;
    QORUnicodeString GetPhysicalIdAsString() const;

    bool operator==(const QORPLMID&) const = default;
    /// 0 when equal; otherwise an order that is the same in every process.
    int Compare(const QORPLMID& other) const;
    bool IsEqual(const QORPLMID& other, ComparisonMode mode = ComparisonMode::Strict) const;
    std::size_t ComputeHashKey() const;

    /// Not empty, and every element has a type and its three identities: a space can reserve a component for it.
    bool IsValidForSpaceRegistration() const;
    /// Valid for space registration, and every element names its repository.
    bool IsValidForRemoteUsage() const;

    QORUnicodeString GetUnicodeDump() const;

    /// The caller releases the identificator. E_INVALIDARG for an empty identifier.
    [[nodiscard]] static HRESULT GetAdpIdentificatorFromPLMID(const QORPLMID& identifier,
                                                              QORIAdpPLMIdentificator*& identificator);
    [[nodiscard]] static HRESULT GetPLMIDFromAdpIdentificator(const QORIAdpPLMIdentificator* identificator,
                                                              QORPLMID& identifier);

private:
    std::vector<QORPLMID_Simple> m_path;
};

template <>
struct std::hash<QORPLMID_Any> {
    std::size_t operator()(const QORPLMID_Any& identity) const { return identity.ComputeHashKey(); }
};

template <>
struct std::hash<QORPLMID> {
    std::size_t operator()(const QORPLMID& identifier) const { return identifier.ComputeHashKey(); }
};

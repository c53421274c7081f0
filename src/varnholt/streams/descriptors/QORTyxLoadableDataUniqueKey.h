#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorFormat.h"

#include <cstdint>

/// How much QORTyxLoadableDataUniqueKey::IsValid checks, and whether it logs an invalid key.
enum class QORTyxKeyCheck : std::uint8_t {
    Rules = 0,
    Declared = 1,  ///< The format and role must also be declared in the selective-loading dictionary.
    DeclaredSilently = 2,
};

/// Names one stream of a representation: a format, a role and a persistency name. No constructor validates.
class QORTyxLoadableDataUniqueKey {
public:
    using Key = QORTyxLoadableDataUniqueKey;

    /// The format "0".
    QORTyxLoadableDataUniqueKey();
    explicit QORTyxLoadableDataUniqueKey(QORTyxStreamDescriptorFormat format);
    QORTyxLoadableDataUniqueKey(QORTyxStreamDescriptorFormat format, QORUnicodeString role,
                                QORUnicodeString persistencyName = {});

    /// A valid key, which the caller deletes; E_FAIL and null for an invalid one.
    [[nodiscard]] static HRESULT Create(Key*& key, QORTyxStreamDescriptorFormat format, const QORUnicodeString& role,
                                        const QORUnicodeString& persistencyName, QORTyxKeyCheck check);
    [[nodiscard]] static HRESULT Create(Key*& key, QORTyxStreamDescriptorFormat format, const QORUnicodeString& role,
                                        QORTyxKeyCheck check);

    static const Key& Authoring();
    static const Key& AuthoringZYREXGub();
    static const Key& AuthoringZYREXGubINZil();
    static const Key& AuthoringCollaborative();
    static const Key& AuthoringInvalidCollaborative();
    static const Key& AuthoringDerivedFromCollaborative();
    static const Key& AuthoringVisu();
    static const Key& AuthoringVisuZYREXGubINZil();
    static const Key& AuthoringVisuDerivedFromCollaborative();
    static const Key& AuthoringVisu2();
    static const Key& AuthoringVisu2DerivedFromCollaborative();
    static const Key& JpegThumbnail();

    const QORTyxStreamDescriptorFormat& GetFormat() const { return m_format; }
    const QORUnicodeString& GetRole() const { return m_role; }
    const QORUnicodeString& GetPersistencyName() const { return m_persistencyName; }

    bool MatchFormatAndRole(const Key& other) const { return m_format == other.m_format && m_role == other.m_role; }
    /// Whether the role is "Collaborative", "InvalidCollaborative" or "DerivedFromCollaborative".
    bool HasCollaborativeRole() const;
    /// Whether a representation has at most one stream of this format and role.
    bool IsPersistencyNameMeaningLess() const;
    bool IsValid(QORTyxKeyCheck check) const;
    /// "Authoring+ZYREXGub+name".
    QORUnicodeString GetKeyAsString() const;

    unsigned ComputeHashKey() const;
    bool operator==(const QORTyxLoadableDataUniqueKey&) const = default;
    /// By the format's key, then the role, then the persistency name.
    std::strong_ordering operator<=>(const Key& other) const;

private:
    QORTyxStreamDescriptorFormat m_format;
    QORUnicodeString m_role;
    QORUnicodeString m_persistencyName;
};

using QORListValQORTyxLoadableDataUniqueKey = QORListVal<QORTyxLoadableDataUniqueKey>;

template <>
struct std::hash<QORTyxLoadableDataUniqueKey> {
    std::size_t operator()(const QORTyxLoadableDataUniqueKey& key) const noexcept { return key.ComputeHashKey(); }
};

/// The element manager of sets and maps that ignore the persistency name.
struct QORTyxLoadableDataUniqueKeyManagerNoPN {
    static std::size_t Hash(const QORTyxLoadableDataUniqueKey& key)
    {
        return (key.GetRole().ComputeHashKey() << 8) + key.GetFormat().ComputeHashKey();
    }
    static bool Equal(const QORTyxLoadableDataUniqueKey& first, const QORTyxLoadableDataUniqueKey& second)
    {
        return first.MatchFormatAndRole(second);
    }
};

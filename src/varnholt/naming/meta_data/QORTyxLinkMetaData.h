#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>

class QORTyxRelationMetaData;

/// What a modeler says of its links for its own use: a name and five flags.
class QORTyxPrivateLinkMetaData {
public:
    /// The modelers give the flags their meaning.
    enum class LinkProperty { Flag0, Flag1, Flag2, Flag3, Flag4 };

    const QORUnicodeString& GetName() const { return m_name; }
    void SetName(const QORUnicodeString& name) { m_name = name; }

    /// False for a value that is no property.
    bool Get(LinkProperty property) const;
    /// Keeps the low bit of the value (2 clears the property); E_FAIL for a value that is no property.
    [[nodiscard]] HRESULT Set(LinkProperty property, unsigned char value);

    bool operator==(const QORTyxPrivateLinkMetaData&) const = default;

private:
    QORUnicodeString m_name;
    std::uint8_t m_flags = 0;
};

/// The private and the relation meta data of a link. Each value exists once in the process and is compared by identity.
class QORTyxLinkMetaData : public QORTyxPrivateLinkMetaData {
public:
    static QORTyxLinkMetaData* GetLinkMetaData(const QORTyxPrivateLinkMetaData& privatePart,
                                               const QORTyxRelationMetaData& relation);
    /// An empty private part with the default relation meta data.
    static const QORTyxLinkMetaData& GetDefaultLinkMetaData();
    /// The content of the default, but another instance.
    static const QORTyxLinkMetaData& GetDummyLinkMetaData();
    /// Destroys every link and relation meta data; nothing may still point at one.
    static void RemoveAll();

    QORTyxLinkMetaData(const QORTyxLinkMetaData&) = delete;
    QORTyxLinkMetaData& operator=(const QORTyxLinkMetaData&) = delete;

    const QORTyxPrivateLinkMetaData& GetPrivateLinkMetaData() const { return *this; }
    const QORTyxRelationMetaData* GetRelationMetaData() const { return m_relation; }

    bool operator==(const QORTyxLinkMetaData& other) const { return this == &other; }

private:
    QORTyxLinkMetaData(const QORTyxPrivateLinkMetaData& privatePart, const QORTyxRelationMetaData& relation);

    const QORTyxRelationMetaData* m_relation;
};

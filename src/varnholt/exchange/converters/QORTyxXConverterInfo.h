#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorQualifiers.h"

#include <map>
#include <vector>

enum class QORTyxConverterCapability : std::uint32_t { Read = 1, Write = 2, ReadWrite = 3 };

/// What a converter says of one vendor's flavour of its format. Only converters and applications read the values.
class QORTyxXConverterApplicativeInfos : public QORQuvSharable {
public:
    using Values = std::map<QORUnicodeString, QORQuvAny>;

    QORTyxXConverterApplicativeInfos(QORUnicodeString name, QORListValQORUnicodeString extensions,
                                     std::uint32_t number);

    /// 1 when the pair is added; 0, and nothing changed, when the key is there.
    int AddValue(const QORUnicodeString& key, const QORQuvAny& value)
    {
        return m_values.emplace(key, value).second ? 1 : 0;
    }
    const Values& GetValues() const { return m_values; }
    /// The vendor identifier.
    const QORUnicodeString& GetName() const { return m_name; }
    const QORListValQORUnicodeString& GetExtensions() const { return m_extensions; }
    std::uint32_t GetNumber() const { return m_number; }

private:
    QORUnicodeString m_name;
    QORListValQORUnicodeString m_extensions;
    std::uint32_t m_number;
    Values m_values;
};

/// One conversion that a converter class offers.
class QORTyxXConverterInfo : public QORQuvSharable {
public:
    struct Definition {
        QORUnicodeString className{};
        QORTyxStreamDescriptorProperties properties;  ///< Of the document; unset between two external formats.
        QORUnicodeString persistency{};               ///< The external format.
        QORUnicodeString sourceFormat{};              ///< The one that is read, between two external formats.
        QORTyxConverterCapability capability = QORTyxConverterCapability::ReadWrite;
    };

    explicit QORTyxXConverterInfo(Definition definition)
        : m_definition(std::move(definition))
    {
    }

    const Definition& GetDefinition() const { return m_definition; }
    const QORTyxStreamDescriptorProperties& GetSDProperties() const { return m_definition.properties; }
    QORTyxStreamDescriptorFormat GetFormat() const { return GetSDProperties().GetFormat(); }
    QORUnicodeString GetRole() const { return GetSDProperties().GetRole(); }
    QORUnicodeString GetLateType() const { return GetSDProperties().GetLateType(); }
    const QORUnicodeString& GetPersistency() const { return m_definition.persistency; }

    /// Appends.
    void GetApplicativeInfos(std::vector<QORRef<QORTyxXConverterApplicativeInfos>>& infos) const;
    /// There must be at least one extension.
    QORRef<QORTyxXConverterApplicativeInfos> AddApplicativeInfos(const QORUnicodeString& name,
                                                                 const QORListValQORUnicodeString& extensions,
                                                                 std::uint32_t number);
    QORRef<QORTyxXConverterApplicativeInfos> FindApplicativeInfos(const QORUnicodeString& name) const;

private:
    Definition m_definition;
    std::vector<QORRef<QORTyxXConverterApplicativeInfos>> m_applicativeInfos;
};

/// Lets a declared converter class say more of itself than its definition line does.
class QORITyxConverterDefinitions : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxConverterDefinitions, QORBaseUnknown, "8DA22DB1-C120-4B01-9949-0C43A0015F72");

public:
    /// The external formats that a line with "Persistency[RuntimeDefined]" stands for.
    virtual QORListValQORUnicodeString GetRuntimeDefinedPersistencies(QORTyxStreamDescriptorProperties properties,
                                                                      QORTyxConverterCapability capability) = 0;
    /// Adds the vendors that it knows to one of its conversions.
    virtual void FillApplicativeInfos(QORTyxXConverterInfo& info) = 0;
};
QOR_HANDLE(QORITyxConverterDefinitions);

#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/relations/complementary_data/QORLinkNameCData.h"

#include <cstdint>

class QORSymbolProperty;
class QORTyxComponentRelationTable;
class QORTyxRelationMetaData;

/// The stored form of one symbol of a link table.
class CData_Symbol {
public:
    /// `relationId` is 0 for a symbol that belongs to no relation.
    void InitFromSymbol(const QORSymbolProperty& symbol, const QORLinkNameCData& nameData, std::uint32_t relationId);
    /// The record of the document's own name, which is no symbol.
    void InitFromDocumentName(const QORLinkNameCData& nameData);

    [[nodiscard]] HRESULT Write(QORWQuvBinaryStream& stream) const;
    [[nodiscard]] HRESULT Read(QORWQuvBinaryStream& stream);
    [[nodiscard]] HRESULT Dump(QORListValQORUnicodeString& lines) const;

    /// Enters the symbol in the table, or leaves it the intent of a link whose target a relation gives. `relations` is
    /// null for a document outside any component.
    [[nodiscard]] HRESULT Inject(QORTyxComponentRelationTable* relations, QORDocumentProperty& table) const;

    /// Null when the dictionary of relations does not declare the role or the category.
    const QORTyxRelationMetaData* GetRelationMetaData() const;

private:
    /// Only records of version 1 have a type.
    enum class Type : std::uint8_t { Symbol = 'R', DocumentName = 'D' };
    struct Target;

    Target FindTarget(QORTyxComponentRelationTable* relations) const;
    [[nodiscard]] HRESULT InjectWithoutTarget(const Target& target, QORDocumentProperty& table) const;
    [[nodiscard]] HRESULT InjectIntent(QORDocumentProperty& table) const;
    [[nodiscard]] HRESULT InjectSymbol(const QORLinkName& name, const Target& target, QORDocumentProperty& table) const;
    /// Whether the table can take the symbol next, and with which meta data.
    [[nodiscard]] HRESULT CheckSymbolFits(const Target& target, const QORDocumentProperty& table,
                                          const QORTyxRelationMetaData*& metaData) const;
    void RestoreState(QORSymbolProperty& symbol) const;

    std::uint16_t m_linkVersion = 0;
    Type m_type = Type::Symbol;
    std::uint32_t m_index = 0;
    bool m_pointedToSave = false;
    std::int32_t m_refPersist = 0;
    std::int16_t m_refPersistForSave = 0;
    QORLinkNameCData m_nameData;
    std::uint32_t m_relationId = 0;
    QORUnicodeString m_relationType;
    QORUnicodeString m_role;
    QORUnicodeString m_category;
};

#pragma once

#include "varnholt/platform/collections/QORSysSimpleHashTable.h"
#include "varnholt/platform/components/QORPLMSemanticRelation.h"

#include <cstdint>
#include <deque>

class QORTyxExternalsDictionaryCacheEntry;
class QORTyxRelationMetaData;

/// Stored relations that have one relation meta data, an item of a `QORSysSimpleHashTable`. It owns neither them nor
/// the meta data, which is one instance for each role and category.
class QORPLMSemanticRelationByRMD {
public:
    explicit QORPLMSemanticRelationByRMD(const QORTyxRelationMetaData* metaData);

    /// The hash function of the table: the meta data's address over 4. A null item is a broken contract.
    static unsigned Hash(const void* item);
    /// The equality of the table: 1 for items of the same meta data, else 0. A null item is a broken contract.
    static int Compare(const void* first, const void* second);

    const QORTyxRelationMetaData* GetMetaData() const { return m_metaData; }
    void Append(QORPLMSemanticRelation* relation) { m_relations.Append(relation); }
    const QORListPtrQORPLMSemanticRelation& GetRelations() const { return m_relations; }
    /// The first of those with the largest id; null when none has an id.
    QORPLMSemanticRelation* GetSRWithHighestIDRel() const;

private:
    std::uint32_t m_key;
    const QORTyxRelationMetaData* m_metaData;
    QORListPtrQORPLMSemanticRelation m_relations;
};

/// Holds the stored relations of a component against what its type declares.
class QORTyxRelationalCheckAndRecovery {
public:
    /// The list must outlive this object.
    QORTyxRelationalCheckAndRecovery(QORPLMID owner, const QORListPtrQORPLMSemanticRelation& relations);
    QORTyxRelationalCheckAndRecovery(const QORTyxRelationalCheckAndRecovery&) = delete;
    QORTyxRelationalCheckAndRecovery& operator=(const QORTyxRelationalCheckAndRecovery&) = delete;

    /// Runs the check. With `recover`, and for a type in light mode, also gathers the relations that may stay.
    [[nodiscard]] HRESULT RecoverSRs(bool recover);
    bool IsValid() const { return m_valid; }
    /// Some of the given relations; null when none was gathered.
    const QORListPtrQORPLMSemanticRelation* GetRecoveredSRs() const
    {
        return m_recovered.IsEmpty() ? nullptr : &m_recovered;
    }

private:
    bool HaveOwnIdsAndOneContext() const;
    /// False, keeping nothing, for a relation whose role and category the dictionary does not know.
    [[nodiscard]] bool RegisterSR(QORPLMSemanticRelation* relation);
    QORPLMSemanticRelationByRMD& GetItem(const QORTyxRelationMetaData& metaData);
    void Clear();
    void KeepDeclared(const QORTyxExternalsDictionaryCacheEntry& entry);

    QORPLMID m_owner;
    const QORListPtrQORPLMSemanticRelation& m_relations;
    QORListPtrQORPLMSemanticRelation m_recovered;
    std::deque<QORPLMSemanticRelationByRMD> m_items;
    QORSysSimpleHashTable m_itemTable{8, QORPLMSemanticRelationByRMD::Hash, QORPLMSemanticRelationByRMD::Compare};
    bool m_valid = true;
};

/*
 * Checks a list of stored semantic relations against the rules for their owner's type and gathers
 * those worth keeping. If the dictionary entry asks for light mode on save, the relations are
 * grouped by metadata and each group is held against its declaration. Otherwise only the relation
 * ids and the context target are checked, and nothing is gathered. RecoverSRs starts each run by
 * resetting the verdict and the result. The groups live in one container and are found through a
 * hash table that points into it, so the two must be filled and cleared together.
 */
#include "varnholt/relations/recovery/QORTyxRelationalCheckAndRecovery.h"

#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/relations/rules/QORTyxExternalsDictionaryCache.h"

#include <unordered_set>

using Item = QORPLMSemanticRelationByRMD;

// The key is the address without its two low bits, cut to 32 bits: address 0x1000 gives 0x400.
// Metadata is thus told apart by address and not by content.
Item::QORPLMSemanticRelationByRMD(const QORTyxRelationMetaData* metaData)
    : m_key(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(metaData) >> 2))
    , m_metaData(metaData)
{
}

unsigned Item::Hash(const void* item)
{
    const auto* const oxHandle = static_cast<const Item*>(item);
    QOR_ASSERT(oxHandle);
    return oxHandle->m_key;
}

// Returns 1 for equal and 0 for different, unlike a comparison in the manner of strcmp. The
// pointers are compared too, because distinct 64-bit addresses can give the same key.
int Item::Compare(const void* first, const void* second)
{
    const auto* const oxHandleFirst = static_cast<const Item*>(first);
    const auto* const oxHandleSecond = static_cast<const Item*>(second);
    QOR_ASSERT(oxHandleFirst);
    QOR_ASSERT(oxHandleSecond);
    return oxHandleFirst->m_key == oxHandleSecond->m_key && oxHandleFirst->m_metaData == oxHandleSecond->m_metaData ? 1
                                                                                                                    : 0;
}

QORPLMSemanticRelation* QORPLMSemanticRelationByRMD::GetSRWithHighestIDRel() const
{
    QORPLMSemanticRelation* highest = nullptr;
    for (QORPLMSemanticRelation* SR : m_relations) {
        QOR_ASSERT(SR);
        // Ids 3, 9 and 7 give the relation with 9. The comparison starts from 0, so a relation
        // with id 0 is never chosen, and a group with no higher id gives null.
        if (SR->GetSRData().GetIDRel() > (highest ? highest->GetSRData().GetIDRel() : 0))
            highest = SR;
    }
    return highest;
}

QORTyxRelationalCheckAndRecovery::QORTyxRelationalCheckAndRecovery(QORPLMID owner,
                                                                   const QORListPtrQORPLMSemanticRelation& relations)
    : m_owner(std::move(owner))
    , m_relations(relations)
{
    QOR_ASSERT_TEXT(m_owner, "!!plmid");
    QOR_ASSERT_TEXT(!m_relations.Contains(nullptr), "SR");
}

// Returns S_OK whatever it finds; the verdict is in m_valid. Without `recover` the checks run in
// full, but the gathered relations are dropped.
HRESULT QORTyxRelationalCheckAndRecovery::RecoverSRs(bool recover)
{
    m_valid = true;
    m_recovered.RemoveAll();

    const auto entry = QORTyxExternalsDictionaryCache::Get()->GetEntry(m_owner.GetType());
    if (entry && entry->lightModeForSave)
        KeepDeclared(*entry);
    else
        m_valid = HaveOwnIdsAndOneContext();

    if (!recover)
        m_recovered.RemoveAll();
    return S_OK;
}

// Requires each relation id to be unique. Several relations may have the role Context as long as
// they all point to the same target.
bool QORTyxRelationalCheckAndRecovery::HaveOwnIdsAndOneContext() const
{
    std::unordered_set<std::uint32_t> ids;
    const QORPLMID* context = nullptr;
    for (const QORPLMSemanticRelation* relation : m_relations) {
        if (!ids.insert(relation->GetSRData().GetIDRel()).second)
            return false;
        if (relation->GetSRData().GetMetaData().GetRole() != "Context")
            continue;
        if (context && *context != relation->GetTargetID())
            return false;
        context = &relation->GetTargetID();
    }
    return true;
}

bool QORTyxRelationalCheckAndRecovery::RegisterSR(QORPLMSemanticRelation* relation)
{
    const QORTyxRelationMetaData* metaData = nullptr;
    // An unknown kind has none, checked below.
    static_cast<void>(QORTyxRelationMetaData::GetRelationMetaData(relation->GetSRData().GetMetaData(), metaData));
    // Stored relations come from a file, so a kind that the dictionary does not know is an inconsistency to recover.
    if (!metaData)
        return false;
    GetItem(*metaData).Append(relation);
    return true;
}

QORPLMSemanticRelationByRMD& QORTyxRelationalCheckAndRecovery::GetItem(const QORTyxRelationMetaData& metaData)
{
    const Item probe(&metaData);
    // A probe on the stack is enough for the search, since hashing and comparing use only the key
    // and the metadata address.
    if (void* const known = m_itemTable.Locate(&probe))
        return *static_cast<Item*>(known);
    Item& item = m_items.emplace_back(&metaData);
    // The table keeps the item's address, so m_items must not move its elements when it grows.
    const int res = m_itemTable.Insert(&item);
    QOR_ASSERT(res == 1);
    return item;
}

void QORTyxRelationalCheckAndRecovery::Clear()
{
    // The table goes first because its entries point into m_items.
    m_itemTable.RemoveAll();
    m_items.clear();
}

void QORTyxRelationalCheckAndRecovery::KeepDeclared(const QORTyxExternalsDictionaryCacheEntry& entry)
{
    Clear();
    for (QORPLMSemanticRelation* relation : m_relations) {
        // One unknown kind makes the whole list invalid, yet the remaining relations are still
        // grouped and can be kept.
        if (!RegisterSR(relation))
            m_valid = false;
    }

    for (void* const entryOfTable : m_itemTable) {
        const Item& group = *static_cast<const Item*>(entryOfTable);
        const QORPLMDeclaredRelation* const declared = entry.FindDeclaredRelationByMetaData(*group.GetMetaData());
        // A group is kept whole if its kind is declared and either may occur several times or
        // occurs once.
        if (declared && (declared->multiple || group.GetRelations().Size() == 1)) {
            m_recovered.AppendAll(group.GetRelations());
            continue;
        }
        m_valid = false;
        // For a kind declared as single, ids 4 and 9 keep only the relation with 9. Nothing is
        // kept of a kind that is not declared. Both cases make the list invalid.
        if (QORPLMSemanticRelation* const newest = declared ? group.GetSRWithHighestIDRel() : nullptr)
            m_recovered.Append(newest);
    }
}

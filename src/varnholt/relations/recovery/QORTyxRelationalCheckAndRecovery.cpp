#include "varnholt/relations/recovery/QORTyxRelationalCheckAndRecovery.h"

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/relations/rules/QORTyxExternalsDictionaryCache.h"

#include <unordered_set>

QORPLMSemanticRelation* QORPLMSemanticRelationByRMD::GetSRWithHighestIDRel() const
{
    QORPLMSemanticRelation* highest = nullptr;
    for (QORPLMSemanticRelation* SR : m_relations) {
        QOR_ASSERT(SR);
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

void QORTyxRelationalCheckAndRecovery::KeepDeclared(const QORTyxExternalsDictionaryCacheEntry& entry)
{
    QORQuvOMap<QORSemanticRelationMetaData, QORPLMSemanticRelationByRMD> groups;
    for (QORPLMSemanticRelation* relation : m_relations)
        groups[relation->GetSRData().GetMetaData()].Append(relation);

    for (const auto& [metaData, group] : groups) {
        const QORPLMDeclaredRelation* const declared = entry.FindDeclaredRelationByMetaData(metaData);
        if (declared && (declared->multiple || group.GetRelations().Size() == 1)) {
            m_recovered.AppendAll(group.GetRelations());
            continue;
        }
        m_valid = false;
        if (QORPLMSemanticRelation* const newest = declared ? group.GetSRWithHighestIDRel() : nullptr)
            m_recovered.Append(newest);
    }
}

/*
 * Answers questions about one component from the dictionary entry of its type. The entry is
 * fetched once per manager; light mode, positioning and virtual objects are flags read straight
 * from it, while streaming, link consistency, sharing and synchronisation are put to the entry's
 * rule set. The rules get the entry back as an argument where they need the declared relations.
 */
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"

#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/relations/rules/QORTyxExternalsDictionaryCache.h"
#include "varnholt/relations/rules/QORTyxRelationRuleSet.h"

QORTyxRelationRuleManager::QORTyxRelationRuleManager(QORComponentId component)
    : m_component(std::move(component))
{
}

// The header only forward-declares the entry, so the copy and the destructor, which handle the
// reference to it, are defined here, where its type is complete.
QORTyxRelationRuleManager::QORTyxRelationRuleManager(const QORTyxRelationRuleManager& other) = default;
QORTyxRelationRuleManager::~QORTyxRelationRuleManager() = default;

const QORTyxExternalsDictionaryCacheEntry& QORTyxRelationRuleManager::DictionaryEntry() const
{
    // Fetched at the first question and then held, so a flush of the cache between two questions
    // does not change the answers of this manager.
    if (!m_entry)
        m_entry = QORTyxExternalsDictionaryCache::Get()->GetEntry(m_component.GetPLMType());
    // GetEntry gives null for an invalid type, so the component must have a valid one.
    QOR_ASSERT(m_entry);
    return *m_entry;
}

HRESULT QORTyxRelationRuleManager::GetSubRelationshipName(const QORTyxRelationMetaData& metaData,
                                                          QORQuvKeyString& name) const
{
    const QORPLMDeclaredRelation* const declared = DictionaryEntry().FindDeclaredRelationByMetaData(metaData);
    if (!declared)
        return E_FAIL;
    name = declared->name;
    return S_OK;
}

bool QORTyxRelationRuleManager::IsLightModeComplientForOpen() const
{
    return DictionaryEntry().lightModeForOpen;
}

bool QORTyxRelationRuleManager::IsLightModeComplientForSave() const
{
    return DictionaryEntry().lightModeForSave;
}

bool QORTyxRelationRuleManager::IsLightModeMandatory() const
{
    return DictionaryEntry().lightModeMandatory;
}

bool QORTyxRelationRuleManager::IsStreamingMandatory() const
{
    return DictionaryEntry().rules->IsStreamingMandatory(m_component, DictionaryEntry());
}

bool QORTyxRelationRuleManager::IsCreatedLinkConsistent(const QORTyxLinkInterface& link,
                                                        const QORTyxRelationInterface* relation) const
{
    // The link's own relation may be null too; the rules then see a link that stays inside its
    // component.
    return DictionaryEntry().rules->IsCreatedLinkConsistent(link, relation ? relation : link.GetRelation(),
                                                            DictionaryEntry());
}

bool QORTyxRelationRuleManager::AreRelationsShareable() const
{
    return DictionaryEntry().rules->AreRelationsShareable();
}

bool QORTyxRelationRuleManager::AreRelationsPositioned() const
{
    return DictionaryEntry().relationsPositioned;
}

bool QORTyxRelationRuleManager::GetFourthTypeFlag() const
{
    return DictionaryEntry().linksThroughVirtualObjects;
}

bool QORTyxRelationRuleManager::AskTypeRuleObjectB() const
{
    return DictionaryEntry().rules->AreLinksSynchronizedByRelation();
}

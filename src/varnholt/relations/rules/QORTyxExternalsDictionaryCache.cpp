/*
 * Builds and keeps one entry for each type: its declared relations, its light mode flags and the
 * rule set that follows from them. `GetEntry` answers from the map or lets `BuildEntry` work out
 * the flags, enter the declarations and choose the rules, in that order, since the choice needs
 * both. The cache is one shared object, made on demand and dropped by the flush registered for the
 * end of the session; the next `Get` makes a new one, which reads its environment settings again.
 */
#include "varnholt/relations/rules/QORTyxExternalsDictionaryCache.h"

#include "varnholt/document/session/OnSessionDestruction.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMInfra.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/relations/rules/QORTyxRelationRuleSet.h"

#include <algorithm>

using Entry = QORTyxExternalsDictionaryCacheEntry;

namespace {

// Entries keep plain pointers to these rule sets, so they must last as long as the program.
constexpr QORTyxRelationDefaultRuleSet kDefaultRules;
constexpr QORTyxRelationPDMRuleSet kPDMRules;
constexpr QORTyxRelationAdaptativeRuleSet kAdaptiveRules;

QORRef<QORTyxExternalsDictionaryCache>& TheCache()
{
    static auto* const cache =
        varnholt::NeverFreed<QORRef<QORTyxExternalsDictionaryCache>>();  // the session may end after the statics
    return *cache;
}

bool Matches(const QORPLMTypeH& type, QORPLMCoreBehavior::Mask mask)
{
    // Only `S_OK` is a match; `SUCCEEDED` would accept other success codes too.
    return QORPLMTypeProtectedDescriptor::IsMatchingCoreBehavior(type, mask) == S_OK;
}

std::vector<QORPLMDeclaredRelation> RetrieveDeclarations(const QORPLMTypeH& type)
{
    // The product-structure library answers for the dictionary; without it no type has rules to follow.
    static auto* const retrieve = reinterpret_cast<decltype(QORWuddRetrievePathDefs)*>(
        QORPLMInfraGetFunctionAddress(QORPLMInfraLibrary::ProductStructure, "QORWuddRetrievePathDefs"));
    QOR_ASSERT_TEXT(retrieve, "QORWuddRetrievePathDefs");
    std::vector<QORPLMDeclaredRelation> declarations;
    retrieve(type, declarations);
    return declarations;
}

/// Enters the declarations up to the first that repeats the meta data of another, and tells whether there was none.
[[nodiscard]] bool EnterDeclarations(Entry& entry)
{
    // If the second of three declarations repeats the meta data of the first, only the first is
    // entered and the third is not looked at. The false result then rules out the adaptive rules
    // and is handed to the rule set that is chosen.
    for (const QORPLMDeclaredRelation& declared : RetrieveDeclarations(entry.type)) {
        const QORSemanticRelationMetaData& metaData = declared.metaData;
        QOR_ASSERT_TEXT(!declared.name.IsEmpty(), "!SRi.Name.IsNull()");
        QOR_ASSERT_TEXT(!metaData.GetType().IsNull()
                            || (!metaData.GetRole().IsNull() && !metaData.GetCategory().IsNull()),
                        "!SRi.MetaData.GetRole().IsNull() && !SRi.MetaData.GetCategory().IsNull()");
        QOR_ASSERT_TEXT(!entry.FindDeclaredRelation(declared.name), "SRj.Name != SRi.Name");

        if (const QORPLMDeclaredRelation* const earlier = entry.FindDeclaredRelationByMetaData(metaData)) {
            QORQuv::LogError(0, "TYXDUPSRDECL",
                             "type " + entry.type.GetName() + " has duplicate relations: " + earlier->name.View()
                                 + " and " + declared.name.View() + " for " + metaData.ToString());
            return false;
        }
        entry.declaredRelations.push_back(declared);
    }
    return true;
}

}  // namespace

QORTyxLightModeTypes& QORTyxLightModeTypes::Get()
{
    // The lists are read while an entry is built, so a later change to them does not reach entries
    // already in the cache.
    static QORTyxLightModeTypes types;
    return types;
}

const QORPLMDeclaredRelation* Entry::FindDeclaredRelationByMetaData(const QORSemanticRelationMetaData& metaData) const
{
    // The result points into the vector and holds only until another relation is added.
    const auto found = std::ranges::find(declaredRelations, metaData, &QORPLMDeclaredRelation::metaData);
    return found == declaredRelations.end() ? nullptr : &*found;
}

const QORPLMDeclaredRelation* Entry::FindDeclaredRelation(QORQuvKeyString name) const
{
    const auto found = std::ranges::find(declaredRelations, name, &QORPLMDeclaredRelation::name);
    return found == declaredRelations.end() ? nullptr : &*found;
}

QORTyxExternalsDictionaryCache::QORTyxExternalsDictionaryCache()
    : m_alwaysPositioned(QORQuvGetBoolEnvValue("TYX_ALWAYS_SET_APPINDEX", true))
    , m_adaptiveConnectionsAndPorts(QORQuvGetBoolEnvValue("TYX_ADAPTATIVE_CONNECTIONS_AND_PORTS", false))
{
}

QORRef<QORTyxExternalsDictionaryCache> QORTyxExternalsDictionaryCache::Get()
{
    // The static makes the registration happen once, however many caches are made afterwards.
    [[maybe_unused]] static const int registered =
        QORTyxCallOnSessionDestruction(QORTyxFlushExternalsDictionaryCache, TYX_CALL_EACH_TIME | TYX_CALL_AFTER);
    if (!TheCache())
        TheCache() = QORMakeRef<QORTyxExternalsDictionaryCache>();
    return TheCache();
}

void QORTyxFlushExternalsDictionaryCache()
{
    TheCache().Reset();
}

QORRef<const Entry> QORTyxExternalsDictionaryCache::GetEntry(const QORPLMTypeH& type)
{
    if (const auto found = m_entries.find(type); found != m_entries.end())
        return found->second;
    if (!QOR_CHECK_TEXT(type.IsValid(), "iType.IsValid()"))
        return nullptr;
    // The entry is built before the map gets its key, so a build that throws leaves no null entry
    // for later lookups.
    return m_entries[type] = BuildEntry(type);
}

void QORTyxExternalsDictionaryCache::ComputeLightFlags(Entry& entry)
{
    // A `RepReference` keeps the flags of a new entry, and a type that matches the second test is
    // mandatory whatever its modeler. The modeler lists count only for the rest.
    if (Matches(entry.type, QORPLMCoreBehavior::RepReference))
        return;
    if (Matches(entry.type, QORPLMCoreBehavior::Reference | QORPLMCoreBehavior::Instance)) {
        entry.lightModeMandatory = true;
        return;
    }

    QORUnicodeString modeler;
    static_cast<void>(QORPLMTypeDescriptor::GetModelerName(entry.type, modeler));  // an entry's type is valid
    const auto isAmong = [&](const QORTyxLightModeTypes::Modelers& modelers) {
        return std::ranges::count(modelers, modeler) > 0;
    };
    const auto isKind = [&](const QORPLMTypeH& type) {
        return QORPLMTypeDescriptor::IsKindOf(entry.type, type) == S_OK;
    };

    const QORTyxLightModeTypes& light = QORTyxLightModeTypes::Get();
    entry.relationsPositioned = isAmong(light.positionedModelers);
    entry.linksThroughVirtualObjects = isAmong(light.virtualObjectModelers);
    // One reason is enough. A positioned or virtual object modeler need not be in `modelers` as
    // well, and the document modeler counts only while its environment variable is set.
    entry.lightModeMandatory = entry.relationsPositioned || entry.linksThroughVirtualObjects || isAmong(light.modelers)
                               || std::ranges::any_of(light.types, isKind)
                               || (modeler == light.documentModeler && QORGetEnv("Trelm1_PLMDMTDOCUMENT_MODELER"));
}

QORRef<const Entry> QORTyxExternalsDictionaryCache::BuildEntry(const QORPLMTypeH& type) const
{
    const auto entry = QORMakeRef<Entry>();
    entry->type = type;
    ComputeLightFlags(*entry);
    const bool unambiguous = EnterDeclarations(*entry);

    const bool mandatory = entry->lightModeMandatory;
    // A mandatory type is never adaptive, so testing `adaptive` first below cannot take the PDM
    // rules from it.
    const bool adaptive = m_adaptiveConnectionsAndPorts && !mandatory && unambiguous
                          && Matches(type, QORPLMCoreBehavior::ConnectionOrPort)
                          && QORPLMTypeProtectedDescriptor::IsStructuredConnection(type) != S_OK;
    if (adaptive)
        entry->rules = &kAdaptiveRules;
    else if (mandatory)
        entry->rules = &kPDMRules;
    else
        entry->rules = &kDefaultRules;
    // Adds to what `ComputeLightFlags` found and takes nothing away. A mandatory type whose
    // modeler is not among the positioned ones becomes positioned when `m_alwaysPositioned` is
    // true; a type with the default rules stays as it was.
    entry->relationsPositioned |= adaptive || (mandatory && m_alwaysPositioned);
    entry->lightModeForOpen = entry->rules->IsLightModeComplientForOpen(unambiguous);
    entry->lightModeForSave = entry->rules->IsLightModeComplientForSave(unambiguous);
    // Holds the PDM rules to allowing light mode both ways, even for a type with repeated meta
    // data.
    QOR_ASSERT_TEXT(!mandatory || (entry->lightModeForOpen && entry->lightModeForSave),
                    "!LightMandatory || (LightOpen && LightSave)");

    if (!entry->declaredRelations.empty()) {
        QOR_ASSERT_TEXT(!Matches(type, QORPLMCoreBehavior::RepReference), "!SRs.Size()");
        // Only reported: the entry keeps its relations and is returned like any other.
        if (QORPLMTypeProtectedDescriptor::IsERType(type) == S_OK)
            QORQuv::LogError(2, "TYXSROWNER", "ER type " + type.GetName() + " cannot hold SRs");
    }
    return entry;
}

/*
 * Shares one immutable object for each combination of type, role and category that the dictionary
 * knows. A lookup tries the map first; on a miss it checks role and category with the dictionary,
 * and the constructor then derives the displayed role, sensitivities, visibility, orientation and
 * weakness once. The result is kept until RemoveAll, which the link meta data calls after dropping
 * its own entries.
 */
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"

#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Environment.h"

#include <memory>
#include <unordered_map>

namespace {

using MinorSensitivity = QORTyxPLMRelationshipSemantics::TyxSRMinorSensitivity;

struct Instances {
    std::unordered_map<QORSemanticRelationMetaData, std::unique_ptr<QORTyxRelationMetaData>> bySemantic;
    const QORTyxRelationMetaData* standard = nullptr;
};

// Never destroyed: symbols that outlive main still point at their meta data.
Instances& TheInstances()
{
    static auto* instances = varnholt::NeverFreed<Instances>();
    return *instances;
}

MinorSensitivity MinorSensitivityOf(const QORUnicodeString& role)
{
    const TrelmIDicPackage* package = GetTrelmIDicMgr()->FindPackage(TrelmIDicMgr::kSemanticRelationsPackage);
    if (!package || package->relations.empty())
        return MinorSensitivity::Insensitive;
    for (const QORRef<TrelmIDicSemanticRelation>& member : package->relations) {
        // Only an entry that says so makes a role insensitive. With A marked sensitive and B not,
        // A gives Sensitive, B gives Insensitive, and an unlisted C gives Sensitive; with no
        // entries at all, C would be Insensitive.
        if (member->name == role && !member->minorSensitive)
            return MinorSensitivity::Insensitive;
    }
    return MinorSensitivity::Sensitive;
}

}  // namespace

QORTyxRelationMetaData::QORTyxRelationMetaData(const QORSemanticRelationMetaData& semantic,
                                               const QORUnicodeString& nlsRole)
    : QORSemanticRelationMetaData(semantic)
    , m_nlsRole(nlsRole)
    , m_minorSensitivity(MinorSensitivityOf(GetRole()))
    , m_weak(ComputeWeakness(semantic))
{
    // GetRelationMetaData has already found the category in the dictionary, which is what the
    // assertion relies on. Name and propagation are fetched only because GetSemantics gives all
    // five values together.
    Semantics semantics;
    const HRESULT rc = Semantics::GetSemanticsByName(GetCategory(), semantics);
    QOR_ASSERT(SUCCEEDED(rc));

    QORUnicodeString name;
    Semantics::TyxSRPropagOnDelete propagation{};
    // Always S_OK.
    static_cast<void>(semantics.GetSemantics(name, propagation, m_visibility, m_orientation, m_synchroSensitivity));
}

HRESULT QORTyxRelationMetaData::GetRelationMetaData(const QORSemanticRelationMetaData& semantic,
                                                    const QORTyxRelationMetaData*& metaData)
{
    metaData = nullptr;
    auto& instances = TheInstances().bySemantic;
    auto found = instances.find(semantic);
    if (found == instances.end()) {
        const TrelmIDicEnumerator* role = QORPLMGetRoleEnumValue(semantic.GetRole());
        // S_FALSE passes a SUCCEEDED test, so callers must look at the pointer. Nothing is stored
        // for an unknown pair, and the next call asks the dictionary again.
        if (!role || !QORPLMGetSemanticsEnumValue(semantic.GetCategory()))
            return S_FALSE;
        found = instances.emplace(semantic, new QORTyxRelationMetaData(semantic, role->text)).first;
    }
    metaData = found->second.get();
    return S_OK;
}

HRESULT QORTyxRelationMetaData::GetRelationMetaData(const QORUnicodeString& typeName, const QORUnicodeString& category,
                                                    const QORUnicodeString& role,
                                                    const QORTyxRelationMetaData*& metaData)
{
    // The constructor takes the role before the category, the reverse of this method's parameters.
    return GetRelationMetaData(QORSemanticRelationMetaData(typeName, role, category), metaData);
}

const QORTyxRelationMetaData& QORTyxRelationMetaData::GetDefaultRelationMetaData()
{
    // A reference to the stored pointer, so the lookup fills the cache directly; if it finds
    // nothing, the pointer stays null and the next call tries again.
    const QORTyxRelationMetaData*& standard = TheInstances().standard;
    // The assertion below checks what it gives.
    if (!standard)
        static_cast<void>(GetRelationMetaData("", "Reference", "Default", standard));
    QOR_ASSERT_TEXT(standard, "SUCCEEDED(RC) && pRMD");
    return *standard;
}

bool QORTyxRelationMetaData::ComputeWeakness(const QORSemanticRelationMetaData& semantic)
{
    // Read once per process, and only its presence counts: the value 0 also turns weakness off.
    static const bool noneIsWeak = QORGetEnv("TYX_NO_BUNDLE_REROUTE_AND_BREAK") != nullptr;
    const QORUnicodeString& role = semantic.GetRole();
    // Both parts must match: "DFT_Result" is weak in "Reference2" but not in "Reference".
    return !noneIsWeak && semantic.GetCategory() == "Reference2"
           && (role == "DFT_Result" || role == "DFT_Specification" || role == "DFT_ViewProjectedObject");
}

bool QORTyxRelationMetaData::IsDeclaredAsPermanentlyUnsynch() const
{
    // Either the type or the role is enough; the category plays no part.
    return GetType() == "DFT_ViewDefinition_Reference" || GetType() == "DFT_ViewDefinition_Reference3"
           || GetRole() == "DFT_ViewDefinition";
}

void QORTyxRelationMetaData::RemoveAll()
{
    // Clears the cached default together with the map that owns it, so it cannot point at a
    // destroyed object.
    TheInstances() = {};
}

/*
 * Keeps the dictionary of roles, relation categories, semantic relations and the relations
 * declared on types. The constructor fills in the built-in roles and categories; further entries
 * come through the Add methods, which refuse a name already taken and leave the first entry as it
 * was. DeclareRelation accepts only roles and categories already added, so those must come first.
 * The free functions at the end work on the one dictionary that GetTrelmIDicMgr makes on first
 * use.
 */
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"

#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <algorithm>

namespace {

using Semantics = QORPLMRelationshipSemantics;

constexpr const char* kRoles[] = {
    "Default",
    "Input",
    "Context",
    "Import",
    "DFT_Result",
    "DFT_Specification",
    "DFT_ViewProjectedObject",
    "DFT_ViewDefinition",
};

// A row has no deletion rule or visibility, so the built-in categories get the defaults, None and
// Visible.
struct Category {
    const char* name;
    Semantics::Orientation orientation;
    Semantics::SynchroSensitivity sensitivity;
};

constexpr Category kCategories[] = {
    {"Reference", Semantics::Orientation::Forward, Semantics::SynchroSensitivity::All},
    {"Reference2", Semantics::Orientation::Forward, Semantics::SynchroSensitivity::LastElement},
    {"Reference3", Semantics::Orientation::Neutral, Semantics::SynchroSensitivity::None},
};

// Gives a pointer into the map itself, or null for an unknown name. The map must allow lookup by
// string_view.
template <class Map>
const typename Map::mapped_type* FindIn(const Map& map, std::string_view name)
{
    const auto found = map.find(name);
    return found == map.end() ? nullptr : &found->second;
}

bool IsKindOf(const QORPLMTypeH& type, const QORPLMTypeH& ancestor)
{
    return QORPLMTypeDescriptor::IsKindOf(type, ancestor) == S_OK;
}

}  // namespace

TrelmIDicMgr::TrelmIDicMgr()
    : m_packages{{kEnumerationsPackage, {}}, {kSemanticRelationsPackage, {}}}
{
    // The built-in names are new, and none is empty.
    for (const char* role : kRoles)
        static_cast<void>(AddRole(role));
    for (const Category& category : kCategories)
        static_cast<void>(AddCategory(
            {.name = category.name, .orientation = category.orientation, .synchroSensitivity = category.sensitivity}));
}

// Nothing is read in: the call only tells whether the package is known. The two built-in packages
// are entered empty by the constructor, so they are found before they hold any relation.
HRESULT TrelmIDicMgr::LoadPackage(std::string_view name) const
{
    return FindPackage(name) ? S_OK : E_FAIL;
}

const TrelmIDicPackage* TrelmIDicMgr::FindPackage(std::string_view name) const
{
    return FindIn(m_packages, name);
}

// The pointer is borrowed; the package that holds the relation owns it.
TrelmIDicSemanticRelation* TrelmIDicMgr::FindSemanticRelation(std::string_view name) const
{
    const auto* const found = FindIn(m_relations, name);
    return found ? *found : nullptr;
}

const TrelmIDicEnumerator* TrelmIDicMgr::FindRole(std::string_view role) const
{
    return FindIn(m_roles, role);
}

const TrelmIDicEnumerator* TrelmIDicMgr::FindCategory(std::string_view category) const
{
    return FindIn(m_categories, category);
}

// Collects what is declared on the type and its ancestors, the most general holder first. If "b"
// was declared on a derived type before "a" on its base, the derived type gets "a", "b".
std::vector<QORPLMDeclaredRelation> TrelmIDicMgr::GetDeclaredRelations(const QORPLMTypeH& type) const
{
    std::vector<std::pair<QORPLMTypeH, QORPLMDeclaredRelation>> inherited;
    std::ranges::copy_if(m_declarations, std::back_inserter(inherited),
                         [&](const auto& declaration) { return IsKindOf(type, declaration.first); });
    // Stable, so relations of one holder keep their order of declaration. The test for inequality
    // is needed because a type counts as a kind of itself, and an element must not sort before its
    // equal.
    std::ranges::stable_sort(inherited, [](const auto& first, const auto& second) {
        return first.first != second.first && IsKindOf(second.first, first.first);
    });

    std::vector<QORPLMDeclaredRelation> relations;
    relations.reserve(inherited.size());
    for (const auto& [holder, relation] : inherited)
        relations.push_back(relation);
    return relations;
}

// A missing text falls back on the role's own name. The result tells whether the role was new; a
// repeated one keeps its old text.
HRESULT TrelmIDicMgr::AddRole(const QORUnicodeString& role, const QORUnicodeString& text)
{
    if (role.IsNull())
        return E_INVALIDARG;
    return YesOrNo(m_roles.try_emplace(role, TrelmIDicEnumerator{role, text.IsNull() ? role : text}).second);
}

HRESULT TrelmIDicMgr::AddCategory(const QORPLMRelationshipSemantics& semantics)
{
    if (semantics.name.IsNull())
        return E_INVALIDARG;
    if (!m_categories.try_emplace(semantics.name, TrelmIDicEnumerator{semantics.name, semantics.name}).second)
        return S_FALSE;
    // Reached only for a new name, so m_semantics has one entry for each key of m_categories and
    // keeps the order in which they were added.
    m_semantics.push_back(semantics);
    return S_OK;
}

HRESULT TrelmIDicMgr::AddSemanticRelation(QORRef<TrelmIDicSemanticRelation> relation, const QORUnicodeString& package)
{
    if (!relation || relation->name.IsNull() || package.IsNull())
        return E_INVALIDARG;
    // Names are unique across all packages, not just within one. The map takes the bare pointer
    // here, before the reference is moved into the package below.
    if (!m_relations.try_emplace(relation->name, relation.Get()).second)
        return S_FALSE;
    // A package not seen before is created by this lookup.
    m_packages[package].relations.push_back(std::move(relation));
    return S_OK;
}

HRESULT TrelmIDicMgr::DeclareRelation(const QORPLMTypeH& type, const QORPLMDeclaredRelation& relation)
{
    if (relation.name.IsEmpty() || !FindRole(relation.metaData.GetRole())
        || !FindCategory(relation.metaData.GetCategory()))
        return E_INVALIDARG;
    if (!type.IsValid() || IsKindOf(type, PLMType_CoreRepReference))
        return E_INVALIDARG;

    // A name may not occur twice along one line of inheritance, in either direction, or a type
    // would inherit two relations of that name. With B and C both derived from A, "x" on B still
    // allows "x" on C, but then not on A.
    for (const auto& [holder, declared] : m_declarations) {
        if (declared.name == relation.name && (IsKindOf(type, holder) || IsKindOf(holder, type)))
            return S_FALSE;
    }
    m_declarations.emplace_back(type, relation);
    return S_OK;
}

TrelmIDicMgr* GetTrelmIDicMgr()
{
    static TrelmIDicMgr* const dictionary =
        varnholt::NeverFreed<TrelmIDicMgr>();  // still read while static objects are destroyed
    return dictionary;
}

const TrelmIDicEnumerator* QORPLMGetRoleEnumValue(std::string_view role)
{
    return GetTrelmIDicMgr()->FindRole(role);
}

const TrelmIDicEnumerator* QORPLMGetSemanticsEnumValue(std::string_view category)
{
    return GetTrelmIDicMgr()->FindCategory(category);
}

HRESULT QORWuddRetrievePathDefs(const QORPLMTypeH& type, std::vector<QORPLMDeclaredRelation>& relations)
{
    // Adds to what the caller's list already holds and does not clear it. A type without relations
    // adds nothing and still gives S_OK.
    std::ranges::move(GetTrelmIDicMgr()->GetDeclaredRelations(type), std::back_inserter(relations));
    return S_OK;
}

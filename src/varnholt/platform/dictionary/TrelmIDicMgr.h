#pragma once

#include "varnholt/platform/dictionary/QORPLMRelationshipSemantics.h"
#include "varnholt/platform/dictionary/TrelmIDicSemanticRelation.h"
#include "varnholt/platform/identifiers/QORSemanticRelationMetaData.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

#include <string_view>
#include <unordered_map>
#include <vector>

/// A role or a category.
struct TrelmIDicEnumerator {
    QORUnicodeString name{};
    /// As it is shown to the user.
    QORUnicodeString text{};
};

/// A relation that the components of a type may hold.
struct QORPLMDeclaredRelation {
    /// Unique within the type: the name of the attribute that points.
    QORQuvKeyString name;
    QORSemanticRelationMetaData metaData;
    bool multiple = false;
};

struct TrelmIDicPackage {
    std::vector<QORRef<TrelmIDicSemanticRelation>> relations;
};

/// The dictionary of the process. It starts with the library's own roles ("Default", "Input", "Context", "Import" and
/// those of drafting) and the categories "Reference", "Reference2" and "Reference3". Nothing is ever taken out of it.
class TrelmIDicMgr {
public:
    static constexpr const char* kEnumerationsPackage = "RELATION_ENUMS";
    static constexpr const char* kSemanticRelationsPackage = "PLMCoreSemanticRelations";

    TrelmIDicMgr();

    /// E_FAIL for a package that does not exist. The two above always do.
    [[nodiscard]] HRESULT LoadPackage(std::string_view name) const;
    // Each of these answers null when there is none.
    const TrelmIDicPackage* FindPackage(std::string_view name) const;
    TrelmIDicSemanticRelation* FindSemanticRelation(std::string_view name) const;
    const TrelmIDicEnumerator* FindRole(std::string_view role) const;
    const TrelmIDicEnumerator* FindCategory(std::string_view category) const;

    const std::vector<QORPLMRelationshipSemantics>& GetCategories() const { return m_semantics; }
    /// Those of the type's ancestors first.
    std::vector<QORPLMDeclaredRelation> GetDeclaredRelations(const QORPLMTypeH& type) const;

    // Each of these answers S_FALSE, and changes nothing, for a name that is taken, and E_INVALIDARG for an empty one.
    [[nodiscard]] HRESULT AddRole(const QORUnicodeString& role, const QORUnicodeString& text = {});
    [[nodiscard]] HRESULT AddCategory(const QORPLMRelationshipSemantics& semantics);
    [[nodiscard]] HRESULT AddSemanticRelation(QORRef<TrelmIDicSemanticRelation> relation,
                                              const QORUnicodeString& package = kSemanticRelationsPackage);
    /// E_INVALIDARG too for a role or a category that does not exist, a type that is not valid, and a representation.
    [[nodiscard]] HRESULT DeclareRelation(const QORPLMTypeH& type, const QORPLMDeclaredRelation& relation);

private:
    template <class Value>
    using ByName = std::unordered_map<QORUnicodeString, Value, varnholt::TextHash, std::equal_to<>>;

    ByName<TrelmIDicEnumerator> m_roles;
    ByName<TrelmIDicEnumerator> m_categories;
    std::vector<QORPLMRelationshipSemantics> m_semantics;
    ByName<TrelmIDicPackage> m_packages;
    ByName<TrelmIDicSemanticRelation*> m_relations;
    std::vector<std::pair<QORPLMTypeH, QORPLMDeclaredRelation>> m_declarations;
};

/// Never null.
TrelmIDicMgr* GetTrelmIDicMgr();

/// Null when there is none.
const TrelmIDicEnumerator* QORPLMGetRoleEnumValue(std::string_view role);
const TrelmIDicEnumerator* QORPLMGetSemanticsEnumValue(std::string_view category);

/// Appends what the dictionary declares for the type. A product-structure library may register a function of this name
/// and signature to be asked instead (`QORPLMInfraGetFunctionAddress`).
[[nodiscard]] HRESULT QORWuddRetrievePathDefs(const QORPLMTypeH& type, std::vector<QORPLMDeclaredRelation>& relations);

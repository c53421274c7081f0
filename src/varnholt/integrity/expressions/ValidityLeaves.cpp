/*
 * Parses and evaluates two kinds of leaf condition: "belongsTo", which tests the type of a
 * component or of its owner, and "follows", which checks patterns given by name. Each splits its
 * text into three words and answers E_FAIL to any other form. A "belongsTo" that holds adds a
 * scope through Data for the running check. A "follows" runs its patterns under the current
 * checker or, when another declaration holds them, under a temporary checker for the sibling
 * relation of that kind. Both depend on the shared Data::_Checker.
 */
#include "varnholt/integrity/checker/IntegrityTrace.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrRelationChecker.h"
#include "varnholt/integrity/expressions/QORTyxIgrPatternValidityExpression.h"
#include "varnholt/integrity/expressions/QORTyxSNLRelation.h"
#include "varnholt/integrity/expressions/Syntax.h"
#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIxoRelation.h"
#include "varnholt/platform/dictionary/TrelmIDicSemanticRelation.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/text/QORToken.h"

using Data = QORTyxIgrComponentData;

namespace {

// A path of one atom must be a ThisRelation; one of two must be an owner and then a relation. Any
// other length gives E_FAIL.
[[nodiscard]] HRESULT CheckFollowingPath(const QORUnicodeString& path)
{
    const std::vector<QORUnicodeString> atoms = QORToken::Split(path, ".");
    if (atoms.size() == 1)
        return QORTyxSNLThisRelation(atoms[0]).CheckExpression(false);
    if (atoms.size() != 2)
        return E_FAIL;
    QOR_RETURN_IF_FAILED(QORTyxSNLOwner(atoms[0]).CheckExpression(false));
    return QORTyxSNLRelation(atoms[1]).CheckExpression(false);
}

/// A checker for the first relation of the pointing component that is of the kind that `declaration` names.
std::optional<QORTyxIgrRelationChecker> CheckerOfSibling(const QORTyxIgrRelationChecker& current,
                                                         const TrelmIDicSemanticRelation& declaration)
{
    const std::vector<QORUnicodeString> parts = QORToken::Split(declaration.name, "-");
    if (parts.empty())
        return std::nullopt;
    // The name "A" gives role A and no category, "A-B" gives role B and no category, and "A-B-C"
    // gives role B and category C. Beyond three parts the last one is the category.
    const QORUnicodeString& role = parts[parts.size() == 1 ? 0 : 1];
    const QORUnicodeString category = parts.size() > 2 ? parts.back() : QORUnicodeString();

    std::optional<QORTyxIgrRelationChecker> checker;
    auto findFirst = varnholt::MakeRelationIdVisitor([&](const QORRelationId& id) {
        const QORIxoRelation& relation = id.GetRelation();
        if (relation.GetRole() == role && relation.GetCategory() == category)
            checker.emplace(role, category, relation.GetDynamicPointedComponentResolvedInSession(),
                            current.GetPointingComponent());
        // False once a checker exists, which keeps the first match: a later one would be emplaced
        // over it.
        return !checker;
    });
    // A relation not found gives no checker.
    static_cast<void>(current.VisitRelationsOfThePointingComponent(findFirst));
    return checker;
}

// Needs a current checker and declaration, else E_UNEXPECTED.
[[nodiscard]] HRESULT CheckNamedPatterns(const std::vector<QORUnicodeString>& names)
{
    if (!Data::_Checker || !Data::_RelationDic)
        return E_UNEXPECTED;

    std::vector<const TrelmIDicSRPatternConstraint*> patterns;
    const TrelmIDicSemanticRelation* holder = nullptr;
    for (const QORUnicodeString& name : names) {
        const TrelmIDicSRPatternConstraint* pattern = nullptr;
        // S_FALSE passes over the name without failing the others. If this happens to every name
        // and no holder is set, CheckPatterns gets an empty list.
        if (Data::GetPatternConstraint(name, pattern, holder) == S_FALSE)
            continue;
        if (!pattern)
            return E_UNEXPECTED;
        patterns.push_back(pattern);
    }
    if (!holder)
        return Data::CheckPatterns(patterns);

    // Declared ahead of the scoped values below, so it is destroyed after them: Data::_Checker
    // points into it until the old pointer is back.
    std::optional<QORTyxIgrRelationChecker> sibling = CheckerOfSibling(*Data::_Checker, *holder);
    if (!sibling)
        return E_UNEXPECTED;
    // Checker and declaration are swapped together, so the patterns see a matching pair, and both
    // are restored on return whatever the result.
    const varnholt::ScopedValue checker(Data::_Checker, &*sibling);
    const varnholt::ScopedValue declaration(Data::_RelationDic, holder);
    return Data::CheckPatterns(patterns);
}

}  // namespace

QORTyxIgrPatternValidityOwnerBelongsTo::QORTyxIgrPatternValidityOwnerBelongsTo(QORUnicodeString text)
    : m_text(std::move(text))
{
}

// Fills m_testsOwner and m_type, which OpenScope reads, so it has to succeed first.
// "Owner.V_Owner.type" selects the owner of the component, "Owner.type" the component itself.
HRESULT QORTyxIgrPatternValidityOwnerBelongsTo::Check(bool evaluate)
{
    const std::vector<QORUnicodeString> words = QORToken::Split(m_text);
    if (words.size() != 3 || words[1] != "belongsTo")
        return E_FAIL;
    m_testsOwner = words[0] == "Owner.V_Owner.type";
    if (!m_testsOwner && words[0] != "Owner.type")
        return E_FAIL;
    static_cast<void>(m_type.Init(words[2]));  // always S_OK
    return m_type.CheckSyntax(evaluate);
}

// A text that fails its check returns before the trace; from there on, both verdicts are traced.
HRESULT QORTyxIgrPatternValidityOwnerBelongsTo::CheckValidity(const QORComponentId& component)
{
    QOR_RETURN_IF_FAILED(CheckExpression(true));
    const HRESULT result = OpenScope(component);
    varnholt::TraceIntegrity("OwnerBelongsTo", component, m_text, varnholt::Verdict(result));
    return result;
}

HRESULT QORTyxIgrPatternValidityOwnerBelongsTo::OpenScope(const QORComponentId& component)
{
    QORComponentId tested = component;
    // Any answer but S_OK fails, S_FALSE included, so a component without an owner does not meet
    // the condition.
    if (m_testsOwner && component.HasPLMOwner(tested) != S_OK)
        return E_FAIL;

    bool compliant = false;
    bool throughSubtype = false;
    // A type test that fails and one that says no look the same to the caller: both are E_FAIL.
    if (FAILED(m_type.IsCompliant(tested, compliant, throughSubtype)) || !compliant)
        return E_FAIL;

    QORUnicodeString type;
    static_cast<void>(m_type.GetTypeExpression(type));  // a type found compliant has its expression
    const auto scope = QORMakeRef<QORTyxIgrScope>(type, m_text);
    // Marks a match made through a subtype, so that the scope differs from one opened by a direct
    // match.
    if (throughSubtype)
        scope->SetInheritanceScope();
    // Outside a check there is nobody to keep the scope, and the condition holds all the same.
    if (Data::_Checker)
        QOR_RETURN_IF_FAILED(Data::AddScope(scope));
    return S_OK;
}

HRESULT QORTyxIgrPatternValidityOwnerBelongsTo::GetTypeExpression(QORUnicodeString& expression) const
{
    return m_type.GetTypeExpression(expression);
}

QORTyxIgrPatternValidityPatternFoundExpression::QORTyxIgrPatternValidityPatternFoundExpression(QORUnicodeString text)
    : m_text(std::move(text))
{
}

// "ThisRelation follows P1,P2" passes the path check and gives the names P1 and P2. Without
// `evaluate` only the form is checked, and no pattern is looked up.
HRESULT QORTyxIgrPatternValidityPatternFoundExpression::Check(bool evaluate)
{
    const std::vector<QORUnicodeString> words = QORToken::Split(m_text);
    if (words.size() != 3 || words[1] != "follows")
        return E_FAIL;
    QOR_RETURN_IF_FAILED(CheckFollowingPath(words[0]));

    const std::vector<QORUnicodeString> names = QORToken::Split(words[2], ",");
    if (!std::ranges::all_of(names, varnholt::syntax::IsName))
        return E_FAIL;
    return evaluate ? CheckNamedPatterns(names) : S_OK;
}

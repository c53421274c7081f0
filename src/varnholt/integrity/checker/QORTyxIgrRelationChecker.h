#pragma once

#include "varnholt/integrity/checker/QORTyxIgrScope.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/dictionary/TrelmIDicSemanticRelation.h"

#include <span>
#include <vector>

class QORTyxRelationSnapshot;
class QORTyxRelationSnapshotSpecification;

/// Checks one relation against the semantic relations that the dictionary declares for its kind: the size of its path,
/// then its patterns, of which one must accept it, then its contexts, of which one must too. Made for one question.
class QORTyxIgrRelationChecker {
public:
    static constexpr const char* IgrCheckerLastComponentErr_001 = "IgrCheckerLastComponentErr_001";

    QORTyxIgrRelationChecker(QORUnicodeString role, QORUnicodeString category, QORComponentId pointed,
                             QORComponentId pointing);

    /// S_OK also for a relation that the dictionary does not know; S_FALSE for one that is valid only if its support
    /// relation follows it. A refusal is E_FAIL or the code of a `QORTyxIgrError`.
    [[nodiscard]] HRESULT IsRelationValid(bool checkContexts);
    /// The same; the contexts are checked unless the relation is contextual.
    [[nodiscard]] HRESULT IsRelationValid(const QORTyxRelationSnapshotSpecification& relation);

    // S_OK when the last semantic relation has such a constraint, else S_FALSE. During another check, and only then,
    // the relation must also satisfy it.
    /// Gives the path expression, if the constraint has one. With `force` this checker becomes the current one
    /// meanwhile.
    [[nodiscard]] HRESULT HasExplicitContext(QORUnicodeString& contextPath, bool force,
                                             QORTyxRelationSnapshotSpecification* relation = nullptr);
    [[nodiscard]] HRESULT HasImplicitContext();
    /// Whether any of its semantic relations has an explicit context, satisfied or not.
    bool DeclaresExplicitContext() const;

    [[nodiscard]] HRESULT VisitRelationsOfThePointingComponent(QORRelationIdVisitor& visitor,
                                                               const QORPLMRelationFilter* filter = nullptr) const;
    const QORComponentId& GetPointingComponent() const { return m_pointing; }
    /// An entity or a relationship: all the semantic relations of its type apply, whatever their role.
    bool IsPointingComponentAGryphil() const { return m_pointingIsGryphil; }

private:
    friend class QORTyxIgrComponentData;

    using Declaration = TrelmIDicSemanticRelation;
    using Pattern = TrelmIDicSRPatternConstraint;

    std::vector<const Declaration*> GetSemanticRelation() const;
    const Declaration* GetDicSRFromType(const QORPLMTypeH& type) const;
    [[nodiscard]] HRESULT CheckSemanticRelation(const Declaration& declaration, bool checkContexts);
    /// `type` receives that of the scope which the condition has opened.
    [[nodiscard]] HRESULT CheckValidity(const std::optional<QORUnicodeString>& condition, QORUnicodeString& type) const;

    [[nodiscard]] HRESULT CheckPatterns(std::span<const Pattern* const> patterns);
    [[nodiscard]] HRESULT CheckPattern(const Pattern& pattern) const;
    [[nodiscard]] HRESULT CheckLastType(const QORUnicodeString& type) const;
    [[nodiscard]] HRESULT CheckPathOfInstances(const TrelmIDicPathOfInstances& path) const;
    [[nodiscard]] HRESULT CheckAllInstances(const TrelmIDicAllInstancesPath& all) const;
    [[nodiscard]] HRESULT CheckBeginWithPath(const TrelmIDicBeginWithPath& beginning) const;
    [[nodiscard]] HRESULT CheckInstances(std::span<const TrelmIDicInstanceEntry> instances) const;

    [[nodiscard]] HRESULT CheckContexts(const Declaration& declaration) const;
    [[nodiscard]] HRESULT CheckContext(const TrelmIDicSRContextConstraint& constraint) const;
    const TrelmIDicSRContextConstraint* FindContext(const Declaration& declaration,
                                                    TrelmIDicSRContextConstraint::Kind kind, bool force);

    QORTyxIgrScope* FindScope(const QORUnicodeString& type) const;
    [[nodiscard]] HRESULT AddScope(const QORRef<QORTyxIgrScope>& scope);
    [[nodiscard]] HRESULT ValidateScope(const QORUnicodeString& type, const QORString& pattern);
    void ResetScope();
    [[nodiscard]] HRESULT AreAllScopesValid() const;

    std::vector<QORRef<QORTyxIgrScope>> m_scopes;
    QORUnicodeString m_role;
    QORUnicodeString m_category;
    QORComponentId m_pointed;
    QORComponentId m_pointing;
    QORTyxRelationSnapshotSpecification* m_currentRelation = nullptr;
    bool m_pointingIsGryphil;
};

namespace varnholt {
/// A relation without which a substitution cannot be made.
bool IsMasterRelation(const QORTyxRelationSnapshot& relation);
}  // namespace varnholt

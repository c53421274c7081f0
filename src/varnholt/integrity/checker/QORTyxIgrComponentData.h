#pragma once

#include "varnholt/integrity/checker/QORTyxIgrScope.h"
#include "varnholt/platform/components/QORComponentId.h"

#include <span>

class QORTyxIgrRelationChecker;
class QORTyxRelationSnapshotSpecification;
class QORTyxRelationSnapshotSpecificationIterator;
class TrelmIDicSemanticRelation;
struct TrelmIDicSRPatternConstraint;

/// The state of the check in progress, through which validators and expressions reach it. The pointers own nothing.
/// Whoever sets one of the first four restores it on every way out, so that they are null between checks.
class QORTyxIgrComponentData {
public:
    using Specification = QORTyxRelationSnapshotSpecification;

    static inline QORTyxIgrRelationChecker* _Checker = nullptr;
    /// The relations of the component under check.
    static inline const QORTyxRelationSnapshotSpecificationIterator* _Iterator = nullptr;
    static inline const TrelmIDicSemanticRelation* _RelationDic = nullptr;
    static inline Specification* _CurrentRelation = nullptr;

    /// A "Relation" atom searches a support relation instead of navigating.
    static inline bool _ComputingIntegrityGroups = false;
    static inline bool _CheckingValidityCondition = false;
    static inline bool _CheckingContext = false;
    /// When not empty, the package in which `GetPatternConstraint` searches.
    static inline QORString _GWINPackage;

    static Specification* GetRelation() { return _CurrentRelation; }
    static void SetRelation(Specification* relation) { _CurrentRelation = relation; }
    static bool CheckValidityCondition() { return _CheckingValidityCondition; }
    static bool ComputeIntegrityGroups() { return _ComputingIntegrityGroups; }
    /// There must be a component under check.
    static std::span<const QORRef<Specification>> GetIterator();

    // The relation with whose path that of the current one was found to begin.
    static bool IsIntegrityGroupSet() { return _SupportRelation != nullptr; }
    static Specification* GetSupportRelation() { return _SupportRelation; }
    static void SetSupportRelation(Specification* support) { _SupportRelation = support; }
    static void ResetIntegrityGroup() { _SupportRelation = nullptr; }

    // The part of the pointed path that lies below the context that was found.
    static const QORComponentId& GetReducedPath() { return _ReducedPath; }
    static void SetReducedPath(QORComponentId path) { _ReducedPath = std::move(path); }
    static void ResetReducedPath() { _ReducedPath = {}; }

    // Those of the current checker. Without one the first two answer E_UNEXPECTED; the last must have one.
    [[nodiscard]] static HRESULT AddScope(const QORRef<QORTyxIgrScope>& scope);
    [[nodiscard]] static HRESULT ValidateScope(const QORUnicodeString& type, const QORString& pattern);
    static void ResetScope();
    [[nodiscard]] static HRESULT CheckPatterns(std::span<const TrelmIDicSRPatternConstraint* const> patterns);

    /// The pattern of that name, lent: the current semantic relation's, or else another's of the package, which is then
    /// given as `holder`. S_FALSE when there is none.
    [[nodiscard]] static HRESULT GetPatternConstraint(const QORString& name,
                                                      const TrelmIDicSRPatternConstraint*& pattern,
                                                      const TrelmIDicSemanticRelation*& holder);
    /// The proposed target, else the path at which the relation points, loaded or not.
    [[nodiscard]] static HRESULT GetPointedComponent(const Specification& relation, QORComponentId& pointed);
    /// Tries the context constraints without their validity conditions. S_FALSE for a contextual relation.
    [[nodiscard]] static HRESULT CheckContextConstraints(const TrelmIDicSemanticRelation* declaration,
                                                         const Specification& relation, const QORComponentId& pointed,
                                                         const QORComponentId& pointing);

private:
    static inline Specification* _SupportRelation = nullptr;
    static inline QORComponentId _ReducedPath;
};

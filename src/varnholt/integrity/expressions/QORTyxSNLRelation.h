#pragma once

#include "varnholt/integrity/expressions/QORTyxSNLAtom.h"
#include "varnholt/platform/identifiers/QORSemanticRelationMetaData.h"

/// "Relation(Role,Category)": from components to the paths at which their relations of that kind point.
///
/// At the end of an expression it reaches nothing, and searches instead the support of the relation under check: the
/// first relation of that kind with whose path its own begins. It answers S_FALSE when that will no longer be so once
/// the two have their proposed targets.
class QORTyxSNLRelation : public QORTyxSNLAtom {
public:
    static constexpr const char* IgrSNLRelationErr_001 = "IgrSNLRelationErr_001";

    using QORTyxSNLAtom::ComputeAtom;
    using QORTyxSNLAtom::QORTyxSNLAtom;

    [[nodiscard]] HRESULT CheckExpression(bool keep) override;
    [[nodiscard]] HRESULT ComputeAtom(const QORListValQORComponentId& origins, QORListValQORComponentId& output,
                                      SupportOutput supportRelation) override;
    bool IsRelation() const override { return true; }

    /// S_OK when `path` begins with the elements of `beginning`, else E_FAIL.
    [[nodiscard]] static HRESULT CompareBegin(const QORComponentId& beginning, const QORListValQORComponentId& path);

private:
    [[nodiscard]] HRESULT Navigate(const QORListValQORComponentId& origins, QORListValQORComponentId& output) const;
    [[nodiscard]] HRESULT FindSupport(QORTyxRelationSnapshotSpecification*& support) const;

    QORSemanticRelationMetaData m_metaData;
};

/// "InverseRelation(Role,Category)": from components to those that point at them by such a relation; possibly none.
class QORTyxSNLInverseRelation : public QORTyxSNLAtom {
public:
    using QORTyxSNLAtom::ComputeAtom;
    using QORTyxSNLAtom::QORTyxSNLAtom;

    [[nodiscard]] HRESULT CheckExpression(bool keep) override;
    [[nodiscard]] HRESULT ComputeAtom(const QORListValQORComponentId& origins, QORListValQORComponentId& output,
                                      SupportOutput supportRelation) override;
    bool IsInverseRelation() const override { return true; }

private:
    QORSemanticRelationMetaData m_metaData;
};

/// The root "ThisRelation": what the relation under check is to point at. E_UNEXPECTED when there is none.
class QORTyxSNLThisRelation : public QORTyxSNLAtom {
public:
    static constexpr const char* IgrSNLThisRelationErr_001 = "IgrSNLThisRelationErr_001";

    using QORTyxSNLAtom::ComputeAtom;
    using QORTyxSNLAtom::QORTyxSNLAtom;

    [[nodiscard]] HRESULT CheckExpression(bool keep) override;
    [[nodiscard]] HRESULT ComputeAtom(const QORListValQORComponentId& origins, QORListValQORComponentId& output,
                                      SupportOutput supportRelation) override;
    bool IsOwner() const override { return true; }
};

#pragma once

#include "varnholt/integrity/expressions/QORTyxIgrType.h"
#include "varnholt/platform/components/QORComponentId.h"

#include <memory>

class QORTyxRelationSnapshotSpecification;

/// One step of a path expression: it leads from some components to others.
class QORTyxSNLAtom {
public:
    /// Receives a support relation, which is lent. May be null where none is wanted.
    using SupportOutput = QORTyxRelationSnapshotSpecification**;

    static constexpr const char* _Owner = "Owner";
    static constexpr const char* _Relation = "Relation";
    static constexpr const char* _InverseRelation = "InverseRelation";

    /// Never null: what is none of the three above is a component atom, which may then fail its check.
    static std::unique_ptr<QORTyxSNLAtom> CreateAtom(const QORUnicodeString& token);

    explicit QORTyxSNLAtom(QORUnicodeString text);
    virtual ~QORTyxSNLAtom() = default;

    /// With `keep`, the atom remembers what it has read.
    [[nodiscard]] virtual HRESULT CheckExpression(bool keep) = 0;
    /// Appends to `output`.
    [[nodiscard]] virtual HRESULT ComputeAtom(const QORListValQORComponentId& origins, QORListValQORComponentId& output,
                                              SupportOutput supportRelation) = 0;
    [[nodiscard]] HRESULT ComputeAtom(const QORComponentId& origin, QORListValQORComponentId& output,
                                      SupportOutput supportRelation);

    virtual bool IsComponent() const { return false; }
    virtual bool IsRelation() const { return false; }
    /// A root, with which an expression begins.
    virtual bool IsOwner() const { return false; }
    virtual bool IsPointedComponentAtom() const { return false; }
    virtual bool IsInverseRelation() const { return false; }

protected:
    QORUnicodeString m_text;
};

/// The root "Owner": the component from which the expression is computed.
class QORTyxSNLOwner : public QORTyxSNLAtom {
public:
    using QORTyxSNLAtom::ComputeAtom;
    using QORTyxSNLAtom::QORTyxSNLAtom;

    [[nodiscard]] HRESULT CheckExpression(bool keep) override;
    [[nodiscard]] HRESULT ComputeAtom(const QORListValQORComponentId& origins, QORListValQORComponentId& output,
                                      SupportOutput supportRelation) override;
    bool IsOwner() const override { return true; }
};

/// A step through the product structure: "F_Owns", "F_Instance", "V_Owner" or "V_InstanceOf", each of which may be
/// filtered as in "F_Owns([Type])", or "PointedComponent". Of a path only the last element counts.
class QORTyxSNLComponent : public QORTyxSNLAtom {
public:
    static constexpr const char* IgrNLSComponentErr_001 = "IgrNLSComponentErr_001";
    static constexpr const char* IgrNLSComponentErr_002 = "IgrNLSComponentErr_002";
    static constexpr const char* IgrNLSComponentErr_003 = "IgrNLSComponentErr_003";
    static constexpr const char* IgrNLSComponentErr_004 = "IgrNLSComponentErr_004";
    static constexpr const char* IgrNLSComponentErr_005 = "IgrNLSComponentErr_005";
    static constexpr const char* IgrNLSComponentErr_006 = "IgrNLSComponentErr_006";

    struct Navigation;

    using QORTyxSNLAtom::ComputeAtom;
    using QORTyxSNLAtom::QORTyxSNLAtom;

    [[nodiscard]] HRESULT CheckExpression(bool keep) override;
    /// An error when the step leads nowhere; but the filter may leave nothing.
    [[nodiscard]] HRESULT ComputeAtom(const QORListValQORComponentId& origins, QORListValQORComponentId& output,
                                      SupportOutput supportRelation) override;
    bool IsComponent() const override { return true; }
    bool IsPointedComponentAtom() const override;

private:
    const Navigation* m_navigation = nullptr;
    std::optional<QORTyxIgrType> m_filter;
};

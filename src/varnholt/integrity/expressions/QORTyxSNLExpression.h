#pragma once

#include "varnholt/integrity/expressions/QORTyxSNLAtom.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/object/QORRef.h"

/// What the copies of a result share.
class QORTyxSNLInternalResult : public QORQuvSharable {
public:
    enum class Kind { Components, Relation };

    QORTyxSNLInternalResult(Kind resultKind, QORListValQORComponentId reached)
        : kind(resultKind)
        , components(std::move(reached))
    {
    }

    const Kind kind;
    const QORListValQORComponentId components;
};

/// The components to which a path expression has led. Until it is filled, the queries that have a code answer E_FAIL.
class QORTyxSNLResult {
public:
    QORTyxSNLResult() = default;
    QORTyxSNLResult(QORTyxSNLInternalResult::Kind kind, QORListValQORComponentId components);

    unsigned Size() const { return GetComponents().Size(); }
    /// Counts from 1; E_INVALIDARG outside.
    [[nodiscard]] HRESULT Get(unsigned position, QORComponentId& component) const;
    const QORListValQORComponentId& GetComponents() const;
    /// The answer is 1 or 0.
    [[nodiscard]] HRESULT IsComponent(unsigned char& answer) const
    {
        return Is(QORTyxSNLInternalResult::Kind::Components, answer);
    }
    [[nodiscard]] HRESULT IsRelation(unsigned char& answer) const
    {
        return Is(QORTyxSNLInternalResult::Kind::Relation, answer);
    }

private:
    [[nodiscard]] HRESULT Is(QORTyxSNLInternalResult::Kind kind, unsigned char& answer) const;

    QORRef<QORTyxSNLInternalResult> m_content;
};

/// A root and atoms joined by dots, as in "Owner.F_Owns([Type]).Relation(Role,Category).PointedComponent". A "Relation"
/// must be followed by "PointedComponent", or else end the expression, where it searches a support relation.
class QORTyxSNLExpression {
public:
    /// The kind of the last atom.
    enum class ResultType { Relation = 0, Component = 1, InverseRelation = 2, Root = 3 };
    using SupportOutput = QORTyxSNLAtom::SupportOutput;

    static constexpr const char* IgrSNLExpressionErr_001 = "IgrSNLExpressionErr_001";
    static constexpr const char* IgrSNLExpressionErr_002 = "IgrSNLExpressionErr_002";
    static constexpr const char* IgrSNLExpressionErr_003 = "IgrSNLExpressionErr_003";
    static constexpr const char* IgrSNLExpressionErr_004 = "IgrSNLExpressionErr_004";

    explicit QORTyxSNLExpression(QORUnicodeString text);
    virtual ~QORTyxSNLExpression() = default;

    /// With `compute` the next three must be given, and the answer is that of the last atom. Without, they must be
    /// null, and only the syntax is checked. A failure leaves `output` as it was.
    [[nodiscard]] HRESULT CheckExpression(bool compute, const QORComponentId* origin = nullptr,
                                          QORListValQORComponentId* output = nullptr, ResultType* type = nullptr,
                                          SupportOutput supportRelation = nullptr) const;
    [[nodiscard]] HRESULT ComputeResult(const QORComponentId& origin, QORTyxSNLResult& result,
                                        SupportOutput supportRelation = nullptr) const;

    virtual bool IsComponentExpression() const { return false; }
    virtual bool IsRelationExpression() const { return false; }
    /// E_FAIL when that is not what this kind of expression is meant to give.
    [[nodiscard]] virtual HRESULT CheckNatureOfOutput(const QORListValQORComponentId& output,
                                                      ResultType type) const = 0;
    [[nodiscard]] virtual HRESULT CreateResult(QORListValQORComponentId output, QORTyxSNLResult& result) const = 0;

private:
    QORUnicodeString m_text;
};

class QORTyxSNLExpressionForComponent : public QORTyxSNLExpression {
public:
    using QORTyxSNLExpression::QORTyxSNLExpression;

    bool IsComponentExpression() const override { return true; }
    [[nodiscard]] HRESULT CheckNatureOfOutput(const QORListValQORComponentId& output, ResultType type) const override;
    [[nodiscard]] HRESULT CreateResult(QORListValQORComponentId output, QORTyxSNLResult& result) const override;
};

class QORTyxSNLExpressionForRelation : public QORTyxSNLExpression {
public:
    using QORTyxSNLExpression::QORTyxSNLExpression;

    bool IsRelationExpression() const override { return true; }
    [[nodiscard]] HRESULT CheckNatureOfOutput(const QORListValQORComponentId& output, ResultType type) const override;
    [[nodiscard]] HRESULT CreateResult(QORListValQORComponentId output, QORTyxSNLResult& result) const override;
};

#pragma once

#include "varnholt/integrity/expressions/QORTyxIgrType.h"

#include <memory>

/// The condition under which a constraint applies. Its leaves are "Owner.type belongsTo [Type]" and
/// "ThisRelation follows Pattern"; they are joined by " || " (or) and " ## " (and), and grouped by parentheses.
class QORTyxIgrPatternValidityExpression {
public:
    using Pointer = std::unique_ptr<QORTyxIgrPatternValidityExpression>;

    /// Operators and groups may nest this deep.
    static constexpr int kDeepest = 256;

    virtual ~QORTyxIgrPatternValidityExpression() = default;

    /// Builds the tree and checks each leaf with `CheckExpression`. E_INVALIDARG for unbalanced parentheses; any
    /// failure leaves `expression` null.
    [[nodiscard]] static HRESULT CreateValidityExpression(bool evaluate, std::string_view text, Pointer& expression);

    /// With `evaluate`, a "follows" also checks its patterns, which needs a check in progress.
    [[nodiscard]] HRESULT CheckExpression(bool evaluate);
    /// Whether the condition holds for a pointing component. Only a "belongsTo" that stands alone looks at it.
    [[nodiscard]] virtual HRESULT CheckValidity(const QORComponentId& component);
    /// The type of a "belongsTo" that has been evaluated; else E_FAIL.
    [[nodiscard]] virtual HRESULT GetTypeExpression(QORUnicodeString& expression) const;

protected:
    [[nodiscard]] virtual HRESULT Check(bool evaluate) = 0;

private:
    [[nodiscard]] static HRESULT CreateGroupedExpression(bool evaluate, std::string_view text, int depth,
                                                         Pointer& expression);
    [[nodiscard]] static HRESULT CreateSimpleExpression(bool evaluate, std::string_view text, int depth,
                                                        Pointer& expression);

    bool m_checked = false;
};

/// The base of "and" and "or". Neither operand may be null.
class QORTyxIgrPatternValidityOperator : public QORTyxIgrPatternValidityExpression {
public:
    QORTyxIgrPatternValidityOperator(Pointer left, Pointer right);

protected:
    Pointer m_left;
    Pointer m_right;
};

class QORTyxIgrPatternValidityAND : public QORTyxIgrPatternValidityOperator {
public:
    using QORTyxIgrPatternValidityOperator::QORTyxIgrPatternValidityOperator;

private:
    [[nodiscard]] HRESULT Check(bool evaluate) override;
};

class QORTyxIgrPatternValidityOR : public QORTyxIgrPatternValidityOperator {
public:
    using QORTyxIgrPatternValidityOperator::QORTyxIgrPatternValidityOperator;

private:
    [[nodiscard]] HRESULT Check(bool evaluate) override;
};

/// "Owner.type belongsTo [Type]" tests the component, "Owner.V_Owner.type belongsTo [Type]" its owner. When it holds it
/// opens a scope in the check in progress.
class QORTyxIgrPatternValidityOwnerBelongsTo : public QORTyxIgrPatternValidityExpression {
public:
    explicit QORTyxIgrPatternValidityOwnerBelongsTo(QORUnicodeString text);

    [[nodiscard]] HRESULT CheckValidity(const QORComponentId& component) override;
    [[nodiscard]] HRESULT GetTypeExpression(QORUnicodeString& expression) const override;

private:
    [[nodiscard]] HRESULT Check(bool evaluate) override;
    [[nodiscard]] HRESULT OpenScope(const QORComponentId& component);

    QORUnicodeString m_text;
    QORTyxIgrType m_type;
    bool m_testsOwner = false;
};

/// "ThisRelation follows A,B" or "Owner.Relation(Role,Category) follows A,B": one of the named patterns accepts. A
/// pattern of another semantic relation is tried on the pointing component's first relation of that kind.
class QORTyxIgrPatternValidityPatternFoundExpression : public QORTyxIgrPatternValidityExpression {
public:
    explicit QORTyxIgrPatternValidityPatternFoundExpression(QORUnicodeString text);

private:
    [[nodiscard]] HRESULT Check(bool evaluate) override;

    QORUnicodeString m_text;
};

/// A condition by its text, which builds its tree when it needs one.
class QORTyxIgrPatternValidityCondition {
public:
    explicit QORTyxIgrPatternValidityCondition(QORUnicodeString text);
    QORTyxIgrPatternValidityCondition(const QORTyxIgrPatternValidityCondition& other);
    QORTyxIgrPatternValidityCondition& operator=(const QORTyxIgrPatternValidityCondition& other);

    [[nodiscard]] HRESULT CheckExpression(bool evaluate);
    [[nodiscard]] HRESULT CheckValidity(const QORComponentId& component);

private:
    QORUnicodeString m_text;
    QORTyxIgrPatternValidityExpression::Pointer m_expression;
};

/*
 * Turns the text of a condition into a tree and evaluates it. CreateValidityExpression hands the
 * text to the grouped parser, which peels off a leading parenthesised group and passes text
 * without groups to the simple parser; that one splits at the operators until a leaf remains. Both
 * recurse, share one depth count and join their operands with Join. Leaves are checked while the
 * tree is built, operators when the finished tree is asked. QORTyxIgrPatternValidityCondition
 * keeps the text and owns the tree built from it.
 */
#include "varnholt/integrity/expressions/QORTyxIgrPatternValidityExpression.h"

#include "varnholt/integrity/expressions/Syntax.h"
#include "varnholt/platform/errors/Assertions.h"

#include <utility>

using namespace varnholt::syntax;
using Pointer = QORTyxIgrPatternValidityExpression::Pointer;

namespace {

constexpr std::string_view kOr = "||";
constexpr std::string_view kAnd = "##";

/// Where the first group closes: `kNowhere` when there is none, nothing when the parentheses do not balance.
std::optional<std::size_t> FindEndOfFirstGroup(std::string_view text)
{
    std::size_t opened = 0;
    std::size_t closed = 0;
    bool inArguments = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            // The parentheses of a "Relation(...)" or of a mono-instantiation mark hold arguments
            // and are not counted: "Owner.Relation(R,C) follows A" has no group.
            if (text.substr(0, i).ends_with("Relation") || text.substr(i + 1).starts_with(kMonoInstantiated))
                inArguments = true;
            else
                ++opened;
        } else if (text[i] == ')' && !std::exchange(inArguments, false)) {
            ++closed;
        }
        // "(A) || (B)" stops at index 2, where one is opened and one closed, and leaves the second
        // group for a later call.
        if (opened > 0 && opened == closed)
            return i;
    }
    return opened == closed ? std::optional(kNowhere) : std::nullopt;
}

Pointer Join(std::string_view sign, Pointer left, Pointer right)
{
    if (sign == kOr)
        return std::make_unique<QORTyxIgrPatternValidityOR>(std::move(left), std::move(right));
    return std::make_unique<QORTyxIgrPatternValidityAND>(std::move(left), std::move(right));
}

// Null for text that is neither kind of leaf, which the caller turns into E_FAIL.
Pointer CreateLeaf(std::string_view text)
{
    if (text.find("belongsTo") != kNowhere)
        return std::make_unique<QORTyxIgrPatternValidityOwnerBelongsTo>(text);
    if (text.find("follows") != kNowhere)
        return std::make_unique<QORTyxIgrPatternValidityPatternFoundExpression>(text);
    return nullptr;
}

}  // namespace

HRESULT QORTyxIgrPatternValidityExpression::CreateValidityExpression(bool evaluate, std::string_view text,
                                                                     Pointer& expression)
{
    expression.reset();
    return CreateGroupedExpression(evaluate, text, 0, expression);
}

HRESULT QORTyxIgrPatternValidityExpression::CreateGroupedExpression(bool evaluate, std::string_view text, int depth,
                                                                    Pointer& expression)
{
    const std::optional<std::size_t> end = FindEndOfFirstGroup(text);
    if (!end)
        return E_INVALIDARG;
    if (*end == kNowhere)
        return CreateSimpleExpression(evaluate, text, depth, expression);
    // A group is accepted only at the very start; "A || (B)" has one further on and is refused.
    if (depth > kDeepest || !text.starts_with('('))
        return E_FAIL;

    // "(A) ## B || C" gives the group "A" and the rest " ## B || C"; all that follows the first
    // operator becomes the right operand.
    const std::string_view group = text.substr(1, *end - 1);
    std::string_view rest = text.substr(*end + 1);
    if (rest.empty())
        return CreateGroupedExpression(evaluate, group, depth + 1, expression);

    Pointer left;
    QOR_RETURN_IF_FAILED(CreateGroupedExpression(evaluate, group, depth + 1, left));

    // Exactly one character parts a group from its operator.
    rest.remove_prefix(1);
    // Taken before Consume moves past it, since Join still needs to know which operator it was.
    const std::string_view sign = rest.substr(0, kOr.size());
    if (!Consume(rest, kOr) && !Consume(rest, kAnd))
        return E_FAIL;

    Pointer right;
    QOR_RETURN_IF_FAILED(CreateGroupedExpression(evaluate, WithoutLeadingBlanks(rest), depth + 1, right));
    expression = Join(sign, std::move(left), std::move(right));
    return S_OK;
}

HRESULT QORTyxIgrPatternValidityExpression::CreateSimpleExpression(bool evaluate, std::string_view text, int depth,
                                                                   Pointer& expression)
{
    if (depth > kDeepest)
        return E_FAIL;

    // Splitting at "||" first makes "##" bind tighter: "A ## B || C" splits at index 7 into "A ##
    // B" and "C".
    for (const std::string_view sign : {kOr, kAnd}) {
        const std::size_t at = text.find(sign);
        if (at == kNowhere)
            continue;
        // The character on either side of the operator is dropped, whatever it is.
        const std::size_t after = at + sign.size() + 1;
        Pointer left;
        Pointer right;
        // An operator at 0 has no left operand, and at - 1 would wrap around; an end before the
        // next operand means that nothing follows the operator.
        if (at == 0 || after > text.size()
            || FAILED(CreateSimpleExpression(evaluate, WithoutTrailingBlanks(text.substr(0, at - 1)), depth + 1, left))
            || FAILED(CreateSimpleExpression(evaluate, WithoutLeadingBlanks(text.substr(after)), depth + 1, right)))
            return E_FAIL;
        expression = Join(sign, std::move(left), std::move(right));
        return S_OK;
    }

    Pointer leaf = CreateLeaf(text);
    const HRESULT result = leaf ? leaf->CheckExpression(evaluate) : E_FAIL;
    if (SUCCEEDED(result))
        expression = std::move(leaf);
    return result;
}

HRESULT QORTyxIgrPatternValidityExpression::CheckExpression(bool evaluate)
{
    if (m_checked)
        return S_OK;
    const HRESULT result = Check(evaluate);
    // Only a successful evaluation is remembered, so a failure or a mere syntax check runs again
    // next time.
    m_checked = evaluate && SUCCEEDED(result);
    return result;
}

HRESULT QORTyxIgrPatternValidityExpression::CheckValidity(const QORComponentId&)
{
    return CheckExpression(true);
}

HRESULT QORTyxIgrPatternValidityExpression::GetTypeExpression(QORUnicodeString&) const
{
    return E_FAIL;
}

QORTyxIgrPatternValidityOperator::QORTyxIgrPatternValidityOperator(Pointer left, Pointer right)
    : m_left(std::move(left))
    , m_right(std::move(right))
{
    QOR_ASSERT(m_left && m_right);
}

HRESULT QORTyxIgrPatternValidityAND::Check(bool evaluate)
{
    QOR_RETURN_IF_FAILED(m_left->CheckExpression(evaluate));
    return m_right->CheckExpression(evaluate);
}

HRESULT QORTyxIgrPatternValidityOR::Check(bool evaluate)
{
    const HRESULT first = m_left->CheckExpression(evaluate);
    return SUCCEEDED(first) ? first : m_right->CheckExpression(evaluate);
}

QORTyxIgrPatternValidityCondition::QORTyxIgrPatternValidityCondition(QORUnicodeString text)
    : m_text(std::move(text))
{
}

// The tree has a single owner and is not copied; the copy builds its own from the text when
// needed.
QORTyxIgrPatternValidityCondition::QORTyxIgrPatternValidityCondition(const QORTyxIgrPatternValidityCondition& other)
    : m_text(other.m_text)
{
}

QORTyxIgrPatternValidityCondition&
QORTyxIgrPatternValidityCondition::operator=(const QORTyxIgrPatternValidityCondition& other)
{
    m_text = other.m_text;
    // The old tree belongs to the old text.
    m_expression.reset();
    return *this;
}

HRESULT QORTyxIgrPatternValidityCondition::CheckExpression(bool evaluate)
{
    return QORTyxIgrPatternValidityExpression::CreateValidityExpression(evaluate, m_text, m_expression);
}

HRESULT QORTyxIgrPatternValidityCondition::CheckValidity(const QORComponentId& component)
{
    // A tree left by CheckExpression is reused, even one built without evaluation; a failure to
    // build gives E_FAIL whatever its cause.
    if (!m_expression && FAILED(CheckExpression(true)))
        return E_FAIL;
    return m_expression->CheckValidity(component);
}

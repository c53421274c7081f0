/*
 * Parses a size constraint into a pair of excluded bounds and compares the number of instances in
 * a path with them. Parse deals with the fixed words and the brackets, ParseBounds with what
 * stands between them, taking numbers and operators off the front one by one. IsCompliant
 * evaluates the text at first use and keeps the bounds.
 */
#include "varnholt/integrity/expressions/QORTyxIgrSizeConstraint.h"

#include "varnholt/integrity/expressions/Syntax.h"
#include "varnholt/platform/components/QORComponentId.h"

#include <charconv>
#include <limits>

using namespace varnholt::syntax;

namespace {

/// Takes the leading digits off the text. Nothing when there are none, or when the number plus one does not fit.
std::optional<int> ConsumeNumber(std::string_view& text)
{
    if (text.empty() || !IsDigit(text.front()))
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The largest int is refused because a bound may be the number plus one, which would overflow.
    if (error != std::errc() || number == std::numeric_limits<int>::max())
        return std::nullopt;
    text.remove_prefix(end - text.data());
    return number;
}

/// By how much the operator widens a bound that is excluded.
std::optional<int> ConsumeOperator(std::string_view& text)
{
    // Tried before "lt", which is its prefix and would leave an "e" behind.
    if (Consume(text, "lte"))
        return 1;
    return Consume(text, "lt") ? std::optional(0) : std::nullopt;
}

}  // namespace

QORTyxIgrSizeConstraint::QORTyxIgrSizeConstraint(QORUnicodeString text)
    : m_text(std::move(text))
{
}

auto QORTyxIgrSizeConstraint::Parse(std::string_view text) -> std::optional<Bounds>
{
    // Above -1 and below 1 leaves only 0 instances.
    if (text == "Simple")
        return Bounds{.upper = 1};
    if (text == "Path")
        return Bounds{};
    if (!Consume(text, "Path[") || !text.ends_with(']'))
        return std::nullopt;
    text.remove_suffix(1);
    return ParseBounds(WithoutLeadingBlanks(WithoutTrailingBlanks(text)));
}

auto QORTyxIgrSizeConstraint::ParseBounds(std::string_view text) -> std::optional<Bounds>
{
    const std::optional<int> least = ConsumeNumber(text);
    if (!least)
        return std::nullopt;
    if (text.empty())
        return Bounds{*least - 1, *least + 1};

    const std::optional<int> below = ConsumeOperator(text);
    if (!below || !Consume(text, "size"))
        return std::nullopt;
    if (text.empty())
        return Bounds{*least - *below};

    const std::optional<int> above = ConsumeOperator(text);
    const std::optional<int> most = ConsumeNumber(text);
    if (!above || !most || !text.empty() || *most <= *least)
        return std::nullopt;
    // "0ltsizelte3" gives the bounds 0 - 0 and 3 + 1, so 1, 2 and 3 pass.
    return Bounds{*least - *below, *most + *above};
}

HRESULT QORTyxIgrSizeConstraint::CheckExpression(bool evaluate)
{
    if (m_bounds)
        return S_OK;
    const std::optional<Bounds> bounds = Parse(m_text);
    if (evaluate)
        m_bounds = bounds;
    return bounds ? S_OK : E_FAIL;
}

HRESULT QORTyxIgrSizeConstraint::IsCompliant(const QORComponentId& pointed)
{
    QOR_RETURN_IF_FAILED(CheckExpression(true));
    QOR_ASSERT(m_bounds);  // an evaluation that succeeds keeps them
    if (!pointed)
        return E_UNEXPECTED;
    // The depth counts one more than the instances: depth 3 gives 2, which "Path[2]" accepts, as
    // its bounds are 1 and 3.
    const int instances = pointed.GetElementaryPathDepth() - 1;
    return instances > m_bounds->lower && (!m_bounds->upper || instances < *m_bounds->upper) ? S_OK : E_FAIL;
}

#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <optional>

class QORComponentId;

/// How many instances a pointed path may have: "Simple" (none), "Path" (any number), "Path[2]", "Path[1ltesize]" or
/// "Path[0ltsizelte3]".
class QORTyxIgrSizeConstraint {
public:
    explicit QORTyxIgrSizeConstraint(QORUnicodeString text);

    /// E_FAIL for a malformed text.
    [[nodiscard]] HRESULT CheckExpression(bool evaluate);
    /// E_FAIL too for a path of another size.
    [[nodiscard]] HRESULT IsCompliant(const QORComponentId& pointed);

private:
    /// Both are excluded.
    struct Bounds {
        int lower = -1;
        std::optional<int> upper;
    };

    static std::optional<Bounds> Parse(std::string_view text);
    static std::optional<Bounds> ParseBounds(std::string_view text);

    QORUnicodeString m_text;
    std::optional<Bounds> m_bounds;
};

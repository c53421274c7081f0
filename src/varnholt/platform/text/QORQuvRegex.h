#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

/// Says what always holds: "/" is the escape character of a pattern.
inline constexpr unsigned QUVRE_USESLASH_FOR_ESCAPE = 1;

/// A regular expression. A search finds the leftmost match, repetitions being greedy, in a time linear in the text.
///
/// Patterns have `.`, classes (`[a-z]`, `[^,]`), groups, `|`, `?`, `*`, `+`, `^` and `$`. "/s" is a blank, "/w" a word
/// character and "/d" a digit; "/" before punctuation is that character, so "/." is a dot.
class QORQuvRegex {
public:
    /// The whole match, then each group in the order of its "("; nothing for a group that took no part.
    using Captures = std::vector<std::optional<QORUnicodeString>>;

    /// 1 on success; 0 for a malformed pattern, after which nothing matches.
    int Compile(std::string_view pattern, unsigned flags = 0);

    /// Whether the pattern is found anywhere in `text`.
    bool Match(std::string_view text) const;
    bool Match(std::string_view text, Captures& captures) const;

    /// `text` with its first match replaced. In `replacement`, \1 to \9 stand for the groups and \0 for the match.
    QORUnicodeString Replace(std::string_view text, std::string_view replacement) const;

private:
    struct Program;

    std::shared_ptr<const Program> m_program;
};

/*
 * Tests a regular expression dialect in which '/' is the escape character: "/s" and "/w" are
 * classes, and "/[" is a plain bracket. Compile answers 1 or 0, and Match and Replace then work
 * with the pattern it stored.
 */
#include "varnholt/platform/text/QORQuvRegex.h"

#include <gtest/gtest.h>

namespace {

TEST(Regex, FindsTheLeftmostGreedyMatchWithItsGroups)
{
    constexpr const char* kRule = "^/(/s*(/w+|/*)/s*,/s*(/w+|/*)/s*/)/s*:/s*(/w+)/s*=>/s*(/w+)/s*(/|/s*(/w+)/s*)?$";
    // Captures hold the whole match first and then the groups, with nullopt for a group that took
    // no part. No match gives an empty list, unlike "x*" on "", which gives one empty text. On
    // "AB.x" the group first tries "A", fails at the dot and goes back for "AB".
    const struct {
        const char* pattern;
        const char* text;
        QORQuvRegex::Captures expected;
    } cases[] = {
        {"/[(.*)/]", "Key[a]é[b] ", {"[a]é[b]", "a]é[b"}},
        {"[.]capa$", "x.capa.capa", {".capa"}},
        {"[.]capa$", "xcapa", {}},
        {".*/./w+", "dir/a.b.rules!", {"dir/a.b.rules"}},
        {"(A|AB|C)/.x$", "AB.x", {"AB.x", "AB"}},
        {"[^a-c-]+", "ab-xyc", {"xy"}},
        {"^b", "ab", {}},
        {"x*", "", {""}},
        {kRule, "(*, P) : V => A | B", {"(*, P) : V => A | B", "*", "P", "V", "A", "| B", "B"}},
        {kRule, "(a,b):c=>d", {"(a,b):c=>d", "a", "b", "c", "d", std::nullopt, std::nullopt}},
        {kRule, "(a,b):c=>d |", {}},
    };
    for (const auto& [pattern, text, expected] : cases) {
        QORQuvRegex regex;
        ASSERT_EQ(regex.Compile(pattern), 1) << pattern;
        QORQuvRegex::Captures captures;
        EXPECT_EQ(regex.Match(text, captures), !expected.empty()) << pattern;
        EXPECT_EQ(captures, expected) << pattern;
    }
}

TEST(Regex, AReplacementNamesGroups)
{
    QORQuvRegex regex;
    ASSERT_EQ(regex.Compile("(.*CACHE_R)([0-9]+)(.*)"), 1);
    // The pattern covers the whole text, so all of it is replaced: \2 is "12", \3 is "/a", and \7
    // names no group and adds nothing. A text without a match comes back unchanged.
    EXPECT_EQ(regex.Replace("/home/CACHE_R12/a", "CACHE_R\\2\\3\\7"), "CACHE_R12/a");
    EXPECT_EQ(regex.Replace("/home/a", "\\2"), "/home/a");
}

TEST(Regex, RefusesMalformedPatternsAndThenMatchesNothing)
{
    const std::string deep = std::string(1000, '(') + std::string(1000, ')');
    for (const char* pattern : {"(a", "a)", "[a", "[z-a]", "*a", "a**", "a/", "/q", deep.c_str()}) {
        QORQuvRegex regex;
        // A valid pattern goes in first, to show that a failed Compile discards it and does not
        // leave it in force.
        ASSERT_EQ(regex.Compile("a"), 1);
        EXPECT_EQ(regex.Compile(pattern), 0) << pattern;
        EXPECT_FALSE(regex.Match("a"));
    }
}

TEST(Regex, NestedRepetitionsDoNotExplode)
{
    QORQuvRegex regex;
    // There is no 'b' to find, and plain backtracking would try exponentially many ways to share
    // out the letters. The group can also match nothing, which its repetition must not loop on.
    ASSERT_EQ(regex.Compile("^(a*|a)*b"), 1);
    EXPECT_FALSE(regex.Match(std::string(5000, 'a')));
}

}  // namespace

#pragma once

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace varnholt::test {

/// Fails the running test once for each key that it raised in a catalog of the library that has no text for it, and
/// forgets the incidents raised so far.
void ExpectTheRaisedKeysHaveTexts();

/// Runs the check, then ends the process: well when it held. Its failures are written to the standard error, the only
/// output of this run that the parent shows.
template <class Check>
[[noreturn]] void CheckAndExit(Check&& check)
{
    check();
    ExpectTheRaisedKeysHaveTexts();
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "", part.line_number(),
                         part.message());
    }
    std::fflush(nullptr);
    std::_Exit(testing::Test::HasFailure() ? 1 : 0);
}

/// Whether this is the fresh run of a test, in which a fixture may set what the library reads once before it reads it.
inline bool IsTheFreshProcess()
{
    return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

}  // namespace varnholt::test

// Runs the statements in a fresh run of this program, made for this test alone, so that what the library does once per
// process (reading a setting, finding a service, a first attempt) happens there for the first time, whatever the tests
// before did. What the test does before it runs there again; its expectations hold when the fresh run succeeds.
#define EXPECT_IN_A_FRESH_PROCESS(...)                                                                                 \
    do {                                                                                                               \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                                \
        EXPECT_EXIT((::varnholt::test::CheckAndExit([&] { __VA_ARGS__; })), ::testing::ExitedWithCode(0), "");         \
    } while (false)

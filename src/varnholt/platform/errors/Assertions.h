#pragma once

// Assertions guard a caller's contract. What a file holds never reaches one: damaged input is an ordinary result.

/// Prints the text with its place in the source and stops the process.
[[noreturn]] void QORFatalError(const char* text, const char* file, int line);

/// Reports a failed check and answers whether to go on as if it held, which is never.
bool QORSysCheckFailure(const char* text, const char* file, int line);

/// Stops the process with "AssertionFailed:" and the condition, or the given text, unless the condition holds.
#define QOR_ASSERT(condition) QOR_ASSERT_TEXT(condition, #condition)
#define QOR_ASSERT_TEXT(condition, text)                                                                               \
    ((condition) ? static_cast<void>(0) : QORFatalError("AssertionFailed:" text, __FILE__, __LINE__))

/// Stops the process with "AssertionFailed:" and the text, at a place that no correct caller reaches.
#define QOR_FAIL(text) QORFatalError("AssertionFailed:" text, __FILE__, __LINE__)

/// Whether the condition holds. When it does not, "ExpressionCheck:" and the condition, or the text, is reported.
#define QOR_CHECK(condition) QOR_CHECK_TEXT(condition, #condition)
#define QOR_CHECK_TEXT(condition, text)                                                                                \
    varnholt::CheckExpression(static_cast<bool>(condition), "ExpressionCheck:" text, __FILE__, __LINE__)

namespace varnholt {

inline bool CheckExpression(bool holds, const char* text, const char* file, int line)
{
    return holds || QORSysCheckFailure(text, file, line);
}

}  // namespace varnholt

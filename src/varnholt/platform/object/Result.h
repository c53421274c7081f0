#pragma once

#include <cstdint>

/// The result of an operation: negative for a failure, S_OK or another positive value for a success.
using HRESULT = std::int32_t;

/// The result code with these bits, as they are written in tables: MakeResult(0x80030002).
[[nodiscard]] constexpr HRESULT MakeResult(std::uint32_t bits)
{
    return static_cast<HRESULT>(bits);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;  ///< Nothing to do, already there, or the "no" of a predicate.
inline constexpr HRESULT E_PENDING = MakeResult(0x8000000A);
inline constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeResult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeResult(0x80004004);
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = MakeResult(0x80070005);
inline constexpr HRESULT E_HANDLE = MakeResult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057);

constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}

constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}

/// The answer of a predicate that speaks in result codes: S_OK for yes, S_FALSE for no.
[[nodiscard]] constexpr HRESULT YesOrNo(bool yes)
{
    return yes ? S_OK : S_FALSE;
}

/// Leaves the function with the result of `expression` when that is a failure.
#define QOR_RETURN_IF_FAILED(...)                                                                                      \
    do {                                                                                                               \
        if (const HRESULT qorResult = (__VA_ARGS__); FAILED(qorResult))                                                \
            return qorResult;                                                                                          \
    } while (false)

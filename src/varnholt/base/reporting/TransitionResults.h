/*
 * Names ten consecutive HRESULT values, from 0x800406C7 to 0x800406D0, as compile-time constants.
 * Their literals have the top bit set, which the HRESULT convention reads as failure, so a caller
 * can test for failure first and then compare for the precise reason.
 */
#pragma once

#include "varnholt/platform/object/Result.h"

// Why a switch of loading mode is refused.
inline constexpr HRESULT E_TYX_TransitionNotAllowed = MakeResult(0x800406C7);
inline constexpr HRESULT E_TYX_ModeNotAllowedOnType = MakeResult(0x800406C8);
inline constexpr HRESULT E_TYX_InvalidComponent = MakeResult(0x800406C9);
inline constexpr HRESULT E_TYX_CannotUnloadLockedDocument = MakeResult(0x800406CA);
inline constexpr HRESULT E_TYX_CannotUnloadDirtyDocument = MakeResult(0x800406CB);
inline constexpr HRESULT E_TYX_MissingSD = MakeResult(0x800406CC);
inline constexpr HRESULT E_TYX_UnsynchronizedSD = MakeResult(0x800406CD);
inline constexpr HRESULT E_TYX_PickMode = MakeResult(0x800406CE);
inline constexpr HRESULT E_TYX_NotPickMode = MakeResult(0x800406CF);
inline constexpr HRESULT E_TYX_PartialLoadNotAllowed = MakeResult(0x800406D0);

#pragma once

#include "varnholt/platform/object/Result.h"

/// The key names no stream descriptor of the component, or none that the operation accepts.
inline constexpr HRESULT E_TYX_BadSDKey = MakeResult(0x80040A45);
/// A transition request could not be computed; QORTyxLoadingMode::ComputeTransitionResult tells why.
inline constexpr HRESULT E_TYX_TransitionRefused = MakeResult(0x80040A47);
/// A switch has changed what is loaded and is not committed yet.
inline constexpr HRESULT E_TYX_ModeNotInitialized = MakeResult(0x80040A48);
/// A file extension could not be declared for foreign documents.
inline constexpr HRESULT E_TYX_ExtensionRefused = MakeResult(0x80040A4D);
/// The late type that is to hold foreign files is not defined, or is no kind of foreign document.
inline constexpr HRESULT E_TYX_UnknownLateType = MakeResult(0x80040A4B);
inline constexpr HRESULT E_TYX_LateTypeNotForeign = MakeResult(0x80040A4C);

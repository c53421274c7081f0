#pragma once

#include "varnholt/platform/object/Result.h"

class QORQuvKeyString;

/// The integer capabilities `TYX_Outliner` and `TYX_AccessMode` (keys in `tyx_cst`), kept in the settings
/// "TYXCapabilities". Any other key gives E_FAIL.
class QORTyxSessionCapability {
public:
    QORTyxSessionCapability() = delete;

    /// E_FAIL when the capability has no value. The access mode is 2 until it is set.
    [[nodiscard]] static HRESULT GetCapability(const QORQuvKeyString& key, int& value);
    /// `on` is 1 when the value is not 0, else 0; S_FALSE when the value is above 1, and so says more than `on` can.
    [[nodiscard]] static HRESULT GetCapability(const QORQuvKeyString& key, unsigned char& on);

    /// Saves the settings at once. The value holds for this process even when that fails.
    [[nodiscard]] static HRESULT SetCapability(const QORQuvKeyString& key, int value);
    /// Stores 1 for any value but 0.
    [[nodiscard]] static HRESULT SetCapability(const QORQuvKeyString& key, unsigned char on)
    {
        return SetCapability(key, on ? 1 : 0);
    }
};

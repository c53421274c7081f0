#pragma once

// What a debugging tool may ask of the link code. The options in force are `QORTyxDebugLink::GetLinkTrackingDesc`.

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

#include <cstdint>

class QORIBindParameters;
class QORLinkSolver;
class QORSymbolProperty;
class QORUnicodeString;

class QORTyxLinkDebugServices {
public:
    /// "Bound", "IsBinding", "NotBound" or "Broken"; empty for a status of another value, which `GetBinderState`
    /// does not write.
    static const char* GetStateName(const QORLinkSolver& solver);
    static void GetBinderState(const QORSymbolProperty& symbol, QORUnicodeString& state);
    /// Empty for a null symbol.
    static void GetSymbolName(QORSymbolProperty* symbol, _SEQUENCE_octet& name);
    static void GetSymbolIndex(const QORSymbolProperty& symbol, int& index);
    /// Symbols have no tag any more: always 0.
    static void GetSymbolicTag(const QORSymbolProperty& symbol, std::int16_t& tag);
    static void UnloadSymbol(QORSymbolProperty& symbol);

    /// Adds a symbol to those that the Unload trace is restricted to.
    static void TraceUnloadOf(const QORUnicodeString& storageName, int index);

    static bool IsCoupleSolved(QORLinkSolver& solver);
    static int GetTPOSize();
    /// Binds the path object of that key. E_INVALIDARG when there is none.
    [[nodiscard]] static HRESULT BindSO(std::uint32_t key, QORIBindParameters* parameters);
};

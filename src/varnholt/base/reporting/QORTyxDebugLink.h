#pragma once

#include "varnholt/platform/object/Result.h"

#include <atomic>

class QORComponentId;
class QORDocument;
class QORDocumentProperty;
class QORLinkSolver;
class QORSymbolProperty;
class QORTYXLinkTracking;
class QORTyxComplementaryData;
class QORUnicodeString;
struct QORLinkSolverEvent;

/// The hooks by which every floor tells link debugging what it does. Each returns at once unless TYX_LINKS_DEBUG asks
/// for its trace (docs/configuration.md). The writers are in links/diagnostics, which sees the objects described.
class QORTyxDebugLink {
public:
    /// At each session start: takes the options of TYX_LINKS_DEBUG.
    static void Init();
    /// At each session end: with the option MLK, ends the process with code 33 when link objects leaked.
    static void OnSessionDelete();
    /// The options in force.
    static QORTYXLinkTracking& GetLinkTrackingDesc();

    static void TraceDocEnv(QORDocument* document, const QORUnicodeString& oldValue, const QORUnicodeString& newValue);
    static void TraceStorageName(QORDocument* document, const QORUnicodeString& oldValue,
                                 const QORUnicodeString& newValue);
    static void TraceStorageNameOnNewDoc(QORDocument* document, const QORUnicodeString& value);

    static void TraceIndexCreation(QORDocument* document, unsigned index);
    /// `bound` is false when the symbol lets go of its target.
    static void TraceBind(QORSymbolProperty* symbol, bool bound);
    /// After a change of a symbol's counts; `mode` is the kind of count (1 links, 2 bound links, 3 both).
    static void TraceUnload(QORSymbolProperty* symbol, int change, int mode, HRESULT result)
    {
        if (TracesUnload())
            WriteUnload(symbol, change, mode, result);
    }
    /// Whether TraceUnload writes.
    static bool TracesUnload() { return s_mayTrace.load(std::memory_order_relaxed) && IsUnloadTracked(); }

    static void TraceMarshalling(const QORComponentId& component, QORSymbolProperty& symbol);
    static void TraceUnmarshalling(const QORComponentId& component, QORDocumentProperty& property);
    static void TraceMarshalling(const QORComponentId& component, const QORTyxComplementaryData& data);
    static void TraceUnmarshalling(const QORComponentId& component, const QORTyxComplementaryData& data);

    static void RegisterLinkSolveError(const QORLinkSolver& binder, HRESULT code);
    /// A null event stands for the creation of the solver's entry.
    static void TraceTPOIdCouple(const QORLinkSolver& solver, const QORLinkSolverEvent* event);

private:
    static bool IsUnloadTracked();

    /// False until options that ask for traces are read, or a caller takes the options to change them: every
    /// reference that a link takes or gives back asks for the trace of counts, which is then off without a call.
    static inline std::atomic<bool> s_mayTrace = false;

    /// The entry of TraceUnload, apart, since every reference that a link takes or gives back asks for it, and the
    /// trace is nearly always off.
    [[gnu::cold]] static void WriteUnload(QORSymbolProperty* symbol, int change, int mode, HRESULT result);
};

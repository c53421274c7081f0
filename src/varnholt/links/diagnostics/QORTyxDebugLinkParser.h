#pragma once

#include "varnholt/links/diagnostics/QORTYXLinkTracking.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORToken.h"

/// Reads the options of TYX_LINKS_DEBUG (docs/configuration.md).
class QORTyxDebugLinkParser {
public:
    explicit QORTyxDebugLinkParser(const QORUnicodeString& options);

    /// Fills `tracking`, and empties the trace files of its items unless told to keep them. E_FAIL, and `tracking` as
    /// it was, for a syntax error. Only the development stage prints what happens.
    [[nodiscard]] HRESULT Parse(QORTYXLinkTracking& tracking);

private:
    enum class Outcome { Taken, UnknownOption, BadArgument };

    bool GetNextItem();
    Outcome DecodeCurrentItem();
    void Launch(const QORTYXLinkTracking& tracking) const;
    void PrintHelp(Outcome outcome) const;

    QORUnicodeString m_options;
    QORToken m_rest;
    QORUnicodeString m_item;
    QORTYXLinkTracking m_tracking;
    bool m_clearTraces = true;
};

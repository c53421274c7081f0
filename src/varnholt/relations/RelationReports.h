/*
 * Wraps the error reporting and tracing services in small inline helpers, so that relation code
 * hands over a reason, an expected condition and dumpable objects and leaves the fixed arguments
 * here. The two report functions differ in the QORTyxLinkError function they call; both pass
 * Internal and Check::Always. The text helpers build strings for reports and traces. None of them
 * keeps state, and the reporting ones return nothing, so a caller must still choose its own result
 * after a report.
 */
#pragma once

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORComponentId.h"

#include <initializer_list>

// How this floor words its reports.

namespace varnholt {

/// Describes several objects in one report.
inline QORTyxLinkInfoDumper DumpAll(std::initializer_list<QORTyxLinkInfoDumper> objects)
{
    // Starts with an empty list, to which the objects are appended in the order of the arguments.
    QORTyxLinkInfoDumper all{QORListValQORUnicodeString()};
    for (const QORTyxLinkInfoDumper& object : objects)
        all.Append(object);
    return all;
}

/// A disagreement that is logged and printed.
inline void ReportMustFix(const QORUnicodeString& reason, const char* expected,
                          const QORTyxLinkInfoDumper& related = {},
                          QORTyxLinkError::Place place = QORTyxLinkError::Place::current())
{
    QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Internal, reason, expected, related,
                                                QORTyxLinkError::Check::Always, place);
}

/// One that is only printed.
inline void ReportLow(const QORUnicodeString& reason, const char* expected, const QORTyxLinkInfoDumper& related = {},
                      QORTyxLinkError::Place place = QORTyxLinkError::Place::current())
{
    QORTyxLinkError::QORTyxBrokenContratLow(QORTyxLinkError::Internal, reason, expected, related,
                                            QORTyxLinkError::Check::Always, place);
}

inline QORUnicodeString NameOf(const QORComponentId& component)
{
    return QORIxoDumpServices::ConvertExternalIDForDump(component);
}

inline QORUnicodeString Decimal(std::int64_t number)
{
    return QORUnicodeString::FromNumber(number);
}

// Adds to `lines` and leaves what it already holds, so a nested dump can be built up call by call.
inline void AppendIndented(const QORListValQORUnicodeString& inner, const char* indent,
                           QORListValQORUnicodeString& lines)
{
    for (const QORUnicodeString& line : inner)
        lines.Append(indent + line);
}

/// Tells the session's trace dumper, if there is one.
inline void TraceStep(std::string_view step, const QORComponentId& component, std::uint32_t relationId = 0)
{
    // Relation id 0 stands for no relation and gives an empty text, while 42 gives "IDRel=42". The
    // 32-bit id widens to std::int64_t, so even 4294967295 stays positive.
    if (QORIxoSessionTraceDumper* const dumper = QORIxoSessionTraceManager::GetDumper())
        dumper->Trace(step, component, relationId ? "IDRel=" + Decimal(relationId) : QORUnicodeString());
}

inline constexpr const char* kNonShareableContext =
    "Non shareable context for a contextual relation is not authorized (Dump : PointingCID + Relation)";
inline constexpr const char* kNonShareableInput =
    "Non shareable input for a contextual relation is not authorized (Dump : PointingCID + Relation)";
inline constexpr const char* kDifferentFunctionalNames =
    "The functional names stored in the relation and in the componentid are different";

}  // namespace varnholt

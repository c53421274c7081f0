#pragma once

#include "varnholt/base/reporting/QORTyxLinkInfoDumper.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <source_location>

/// Reports the broken contracts of the link code, and holds the switches of its optional checks. Reports go to the
/// library's log, which names the checking source file without the folders it was built in.
///
///     if (!solver)
///         QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Internal, "No solver", "solver", *link);
///
/// `reason` tells what went wrong; `expected` is the condition that was tested, or "FALSE" when there is none.
class QORTyxLinkError {
public:
    enum ErrorGravity {
        Low = 0,      ///< Logged as a warning.
        MustFix = 1,  ///< Written to the abend log.
        Panic = 2     ///< Ends the process.
    };

    enum LinkErrorType {
        Usage = 0,    ///< A user or implementer of a link service is at fault; the report names the responsible.
        Internal = 1  ///< The link services' own tables disagree.
    };

    /// `Development` marks a check that runs only because CheckEnabled says so.
    enum class Check { Always, Development };

    using Place = std::source_location;

    QORTyxLinkError() = delete;

    static void QORTyxBrokenContratLow(LinkErrorType type, const QORUnicodeString& reason,
                                       const QORUnicodeString& expected = "FALSE",
                                       const QORTyxLinkInfoDumper& related = {}, Check check = Check::Always,
                                       Place place = Place::current());
    static void QORTyxBrokenContratMustFix(LinkErrorType type, const QORUnicodeString& reason,
                                           const QORUnicodeString& expected = "FALSE",
                                           const QORTyxLinkInfoDumper& related = {}, Check check = Check::Always,
                                           Place place = Place::current());
    [[noreturn]] static void QORTyxBrokenContratPanic(LinkErrorType type, const QORUnicodeString& reason,
                                                      const QORUnicodeString& expected = "FALSE",
                                                      const QORTyxLinkInfoDumper& related = {},
                                                      Check check = Check::Always, Place place = Place::current());

    /// For a gravity that is only known at run time.
    static void QORTyxBrokenContrat(ErrorGravity gravity, LinkErrorType type, const QORUnicodeString& reason,
                                    const QORUnicodeString& expected = "FALSE",
                                    const QORTyxLinkInfoDumper& related = {}, Check check = Check::Always,
                                    Place place = Place::current());

    /// What to pass as `related` for a report on two objects. The first must not be empty.
    static QORTyxLinkInfoDumper Both(QORTyxLinkInfoDumper related, const QORTyxLinkInfoDumper& other);

    /// Logs a report as the last words of the process, which then ends in order with that code.
    [[noreturn]] static void Exit(int code, const QORUnicodeString& reason, const QORUnicodeString& expected,
                                  const QORTyxLinkInfoDumper& related, Place place = Place::current());

    /// Sets the two switches. Each session start calls it.
    static void Init();

    /// 1 when the checks of the development stage run or, with a non-zero `facultative`, the costly checks of
    /// coherence; else 0.
    static unsigned char CheckEnabled(unsigned char facultative = 0)
    {
        return facultative ? _FacultativeCheckEnabled : _DevContext;
    }

private:
    static unsigned char _DevContext;
    static unsigned char _FacultativeCheckEnabled;
};

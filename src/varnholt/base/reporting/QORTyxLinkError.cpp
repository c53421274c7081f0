/*
 * Turns a broken contract into a text report and sends it where its gravity asks: the log, the
 * abend log, or a fatal error that ends the process. Every reporter first has BuildInfo compose
 * the lines, then flattens them with DumpToChar. The two switches are shared by all callers of
 * CheckEnabled and keep their starting values, 0 and 1, until Init has run.
 */
#include "varnholt/base/reporting/QORTyxLinkError.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Process.h"
#include "varnholt/platform/system/SoftwareLevel.h"

unsigned char QORTyxLinkError::_DevContext = 0;
unsigned char QORTyxLinkError::_FacultativeCheckEnabled = 1;

namespace {

QORTyxLinkInfoDumper BuildInfo(QORTyxLinkError::ErrorGravity gravity, QORTyxLinkError::LinkErrorType type,
                               const QORUnicodeString& reason, const QORUnicodeString& expected,
                               const QORTyxLinkInfoDumper& related, QORTyxLinkError::Check check,
                               QORTyxLinkError::Place place)
{
    QORUnicodeString header = gravity == QORTyxLinkError::Low ? "Warning." : "AssertionFailed : Error.";
    QORUnicodeString responsible;
    // Only a Usage report names a responsible. IsEmpty is tested first because GetResponsible
    // asserts that the dumper holds lines.
    if (type == QORTyxLinkError::Usage && !related.IsEmpty() && SUCCEEDED(related.GetResponsible(responsible)))
        header += "Responsable : " + responsible;

    QORTyxLinkInfoDumper report(header);
    if (check == QORTyxLinkError::Check::Development)
        report.Append("Development Check.");
    // "FALSE" is the default and means that no condition was given. With "solver" the line starts
    // "Expected result :solver at Line ", with "FALSE" it starts "Error detected at Line ".
    const QORUnicodeString what = expected == "FALSE" ? "Error detected" : "Expected result :" + expected;
    report.Append(what + " at Line " + std::to_string(place.line())
                  + " in File : " + varnholt::SourcePlace(place.file_name()));
    report.Append("Reason :").Append("      " + reason);
    // An empty dumper must not reach Append, which reads its lines and asserts that there are
    // some.
    if (!related.IsEmpty())
        report.Append("Related Object:").Append(related);
    return report;
}

}  // namespace

void QORTyxLinkError::QORTyxBrokenContratLow(LinkErrorType type, const QORUnicodeString& reason,
                                             const QORUnicodeString& expected, const QORTyxLinkInfoDumper& related,
                                             Check check, Place place)
{
    const QORUnicodeString text = BuildInfo(Low, type, reason, expected, related, check, place).DumpToChar();
    varnholt::WriteLog({.kind = varnholt::LogKind::Warning, .text = text.ToStdString()});
}

void QORTyxLinkError::QORTyxBrokenContratMustFix(LinkErrorType type, const QORUnicodeString& reason,
                                                 const QORUnicodeString& expected, const QORTyxLinkInfoDumper& related,
                                                 Check check, Place place)
{
    QORSysLogAbend(BuildInfo(MustFix, type, reason, expected, related, check, place).DumpToChar());
}

void QORTyxLinkError::QORTyxBrokenContratPanic(LinkErrorType type, const QORUnicodeString& reason,
                                               const QORUnicodeString& expected, const QORTyxLinkInfoDumper& related,
                                               Check check, Place place)
{
    const QORUnicodeString text = BuildInfo(Panic, type, reason, expected, related, check, place).DumpToChar();
    // The place defaults to the caller's own position, so the fatal error names the failed check
    // and not this function.
    QORFatalError(text.ConvertToChar(), place.file_name(), static_cast<int>(place.line()));
}

void QORTyxLinkError::QORTyxBrokenContrat(ErrorGravity gravity, LinkErrorType type, const QORUnicodeString& reason,
                                          const QORUnicodeString& expected, const QORTyxLinkInfoDumper& related,
                                          Check check, Place place)
{
    // The place is handed on explicitly; left to its default, it would point into this switch
    // instead of at the check that failed.
    switch (gravity) {
    case Low:
        return QORTyxBrokenContratLow(type, reason, expected, related, check, place);
    case MustFix:
        return QORTyxBrokenContratMustFix(type, reason, expected, related, check, place);
    case Panic:
        QORTyxBrokenContratPanic(type, reason, expected, related, check, place);
    }
}

QORTyxLinkInfoDumper QORTyxLinkError::Both(QORTyxLinkInfoDumper related, const QORTyxLinkInfoDumper& other)
{
    // The first dumper is a copy, so the caller's object stays as it was. The second must hold
    // lines too, and its responsible is merged with the first one's.
    related.Append("").Append("Other related Object :").Append(other);
    return related;
}

void QORTyxLinkError::Exit(int code, const QORUnicodeString& reason, const QORUnicodeString& expected,
                           const QORTyxLinkInfoDumper& related, Place place)
{
    const QORUnicodeString text =
        BuildInfo(MustFix, Internal, reason, expected, related, Check::Always, place).DumpToChar();
    // The report has to be logged before QORExit, which does not come back.
    varnholt::WriteLog({.kind = varnholt::LogKind::Fatal, .text = text.ToStdString()});
    QORExit(code);
}

void QORTyxLinkError::Init()
{
    _DevContext = QORDevelopmentStage() ? 1 : 0;
    // Reads the _DevContext set just above, so the order counts. The result is 1 only in the
    // development stage, with ENABLE_LINK_CHECK_COHERENCE found and TEST_INDUS_PERFO not found.
    _FacultativeCheckEnabled =
        _DevContext && !QORGetEnv("TEST_INDUS_PERFO") && QORGetEnv("ENABLE_LINK_CHECK_COHERENCE") ? 1 : 0;
}

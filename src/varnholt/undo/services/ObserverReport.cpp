/*
 * Collects what went wrong while undo observers were being told of an event, then turns it into
 * one log entry and, for grave events, an error object. SetEvent, AddFailure and SetObservers fill
 * the texts, and Flush joins them, empties the report and returns the error for the caller to
 * throw. How grave a report is comes from the table of events below, looked up by the event that
 * the report keeps and not by the event named in its text.
 */
#include "varnholt/undo/services/ObserverReport.h"

#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/undo/services/QORTyxUndoRedoObserver.h"
#include "varnholt/undo/services/QORTyxUndoRedoObserverError.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

QOR_DEFINE_CLASS(QORTyxUndoRedoObserverError);

namespace varnholt {

namespace {

using enum QORTyxUndoRedoEventID;

struct EventRow {
    QORTyxUndoRedoEventID event;
    const char* name;
    /// Whether an observer's failure is thrown, and not only logged.
    bool severe;
};

constexpr EventRow kEvents[] = {
    {OpenTransaction, "OpenTransaction", false},
    {CloseTransaction, "CloseTransaction", false},
    {BeforeUndo, "BeforeUndo", true},
    {AfterUndo, "AfterUndo", true},
    {BeforeRedo, "BeforeRedo", true},
    {AfterRedo, "AfterRedo", true},
    {UndoTransaction, "UndoTransaction", true},
    {RedoTransaction, "RedoTransaction", true},
    {ConcatenateTransaction, "ConcatenateTransaction", false},
    {DeleteTransaction, "DeleteTransaction", false},
    {ContainerInitialized, "ContainerInitialized", false},
    {ContainerWithoutUndo, "ContainerWithoutUndo", false},
    {ContainerRemoved, "ContainerRemoved", false},
    {UndoRedoReset, "UndoRedoReset", true},
    {EndOfSubscription, "EndOfSubscription", true},
    {UndoRedoError, "UndoRedoError", true},
};

constexpr int kSevereLogLevel = 1;
constexpr int kMildLogLevel = 3;

/// The test of the harness whose observers fail on purpose: their failures are only logged.
constexpr std::string_view kObserverFailureTest = "TestSessionUndoObserver";

// An event without a row gets an empty name and counts as severe, so a new event that is left out
// of the table leads to an error and not to a mere log entry.
EventRow RowOf(QORTyxUndoRedoEventID event)
{
    const auto* const row = std::ranges::find(kEvents, event, &EventRow::event);
    return row == std::end(kEvents) ? EventRow{event, "", true} : *row;
}

// TYXUNRE_FORCECRASH makes even a mild event throw, and also overrides the exception for the
// harness test. Otherwise a severe event throws, unless that test is running.
bool MustThrow(bool severe)
{
    const bool forced = varnholt::IsDefined<"TYXUNRE_FORCECRASH">();
    const QORQuvEnvironment run = quv_env();
    const bool expected = run.PESK_GWIN_OUT && ViewOf(run.GWIN_LOG_NAME) == kObserverFailureTest;
    return forced || (severe && !expected);
}

// Ends each name with a semicolon, as in "A;B;". No observers give an empty text.
std::string Listed(ObserverReport::Observers observers)
{
    std::string text;
    for (const QORTyxUndoRedoObserver* observer : observers)
        text.append(DescribeObserver(observer)).append(";");
    return text;
}

}  // namespace

const char* DescribeObserver(const QORTyxUndoRedoObserver* observer)
{
    if (!observer)
        return "DeadObserver";
    const char* const identifier = observer->GetObserverIdentifer();
    if (!identifier)
        return "NoObserverId";
    // An observer that itself answers "NoObserverId" is shown as "DrwObserver", which keeps it
    // apart from one that answers null.
    return std::string_view(identifier) == "NoObserverId" ? "DrwObserver" : identifier;
}

void ObserverReport::SetEvent(const EventFamily& family, QORTyxUndoRedoEventID event, std::string_view arguments)
{
    // Replaced by each call, while the text and the event below are settled by the first call
    // after a flush.
    m_family = family;
    if (!m_eventText.empty())
        return;
    if (family.namesTheEvent)
        m_event = event;
    m_eventText.append(RowOf(event).name).append(arguments);
}

void ObserverReport::AddFailure(const QORTyxUndoRedoObserver* observer, TyxObserverType type, HRESULT result)
{
    // Room for the eight hexadecimal digits of a 32-bit result and the closing null.
    char code[sizeof "FFFFFFFF"];
    std::snprintf(code, sizeof code, "%X", result);
    m_details += type == TyxObserverType::Model ? "ModelObserver<" : "ViewObserver<";
    m_details.append(DescribeObserver(observer)).append("> failed with code [").append(code).append("];");
}

void ObserverReport::SetObservers(Observers models, Observers views)
{
    // The first list that is not empty stays until the next flush; an empty one leaves the place
    // open for a later call.
    if (m_models.empty())
        m_models = Listed(models);
    if (m_views.empty())
        m_views = Listed(views);
}

std::string ObserverReport::Message() const
{
    return "TYXUNRE" + std::to_string(m_family.reportNumber) + " has been detected: Unhandled event is : " + m_eventText
           + ". Details:" + m_details + ". MC:" + m_models + ". VC:" + m_views;
}

void ObserverReport::Print() const
{
    if (UndoErrorManager().IsDebugging(SessionUndoDebug::General))
        std::fprintf(stderr, "[W] TYX-UNRE : %s\n", Message().c_str());
}

QORRef<QORError> ObserverReport::Flush()
{
    // A family number of 0 means that no event was set since the last flush. Failures added
    // without SetEvent are thus not logged, and stay in the report.
    if (m_family.reportNumber == 0)
        return nullptr;
    // Moved out before logging, so whatever is reported during the calls below starts a new report
    // and is not lost.
    const ObserverReport report = std::exchange(*this, {});
    m_event = report.m_event;

    // Goes by the kept event. If the text says BeforeUndo, but its family does not name the event
    // and m_event is still OpenTransaction, the report is mild: it is logged at level 3 and gives
    // no error, unless one is forced.
    const bool severe = RowOf(report.m_event).severe;
    const std::string message = report.Message();
    if (!severe)
        UndoErrorManager().LogSessionUndoMCStack(SessionUndoWarning::ObserverReport, message.c_str());
    LogLine entry = QORSysErrLogExBegin(severe ? kSevereLogLevel : kMildLogLevel, "ModelUndoRedoManager");
    QORSysErrLogExEnd(entry << message);
    if (!MustThrow(severe))
        return nullptr;

    const auto error = QORMakeRef<QORTyxUndoRedoObserverError>("UndoRedoObserverError", "QORTyxUndoRedoError");
    // The parameters go by position: family number, event, details, model observers, view
    // observers.
    error->SetNLSParameters({std::to_string(report.m_family.reportNumber), report.m_eventText, report.m_details,
                             report.m_models, report.m_views});
    error->SetContextText(report.m_family.description);
    return error;
}

}  // namespace varnholt

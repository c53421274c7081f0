/*
 * Turns undo and redo error ids into traces, manager state and reports to the error managers.
 * ManageError looks the id up in kErrors and stores the outcome in m_lastError and m_pending;
 * playback later reads m_pending to tell whether the log is still whole. BreakLog goes through
 * ManageError, and ManageErrorAfterFailure goes through BreakLog.
 */
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/manager/UndoTraces.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <iterator>

namespace {

constexpr int kUndefinedError = 119;
constexpr int kUnexpectedError = 125;

struct ErrorRow {
    const char* key;
    /// What the transaction library is told of an error that the manager should never have to deal with.
    const char* complaint;
};

// Rows are found by position, so their order must follow the numeric values of TyxUndoRedoErrorId:
// a row inserted in the middle would shift the key and complaint of those after it.
constexpr ErrorRow kErrors[] = {
    {nullptr, nullptr},
    {"UNDO_ERRORUNDEF", nullptr},
    {"UNDO_MEMENTO_ERROR", "(TYXUNDO_UNDO_MEMENTO_ERROR != iError)"},
    {"REDO_MEMENTO_ERROR", "(TYXUNDO_REDO_MEMENTO_ERROR != iError)"},
    {"RECORD_ERROR", "(TYXUNDO_RECORD_ERROR != iError)"},
    {"OBSERVER_UPDATE_ERROR", "(TYXUNDO_OBSERVER_UPDATE_ERROR != iError)"},
    {"IRREVERSIBLE_OPERATION", nullptr},
    {"REVERSIBLE_ERROR", nullptr},
    {"EDITABILITY_ERROR", "(TYXUNDO_EDITABILITY_ERROR != iError)"},
    {"IRREVERSIBLE_EDITABILITY_ERROR", "(TYXUNDO_IRREVERSIBLE_EDITABILITY_ERROR != iError)"},
};

ErrorRow RowOf(TyxUndoRedoErrorId error)
{
    // A negative id becomes a huge index here and gets the same fallback row as one past the end.
    const auto index = static_cast<std::size_t>(error);
    return index < std::size(kErrors) ? kErrors[index] : ErrorRow{nullptr, "0"};
}

}  // namespace

void QOREModelUndoRedoManager::ManageError(TyxUndoRedoErrorId error, TyxUndoRedoMode newMode)
{
    const ErrorRow row = RowOf(error);
    if (row.key)
        varnholt::UndoTraces::Error(row.key, newMode);

    // As an argument, TYX_UNR_NOTSTARTED means that the mode stays as it is.
    if (newMode != TYX_UNR_NOTSTARTED)
        SetMode(newMode);
    m_lastError = error;
    // Each call overwrites m_pending, so an id other than these two clears what an earlier error
    // left there.
    m_pending = error == TYXUNDO_IRREVERSIBLE_OPERATION ? Pending::Deletion
                : error == TYXUNDO_REVERSIBLE_ERROR     ? Pending::Undo
                                                        : Pending::Nothing;

    if (error == TYXUNDO_UNDO_ERRORUNDEF)
        UndoErrorManager().RaiseError(TyxSessionUndoErrorKind::Operation, kUndefinedError);
    else if (row.complaint)
        WixUndoErrorManager().RaiseError(TyxSessionUndoErrorKind::Consistency, kUnexpectedError, row.complaint);
}

HRESULT QOREModelUndoRedoManager::ManageErrorAfterFailure(HRESULT failure, std::uint32_t id, TyxUndoRedoErrorId& error)
{
    const QORRef<QORError> report = m_observers.Report().Flush();
    static_cast<void>(m_observers.PostUpdateOnError(id));  // it reports its own failures
    BreakLog();
    // Read after BreakLog, which normally makes it TYXUNDO_IRREVERSIBLE_OPERATION; in the INIT and
    // RESET modes BreakLog returns early and the previous error is handed out.
    error = m_lastError;
    if (report)
        report->Throw(__FILE__, __LINE__);
    return failure;
}

void QOREModelUndoRedoManager::BreakLog()
{
    if (m_mode == TYX_UNR_INIT || m_mode == TYX_UNR_RESET)
        return;
    ManageError(TYXUNDO_IRREVERSIBLE_OPERATION);
    m_observers.SetLogBroken(true);
}

// Fills in the caller's error without touching m_lastError, m_pending or the mode, unlike
// RefuseUnknownId.
HRESULT QOREModelUndoRedoManager::RefuseRange(HRESULT failure, TyxUndoRedoErrorId& error)
{
    error = TYXUNDO_UNDO_ERRORUNDEF;
    return failure;
}

HRESULT QOREModelUndoRedoManager::RefuseRun(int number, const char* text, TyxUndoRedoErrorId& error)
{
    WixUndoErrorManager().RaiseError(TyxSessionUndoErrorKind::Consistency, number, text);
    return RefuseRange(E_FAIL, error);
}

HRESULT QOREModelUndoRedoManager::RefuseUnknownId(TyxUndoRedoErrorId& error)
{
    ManageError(TYXUNDO_UNDO_ERRORUNDEF, TYX_UNR_RESET);
    return RefuseRange(E_INVALIDARG, error);
}

QORRef<QORError> QOREModelUndoRedoManager::GetUndoRedoError(TyxUndoRedoErrorId error) const
{
    const char* const key = RowOf(error).key;
    if (!key)
        return nullptr;
    const auto object = QORMakeRef<QORInternalError>(key, ClassName());
    object->SetNLSParameters({"TYX_U"});
    return object;
}

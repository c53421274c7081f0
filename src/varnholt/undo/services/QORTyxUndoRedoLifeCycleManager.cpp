/*
 * Translates the life of documents and containers into calls on the undo manager. Most functions
 * go through IfRunning, which turns the absence of a running manager into S_OK, so that callers
 * need not know whether undo is in use. The dirty management and server transaction pairs instead
 * open and close special steps on the session's undo object, described by the two masks below.
 */
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

namespace {

using namespace WixStepMask;
using Services = QORTyxSessionUndoInternalServices;

// Denies only the dirty marking and is reversible, so an open transaction can still be undone. The
// same mask must serve the start and the stop.
constexpr std::uint8_t kDirtyManagementStep = kRunning | kAllRecorders | kDeniesDirty | kReversible;
// Also denies undo and leaves out kReversible, which is what costs an open transaction its
// reversibility.
constexpr std::uint8_t kServerTransactionStep = kRunning | kAllRecorders | kDeniesDirty | kDeniesUndo;

// Numbers the starts of both kinds of step together and never goes back. A dirty step, then a
// server step, get 1 and 2; after both have ended the next start gets 3.
std::uint32_t g_stepCount = 0;

// Arguments are taken as lvalue references, so the objects reach the manager's method uncopied by
// this helper, and a temporary cannot be passed.
template <class Operation, class... Arguments>
[[nodiscard]] HRESULT IfRunning(Operation operation, Arguments&... arguments)
{
    QOREModelUndoRedoManager* const manager = Services::FindRunningManager();
    return manager ? (manager->*operation)(arguments...) : S_OK;
}

}  // namespace

HRESULT QORTyxUndoRedoLifeCycleManager::StartDocumentContext(TyxDocumentUndoRedoContext)
{
    // Only makes sure of the manager: there is nothing to record until the document exists.
    Services::FindRunningManager();
    return S_OK;
}

HRESULT QORTyxUndoRedoLifeCycleManager::UpdateDocumentContext(QORDocument& document, TyxDocumentUndoRedoContext context)
{
    return IfRunning(&QOREModelUndoRedoManager::UpdateDocumentContext, document, context);
}

HRESULT QORTyxUndoRedoLifeCycleManager::EndDocumentContext(QORDocument& document, bool succeeded,
                                                           TyxDocumentUndoRedoContext context)
{
    return IfRunning(&QOREModelUndoRedoManager::EndDocumentContext, document, succeeded, context);
}

HRESULT QORTyxUndoRedoLifeCycleManager::RegisterContainerInUndoRedoEngine(QORDocument& document,
                                                                          QORBaseUnknown& container)
{
    return IfRunning(&QOREModelUndoRedoManager::RegisterContainerInUndoRedoEngine, document, container);
}

HRESULT QORTyxUndoRedoLifeCycleManager::UpdateUndoRedoEngineAboutContainerRemoval(QORDocument*,
                                                                                  QORBaseUnknown& container)
{
    // The manager needs the container alone; the document is ignored.
    return IfRunning(&QOREModelUndoRedoManager::UpdateUndoRedoEngineAboutContainerRemoval, container);
}

HRESULT QORTyxUndoRedoLifeCycleManager::UpdateUndoRedoEngineAboutDocumentRemoval(QORDocument& document)
{
    return IfRunning(&QOREModelUndoRedoManager::UpdateUndoRedoEngineAboutDocumentRemoval, document);
}

HRESULT QORTyxUndoRedoLifeCycleManager::UpdateUndoRedoEngineAboutTakenBackDocument(QORDocument& document)
{
    return IfRunning(&QOREModelUndoRedoManager::UpdateUndoRedoEngineAboutTakenBackDocument, document);
}

bool QORTyxUndoRedoLifeCycleManager::RemovalIsNoCommandsChange()
{
    // Uses the finding call, not the getting one, so that a mere question does not make a session.
    const QOREModelUndoRedoManager* const manager = Services::FindSessionUndoObject();
    return manager && manager->RemovalIsNoCommandsChange();
}

HRESULT QORTyxUndoRedoLifeCycleManager::DisableDirtyManagement(const char*)
{
    return Services::GetSessionUndoObject().StartSpecialStep(kDirtyManagementStep, ++g_stepCount);
}

HRESULT QORTyxUndoRedoLifeCycleManager::EnableDirtyManagement(const char*)
{
    // The stop passes 0 instead of the number from the start, so nothing here ties it to one
    // particular start.
    return Services::GetSessionUndoObject().StopSpecialStep(kDirtyManagementStep, 0, false);
}

HRESULT QORTyxUndoRedoLifeCycleManager::UpdateUndoRedoEngineAboutServerTransactionStart(const char* name)
{
    // More than a message: while a save is being tracked and its record check has failed, this
    // call can itself make the log irreversible.
    UndoErrorManager().LogSessionUndoMCStack(SessionUndoWarning::ServerTransaction,
                                             "QORTyxSpecialStepHandler::Started ", "IRREVERSIBLEOPERATION", name);
    return Services::GetSessionUndoObject().StartSpecialStep(kServerTransactionStep, ++g_stepCount);
}

HRESULT QORTyxUndoRedoLifeCycleManager::UpdateUndoRedoEngineAboutServerTransactionEnd(const char*)
{
    return Services::GetSessionUndoObject().StopSpecialStep(kServerTransactionStep, 0, false);
}

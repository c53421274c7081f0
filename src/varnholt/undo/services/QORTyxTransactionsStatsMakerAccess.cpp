/*
 * Passes each notice about transactions, saves and commands to an optional tool found by name in a
 * library, or does nothing when the tool is not there. FindTool resolves the tool's two entry
 * points, one for the controller and one for the observer. Modification, save and dump calls go
 * through GetController, command stack calls through GetUndoRedoDebugObserver. No tool object is
 * kept between calls: the only lasting state is the pair of function pointers.
 */
#include "varnholt/undo/services/QORTyxTransactionsStatsMakerAccess.h"

#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/system/Environment.h"

namespace {

using Access = QORTyxTransactionsStatsMakerAccess;

// `function` counts only in the first call for a given Tool, because the static below is
// initialised once per instantiation. Keep one name for each Tool type: a second name for the same
// type would be ignored.
template <class Tool>
QORRef<Tool> FindTool(const char* function)
{
    // The environment is read at the first call for each Tool, and the outcome, null included, is
    // kept for the life of the process. Setting TYX_TransactionStats afterwards therefore changes
    // nothing for that Tool. The library is not looked up at all when the variable is absent.
    static Tool* (*const make)() =
        QORGetEnv("TYX_TransactionStats") ? QORGetFunction<Tool*()>(Access::kLibrary, function) : nullptr;
    // The tool's function hands over a reference, so Adopt takes it without adding another. It is
    // called anew each time, and a null answer gives a null QORRef, which callers must test.
    return QORRef<Tool>::Adopt(make ? make() : nullptr);
}

}  // namespace

QORRef<QORITyxTransactionsStatsController> Access::GetController()
{
    return FindTool<QORITyxTransactionsStatsController>("GetQORTyxTransactionsStatsController");
}

QORRef<QORITyxDebugUndoRedoObserver> Access::GetUndoRedoDebugObserver()
{
    return FindTool<QORITyxDebugUndoRedoObserver>("GetQORTyxDebugUndoRedoObserver");
}

bool Access::AreStatsActivated()
{
    const auto controller = GetController();
    // True needs both a tool and its own consent. The other forwarders do not ask this first.
    return controller && controller->AreStatsActivated();
}

HRESULT Access::RecordApplicativeModif(QORBaseUnknown*, Text, QORBaseUnknown*, Text, Text)
{
    // Answers without looking for the tool, so no argument is read.
    return E_NOTIMPL;
}

HRESULT Access::RecordModif(QORDocument* document, Text container, Text kind, std::uint64_t first, std::uint64_t second,
                            std::uint64_t third)
{
    // The local reference keeps the controller alive until its call has returned.
    const auto controller = GetController();
    return controller ? controller->RecordModif(document, container, kind, first, second, third) : E_NOTIMPL;
}

HRESULT Access::RecordModif(QORDocument* document, Text container, Text kind, QORBaseUnknown* object, Text objectName,
                            Text comment)
{
    const auto controller = GetController();
    return controller ? controller->RecordModif(document, container, kind, object, objectName, comment) : E_NOTIMPL;
}

HRESULT Access::RecordModif(const QORWTyxContainer& root, const QORWTyxContainer& container, QORBaseUnknown* object,
                            Text objectName, Text comment)
{
    const auto controller = GetController();
    return controller ? controller->RecordModif(root, container, object, objectName, comment) : E_NOTIMPL;
}

void Access::NoticeDocModification(QORDocument* document)
{
    // Without a tool the notice is dropped silently, as there is no result to tell the caller.
    if (const auto controller = GetController())
        controller->NoticeDocModification(document);
}

void Access::RecordCommentForCurrentTransaction(Text comment)
{
    if (const auto controller = GetController())
        controller->RecordCommentForCurrentTransaction(comment);
}

HRESULT Access::NoticeLocalSave()
{
    const auto controller = GetController();
    // E_NOTIMPL is a failure code, so a caller that passes this result on unfiltered would make a
    // save fail merely because no tool is there.
    return controller ? controller->NoticeLocalSave() : E_NOTIMPL;
}

HRESULT Access::NoticeLocalSaveEnd()
{
    const auto controller = GetController();
    return controller ? controller->NoticeLocalSaveEnd() : E_NOTIMPL;
}

HRESULT Access::DumpResults()
{
    const auto controller = GetController();
    return controller ? controller->DumpResults() : E_NOTIMPL;
}

HRESULT Access::DumpStorage(QORStorage* storage, Text name)
{
    const auto controller = GetController();
    return controller ? controller->DumpStorage(storage, name) : E_NOTIMPL;
}

HRESULT Access::DumpStorage(QORILockBytes2* lockBytes, Text name)
{
    const auto controller = GetController();
    return controller ? controller->DumpStorage(lockBytes, name) : E_NOTIMPL;
}

void Access::RecordCommandNamePair(Text first, Text second)
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->RecordCommandNamePair(first, second);
}

void Access::RemoveUndo(Text name)
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->RemoveUndo(name);
}

void Access::RemoveRedo(Text name)
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->RemoveRedo(name);
}

void Access::UnstackRedo(Text name)
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->UnstackRedo(name);
}

void Access::ExecuteUndo(Text name)
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->ExecuteUndo(name);
}

void Access::ExecuteRedo(Text name)
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->ExecuteRedo(name);
}

void Access::DeleteAllUndo()
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->DeleteAllUndo();
}

void Access::DeleteAllRedo()
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->DeleteAllRedo();
}

void Access::StartUndoStepsFlush()
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->StartUndoStepsFlush();
}

void Access::EndUndoStepsFlush()
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->EndUndoStepsFlush();
}

void Access::Empty()
{
    if (const auto observer = GetUndoRedoDebugObserver())
        observer->Empty();
}

HRESULT Access::GetCurrentCommandNames(QORQuvArray<QORQuvArray<QORQuvUTF8String>>& names)
{
    // Without an observer `names` is left as it came, so read it only after a success.
    const auto observer = GetUndoRedoDebugObserver();
    return observer ? observer->GetCurrentCommandNames(names) : E_NOTIMPL;
}

HRESULT Access::GetCurrentCommandNames(QORQuvArray<QORQuvUTF8String>& names)
{
    const auto observer = GetUndoRedoDebugObserver();
    return observer ? observer->GetCurrentCommandNames(names) : E_NOTIMPL;
}

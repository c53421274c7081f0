/*
 * Holds the process's one controller pointer without owning the controller.
 */
#include "varnholt/platform/undo/QORTyxUndoRedoController.h"

namespace {
QORTyxUndoRedoController* g_controller = nullptr;
}

QORTyxUndoRedoController::~QORTyxUndoRedoController()
{
    // A controller that was already replaced must not clear its successor.
    if (g_controller == this)
        g_controller = nullptr;
}

QORTyxUndoRedoController* GetStaticController()
{
    return g_controller;
}

void SetStaticController(QORTyxUndoRedoController* controller)
{
    g_controller = controller;
}

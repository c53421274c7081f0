/*
 * Switches the undone flag of a memento, each way only from the opposite state, so undo and redo
 * have to alternate.
 */
#include "varnholt/platform/undo/QORWixUndoRedoMemento.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORWixUndoRedoMemento);

void QORWixUndoRedoMemento::SetUndone()
{
    QOR_ASSERT_TEXT(!IsUndone(), "isundone == FALSE");
    m_flags |= TYX_MemUNDO_DONE;
}

void QORWixUndoRedoMemento::UnsetUndone()
{
    QOR_ASSERT_TEXT(IsUndone(), "isundone == TRUE");
    m_flags &= ~TYX_MemUNDO_DONE;
}

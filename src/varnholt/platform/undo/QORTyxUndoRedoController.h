#pragma once

#include "varnholt/platform/undo/WixUndoTypes.h"

/// What a special step asks of the application.
struct QORWixStepAction {
    enum class Kind {
        OpenTransaction,  ///< the step cannot share the open transaction: open another for it
        StepEnded,        ///< the step for which that was asked has ended
    };

    Kind kind;
    TyxSpecialStepType stepType;
};

/// The application's owner of the undo stack, which the engine consults.
class QORTyxUndoRedoController {
public:
    /// Stops being the static controller.
    virtual ~QORTyxUndoRedoController();

    virtual void Accept(const QORWixStepAction& action) = 0;

    /// The engine is about to empty the log: false keeps it.
    virtual bool AnswerPurgeRequest() = 0;
};

/// The one controller of the process, not owned; null when there is none.
QORTyxUndoRedoController* GetStaticController();
void SetStaticController(QORTyxUndoRedoController* controller);

#pragma once

// For process-wide objects that depend on the session. Entries run in the reverse order of their registration, and
// may not register others.

class QORBaseUnknown;

/// A registration takes exactly one flag of each pair.
enum QORTyxSessionDestructionFlag : int {
    TYX_CALL_ONCE = 1,
    TYX_CALL_EACH_TIME = 2,
    TYX_CALL_BEFORE = 4,  ///< Before the documents are removed.
    TYX_CALL_AFTER = 8,   ///< After the session is gone.
};

/// Both return the flags, so that a registration can initialise a static.
int QORTyxCallOnSessionDestruction(void (*function)(), int flags);
/// Releases the object that the static points at, if any, and clears the static.
int QORTyxReleaseOnSessionDestruction(QORBaseUnknown** staticPointer, int flags);

/// Runs the entries of TYX_CALL_BEFORE or of TYX_CALL_AFTER. Only the session calls it.
void QORTyxRunOnSessionDestruction(int phase);

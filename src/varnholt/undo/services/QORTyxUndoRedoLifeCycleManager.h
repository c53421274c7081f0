#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/undo/manager/UndoRedoTypes.h"

class QORBaseUnknown;
class QORDocument;

/// How documents and containers talk to the undo engine. The results are those of `QOREModelUndoRedoManager`.
class QORTyxUndoRedoLifeCycleManager {
public:
    // Without a session, or without session undo, these do nothing and answer S_OK.

    /// Brackets the making or loading of a document, which registers itself in between.
    [[nodiscard]] static HRESULT StartDocumentContext(TyxDocumentUndoRedoContext context);
    [[nodiscard]] static HRESULT UpdateDocumentContext(QORDocument& document, TyxDocumentUndoRedoContext context);
    [[nodiscard]] static HRESULT EndDocumentContext(QORDocument& document, bool succeeded,
                                                    TyxDocumentUndoRedoContext context);

    /// A modeler calls this for each container that it makes or loads; an unregistered container records nothing.
    [[nodiscard]] static HRESULT RegisterContainerInUndoRedoEngine(QORDocument& document, QORBaseUnknown& container);
    [[nodiscard]] static HRESULT UpdateUndoRedoEngineAboutContainerRemoval(QORDocument* document,
                                                                           QORBaseUnknown& container);
    [[nodiscard]] static HRESULT UpdateUndoRedoEngineAboutDocumentRemoval(QORDocument& document);
    /// Before an operation removes a document that it opened for itself and found of no use, as a link that is not
    /// in the file that it opened: when the document came within the command, its removal harms no command.
    [[nodiscard]] static HRESULT UpdateUndoRedoEngineAboutTakenBackDocument(QORDocument& document);
    /// Whether a document removed now is no command's change, as after an undo or a redo until the next transaction,
    /// but not while one plays back: the commands go on without what they did to it. False without session undo.
    static bool RemovalIsNoCommandsChange();

    // These make a session when there is none.

    /// What is modified between the two is undoable but leaves the documents clean. They nest.
    [[nodiscard]] static HRESULT DisableDirtyManagement(const char* client);
    [[nodiscard]] static HRESULT EnableDirtyManagement(const char* client);

    /// Nothing is recorded between the two, and a transaction that is open becomes irreversible.
    [[nodiscard]] static HRESULT UpdateUndoRedoEngineAboutServerTransactionStart(const char* name);
    [[nodiscard]] static HRESULT UpdateUndoRedoEngineAboutServerTransactionEnd(const char* name);
};

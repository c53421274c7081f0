#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"
#include "varnholt/undo/manager/QORIModelUndoRedoManager.h"

#include <vector>

namespace varnholt::host {

/// An application's stack of commands over the session's undo manager. It serves one session.
class History {
public:
    History();

    /// What is changed from now on is undone together. Commands that were undone can no longer be redone. Commands
    /// that can no longer be played back are forgotten: after one removed a document or container, which nothing can
    /// undo, or after an undo or a redo failed.
    HRESULT Begin(const QORUnicodeString& commandName);

    /// S_FALSE when there is no command left. What is changed after an undo or a redo is refused until the next
    /// Begin. Once the commands can no longer be played back, both fail until the next Begin. A document or
    /// container removed after an undo or a redo is no command's change, and harms neither.
    HRESULT Undo();
    HRESULT Redo();

private:
    /// Deletes every command, as the manager demands once its log can no longer be played back.
    void Forget();

    QOREventSubscriber m_client;
    QORIModelUndoRedoManager_var m_manager;
    std::vector<std::uint32_t> m_transactions;
    std::size_t m_done = 0;
};

}  // namespace varnholt::host

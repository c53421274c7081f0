#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"
#include "varnholt/undo/manager/QORIModelUndoRedoManager.h"

#include <vector>

namespace varnholt::host {

/// An application's stack of commands over the session's undo manager. It serves one session.
class History {
public:
    History();

    /// What is changed from now on is undone together. Commands that were undone can no longer be redone. After the
    /// removal of a document or container, which nothing can undo, the commands before it are forgotten.
    HRESULT Begin(const QORUnicodeString& commandName);

    /// S_FALSE when there is no command left. What is changed after an undo or a redo is refused until the next
    /// Begin. After the removal of a document or container, both fail until the next Begin.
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

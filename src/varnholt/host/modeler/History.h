#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"
#include "varnholt/undo/manager/QORIModelUndoRedoManager.h"

#include <vector>

namespace varnholt::host {

/// An application's stack of commands over the session's undo manager. It serves one session.
///
/// Each failure leaves a sentence in the session's reporter that says why.
class History {
public:
    History();

    /// What is changed from now on is undone together, also in documents that come into the session meanwhile, which
    /// stay. Commands that were undone can no longer be redone. Commands that can no longer be played back are
    /// forgotten: after one removed a document or container, which nothing can undo, or after an undo or a redo
    /// failed. A document whose opening failed, or that a link which could not be followed opened and took back, is
    /// no such removal.
    [[nodiscard]] HRESULT Begin(const QORUnicodeString& commandName);

    /// S_FALSE when there is no command left. What is changed after an undo or a redo is refused until the next
    /// Begin. Once the commands can no longer be played back, both fail until the next Begin. A document or
    /// container removed after an undo or a redo is no command's change, and harms neither: the commands go on
    /// without what they did to it, and a link that one of them replaced or undid keeps no such document from going.
    /// Once the session has ended, all three answer E_ACCESSDENIED. Memory that runs out in an undo or a redo is
    /// answered E_OUTOFMEMORY: the model is as it was, and the same call can be made again.
    [[nodiscard]] HRESULT Undo();
    [[nodiscard]] HRESULT Redo();

private:
    struct Command {
        std::uint32_t transaction;
        QORUnicodeString name;
    };

    /// Deletes every command, as the manager demands once its log can no longer be played back.
    void Forget();
    /// E_ACCESSDENIED, told, when the session that the history served has ended.
    [[nodiscard]] HRESULT RefusalOfEndedSession() const;
    /// Tells why the command could not be played back, and gives the failure.
    [[nodiscard]] HRESULT Refuse(HRESULT failure, const char* key, const Command& command,
                                 TyxUndoRedoErrorId error) const;
    using Playback = HRESULT (QORIModelUndoRedoManager::*)(std::uint32_t, std::uint32_t, TyxUndoRedoErrorId&);
    /// Undoes or redoes the command; a failure is told under `refusal`. Memory that runs out is answered
    /// E_OUTOFMEMORY, and when the manager played nothing, the command stays where it was for the next call.
    [[nodiscard]] HRESULT Play(Playback play, const char* refusal, const Command& command) const;

    QOREventSubscriber m_client;
    QORIModelUndoRedoManager_var m_manager;
    std::vector<Command> m_commands;
    std::size_t m_done = 0;
};

}  // namespace varnholt::host

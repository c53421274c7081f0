#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/undo/WixUndoTypes.h"

#include <cstdint>

class QORWixSpecialStepHandler;

/// The manager as special steps see it. Objects of the late type "QORTempSSHForPBV" answer it.
class QORITempModelUndoRedoManager : public QORBaseUnknown {
    QOR_INTERFACE(QORITempModelUndoRedoManager, QORBaseUnknown);

public:
    virtual bool MustPurgeUndoRedoLog() = 0;
    [[nodiscard]] virtual HRESULT StopSpecialStep(std::uint8_t mask, std::uint32_t number, bool keepUndo) = 0;
    [[nodiscard]] virtual HRESULT StartSpecialStep(std::uint8_t mask, std::uint32_t number) = 0;
    virtual WixHandlingMode GetHandlingMode() = 0;
    virtual void SetHandlingMode(WixHandlingMode mode) = 0;
    virtual QORWixSpecialStepHandler* GetSpecialStepHandler() = 0;
    virtual void SetSpecialStepHandler(QORWixSpecialStepHandler* handler, bool clear) = 0;
    [[nodiscard]] virtual HRESULT PurgeUndoRedoLog() = 0;
};
QOR_HANDLE(QORITempModelUndoRedoManager);

/// A bracket around work during which recording is restricted. Steps nest. As it stands, this one denies all recording.
class QORWixSpecialStepHandler {
public:
    explicit QORWixSpecialStepHandler(bool reversible);
    QORWixSpecialStepHandler(const QORWixSpecialStepHandler&) = delete;
    QORWixSpecialStepHandler& operator=(const QORWixSpecialStepHandler&) = delete;
    virtual ~QORWixSpecialStepHandler();

    /// Becomes the manager's running handler and starts the step; on failure the former handler stays.
    [[nodiscard]] virtual HRESULT StartHandling();
    [[nodiscard]] virtual HRESULT StopHandling() { return StopHandling(false); }

    /// Empties the log, unless the application's controller objects (S_FALSE).
    [[nodiscard]] HRESULT PerformPurgeUndoRedoLog();

    /// The handling mode that the manager gets back when a step of that handling mode stops, given the one that ran
    /// when it started: that one, since steps nest.
    static WixHandlingMode FindModeToRestore(WixHandlingMode /*own*/, WixHandlingMode running) { return running; }

    TyxSpecialStepType GetSpecialStepType() const { return m_type; }
    bool IsRunning() const { return (m_mask & WixStepMask::kRunning) != 0; }
    std::uint8_t GetMask() const { return m_mask; }

protected:
    /// Empty when no library above answers for the manager.
    static QORITempModelUndoRedoManager_var GetManager();

    /// With `keepUndo` the manager goes back to the mode that it had, although recorders were denied.
    [[nodiscard]] HRESULT StopHandling(bool keepUndo);

    const std::uint32_t m_number;
    std::uint8_t m_mask;
    TyxSpecialStepType m_type = TyxSpecialStepType::None;

private:
    void Unregister(QORITempModelUndoRedoManager& manager);

    QORWixSpecialStepHandler* m_outer = nullptr;
    bool m_registered = false;
};

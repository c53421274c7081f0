/*
 * Links nested special steps into a chain that starts at the manager's current handler and runs
 * outwards through `m_outer`. `StartHandling` puts a step at the head before the manager starts
 * it; a failed start, `StopHandling` or the destructor takes it out again. `m_registered` tells
 * whether the step is in the chain, the running bit of `m_mask` whether its start succeeded.
 */
#include "varnholt/platform/undo/QORWixSpecialStepHandler.h"

#include "varnholt/platform/object/QORObject.h"

namespace {
std::uint32_t g_handlerCount = 0;
}

// The mask starts as 0x3F, or 0x7F when reversible; 0x80 joins it only after a successful start.
QORWixSpecialStepHandler::QORWixSpecialStepHandler(bool reversible)
    : m_number(++g_handlerCount)
    , m_mask(WixStepMask::kAllRecorders | WixStepMask::kDeniesDirty | WixStepMask::kDeniesUndo
             | (reversible ? WixStepMask::kReversible : 0))
{
}

QORWixSpecialStepHandler::~QORWixSpecialStepHandler()
{
    if (m_registered)
        Unregister(*GetManager());
}

QORITempModelUndoRedoManager_var QORWixSpecialStepHandler::GetManager()
{
    return QORITempModelUndoRedoManager_var(QORMakeRef<QORObject>("QORTempSSHForPBV").Get());
}

HRESULT QORWixSpecialStepHandler::StartHandling()
{
    if (m_registered)
        return S_FALSE;
    const QORITempModelUndoRedoManager_var manager = GetManager();
    if (!manager)
        return E_UNEXPECTED;

    // Must be read before this handler replaces it, since `Unregister` puts it back.
    m_outer = manager->GetSpecialStepHandler();
    m_registered = true;
    manager->SetSpecialStepHandler(this, false);

    const HRESULT result = manager->StartSpecialStep(m_mask, m_number);
    if (SUCCEEDED(result))
        m_mask |= WixStepMask::kRunning;
    else
        Unregister(*manager);
    return result;
}

HRESULT QORWixSpecialStepHandler::StopHandling(bool keepUndo)
{
    if (!IsRunning())
        return E_UNEXPECTED;
    const QORITempModelUndoRedoManager_var manager = GetManager();
    const HRESULT result = manager->StopSpecialStep(m_mask, m_number, keepUndo);
    // After a failed stop the step still counts as running but has left the chain, so a retry
    // skips this.
    if (m_registered)
        Unregister(*manager);
    if (SUCCEEDED(result))
        m_mask &= ~WixStepMask::kRunning;
    return result;
}

HRESULT QORWixSpecialStepHandler::PerformPurgeUndoRedoLog()
{
    const QORITempModelUndoRedoManager_var manager = GetManager();
    if (!manager)
        return E_UNEXPECTED;
    return manager->MustPurgeUndoRedoLog() ? manager->PurgeUndoRedoLog() : S_FALSE;
}

void QORWixSpecialStepHandler::Unregister(QORITempModelUndoRedoManager& manager)
{
    m_registered = false;
    QORWixSpecialStepHandler* inner = manager.GetSpecialStepHandler();
    if (inner == this) {
        manager.SetSpecialStepHandler(m_outer, true);
        return;
    }
    // Steps that end out of order must not leave an inner one pointing here.
    for (; inner; inner = inner->m_outer) {
        // With A, B and C nested in that order, B ending first makes C point at A, which C then
        // restores.
        if (inner->m_outer == this)
            inner->m_outer = m_outer;
    }
}

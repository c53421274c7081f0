#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/undo/recording/QORTyxSessionRecorder.h"
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include <utility>

namespace {

/// Stands for a modification that changed nothing but the stamp, which its base class takes back.
class QORTyxDocUpdateStampMemento : public QORTyxUndoRedoMemento {
    QOR_CLASS(QORTyxDocUpdateStampMemento, QORTyxUndoRedoMemento);

public:
    using QORTyxUndoRedoMemento::QORTyxUndoRedoMemento;
};

class QORTyxDocUpdateStampMementoFactory : public QORTyxUndoRedoMementoFactory {
public:
    QORTyxDocUpdateStampMementoFactory()
        : QORTyxUndoRedoMementoFactory(TYX_MODIFYING | TYX_DIRTY)
    {
    }

    const char* GetType() const override { return "QORTyxDocUpdateStampMementoFactory"; }

    [[nodiscard]] HRESULT BuildMemento(QORTyxUndoRedoMemento*& memento) const override
    {
        memento = new QORTyxDocUpdateStampMemento(GetAllFlags());
        return S_OK;
    }
};

/// Out of line: the undo engine's own touches, one or two for each recorded change, record nothing.
[[gnu::noinline]] HRESULT RecordStampMemento(QORITyxPlug* rootContainer)
{
    QORTyxMementoId id;
    return QORTyxSessionRecorder(rootContainer).RecordMemento(QORTyxDocUpdateStampMementoFactory(), id);
}

QORDocumentPrivateData* LiveDataOf(QORDocument* document)
{
    return document && !document->IsNull() ? document->GetPrivateData() : nullptr;
}

bool IsPLMPersistenceRunning()
{
    const QORTyxSessionPrivateData* session = QORTyxSessionPrivateData::Get();
    return session && session->GetPLMPersistContext() != QORPLMNoPersistAction;
}

/// Out of line: only an authoring descriptor is asked for its late type, which it makes as a text.
[[gnu::noinline]] void ReportOlderGenerationTouch(const QORTyxDocumentSD& descriptor)
{
    if (descriptor.GetLateType() == tyx_cst().ZYREXGubINZil)
        QORQuvError(__FILE__, __LINE__, "TYX-GubINZil", "Dirtyfication of a ZYREXZilINZil SD is forbidden");
}

}  // namespace

HRESULT QORDocumentPrivateData::TouchUpdateStamp(bool descriptorFlag, bool recordForUndo, bool lasting)
{
    // This data is the document's own, so its flag says whether the document is under removal.
    if (m_document->IsNull() || Has(Flag::UnderRemove))
        return E_FAIL;
    if (!Has(Flag::UpdateStampStorageActive) || IsPLMPersistenceRunning())
        return S_FALSE;

    if (m_streamDescriptor && m_streamDescriptor->HasAuthoringFormat())
        ReportOlderGenerationTouch(*m_streamDescriptor);
    // A touch whose record is refused, while nothing may be recorded, is one that no undo takes back either.
    if (recordForUndo && (!m_rootContainer || FAILED(RecordStampMemento(m_rootContainer.Get()))))
        lasting = true;
    if (lasting)
        ++m_lastingChangeCount;  // undoing what came before no longer brings the document back to its file
    ++m_updateStamp;
    if (m_streamDescriptor)
        m_streamDescriptor->MarkSDAsModifiedSinceLastStreamOperation(descriptorFlag);
    return S_OK;
}

HRESULT QORDocumentPrivateData::DeactivateUpdateStampStorage()
{
    if (QORTyxDocUpdateStampServices::GWINPhase1())
        return S_OK;
    if (m_stampDeactivations > 0 && Has(Flag::UpdateStampStorageActive))
        return RepairUpdateStampStorage();
    ++m_stampDeactivations;
    Set(Flag::UpdateStampStorageActive, false);
    return S_OK;
}

HRESULT QORDocumentPrivateData::ActivateUpdateStampStorage()
{
    if (QORTyxDocUpdateStampServices::GWINPhase1())
        return S_OK;
    if (m_stampDeactivations == 0 || Has(Flag::UpdateStampStorageActive))
        return RepairUpdateStampStorage();
    if (--m_stampDeactivations > 0)
        return S_FALSE;
    Set(Flag::UpdateStampStorageActive);
    return S_OK;
}

HRESULT QORDocumentPrivateData::RepairUpdateStampStorage()
{
    m_stampDeactivations = 0;
    Set(Flag::UpdateStampStorageActive);
    return E_FAIL;
}

HRESULT QORTyxDocUpdateStampServices::TouchUpdateStamp(QORDocument* document, unsigned char& touched,
                                                       bool descriptorFlag)
{
    QORDocumentPrivateData* data = LiveDataOf(document);
    const HRESULT result = data ? data->TouchUpdateStamp(descriptorFlag, true, false) : E_FAIL;
    touched = result == S_OK ? 1 : 0;
    return result;
}

HRESULT QORTyxDocUpdateStampServices::TouchUpdateStamp(QORDocument* document, std::uint32_t& previousStamp,
                                                       bool descriptorFlag)
{
    if (const QORDocumentPrivateData* data = LiveDataOf(document))
        previousStamp = data->m_updateStamp;
    // The touch itself asks whether the document is alive.
    QORDocumentPrivateData* data = document ? document->GetPrivateData() : nullptr;
    return data ? data->TouchUpdateStamp(descriptorFlag, false, false) : E_FAIL;
}

HRESULT QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(QORDocument* document, bool descriptorFlag)
{
    QORDocumentPrivateData* data = document ? document->GetPrivateData() : nullptr;
    return data ? data->TouchUpdateStamp(descriptorFlag, false, true) : E_FAIL;
}

HRESULT QORTyxDocUpdateStampServices::RegisterUpdateStampOnSave(QORDocument* document)
{
    QORDocumentPrivateData* data = LiveDataOf(document);
    if (!data)
        return E_FAIL;
    data->m_updateStamp = 0;
    ++data->m_saveCount;
    return S_OK;
}

HRESULT QORTyxDocUpdateStampServices::SwapUpdateStamp(QORDocument* document, std::uint32_t newStamp,
                                                      std::uint32_t& previousStamp)
{
    QORDocumentPrivateData* data = LiveDataOf(document);
    if (!data)
        return E_FAIL;
    previousStamp = std::exchange(data->m_updateStamp, newStamp);
    return S_OK;
}

HRESULT QORTyxDocUpdateStampServices::DeactivateUpdateStampStorage(QORDocument* document)
{
    QORDocumentPrivateData* data = LiveDataOf(document);
    return data ? data->DeactivateUpdateStampStorage() : E_FAIL;
}

HRESULT QORTyxDocUpdateStampServices::ActivateUpdateStampStorage(QORDocument* document)
{
    QORDocumentPrivateData* data = LiveDataOf(document);
    return data ? data->ActivateUpdateStampStorage() : E_FAIL;
}

HRESULT QORTyxDocUpdateStampServices::GloballyDeactivateUpdateStampStorage()
{
    return GWINPhase1()
               ? S_OK
               : QORTyxUndoRedoLifeCycleManager::DisableDirtyManagement("GloballyDeactivateUpdateStampStorage");
}

HRESULT QORTyxDocUpdateStampServices::GloballyActivateUpdateStampStorage()
{
    return GWINPhase1() ? S_OK
                        : QORTyxUndoRedoLifeCycleManager::EnableDirtyManagement("GloballyActivateUpdateStampStorage");
}

int QORTyxDocUpdateStampServices::GWINPhase1()
{
    return varnholt::IsDefined<"GWINPhase1">() ? 1 : 0;
}

HRESULT QORTyxDocUpdateStampServices::IsOldDocDirtyStatusOn(int& on)
{
    on = GWINPhase1();
    return S_OK;
}

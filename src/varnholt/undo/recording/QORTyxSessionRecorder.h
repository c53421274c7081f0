#pragma once

#include "varnholt/platform/undo/QORWixSessionRecorder.h"
#include "varnholt/undo/manager/UndoRedoRecords.h"
#include "varnholt/undo/manager/UndoRedoTypes.h"
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"

class QOREModelUndoRedoManager;
class QORTyxDocumentSD;

/// What a modeler that records often on one container keeps beside it for its recorders: the container's record in
/// the undo engine, which each recorder then takes without a search, for as long as no record has left the engine
/// since it was found; and the mode that the last of them chose, with its transaction, which the next one takes for as
/// long as nothing that decides it changed. It holds no reference.
class QORTyxKeptContainerRecord {
private:
    friend class QORTyxSessionRecorder;

    const QOREModelUndoRedoManager* m_manager = nullptr;
    UndoRedoContainer* m_record = nullptr;
    std::uint64_t m_removedRecords = 0;  ///< The engine's count of removed records when this one was found.
    /// Whether a mode is kept: one chosen for this record while no special step ran.
    bool m_chosen = false;
    TyxRecordingState m_chosenIn;         ///< The manager's state when it was chosen,
    std::uint32_t m_chosenWithFlags = 0;  ///< and the record's flags.
    TyxRecordMode m_mode = TyxRecordMode::Undefined;
    QORTyxSessionUndoRedoTransaction* m_transaction = nullptr;
};

/// The road of every modification of a container's data. Make one on the stack, and record before modifying:
///
///     QORTyxMementoId id;
///     QORTyxSessionRecorder(container).RecordMemento(ValueMementoFactory(*this), id);
class QORTyxSessionRecorder : public QORWixSessionRecorder {
public:
    /// The container, by any of its interfaces, may be null.
    explicit QORTyxSessionRecorder(QORBaseUnknown* container = nullptr);
    /// The same for a container that keeps its record for its recorders, and gives its own document, which is then
    /// not sought again through the record.
    QORTyxSessionRecorder(QORBaseUnknown& container, QORDocument* document, QORTyxKeptContainerRecord& kept);

    /// Both initialise the recorder again.
    void UpdateInternals(QORBaseUnknown* container);
    void UpdateInternalsForContainer(QORBaseUnknown* container) { UpdateInternals(container); }

    bool CanRecord() const override { return true; }

    /// Records a memento, or only makes the document dirty, as the record mode says. S_FALSE for a factory without
    /// `TYX_MODIFYING`; E_ACCESSDENIED during an undo or a redo and when recording is denied; E_UNEXPECTED for a
    /// container that is not registered or not ready; E_FAIL for read-only data.
    [[nodiscard]] HRESULT RecordMemento(const QORTyxUndoRedoMementoFactory& factory, QORTyxMementoId& id);
    /// What a recorder made as the second constructor makes it answers to RecordMemento, and does. While the kept
    /// mode keeps no memento and records are neither traced nor reported, no recorder is made: only the answer and
    /// the document's mark remain.
    [[nodiscard]] static HRESULT RecordThroughKept(QORBaseUnknown& container, QORDocument* document,
                                                   QORTyxKeptContainerRecord& kept,
                                                   const QORTyxUndoRedoMementoFactory& factory, QORTyxMementoId& id);
    /// S_OK when a recorder of the container, made as the second constructor makes it, may record a memento now;
    /// otherwise the failure that its `RecordMemento` answers whatever the factory, as during an undo or a redo and
    /// after one until the next transaction. It makes no recorder, and marks nothing.
    [[nodiscard]] static HRESULT RefusalOfEveryMemento(QORBaseUnknown& container, QORTyxKeptContainerRecord& kept);

    bool NeverRecord(QORBaseUnknown* container) const;

    /// What is modified between these two makes no undo step. All three answer E_FAIL for null, without a session and
    /// without session undo.
    [[nodiscard]] static HRESULT StartModelerInitStep(QORBaseUnknown* container);
    [[nodiscard]] static HRESULT EndModelerInitStep(QORBaseUnknown* container);
    [[nodiscard]] static HRESULT DisableRecordOnContainer(QORBaseUnknown* container);

private:
    /// For a kept record, whose mode and transaction were taken or chosen already.
    QORTyxSessionRecorder(QORTyxKeptContainerRecord& kept, QORDocument* document, TyxRecordMode mode,
                          QORTyxSessionUndoRedoTransaction* transaction);
    /// Finds the container's record again once a record has left the engine since the kept one was found.
    static void Refresh(QORBaseUnknown& container, QORTyxKeptContainerRecord& kept);
    /// The mode that the kept record kept, while nothing that decides it changed since it was chosen; otherwise the
    /// mode chosen now, which it keeps. `transaction` is left as it is when the container's state alone decides.
    static TyxRecordMode KeptOrChosenMode(QORTyxKeptContainerRecord& kept,
                                          QORTyxSessionUndoRedoTransaction*& transaction);
    /// The part of `KeptOrChosenMode` that chooses, apart, so that taking the kept mode stays short.
    [[gnu::noinline]] static TyxRecordMode ChooseAndKeepMode(QORTyxKeptContainerRecord& kept,
                                                             QORTyxSessionUndoRedoTransaction*& transaction);
    /// What RecordMemento answers and does in a mode that keeps no memento, while nothing is traced or reported.
    [[nodiscard]] static HRESULT AnswerAndMarkWithoutMemento(TyxRecordMode mode,
                                                             const QOREModelUndoRedoManager* manager,
                                                             QORDocument* document,
                                                             const QORTyxUndoRedoMementoFactory& factory);
    /// For a recorder that holds nothing yet.
    void InitForContainer(QORBaseUnknown* container);
    /// `record` may be null; `document` is the record's, or null to be sought through the record. `choose` gives the
    /// mode of a recorder with a record.
    template <class Choose>
    void InitForRecord(const QOREModelUndoRedoManager* manager, UndoRedoContainer* record, QORDocument* document,
                       Choose choose);
    void TraceInitialisation() const;

    [[nodiscard]] HRESULT StoreMemento(const QORTyxUndoRedoMementoFactory& factory, QORTyxMementoId& id,
                                       QORWixUndoRedoMemento*& memento);
    bool CheckGubNativeReadOnly(const QORTyxUndoRedoMementoFactory& factory) const;
    /// `recorded`: a memento of this change is in the log, to be given the stamp that the document had before it.
    [[nodiscard]] HRESULT ProcessAfterRecord(const QORTyxUndoRedoMementoFactory& factory, QORTyxUndoRedoData& data,
                                             bool recorded);
    [[nodiscard]] HRESULT MarkDirty(const QORTyxUndoRedoMementoFactory& factory, QORTyxUndoRedoData& data,
                                    bool recorded);
    /// The same while tracing records or with TYX_DEBDIRTYFORGWIN defined, apart, so that the plain marking stays
    /// short. `undoable`: the touch is one that an undo takes back; `reportsImpact`: TYX_DEBDIRTYFORGWIN asks for the
    /// report of a touch that no memento holds.
    [[nodiscard]] HRESULT MarkDirtyTold(const QORTyxUndoRedoMementoFactory& factory, QORTyxUndoRedoData& data,
                                        bool undoable, bool reportsImpact);
    /// Both only when asked for: the first while tracing records, the second with TYX_DEBDIRTYFORGWIN defined.
    void TraceAfterRecord(const QORTyxUndoRedoMementoFactory& factory, const char* format) const;
    void ReportDirtyImpact(const QORTyxUndoRedoMementoFactory& factory) const;
    /// The record's container, which is also the recorded object of a recorder that keeps mementos.
    QORBaseUnknown* RecordedContainer() const { return m_record ? m_record->GetContainer() : nullptr; }

    /// The session's, found at set-up: a recorder lives no longer than the transaction it found there.
    const QOREModelUndoRedoManager* m_manager = nullptr;
    /// Found only in the modes that keep mementos.
    QORBaseUnknown_var m_repRef;
    QORRef<UndoRedoContainer> m_record;
    /// Whether the mode keeps mementos, which it decides once for the recording.
    bool m_keeps = false;
    /// Whether records are traced, which the error manager reads once.
    bool m_tracing = false;
    /// Of the record's container, found once for the whole recording.
    QORDocument* m_document = nullptr;
    QORTyxDocumentSD* m_descriptor = nullptr;
    /// Whether the descriptor is of the authoring format, which alone may hold data of the older generation.
    bool m_authoring = false;
    unsigned m_number = 0;
};

namespace varnholt {
/// Whether modifications by a factory with these flags are checked against read-only data of the older generation.
bool IsCheckedForReadOnly(std::uint8_t factoryFlags);
}  // namespace varnholt

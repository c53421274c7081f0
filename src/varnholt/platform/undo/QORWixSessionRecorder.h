#pragma once

#include "varnholt/platform/undo/QORWixUndoRedoMemento.h"

#include <cstdint>

class QORTyxSessionUndoRedoTransaction;

/// What a request to record does.
enum class TyxRecordMode : std::uint32_t {
    Undefined = 0,                 ///< E_UNEXPECTED
    Disabled = 1,                  ///< E_ACCESSDENIED
    Replaying = 2,                 ///< E_ACCESSDENIED
    NotReady = 3,                  ///< E_UNEXPECTED
    RecordInStep = 4,              ///< a memento, and the document is dirty
    ALLDISABLEDBYSTEPHANDLER = 5,  ///< E_ACCESSDENIED
    RecordWithoutDirty = 6,        ///< a memento only
    DirtyOnlyInStep = 7,           ///< no memento, but the document is dirty
    Record = 8,                    ///< a memento, and the document is dirty
    Reserved = 9,                  ///< E_UNEXPECTED
    DirtyOnly = 10,
    DirtyOnlyInInit = 11,
};

/// Where a recorder records now, and under which modes.
using QORWixTransactionProvider = QORTyxSessionUndoRedoTransaction* (*)(TyxRecorderType type, WixUndoRedoMode& mode,
                                                                        WixHandlingMode& handling);

/// The hook through which the manager serves recorders; null until session undo starts.
QORWixTransactionProvider& GetQORWixTransactionStatic();

/// Base of the recorders: short-lived objects, made on the stack for one modification, whose mode is fixed when they
/// are initialised.
class QORWixSessionRecorder {
public:
    enum class ObjectState { Uninitialized = 0, Initialized = 1 };

    virtual ~QORWixSessionRecorder() = default;

    /// Whether a memento would be kept.
    virtual bool CanRecord() const { return KeepsMementos() && m_transaction; }
    virtual ObjectState GetState() const;

    TyxRecordMode GetRecordMode() const { return m_mode; }
    static const char* TraceDebugMode(TyxRecordMode mode);
    static TyxRecordMode TyxHandlingModeToTyxRecordMode(WixHandlingMode handling);

protected:
    explicit QORWixSessionRecorder(TyxRecorderType type)
        : m_type(type)
    {
    }

    /// Asks the hook. Without one: no transaction, `NotStarted`, nothing denied.
    static QORTyxSessionUndoRedoTransaction* GetCurrentTransaction(TyxRecorderType type, WixUndoRedoMode& mode,
                                                                   WixHandlingMode& handling);
    void SetRecordMode(WixUndoRedoMode mode, WixHandlingMode handling);
    /// Both of the above: takes the transaction and the mode that hold now for that kind of recorder.
    void JoinCurrentTransaction(TyxRecorderType type);

    bool KeepsMementos() const { return KeepsMementos(m_mode); }
    static constexpr bool KeepsMementos(TyxRecordMode mode)
    {
        return mode == TyxRecordMode::Record || mode == TyxRecordMode::RecordInStep
               || mode == TyxRecordMode::RecordWithoutDirty;
    }

    /// What a request to record answers in a mode that keeps no memento, or without a transaction.
    [[nodiscard]] static constexpr HRESULT AnswerWithoutMemento(TyxRecordMode mode)
    {
        switch (mode) {
        case TyxRecordMode::Disabled:
        case TyxRecordMode::Replaying:
        case TyxRecordMode::ALLDISABLEDBYSTEPHANDLER:
            return E_ACCESSDENIED;
        case TyxRecordMode::RecordInStep:
        case TyxRecordMode::RecordWithoutDirty:
        case TyxRecordMode::Record:
            return S_FALSE;
        case TyxRecordMode::DirtyOnlyInStep:
        case TyxRecordMode::DirtyOnly:
        case TyxRecordMode::DirtyOnlyInInit:
            return S_OK;
        default:
            return E_UNEXPECTED;
        }
    }
    /// In a mode that keeps mementos, has the factory build one and stores it in the transaction, which owns it
    /// (S_FALSE without a transaction). Other modes answer as `TyxRecordMode` says, S_OK when it names no failure.
    [[nodiscard]] HRESULT RecordMemento(const QORWixUndoRedoMementoFactory& factory, QORTyxMementoId& id,
                                        QORWixUndoRedoMemento** recorded = nullptr);

    TyxRecordMode m_mode = TyxRecordMode::Undefined;
    TyxRecorderType m_type;
    QORBaseUnknown_var m_recordedObject;
    QORTyxSessionUndoRedoTransaction* m_transaction = nullptr;
};

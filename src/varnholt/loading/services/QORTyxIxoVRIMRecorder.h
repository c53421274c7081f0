#pragma once

#include "varnholt/platform/components/QORVrimUndoRedoOperation.h"
#include "varnholt/platform/undo/QORWixSessionRecorder.h"
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"

class QORProxySpace;

/// Lets the session's undo play back a change of a component. The operation, which may be null, keeps itself alive
/// until the memento flushes it.
class QORQuVUndoRedoMemento : public QORTyxUndoRedoMemento {
    QOR_CLASS(QORQuVUndoRedoMemento, QORTyxUndoRedoMemento);

public:
    explicit QORQuVUndoRedoMemento(QORVrimUndoRedoOperation* operation);
    ~QORQuVUndoRedoMemento() override;

    using QORTyxUndoRedoMemento::Redo;  // the engine's forms, which call the session's forms below
    using QORTyxUndoRedoMemento::Undo;
    /// Both answer S_OK, whatever the operation does.
    [[nodiscard]] HRESULT Redo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId& error) override;
    [[nodiscard]] HRESULT Undo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId& error) override;
    void ChangeComponentState(QORComponentState from, QORComponentState to, const void* context) override;

private:
    void Flush();

    QORVrimUndoRedoOperation* m_operation;
};

class QORQuVUndoRedoMementoFactory : public QORTyxUndoRedoMementoFactory {
public:
    explicit QORQuVUndoRedoMementoFactory(QORVrimUndoRedoOperation* operation);

    const char* GetType() const override { return "QORQuVUndoRedoMementoFactory"; }
    [[nodiscard]] HRESULT BuildMemento(QORTyxUndoRedoMemento*& memento) const override;

private:
    QORRef<QORVrimUndoRedoOperation> m_operation;
};

/// Records the changes that the component layer makes itself.
class QORTyxIxoVRIMRecorder : public QORWixSessionRecorder {
public:
    /// Without a target it records nothing. The object is that of the changed component, or null.
    QORTyxIxoVRIMRecorder(const QORProxySpace& target, QORBaseUnknown* object);

    bool CanRecord() const override;
    /// E_FAIL when the object is read-only data of the older generation.
    [[nodiscard]] HRESULT RecordMemento(const QORTyxUndoRedoMementoFactory& factory, QORTyxMementoId& id);

private:
    bool RefusesAsReadOnly(const QORTyxUndoRedoMementoFactory& factory) const;
};

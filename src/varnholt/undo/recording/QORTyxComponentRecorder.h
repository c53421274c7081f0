#pragma once

#include "varnholt/platform/undo/QORWixSessionRecorder.h"
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"

class QORComponentId;
class QORIPLMComponent;

/// Records the modifications of a PLM component, which must have a live object in session.
class QORTyxComponentRecorder : public QORWixSessionRecorder {
public:
    explicit QORTyxComponentRecorder(const QORComponentId& component);
    explicit QORTyxComponentRecorder(QORIPLMComponent* component);

    ObjectState GetState() const override { return m_state; }

    /// The memento given back belongs to its transaction.
    using QORWixSessionRecorder::RecordMemento;

private:
    void Init(const QORComponentId& component);

    ObjectState m_state = ObjectState::Uninitialized;
};

/*
 * Declares the undo memento for a relation's synchronisation flag and the factory that a recorder
 * uses to build it. The factory holds the value from before the change, the memento exchanges it
 * with the live one, and both reach the flag through the same shared properties.
 */
#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"

#include <memory>

class QORTyxRelationProperties;

/// Takes back the enabling or disabling of a relation's synchronisation.
class QORTyxRelationSynchroActivationStatusMemento : public QORTyxUndoRedoMemento {
    QOR_CLASS(QORTyxRelationSynchroActivationStatusMemento, QORTyxUndoRedoMemento);

public:
    /// Only the low bit of `saved` counts.
    QORTyxRelationSynchroActivationStatusMemento(std::uint8_t flags, QORComponentId component,
                                                 std::shared_ptr<QORTyxRelationProperties> properties,
                                                 std::uint8_t saved);

    /// Exchanges the relation's flag with the one that is kept here.
    [[nodiscard]] HRESULT SwitchRelSynchroActivationStatus();

    using QORTyxUndoRedoMemento::Redo;
    using QORTyxUndoRedoMemento::Undo;
    [[nodiscard]] HRESULT Undo(QORTyxSessionUndoContext&, TyxUndoRedoErrorId&) override
    {
        return SwitchRelSynchroActivationStatus();
    }
    [[nodiscard]] HRESULT Redo(QORTyxSessionUndoContext&, TyxUndoRedoErrorId&) override
    {
        return SwitchRelSynchroActivationStatus();
    }

private:
    QORComponentId m_component;
    // Shared ownership keeps the properties alive for as long as undo or redo may need them,
    // whatever becomes of the relation object.
    std::shared_ptr<QORTyxRelationProperties> m_properties;
    // The value that the next switch puts in force. After a switch it is the one that was just
    // replaced.
    bool m_saved;
};

class QORTyxRelationSynchroActivationStatusMementoFactory : public QORTyxUndoRedoMementoFactory {
public:
    /// Keeps the flag as it is now.
    QORTyxRelationSynchroActivationStatusMementoFactory(QORComponentId component,
                                                        std::shared_ptr<QORTyxRelationProperties> properties);

    const char* GetType() const override { return "QORTyxRelationSynchroActivationStatusMementoFactory"; }
    // Allocates a new memento at each call, always with the flag read at construction.
    [[nodiscard]] HRESULT BuildMemento(QORTyxUndoRedoMemento*& memento) const override;

private:
    QORComponentId m_component;
    std::shared_ptr<QORTyxRelationProperties> m_properties;
    // A copy, so that a change made to the shared properties after construction does not alter
    // what undo restores.
    bool m_enabled;
};

/*
 * Undoes and redoes a change of a relation's synchronisation flag by exchanging one boolean
 * between the relation's shared properties and the memento. The factory reads the flag when it is
 * constructed, which has to happen before the caller changes it, and BuildMemento later passes
 * that value on. Undo and redo run the same exchange, so they are correct only when they
 * alternate.
 */
#include "varnholt/relations/model/QORTyxRelationSynchroActivationStatusMemento.h"

#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"

QOR_DEFINE_CLASS(QORTyxRelationSynchroActivationStatusMemento);

QORTyxRelationSynchroActivationStatusMemento::QORTyxRelationSynchroActivationStatusMemento(
    std::uint8_t flags, QORComponentId component, std::shared_ptr<QORTyxRelationProperties> properties,
    std::uint8_t saved)
    : QORTyxUndoRedoMemento(flags)
    , m_component(std::move(component))
    , m_properties(std::move(properties))
    , m_saved((saved & 1) != 0)
{
}

HRESULT QORTyxRelationSynchroActivationStatusMemento::SwitchRelSynchroActivationStatus()
{
    // Disabling an enabled relation keeps true here. Undo puts true back and keeps false, and redo
    // exchanges them again.
    std::swap(m_properties->synchroEnabled, m_saved);

    // The change that is taken back may have been saved since.
    const QORIxoRelationalMediator* const mediator = QORIxoRelationalMediator::Search(m_component);
    // The flag is exchanged even when the relation can no longer be found by its id; only the
    // notification is left out then.
    if (QORIxoRelation* const relation = mediator ? mediator->FindRelation(m_properties->id) : nullptr)
        relation->NotifyRelationTable(QORIxoRelationEvent::Synchronized);
    return S_OK;
}

QORTyxRelationSynchroActivationStatusMementoFactory::QORTyxRelationSynchroActivationStatusMementoFactory(
    QORComponentId component, std::shared_ptr<QORTyxRelationProperties> properties)
    : QORTyxUndoRedoMementoFactory(TYX_MODIFYING | TYX_DIRTY)
    , m_component(std::move(component))
    , m_properties(std::move(properties))
    , m_enabled(m_properties->synchroEnabled)
{
}

HRESULT QORTyxRelationSynchroActivationStatusMementoFactory::BuildMemento(QORTyxUndoRedoMemento*& memento) const
{
    memento = new QORTyxRelationSynchroActivationStatusMemento(GetAllFlags(), m_component, m_properties, m_enabled);
    return S_OK;
}

#include "varnholt/platform/components/QORVrimUndoRedoOperation.h"

#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"
#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/platform/components/QORProxySpace.h"

namespace {

QORIxoRelation* FindRelation(const QORComponentId& component, std::uint32_t id)
{
    const QORIxoRelationalMediator* const mediator = QORIxoRelationalMediator::Search(component);
    return mediator ? mediator->FindRelation(id) : nullptr;
}

}  // namespace

QORVrimUndoRedoOperation::QORVrimUndoRedoOperation(QORComponentId component)
    : m_component(std::move(component))
{
}

HRESULT QORVrimUndoRedoOperation::RecordMemento()
{
    const QORIZogLinkServicesProvider_var provider = varnholt::GetLinkServicesProvider();
    return provider ? provider->RecordVrimOperation(this, m_component.GetProxySpace()) : S_FALSE;
}

void QORVrimUndoRedoOperation::LinkMemento(QORBaseUnknown* memento)
{
    QOR_ASSERT(memento && !m_memento);
    m_memento = memento;
    AddRef();
}

void QORVrimUndoRedoOperation::Flush(FlushReason)
{
    if (std::exchange(m_memento, nullptr))
        Release();
}

QORixoUndoRedoComponentRelationsSTS::QORixoUndoRedoComponentRelationsSTS(QORIxoRelation& relation,
                                                                         std::vector<QORQuvAny> stamps)
    : QORVrimUndoRedoOperation(relation.GetPointingComponent())
    , m_relationId(relation.GetRelationId())
    , m_stamps(std::move(stamps))
{
}

QORRef<QORixoUndoRedoComponentRelationsSTS>
QORixoUndoRedoComponentRelationsSTS::CreateReversibleOperation(QORIxoRelation& relation, std::vector<QORQuvAny> stamps)
{
    return QORMakeRef<QORixoUndoRedoComponentRelationsSTS>(relation, std::move(stamps));
}

HRESULT QORixoUndoRedoComponentRelationsSTS::Undo()
{
    QORIxoRelation* const relation = FindRelation(GetComponent(), m_relationId);
    if (!relation || relation->GetPointedComponentOnBuild().GetElementaryPathDepth() != std::ssize(m_stamps))
        return S_FALSE;

    std::vector<QORQuvAny> replaced;
    QOR_RETURN_IF_FAILED(relation->SwapSynchroStamps(m_stamps, replaced));
    m_stamps = std::move(replaced);
    relation->NotifyRelationTable(QORIxoRelationEvent::StampsChanged);
    return S_OK;
}

QORixoUndoRedoComponentPLMAttributes::QORixoUndoRedoComponentPLMAttributes(QORIxoRelation& relation,
                                                                           QORPLMSynchronizationDomainArray domains)
    : QORVrimUndoRedoOperation(relation.GetPointingComponent())
    , m_relationId(relation.GetRelationId())
    , m_domains(std::move(domains))
{
}

HRESULT QORixoUndoRedoComponentPLMAttributes::Undo()
{
    QORIxoRelation* const relation = FindRelation(GetComponent(), m_relationId);
    if (!relation)
        return S_FALSE;
    relation->SwapDomains(m_domains);
    relation->NotifyRelationTable(QORIxoRelationEvent::StampsChanged);
    return S_OK;
}

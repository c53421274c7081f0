#include "varnholt/platform/components/QORIxoRelationalMediator.h"

#include "varnholt/platform/components/ComponentData.h"
#include "varnholt/platform/components/QORComponentIdVisitor.h"

#include <algorithm>

using varnholt::ComponentData;

QORIxoSingleSRLogStatus::QORIxoSingleSRLogStatus(QORIxoRelationEvent first)
    // Only valid relations are stored: one that turns valid was not.
    : m_wasStored(first != QORIxoRelationEvent::Created && first != QORIxoRelationEvent::Valid)
{
    Record(first);
}

void QORIxoSingleSRLogStatus::Record(QORIxoRelationEvent event)
{
    using enum QORIxoRelationEvent;
    if (event == Created)
        m_replaced = true;
    if (event == Created || event == Valid)
        m_exists = true;
    else if (event == Destroyed || event == Garbaged || event == Deleted)
        m_exists = false;
    else
        m_modified = true;
}

QORPLMSemanticRelationLogStatus QORIxoSingleSRLogStatus::GetSRLogStatus() const
{
    using enum QORPLMSemanticRelationLogStatus;
    if (!m_wasStored)
        return m_exists ? Created : None;
    if (!m_exists)
        return Removed;
    return m_replaced ? Replaced : m_modified ? Modified : None;
}

QORIxoRelationalMediator::QORIxoRelationalMediator(const QORComponentId& owner)
    : m_owner(owner.GetLastPathElement())
{
    if (ComponentData* const component = ComponentData::Of(m_owner)) {
        QOR_ASSERT(!component->relations);
        component->relations = this;
    }
}

QORIxoRelationalMediator::~QORIxoRelationalMediator()
{
    if (ComponentData* const component = ComponentData::Of(m_owner))
        component->relations = nullptr;
}

QORIxoRelationalMediator* QORIxoRelationalMediator::Search(const QORComponentId& component)
{
    return component ? ComponentData::Of(component)->relations : nullptr;
}

HRESULT QORIxoRelationalMediator::DispatchNotification(QORIxoRelationEvent event, QORIxoRelation& relation)
{
    ComponentData* const component = ComponentData::Of(m_owner);
    if (!component || component->logPauses > 0)
        return S_FALSE;

    const std::uint32_t id = relation.GetRelationId();
    if (event == QORIxoRelationEvent::Loaded) {
        m_log.erase(id);
        return S_OK;
    }

    if (const auto [entry, isNew] = m_log.try_emplace(id, event); !isNew)
        entry->second.Record(event);
    component->MarkChanged();
    return S_OK;
}

HRESULT QORIxoRelationalMediator::IsModified(QORIxoRelationalDirtyStatus& status) const
{
    const bool changed =
        (m_owner && ComponentData::Of(m_owner)->savesAllRelations) || std::ranges::any_of(m_log, [](const auto& entry) {
            return entry.second.GetSRLogStatus() != QORPLMSemanticRelationLogStatus::None;
        });
    status = changed ? QORIxoRelationalDirtyStatus::RelationsChanged : QORIxoRelationalDirtyStatus::Clean;
    return S_OK;
}

HRESULT QORIxoRelationalMediator::DoFlush()
{
    m_log.clear();
    return S_OK;
}

void QORIxoRelationalMediator::InvalidateRelationalDescriptors(const QORIxoRelation& relation)
{
    QORIxoRelationalDescriptorManagement::Invalidate(m_owner, QORIxoRelationDirection::Outgoing);
    for (const QORComponentId& element : relation.GetPointedComponentOnBuild().GetElementaryPath()) {
        QORIxoRelationalDescriptorManagement::Invalidate(element, QORIxoRelationDirection::Inverse);
        QORIxoRelationalDescriptorManagement::Invalidate(
            QORComponentId(&ComponentData::Of(element)->MinorVersionInSession()), QORIxoRelationDirection::Inverse);
    }
}

void QORIxoRelationalMediator::InvalidateRelationalDescriptors()
{
    QORIxoRelationalDescriptorManagement::Invalidate(m_owner, QORIxoRelationDirection::Outgoing);
    auto invalidate = varnholt::MakeRelationVisitor([&](QORIxoRelation& relation) {
        InvalidateRelationalDescriptors(relation);
        return true;
    });
    const QORPLMRelationFilter anyRelation{QORPLMRelationFilter::AnyState};
    static_cast<void>(VisitRelations(invalidate, &anyRelation));  // in memory: cannot fail
}

bool QORIxoRelationalModeService::IsSaveModeIncremental(const QORComponentId& component)
{
    const ComponentData* const data = ComponentData::Of(component);
    return data && data->stored && !data->savesAllRelations;
}

void QORIxoRelationalModeService::SetNonIncrementalSaveMode(const QORComponentId& component)
{
    if (ComponentData* const data = ComponentData::Of(component)) {
        data->savesAllRelations = true;
        data->MarkChanged();
    }
}

void QORIxoRelationalModeService::PauseRelationLogRecord(const QORComponentId& component)
{
    if (ComponentData* const data = ComponentData::Of(component))
        ++data->logPauses;
}

void QORIxoRelationalModeService::ResumeRelationLogRecord(const QORComponentId& component)
{
    if (ComponentData* const data = ComponentData::Of(component); data && data->logPauses > 0)
        --data->logPauses;
}

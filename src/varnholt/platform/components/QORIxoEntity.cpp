/*
 * Implements the cells behind component ids: state questions are answered from the component's
 * data, and for a path from its last element. Changes of identity are passed on by marking the
 * components around as changed. Relations are visited in two steps, first gathered from the
 * component's mediator and from its other minor versions, then handed to the visitor.
 */
#include "varnholt/platform/components/QORIxoEntity.h"

#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/platform/components/SpaceData.h"

#include <algorithm>

using varnholt::ComponentData;

namespace {

std::uint32_t lastNumber = 0;

/// The relations that were built on another minor version of `component`, and that follow it to this one.
void GatherFollowingRelations(const ComponentData& component, QORIxoRelationVisitor& gather,
                              const QORPLMRelationFilter* filter)
{
    if (!component.IsLoaded())
        return;
    // If versions 1 and 2 of a component are known and version 2 is the one in session, a relation
    // built on version 1 that is not bound to its minor version is gathered for version 2.
    for (QORIxoEntity* version : component.space->byMajorId.at(component.identifier.GetMajorId()).members) {
        const ComponentData& other = version->Data();
        if (&other != &component && other.relations && &other.MinorVersionInSession() == &component.self)
            static_cast<void>(other.relations->VisitLocalMinorUnsensitiveRelations(gather, filter));  // in memory
    }
}

bool Includes(QORIxoRelationKind kinds, QORIxoRelationKind kind)
{
    // Both is 3, so it includes Own (1) and Inverse (2), while Own and Inverse share no bit.
    return static_cast<std::uint32_t>(kinds) & static_cast<std::uint32_t>(kind);
}

}  // namespace

QORIxoJanus::QORIxoJanus(std::vector<QORIxoEntity*> elements, std::uint32_t label)
    : m_elements(std::move(elements))
    , m_number(++lastNumber)
    , m_label(label)
{
}

QORIxoJanus::~QORIxoJanus() = default;

QORBaseUnknown* QORIxoJanus::GetPtrInSession() const
{
    return m_elements.back()->Data().object.Get();
}

QORIxoSessionStatus QORIxoJanus::GetStatusInSession() const
{
    return m_elements.back()->Data().sessionStatus;
}

HRESULT QORIxoJanus::DispatchCollateralImpacts()
{
    // For a path, only the last element counts. The component itself is not marked here, only its
    // instances and what it aggregates.
    ComponentData& component = m_elements.back()->Data();
    component.InvalidateDescriptors();
    for (const auto& [number, instance] : component.instances)
        instance->Data().MarkChanged();
    for (const auto& [number, inside] : component.aggregated)
        inside->Data().MarkChanged();
    return S_OK;
}

// The base stores `this` before `m_data` exists, so its constructor must not look into the
// elements.
QORIxoEntity::QORIxoEntity(std::uint32_t label)
    : QORIxoJanus({this}, label)
    , m_data(std::make_unique<ComponentData>(*this))
{
}

QORIxoEntity::~QORIxoEntity() = default;

bool QORIxoEntity::IsHeldByStore() const
{
    return m_data->lifeGuards > 0;
}

bool QORIxoEntity::IsKeptWithoutObject() const
{
    return !m_data->object && m_data->relations;
}

bool QORIxoEntity::IsReserved() const
{
    return m_data->masterStamp == 0;
}

HRESULT QORIxoEntity::GetOwner(QORComponentId& owner) const
{
    owner.SetUsage(m_data->owner);
    return YesOrNo(m_data->owner);
}

HRESULT QORIxoEntity::Untie(UntieMode)
{
    // Works only while the component is loaded, so it has to come before the unloading; later it
    // changes nothing and still answers S_OK.
    if (m_data->IsLoaded())
        m_data->status = QORCIDStatus::AsStored;
    return S_OK;
}

HRESULT QORIxoEntity::BeforePersistentUnitDesaggregation()
{
    // S_FALSE while the component is still loaded, and also once it has left the session, so a
    // repeated call does no harm.
    if (m_data->IsLoaded() || !m_data->IsInSession())
        return S_FALSE;
    m_data->Leave();
    return S_OK;
}

HRESULT QORIxoEntity::ReplaceInstance()
{
    // Only a component with both a reference and an owner counts as an instance.
    if (!m_data->reference || !m_data->owner)
        return E_INVALIDARG;
    m_data->MarkChanged();
    m_data->owner->Data().MarkChanged();
    return S_OK;
}

bool QORIxoEntity::IsRecoveryForced() const
{
    return m_data->recoveryForced;
}

void QORIxoEntity::SetRecoveryForced(bool forced)
{
    m_data->recoveryForced = forced;
}

HRESULT QORIxoEntity::VisitRelations(QORIxoRelationKind kind, QORIxoRelationVisitor& visitor,
                                     const QORPLMRelationFilter* filter)
{
    // Gathered first, so that a visitor may retarget the relation that it is given.
    std::vector<QORIxoRelation*> relations;
    auto gather = varnholt::MakeRelationVisitor([&](QORIxoRelation& relation) {
        relations.push_back(&relation);
        return true;
    });

    QORIxoRelationalMediator* const mediator = m_data->relations;
    // A failure while gathering returns before the visitor has seen a single relation.
    if (mediator && Includes(kind, QORIxoRelationKind::Own))
        QOR_RETURN_IF_FAILED(mediator->VisitRelations(gather, filter));
    if (mediator && Includes(kind, QORIxoRelationKind::Inverse))
        QOR_RETURN_IF_FAILED(mediator->VisitLocalRelations(gather, filter));
    // Asked even without a mediator, since the relations come from those of the other versions.
    if (Includes(kind, QORIxoRelationKind::Inverse))
        GatherFollowingRelations(*m_data, gather, filter);

    for (QORIxoRelation* relation : relations) {
        // A visitor that stops early is no failure: the answer is still S_OK.
        if (!visitor.Visit(*relation))
            break;
    }
    return S_OK;
}

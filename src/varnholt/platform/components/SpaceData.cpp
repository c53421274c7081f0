#include "varnholt/platform/components/SpaceData.h"

#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/NeverFreed.h"

namespace varnholt {

void UserActionLog::Add(QORRef<QORUFOUserActionInformation> action)
{
    actionsByImpacted.emplace(action->GetImpactedComponent().GetPhysicalId(), actions.size());
    actions.push_back(std::move(action));
}

std::vector<QORProxySpace>& SpaceData::All()
{
    static auto* const spaces =
        varnholt::NeverFreed<std::vector<QORProxySpace>>();  // they end with the session, not with the process
    return *spaces;
}

QORProxySpace SpaceData::Create(const QORUnicodeString& name, const QORUnicodeString& repository,
                                QORPLMSpaceCategory category)
{
    const auto space = std::make_shared<SpaceData>();
    space->identifier = QORUuid().ToHex();
    space->name = name;
    space->repository = repository;
    space->category = category;
    return All().emplace_back(space);
}

QORIxoEntity* SpaceData::Find(const QORPLMID_Simple& wanted) const
{
    const auto found = byPhysicalId.find(wanted.GetPhysicalId());
    return found == byPhysicalId.end() ? nullptr : found->second;
}

QORIxoEntity& SpaceData::Reserve(const QORPLMID_Simple& reserved)
{
    static std::uint32_t lastLabel = 0;
    std::uint32_t& label = byMajorId[reserved.GetMajorId()].label;
    if (label == 0)
        label = ++lastLabel;

    QORIxoEntity& entity = *components.emplace_back(new QORIxoEntity(label)).GetSimple();
    entity.Data().space = this;
    Index(entity, reserved);
    return entity;
}

void SpaceData::Reidentify(QORIxoEntity& entity, const QORPLMID_Simple& next)
{
    const QORPLMID_Simple previous = entity.Data().identifier;
    byPhysicalId.erase(previous.GetPhysicalId());
    std::erase(byMajorId[previous.GetMajorId()].members, &entity);
    std::erase(byLogicalId[previous.GetLogicalId()], &entity);

    // Tables hold the entity under its label, so a new family takes that over.
    byMajorId.try_emplace(next.GetMajorId(), MinorFamily{QORComponentId(&entity).GetVolatileLabel(), {}});
    Index(entity, next);
}

void SpaceData::Index(QORIxoEntity& entity, const QORPLMID_Simple& indexed)
{
    entity.Data().identifier = indexed;
    // A type that is not valid has no behaviour.
    static_cast<void>(QORPLMTypeProtectedDescriptor::GetCoreBehavior(indexed.GetType(), entity.Data().behavior));
    byPhysicalId[indexed.GetPhysicalId()] = &entity;
    byMajorId[indexed.GetMajorId()].members.push_back(&entity);
    byLogicalId[indexed.GetLogicalId()].push_back(&entity);
}

void SpaceData::Empty()
{
    ended = true;
    // Every relation must be gone before any of the inverse tables that it is in.
    for (const QORComponentId& component : components)
        ComponentData::Of(component)->Leave();
    for (const QORComponentId& component : components)
        ComponentData::Of(component)->Forget();

    log = {};
    clipCell = nullptr;
    byPhysicalId.clear();
    byMajorId.clear();
    byLogicalId.clear();
    components.clear();
}

}  // namespace varnholt

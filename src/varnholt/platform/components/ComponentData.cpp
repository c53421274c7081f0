/*
 * Carries a component through its time in the session: Enter gives it an object and lists it with
 * its owner and reference, Leave undoes that but keeps the entity known, and Forget cuts its links
 * when the space ends. A process-wide map leads from an object's implementation back to its
 * component, and Enter and DropObject keep it in step with the object field.
 */
#include "varnholt/platform/components/ComponentData.h"

#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"
#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/platform/components/SpaceData.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <algorithm>
#include <random>

namespace varnholt {
namespace {

std::unordered_map<const QORBaseUnknown*, ComponentData*>& ComponentsByObject()
{
    static auto* const components = varnholt::NeverFreed<std::unordered_map<const QORBaseUnknown*, ComponentData*>>();
    return *components;
}

bool IsPointedAt(QORIxoRelationalMediator& mediator)
{
    bool pointed = false;
    auto visitor = MakeRelationVisitor([&](QORIxoRelation&) { return !(pointed = true); });
    const QORPLMRelationFilter anyRelation{QORPLMRelationFilter::AnyState};
    static_cast<void>(mediator.VisitLocalRelations(visitor, &anyRelation));  // in memory: cannot fail
    return pointed;
}

}  // namespace

ComponentData* ComponentData::Of(const QORComponentId& component)
{
    return component ? &component.GetUsage()->Elements().back()->Data() : nullptr;
}

ComponentData* ComponentData::OfObject(const QORBaseUnknown* object)
{
    // A session of plain documents has no component with an object, and modelers ask this of their objects often.
    const auto& components = ComponentsByObject();
    if (components.empty())
        return nullptr;
    // The map is keyed by implementation, as Enter stores it, so the pointer passed in is reduced
    // to that first.
    const auto found = components.find(QORImplOf(object));
    return found == components.end() ? nullptr : found->second;
}

bool ComponentData::AnyObject()
{
    return !ComponentsByObject().empty();
}

std::uint32_t ComponentData::NewMasterStamp()
{
    // A count from the stored stamp would give two sessions the same stamp for different changes.
    static std::minstd_rand sequence(std::random_device{}());
    // This generator yields values from 1 upwards, so a new stamp cannot be mistaken for the 0
    // that means not yet loaded.
    return static_cast<std::uint32_t>(sequence());
}

QORCIDPartialStatus ComponentData::PartialStatus() const
{
    if (!space)
        return QORCIDPartialStatus::Unusable;
    // The order of the tests matters. A deleted component counts as in session until it leaves,
    // whether or not its deletion was saved; one that was created and left unsaved has stored
    // false and ends as Lost.
    if (IsInSession())
        return IsLoaded() ? QORCIDPartialStatus::Loaded : QORCIDPartialStatus::Deleted;
    if (!stored)
        return QORCIDPartialStatus::Lost;
    return missing ? QORCIDPartialStatus::BrokenRemote : QORCIDPartialStatus::NotOpened;
}

QORIxoEntity& ComponentData::MinorVersionInSession() const
{
    if (IsLoaded() || !space)
        return self;
    // The lookup throws for an unknown major id, so it depends on the space listing the entity's
    // family there.
    const EntityPath& family = space->byMajorId.at(identifier.GetMajorId()).members;
    const auto loaded = std::ranges::find_if(family, [](QORIxoEntity* member) { return member->Data().IsLoaded(); });
    return loaded == family.end() ? self : **loaded;
}

void ComponentData::Enter(QORBaseUnknown& newObject)
{
    const QORRef<QORBaseUnknown> implementation = newObject.GetImpl();
    // Entering again with the same object keeps it and its map entry; a different one must first
    // be dropped, or the old address would still lead here.
    if (object != implementation)
        DropObject();
    object = implementation;
    ComponentsByObject()[object.Get()] = this;

    sessionStatus = QORIxoSessionStatus::Loaded;
    missing = false;
    // A stamp or completion level set before the call, as Load does, is kept; only the empty
    // values are filled in.
    if (masterStamp == 0)
        masterStamp = NewMasterStamp();
    if (completion == QORPLMCompletionLevel_Null)
        completion = QORPLMCompletionLevel_Full;
    if (owner)
        owner->Data().aggregated[self.m_number] = &self;
    if (reference)
        reference->Data().instances[self.m_number] = &self;
    InvalidateDescriptors();
}

void ComponentData::Leave()
{
    if (relations)
        relations->OnComponentDestroyed();
    delete streams;
    DropSnapshots();
    Detach();
    InvalidateDescriptors();

    if (relations) {
        static_cast<void>(relations->DoFlush());  // forgetting the log cannot fail
        relations->RecoveryEngaged(QORIxoRelationalRecovery::None);
        // A mediator that relations still point at outlives the unloading; the pointer stays set,
        // and Forget deletes it.
        if (!IsPointedAt(*relations))
            delete relations;
    }
    sessionStatus = QORIxoSessionStatus::Gone;
    status = QORCIDStatus::AsStored;
    completion = QORPLMCompletionLevel_Null;
    savesAllRelations = recoveryForced = false;
    // The object goes last, so the steps above still find it in place.
    DropObject();
}

void ComponentData::Forget()
{
    delete relations;
    InvalidateDescriptors();
    DropSnapshots();
    space = nullptr;
    owner = reference = nullptr;
    aggregated.clear();
    instances.clear();
    coupled.clear();
}

void ComponentData::MarkChanged()
{
    // New and Deleted must survive here, as they tell a save more than Changed would.
    if (IsLoaded() && status == QORCIDStatus::AsStored)
        status = QORCIDStatus::Changed;
}

void ComponentData::InvalidateDescriptors()
{
    QORIxoRelationalDescriptorManagement::Invalidate(Id(), QORIxoRelationDirection::Outgoing);
    QORIxoRelationalDescriptorManagement::Invalidate(Id(), QORIxoRelationDirection::Inverse);
}

void ComponentData::DropObject()
{
    // The local reference keeps the object alive while its address serves as the map key and goes
    // to the provider.
    const QORRef<QORBaseUnknown> dropped = std::move(object);
    if (!dropped)
        return;
    ComponentsByObject().erase(dropped.Get());
    if (const QORIZogLinkServicesProvider_var provider = GetLinkServicesProvider())
        static_cast<void>(provider->RemoveAssociatedSymbol(dropped.Get()));  // S_FALSE for an object without one
}

void ComponentData::DropSnapshots()
{
    // The set is emptied before the loop, because the erase below may reach this same component
    // and would otherwise alter the set being walked.
    for (const QORComponentId& keeper : std::exchange(snapshotKeepers, {})) {
        for (QORIxoEntity* element : keeper.GetUsage()->Elements())
            element->Data().snapshotKeepers.erase(keeper);

        // Taken out of the keeper, the snapshots are freed at the end of this round even when
        // there is no provider to tell.
        const std::unique_ptr<KeptSnapshots> snapshots = std::move(keeper.GetUsage()->m_snapshots);
        const QORIZogLinkServicesProvider_var provider = GetLinkServicesProvider();
        if (!snapshots || !provider)
            continue;
        for (const auto& [hash, snapshot] : snapshots->byHash)
            provider->ReleaseSnapshotContent(snapshot.Get());
    }
}

void ComponentData::Detach()
{
    // Only the entries in the neighbours' maps go; the component's own owner and reference
    // pointers stay.
    if (owner)
        owner->Data().aggregated.erase(self.m_number);
    if (reference)
        reference->Data().instances.erase(self.m_number);
}

QORComponentId ThroughLoadedMinorVersions(const QORComponentId& path)
{
    if (!path || path.IsLoaded())
        return path;

    EntityPath elements;
    // An element with no loaded version stands for itself, so the resulting path may still be
    // unloaded.
    for (QORIxoEntity* element : path.GetUsage()->Elements())
        elements.push_back(&element->Data().MinorVersionInSession());
    return JoinPath(elements);
}

}  // namespace varnholt

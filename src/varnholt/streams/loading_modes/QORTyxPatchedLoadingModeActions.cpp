/*
 * Widens the entering action of a target mode with the streams that a document type's switch exits
 * ask for, and caches the outcome. GetPatchedAction looks up the type and role, then the
 * transition, and calls Patch on the first request for that transition; a null outcome is cached
 * as well. The object itself is shared through GetOrCreate, and Forget empties the cache.
 */
#include "varnholt/streams/loading_modes/QORTyxPatchedLoadingModeActions.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

namespace {

using Action = QORTyxLoadingModeAction;
using Streams = QORQuvArray<QORTyxStreamDescriptorDefinitionQualifiers>;

Action::Definitions DefinitionsOf(const Streams& streams)
{
    Action::Definitions definitions;
    for (const QORTyxStreamDescriptorDefinitionQualifiers& stream : streams) {
        QOR_ASSERT_TEXT(stream.GetKey().GetPersistencyName().IsEmpty(),
                        "keys[i].GetKey().GetPersistencyName().IsNull()");
        QOR_ASSERT_TEXT(stream.GetFormat() != QORTyxStreamDescriptorFormat_Authoring,
                        "keys[i].GetFormat() != QORTyxStreamDescriptorFormat_Authoring");
        definitions.emplace_back(QORTyxSLDictionary::Get().FindSDDefinition(stream));
        QOR_ASSERT_TEXT(definitions.back(), "SDDef");
    }
    return definitions;
}

QORRef<Action> Patch(QORITyxSwitchExits& exits, const QORITyxSwitchExits::Parameters& transition)
{
    const QORTyxLoadingMode* const target = QORTyxLoadingMode::Find(transition.targetMode);
    const QORRef<Action> action = target ? target->GetEnteringAction() : nullptr;
    QOR_ASSERT(action);
    // Additional streams go only with an explicit list, and the getter below would assert without
    // one.
    if (action->SDsToLoadSelectionMode() != Action::Selection::List || transition.targetMode == tyx_cst().PLM_Mode)
        return nullptr;
    QOR_ASSERT_TEXT(action->GetAdditionalUnitsForLoad().empty(), "!action->GetAdditionalUnitsForLoad().Size()");

    Streams streams;
    if (FAILED(exits.ListAdditionalStreamsForLoad(transition, streams)) || streams.IsEmpty())
        return nullptr;

    const Action::Selection unloading = action->SDsToUnloadSelectionMode();
    // The mode's own action is left as it is and a new one is built. GetSDsToUnload is called only
    // for `List`, as it asserts otherwise.
    auto patched =
        QORMakeRef<Action>(transition.targetMode, unloading,
                           unloading == Action::Selection::List ? action->GetSDsToUnload() : Action::Definitions(),
                           Action::Selection::List, action->GetSDsToLoad(), DefinitionsOf(streams));
    // Without this the patched action would apply to all document types, as an empty list means
    // all.
    patched->SetLateTypes(action->GetLateTypes());
    return patched;
}

}  // namespace

std::shared_ptr<QORTyxPatchedLoadingModeActions> QORTyxPatchedLoadingModeActions::GetOrCreate()
{
    // Weak, so that the cache dies with its last holder and a later call starts with an empty one.
    static std::weak_ptr<QORTyxPatchedLoadingModeActions> living;
    std::shared_ptr<QORTyxPatchedLoadingModeActions> actions = living.lock();
    if (!actions)
        living = actions = std::make_shared<QORTyxPatchedLoadingModeActions>();
    return actions;
}

Action* QORTyxPatchedLoadingModeActions::GetPatchedAction(const QORUnicodeString& lateType,
                                                          const QORUnicodeString& role, const QORUnicodeString& source,
                                                          const QORUnicodeString& target)
{
    if (lateType.IsEmpty() || (!role.IsEmpty() && role != tyx_cst().ZYREXGubINZil))
        return nullptr;

    const auto [typeEntry, isNewType] = m_recordsByTypeAndRole.try_emplace({lateType, role});
    TypeRecord& record = typeEntry->second;
    if (isNewType)
        // A class that is not registered leaves the handle null, checked below.
        static_cast<void>(QORInstantiateComponent("QORTyxSwitchExitsFor" + lateType, record.exits));
    // A type without exits keeps its record with a null handle, so the instantiation is not tried
    // again until Forget has cleared the records.
    if (!record.exits)
        return nullptr;

    const auto [entry, isNewTransition] = record.actionsByTransition.try_emplace({source, target});
    QORRef<Action>& action = entry->second;
    if (isNewTransition)
        action = Patch(*record.exits, {source, target, lateType, role});
    // The cache keeps the reference; the bare pointer is good until Forget or the end of this
    // object, unless the caller takes a reference of its own.
    return action.Get();
}

void QORTyxPatchedLoadingModeActions::Forget()
{
    m_recordsByTypeAndRole.clear();
}

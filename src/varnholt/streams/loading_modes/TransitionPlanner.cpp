#include "varnholt/streams/loading_modes/TransitionPlanner.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/loading_modes/QORTyxPatchedLoadingModeActions.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include <algorithm>
#include <ranges>

namespace varnholt {
namespace {

using enum QORTyxLoadingModeAction::Selection;
using namespace QORTyxTransitionFlag;
using namespace QORTyxTransitionOption;
using SDRef = QORRef<QORTyxStreamDescriptorObjectImpl>;

bool Match(const QORTyxStreamDescriptorDefinition& first, const QORTyxStreamDescriptorDefinition& second)
{
    if (first.IsAbstract() || second.IsAbstract())
        return &first.GetMatchingDefinition() == &second.GetMatchingDefinition();
    return &first == &second;
}

template <class Range, class Value>
bool Contains(const Range& range, const Value& value)
{
    return std::find(range.begin(), range.end(), value) != range.end();
}

bool IsNativeEditMode(const QORUnicodeString& mode)
{
    const QORTyxConstants& names = tyx_cst();
    return mode == names.PartEdit_Mode || mode == names.AuthoringFullEdit_Mode
           || mode == names.AuthoringFullExtended_Mode || mode == names.Authoring_Mode;
}

bool IsUnloaded(const SDRef& descriptor)
{
    return !descriptor->GetDocument();
}

bool IsWhollyLoaded(const SDRef& descriptor)
{
    QORDocument* const document = descriptor->GetDocument();
    return document
           && (!descriptor->GetStreamDescriptorDefinition().SupportsPartialLoading()
               || QORIsDocumentGloballyLoaded(document) == S_OK);
}

bool IsPartOrShape(const SDRef& descriptor)
{
    const QORUnicodeString& type = descriptor->GetDefinitionQualifiers().GetLateType();
    return type == tyx_cst().QORPart || type == tyx_cst().QORShape;
}

}  // namespace

TransitionPlanner::TransitionPlanner(const QORTyxComponentStreamsAccess& access, const QORTyxLoadingMode& target,
                                     unsigned options, unsigned& flags)
    : m_access(access)
    , m_target(target.GetName())
    , m_options(options)
    , m_flags(flags)
    , m_action(target.GetEnteringAction())
    , m_descriptors(access.GetSDs())
    , m_main(access.GetMainAuthoringSD(true))
    , m_picked(access.GetMediator()->GetPendingSwitchSDs())
{
    QOR_ASSERT_TEXT(m_action, "action");
}

HRESULT TransitionPlanner::Plan(const QORUnicodeString& source, QORTyxPatchedLoadingModeActions& patches)
{
    QOR_RETURN_IF_FAILED(CheckLateTypes());
    QOR_RETURN_IF_FAILED(CheckOtherCadTarget());
    ApplyPatch(source, patches);
    QOR_RETURN_IF_FAILED(CheckPickedLists());
    SelectToUnload();
    QOR_RETURN_IF_FAILED(CheckToUnload());
    QOR_RETURN_IF_FAILED(SelectToLoad());
    QOR_RETURN_IF_FAILED(CheckToLoad());
    if (m_action->SDsToLoadSelectionMode() == List) {
        for (const auto& definition : m_action->GetAdditionalUnitsForLoad())
            AppendMatching(*definition, m_additional);
    }
    if (QORTyxAreDevelopmentChecksActive())
        VerifyLists();
    return S_OK;
}

void TransitionPlanner::TakeLists(QORTyxSDList& toLoad, QORTyxSDList& additional, QORTyxSDList& toUnload)
{
    toLoad = std::move(m_toLoad);
    additional = std::move(m_additional);
    toUnload = std::move(m_toUnload);
}

HRESULT TransitionPlanner::CheckLateTypes() const
{
    const std::vector<QORUnicodeString>& types = m_action->GetLateTypes();
    if (types.empty())
        return S_OK;

    const auto fits = [&](const auto& descriptor) { return Contains(types, descriptor->GetLateType()); };
    const bool isTyped = m_main && !m_main->GetLateType().IsEmpty();
    return (isTyped ? fits(m_main) : std::ranges::all_of(m_descriptors, fits)) ? S_OK : E_TYX_ModeNotAllowedOnType;
}

HRESULT TransitionPlanner::CheckOtherCadTarget() const
{
    if (!m_access.IsOlvixRepRef())
        return S_OK;
    if (IsNativeEditMode(m_target) || m_target == tyx_cst().PartBRep_Mode
        || m_target == tyx_cst().CollaborativeEdit_Mode)
        return E_TYX_ModeNotAllowedOnType;
    if (m_target == tyx_cst().AuthoringOlvix_Mode
        && !m_access.GetSDByKey(QORTyxLoadableDataUniqueKey::AuthoringZYREXGubINZil()))
        return E_TYX_MissingSD;
    return S_OK;
}

void TransitionPlanner::ApplyPatch(const QORUnicodeString& source, QORTyxPatchedLoadingModeActions& patches)
{
    if (Has(NoSwitchExits) || !m_main)
        return;
    if (const auto* patched = patches.GetPatchedAction(m_main->GetLateType(), m_main->GetRole(), source, m_target)) {
        m_action = patched;
        m_flags |= PatchedAction;
    }
}

HRESULT TransitionPlanner::CheckPickedLists() const
{
    if (!m_picked)
        return m_action->IsPickMode() ? E_TYX_PickMode : S_OK;
    if (m_flags & PatchedAction)
        return E_UNEXPECTED;
    if (!m_action->IsPickMode())
        return E_TYX_NotPickMode;

    const bool picksLoads = !m_picked->toLoad.empty();
    const bool picksUnloads = !m_picked->toUnload.empty();
    if ((picksLoads && m_action->SDsToLoadSelectionMode() != Pick)
        || (picksUnloads && m_action->SDsToUnloadSelectionMode() != Pick))
        return E_INVALIDARG;
    return picksLoads || picksUnloads ? S_OK : E_INVALIDARG;
}

void TransitionPlanner::SelectToUnload()
{
    switch (m_action->SDsToUnloadSelectionMode()) {
    case All: {
        QORTyxSDList staying;
        if (m_action->SDsToLoadSelectionMode() == Pick) {
            staying = m_picked->toLoad;
        } else {
            QOR_ASSERT_TEXT(m_action->SDsToLoadSelectionMode() == List,
                            "action->SDsToLoadSelectionMode() == QORTyxLoadingModeAction::List");
            for (const auto& definition : m_action->GetSDsToLoad())
                AppendMatching(*definition, staying);
        }
        m_toUnload = m_descriptors;
        std::erase_if(m_toUnload, [&](const SDRef& descriptor) { return Contains(staying, descriptor); });
        break;
    }
    case List:
        for (const auto& definition : m_action->GetSDsToUnload())
            AppendMatching(*definition, m_toUnload);
        std::erase_if(m_toUnload, IsUnloaded);
        break;
    case Pick:
        m_toUnload = m_picked->toUnload;
        break;
    }
}

HRESULT TransitionPlanner::CheckToUnload()
{
    for (const SDRef& descriptor : m_toUnload | std::views::reverse) {
        if (IsUnloaded(descriptor))
            continue;
        if (descriptor->GetDocument()->IsLocked() > 0)
            return E_TYX_CannotUnloadLockedDocument;
        if (descriptor->GetFormat() != QORTyxStreamDescriptorFormat_Authoring)
            continue;

        const bool isMain = descriptor == m_main;
        m_flags |= UnloadsAuthoring | (isMain ? UnloadsMainAuthoring : 0);
        if (descriptor->IsStampInSynchro(QORVrimStampPurpose::LastSave))
            continue;
        m_flags |= UnloadsModifiedAuthoring | (isMain ? UnloadsModifiedMainAuthoring : 0);
        if (!Has(UnloadModifiedData))
            return E_TYX_CannotUnloadDirtyDocument;
    }
    if (!Has(IgnoreLoadedState))
        std::erase_if(m_toUnload, IsUnloaded);
    return S_OK;
}

HRESULT TransitionPlanner::SelectToLoad()
{
    if (m_action->SDsToLoadSelectionMode() != List) {
        m_toLoad = m_action->SDsToLoadSelectionMode() == All ? m_descriptors : m_picked->toLoad;
        return S_OK;
    }

    QOR_ASSERT_TEXT(m_action->GetSDsToLoad().empty() == (m_target == tyx_cst().PLM_Mode),
                    "(SDDefsToLoadSize==0) == !!(iMode==cst.PLM_Mode)");
    for (const auto& definition : m_action->GetSDsToLoad())
        QOR_RETURN_IF_FAILED(SelectToLoad(*definition));
    return CheckAccessKind();
}

HRESULT TransitionPlanner::SelectToLoad(const Definition& definition)
{
    const QORTyxConstants& names = tyx_cst();
    const QORTyxStreamDescriptorFormat& format = definition.GetFormat();
    std::size_t found = AppendMatching(definition, m_toLoad);

    const bool isTheVisuOfTheMode =
        (format == QORTyxStreamDescriptorFormat_AuthoringVisu && m_target == names.AuthoringVisu_Mode)
        || (format == QORTyxStreamDescriptorFormat_AuthoringVisu2 && m_target == names.AuthoringVisu2_Mode);
    if (isTheVisuOfTheMode && m_access.IsInCollaborativeReadAccess()) {
        m_toLoad.clear();
        found = AppendToLoadInRole(definition, names.DerivedFromCollaborative);
    }

    const bool hasOlderForm =
        definition.GetRole().IsEmpty()
        && (format == QORTyxStreamDescriptorFormat_Authoring || format == QORTyxStreamDescriptorFormat_AuthoringVisu);
    if (found == 0 && hasOlderForm && QORTyxVariables::GubINZilFullAccess()) {
        found = AppendToLoadInRole(definition, names.ZYREXGubINZil);
        const bool loadsPartly = m_target == names.PartBRep_Mode || m_target == names.Authoring_Mode;
        if (found > 0 && loadsPartly && !QORTyxVariables::NoFailureOnContainerLoad()
            && std::ranges::any_of(m_toLoad, IsPartOrShape))
            return E_TYX_PartialLoadNotAllowed;
    }
    return found > 0 || WillBeGenerated(definition) ? S_OK : E_TYX_MissingSD;
}

HRESULT TransitionPlanner::CheckAccessKind() const
{
    if (!QORTyxVariables::CollaborativeAccess())
        return S_OK;
    if (m_access.IsInCollaborativeAccess())
        return IsNativeEditMode(m_target) ? E_TYX_EditInCollaborativeAccess : S_OK;
    return m_target == tyx_cst().CollaborativeEdit_Mode ? E_TYX_NotInCollaborativeAccess : S_OK;
}

HRESULT TransitionPlanner::CheckToLoad()
{
    if (!Has(IgnoreLoadedState))
        std::erase_if(m_toLoad, IsWhollyLoaded);

    const bool isForced = m_target == tyx_cst().AuthoringOlvix_Mode && m_access.IsOlvixRepRef()
                          && (Has(ForceLinkableLoad) || IsDefined<"TYX_FORCE_LINKABLE_LOAD">());
    QORTyxSynchroData synchro{m_access};
    for (const SDRef& descriptor : m_toLoad | std::views::reverse) {
        const HRESULT inSynchro = isForced ? S_OK : descriptor->IsSynchronized(synchro);
        if (FAILED(inSynchro))
            return E_TYX_MissingSD;  // the stream that it follows
        if (inSynchro == S_FALSE && m_target != tyx_cst().FullLoadingOfAll_Mode
            && !WillBeGenerated(descriptor->GetStreamDescriptorDefinition()))
            return E_TYX_UnsynchronizedSD;
        if (descriptor->GetFormat() == QORTyxStreamDescriptorFormat_Authoring)
            m_flags |= LoadsAuthoring;
    }
    return S_OK;
}

void TransitionPlanner::VerifyLists() const
{
    for (const SDRef& descriptor : m_toLoad) {
        QOR_ASSERT_TEXT(std::ranges::count(m_toLoad, descriptor) == 1, "i == SDsToLoad.Locate(SD)");
        QOR_ASSERT_TEXT(!Contains(m_toUnload, descriptor), "!SDsToUnload.Locate(SD)");
    }
    for (const SDRef& descriptor : m_toUnload)
        QOR_ASSERT_TEXT(std::ranges::count(m_toUnload, descriptor) == 1, "i == SDsToUnload.Locate(SD)");
    for (const SDRef& descriptor : m_additional)
        QOR_ASSERT_TEXT(std::ranges::count(m_additional, descriptor) == 1, "i == AdditionalSDsForLoad.Locate(SD)");
    for (const QORTyxSDList* list : {&m_toLoad, &m_additional, &m_toUnload}) {
        for (const SDRef& descriptor : *list)
            QOR_ASSERT_TEXT(Contains(m_descriptors, descriptor), "hRepRef.GetSDByKey(SD->GetKey()) == SD");
    }
}

std::size_t TransitionPlanner::AppendMatching(const Definition& definition, QORTyxSDList& list) const
{
    const std::size_t before = list.size();
    for (const SDRef& descriptor : m_descriptors) {
        if (Match(definition, descriptor->GetStreamDescriptorDefinition()))
            list.push_back(descriptor);
    }
    return list.size() - before;
}

std::size_t TransitionPlanner::AppendToLoadInRole(const Definition& definition, const QORUnicodeString& role)
{
    const Definition* const substitute =
        QORTyxSLDictionary::Get().FindSDDefinitionExact({definition.GetFormat(), role, definition.GetLateType()});
    return substitute ? AppendMatching(*substitute, m_toLoad) : 0;
}

bool TransitionPlanner::WillBeGenerated(const Definition& definition) const
{
    return !Has(StrictSynchro) && (m_flags & UnloadsModifiedAuthoring) && m_main
           && std::ranges::any_of(m_main->GetStreamDescriptorDefinition().GetSynchronizedDefinitions(nullptr),
                                  [&](const auto& synchronized) { return Match(definition, *synchronized); });
}

}  // namespace varnholt

#include "varnholt/streams/loading_modes/QORITyxSwitchExits.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorDefinition.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"

#include <algorithm>

HRESULT QORITyxSwitchExits::ListAdditionalStreamsForLoad(const Parameters&,
                                                         QORQuvArray<QORTyxStreamDescriptorDefinitionQualifiers>&)
{
    return E_NOTIMPL;
}

HRESULT QORITyxSwitchExits::TransitionWillLoadMainAuthoring(const Parameters& parameters) const
{
    const QORTyxLoadingMode* const target = QORTyxLoadingMode::Find(parameters.targetMode);
    if (!target)
        return E_FAIL;
    const QORTyxLoadingModeAction* const action = target->GetEnteringAction();
    QOR_ASSERT(action);

    using enum QORTyxLoadingModeAction::Selection;
    if (action->SDsToLoadSelectionMode() != List)
        return action->SDsToLoadSelectionMode() == All ? S_OK : E_FAIL;
    const auto isMain = [](const auto& definition) {
        return QORTyxIsMainSD(definition->GetFormat(), definition->GetRole(), false);
    };
    return std::ranges::any_of(action->GetSDsToLoad(), isMain) ? S_OK : S_FALSE;
}

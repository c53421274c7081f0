#include "varnholt/loading/services/ContainerLoading.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORILoadMode.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchSpecialStep.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

namespace {

bool IsLoaded(QORBaseUnknown* container)
{
    return QORWTyxContainer(container).IsLoaded() == S_OK;
}

class DeferredContainerInit : public QORPLMDeferredExecutionFunctor {
public:
    [[nodiscard]] HRESULT Execute(std::span<QORBaseUnknown* const> containers) override
    {
        const QORRef<QORTyxSwitchSpecialStep> specialStep = QORTyxSwitchSpecialStep::Create();
        for (QORBaseUnknown* container : containers) {
            // A failed switch may have unloaded it since.
            if (const QORInit_var init = container; init && IsLoaded(container))
                init->Init(false);
        }
        return S_OK;
    }
};

/// Data of the older generation is loaded without a change of mode.
bool HoldsOlderData(const QORTyxDocumentSD& descriptor)
{
    const QORUnicodeString role = descriptor.GetRole();
    return descriptor.HasAuthoringFormat()
           && (role == tyx_cst().ZYREXGub
               || (role == tyx_cst().ZYREXGubINZil && !QORTyxVariables::NoFailureOnGubInZilLoadSequence()));
}

bool RestsInAnAuthoringMode(const QORTyxComponentStreamsAccess& access)
{
    QORUnicodeString mode;
    return access.GetTransitionTargetModeName().IsEmpty() && SUCCEEDED(access.GetCurrentLoadingMode(mode))
           && mode != tyx_cst().PLM_Mode && mode != tyx_cst().AuthoringVisu_Mode;
}

}  // namespace

[[nodiscard]] HRESULT QORTyxSwitchEngineHookBeforeContainerLoading(QORBaseUnknown& container, QORDocument& document)
{
    const QORTyxConstants& names = tyx_cst();
    const QORTyxDocumentSD* const descriptor = QORTyxWDoc::GetDocumentSD(&document);
    if (!container.GetImpl()->IsAKindOf(names.QORFeatCont) || !descriptor || HoldsOlderData(*descriptor))
        return S_FALSE;
    const QORTyxComponentStreamsAccess access(descriptor->GetComponentId());
    if (!RestsInAnAuthoringMode(access))
        return S_FALSE;

    if (document.IsAKindOf(names.QORPart) || document.IsAKindOf(names.QORShape) || !QORILoadMode_var(&document))
        return access.SwitchToLoadingMode(names.AuthoringFullEdit_Mode);
    return QORTyxPrivatePersistServices::CompleteGlobalLoad(&document, 1);
}

bool QORTyxRegisterDeferredContainerInit(QORBaseUnknown* container)
{
    static const QORRef<DeferredContainerInit> functor = QORMakeRef<DeferredContainerInit>();
    return container && IsLoaded(container)
           && QORPLMDeferExecutionToEndTransaction(functor.Get(), container->GetImpl());
}

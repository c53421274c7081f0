#include "varnholt/loading/switch_engine/QORITyxVirtualSwitchEngine.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/loading/services/QORTyxPLMStreamDescriptorBridge.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchEngineImpl.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchOperation.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"

namespace {

using Access = QORTyxComponentStreamsAccess;
using Contexts = QORITyxVirtualSwitchEngine::Contexts;
using Descriptors = QORQuvArray<QORTyxStreamDescriptorQualifiers>;
using Request = QORTyxLoadingModeTransitionRequest;

struct VirtualRepRef : QORQuvSharable {
    /// The request and the access hold each other while the request is pending.
    ~VirtualRepRef() override
    {
        if (access.IsUsable())
            access.SetCurrentTransitionRequest(nullptr);
    }

    Access access;
    const QORRef<Request> request = QORMakeRef<Request>(QORTyxLoadingMode::GetPLMMode());
};

struct Snapshot : QORQuvSharable {
    static constexpr IID kId = IID::FromText("D741B8A0-EAFC-4530-9A6D-BCF3078AFDD6");

    /// Null for anything else.
    static QORRef<Snapshot> Of(QORQuvSharable* object)
    {
        void* answer = nullptr;
        if (object)
            static_cast<void>(object->QueryInterface(kId, &answer));  // none leaves the answer null
        return QORRef<Snapshot>::Adopt(static_cast<Snapshot*>(answer));
    }

    [[nodiscard]] HRESULT QueryInterface(const IID& id, void** answer) override
    {
        if (id != kId)
            return QORQuvSharable::QueryInterface(id, answer);
        *answer = QORAddRefed(this);
        return S_OK;
    }

    Contexts contexts;
};

/// An identifier of the same type that no component has, so that the copy is never taken for the original.
QORPLMID MakeVirtualIdentifier(const QORComponentId& component)
{
    if (const auto* hooks = QORTyxTestHooksStruct::Find(); hooks && hooks->keepVirtualIdentifier)
        return component.GetPLMID();

    const QORPLMID_Any identity = QORPLMID_Any::Generate();
    QORPLMID_Simple identifier;
    // A failure leaves the identifier empty, of which no copy is made.
    static_cast<void>(QORPLMID_Simple_Builder::GeneratePLMID("Dovrin", {}, component.GetPLMType(), identity, identity,
                                                             identity, identifier));
    return identifier;
}

Descriptors Describe(const Access& access)
{
    Descriptors descriptors;
    for (const Access::SD* sd : access.GetSDIterator()) {
        descriptors.Append({sd->GetDefinitionQualifiers(),
                            {sd->GetIndexUrl(), sd->GetModificationStatus().lastStream, sd->GetStoredSynchroStamp(),
                             sd->GetPersistencyType(), sd->GetPersistencyName()}});
    }
    return descriptors;
}

QORRef<QORQuvSharable> MakeVirtualRepRef(const QORPLMID& identifier, QORPLMCompletionLevel level,
                                         const Descriptors& descriptors)
{
    auto repRef = QORMakeRef<VirtualRepRef>();
    if (!identifier || FAILED(repRef->access.InitNoVRIMMode(identifier, level))
        || FAILED(QORTyxRepRefLoadingServices::InitLoadingStatusForOpen(repRef->access, descriptors, true)))
        return nullptr;
    return repRef;
}

class VirtualSwitchEngine : public QORITyxVirtualSwitchEngine {
public:
    [[nodiscard]] HRESULT AddLoadingModeRuleSet(const QORTyxLoadingModeRuleSet& rules) override
    {
        return m_engine->AddLoadingModeRuleSet(rules);
    }

    QORRef<QORQuvSharable> CreateVirtualRepRef(const QORComponentId& component) override
    {
        if (!component)
            return nullptr;
        const Access access(component);
        QORUnicodeString mode;
        if (FAILED(access.GetCurrentLoadingMode(mode)) || mode != tyx_cst().PLM_Mode)
            return nullptr;
        return MakeVirtualRepRef(MakeVirtualIdentifier(component), access.GetCompletionLevel(), Describe(access));
    }

    QORRef<QORQuvSharable> CreateVirtualRepRefFromRepository(const QORPLMID& key, const QORPLMID& identifier,
                                                             QORPLMCompletionLevel level) override
    {
        QORTyxPLMStreamDescriptorBridge* const bridge = QORTyxGetPLMStreamDescriptorBridge();
        Descriptors descriptors;
        if (!bridge || FAILED(bridge->GetSDQualifiers(key, descriptors)))
            return nullptr;
        return MakeVirtualRepRef(identifier, level, descriptors);
    }

    [[nodiscard]] HRESULT ComputeTargetMode(QORQuvSharable& virtualRepRef, QORUnicodeString& mode) override
    {
        const auto* const repRef = dynamic_cast<VirtualRepRef*>(&virtualRepRef);
        if (!repRef)
            return E_INVALIDARG;
        if (!repRef->access.GetCurrentTransitionRequest())
            repRef->access.SetCurrentTransitionRequest(repRef->request.Get());

        const varnholt::ScopeExit forget([this] { m_engine->DeleteOperations(); });
        QORTyxSwitchOperation* operation = nullptr;
        if (m_engine->ComputeOperation(repRef->access, 1, operation) != S_OK
            || !m_engine->ValidateOneOperationWithAlternatives(operation))
            return E_FAIL;
        if (!operation)
            return repRef->access.GetCurrentLoadingMode(mode);
        mode = operation->GetTargetLoadingMode();
        return S_OK;
    }

    [[nodiscard]] HRESULT CollectStreamsForMode(QORQuvSharable& virtualRepRef, const QORUnicodeString& mode,
                                                Contexts& contexts) override
    {
        const auto* const repRef = dynamic_cast<VirtualRepRef*>(&virtualRepRef);
        QORTyxLoadingMode* const target = QORTyxLoadingMode::Find(mode);
        if (!repRef || !target)
            return E_INVALIDARG;

        Request& request = *repRef->request;
        if (FAILED(request.GetResult()) || request.GetTargetMode().GetName() != mode) {
            if (QORUnicodeString current; SUCCEEDED(repRef->access.GetCurrentLoadingMode(current)) && current == mode)
                return S_OK;
            QOR_RETURN_IF_FAILED(
                request.Init(repRef->access, *QORTyxLoadingMode::GetPLMMode(), *target, true, false, false));
        }

        const std::size_t first = contexts.size();
        varnholt::StreamPrefetch::PrepareSDsPrefetch(request, contexts);
        if (varnholt::IntVariable<"TYX_DISABLE_VirtualSwitchEngineSnapshot">() == 0)
            KeepForSnapshot(std::span(contexts).subspan(first));
        return S_OK;
    }

    QORRef<QORQuvSharable> TakeSnapshot() override
    {
        if (m_collected.empty())
            return nullptr;
        auto snapshot = QORMakeRef<Snapshot>();
        snapshot->contexts = std::exchange(m_collected, {});
        return snapshot;
    }

private:
    void KeepForSnapshot(std::span<const Contexts::value_type> contexts)
    {
        for (const auto& context : contexts) {
            if (QOR_CHECK_TEXT(!context->GetConnection(), "holder && !holder->GetConnection()"))
                m_collected.push_back(context);
        }
    }

    const QORRef<QORTyxSwitchEngineImpl> m_engine = QORMakeRef<QORTyxSwitchEngineImpl>();
    Contexts m_collected;
};

}  // namespace

QORRef<QORITyxVirtualSwitchEngine> QORITyxVirtualSwitchEngine::Create()
{
    return QORMakeRef<VirtualSwitchEngine>();
}

HRESULT QORITyxVirtualSwitchEngine::AssociateSnapshotToSwitchEngine(QORIZogSwitchEngine* engine,
                                                                    QORQuvSharable* snapshot)
{
    const QORRef<Snapshot> downloads = Snapshot::Of(snapshot);
    if (!engine || !downloads)
        return E_INVALIDARG;
    auto* const se = QORSysDynamicCast<QORTyxSwitchEngineImpl>(engine);
    QOR_ASSERT_TEXT(se && !se->GetPrefetch().HasDownloads(), "se && !se->m_alreadyDownloadedUrls.Size()");
    return se->GetPrefetch().AdoptDownloads(downloads->contexts);
}

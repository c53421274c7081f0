#include "varnholt/host/repository/Repository.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/host/repository/Operations.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/vault/QORHovEnv.h"
#include "varnholt/storage/open_save/QORTyxPLMPersistService.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"

#include <filesystem>
#include <mutex>

namespace varnholt::host {
namespace {

QORTyxStreamDescriptors StreamsOf(const QORComponentId& component)
{
    auto* const mediator =
        static_cast<QORTyxStreamDescriptorsMediator*>(QORIxoStreamDescriptorsMediator::Search(component));
    return mediator ? mediator->GetSDs() : QORTyxStreamDescriptors();
}

[[nodiscard]] HRESULT InsertRoots(const QORListVal<QORPLMID>& identifiers, QORPLMBag& bag)
{
    for (const QORPLMID& identifier : identifiers) {
        QORComponentId component;
        // Null for none.
        static_cast<void>(QORProxySpace::GetAuthoringProxySpace().Search_ByPhysicalIdentity(identifier, component));
        if (component)
            QOR_RETURN_IF_FAILED(bag.InsertRoot(component));
    }
    return S_OK;
}

class CompleteGraphEngine : public QORIPLMCompleteGraphEngine {
public:
    explicit CompleteGraphEngine(RecordFolder records)
        : m_records(std::move(records))
    {
    }

    [[nodiscard]] HRESULT CompleteGraph(QORListVal<QORPLMID>& identifiers, Mode) override
    {
        return host::CompleteGraph(m_records, identifiers);
    }

private:
    RecordFolder m_records;
};

/// Leaves representations without their documents.
class OpenEngine : public QORIPLMOpenEngine {
public:
    OpenEngine(RecordFolder records, const QORPLMSessionManagementBuilder& options)
        : m_records(std::move(records))
        , m_listener(options.GetProcessListener())
        , m_bag(options.GetLifeCycleBag())
    {
    }

    [[nodiscard]] HRESULT Prepare() override { return S_OK; }
    [[nodiscard]] HRESULT Open(const QORListVal<QORPLMID>& identifiers) override
    {
        QOR_RETURN_IF_FAILED(OpenComponents(m_records, identifiers, nullptr, m_listener.Get()));
        return m_bag ? InsertRoots(identifiers, *m_bag) : S_OK;
    }

private:
    RecordFolder m_records;
    QORRef<QORIPLMEngineListener> m_listener;
    QORPLMBag* m_bag;
};

class SaveEngine : public QORIPLMSaveEngine {
public:
    SaveEngine(RecordFolder records, const QORPLMSessionManagementBuilder& options)
        : m_records(std::move(records))
        , m_listener(options.GetProcessListener())
    {
    }

    [[nodiscard]] HRESULT Save(const QORPLMSaveScope& scope) override
    {
        return SaveComponents(m_records, scope, m_listener.Get());
    }

private:
    RecordFolder m_records;
    QORRef<QORIPLMEngineListener> m_listener;
};

}  // namespace

ScopedPersistContext::ScopedPersistContext(Operation operation, const std::vector<QORComponentId>& components)
{
    for (const QORComponentId& component : components)
        m_components.Append(component);
    // Never fails: S_FALSE when it was so already.
    static_cast<void>(
        QORTyxPLMPersistService().SetPLMPersistContext(static_cast<QORPLMActiveContext>(operation), &m_components));
}

ScopedPersistContext::~ScopedPersistContext()
{
    static_cast<void>(
        QORTyxPLMPersistService().SetPLMPersistContext(QORPLMNoPersistAction, &m_components));  // never fails
}

[[nodiscard]] HRESULT ReportFailure(HRESULT failure, const char* key, const QORUnicodeString& subject,
                                    QORIPLMEngineListener* listener, const QORComponentId& component)
{
    const auto error = QORMakeRef<QORError>(key, "QORRepository");
    error->SetNLSParameters({subject});
    if (const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetIncidentCollector())
        collector->AddError(error);
    if (listener)
        static_cast<void>(listener->ReportError(error.Get(), component));  // a report answers nobody
    return failure;
}

[[nodiscard]] HRESULT UnloadComponent(const QORComponentId& component)
{
    // This may run inside a commit of the life cycle, where no loading mode may be switched.
    std::vector<QORBaseUnknown_var> documents;
    for (const auto& stream : StreamsOf(component)) {
        if (QORDocument* const document = stream->GetDocument())
            documents.emplace_back(document);
    }
    if (QORIxoStreamDescriptorsMediator* const mediator = QORIxoStreamDescriptorsMediator::Search(component))
        QOR_RETURN_IF_FAILED(mediator->RemoveAllSDs());
    for (const QORBaseUnknown_var& document : documents) {
        // A document that may not go stays in session on its own, as after any refused removal.
        static_cast<void>(QORLifeCycleTransaction::ExecuteTransaction(document.Get(), QORLifeCycleOperation::REMOVE));
    }
    return ProductStructure(component.GetProxySpace()).Unload(component);
}

Repository::Repository(const std::string& folder)
    : m_records(std::filesystem::absolute(folder) / "records")
    , m_formerVaultFolder(std::exchange(QORHovEnv::env.vaultFolder, std::filesystem::absolute(folder) / "vault"))
{
    QOR_ASSERT(!RepositoryServices::Get());
    static std::once_flag registered;
    std::call_once(registered, RegisterRepositoryServices);
    StartModeler();
    Register(this);
}

Repository::~Repository()
{
    Register(nullptr);
    QORHovEnv::env.vaultFolder = m_formerVaultFolder;
}

Repository* Repository::Find()
{
    return dynamic_cast<Repository*>(RepositoryServices::Get());
}

HRESULT Repository::CreateAuthoringStream(const QORComponentId& representation, const QORUnicodeString& documentType)
{
    return QORTyxRepRefLoadingServices::InitLoadingStatusForCreationFactory(representation, documentType, {}, nullptr);
}

QORDocument* Repository::GetAuthoringDocument(const QORComponentId& representation)
{
    for (const auto& stream : StreamsOf(representation)) {
        if (stream->GetKey() == QORTyxLoadableDataUniqueKey::Authoring())
            return stream->GetDocument();
    }
    return nullptr;
}

HRESULT Repository::Save(const QORComponentId& root) const
{
    QORPLMSaveScope scope;
    QOR_RETURN_IF_FAILED(scope.Add(root));
    return SaveComponents(m_records, scope, nullptr);
}

HRESULT Repository::Open(const QORPLMID& identifier, QORPLMBag& bag, QORComponentId& root, LoadingMode mode) const
{
    root = {};
    if (!identifier.IsSimple())
        return E_INVALIDARG;

    QORTyxLoadingModeRuleSet rules;
    QORIPLMSelectiveLoadingRuleSet_var boundRules;
    if (mode != LoadingMode::PLMMode) {
        QOR_RETURN_IF_FAILED(rules.ApplyPredefinedRules(mode));
        QOR_RETURN_IF_FAILED(GetLinkServicesProvider()->BindRuleSet(boundRules, rules));
    }

    QORListVal<QORPLMID> graph;
    graph.Append(identifier);
    QOR_RETURN_IF_FAILED(CompleteGraph(m_records, graph));
    const HRESULT result = OpenComponents(m_records, graph, boundRules.Get(), nullptr);
    QOR_RETURN_IF_FAILED(result);
    // A root that is not found is left null, which the bag refuses.
    static_cast<void>(QORProxySpace::GetAuthoringProxySpace().Search_ByPhysicalIdentity(identifier, root));
    QOR_RETURN_IF_FAILED(bag.InsertRoot(root));
    return result;
}

QORRef<QORIPLMCompleteGraphEngine> Repository::CreateCompleteGraphEngine()
{
    return QORMakeRef<CompleteGraphEngine>(m_records);
}

QORRef<QORIPLMOpenEngine> Repository::CreateOpenEngine(const QORPLMSessionManagementBuilder& options)
{
    return QORMakeRef<OpenEngine>(m_records, options);
}

QORRef<QORIPLMSaveEngine> Repository::CreateSaveEngine(const QORPLMSessionManagementBuilder& options)
{
    return QORMakeRef<SaveEngine>(m_records, options);
}

HRESULT Repository::Duplicate(const QORComponentId& original, QORPLMBag& bag, QORComponentId& duplicate,
                              QORIPLMSelectiveLoadingRuleSet* rules, QORIPLMEngineListener* listener)
{
    QOR_RETURN_IF_FAILED(DuplicateComponent(original, duplicate, rules, listener));
    return bag.InsertRoot(duplicate);
}

HRESULT Repository::RemoveComponent(QORIComponent* object)
{
    QORComponentId component;
    return SUCCEEDED(QORComponentId::Get(object, component)) ? UnloadComponent(component) : S_FALSE;
}

HRESULT Repository::CreateLightRepReference(const QORPLMTypeH& type, QORBaseUnknown*& object)
{
    QORComponentId component;
    object = nullptr;
    QOR_RETURN_IF_FAILED(ProductStructure::Authoring().Create({.type = type}, component));
    object = QORBaseUnknown_var(component.GetObjectInSession()).Detach();
    return S_OK;
}

HRESULT Repository::ReadSemanticRelations(const QORIPLMRecordRead& record,
                                          QORListPtr<QORPLMSemanticRelation>& relations)
{
    const auto* const own = dynamic_cast<const Record*>(&record);
    if (!own)
        return E_INVALIDARG;
    for (const QORPLMSemanticRelation& relation : own->relations)
        relations.Append(new QORPLMSemanticRelation(relation));
    return S_OK;
}

HRESULT Repository::GetAlternateType(const QORPLMTypeH& type, QORPLMTypeH& alternate)
{
    alternate = type;
    return S_OK;
}

}  // namespace varnholt::host

#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"

#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRuleSet.h"
#include "varnholt/loading/stream_reading/QORITyxStreamQueryEngine.h"
#include "varnholt/naming/functions/QORITyxFunction.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/linkables/QORILinkableObjectV2.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"
#include "varnholt/platform/components/QORPLMEngines.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/storage/services/QORTyxZerkBindingService.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/older_generation/GubINZilData.h"
#include "varnholt/virtual_objects/descriptors/PLMITyxVirtualObjectDescriptor.h"

#include <algorithm>

using namespace varnholt;
using Services = QORTyxComponentDownwardServices;
using PrivateServices = QORTyxPrivateComponentDnwdServices;

namespace {

using DocType = DowngradeTo::DocType;
using SD = QORTyxStreamDescriptorObjectImpl;

constexpr std::string_view kContainersUnknownToGub[] = {"QORExtLinksCont", "CameraStartupContainer", "QORCollabCont"};

/// Stands for this module among the owners of incident collectors.
constexpr char kCollectorTag = 0;

/// The state "ZYREXGubINZil" of a document that was opened from its stream for a downgrade.
constexpr std::int32_t kOpenedForDowngrade = 3;

DowngradeRunning::Action ActionFor(DocType type)
{
    using enum DowngradeRunning::Action;
    return type == DocType::Part ? ToPart : type == DocType::Shape ? ToShape : None;
}

bool HasType(const QORDocument& document, DocType type)
{
    if (type == DocType::Part)
        return tyx_cst().QORPart == document.IsA();
    return type != DocType::Shape || tyx_cst().QORShape == document.IsA();
}

bool ChecksCompliance()
{
    return !IsDefined<"TYX_ZilTOGub_NO_CHECK_COMPLIANCE">();
}

[[nodiscard]] HRESULT Duplicate(const QORComponentId& component, QORPLMBag& bag, QORComponentId& duplicate)
{
    QORTyxLoadingModeRuleSet rules;
    QOR_RETURN_IF_FAILED(rules.AddALoadingModeRule(QORTyxDefaultLoadingModeRule(tyx_cst().AuthoringFullEdit_Mode)));
    QORIPLMSelectiveLoadingRuleSet_var boundRules;
    QOR_RETURN_IF_FAILED(GetLinkServicesProvider()->BindRuleSet(boundRules, rules));
    return QORPLMSessionDuplicateServicesForDWC::DuplicateComponentForDWC(component, bag, duplicate, boundRules.Get(),
                                                                          nullptr);
}

bool IsBound(QORTyxLinkInterface* link)
{
    QORBaseUnknown_var target;
    static_cast<void>(link->GetLoadedTarget(target.Out()));  // no target loaded reads as unbound
    return target.Get();
}

[[nodiscard]] HRESULT IsolateComponentLinks(const QORComponentId& component)
{
    const QORTyxComponentLinkTable* table = QORTyxComponentLinkTable::GetLinkTable(component, false);
    if (!table)
        return S_OK;  // it has never had a link

    // Isolating one link may remove others, so each is looked up again. The consumer link of a contextual link takes
    // the whole contextual link with it, so it goes last, and it must still be there then.
    std::vector<unsigned> ids;
    std::vector<unsigned> consumerIds;
    for (QORTyxLinkInterface* link : table->GetLinkIterator()) {
        if (const QORTyxContextualLink* contextual = link->GetContextualLink();
            contextual && contextual->GetConsumerLink() == link)
            consumerIds.push_back(link->GetId());
        else if (IsBound(link))
            ids.push_back(link->GetId());
    }
    for (const unsigned id : ids) {
        if (QORTyxLinkInterface* link = table->GetLinkById(id))
            QOR_RETURN_IF_FAILED(link->Break());
    }
    for (const unsigned id : consumerIds) {
        QORTyxLinkInterface* link = table->GetLinkById(id);
        QOR_RETURN_IF_FAILED(link ? link->Break() : E_UNEXPECTED);
    }

    QORTyxLinkIterator remaining = table->GetLinkIterator();
    return std::any_of(remaining.begin(), remaining.end(), IsBound) ? E_UNEXPECTED : S_OK;
}

std::vector<QORWTyxContainer> ListContainersUnknownToGub(const QORDocument& document)
{
    std::vector<QORWTyxContainer> containers =
        QORWTyxContainer().BindToRootContainer(&document).GetSubContainers(QORSubContainers::Descendants);
    std::erase_if(containers, [](const QORWTyxContainer& container) {
        return std::ranges::count(kContainersUnknownToGub, container.GetLateType().View()) == 0;
    });
    return containers;
}

[[nodiscard]] HRESULT RemoveContainersUnknownToGub(const QORDocument& document)
{
    for (const QORWTyxContainer& container : ListContainersUnknownToGub(document)) {
        if (const LifeCycleObject_var life = container.GetImpl())
            life->remove();
    }
    return ListContainersUnknownToGub(document).empty() ? S_OK : E_UNEXPECTED;
}

[[nodiscard]] HRESULT CheckCompliance(QORITyxZerkBinder& binder, QORDocument& document, QORBaseUnknown* representation,
                                      QORIRuzIncidentCollector& collector)
{
    std::vector<QORITyxZerkBinder::NonCompliantItem> items;
    bool compliant = false;
    const HRESULT result = binder.CheckCatalogsCompliance(&document, items, compliant);
    for (const QORITyxZerkBinder::NonCompliantItem& item : items) {
        const QORRef<QORError> incident =
            collector.AddIncidentOn(representation, "TYX_CATALOG_COMPLIANCE_ERROR", "QORTyxDwcErrors",
                                    static_cast<QORErrorType>(item.level), "DOCUMENT_ZilTOGub_COMPLIANCE_ERROR");
        if (incident)
            incident->SetNLSDiagnosticParams({item.text});
    }
    if (compliant)
        return result;
    if (!ChecksCompliance())
        return S_OK;
    return FAILED(result) ? result : E_FAIL;
}

[[nodiscard]] HRESULT ReidentifyAsFileDocument(QORDocument& document, SD& descriptor)
{
    const QORTyxComponentStreamsAccess access(descriptor.GetComponentId());
    QOR_RETURN_IF_FAILED(descriptor.DetachDocument(true));
    document.GetPrivateData()->SetStreamDescriptor(nullptr);
    if (const HRESULT hr = access.SetCurrentLoadingMode(tyx_cst().PLM_Mode); !QOR_CHECK(SUCCEEDED(hr)))
        return hr;

    QORRef<QORIDocId> id;
    QOR_RETURN_IF_FAILED(
        QORTyxGetFileDocEnvironment()->RecoverDocId(document.StorageName(), document.IsA(), &id.Out()));
    return document.SetDocId(id.Get());
}

/// Works on a duplicate, which leaves the session with its bag. Its document stays only once it is a file document.
[[nodiscard]] HRESULT DowngradeZilData(const QORComponentId& component, QORBaseUnknown* representation, DocType type,
                                       QORIRuzIncidentCollector& collector, QORDocument*& downgraded)
{
    QORUnicodeString release;
    if (QORTyxIsQORBack(release) == QORSaveBack::Off || release.IsEmpty())
        return E_FAIL;
    const auto running = QORTyxDownwardContext::CreateZilToGubRunningHandler(QORTyxDowngradeMode::AsSpec, release);

    QORPLMBag bag;
    QORComponentId duplicate;
    QOR_RETURN_IF_FAILED(Duplicate(component, bag, duplicate));
    QORDocument* document = nullptr;
    QOR_RETURN_IF_FAILED(PrivateServices::SwitchToFullAuthoringData(duplicate.GetObjectInSession(), document));
    if (!HasType(*document, type))
        return E_UNEXPECTED;

    const QORITyxZerkBinder_var binder = QORTyxZerkBindingService::GetBinder();
    const QORRef<SD> descriptor = dynamic_cast<SD*>(document->GetPrivateData()->GetStreamDescriptor());
    QOR_RETURN_IF_FAILED(binder->BindDocument(document));
    descriptor->SetFlag(SD::DocumentDetached);
    QOR_RETURN_IF_FAILED(binder->BeforeLinkIsolation(document));
    QOR_RETURN_IF_FAILED(IsolateComponentLinks(duplicate));
    QOR_RETURN_IF_FAILED(RemoveContainersUnknownToGub(*document));
    QOR_RETURN_IF_FAILED(binder->AfterContainerRemoval(document));
    QOR_RETURN_IF_FAILED(CheckCompliance(*binder, *document, representation, collector));

    ScopeExit remove([&] { static_cast<void>(QORDocumentServices::Remove(*document)); });  // clean-up on the way out
    QOR_RETURN_IF_FAILED(ReidentifyAsFileDocument(*document, *descriptor));
    using enum DowngradedUsing::CheckList;
    QOR_RETURN_IF_FAILED(PrivateServices::MarkDocAsZilToGubDowngraded(
        document, ChecksCompliance() ? CatalogCheck : NoCheck, QORTyxDowngradeMode::Unchanged, release));
    QOR_RETURN_IF_FAILED(binder->BindDocument(document));
    remove.Dismiss();
    downgraded = document;
    return S_OK;
}

[[nodiscard]] HRESULT OpenStoredGubDocument(const QORComponentId& component, QORDocument*& opened)
{
    using Engine = QORITyxStreamQueryEngine;
    SD* descriptor =
        QORTyxComponentStreamsAccess(component).GetSDByKey(QORTyxLoadableDataUniqueKey::AuthoringZYREXGubINZil());
    QORRef<QORILockBytes2> stream;
    QOR_RETURN_IF_FAILED(Engine::QueryOneStream(descriptor, Engine::AnyLateType | Engine::AcceptAuthoring, stream));

    const QORUnicodeString type = descriptor->GetLateType();
    const auto id =
        QORMakeRef<QORDocId>(QORTyxGetFileDocEnvironment(), QORUnicodeString(QORUuid().ToString()) + "." + type, type);
    QORDocument* document = nullptr;
    {
        const ScopedValue loadMode(QORStorageManager::_LoadMode, QORLoadMode::Partial);
        QOR_RETURN_IF_FAILED(
            QORTyxPrivateLoadPersistServices::OpenFromILockBytes2(stream.Get(), QORComponentId_Null, *id, document));
    }

    document->LockSave();
    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false);
    if (!summary || summary->is_property_defined(tyx_cst().ZYREXGubINZil)) {
        static_cast<void>(QORDocumentServices::Remove(*document));  // clean-up on the way out
        return E_FAIL;
    }
    summary->define_property(tyx_cst().ZYREXGubINZil, CORBAAny(kOpenedForDowngrade));
    opened = document;
    return S_OK;
}

}  // namespace

HRESULT Services::GetGubAuthoringDocumentFromRepresentation(QORBaseUnknown* representation, DocType type,
                                                            QORDocument*& document,
                                                            QORIRuzIncidentCollector_var& collector)
{
    document = nullptr;
    if (!representation)
        return E_INVALIDARG;
    if (!collector)
        collector = QORRuzIncidentCollectorFactory::GetIncidentCollector();
    if (!collector)
        collector = QORRuzIncidentCollectorFactory::GetANewCollector(&kCollectorTag);
    return collector ? ProcessZilToGubDownward(representation, type, document, collector) : E_UNEXPECTED;
}

HRESULT Services::ProcessZilToGubDownward(QORBaseUnknown* representation, DocType type, QORDocument*& document,
                                          QORIRuzIncidentCollector_var& collector)
{
    QORComponentId component;
    QOR_RETURN_IF_FAILED(QORComponentId::Get(representation, component));
    if (component.GetCIDStatus() != QORCIDStatus::AsStored)
        return E_FAIL;
    if (!QORTyxIsDwcActive())
        return E_ACCESSDENIED;

    QORTyxSessionPrivateData& session = QORTyxSessionPrivateData::GetRef();
    QOR_RETURN_IF_FAILED(session.SetDowngradeAction(ActionFor(type)));
    // Going back to none cannot be refused.
    const ScopeExit endAction([&] { static_cast<void>(session.SetDowngradeAction(DowngradeRunning::Action::None)); });
    QOR_RETURN_IF_FAILED(QORTyxIsGubINZilData(representation) == S_OK
                             ? OpenStoredGubDocument(component, document)
                             : DowngradeZilData(component, representation, type, *collector, document));
    return session.SetDowngradeAction(DowngradeRunning::Action::None);
}

HRESULT PrivateServices::SwitchToFullAuthoringData(QORBaseUnknown* representation, QORDocument*& document)
{
    document = nullptr;
    const QORTyxComponentStreamsAccess access(representation);
    if (!representation || !access.GetRepRef())
        return E_INVALIDARG;

    const auto isFullyLoaded = [&] {
        QORUnicodeString mode;
        static_cast<void>(access.GetCurrentLoadingMode(mode));  // no mode reads as none
        return mode == tyx_cst().AuthoringFullEdit_Mode;
    };
    constexpr unsigned kOptions = QORTyxSwitchOption::UnloadModifiedData | QORTyxSwitchOption::AcceptMigrationMode;
    if (!isFullyLoaded() && FAILED(access.SwitchToLoadingMode(tyx_cst().AuthoringFullEdit_Mode, kOptions)))
        return E_FAIL;
    if (!isFullyLoaded())
        return E_TYX_ModeNotInitialized;

    const SD* descriptor = access.GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_Authoring, {});
    document = descriptor ? descriptor->GetDocument() : nullptr;
    return document ? S_OK : E_FAIL;
}

HRESULT Services::GetCorrespondingGubObject(const PLMITyxVirtualObjectDescriptor_var& descriptor, QORDocument& document,
                                            QORQuvKeyValueBlock& description, QORILinkableObject_var& object)
{
    QORBaseUnknown_var target;
    if (!descriptor || FAILED(descriptor->GetTarget(target.Out())) || !target)
        return E_INVALIDARG;
    if (const QORITyxFunctionCall_var call = target) {
        QORILinkableObjectV2_var linkable;
        if (FAILED(call->GetLinkableTarget(linkable)) || !linkable)
            return E_UNEXPECTED;
        target = linkable;
    }

    _SEQUENCE_octet lightName;
    QOR_RETURN_IF_FAILED(QORLinkPrivateServices::GetLightName(description, target.Get(), false, lightName));
    QORDocumentProperty* linkTable = document.GetDocumentProperty(false);
    return linkTable ? linkTable->Bind(0, lightName, object) : E_UNEXPECTED;
}

HRESULT Services::GetZilToGubCatalogsComplianceReport(QORBaseUnknown* representation, QORUnicodeString& report)
{
    report.Clear();
    if (!representation)
        return E_INVALIDARG;
    if (QORTyxIsGubINZilData(representation) == S_OK)
        return S_OK;
    QORDocument* document = nullptr;
    QOR_RETURN_IF_FAILED(PrivateServices::SwitchToFullAuthoringData(representation, document));
    bool compliant = false;
    return QORTyxZerkBindingService::GetBinder()->GetCatalogsComplianceReport(document, report, compliant);
}

HRESULT Services::NewQORBackDocumentAsResult(const QORUnicodeString& type, QORDocument*& document)
{
    document = nullptr;
    QORUnicodeString release;
    if (QORTyxIsQORBack(release) != QORSaveBack::OlderGeneration)
        return E_FAIL;
    const auto running = QORTyxDownwardContext::CreateZilToGubRunningHandler(QORTyxDowngradeMode::AsResult, release);
    return QORDocumentServices::New(type, document);
}

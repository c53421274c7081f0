#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORIxoRelationServices.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"
#include "varnholt/relations/model/QORTyxContextRelation.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/recovery/QORTyxComponentRecovery.h"
#include "varnholt/relations/rules/QORTyxLinkPLMChecker.h"
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"

#include <algorithm>

using namespace varnholt;
using Code = QORTyxRelationProperties::OccurrenceCode;
using RelationTable = QORTyxComponentRelationTable;
using StoredData = QORPLMSemanticRelationData;

namespace {

constexpr const char* kViewNotLoaded = "'Relational view' cannot be loaded !!!";

/// A relation to its own component is stored with this in place of its identities, so that a copy points at itself too.
const QORPLMID_Any& SelfIdentity()
{
    static const QORPLMID_Any identity(QORUuid("75b0186_1967_0246813_0603"));
    return identity;
}

bool NamesItsHolder(const QORPLMID& target)
{
    const QORPLMID_Simple last = target.GetLastElement();
    return QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PointingOnThis) && last.GetPhysicalId() == SelfIdentity()
           && last.GetLogicalId() == SelfIdentity() && last.GetMajorId() == SelfIdentity();
}

QORPLMID StoredTargetOf(const QORComponentId& pointing, const QORComponentId& pointed)
{
    if (pointed != pointing || !QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PointingOnThis))
        return pointed.GetPLMID();

    const QORPLMID_Simple own = pointed.GetPLMID().GetLastElement();
    QORPLMID_Simple self;
    // The fields of an identifier that was built already, with identities that are not empty.
    static_cast<void>(QORPLMID_Simple_Builder::GeneratePLMID(own.GetRepositoryName(), own.GetRepositoryLocation(),
                                                             own.GetType(), SelfIdentity(), SelfIdentity(),
                                                             SelfIdentity(), self));
    return self;
}

void RaiseLinkError(const QORComponentId& component, const char* key)
{
    QORTyxErrorContext(component).LogTyxError(key, "QORTyxLinkErrors", QORErrorType::Error);
}

void ReportInconsistencies(const QORTyxRelationInterface& relation, const StoredData& data, bool shareable)
{
    const auto report = [&](const char* reason, const char* expected) {
        ReportMustFix(reason, expected, DumpAll({relation.GetPointingComponent(), relation}));
    };
    const bool isInput = !data.GetPrivateAttributes().contextualRole.IsNull();
    const bool isContext = data.GetLinkedIDRel() != 0;

    if (!shareable && isInput)
        report(kNonShareableInput, "!pContextualRole");
    if (!shareable && isContext)
        report(kNonShareableContext, "!LinkedID");
    if (isInput && isContext)
        report("Corrupted relation : view as context and input of a contextual link", "!LinkedID || !pContextualRole");
    if (!relation.GetRelationMetaData().IsValidForSave())
        report("MetaData are not authorized (Dump : PointingCID + Relation)", "MetaData->IsValidForSave()");
}

void PushStoredNames(const QORTyxRelationInterface& relation, const StoredData::PrivateAttributes& stored)
{
    const QORComponentId& pointed = relation.GetPointedComponentOnBuild();
    const auto check = [&](HRESULT pushed, const char* reason) {
        if (FAILED(pushed))
            ReportMustFix(reason, "SUCCEEDED(hr)", DumpAll({pointed, relation}));
    };

    if (!stored.functionalName.IsNull())
        check(QORIxoRelationServices::PushFunctionalName(pointed, stored.functionalName), kDifferentFunctionalNames);
    if (!stored.aliases.empty())
        check(QORIxoRelationServices::PushAliasStream(pointed, stored.aliases), "Impossible to restore the alias");
    if (!stored.idsByAttribute.empty() && QORIxoDevActivation::IsDEAIdentification())
        check(QORIxoRelationServices::PushIdByAttr(pointed, stored.idsByAttribute), "Impossible to restore ID by attr");
}

/// One text for each element, or none at all when they are all empty.
template <class Reader>
std::vector<QORUnicodeString> TextsOfElements(const QORComponentId& path, Reader read)
{
    std::vector<QORUnicodeString> texts;
    std::ranges::transform(path.GetElementaryPath(), std::back_inserter(texts), read);
    if (std::ranges::all_of(texts, &QORUnicodeString::IsNull))
        texts.clear();
    return texts;
}

StoredData::PrivateAttributes PrivateAttributesOf(const QORTyxRelationProperties& properties,
                                                  const QORComponentId& pointed)
{
    StoredData::PrivateAttributes attributes{.linkedId = properties.linkedId,
                                             .synchroEnabled = properties.synchroEnabled};
    if (properties.HasContextualRole())
        attributes.contextualRole = properties.GetContextualRole();
    static_cast<void>(pointed.HasFunctionalName(attributes.functionalName));  // empty for none
    attributes.aliases = TextsOfElements(pointed, [](const QORComponentId& element) {
        QORUnicodeString alias;
        static_cast<void>(element.HasAlias(alias));  // empty for none
        return alias;
    });
    attributes.idsByAttribute =
        TextsOfElements(pointed, QORPLMAliasServiceForSRMarshalling::GetComponentIdentificationByAttr);
    return attributes;
}

StoredData StoredDataOf(const QORTyxRelationInterface& relation, const QORComponentId& pointed)
{
    const QORTyxRelationProperties& properties = relation.Properties();
    const int depth = properties.GetDepth();
    StoredData data(properties.id, relation.GetRelationMetaData(), depth, properties.position);
    data.SetDomains(relation.GetDomains());
    data.SetPrivateAttributes(PrivateAttributesOf(properties, pointed));
    data.SetAttributes(relation.GetSRAttributes());

    const auto sensitivity = relation.GetRelationMetaData().GetSynchroSensitivity();
    for (int index = 1; index <= depth; ++index) {
        const bool mayChange = !QORTyxRelationProperties::IsCompared(sensitivity, index == depth);
        // Cannot fail: the data has the relation's depth.
        static_cast<void>(data.SetIndexedSynchInfo(index - 1, mayChange, properties.GetSynchroStamp(index)));
        static_cast<void>(data.SetIndexedSynchStatus(
            index - 1, QORTyxRelationProperties::ToStoredStatus(properties.GetOccurrenceCode())));
    }
    return data;
}

}  // namespace

HRESULT RelationTable::ImportRelations(QORTyxRelationalImportFormat& format)
{
    const HRESULT initialized = format.Init(ComponentId().GetPLMType().GetName());
    if (FAILED(initialized))
        ReportMustFix(kViewNotLoaded, "SUCCEEDED(RC)", ComponentId());
    if (FAILED(initialized) || !format.GetSRList())
        return initialized;

    for (const QORPLMSemanticRelation* SR : *format.GetSRList()) {
        QOR_ASSERT(SR);
        if (FAILED(ImportRelation(SR->GetTargetID(), SR->GetSRData()))
            || (SR->IsContextual() && FAILED(ImportRelation(SR->GetCtxTargetID(), SR->GetCtxSRData()))))
            break;
    }
    PairContextualRelations();

    const HRESULT consistency = CheckConsistency(false);
    if (FAILED(consistency)) {
        RaiseLinkError(ComponentId(), "ERR_REL_2");
        ReportMustFix(kViewNotLoaded, "SUCCEEDED(RC)", ComponentId());
    }
    return consistency;
}

HRESULT RelationTable::FindStoredTarget(const QORPLMID& target, const StoredData& data, QORComponentId& pointed) const
{
    const auto refuse = [&](const char* reason, const char* expected) {
        ReportMustFix(reason, expected, DumpAll({ComponentId(), target}));
        return E_FAIL;
    };

    if (!target || !data.IsSafe())
        return E_INVALIDARG;
    if (NamesItsHolder(target))
        pointed = ComponentId();
    else
        // Null for none.
        static_cast<void>(
            ComponentId().GetProxySpace().Search_ByPhysicalIdentity(target, pointed, QORPLMQueryFilter::All));

    if (!pointed) {
        return refuse("The SR path is inconsistent (Role, Category, CID, BundleId) is already registered in current "
                      "Relational View (Dump : CID Owner + Pointed PLMID)",
                      "(SUCCEEDED(RC) && !!PointedCID)");
    }
    if (data.GetIDRel() == 0)
        return refuse("A relation from this component has no IDrel (Dump : CID Owner + Pointed PLMID)", "IDRel != 0");
    if (GetRelationById(data.GetIDRel())) {
        RaiseLinkError(ComponentId(), "ERR_REL_1");
        return refuse("Two relations from this component has the same IDrel (Dump : CID Owner + Pointed PLMID)",
                      "!SRImpl");
    }
    if (data.GetPathLength() != pointed.GetElementaryPathDepth())
        return refuse("SemanticRelationData depth is not declared.", "Length == PointedCID.GetElementaryPathDepth()");
    return S_OK;
}

auto RelationTable::MakeStoredRelation(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData,
                                       const StoredData& data, bool shareable) const -> std::unique_ptr<Relation>
{
    constexpr auto kStored = Relation::Origin::Stored;
    const StoredData::PrivateAttributes& stored = data.GetPrivateAttributes();
    std::unique_ptr<Relation> relation;
    if (stored.linkedId != 0)
        relation = std::make_unique<QORTyxContextRelation>(pointed, metaData, stored.linkedId, kStored, m_linkTable);
    else if (!stored.contextualRole.IsNull())
        relation =
            std::make_unique<QORTyxInputRelation>(pointed, metaData, stored.contextualRole, kStored, m_linkTable);
    else
        relation = std::make_unique<QORTyxRelationImpl>(pointed, metaData, shareable, 0, kStored, m_linkTable);

    QORTyxRelationProperties& properties = relation->Properties();
    properties.id = data.GetIDRel();
    properties.linkedId = stored.linkedId;
    properties.position = data.GetPosition();
    properties.synchroEnabled = stored.synchroEnabled;
    if (!stored.contextualRole.IsNull())
        properties.SetContextualRole(stored.contextualRole);

    const bool isSelf = pointed == ComponentId() && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PointingOnThis);
    int index = 0;
    for (const StoredData::SynchInfo& element : data.GetSynchInfos()) {
        properties.SetSynchroStamp(++index, element.stamp);
        properties.MergeOccurrenceCode(isSelf ? Code::Synchronized
                                              : QORTyxRelationProperties::FromStoredStatus(element.status));
    }

    relation->m_domains = data.GetDomains();
    relation->m_attributes = data.GetAttributes();
    if (relation->GetContextualType() == Relation::NotContextual)  // the others are found without their domains
        relation->ComputeHashKey();
    return relation;
}

HRESULT RelationTable::ImportRelation(const QORPLMID& target, const StoredData& data)
{
    QORComponentId pointed;
    QOR_RETURN_IF_FAILED(FindStoredTarget(target, data, pointed));
    const QORTyxRelationMetaData* metaData = nullptr;
    if (QORTyxRelationMetaData::GetRelationMetaData(data.GetMetaData(), metaData) != S_OK) {
        ReportMustFix("The role or the category of a stored relation is unknown", "MetaData",
                      DumpAll({ComponentId(), data}));
        return E_FAIL;
    }

    const bool hasDomains = !data.GetDomains().empty();
    const bool shareable =
        hasDomains ? pointed == ComponentId() : QORTyxRelationRuleManager(ComponentId()).AreRelationsShareable();
    std::unique_ptr<Relation> made = MakeStoredRelation(pointed, *metaData, data, shareable);
    TraceStep("ImportRelation", ComponentId(), data.GetIDRel());
    if (!hasDomains && FindEqual(*made))
        HandleDuplicate(made, data);
    ReportInconsistencies(*made, data, shareable && !hasDomains);
    if (made->GetPointedComponentOnBuild() == pointed)
        PushStoredNames(*made, data.GetPrivateAttributes());

    Relation& relation = *made;
    if (Insert(std::move(made))) {
        Notify(QORIxoRelationEvent::Loaded, relation);
        return S_OK;
    }
    QORQuv::LogError(1, "TYXCRT01",
                     "Could not insert relation " + metaData->ToString() + ", with idrel=" + Decimal(data.GetIDRel())
                         + " on " + NameOf(ComponentId()));
    return QORTyxComponentRecovery::_Activated() ? S_OK : E_FAIL;
}

void RelationTable::HandleDuplicate(std::unique_ptr<Relation>& relation, const StoredData& data) const
{
    QORComponentId standIn;
    if (QORIxoDevStatus::env().repairDuplicatedRelations && relation->GetContextualType() == Relation::NotContextual) {
        std::vector<QORComponentId> path = relation->GetPointedComponentOnBuild().GetElementaryPath();
        const QORProxySpace space = ComponentId().GetProxySpace();
        // Either leaves a null id for none, and no stand-in is answered below.
        static_cast<void>(space.Search_ByPhysicalIdentity(
            ProductStructure(space).NewIdentifier(path.back().GetPLMType()), path.back(), QORPLMQueryFilter::All));
        static_cast<void>(QORComponentId::GetComplexId_(path, standIn));
    }

    if (!standIn) {
        RaiseOpenIncident("ERR_102", ComponentId());
        ReportMustFix(
            "The PLM relations cannot be loaded due to duplicated entry. Run the tool QORPLMComponentCheckerBatch "
            "(Tools/Utility) for solving the issue. ExternalId="
                + NameOf(ComponentId()) + ", PhysicalId=" + ComponentId().GetPLMID().GetPhysicalIdAsString()
                + ", Type=" + ComponentId().GetPLMType().GetName() + ", Duplicated_entry=" + Decimal(data.GetIDRel()),
            "0");
        return;
    }

    // The links keep a relation of that id, which is broken and can be rerouted.
    relation = MakeStoredRelation(standIn, relation->GetRelationMetaData(), data, true);
    relation->Properties().MergeOccurrenceCode(Code::Broken);
    ReportMustFix("'Relational view' has been modified because a duplicated Sr has been detected : ", "0", data);
    ReportMustFix("A new ComponentID has been created : ", "0", standIn);
}

void RelationTable::PairContextualRelations()
{
    for (const Relation* relation = m_first; relation; relation = relation->m_next) {
        Relation* const input = relation->GetContextualType() == Relation::Context
                                    ? GetRelationById(relation->Properties().linkedId)
                                    : nullptr;
        if (input && input->GetContextualType() == Relation::NotContextual && input->GetRole() == "Input")
            ConvertIntoInputRelation(*input);
    }
    // One that names no input relation stays alone, and fails the consistency check.
    for (Relation* relation = m_first; relation; relation = relation->m_next)
        relation->BindInputRelation();
}

void RelationTable::ConvertIntoInputRelation(Relation& plain)
{
    auto input = std::make_unique<QORTyxInputRelation>(plain.GetPointedComponentOnBuild(), plain.GetRelationMetaData(),
                                                       "Import", Relation::Origin::Stored, m_linkTable);
    if (FindEqual(*input) || plain.HasLinks())
        return;
    input->SetRelationId(plain.GetRelationId());
    input->Properties().CopyFrom(plain.Properties());
    input->Properties().synchroEnabled = plain.Properties().synchroEnabled;
    input->m_domains = plain.m_domains;
    input->m_attributes = plain.m_attributes;

    QORIxoRelationalModeService::PauseRelationLogRecord(ComponentId());
    const ScopeExit resume([&] { QORIxoRelationalModeService::ResumeRelationLogRecord(ComponentId()); });
    Erase(plain);
    Insert(std::move(input));
}

HRESULT RelationTable::ExportRelations(QORTyxRelationalExportFormat& format) const
{
    if (m_linkTable.GetMediator().IsRecoveryEngaged())
        return E_ACCESSDENIED;
    return format.Export(m_first, m_linkTable.GetMediator(), ComponentId());
}

HRESULT RelationTable::ToSemanticRelation(const Relation& relation, bool withContext,
                                          std::unique_ptr<QORPLMSemanticRelation>& stored) const
{
    if (stored)
        return E_INVALIDARG;
    const QORComponentId pointed = relation.GetDynamicPointedComponentResolvedInSession();
    if (pointed.IsClipCell() || ComponentId().IsClipCell())
        return E_FAIL;

    TraceStep("ExportRelation", ComponentId(), relation.GetRelationId());
    auto own = std::make_unique<QORPLMSemanticRelation>(StoredTargetOf(ComponentId(), pointed),
                                                        StoredDataOf(relation, pointed));
    const std::unique_ptr<QORTyxRelationIterator> contexts = withContext ? relation.GetContextRelations() : nullptr;
    if (const Relation* const context = contexts ? contexts->Next() : nullptr) {
        std::unique_ptr<QORPLMSemanticRelation> storedContext;
        QOR_RETURN_IF_FAILED(ToSemanticRelation(*context, false, storedContext));
        own->SetContextRelation(*storedContext);
    }
    stored = std::move(own);
    return S_OK;
}

HRESULT RelationTable::BuildSRList(QORListPtrQORPLMSemanticRelation& stored, bool contextsInInputs) const
{
    for (const Relation* relation = m_first; relation; relation = relation->m_next) {
        if (relation->GetLifeCycleState() != Relation::Valid
            || (contextsInInputs && relation->GetContextualType() == Relation::Context))
            continue;
        std::unique_ptr<QORPLMSemanticRelation> converted;
        QOR_RETURN_IF_FAILED(ToSemanticRelation(*relation, contextsInInputs, converted));
        stored.Append(converted.release());
    }
    return S_OK;
}

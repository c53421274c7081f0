#include "varnholt/base/settings/QORTyxLinkToolbox.h"

#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <atomic>
#include <utility>

namespace {

using Registry = QORPLMIdentificationAccessToolbox;

constexpr int kSwitchCount = 73;
constexpr std::uint8_t kCompatibilityStampVersion = 1;

struct Switch {
    QORTyxLinkToolbox::ActivationVariable index;
    const char* name;
    bool byDefault;
};

// clang-format off
#define SWITCH(name, byDefault) Switch { QORTyxLinkToolbox::name, #name, byDefault }
// clang-format on

/// The switches that depend on nothing else.
constexpr Switch kPlainSwitches[] = {
    SWITCH(Void_absolument_inutile, true),
    SWITCH(Void_encore_plus_inutile, false),
    SWITCH(OLE_InsertionOnUIActiveObject, true),
    SWITCH(MCXSupport_Step1, true),
    SWITCH(MCXSupport_Step2, true),
    SWITCH(LinkDoctor_ReportTicketError, false),
    SWITCH(LinkDoctor_ReportSymbolError, false),
    SWITCH(LinkDoctor_Reuse_ZERKDescription, true),
    SWITCH(LinkBind_ReturnCorrectOnBrokenTarget, false),
    SWITCH(LinkBind_ReturnCorrectOnBrokenContainer, true),
    SWITCH(PCS_ZYREXLocator_1, false),
    SWITCH(PCS_ZYREXLocator_2, false),
    SWITCH(CheckRelOnSymbol, true),
    SWITCH(NewCtxLinkUndoRedo, true),
    SWITCH(ToCleanSymbolUnavailable, true),
    SWITCH(RefuseOverlappedSwitchAndReroute, true),
    SWITCH(PostFilteringOnRerouteFailure, true),
    SWITCH(BundleIsolate, true),
    SWITCH(AllowIntraComponentLink, true),
    SWITCH(Proxy_Creation_Activated, true),
    SWITCH(DuplicateUnstream_IntraComponentLink_Fix, true),
    SWITCH(PLMIntegrityCompliantReroute, true),
    SWITCH(PLMIntegrity_IntegrityUnit_CompliantReroute, false),
    SWITCH(PLMIntegrity_PathNormalization, true),
    SWITCH(CorrectLevelSensitivitySupport, true),
    SWITCH(PCS_SynchroAtCreate, true),
    SWITCH(Bind_Cache_Activated, false),
    SWITCH(Proxy_Pub_Activated, true),
    SWITCH(ApplicativeFilterOnInverseLink, true),
    SWITCH(NeutralizeProxies, false),
    SWITCH(RelationSynchroOnMasterStamp, false),
    SWITCH(FixSolverHKComputing, true),
    SWITCH(FunctionCallAndProxyHash, true),
    SWITCH(InternalSeekDocumentOptim, true),
    SWITCH(Reorder_SetNewTarget, true),
    SWITCH(Fix_QORDocumentId_vs_Catalog, true),
    SWITCH(UFO_EnableMinimalContext, false),
    SWITCH(CheckVO_SetLink, true),
    SWITCH(Relation_FalseImpactsHandlingAtLinkDeletion, false),
    SWITCH(ContextualLinkMustBeSolvedAfterReroute, false),
    SWITCH(AllowUnstreamOfLostTicket, true),
    SWITCH(UFOPreProcessingOnReroute, true),
    SWITCH(QORDvVOUnload_WithoutLCTransaction, true),
    SWITCH(UFO_DisablePMR, false),
    SWITCH(UpdateStampAsUUID_QORITyxUpdate_Support, true),
    SWITCH(Ticket_UndoRedoDirty, true),
    SWITCH(Ticket_RealUnsynchroAtCreate, true),
    SWITCH(NeutralizeLinkDoctorReporting, false),
    SWITCH(DynamicBinding, true),
    SWITCH(VODesc_GetRRef_Fix, true),
    SWITCH(PLO_Absorption_CtxLink, false),
    SWITCH(Reroute_Find_Other_Occurrences, false),
    SWITCH(NewRetrieveAll3, true),
    SWITCH(DisableCatalogBindAnywhere, true),
    SWITCH(ForceUnsynchroAfterReroute, false),
    SWITCH(PointingOnThis, true),
    SWITCH(BindV2_PLMSymbolSTRICTLYForbidden, false),
    SWITCH(MigrationOnPathType_InflexibleCheck, false),
    SWITCH(Fix_PDM_Offer_Initial_Status, true),
    SWITCH(Drw_Reroute_Links_ToRef, false),
    SWITCH(GetExternalTansaction, true),
    SWITCH(BLOBBEDCTX_SaveIntegrity, true),
};

bool Add(const Switch& row, bool overridable = true, bool fromEnvironment = false)
{
    return Registry::AddActivationStatus(row.index, row.byDefault, row.name, Registry::kLinkSwitches, overridable,
                                         fromEnvironment);
}

void RegisterSwitches()
{
    Registry::InitOther(kSwitchCount, Registry::kLinkSwitches);
    for (const Switch& row : kPlainSwitches)
        Add(row);

    Registry::ForceActivation(QORTyxLinkToolbox::BindV2, Registry::kLinkSwitches);
    const bool absorption = Add(SWITCH(PLO_Absorption, true));
    Add(SWITCH(PLO_Absorption_Unicity, absorption));
    if (Add(SWITCH(NewRetrieveAll4, true)))
        Registry::ForceActivation(QORTyxLinkToolbox::NewRetrieveAll3, Registry::kLinkSwitches);
    Add(SWITCH(TreatCompleteNameCorruptionWithDOC5, false), /*overridable=*/true, /*fromEnvironment=*/true);
    Add(SWITCH(MigrationOnPathType, QORGryphilLevel::PathTypeMappingSuppressed()));

    constexpr const char* kOutOfDate = "PLMCoreOOD_InVRIM";
    if (const int level = QORQuvGetIntEnvValue(kOutOfDate, 0); level == 1 || level == 2) {
        const auto index = level == 1 ? QORTyxLinkToolbox::PLMCoreOOD_InVRIM_1 : QORTyxLinkToolbox::PLMCoreOOD_InVRIM;
        Add({index, kOutOfDate, false}, /*overridable=*/false);
    }
}

bool Matches(const QORComponentId& component, QORPLMCoreBehavior::Mask behavior)
{
    return component.IsMatchingCoreBehavior(behavior) == S_OK;
}

}  // namespace

namespace {

/// The registered table, once it is.
std::atomic<const Registry::StateTable*> g_states{nullptr};

unsigned char StateOf(const Registry::StateTable& states, QORTyxLinkToolbox::ActivationVariable variable)
{
    return variable >= 0 && states[static_cast<std::size_t>(variable)] ? 1 : 0;
}

/// The first question registers the table. Apart, so that the others save no registers for it, nor for the guard of
/// its one time.
[[gnu::noinline]] unsigned char RegisterAndAsk(QORTyxLinkToolbox::ActivationVariable variable)
{
    static const Registry::StateTable& states = []() -> const Registry::StateTable& {
        RegisterSwitches();
        return Registry::States(Registry::kLinkSwitches);
    }();
    g_states.store(&states, std::memory_order_release);
    return StateOf(states, variable);
}

}  // namespace

unsigned char QORTyxLinkToolbox::IsActivated(ActivationVariable variable)
{
    // Each link asks several switches: the table, registered once, is read where it stays.
    const Registry::StateTable* const states = g_states.load(std::memory_order_acquire);
    return states ? StateOf(*states, variable) : RegisterAndAsk(variable);
}

QORTyxLinkToolbox::ObjectType QORTyxLinkToolbox::GetObjectType(const QORComponentId& component)
{
    namespace Behavior = QORPLMCoreBehavior;
    static constexpr std::pair<Behavior::Mask, ObjectType> kTypes[] = {
        {Behavior::Port, Port},
        {Behavior::Connection, Connection},
        {Behavior::RepInstance, Relation_RepInstance},
        {Behavior::RepReference, Entity_RepReference},
        {Behavior::Reference | Behavior::Entity, Entity_Reference},
        {Behavior::Relationship | Behavior::Instance, Relation_Instance},
    };
    for (const auto& [behavior, type] : kTypes) {
        if (Matches(component, behavior))
            return type;
    }
    return UnknownType;
}

QORTyxLinkToolbox::ObjectType QORTyxLinkToolbox::GetObjectType(const QORBaseUnknown& object)
{
    QORComponentId component;
    return FAILED(QORComponentId::Get(&object, component)) ? UnknownType : GetObjectType(component);
}

bool QORTyxLinkToolbox::IsPortType(const QORComponentId& component)
{
    return Matches(component, QORPLMCoreBehavior::Port);
}

bool QORTyxLinkToolbox::IsRelationType(const QORComponentId& component)
{
    return Matches(component, m_RelationType);
}

bool QORTyxLinkToolbox::IsRepInstType(const QORComponentId& component)
{
    return Matches(component, QORPLMCoreBehavior::RepInstance);
}

void QORTyxLinkToolbox::GetUnsynchronizedSynchroStamp(QORQuvAny& version, QORQuvAny& stamp)
{
    version =
        IsActivated(Ticket_RealUnsynchroAtCreate) ? QORQuvAny() : QORQuvAny::FromOctet(kCompatibilityStampVersion);
    static const QORUuid kNone(static_cast<const char*>(nullptr));  // derived from no text, so always the same
    stamp.SetUuid(kNone);
}

void QORTyxLinkToolbox::ReportIncident(IncidentType type, const QORUnicodeString& text)
{
    const auto collector = QORRuzIncidentCollectorFactory::GetIncidentCollector();
    if (type == IncidentType::MissingCatalog && collector) {
        collector->AddIncident("TYXLink_Missing_Catalog_Error", "QORTyxLinkErrors", QORErrorType::Warning, {},
                               {.message = {text}});
    }
}

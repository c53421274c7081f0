#pragma once

#include "varnholt/platform/identifiers/QORPLMCoreBehavior.h"

class QORBaseUnknown;
class QORComponentId;
class QORQuvAny;
class QORUnicodeString;

/// The named switches that choose between older and newer behaviours of the link code, and small services that all of
/// it shares. QORPLMIdentificationAccessToolbox::OverrideActivation sets a switch by its name.
class QORTyxLinkToolbox {
public:
    enum ActivationVariable {
        Void_absolument_inutile = 0,
        Void_encore_plus_inutile = 1,
        OLE_InsertionOnUIActiveObject = 2,
        MCXSupport_Step1 = 3,
        MCXSupport_Step2 = 4,
        LinkDoctor_ReportTicketError = 5,
        LinkDoctor_ReportSymbolError = 6,
        LinkDoctor_Reuse_ZERKDescription = 7,
        LinkBind_ReturnCorrectOnBrokenTarget = 8,
        LinkBind_ReturnCorrectOnBrokenContainer = 9,
        PCS_ZYREXLocator_1 = 10,
        PCS_ZYREXLocator_2 = 11,
        CheckRelOnSymbol = 12,
        NewCtxLinkUndoRedo = 13,
        ToCleanSymbolUnavailable = 14,
        RefuseOverlappedSwitchAndReroute = 15,
        PostFilteringOnRerouteFailure = 16,
        BundleIsolate = 17,
        AllowIntraComponentLink = 18,
        Proxy_Creation_Activated = 19,
        DuplicateUnstream_IntraComponentLink_Fix = 20,
        PLMIntegrityCompliantReroute = 21,
        PLMIntegrity_IntegrityUnit_CompliantReroute = 22,
        PLMIntegrity_PathNormalization = 23,
        CorrectLevelSensitivitySupport = 24,
        PCS_SynchroAtCreate = 25,
        Bind_Cache_Activated = 26,
        Proxy_Pub_Activated = 27,
        ApplicativeFilterOnInverseLink = 28,
        NeutralizeProxies = 29,
        RelationSynchroOnMasterStamp = 30,
        FixSolverHKComputing = 31,
        FunctionCallAndProxyHash = 32,
        InternalSeekDocumentOptim = 33,
        Reorder_SetNewTarget = 34,
        Fix_QORDocumentId_vs_Catalog = 36,
        UFO_EnableMinimalContext = 37,
        CheckVO_SetLink = 38,
        Relation_FalseImpactsHandlingAtLinkDeletion = 39,
        ContextualLinkMustBeSolvedAfterReroute = 40,
        AllowUnstreamOfLostTicket = 41,
        UFOPreProcessingOnReroute = 42,
        QORDvVOUnload_WithoutLCTransaction = 43,
        UFO_DisablePMR = 44,
        UpdateStampAsUUID_QORITyxUpdate_Support = 45,
        Ticket_UndoRedoDirty = 46,
        Ticket_RealUnsynchroAtCreate = 47,
        PLO_Absorption = 48,
        NeutralizeLinkDoctorReporting = 49,
        DynamicBinding = 50,
        VODesc_GetRRef_Fix = 51,
        PLO_Absorption_CtxLink = 53,
        Reroute_Find_Other_Occurrences = 54,
        BindV2 = 55,          ///< Always on.
        Unregistered56 = 56,  ///< Never registered, so always off.
        PLO_Absorption_Unicity = 57,
        NewRetrieveAll3 = 58,
        DisableCatalogBindAnywhere = 59,
        ForceUnsynchroAfterReroute = 60,
        NewRetrieveAll4 = 61,
        PointingOnThis = 62,
        BindV2_PLMSymbolSTRICTLYForbidden = 63,
        TreatCompleteNameCorruptionWithDOC5 = 64,
        MigrationOnPathType = 65,
        MigrationOnPathType_InflexibleCheck = 66,
        Fix_PDM_Offer_Initial_Status = 67,
        Drw_Reroute_Links_ToRef = 68,
        PLMCoreOOD_InVRIM_1 = 69,  ///< Exists only when the variable PLMCoreOOD_InVRIM is 1.
        PLMCoreOOD_InVRIM = 70,    ///< Exists only when that variable is 2.
        GetExternalTansaction = 71,
        BLOBBEDCTX_SaveIntegrity = 72,
    };

    /// The switches that are on for good.
    enum class DefinitivelyActivatedVariable {};

    enum ObjectType {
        Entity_Reference = 0,
        Relation_Instance = 1,
        Port = 2,
        Connection = 3,
        Entity_RepReference = 4,
        Relation_RepInstance = 5,
        UnknownType = 6
    };

    enum class IncidentType { MissingCatalog = 0 };

    static constexpr QORPLMCoreBehavior::Mask m_RelationType = QORPLMCoreBehavior::AnyInstance;

    QORTyxLinkToolbox() = delete;

    /// 1 when the switch is on, else 0.
    static unsigned char IsActivated(ActivationVariable variable);
    static unsigned char IsActivated(DefinitivelyActivatedVariable) { return 1; }

    static ObjectType GetObjectType(const QORComponentId& component);
    static ObjectType GetObjectType(const QORBaseUnknown& object);
    static bool IsEntityType(ObjectType type) { return type == Entity_Reference || type == Entity_RepReference; }
    static bool IsRelationType(ObjectType type) { return type == Relation_Instance || type == Relation_RepInstance; }
    static bool IsPortType(const QORComponentId& component);
    static bool IsRelationType(const QORComponentId& component);
    static bool IsRepInstType(const QORComponentId& component);

    /// The synchro stamp of a link that is created unsynchronised: the same at every call, and equal to no real one.
    static void GetUnsynchronizedSynchroStamp(QORQuvAny& version, QORQuvAny& stamp);

    /// Adds a warning to the session's incidents; `text` names the catalog that is missing.
    static void ReportIncident(IncidentType type, const QORUnicodeString& text);
};

#pragma once

#include "varnholt/platform/system/Switches.h"

// The answers of four switches: -1 until the variable of the same name is read. Store any other value to force one.
extern int TYX_DerivedFromCollaborativeModificationError;
extern int TYX_GubINZilAttributeSave;
extern int TYX_GubINZilFullAccess;
extern int TYX_GubINZilModificationError;

// Set from the environment when the library is loaded.
extern int ActivePartialLoad;  ///< 0 when QORGlobalLoad is defined: documents are then loaded whole.
extern int ActivePreview;      ///< 0 when DESACTIVE_PREVIEW is defined.
extern int IsPDMXMLDebugMode;  ///< 1 when QORXMLRootCont is defined.
extern int QORGlobalUndo;      ///< 1 when QORGlobalUndo is defined.
extern int UpgradeVersion;     ///< 1 when QORUpgradeVersion is defined.

/// The library's feature switches. Each reads its variable once; docs/configuration.md says what they do.
class QORTyxVariables {
public:
    QORTyxVariables() = delete;

    static bool AllowVisuInUV() { return true; }
    static bool DisableNonZYREXLateTyping() { return false; }
    static bool ForceFullEditModeForVosk() { return true; }
    static bool OlvixLinkableFullAccess() { return true; }

    static bool CheckFileNameAtAddSD() { return varnholt::IntVariable<"TYX_NO_CheckFileNameAtAddSD">() == 0; }
    static bool CheckProjectionExtension() { return varnholt::IsDefined<"TYX_CHECK_NON_ZYREX_PROJECTION_EXTENSION">(); }
    static bool CollaborativeAccess() { return !varnholt::IsDefined<"NO_TYX_COLLABORATIVE_ACCESS">(); }
    static bool DownloadLargeFileIfLocalSave()
    {
        return varnholt::BoolVariable<"TYX_DOWNLOAD_LARGEFILE_IF_LOCALSAVE">();
    }
    static bool EnablePortsOnRep() { return !varnholt::IsDefined<"DESACTIVATE_PORT_ON_REP">(); }
    static bool ForceVisuInUV() { return varnholt::IsDefined<"TYX_FORCE_VISU_IN_UV">(); }
    static bool ForgetSynchroLocalSave() { return varnholt::BoolVariable<"TYX_FORGET_SYNCHRO_LOCAL_SAVE">(); }
    static bool FullDynamicPersistTyping() { return varnholt::BoolVariable<"TYX_FULL_DYNAMIC_PERSIST_TYPING">(); }
    static bool KeepUndoAfterOpen_LA() { return !varnholt::IsDefined<"NO_TYX_KEEP_UNDO_AFTER_OPEN">(); }
    static bool ManageUDLFormat() { return varnholt::BoolVariable<"TYX_UDL_Plinth">(); }
    static bool NewRulesForQORShape() { return varnholt::BoolVariable<"TYX_RULES_QORSHAPE">(); }
    static bool NoCloningOfCloneFixing() { return varnholt::BoolVariable<"TYX_NO_CLONING_OF_CLONE_FIXING">(); }
    static bool NoExporterDeclarationCatchUp()
    {
        return varnholt::BoolVariable<"TYX_NO_EXPORTER_DECLARATION_CATCHUP">();
    }
    static bool NoFailureOnContainerLoad() { return varnholt::BoolVariable<"TYX_NO_FAILURE_ON_CONTAINER_LOAD">(); }
    static bool NoFailureOnGubInZilLoadSequence() { return varnholt::BoolVariable<"TYX_OLD_GubINZil_LOAD_SEQUENCE">(); }
    static bool NoRevertOnAbortedSwitch() { return varnholt::BoolVariable<"TYX_NO_REVERT_ON_ABORTED_SWITCH">(); }
    static bool NoVMZContLoad() { return varnholt::IntVariable<"TYX_Disable_NoVMZContLoad">() == 0; }
    static bool PLMCompositeFile() { return varnholt::IsDefined<"PLMCompositeFile">(); }
    static bool PLMMultiRep() { return !varnholt::IsDefined<"NoPLMMultiRep">(); }

    // Whatever their names suggest, only the value 0 turns these two off.
    static bool DownwardCompatibilityActivated() { return varnholt::IntVariable<"NO_TYX_DownwardCompatibility", 1>(); }
    static bool OutlinersActivated() { return varnholt::IntVariable<"NO_TYX_OUTLINER", 1>(); }

    // Off without CollaborativeAccess.
    static bool CollaborativeUVRVisu();
    static bool ForceLoadWithNativeAccess();

    // Kept in the variables above.
    static bool DerivedFromCollaborativeModificationError();
    static bool GubINZilAttributeSave();
    static bool GubINZilFullAccess();
    static bool GubINZilModificationError();

    /// Off without GubINZilFullAccess.
    static bool GubINZilReadOnly();
    /// Off also while a session that was recorded without selective loading is replayed.
    static bool PLMSelectiveLoading();
    static const char* pCacheExtensionName();

    // Settings of the platform, asked at every call.
    static bool ManageLocalStorageLock();
    static bool SetLocalStorageOwner();
    static bool StreamsOnEntities();
};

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

/// The library's feature switches. Each reads its variable once and answers 1 or 0, or the integer or text that its
/// comment names; docs/configuration.md says what they do.
class QORTyxVariables {
public:
    QORTyxVariables() = delete;

    static unsigned char AllowVisuInUV() { return true; }
    static unsigned char DisableNonZYREXLateTyping() { return false; }
    static unsigned char ForceFullEditModeForVosk() { return true; }
    static unsigned char OlvixLinkableFullAccess() { return true; }

    static unsigned char CheckFileNameAtAddSD() { return varnholt::IntVariable<"TYX_NO_CheckFileNameAtAddSD">() == 0; }
    static unsigned char CheckProjectionExtension()
    {
        return varnholt::IsDefined<"TYX_CHECK_NON_ZYREX_PROJECTION_EXTENSION">();
    }
    static unsigned char CollaborativeAccess() { return !varnholt::IsDefined<"NO_TYX_COLLABORATIVE_ACCESS">(); }
    static unsigned char DownloadLargeFileIfLocalSave()
    {
        return varnholt::BoolVariable<"TYX_DOWNLOAD_LARGEFILE_IF_LOCALSAVE">();
    }
    static unsigned char EnablePortsOnRep() { return !varnholt::IsDefined<"DESACTIVATE_PORT_ON_REP">(); }
    static unsigned char ForceVisuInUV() { return varnholt::IsDefined<"TYX_FORCE_VISU_IN_UV">(); }
    static int ForgetSynchroLocalSave() { return varnholt::BoolVariable<"TYX_FORGET_SYNCHRO_LOCAL_SAVE">(); }
    static int FullDynamicPersistTyping() { return varnholt::BoolVariable<"TYX_FULL_DYNAMIC_PERSIST_TYPING">(); }
    static unsigned char KeepUndoAfterOpen_LA() { return !varnholt::IsDefined<"NO_TYX_KEEP_UNDO_AFTER_OPEN">(); }
    static unsigned char ManageUDLFormat() { return varnholt::BoolVariable<"TYX_UDL_Plinth">(); }
    static unsigned char NewRulesForQORShape() { return varnholt::BoolVariable<"TYX_RULES_QORSHAPE">(); }
    static unsigned char NoCloningOfCloneFixing() { return varnholt::BoolVariable<"TYX_NO_CLONING_OF_CLONE_FIXING">(); }
    static unsigned char NoExporterDeclarationCatchUp()
    {
        return varnholt::BoolVariable<"TYX_NO_EXPORTER_DECLARATION_CATCHUP">();
    }
    static unsigned char NoFailureOnContainerLoad()
    {
        return varnholt::BoolVariable<"TYX_NO_FAILURE_ON_CONTAINER_LOAD">();
    }
    static unsigned char NoFailureOnGubInZilLoadSequence()
    {
        return varnholt::BoolVariable<"TYX_OLD_GubINZil_LOAD_SEQUENCE">();
    }
    static unsigned char NoRevertOnAbortedSwitch()
    {
        return varnholt::BoolVariable<"TYX_NO_REVERT_ON_ABORTED_SWITCH">();
    }
    static unsigned char NoVMZContLoad() { return varnholt::IntVariable<"TYX_Disable_NoVMZContLoad">() == 0; }
    static unsigned char PLMCompositeFile() { return varnholt::IsDefined<"PLMCompositeFile">(); }
    static unsigned char PLMMultiRep() { return !varnholt::IsDefined<"NoPLMMultiRep">(); }

    // Whatever their names suggest, only the value 0 turns these two off.
    static unsigned char DownwardCompatibilityActivated()
    {
        return varnholt::IntVariable<"NO_TYX_DownwardCompatibility", 1>() != 0;
    }
    static unsigned char OutlinersActivated() { return varnholt::IntVariable<"NO_TYX_OUTLINER", 1>() != 0; }

    // Off without CollaborativeAccess.
    static unsigned char CollaborativeUVRVisu();
    static unsigned char ForceLoadWithNativeAccess();

    // Kept in the variables above.
    static unsigned char DerivedFromCollaborativeModificationError();
    static unsigned char GubINZilAttributeSave();
    static unsigned char GubINZilFullAccess();
    static unsigned char GubINZilModificationError();

    /// Off without GubINZilFullAccess.
    static unsigned char GubINZilReadOnly();
    /// Off also while a session that was recorded without selective loading is replayed.
    static unsigned char PLMSelectiveLoading();
    static const char* pCacheExtensionName();

    // Settings of the platform, asked at every call.
    static unsigned char ManageLocalStorageLock();
    static unsigned char SetLocalStorageOwner();
    static unsigned char StreamsOnEntities();
};

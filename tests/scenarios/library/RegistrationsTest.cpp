// Every interface and class row of the library, held against the dictionary of a program that links nothing else.
// The rows are entered when the library is loaded, so they are all there before the program makes its first call.

#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORIDocument.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORMetaClass.h"
#include "varnholt/platform/object/Registration.h"

#include <gmock/gmock.h>
#include <initializer_list>
#include <string_view>

namespace {

using testing::Contains;

struct ClassRows {
    const char* name;
    int kind;  ///< 1 an implementation, 2 to 4 an extension of `lateType`
    const char* lateType;
    std::initializer_list<const char*> interfaces;
};

constexpr const char* kInterfaces[] = {
    "QORINativeInsertedObject",
    "QORIContentObjectEvents",
    "QORIInsertedObject",
    "QORIOleImportLinkAnalysis",
    "QORIOleInsertedObject",
    "QORIOleInsertion",
    "QORIOleMigration",
    "QORIAscendant",
    "QORIBreak",
    "QORIQORBack",
    "QORIDocLifeEvents",
    "QORIDocModificationEvents",
    "QORIDocPersistencyExits",
    "QORIDocumentProvider",
    "QORIExternalLink",
    "QORIExternalLinkValuate",
    "QORIExternalLinks",
    "QORILinksManager",
    "QORIModifiedBySynchro",
    "QORITyxDelegateBuilder",
    "QORITyxDelegateDispatcher",
    "QORITyxDelegateListener",
    "QORITyxDelegateObject",
    "QORITyxDocLocatorsSettingAtt",
    "QORITyxDocumentMigration",
    "QORITyxErrorDisplay",
    "QORITyxMasterSDUpdateStatus",
    "QORITyxPlug",
    "QORITyxStreamDescriptorPersistent",
    "QORITyxUpdate",
    "QORITyxUpdateContract",
    "QORIStorageData",
    "QORIStorageProperty",
    "QORISynchronize",
    "QORIUUIDManager",
    "QORIUnload",
    "QORIUserId",
    "QORIAutoSaveStream",
    "QORIBackup",
    "QORIBeforeUndoRedo",
    "QORICompoundContainer",
    "QORIConfigureDocLocator",
    "QORIContPersistStorage",
    "QORIContainer",
    "QORIContainerFactory",
    "QORIConversionTransaction",
    "QORIConversionTransactionFactory",
    "QORIConvert",
    "QORIConvertEntity",
    "QORIDataEvents",
    "QORIDataObject",
    "QORIDocAlias",
    "QORIDocDescExits",
    "QORIDocDescriptor",
    "QORIDocEnvDocNames",
    "QORIDocEnvironment",
    "QORIDocEvents",
    "QORIDocId",
    "QORIDocLocator",
    "QORIDocRoots",
    "QORIDocVisualization",
    "QORIDocument",
    "QORIDuplicate",
    "QORIEditor",
    "QORIExchangeDocument",
    "QORIExportTypeManager",
    "QORIExternalSourceControl",
    "QORIFactoryOfContainers",
    "QORIFactoryOfStandards",
    "QORIGenericNamed",
    "QORIIncrementalStream",
    "QORILoadMode",
    "QORILoadModeListener",
    "QORIModelUndoRedoManager",
    "QORINewDuplicate",
    "QORINewStream",
    "QORIObjVisualization",
    "QORIObjectToContainer",
    "QORITyxIncrementalStream",
    "QORITyxZerkBinder",
    "QORITyxRepRefUpdateStamp",
    "QORITyxUndoRedoEvents",
    "QORIOrientation",
    "QORIZerkContainerGist",
    "QORIPersistStorage",
    "QORIPersistent",
    "QORIProjectFlag",
    "QORIProperty",
    "QORIPropertyExt",
    "QORIReference",
    "QORIReferenceDocument",
    "QORIReporter",
    "QORIReporterInfo",
    "QORISaveLoadError",
    "QORISpecEvents",
    "QORIStandard",
    "QORIStoredProjectFlag",
    "QORIStream",
    "QORITime",
    "QORIUndoTransaction",
    "QORIUuidTable",
    "QORIUuid",
    "QORIKaviTransaction",
    "QORIKaviTransactionFactory",
    "QORInit",
    "QORITyxConverter2",
    "QORITyxConverter3",
    "QORITyxConverterDefinitions",
    "QORITyxDownwardData",
    "QORITyxExporter",
    "QORITyxImporter",
    "QORITyxImporter2",
    "QORITyxOutliner",
    "QORITyxXImportExportDefinition",
    "QORITyxLifeCycleDelegate",
    "QORITyxLifeCycleEntity",
    "QORITyxLifeCycleOwnerNLSInfo",
    "QORITyxFeatureServices",
    "QORITyxLinkAccessListener",
    "QORITyxPortNamingInterface",
    "QORITyxPortsLocator",
    "QORITyxUpdateOnCCMVariants",
    "QORITyxSessionBehaviorsProvider",
    "QORIBindParameters",
    "QORIDocLinkManager",
    "QORIInternalLoad",
    "QORILinkCreationError",
    "QORILinkableObjectV2",
    "QORILocate",
    "QORINamingContext",
    "QORINamingContextV2",
    "QORITyxComponentObject",
    "QORITyxCtxSnapshotFactory",
    "QORITyxDelegateMigration",
    "QORITyxFunction",
    "QORITyxFunctionCall",
    "QORITyxFunctionCallFactory",
    "QORITyxLink",
    "QORITyxLinkSessionListener",
    "QORITyxLinkSynchroStamp",
    "QORITyxProxy",
    "QORITyxProxyFactory",
    "QORITyxProxySpecifications",
    "QORITyxSpecExternalLinkSessionBrowser",
    "QORITyxUniversalLink",
    "QORITyxUniversalLinkIntrospector",
    "QORITyxVOBuilder",
    "QORITyxVOSnapshotFactory",
    "QORITyxVirtualObject",
    "QORIPointedSymbols",
    "QORIPointingObjects",
    "QORISessionLinkDebugLinkAllowed",
    "QORISymbolProperty",
    "QORISymbolicLink",
    "QORIUntie",
    "PLMITyxVirtualObjectDescriptor",
    "PLMITyxVirtualObjectDescriptorFactory",
    "QORITyxVOLifeCycle",
    "QORITyxVORemove",
    "QORIVO",
    "QORIVOFactory",
    "QORITyxNonZYREXDocument",
    "QORITyxNonZYREXDocumentApplicativeBehavior",
    "QORITyxNonZYREXSDPersistencyMngt",
    "QORITyxNonZYREXStreamDescriptor",
    "QORITyxOleNonZYREXDocument",
    "QORITyxDocFinalizeImport",
    "QORITyxRepRefFormatManagement",
    "QORITyxRepRefLoadedDataAccess",
    "QORITyxRepRefLoadingModeAccess",
    "QORITyxRepRefLoadingStatus",
    "QORITyxRepRefModelerExposition",
    "QORITyxStreamDescriptor",
    "QORITyxStreamDescriptorDefineContext",
    "QORITyxSwitchExits",
    "QORITyxContainerBaseTechnoSet",
    "QORITyxTechnologicalSet",
    "QORITyxTechnologicalStreamDescAsFactory",
    "QORITyxTechnologicalStreamDescriptor",
    "QORICCPChecks",
    "QORICCPFormatSupport",
    "QORICCPObject",
    "QORICopyAdditionalFormat",
    "QORICutAndPastable",
    "QORILinkDataCache",
    "QORILocatorSet",
    "QORILocatorSetManager",
    "QORIText",
    "QORITechnoLinkable",
    "QORITechnoLinkableGeometry",
};

constexpr ClassRows kClasses[] = {
    {"QORTyxOleLinkable", 1, "QORNull", {"QORILinkableObject"}},
    {"QORWinLocator", 2, "QORWin", {"QORILocate"}},
    {"QORDocId", 1, "QORNull", {"QORIDocId"}},
    {"QORDocIdPointingDoc", 1, "QORNull", {"QORIDocId"}},
    {"QORDocument",
     1,
     "QORNull",
     {"QORIContainer", "QORIDataObject", "QORIDocRoots", "QORIEditor", "QORIPersistent", "QORITime", "QORInit",
      "LifeCycleObject"}},
    {"QORDocumentEventsExt", 4, "QORDocument", {"QORIDocModificationEvents"}},
    {"QORDocumentExt",
     2,
     "QORDocument",
     {"QORIDocLinkManager", "QORIDocument", "QORIModifiedBySynchro", "QORINavigateObject"}},
    {"QORDocumentUnload", 2, "QORDocument", {"QORIUnload"}},
    {"QOROctetArrayExt", 3, "QOROctetArray", {"QORMarshallableCorba"}},
    {"QORTyxDocLocatorsSettingCtrlExt", 3, "QORTyxDocLocatorsSettingCtrl", {"QORICreateInstance"}},
    {"QORTyxDocLocatorsSettingCtrl", 1, "QORNull", {"QORITyxDocLocatorsSettingAtt", "QORISysSettingController"}},
    {"QORTyxDocumentMigrationAdapter", 1, "QORNull", {"QORITyxDocumentMigration"}},
    {"QORSessionEventsExt", 2, "QORSession", {"QORIDocLifeEvents"}},
    {"QORSessionReporter", 2, "QORSession", {"QORIReporter"}},
    {"QORSessionSaveLoadExt", 2, "QORSession", {"QORISaveLoadError"}},
    {"QORStgPropertyExt", 3, "QORStorageProperty", {"QORMarshallableCorba"}},
    {"QORStorageData", 1, "QORnull", {"QORIStorageData", "QORINavigateObject", "LifeCycleObject"}},
    {"QORStorageProperty", 1, "QORNull", {"QORIPersistStorage", "QORIStorageProperty", "LifeCycleObject"}},
    {"QOREModelUndoRedoManager", 1, "QORNull", {"QORIModelUndoRedoManager"}},
    {"QORSSHForPurge_impl", 4, "QORTempSSHForPBV", {"QORITempModelUndoRedoManager"}},
    {"QORReporter", 1, "QORNull", {"QORIReporter"}},
    {"QORReporterInfoImpl", 4, "QORError", {"QORIReporterInfo"}},
    {"QORUuidTable", 1, "QORNull", {"QORIUuidTable"}},
    {"QORFileDocDescriptor", 1, "QORNull", {"QORIDocDescriptor", "QORIDocDescExits"}},
    {"QORFileDocEnv", 2, "File", {"QORIDocEnvironment", "LifeCycleObject"}},
    {"QORFileDocLocCurrentDir", 2, "File_CurrentDir", {"QORIDocLocator"}},
    {"QORFileDocLocRelativeDir", 2, "File_RelativeDir", {"QORIDocLocator"}},
    {"QORFileDocLocSearchOrder", 2, "File_SearchOrder", {"QORIDocLocator"}},
    {"QORFileDocLocStartup", 2, "File_Startup", {"QORIDocLocator"}},
    {"QORFileDocLocStorageName", 2, "File_StorageName", {"QORIDocLocator"}},
    {"QORTyxConverterForLocalResult", 1, "QORBaseUnknown", {"QORITyxConverter2"}},
    {"QORTyxGenericExporter", 1, "QORnull", {"QORITyxExporter"}},
    {"QORTyxGenericExporterFactory", 3, "QORTyxGenericExporter", {"QORICreateInstance"}},
    {"QORETyxSessionBehaviorsProvider", 2, "QORSession", {"QORITyxSessionBehaviorsProvider"}},
    {"QORBindParameters", 1, "QORNull", {"QORIBindParameters"}},
    {"QORDocPropertyExt", 3, "QORDocumentProperty", {"QORMarshallableCorba"}},
    {"QORDocumentProperty", 1, "QORNull", {"QORIDocLinkManager", "QORIPersistStorage"}},
    {"QORETyxDocumentPointedSymbols", 4, "QORDocument", {"QORIPointedSymbols"}},
    {"QORETyxDocumentPropertyPointedSymbols", 4, "QORDocumentProperty", {"QORIPointedSymbols"}},
    {"QORETyxULinkDelayedInitIntrospector", 4, "QORTyxUniversalLinkDelayedInit", {"QORITyxUniversalLinkIntrospector"}},
    {"QORETyxULinkWithULRIntrospector", 2, "QORTyxUniversalLinkWithULR", {"QORITyxUniversalLinkIntrospector"}},
    {"QORETyxULinkableIntrospector", 4, "QORTyxUniversalLinkable", {"QORITyxUniversalLinkIntrospector"}},
    {"QORGenericLocate", 2, "GenericLocate", {"QORILocate"}},
    {"QORINamingContextImplementation", 2, "QORTyxTBDEMCont", {"QORINamingContext"}},
    {"QORLinkableDocument", 4, "QORDocument", {"QORILinkableObject"}},
    {"QORTyxComponentDocument", 4, "QORDocument", {"QORITyxComponentObject"}},
    {"QORTyxCtxSnapshotLinkSynchroStamp", 2, "QORTyxCtxSnapshot", {"QORITyxLinkSynchroStamp", "QORITyxUpdate"}},
    {"QORTyxCtxSnapshotLinkableObject", 4, "QORTyxCtxSnapshot", {"QORILinkableObject"}},
    {"QORTyxFunctionAdapter", 1, "QORnull", {"QORITyxFunction"}},
    {"QORTyxFunctionCallAdapter", 1, "QORnull", {"QORITyxFunctionCall"}},
    {"QORTyxFunctionCallFactoryAdapter", 1, "QORnull", {"QORITyxFunctionCallFactory"}},
    {"QORTyxProxyAdapter", 1, "QORnull", {"QORITyxProxy"}},
    {"QORTyxProxyFactoryAdapter", 1, "QORnull", {"QORITyxProxyFactory"}},
    {"QORTyxProxySpecificationsAdapter", 1, "QORnull", {"QORITyxProxySpecifications"}},
    {"QORTyxUniversalLinkDelayedInit", 1, "QORNull", {"QORITyxUniversalLink"}},
    {"QORTyxUniversalLinkPLMV2", 1, "QORNull", {"QORITyxUniversalLink", "QORITyxUniversalLinkIntrospector"}},
    {"QORTyxUniversalLinkTowardDocumentV2", 1, "QORNull", {"QORITyxUniversalLink"}},
    {"QORTyxUniversalLinkWithULR", 1, "QORNull", {"QORITyxUniversalLink"}},
    {"QORTyxUniversalLinkable", 1, "QORNull", {"QORITyxUniversalLink"}},
    {"QORTyxVOSnapshot", 1, "QORNull", {"QORITyxVirtualObject", "QORITyxVOSnapshotAbstract", "QORIVO"}},
    {"QORTyxVOSnapshotLinkSynchroStamp", 2, "QORTyxVOSnapshot", {"QORITyxLinkSynchroStamp", "QORITyxUpdate"}},
    {"QORTyxVOSnapshotLinkableObject", 4, "QORTyxVOSnapshot", {"QORILinkableObject", "QORIAlias"}},
    {"QORPLMLinkable", 1, "QORNull", {"QORIPLMLinkable"}},
    {"QORPLMLocator", 2, "QORPLMIDLocator", {"QORILocate"}},
    {"QORSessionLinkCreationExt", 2, "QORSession", {"QORILinkCreationError"}},
    {"QORSymbPropertyExt", 3, "QORSymbolProperty", {"QORMarshallableCorba"}},
    {"QORSymbolProperty", 1, "QORNull", {"QORISymbolProperty"}},
    {"QORSymbolicLink", 1, "QORNull", {"QORISymbolicLink", "LifeCycleObject"}},
    {"PLMTyxVirtualObjectDescriptorFactory", 1, "QORNull", {"PLMITyxVirtualObjectDescriptorFactory"}},
    {"PLMTyxVirtualObjectDescriptorImpl", 1, "QORNull", {"PLMITyxVirtualObjectDescriptor"}},
    {"QORTyxVO", 2, "QORUlkVO", {"QORITyxVOLifeCycle", "QORIAlias", "QORITyxVirtualObject", "LifeCycleObject"}},
    {"QORTyxVOF", 1, "QORnull", {"QORILinkableObject", "QORINamingContext"}},
    {"QORTyxVOLocator", 2, "VOLocator", {"QORILocate"}},
    {"QORNonZYREXDocumentLinkSynchroStamp", 4, "QORNonZYREXDocument", {"QORITyxLinkSynchroStamp"}},
    {"QORTyxNonZYREXDocumentApplicativeBehaviorAdapter", 1, "QORNull", {"QORITyxNonZYREXDocumentApplicativeBehavior"}},
    {"QORTyxNonZYREXDocumentExt",
     2,
     "QORNonZYREXDocument",
     {"QORITyxNonZYREXDocument", "QORITyxNonZYREXStreamDescriptor"}},
    {"QORETyxNonZYREXDocumentUpdate", 4, "QORNonZYREXDocument", {"QORITyxUpdate"}},
    {"QORETyxNonZYREXDocumentPersistent", 4, "QORNonZYREXDocument", {"QORIPersistent"}},
    {"QORETyxNonZYREXDocumentInit", 4, "QORNonZYREXDocument", {"QORInit"}},
    {"QORTyxNonZYREXSDPersistencyMngtImpl", 1, "QORnull", {"QORITyxNonZYREXSDPersistencyMngt"}},
    {"QORTyxOleNonZYREXDocument",
     2,
     "QORNonZYREXDocument",
     {"QORIContentObjectEvents", "QORIDataEvents", "QORITyxOleNonZYREXDocument"}},
    {"QORETyxStreamDescriptor", 4, "QORTyxStreamDescriptorObjectImpl", {"QORITyxStreamDescriptor"}},
    {"QORETyxVrimStreamDescriptorStreamAccess",
     4,
     "QORTyxStreamDescriptorObjectImpl",
     {"QORIVrimStreamDescriptorStreamAccess"}},
    {"QORTyxSDLinkableObjectV2", 4, "QORTyxStreamDescriptorObjectImpl", {"QORILinkableObjectV2"}},
    {"QORTyxComponentNamingContextV2", 4, "QORWuddPLMSpecializedEntity", {"QORINamingContextV2"}},
    {"QORTyxSDNamingContextV2", 4, "QORTyxStreamDescriptorObjectImpl", {"QORINamingContextV2"}},
    {"QORTyxRepRefLoadingManagementExt",
     4,
     "QORRepresentationReference",
     {"QORITyxRepRefLoadingStatus", "QORITyxRepRefFormatManagement", "QORITyxRepRefLoadedDataAccess",
      "QORITyxRepRefLoadingModeAccess"}},
    {"QORTyxSERepRefLoadingManagementExt",
     4,
     "QORWuddPLMSpecializedEntity",
     {"QORITyxRepRefLoadingStatus", "QORITyxRepRefFormatManagement", "QORITyxRepRefLoadingModeAccess"}},
    {"QORTyxStreamDescriptorDefineContextAdapter", 1, "QORNull", {"QORITyxStreamDescriptorDefineContext"}},
    {"QORTyxVRIMIterator", 1, "QORNull", {"QORIVrimIterator"}},
    {"QORTyxStreamRefreshListener", 1, "QORnull", {"QORIPLMEngineListener"}},
    {"QORTyxSwitchEngineImpl", 1, "QORNull", {"QORIZogSwitchEngine"}},
    {"QORTyxTechnologicalSetExt", 1, "0", {"QORITyxTechnologicalSet", "QORITyxContainerBaseTechnoSet"}},
    {"QORTyxTechnologicalStreamDescAsFactoryExt", 4, "QORData", {"QORITyxTechnologicalStreamDescAsFactory"}},
    {"QORTyxTechnologicalStreamDescriptorExt", 4, "QORData", {"QORITyxTechnologicalStreamDescriptor"}},
    {"QORTyxLinkServicesProviderImpl", 1, "QORTyxLinkServicesProvider", {"QORIZogLinkServicesProvider"}},
    {"QORPLMSelectiveLoadingRuleSetImpl", 1, "QORNull", {"QORIPLMSelectiveLoadingRuleSet"}},
    {"QORTextTempo", 1, "QORNull", {"QORIText"}},
    {"QORPreviewProperty", 4, "QORPreview", {"QORIPersistProperty"}},
    {"QORPropertySetExt", 1, "", {"QORIProperty"}},
    {"QORDocumentTechnoExt", 2, "QORDocument", {"QORITechnoLinkable"}},
};
/// Late types that an extension extends besides its first one.
constexpr std::pair<const char*, const char*> kFurtherLateTypes[] = {
    {"QORTyxVO", "QORClovLinkableObject"},
    {"QORTyxVO", "QOR3DVO"},
    {"QORTyxRepRefLoadingManagementExt", "QORTyxRepRefTST"},
    {"QORTyxRepRefLoadingManagementExt", "QORWuddMemPLMRepReference"},
    {"QORTyxRepRefLoadingManagementExt", "QORWuddMemPLMBusinessType"},
    {"QORTyxRepRefLoadingManagementExt", "FoskRepReference"},
    {"QORTyxRepRefLoadingManagementExt", "LPPrivateRepReference"},
};

TEST(Registrations, FindEveryInterfaceByNameAndByIdentifier)
{
    EXPECT_EQ(std::size(kInterfaces), 190U);
    for (const char* name : kInterfaces) {
        const QORMetaClass* const byName = QueryMetaObject(name);
        ASSERT_NE(byName, nullptr) << name;
        EXPECT_EQ(byName->GetKind(), QORClassKind::Interface) << name;
        EXPECT_EQ(QueryMetaObject(byName->GetClassId()), byName) << name;
        EXPECT_STREQ(QueryDicoIIDNameByIID(byName->GetClassId()), name);
    }
}

TEST(Registrations, MakeEachClassAnswerItsInterfaces)
{
    std::size_t rows = 0;
    for (const ClassRows& entry : kClasses) {
        const QORMetaClass* const meta = QueryMetaObject(entry.name);
        EXPECT_NE(meta, nullptr) << entry.name;
        EXPECT_EQ(meta ? static_cast<int>(meta->GetKind()) : 0, entry.kind) << entry.name;
        const bool extension = entry.kind != 1;
        for (const char* name : entry.interfaces) {
            ++rows;
            const char* const answerer = extension ? entry.lateType : entry.name;
            EXPECT_THAT(QORMetaClass::ListOfSupportedClass(name), Contains(answerer)) << entry.name << " " << name;
        }
    }
    EXPECT_EQ(std::size(kClasses), 101U);
    EXPECT_EQ(rows, 139U);
}

TEST(Registrations, LetAnExtensionAnswerForEachOfItsLateTypes)
{
    for (const auto& [extension, lateType] : kFurtherLateTypes) {
        const auto& entry = *std::ranges::find(kClasses, std::string_view(extension), &ClassRows::name);
        for (const char* name : entry.interfaces)
            EXPECT_THAT(QORMetaClass::ListOfSupportedClass(name), Contains(lateType)) << extension << " " << name;
    }
}

TEST(Registrations, MakeTheNamedObjects)
{
    for (const char* name : {"QORTyxConverterForLocalResult", "QORPLMLinkable", "PLMTyxVirtualObjectDescriptorFactory",
                             "QORTyxLinkServicesProvider"}) {
        QORBaseUnknown* made = nullptr;
        ASSERT_EQ(QORInstantiateComponent(name, QORBaseUnknown::ClassId(), reinterpret_cast<void**>(&made)), S_OK)
            << name;
        ASSERT_NE(made, nullptr) << name;
        made->Release();
    }
    void* none = nullptr;
    EXPECT_EQ(QORInstantiateComponent("QORNoSuchClass", QORBaseUnknown::ClassId(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

QOR_LATE_TYPE("Ledger", "QORDocument");

TEST(Registrations, GiveADocumentOfANewTypeTheTiesAndExtensionsOfDocuments)
{
    QORDocument* document = nullptr;
    ASSERT_EQ(QORDocumentServices::New("Ledger", document), S_OK);

    const QORIContainer_var container = document;
    const QORIDocument_var asDocument = document;
    const QORIUnload_var unload = document;
    ASSERT_TRUE(container && asDocument && unload);
    for (QORBaseUnknown* answer :
         std::initializer_list<QORBaseUnknown*>{container.Get(), asDocument.Get(), unload.Get()})
        EXPECT_EQ(answer->GetImpl(), document);
    EXPECT_NE(container.Get(), static_cast<QORBaseUnknown*>(document)) << "a tie answers for the document";
    EXPECT_NE(asDocument->GetImpl(QORImplLevel::Answering), document) << "an extension answers for it";
    EXPECT_EQ(QORIDocument_var(document)->GetImpl(QORImplLevel::Answering),
              asDocument->GetImpl(QORImplLevel::Answering));

    EXPECT_EQ(Delete_Session("test session"), S_OK);  // what the handles hold is all that is left, and they go too
}

}  // namespace

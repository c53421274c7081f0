#pragma once

#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORMetaClass;

/// The fixed texts that the library and its callers share. Each field is named after its text.
struct QORTyxConstants {
    // Loading modes
    QORUnicodeString Index_Mode = "Index_Mode";
    QORUnicodeString PLM_Mode = "PLM_Mode";
    QORUnicodeString AuthoringVisu_Mode = "AuthoringVisu_Mode";
    QORUnicodeString AuthoringVisu2_Mode = "AuthoringVisu2_Mode";
    QORUnicodeString VisuRep_Mode = "VisuRep_Mode";
    QORUnicodeString Authoring_Mode = "Authoring_Mode";
    QORUnicodeString PartBRep_Mode = "PartBRep_Mode";
    QORUnicodeString PartEdit_Mode = "PartEdit_Mode";
    QORUnicodeString AuthoringFullEdit_Mode = "AuthoringFullEdit_Mode";
    QORUnicodeString FullLoadingOfAll_Mode = "FullLoadingOfAll_Mode";
    QORUnicodeString AuthoringVisuExtended_Mode = "AuthoringVisuExtended_Mode";
    QORUnicodeString AuthoringVisuAlternative_Mode = "AuthoringVisuAlternative_Mode";
    QORUnicodeString AuthoringFullExtended_Mode = "AuthoringFullExtended_Mode";
    QORUnicodeString Migration_Mode = "Migration_Mode";
    QORUnicodeString GubINZil_Mode = "GubINZil_Mode";
    QORUnicodeString GubVisu_Mode = "GubVisu_Mode";
    QORUnicodeString Thumbnail_Mode = "Thumbnail_Mode";
    QORUnicodeString Archive_Mode = "Archive_Mode";
    QORUnicodeString CollaborativeEdit_Mode = "CollaborativeEdit_Mode";
    QORUnicodeString AuthoringOlvix_Mode = "AuthoringOlvix_Mode";

    // Stream formats and the late types of documents
    QORUnicodeString vmz = "vmz";
    QORUnicodeString Wuq = "Wuq";
    QORUnicodeString uvr = "uvr";
    QORUnicodeString fea = "fea";
    QORUnicodeString QORPart = "QORPart";
    QORUnicodeString QORDrawing = "QORDrawing";
    QORUnicodeString QORSimulation = "QORSimulation";
    QORUnicodeString QORProcess = "QORProcess";
    QORUnicodeString QORMaterial = "QORMaterial";
    QORUnicodeString QORSwl = "QORSwl";
    QORUnicodeString QORAnalysis = "QORAnalysis";
    QORUnicodeString QORKnowledge = "QORKnowledge";
    QORUnicodeString QORProduct = "QORProduct";
    QORUnicodeString catalog = "catalog";
    QORUnicodeString xmlgeom = "xmlgeom";
    QORUnicodeString jpeg = "jpeg";
    QORUnicodeString model = "model";
    QORUnicodeString QORData = "QORData";
    QORUnicodeString QORNature = "QORNature";
    QORUnicodeString QORShape = "QORShape";
    QORUnicodeString KrevDwDocument = "KrevDwDocument";
    QORUnicodeString drwLight = "drwLight";
    QORUnicodeString QORDocumentImage = "QORDocumentImage";
    QORUnicodeString QORDMURepSpec = "QORDMURepSpec";
    QORUnicodeString QORNonZYREXDocument = "QORNonZYREXDocument";
    QORUnicodeString QOROlvixDocument = "QOROlvixDocument";
    QORUnicodeString QOROlvix2DDocument = "QOROlvix2DDocument";
    QORUnicodeString QOROlvix3DDocument = "QOROlvix3DDocument";
    QORUnicodeString QORGubArchiveDocument = "QORGubArchiveDocument";
    QORUnicodeString ZuftSim = "ZuftSim";
    QORUnicodeString LargeFileDoc = "LargeFileDoc";
    QORUnicodeString ArchiveDocument = "ArchiveDocument";
    QORUnicodeString QORFeatureDocument = "QORFeatureDocument";
    QORUnicodeString feat = "feat";
    QORUnicodeString QORfct = "QORfct";
    QORUnicodeString QORSpecClip = "QORSpecClip";
    QORUnicodeString SVG = "SVG";
    QORUnicodeString UDL = "UDL";
    QORUnicodeString TyxTxtQOR = "TyxTxtQOR";
    QORUnicodeString TyxTxtQORVisu1 = "TyxTxtQORVisu1";
    QORUnicodeString TyxTxtQORVisu2 = "TyxTxtQORVisu2";
    QORUnicodeString TyxTSTDoc = "TyxTSTDoc";

    // Roles of stream descriptors
    QORUnicodeString EXTENDED = "EXTENDED";
    QORUnicodeString ALTERNATIVE = "ALTERNATIVE";
    QORUnicodeString ZYREXGub = "ZYREXGub";
    QORUnicodeString ZYREXGubINZil = "ZYREXGubINZil";
    QORUnicodeString DefaultVisuRep = "DefaultVisuRep";
    QORUnicodeString DefaultNavRep = "DefaultNavRep";
    QORUnicodeString Jpeg_64x48 = "Jpeg_64x48";
    QORUnicodeString Archive = "Archive";
    QORUnicodeString WebFormat = "WebFormat";
    QORUnicodeString Collaborative = "Collaborative";
    QORUnicodeString InvalidCollaborative = "InvalidCollaborative";
    QORUnicodeString DerivedFromCollaborative = "DerivedFromCollaborative";

    // Formats of stream descriptors
    QORUnicodeString UNKNOWN = "UNKNOWN";
    QORUnicodeString Authoring = "Authoring";
    QORUnicodeString AuthoringVisu = "AuthoringVisu";
    QORUnicodeString VisuRep = "VisuRep";
    QORUnicodeString NavRep = "NavRep";
    QORUnicodeString IndexRep = "IndexRep";
    QORUnicodeString Jpeg_thumbnail = "Jpeg_thumbnail";
    QORUnicodeString RCA = "RCA";
    QORUnicodeString AuthoringVisu2 = "AuthoringVisu2";
    QORUnicodeString Similar = "Similar";

    // Property sets, properties and document environments
    QORUnicodeString QORSummaryInformation = "QORSummaryInformation";
    QORUnicodeString File = "File";
    QORUnicodeString Kestrup = "Kestrup";
    QORUnicodeString IterationChecker = "IterationChecker";
    QORUnicodeString CreationChecker = "CreationChecker";
    QORUnicodeString LRMark = "LRMark";
    QORUnicodeString DownwardOriginLevel = "DownwardOriginLevel";

    // Parameters and markers of import and export
    QORUnicodeString EXPORT_STATUS = "EXPORT_STATUS";
    QORUnicodeString SYNCHRO_DEF_CTX_COMP = "SYNCHRO_DEF_CTX_COMP";
    QORUnicodeString SynchronizeExtendedVisu = "SynchronizeExtendedVisu";
    QORUnicodeString SynchronizeAlternativeVisu = "SynchronizeAlternativeVisu";
    QORUnicodeString DeclareExtendedVisu = "DeclareExtendedVisu";
    QORUnicodeString DeclareAlternativeVisu = "DeclareAlternativeVisu";
    QORUnicodeString QORTyxRole = "QORTyxRole";
    QORUnicodeString QORTyxUsage = "QORTyxUsage";
    QORUnicodeString QORTyxExtension = "QORTyxExtension";
    QORUnicodeString TYX_ForceCollaborativeUpdate = "TYX_ForceCollaborativeUpdate";

    // Session capabilities
    QORQuvKeyString TYX_Outliner = "TYX_Outliner";
    QORQuvKeyString TYX_AccessMode = "TYX_AccessMode";

    // Late types of containers
    QORUnicodeString QORFeatCont = "QORFeatCont";
    QORUnicodeString QORVMZCont = "QORVMZCont";
};

const QORTyxConstants& tyx_cst();

/// 3 while the light geometric-model mode is on; 0 when LIGHT_Wuq_MODE_DEACTIVATE is defined.
int QORLightBRepModeActive();

/// Whether loading runs its extra consistency checks: in the development stage, unless TEST_INDUS_PERFO is defined.
bool QORTyxAreDevelopmentChecksActive();

/// The late type from which every foreign document derives, as it was at the first call: null when it was not defined.
const QORMetaClass* QORTyxNonZYREXDocumentMetaObject();

// The content of the selective-loading dictionary.

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include <string_view>

namespace {

using Definition = QORTyxStreamDescriptorDefinition;
using enum QORTyxLoadingModeAction::Selection;

// The keys of the formats.
constexpr const char* kAuthoring = "1";
constexpr const char* kAuthoringVisu = "2";
constexpr const char* kVisuRep = "3";
constexpr const char* kNavRep = "4";
constexpr const char* kIndexRep = "5";
constexpr const char* kJpegThumbnail = "6";
constexpr const char* kRCA = "7";
constexpr const char* kAuthoringVisu2 = "8";

constexpr auto kPartial = QORPartialLoad;
constexpr auto kFull = QORFullLoad;

/// Names a definition. One without a late type is abstract: it stands for all those of its format and role.
struct Stream {
    // Format, role and late type together form the exact key under which Declared looks the
    // definition up, so a Stream must repeat the text of its row in kDefinitions.
    const char* format;
    const char* role = "";
    const char* lateType = "";
};

// The kAny constants leave out the late type and so name abstract definitions. Each needs its own
// abstract row in kDefinitions; concrete rows of the same format and role do not replace it.
constexpr Stream kAnyAuthoring{kAuthoring};
constexpr Stream kAnyExtended{kAuthoring, "EXTENDED"};
constexpr Stream kAnyGub{kAuthoring, "ZYREXGub"};
constexpr Stream kAnyGubINZil{kAuthoring, "ZYREXGubINZil"};
constexpr Stream kAnyDerived{kAuthoring, "DerivedFromCollaborative"};
constexpr Stream kAnyVisu{kAuthoringVisu};
constexpr Stream kAnyExtendedVisu{kAuthoringVisu, "EXTENDED"};
constexpr Stream kAnyAlternativeVisu{kAuthoringVisu, "ALTERNATIVE"};
constexpr Stream kAnyGubVisu{kAuthoringVisu, "ZYREXGub"};
constexpr Stream kAnyGubINZilVisu{kAuthoringVisu, "ZYREXGubINZil"};
constexpr Stream kAnyDerivedVisu{kAuthoringVisu, "DerivedFromCollaborative"};
constexpr Stream kAnyVisu2{kAuthoringVisu2};
constexpr Stream kAnyDerivedVisu2{kAuthoringVisu2, "DerivedFromCollaborative"};
constexpr Stream kAnyIndex{kIndexRep};
// From here on the constants give a late type, and so name one concrete definition rather than a
// whole format and role.
constexpr Stream kPart{kAuthoring, "", "QORPart"};
constexpr Stream kShape{kAuthoring, "", "QORShape"};
constexpr Stream kData{kAuthoring, "", "QORData"};
constexpr Stream kDerivedPart{kAuthoring, "DerivedFromCollaborative", "QORPart"};
constexpr Stream kWebFormat{kAuthoring, "WebFormat", "QORNonZYREXDocument"};
// The lists forVisu, forBRep and forEdit unload this single late type, whereas forExtendedVisu
// names kAnyVisu2 and so covers the other late types of that format and empty role too.
constexpr Stream kUvrVisu2{kAuthoringVisu2, "", "uvr"};
constexpr Stream kVmzVisuRep{kVisuRep, "DefaultVisuRep", "vmz"};
constexpr Stream kThumbnail{kJpegThumbnail, "Jpeg_64x48", "jpeg"};

// One row becomes one call of DeclareSDDefinition. A row with an empty late type is declared
// abstract and must therefore be kPartial, or the assertion there fails.
struct DefinitionRow {
    const char* format;
    const char* role;
    const char* lateType;
    QORTyxSupportedLoadingType loading;
    // Looked up while the table is still being read, so a row placed ahead of its secondary would
    // fail the assertion in Declared. Null leaves the definition without a link from this table.
    const Stream* keptInSynchro = nullptr;  ///< Declared by an earlier row.
};

// The triple of format, role and late type must be unique, since a repeated one fails the
// assertion in DeclareSDDefinition. Only keptInSynchro depends on the order of the rows: an
// abstract row may follow its concrete ones, as the "ZYREXGubINZil" row for QORProduct shows,
// because the two are matched after the whole table is read. The "model" row, for example, gives a
// fully loaded authoring definition that is synchronized with the abstract kAnyVisu.
constexpr DefinitionRow kDefinitions[] = {
    {kAuthoring, "", "", kPartial},
    {kAuthoring, "EXTENDED", "", kPartial},
    {kAuthoringVisu, "", "", kPartial},
    {kAuthoringVisu2, "", "", kPartial},
    {kAuthoring, "ZYREXGub", "", kPartial},
    {kAuthoringVisu, "ZYREXGub", "", kPartial},
    {kAuthoring, "", "QORPart", kPartial, &kAnyVisu},
    {kAuthoring, "ZYREXGub", "QORPart", kFull},
    {kAuthoring, "", "QORShape", kPartial, &kAnyVisu},
    {kAuthoring, "ZYREXGub", "QORShape", kFull},
    {kAuthoring, "ZYREXGub", "QORProcess", kFull},
    {kAuthoring, "EXTENDED", "QORNonZYREXDocument", kFull},
    {kAuthoring, "", "model", kFull, &kAnyVisu},
    {kAuthoring, "ZYREXGub", "model", kFull},
    {kAuthoring, "", "QORDrawing", kPartial, &kAnyVisu},
    {kAuthoring, "ZYREXGub", "QORDrawing", kPartial},
    {kAuthoring, "", "Wuq", kPartial},
    {kAuthoringVisu, "ZYREXGub", "Wuq", kPartial},
    {kAuthoringVisu, "ZYREXGubINZil", "Wuq", kPartial},
    {kVisuRep, "DefaultVisuRep", "Wuq", kFull},
    {kAuthoring, "", "QORMaterial", kPartial},
    {kAuthoring, "ZYREXGub", "QORMaterial", kPartial},
    {kAuthoring, "", "QORSwl", kPartial},
    {kAuthoring, "", "QORAnalysis", kPartial},
    {kAuthoring, "ZYREXGub", "QORAnalysis", kPartial},
    {kAuthoring, "", "QORSimulation", kPartial, &kAnyVisu},
    {kAuthoring, "", "catalog", kPartial},
    {kAuthoring, "ZYREXGub", "catalog", kPartial},
    {kAuthoring, "", "QORKnowledge", kPartial},
    {kAuthoring, "", "QORDMURepSpec", kPartial},
    {kAuthoring, "", "vmz", kPartial},
    {kAuthoring, "", "uvr", kPartial},
    {kAuthoring, "", "QORData", kFull, &kAnyVisu},
    {kAuthoring, "", "QORNonZYREXDocument", kFull},
    {kAuthoring, "", "QOROlvix2DDocument", kFull},
    {kAuthoring, "", "QOROlvix3DDocument", kFull},
    {kAuthoring, "", "QORGubArchiveDocument", kFull},
    {kAuthoring, "ZYREXGub", "KROM_EXTENDED_DATA", kFull},
    {kAuthoring, "", "xmlgeom", kPartial},
    {kAuthoringVisu, "", "vmz", kFull},
    {kAuthoringVisu, "", "uvr", kPartial},
    {kAuthoringVisu, "", "drwLight", kPartial},
    {kAuthoring, "", "drwLight", kFull},
    {kAuthoringVisu2, "", "uvr", kPartial},
    {kVisuRep, "DefaultVisuRep", "vmz", kFull},
    {kVisuRep, "DefaultVisuRep", "uvr", kFull},
    {kNavRep, "DefaultNavRep", "vmz", kFull},
    {kNavRep, "DefaultNavRep", "uvr", kFull},
    {kJpegThumbnail, "Jpeg_64x48", "jpeg", kFull},
    {kAuthoring, "", "fea", kPartial},
    {kAuthoringVisu, "", "fea", kPartial},
    {kAuthoringVisu2, "", "fea", kPartial},
    {kAuthoringVisu, "", "TyxTSTDoc", kPartial},
    {kAuthoringVisu, "ALTERNATIVE", "TyxTSTDoc", kPartial},
    {kAuthoring, "ZYREXGub", "fea", kFull},
    {kAuthoring, "ZYREXGub", "QORProduct", kFull},
    {kAuthoring, "ZYREXGubINZil", "QORProduct", kPartial},
    {kAuthoring, "", "QORNature", kPartial},
    {kAuthoring, "", "KrevDwDocument", kPartial, &kAnyVisu},
    {kVisuRep, "DefaultVisuRep", "fea", kFull},
    {kNavRep, "DefaultNavRep", "fea", kFull},
    {kIndexRep, "", "", kPartial},
    {kIndexRep, "", "vmz", kFull},
    {kIndexRep, "", "uvr", kFull},
    {kAuthoring, "ZYREXGubINZil", "", kPartial},
    {kAuthoring, "ZYREXGubINZil", "fea", kPartial, &kAnyVisu},
    {kAuthoring, "ZYREXGubINZil", "QORPart", kPartial, &kAnyVisu},
    {kAuthoring, "ZYREXGubINZil", "QORShape", kPartial, &kAnyVisu},
    {kAuthoring, "ZYREXGubINZil", "QORDrawing", kPartial, &kAnyVisu},
    {kAuthoringVisu, "ZYREXGubINZil", "", kPartial},
    {kAuthoringVisu, "ZYREXGubINZil", "vmz", kFull},
    {kAuthoringVisu, "ZYREXGubINZil", "fea", kFull},
    {kAuthoringVisu, "ZYREXGub", "fea", kPartial},
    {kAuthoringVisu, "ALTERNATIVE", "fea", kPartial},
    {kAuthoringVisu, "EXTENDED", "", kPartial},
    {kAuthoringVisu, "EXTENDED", "QORNonZYREXDocument", kFull},
    {kAuthoringVisu, "ALTERNATIVE", "", kPartial},
    {kRCA, "", "QORNonZYREXDocument", kFull},
    {kAuthoringVisu, "ALTERNATIVE", "QORNonZYREXDocument", kFull},
    {kAuthoring, "WebFormat", "QORNonZYREXDocument", kFull},
    {kAuthoring, "Collaborative", "QORNonZYREXDocument", kFull},
    {kAuthoring, "InvalidCollaborative", "QORNonZYREXDocument", kFull},
    {kAuthoringVisu, "DerivedFromCollaborative", "", kPartial},
    {kAuthoringVisu, "DerivedFromCollaborative", "vmz", kFull},
    {kAuthoringVisu, "DerivedFromCollaborative", "fea", kFull},
    {kAuthoringVisu2, "DerivedFromCollaborative", "", kPartial},
    {kAuthoringVisu2, "DerivedFromCollaborative", "uvr", kFull},
    {kAuthoringVisu2, "DerivedFromCollaborative", "fea", kFull},
    {kAuthoring, "DerivedFromCollaborative", "", kPartial},
    {kAuthoring, "DerivedFromCollaborative", "QORPart", kPartial, &kAnyDerivedVisu},
    {kAuthoring, "DerivedFromCollaborative", "fea", kPartial, &kAnyDerivedVisu},
    {kAuthoringVisu, "", "SVG", kPartial},
    {kAuthoringVisu, "", "UDL", kPartial},
    {kAuthoring, "", "TyxTxtQOR", kPartial, &kAnyVisu},
    {kAuthoringVisu, "", "TyxTxtQORVisu1", kFull},
    {kAuthoringVisu, "", "TyxTxtQORVisu2", kFull},
};

using Names = std::vector<const char*>;

// Describes one mode: what entering it unloads and loads, and which modes may follow. DeclareModes
// turns the first part into a QORTyxLoadingModeAction and the second into transitions.
struct ModeRow {
    const char* name;
    // Has no default, unlike loadSelection, so a new row should state it as the present ones do.
    QORTyxLoadingModeAction::Selection unloadSelection;
    std::vector<Stream> unloads;
    // With the default and no loads, a row lists nothing to load, as PLM_Mode does.
    QORTyxLoadingModeAction::Selection loadSelection = List;
    std::vector<Stream> loads;
    // Handed to the action through SetLateTypes. Only PartBRep_Mode, PartEdit_Mode and
    // Archive_Mode fill it.
    std::vector<QORUnicodeString> lateTypes;
    /// A mode that names its next modes reaches only those; any other reaches all that it does not forbid.
    Names reachesOnly;
    // No row fills both lists: a mode that names its next modes has nothing further to forbid.
    // Names in either list are resolved by FindLoadingMode, so they must belong to rows that
    // ModeRows keeps.
    Names forbids;
};

// Takes the list by value, so a caller that passes a named list, as AuthoringFullEdit_Mode does
// with forEdit, gets an extended copy and leaves the original as it was. A caller that moves its
// list in avoids the copy.
std::vector<Stream> With(std::vector<Stream> streams, bool condition, const Stream& stream)
{
    if (condition)
        streams.push_back(stream);
    return streams;
}

// The table is built at run time, unlike kDefinitions, because its lists and even its set of rows
// depend on switches. They are read once per build, so a later change of a switch has no effect on
// a dictionary that already exists.
std::vector<ModeRow> ModeRows()
{
    const bool collaborative = QORTyxVariables::CollaborativeAccess();
    // Completes an unload list with the entries that the lists below share. kWebFormat is added
    // unconditionally, the other two under their switches: the four streams of forBRep become five
    // with both switches off and seven with both on. The derived stream is a parameter because the
    // modes differ in which side of it they drop.
    const auto unloading = [&](std::vector<Stream> streams, const Stream& derived) {
        streams = With(std::move(streams), QORTyxVariables::GubINZilFullAccess(), kAnyGubINZilVisu);
        streams.push_back(kWebFormat);
        return With(std::move(streams), collaborative, derived);
    };
    // Drops the authoring side, including its derived streams. kAnyVisu is left out because
    // AuthoringVisu_Mode, which uses this list, loads it.
    const auto forVisu = unloading(
        {kAnyAuthoring, kUvrVisu2, kAnyGubINZil, kThumbnail, kAnyExtendedVisu, kAnyAlternativeVisu}, kAnyDerived);
    // Neither kAnyVisu nor kAnyExtendedVisu may appear here, since AuthoringVisuExtended_Mode
    // loads both.
    const auto forExtendedVisu = unloading({kAnyAuthoring, kAnyVisu2, kAnyGub, kAnyGubINZil, kThumbnail, kAnyIndex,
                                            kAnyAlternativeVisu, kAnyExtended, kAnyGubVisu},
                                           kAnyDerived);
    // Names neither kAnyVisu nor any authoring stream but kWebFormat, because PartBRep_Mode works
    // with visualisation and authoring together.
    const auto forBRep = unloading({kUvrVisu2, kThumbnail, kAnyExtendedVisu, kAnyAlternativeVisu}, kAnyDerivedVisu);
    // Differs from forBRep by kAnyVisu: the edit modes load authoring streams and let the plain
    // visualisation go.
    const auto forEdit =
        unloading({kAnyVisu, kUvrVisu2, kThumbnail, kAnyExtendedVisu, kAnyAlternativeVisu}, kAnyDerivedVisu);

    // The test hook takes precedence over the rules for QORShape: it restricts both part modes to
    // "fea" and makes PartBRep_Mode load kAnyAuthoring.
    const bool dummyBRep = QORTyxTestHooksStruct::Asks(&QORTyxTestHooksStruct::DummyBRepMode);
    const bool shapes = QORTyxVariables::NewRulesForQORShape();
    std::vector<QORUnicodeString> partTypes{dummyBRep ? "fea" : "QORPart"};
    // The part modes thus apply to {"fea"} under the hook, to {"QORShape", "QORPart"} under the
    // new rules, and otherwise to {"QORPart"}. PartBRep_Mode follows suit: it loads kPart alone in
    // the last case and the abstract kAnyAuthoring in the first two, where kPart would not cover
    // the late types.
    if (shapes && !dummyBRep)
        partTypes.insert(partTypes.begin(), "QORShape");

    // clang-format off
    std::vector<ModeRow> rows{
        {.name = "PLM_Mode", .unloadSelection = All},
        {.name = "AuthoringVisu_Mode", .unloadSelection = List, .unloads = forVisu, .loads = {kAnyVisu}},
        {.name = "AuthoringVisu2_Mode", .unloadSelection = All, .loads = {kAnyVisu2}},
        {.name = "Index_Mode", .unloadSelection = All, .loads = {kAnyIndex}},
        {.name = "Migration_Mode", .unloadSelection = All, .loads = {kAnyGub}, .forbids = {"FullLoadingOfAll_Mode"}},
        {.name = "Authoring_Mode", .unloadSelection = All, .loads = {kAnyAuthoring}, .forbids = {"Index_Mode"}},
        {.name = "PartBRep_Mode", .unloadSelection = List, .unloads = forBRep,
         .loads = {kAnyVisu, shapes || dummyBRep ? kAnyAuthoring : kPart}, .lateTypes = partTypes,
         .forbids = {"Index_Mode", "Authoring_Mode"}},
        {.name = "PartEdit_Mode", .unloadSelection = List, .unloads = forEdit, .loads = {kAnyAuthoring},
         .lateTypes = partTypes, .forbids = {"Index_Mode", "Authoring_Mode", "PartBRep_Mode"}},
        {.name = "AuthoringFullEdit_Mode", .unloadSelection = List, .unloads = With(forEdit, true, kAnyExtended),
         .loads = {kAnyAuthoring}, .forbids = {"Index_Mode", "Authoring_Mode", "PartBRep_Mode", "PartEdit_Mode"}},
        {.name = "AuthoringFullExtended_Mode", .unloadSelection = List, .unloads = forEdit,
         .loads = {kAnyAuthoring, kAnyExtended},
         .reachesOnly = {"PLM_Mode", "AuthoringVisu_Mode", "AuthoringVisu2_Mode", "AuthoringVisuExtended_Mode",
                         "AuthoringVisuAlternative_Mode", "AuthoringFullEdit_Mode"}},
        {.name = "FullLoadingOfAll_Mode", .unloadSelection = List, .loadSelection = All, .reachesOnly = {"PLM_Mode"}},
        {.name = "VisuRep_Mode", .unloadSelection = List, .loads = {kVmzVisuRep},
         .reachesOnly = {"PLM_Mode", "FullLoadingOfAll_Mode"}},
        {.name = "GubINZil_Mode", .unloadSelection = List, .loads = {kAnyGubINZil}},
        {.name = "CollaborativeEdit_Mode", .unloadSelection = List, .loads = {kAnyDerived}},
        {.name = "GubVisu_Mode", .unloadSelection = All, .loads = {kAnyGubVisu}},
        {.name = "Thumbnail_Mode", .unloadSelection = varnholt::IntVariable<"TYX_NEW_THUMBNAIL_MODE", 1>() ? List : All,
         .loads = {kThumbnail}, .forbids = {"Index_Mode"}},
        {.name = "AuthoringVisuExtended_Mode", .unloadSelection = List, .unloads = forExtendedVisu,
         .loads = {kAnyVisu, kAnyExtendedVisu},
         .reachesOnly = {"PLM_Mode", "AuthoringVisu_Mode", "Authoring_Mode", "AuthoringFullEdit_Mode",
                         "AuthoringFullExtended_Mode"}},
        {.name = "AuthoringVisuAlternative_Mode", .unloadSelection = All, .loadSelection = Pick,
         .reachesOnly = {"PLM_Mode", "AuthoringVisu_Mode", "Authoring_Mode", "AuthoringFullEdit_Mode",
                         "AuthoringFullExtended_Mode", "AuthoringVisuAlternative_Mode"}},
        {.name = "Archive_Mode", .unloadSelection = Pick, .loadSelection = Pick, .lateTypes = {"ArchiveDocument"},
         .reachesOnly = {"PLM_Mode", "Archive_Mode"}},
        {.name = "AuthoringOlvix_Mode", .unloadSelection = List, .unloads = forEdit, .loads = {kAnyGubINZil}},
    };
    // clang-format on

    std::erase_if(rows, [&](const ModeRow& row) {
        // A mode whose switch is off is not declared at all, so FindLoadingMode gives null for it.
        // No other row names either of these two as a next or forbidden mode, which keeps the
        // lookups in DeclareModes resolvable. Another conditional mode would need the same check
        // of the lists that mention it.
        return (tyx_cst().CollaborativeEdit_Mode == row.name && !collaborative)
               || (tyx_cst().Archive_Mode == row.name && !QORTyxVariables::StreamsOnEntities());
    });
    return rows;
}

// Says that the mode loads at least what the listed ones do. Nothing is derived from chains, so
// indirect inclusions are written out: PLM_Mode stands in each row, even where another listed mode
// includes it already.
struct InclusionRow {
    const char* mode;
    // Unused places are null and skipped by DeclareModes. The row of AuthoringFullExtended_Mode
    // fills all nine, so a tenth entry needs a larger array.
    const char* includes[9];
};

// clang-format off
constexpr InclusionRow kInclusions[] = {
    {"Authoring_Mode",
     {"AuthoringVisu2_Mode", "AuthoringVisu_Mode", "AuthoringVisuAlternative_Mode", "AuthoringVisuExtended_Mode",
      "PLM_Mode"}},
    {"AuthoringFullEdit_Mode",
     {"Authoring_Mode", "AuthoringVisu2_Mode", "AuthoringVisu_Mode", "AuthoringVisuAlternative_Mode",
      "AuthoringVisuExtended_Mode", "PartBRep_Mode", "PLM_Mode"}},
    {"AuthoringFullExtended_Mode",
     {"Authoring_Mode", "AuthoringFullEdit_Mode", "AuthoringVisu2_Mode", "AuthoringVisu_Mode",
      "AuthoringVisuAlternative_Mode", "AuthoringVisuExtended_Mode", "PartBRep_Mode", "PartEdit_Mode", "PLM_Mode"}},
    {"AuthoringVisu2_Mode", {"PLM_Mode"}},
    {"AuthoringVisu_Mode", {"PLM_Mode"}},
    {"AuthoringVisuAlternative_Mode", {"PLM_Mode"}},
    {"AuthoringVisuExtended_Mode",
     {"AuthoringVisu2_Mode", "AuthoringVisu_Mode", "AuthoringVisuAlternative_Mode", "PLM_Mode"}},
    {"PartBRep_Mode",
     {"Authoring_Mode", "AuthoringVisu2_Mode", "AuthoringVisu_Mode", "AuthoringVisuAlternative_Mode",
      "AuthoringVisuExtended_Mode", "PLM_Mode"}},
    {"PartEdit_Mode",
     {"Authoring_Mode", "AuthoringVisu2_Mode", "AuthoringVisu_Mode", "AuthoringVisuAlternative_Mode",
      "AuthoringVisuExtended_Mode", "PartBRep_Mode", "PLM_Mode"}},
};
// clang-format on

Definition& Declared(const QORTyxSLDictionary& dictionary, const Stream& stream)
{
    // The exact lookup is deliberate in effect: neither an ancestor nor the "*" format can stand
    // in for a missing row. The definition stays owned by the dictionary, and the reference is
    // good as long as its entry is.
    Definition* const definition = dictionary.FindSDDefinitionExact(
        {QORTyxStreamDescriptorFormat(QORQuvKeyString(stream.format)), stream.role, stream.lateType});
    QOR_ASSERT(definition);
    return *definition;
}

QORTyxLoadingModeAction::Definitions Declared(const QORTyxSLDictionary& dictionary, const std::vector<Stream>& streams)
{
    // Keeps the order of the streams. An empty list gives an empty result, as for the unloads of
    // PLM_Mode, whose selection All needs no list.
    QORTyxLoadingModeAction::Definitions definitions;
    for (const Stream& stream : streams)
        definitions.emplace_back(&Declared(dictionary, stream));
    return definitions;
}

// Needs the table to be declared completely, since it looks up both ends of each link. The four
// authoring definitions it names already had SetSynchronizedWith called for a first visualisation
// by their rows; this is a further call with a second one.
void ForceSecondVisualisation(const QORTyxSLDictionary& dictionary)
{
    const auto keepInSynchro = [&](const Stream& authoring, const Stream& secondary) {
        Declared(dictionary, authoring).SetSynchronizedWith(Declared(dictionary, secondary));
    };
    keepInSynchro(kPart, kUvrVisu2);
    keepInSynchro(kShape, kUvrVisu2);
    // The derived part is linked with the abstract definition of its role, so late types "uvr" and
    // "fea" are both covered, while kData is linked with the concrete "uvr" one.
    if (QORTyxVariables::CollaborativeUVRVisu()) {
        keepInSynchro(kDerivedPart, kAnyDerivedVisu2);
        keepInSynchro(kData, kUvrVisu2);
    }
}

}  // namespace

void QORTyxSLDictionary::Build()
{
    QOR_ASSERT_TEXT(m_modes.empty(), "_HDicLoadingModes.IsEmpty()");
    // Definitions come first because the actions of the modes look their streams up among them.
    // Filling a dictionary twice would repeat keys, which the declaring methods assert against.
    DeclareDefinitions();
    DeclareModes();
}

// Works in four steps: the table, the archive definition, the optional second visualisation, and
// the matching of concrete with abstract definitions. The matching comes last so that it sees
// whatever the earlier steps declared.
void QORTyxSLDictionary::DeclareDefinitions()
{
    // Reused by each declaration, which replaces it with the new definition; inside the loop it
    // therefore refers to the current row.
    QORRef<Definition> definition;
    for (const DefinitionRow& row : kDefinitions) {
        const bool isAbstract = std::string_view(row.lateType).empty();
        static_cast<void>(  // always S_OK
            DeclareSDDefinition(isAbstract, row.lateType, QORTyxStreamDescriptorFormat(QORQuvKeyString(row.format)),
                                row.role, row.loading, definition));
        if (row.keptInSynchro)
            definition->SetSynchronizedWith(Declared(*this, *row.keptInSynchro));
    }
    // Declared under "*", where the last step of FindSDDefinition looks, governed by the same
    // switch. An archive of another format is found this way through its role and late type.
    if (QORTyxVariables::StreamsOnEntities())
        static_cast<void>(  // always S_OK
            DeclareSDDefinition(false, tyx_cst().ArchiveDocument, AnyFormat(), tyx_cst().Archive, kFull, definition));
    if (varnholt::IsDefined<"TYX_FORCE_AUTHORINGVISU2_FOR_QORPART">())
        ForceSecondVisualisation(*this);

    for (const auto& [key, declared] : m_definitions) {
        // The abstract partner has the same format and role and no late type: "QORPart" with role
        // "ZYREXGub" is matched with the abstract "ZYREXGub" row of its format. Some have no
        // partner, such as the "Jpeg_64x48" thumbnail, and stay unmatched. The second test below
        // keeps an abstract definition from being matched with itself.
        Definition* const abstract = FindSDDefinitionExact({key.format, key.role, {}});
        if (abstract && declared != abstract)
            declared->SetMatchingDefinition(*abstract);
    }
}

// Declares the modes in one pass and links them in another, because a row may name a mode that
// comes later: Migration_Mode forbids FullLoadingOfAll_Mode, which stands further down.
void QORTyxSLDictionary::DeclareModes()
{
    // Both passes read this one copy, so they agree on which modes exist.
    const std::vector<ModeRow> rows = ModeRows();
    for (const ModeRow& row : rows) {
        const auto action = QORMakeRef<QORTyxLoadingModeAction>(
            row.name, row.unloadSelection, Declared(*this, row.unloads), row.loadSelection, Declared(*this, row.loads));
        action->SetLateTypes(row.lateTypes);
        // An empty reachesOnly opens the way to any other mode that is not forbidden. PLM_Mode is
        // declared so, while VisuRep_Mode is limited to the two modes it names.
        DeclareLoadingMode(row.name, row.reachesOnly.empty(), action);
    }

    for (const ModeRow& row : rows) {
        // Present for certain, since the first pass declared a mode for this same row.
        QORTyxLoadingMode& mode = *FindLoadingMode(row.name);
        for (const char* next : row.reachesOnly)
            mode.AddAllowedNextMode(FindLoadingMode(next));
        for (const char* next : row.forbids)
            mode.AddForbiddenNextMode(FindLoadingMode(next));
        // Comes after both lists of this mode are entered. By then the first pass has declared the
        // whole set of modes, even though later rows are not linked yet.
        mode.Freeze(*this);
    }

    // Stored as pairs of names in one direction, without looking the modes up. IsIncludedMode
    // therefore answers from the text alone, and "PLM_Mode" within "Index_Mode" is unknown to it
    // because Index_Mode has no row.
    for (const InclusionRow& row : kInclusions) {
        for (const char* included : row.includes) {
            if (included)
                m_inclusions.insert(InclusionText(row.mode, included));
        }
    }
}

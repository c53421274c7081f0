/*
 * Tests the rules that a type's dictionary declarations set for the relations of its components,
 * and the checks that judge link names, links and symbols against those relations. Entries come
 * from a cache that works each type out once, and a rule manager keeps the entry it started with.
 * The name checkers first analyse a name or a symbol into a status; processing that status then
 * gives a result, log lines and a critical flag. The dictionary, the entry cache, the light mode
 * lists, the environment and the check mode are shared by the whole process. Tests therefore
 * define types of their own, flush the cache, run in a fresh process or restore the mode.
 */
#include "support/LinkNames.h"
#include "support/RelationTest.h"
#include "support/StoredFiles.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/services/QORTyxUnsetBySystemServices.h"
#include "varnholt/naming/solvers/QORLinkSplittedName.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/relations/complementary_data/CData_LinkName.h"
#include "varnholt/relations/rules/QORTyxExternalsDictionaryCache.h"
#include "varnholt/relations/rules/QORTyxLinkPLMChecker.h"
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"
#include "varnholt/relations/rules/QORTyxRelationRuleSet.h"
#include "varnholt/relations/rules/QORTyxSymbolPLMChecker.h"
#include "varnholt/storage/properties/QORPropertySet.h"

#include <cstdlib>

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using Entry = QORTyxExternalsDictionaryCacheEntry;

QORUnicodeString ExternalId(const QORComponentId& component)
{
    return QORIxoDumpServices::ConvertExternalIDForDump(component);
}

// Goes through the shared cache, so two calls for one type give the same entry until the cache is
// flushed. The result is null for an invalid type.
QORRef<const Entry> EntryOf(const QORPLMTypeH& type)
{
    return QORTyxExternalsDictionaryCache::Get()->GetEntry(type);
}

/// A type of its own under a core type, so that nothing else has asked for its entry yet.
QORPLMTypeH Define(const char* name, const char* parent, const char* modeler = "Wiring")
{
    // An EXPECT, since a function that returns a value cannot use ASSERT. The default modeler
    // "Wiring" is in none of the light mode lists that the tests fill.
    EXPECT_EQ(DefinePLMType({.name = name, .parent = parent, .modeler = modeler}), S_OK);
    return name;
}

std::vector<std::string> DeclaredNames(const Entry& entry)
{
    std::vector<std::string> names;
    for (const QORPLMDeclaredRelation& declared : entry.declaredRelations)
        names.emplace_back(declared.name.View());
    return names;
}

using DictionaryRules = RelationTest;

// A declaration repeats another when role and category are equal. "End" has the Default and
// Reference of "Start", so the list is cut there; "Tail" is lost as well, although its Context
// role is unique.
TEST_F(DictionaryRules, DeclarationsEndBeforeTheFirstThatRepeatsAnother)
{
    const QORPLMTypeH cable = Define("Cable", PLMType_CoreConnection);
    const std::pair<const char*, const char*> declarations[] = {
        {"Start", "Default"}, {"Shield", "Import"}, {"End", "Default"}, {"Tail", "Context"}};
    for (const auto& [name, role] : declarations)
        ASSERT_EQ(GetTrelmIDicMgr()->DeclareRelation(cable, {name, {"", role, "Reference"}}), S_OK) << name;

    // Asked for only after the declarations, because the entry is worked out at the first request
    // and then reused.
    const QORRef<const Entry> entry = EntryOf(cable);
    ASSERT_TRUE(entry);
    EXPECT_THAT(DeclaredNames(*entry), ElementsAre("Start", "Shield"));
    EXPECT_TRUE(m_log.Contains("type Cable has duplicate relations: Start and End for "));
    EXPECT_FALSE(entry->lightModeForOpen) << "a link cannot be told by its role and category alone";
    EXPECT_EQ(entry->rules->AreRelationsShareable(), true);
    EXPECT_EQ(EntryOf(cable), entry) << "worked out once";
    EXPECT_EQ(entry->FindDeclaredRelation("End"), nullptr);
}

// A type is bound to the light mode by itself, by its parent or by its modeler. In these rows the
// mandatory light mode goes along with positioned relations and light saving, and rules out
// shareable relations.
TEST_F(DictionaryRules, TheTypeAndItsModelerDecideTheLightMode)
{
    // These lists belong to the process and are read when an entry is worked out, so they are
    // filled before the rows ask for theirs.
    QORTyxLightModeTypes& light = QORTyxLightModeTypes::Get();
    light.modelers = {"Sheets"};
    light.positionedModelers = {"Frames"};
    light.virtualObjectModelers = {"Scenes"};
    // The type is listed, not its modeler "Drafting". "Detail" below has another modeler and is
    // caught only through its parent "Drawing".
    light.types = {Define("Drawing", PLMType_CoreConnection, "Drafting")};

    struct Case {
        QORPLMTypeH type;
        bool mandatory;
        bool throughVirtualObjects;
    };
    // "Scene" alone also links through virtual objects. "Wire" and "Memo" are connections that
    // nothing lists, so they keep the ordinary mode.
    const Case cases[] = {
        {PLMType_CoreRepReference, false, false},
        {PLMType_CoreReference, true, false},
        {PLMType_CoreInstance, true, false},
        {Define("Wire", PLMType_CoreConnection), false, false},
        {Define("Sheet", PLMType_CoreConnection, "Sheets"), true, false},
        {Define("Frame", PLMType_CoreConnection, "Frames"), true, false},
        {Define("Scene", PLMType_CoreConnection, "Scenes"), true, true},
        {Define("Detail", "Drawing", "Details"), true, false},
        {Define("Memo", PLMType_CoreConnection, "PLMDMTDocument"), false, false},
    };
    for (const Case& row : cases) {
        const QORRef<const Entry> entry = EntryOf(row.type);
        ASSERT_TRUE(entry) << row.type.GetName();
        EXPECT_EQ(entry->lightModeMandatory, row.mandatory) << row.type.GetName();
        EXPECT_EQ(entry->linksThroughVirtualObjects, row.throughVirtualObjects) << row.type.GetName();
        EXPECT_EQ(entry->relationsPositioned, row.mandatory) << row.type.GetName();
        EXPECT_EQ(entry->rules->AreRelationsShareable(), !row.mandatory) << row.type.GetName();
        EXPECT_EQ(entry->rules->IsForLightModeMandatoryTypes(), row.mandatory) << row.type.GetName();
        EXPECT_EQ(entry->lightModeForSave, row.mandatory) << row.type.GetName();
    }

    setenv("Trelm1_PLMDMTDOCUMENT_MODELER", "", 1);
    // Needs a new type, because "Memo" already has a cached entry from before the variable was
    // set.
    EXPECT_TRUE(EntryOf(Define("Letter", PLMType_CoreConnection, "PLMDMTDocument"))->lightModeMandatory);
    EXPECT_FALSE(EntryOf(QORPLMTypeH("NoSuchType"))) << "an invalid type has no entry";
}

// The types that it defines and the modelers that it names stay for the life of the process: it runs in a fresh one.
TEST_F(DictionaryRules, OnlyTheModelersThatAskForItPositionEveryRelation)
{
    // With the variable at 0 the core reference loses the positioned relations that its mandatory
    // light mode otherwise brings, while "Frame" keeps them because its modeler is listed.
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("TYX_ALWAYS_SET_APPINDEX", "0", 1);
        QORTyxFlushExternalsDictionaryCache();  // the next cache reads it
        QORTyxLightModeTypes::Get().positionedModelers = {"Frames"};
        EXPECT_FALSE(EntryOf(PLMType_CoreReference)->relationsPositioned);
        EXPECT_TRUE(EntryOf(Define("Frame", PLMType_CoreConnection, "Frames"))->relationsPositioned);
    });
}

// The types that it defines and the modelers that it names stay for the life of the process: it runs in a fresh one.
TEST_F(DictionaryRules, AdaptiveConnectionsKeepTheirRelationsApartAndPositioned)
{
    // Sets an adaptive connection apart from the plain "Wire" above: the light mode is still not
    // mandatory, but it is used for opening and saving, and the relations are positioned and no
    // longer shareable. The cache is flushed after the variable is set, so that entries are worked
    // out with it.
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("TYX_ADAPTATIVE_CONNECTIONS_AND_PORTS", "1", 1);
        QORTyxFlushExternalsDictionaryCache();
        const QORRef<const Entry> cable = EntryOf(Define("Cable", PLMType_CoreConnection));
        EXPECT_FALSE(cable->lightModeMandatory);
        EXPECT_TRUE(cable->relationsPositioned);
        EXPECT_FALSE(cable->rules->AreRelationsShareable());
        EXPECT_FALSE(cable->rules->IsForLightModeMandatoryTypes());
        EXPECT_TRUE(cable->lightModeForOpen && cable->lightModeForSave);

        ASSERT_EQ(DefinePLMType({.name = "Bus", .parent = PLMType_CoreConnection, .structuredConnection = true}), S_OK);
        EXPECT_TRUE(EntryOf("Bus")->rules->AreRelationsShareable()) << "a structured connection keeps the default";
    });
}

TEST_F(DictionaryRules, AManagerKeepsItsEntryAcrossAFlushOfTheCache)
{
    // Declared before a manager or an entry is asked for, so that the first entry already knows
    // "Shapes".
    EXPECT_EQ(S_OK,
              GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference, {"Shapes", {"", "Default", "Reference"}}));
    const QORComponentId part = Keep(m_product.CreateReference("Part"));
    const QORTyxRelationRuleManager rules(part);
    const QORTyxRelationRuleManager copy(rules);
    // Filled beforehand to show whether the call writes its result: success replaces the text, and
    // the failure further down must leave it as it was.
    QORQuvKeyString name = "unchanged";
    EXPECT_EQ(rules.GetSubRelationshipName(QORTyxRelationMetaData::GetDefaultRelationMetaData(), name), S_OK);
    EXPECT_EQ(name, QORQuvKeyString("Shapes"));

    const QORTyxRelationMetaData* imports = nullptr;
    ASSERT_EQ(QORTyxRelationMetaData::GetRelationMetaData({"", "Import", "Reference"}, imports), S_OK);
    name = "unchanged";
    EXPECT_EQ(copy.GetSubRelationshipName(*imports, name), E_FAIL);
    EXPECT_EQ(name, QORQuvKeyString("unchanged"));

    // Holding this reference keeps the old entry alive, so a new entry cannot get the same address
    // and the comparison after the flush means something.
    const QORRef<const Entry> before = EntryOf(PLMType_CoreReference);
    // Makes the cache work the type out again at the next request, which then sees "Imports".
    // Managers that already exist are not reached by it.
    QORTyxFlushExternalsDictionaryCache();
    EXPECT_EQ(S_OK,
              GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference, {"Imports", {"", "Import", "Reference"}}));
    EXPECT_NE(EntryOf(PLMType_CoreReference), before);
    EXPECT_EQ(copy.GetSubRelationshipName(*imports, name), E_FAIL) << "it still holds the entry it had";
    // A manager made now takes the new entry and finds the name that the older copy, for the same
    // component, does not.
    EXPECT_EQ(QORTyxRelationRuleManager(part).GetSubRelationshipName(*imports, name), S_OK);
    EXPECT_TRUE(rules.IsLightModeMandatory() && rules.AreRelationsPositioned() && rules.AskTypeRuleObjectB());
}

// The link to m_b fails for the light part because its relation is shared, and the link from m_a
// to itself because it has no relation at all. Each refusal must say which of the two it was.
TEST_F(DictionaryRules, ALightComponentRefusesWhatItsRelationsCannotGiveBack)
{
    const QORTyxRelationRuleManager rules(Keep(m_product.CreateReference("Part")));
    ComponentLink& shared = Link(m_a, m_b);
    ComponentLink& inside = Link(m_a, m_a);

    const std::pair<const ComponentLink*, const char*> refused[] = {
        {&shared, "relation is not sharable"},
        {&inside, "no relation"},
    };
    for (const auto& [source, reason] : refused) {
        // Both rows write the same opening text, so an earlier message would satisfy the checks of
        // a later row.
        m_log.Clear();
        EXPECT_FALSE(rules.IsCreatedLinkConsistent(source->Link()));
        EXPECT_TRUE(m_log.Contains("TYXILLSR"));
        EXPECT_TRUE(m_log.Contains("Link (relationship=Target, metadata=")) << reason;
        EXPECT_TRUE(m_log.Contains(std::string(") is invalid because ") + reason)) << reason;
    }
    // The same link passes under the rules of m_a, so the refusal comes from the part's type and
    // not from the link.
    EXPECT_TRUE(QORTyxRelationRuleManager(m_a).IsCreatedLinkConsistent(shared.Link()));
    EXPECT_TRUE(QORTyxRelationRuleManager(m_a).IsStreamingMandatory());
    // The entry of a reference is handed in for m_a and for m_c alike, so the two answers differ
    // only by the relations that the components hold.
    EXPECT_TRUE(QORTyxRelationPDMRuleSet().IsStreamingMandatory(m_a, *EntryOf(PLMType_CoreReference)))
        << "a shared relation cannot be made again from its declaration";
    EXPECT_FALSE(QORTyxRelationPDMRuleSet().IsStreamingMandatory(m_c, *EntryOf(PLMType_CoreReference)))
        << "nor can a component without relations need a stream";
}

/// Judges names for a component that it is given.
class NameChecker final : public QORLinkNamePLMChecker {
public:
    // The phase is fixed to marshalling. An empty identifier is allowed and stands for a name
    // without a pointing component.
    explicit NameChecker(QORComponentId pointing)
        : QORLinkNamePLMChecker(CheckPhase::Marshalling)
        , m_pointing(std::move(pointing))
    {
    }

    HRESULT GlobalAnalysis() override { return S_OK; }
    // The analysis compares the pointed component with this one to tell a link within one
    // component.
    QORComponentId GetPointingComponentId() const override { return m_pointing; }
    // The text that the verdict test looks for in the log to see whether a name was reported.
    QORTyxLinkInfoDumper GetLinkInfoDumper() const override { return QORUnicodeString("checked name"); }

    using QORLinkNamePLMChecker::StatusProcessing;

private:
    QORComponentId m_pointing;
};

// Builds names for the checkers and puts the shared check mode back after each test.
class NameRules : public RelationTest {
protected:
    void TearDown() override
    {
        // The mode is static, so one left at Tolerant would change the verdicts of tests that run
        // later in the process.
        QORLinkNamePLMChecker::_CheckMode = QORLinkNamePLMChecker::CheckMode::Strict;
        RelationTest::TearDown();
    }

    // Leaves the result null if the creation fails; the EXPECT then reports it, as a function with
    // a return value cannot stop the test.
    static std::unique_ptr<QORLinkSplittedName> Name(std::string_view uuid, std::string_view type,
                                                     std::string_view identifier)
    {
        std::unique_ptr<QORLinkSplittedName> name;
        EXPECT_EQ(QORLinkSplittedName::Create(name, AsOctets(uuid), {}, AsOctets("ZYREX"),
                                              _SHAREDSEQUENCE_octet(DocIdSequence("File", type, identifier)), {},
                                              QORLinkSplittedName::Version::Current),
                  S_OK);
        return name;
    }

    /// The identifier of a stream of a component, in the given format.
    static std::string StreamIdentifier(std::string_view format)
    {
        // The identifier is the digits, the format and a block with both lengths. For "Authoring",
        // 9 characters after 16 digits, the block is "000090160" and the whole is
        // "0123456789abcdef_Authoring__000090160".
        constexpr std::string_view kDigits = "0123456789abcdef";
        // Room for the nine characters of the block and its terminator, as long as the format has
        // at most 99 characters and the digits at most 999.
        char lengths[16];
        std::snprintf(lengths, sizeof lengths, "000%02zu%03zu0", format.size(), kDigits.size());
        return std::string(kDigits) + "_" + std::string(format) + "__" + lengths;
    }

    static QORRef<CData_LinkName> Holder(CData_LinkName::Kind kind) { return QORMakeRef<CData_LinkName>(kind); }
};

// The kind of the holder decides whether the stream format counts: the "AuthoringVisu" name is
// refused under PLMDocId_ZYREX but valid under PLMUUID. When no component is pointed at, the name
// itself tells a clipboard, a catalog or a system unset apart from a plain miss.
TEST_F(NameRules, ANameMustLeadIntoTheAuthoringDataOfAnotherComponent)
{
    using enum QORLinkNamePLMChecker::Status;
    using Kind = CData_LinkName::Kind;
    const NameChecker checker(m_a);
    const auto plain = Name("u", "QORPart", "/parts/bolt.QORPart");
    const auto clip = Name("u", "QORSpecClip", "clip");
    const auto catalog = Name("u", "feat", "/catalogs/screws.feat");
    std::unique_ptr<QORLinkSplittedName> unset;
    // Built by hand instead of with Name, because the root key of the unset service takes the
    // place of the uuid.
    ASSERT_EQ(QORLinkSplittedName::Create(unset, QORTyxUnsetBySystemServices::GetRootKey(), {}, AsOctets("ZYREX"),
                                          _SHAREDSEQUENCE_octet(DocIdSequence("File", "QORPart", "x")), {},
                                          QORLinkSplittedName::Version::Current),
              S_OK);
    const auto authoring = Name("u", "QORPart", StreamIdentifier("Authoring"));
    const auto visualisation = Name("u", "QORPart", StreamIdentifier("AuthoringVisu"));
    const auto unnamed = Name("u", "QORPart", "");

    struct Case {
        const QORLinkName* name;
        Kind kind;
        QORPLMID pointed;
        QORLinkNamePLMChecker::Status status;
    };
    // The second row points from m_a to itself and is valid here; the same call gives
    // SameComponent once the override below is in force.
    const Case cases[] = {
        {plain.get(), Kind::PLMUUID, m_b.GetPLMID(), Valid},
        {plain.get(), Kind::PLMUUID, m_a.GetPLMID(), Valid},
        {visualisation.get(), Kind::PLMDocId_ZYREX, m_b.GetPLMID(), NotAuthoringDocument},
        {visualisation.get(), Kind::PLMUUID, m_b.GetPLMID(), Valid},
        {unnamed.get(), Kind::PLMDocId_Unknown, {}, StreamDescriptorFailure},
        {authoring.get(), Kind::PLMDocId_GenericLocate, m_b.GetPLMID(), Valid},
        {clip.get(), Kind::PLMUUID, {}, InClipboard},
        {catalog.get(), Kind::PLMUUID, {}, Valid},
        {unset.get(), Kind::PLMUUID, {}, UnsetBySystem},
        {plain.get(), Kind::PLMUUID, {}, NotInComponent},
    };
    // The number printed with a failure is the position of the row in the table, counted from 0.
    for (const Case& row : cases)
        EXPECT_EQ(checker.LinkNameAnalysis(*row.name, *Holder(row.kind), row.pointed), row.status) << &row - cases;

    EXPECT_EQ(NameChecker({}).LinkNameAnalysis(*plain, *Holder(Kind::PLMUUID), {}), Valid) << "no pointing component";
    // The format of the stream is judged even when there is no component to compare with.
    EXPECT_EQ(NameChecker({}).LinkNameAnalysis(*visualisation, *Holder(Kind::PLMDocId_ZYREX), {}),
              NotAuthoringDocument);

    // Comes after the table, whose second row relies on links within a component being allowed.
    QORPLMIdentificationAccessToolbox::OverrideActivation("AllowIntraComponentLink", false);
    EXPECT_EQ(checker.LinkNameAnalysis(*plain, *Holder(Kind::PLMUUID), m_a.GetPLMID()), SameComponent);
    EXPECT_EQ(checker.LinkNameAnalysis(*authoring, *Holder(Kind::PLMDocId_ZYREX), m_a.GetPLMID()), Valid)
        << "a document of a component may point into its own component";
}

// The status decides whether a verdict is critical, and the mode how loudly it is told. NoRelation
// fails and is logged as an abend under Strict, fails without one under Lenient, and is softened
// to S_FALSE under Tolerant. NoComponentForPLMID is still logged under Lenient.
TEST_F(NameRules, AVerdictIsReportedByItsGravityAndTheMode)
{
    using enum QORLinkNamePLMChecker::Status;
    using Mode = QORLinkNamePLMChecker::CheckMode;
    const NameChecker checker(m_a);

    struct Case {
        Mode mode;
        QORLinkNamePLMChecker::Status status;
        HRESULT result;
        bool logged;
        bool critical;
    };
    // InClipboard and StreamDescriptorFailure never fail the link, but under Lenient only the
    // second is logged as an abend. The last row passes a bare number as the status: it is
    // reported, yet the link goes through.
    const Case cases[] = {
        {Mode::Strict, NoRelation, E_FAIL, true, true},
        {Mode::Lenient, NoRelation, E_FAIL, false, true},
        {Mode::Tolerant, NoRelation, S_FALSE, false, true},
        {Mode::Lenient, NoComponentForPLMID, E_FAIL, true, true},
        {Mode::Strict, InClipboard, S_OK, true, false},
        {Mode::Lenient, InClipboard, S_OK, false, false},
        {Mode::Lenient, StreamDescriptorFailure, S_OK, true, false},
        {Mode::Strict, UnsetBySystem, E_FAIL, false, true},
        {Mode::Tolerant, UnsetBySystem, S_FALSE, false, true},
        {Mode::Strict, Valid, S_OK, false, false},
        {Mode::Strict, static_cast<QORLinkNamePLMChecker::Status>(9), S_OK, true, false},
    };
    for (const Case& row : cases) {
        m_log.Clear();
        QORLinkNamePLMChecker::_CheckMode = row.mode;
        EXPECT_EQ(checker.StatusProcessing(row.status, QORUnicodeString("related"), "why"), row.result) << &row - cases;
        EXPECT_EQ(m_log.Contains(LogKind::Abend, "checked name"), row.logged) << &row - cases;
        // The reason is written even where no abend is, as for NoRelation under Lenient; only a
        // valid name and a system unset leave it out.
        EXPECT_EQ(m_log.Contains("why"), row.status != Valid && row.status != UnsetBySystem) << &row - cases;
        // decltype does not evaluate the call, so this check leaves the flag raised for the line
        // after it.
        static_assert(std::is_same_v<decltype(QORLinkNamePLMChecker::CriticalErrorRaised()), unsigned char>,
                      "the flag is answered as the number 1 or 0");
        // Every read clears the flag, so the value must be taken exactly once before the check
        // that it is back at 0.
        EXPECT_EQ(QORLinkNamePLMChecker::CriticalErrorRaised(), row.critical ? 1 : 0) << &row - cases;
        EXPECT_EQ(QORLinkNamePLMChecker::CriticalErrorRaised(), 0) << "reading it resets it";
    }
}

// The kind of component picks the message. A port and a connection are reported under ERR_103 with
// the part that owns them as advice, while m_a gets ERR_101 with no owner to name.
TEST_F(NameRules, AReadLinkThatTheRelationsDoNotHoldRaisesAnOpenIncident)
{
    const QORComponentId part = m_product.CreateReference("Part");
    const QORComponentId port = m_product.CreatePort(part, "Plug");
    const QORComponentId connection = m_product.CreateConnection(part);

    struct Case {
        QORComponentId component;
        const char* key;
        std::vector<QORUnicodeString> owner;
    };
    const Case cases[] = {
        {m_a, "ERR_101", {}},
        {port, "ERR_103", {ExternalId(part)}},
        {connection, "ERR_103", {ExternalId(part)}},
    };
    for (const Case& row : cases) {
        // The port and the connection raise the same key, so an incident left from one row could
        // be found in place of the next one.
        ClearIncidents();
        EXPECT_EQ(QORTyxLinkPLMChecker::CheckPointingComponent(row.component, 7), HR_RELATION_ViewDisagreesWithLinks);
        const QORRef<QORError> incident = FindIncident(row.key);
        // Stops the test here, since the lines below read through the incident.
        ASSERT_TRUE(incident) << row.key;
        EXPECT_EQ(incident->GetInformationOnErrorType(), QORErrorType::Critical);
        EXPECT_THAT(incident->GetNLSParametersArray(QORErrorText::Diagnostic), ElementsAre(ExternalId(row.component)));
        EXPECT_EQ(incident->GetNLSParametersArray(QORErrorText::Advice), row.owner);
    }
}

// The pointing component is taken from the link and is its source m_a, not its target m_b. A
// copied checker must still know it.
TEST_F(NameRules, ALinkIsCheckedForTheComponentThatHoldsIt)
{
    ComponentLink& source = Link(m_a, m_b);
    QORTyxLinkPLMChecker checker(source.Link(), QORLinkNamePLMChecker::CheckPhase::Creation);
    EXPECT_EQ(checker.GetPointingComponentId(), m_a);
    EXPECT_EQ(checker.GlobalAnalysis(), S_OK);
    EXPECT_EQ(checker.GetCheckPhase(), QORLinkNamePLMChecker::CheckPhase::Creation);

    const QORTyxLinkPLMChecker copy(checker);
    EXPECT_EQ(copy.GetPointingComponentId(), m_a);
}

// Follows one symbol through its possible targets. A relation in the table gives its id, a target
// that needs no relation is valid with id 0, and a missing relation gives id 0 with a status that
// says why.
TEST_F(NameRules, ASymbolTakesTheIdOfTheRelationToItsTarget)
{
    using enum QORLinkNamePLMChecker::Status;
    const _SEQUENCE_octet name = MakeName();
    QORSymbolProperty* const symbol = m_document->GetDocumentProperty(true)->InjectSymbolProperty(
        QORLinkSequenceName(name), QORTyxRelationMetaData::GetDefaultRelationMetaData(), false,
        QORDocumentProperty::InsertMode::InsertWithoutIndex);
    // Gives m_a the relation with id 1 that the first row finds; it is kept by reference so that
    // it can be garbaged later on.
    ComponentLink& toB = Link(m_a, m_b);
    const QORTyxComponentRelationTable* const relations = &Table(m_a).RelationTable();
    const QORTyxSymbolPLMChecker checker(m_a, symbol, QORLinkNamePLMChecker::CheckPhase::Marshalling);
    QORPLMID unknown;  // searched for, and never registered
    // The literal is split after the escape because a hexadecimal escape takes in all the hex
    // digits that follow it; in one piece the digits would become part of it.
    ASSERT_EQ(QORPLMDocEnvToolBox::GenerateInvalidPLMIDForSearchFromUUID(AsOctets("\x10"
                                                                                  "0123456789abcdef"),
                                                                         "Dovrin", unknown),
              S_OK);

    struct Case {
        QORPLMID pointed;
        const QORTyxComponentRelationTable* table;
        QORLinkNamePLMChecker::Status status;
        std::uint32_t id;
    };
    // A component that was never registered is told apart from one that merely has no relation:
    // the searched identifier gives NoComponentForPLMID, a newly issued one NoRelation. Pointing
    // at m_a itself or at nothing needs no relation.
    const Case cases[] = {
        {m_b.GetPLMID(), relations, Valid, 1},
        {m_c.GetPLMID(), relations, NoRelation, 0},
        {m_b.GetPLMID(), nullptr, NoRelation, 0},
        {unknown, relations, NoComponentForPLMID, 0},
        {m_product.NewIdentifier(PLMType_CoreRepReference), relations, NoRelation, 0},
        {m_a.GetPLMID(), relations, Valid, 0},
        {{}, relations, Valid, 0},
    };
    for (const Case& row : cases) {
        // 99 is no id of this test, so a 0 afterwards shows that the checker wrote it, in the
        // failing rows too.
        std::uint32_t id = 99;
        EXPECT_EQ(checker.CheckAndRetrieveRelationalId(m_a, row.pointed, row.table, id), row.status) << &row - cases;
        EXPECT_EQ(id, row.id) << &row - cases;
    }

    std::uint32_t id = 0;
    // The simple form folds the status into a failed result and leaves the reason in the log.
    EXPECT_EQ(checker.SimpleCheckAndRetrieveRelationalId(m_a, m_c.GetPLMID(), relations, id), E_FAIL);
    EXPECT_TRUE(m_log.Contains("No relation found for current symbol"));

    // From here on the symbol carries an id of its own, and the relation behind it is garbaged.
    // The id is still accepted and given back for m_c, to which no relation leads, but the log
    // says that it should have been valid.
    symbol->SetRelationId(1);
    EXPECT_EQ(toB.Link().Garbage(), S_OK);
    EXPECT_EQ(checker.CheckAndRetrieveRelationalId(m_a, m_c.GetPLMID(), relations, id), Valid) << "its own id counts";
    EXPECT_EQ(id, 1u);
    EXPECT_TRUE(m_log.Contains("At marshaling, the relation of a symbol must be valid"));
    // Takes the symbol's own id away again, so that the table is searched and the garbaged
    // relation to m_b is passed over.
    symbol->SetRelationId(0);
    EXPECT_EQ(checker.CheckAndRetrieveRelationalId(m_a, m_b.GetPLMID(), relations, id), NoRelation)
        << "a garbaged relation is none";

    // Kept for last, as the status stays set on the symbol, and a checker asked about a ghost
    // symbol ends the process.
    symbol->SetGhostSymbolStatus(true);
    EXPECT_DEATH(static_cast<void>(checker.CheckAndRetrieveRelationalId(m_a, m_b.GetPLMID(), relations, id)),
                 "AssertionFailed:! _Symbol->GetGhostSymbolStatus\\(\\)");
}

// Only a number stored under "IterationChecker" counts as a watermark. A missing summary, another
// property name or the text "7" all give 0.
TEST_F(NameRules, AStreamsWatermarkIsReadFromItsSummary)
{
    const auto watermark = [](QORStorage& storage) {
        // Starts at 99 so that the 0 expected below has to come from the service and not from the
        // variable.
        std::uint32_t stamp = 99;
        QORTyxComponentCheckerServices::ReadStreamWatermarkStamp(storage, stamp);
        return stamp;
    };
    const QORStoragePtr bare = NewMemoryStorage();
    EXPECT_EQ(watermark(*bare), 0u);

    const std::pair<const char*, CORBAAny> cases[] = {
        {"IterationChecker", CORBAAny(7)},
        {"CreationChecker", CORBAAny(7)},
        {"IterationChecker", CORBAAny(QORUnicodeString("7"))},
    };
    for (const auto& [name, value] : cases) {
        QORPropertySet sets;
        sets.create("QORSummaryInformation")->define_property(name, value);
        const QORStoragePtr storage = NewMemoryStorage();
        // The property set is only in memory until it is saved, and the service reads it from the
        // storage.
        ASSERT_EQ(sets.save(storage.get()), S_OK);
        // Comparing addresses picks out the first row; it works because the loop binds to the
        // elements of the array and not to copies.
        EXPECT_EQ(watermark(*storage), &value == &cases[0].second ? 7u : 0u) << name;
    }

    // Without an authoring stream the description is empty, and the stamp is still reset from 99.
    std::uint32_t stamp = 99;
    EXPECT_EQ(QORTyxComponentCheckerServices::ReadAuthoringStreamDescriptorInfos(m_a, stamp), "");
    EXPECT_EQ(stamp, 0u) << "a component without streams";
}

}  // namespace
}  // namespace varnholt::test

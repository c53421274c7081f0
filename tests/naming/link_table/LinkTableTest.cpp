#include "support/LinkNames.h"
#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/FailingAllocations.h"
#include "support/platform/Reports.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/files/SearchOrder.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORIPointedSymbols.h"
#include "varnholt/naming/link_table/QORLinkTableServices.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/CatalogWhiteList.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>

namespace varnholt::test {
namespace {

using Mode = QORLinkRefMode;
using Kind = QORLinkCountKind;
using Documents = QORListPtr<QORDocument>;

/// The table's entity of the document of that type and identifier, made when the table has none.
QORRef<QORDocumentEntity> EntityOf(QORDocIdTable& table, std::string_view type, std::string_view identifier)
{
    const _SEQUENCE_octet name = MakeName({.type = type, .identifier = identifier});
    return table.FindOrCreate(QORLinkSequenceName(name));
}

class LinkTable : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_drawing = &NewDocument("QORDrawing");
        m_table = m_drawing->GetDocumentProperty(true);
        m_manager = m_drawing;
    }

    QORRawCollint Indexes() const
    {
        QORRawCollint indexes;
        EXPECT_EQ(m_manager->GetIndexList(indexes), S_OK);
        return indexes;
    }

    void Regenerate(std::initializer_list<int> indexes)
    {
        for (const int index : indexes)
            EXPECT_TRUE(
                SUCCEEDED(QORRegenerateIndex(m_drawing, index, MakeName({.uuid = std::to_string(index)}), false)));
    }

    QORDocument* m_drawing = nullptr;
    QORDocumentProperty* m_table = nullptr;
    QORIDocLinkManager_var m_manager;
};

TEST_F(LinkTable, WhatLiesInTheDocumentHasIndexZeroAndNoSymbol)
{
    Feature& view = AddFeature(*m_drawing, "view");
    for (const StoredLink& link : {PointAtObject(*m_drawing, view), PointAt(*m_drawing, NameOf(view))}) {
        EXPECT_EQ(link.index, 0);
        EXPECT_EQ(Bind(*m_drawing, link).object, QORBaseUnknown_var(&view));
        _SEQUENCE_octet name;
        EXPECT_EQ(m_manager->GetCompleteName(0, link.lightName, name), S_OK);
        EXPECT_EQ(name, NameOf(view));
    }
    QORRawCollint untouched = {7};
    EXPECT_EQ(m_manager->GetIndexList(untouched), S_FALSE);
    EXPECT_EQ(untouched, QORRawCollint{7});
}

TEST_F(LinkTable, IndexAndLightNameGiveTheCompleteNameBack)
{
    Feature& hole = AddFeature(NewDocument(), "hole");
    const StoredLink link = PointAtObject(*m_drawing, hole);
    _SEQUENCE_octet name;
    EXPECT_EQ(m_manager->GetCompleteName(link.index, link.lightName, name), S_OK);
    EXPECT_EQ(name, NameOf(hole));

    StoredLink raw;
    EXPECT_EQ(m_manager->GetRawLinkPersistency({}, &hole, raw.lightName, raw.index), S_OK);
    EXPECT_EQ(raw.index, link.index);
    EXPECT_EQ(raw.lightName, link.lightName);

    EXPECT_EQ(Bind(*m_drawing, {2, link.lightName}).result, E_FAIL);
    EXPECT_EQ(Bind(*m_drawing, {link.index, Octets("\x20torn")}).result, HR_LINKSOLVE_InvalidLink);
}

TEST_F(LinkTable, FindingOnlyOrAMalformedNameEntersNothing)
{
    StoredLink link;
    EXPECT_EQ(m_manager->GetIndexLightName(MakeName(), link.index, link.lightName, QORIndexResearch::FindOnly), E_FAIL);
    EXPECT_EQ(m_manager->GetIndexLightName(Octets("\5u"), link.index, link.lightName), E_FAIL);
    EXPECT_EQ(m_manager->GetIndex(QORILinkableObject_var(), link.index), E_FAIL);
    EXPECT_EQ(m_table->GetNbRoot(), 0);
    EXPECT_TRUE(m_table->GetDocIdTable().IsEmpty());
}

TEST_F(LinkTable, RegeneratedIndexesKeepTheTableSortedAndGapsAreNeverFilled)
{
    Regenerate({7, 1, 2});
    EXPECT_EQ(QORRegenerateIndex(m_drawing, 5, MakeName({.uuid = "five"}), false), 3);
    EXPECT_EQ(QORRegenerateIndex(m_drawing, 2, MakeName({.uuid = "two"}), false), 2);
    EXPECT_EQ(QORRegenerateIndex(m_drawing, 0, MakeName(), false), E_FAIL);
    EXPECT_EQ(PointAt(*m_drawing, MakeName({.uuid = "two"})).index, 2);
    EXPECT_EQ(PointAt(*m_drawing, MakeName({.uuid = "2"})).index, 8);
    EXPECT_EQ(Indexes(), (QORRawCollint{1, 2, 5, 7, 8}));

    QORRawCollint counts;
    EXPECT_EQ(QORGetLinksCounters(m_drawing, counts), S_OK);
    EXPECT_EQ(counts, (QORRawCollint{1, 2, 0, 0, 1, 0, 1, 1}));
    EXPECT_EQ(m_table->Get(1)->GiveDocumentEntity()->GetCount(Kind::Persistent), 6);
}

TEST_F(LinkTable, AnIndexThatLinkObjectsStillUseIsNotRegenerated)
{
    Feature& hole = AddFeature(NewDocument(), "hole");
    Feature& view = AddFeature(*m_drawing, "view");
    ASSERT_EQ(view.SetLink("to", &hole), S_OK);
    ASSERT_EQ(Indexes(), QORRawCollint{1});
    _SEQUENCE_octet root;
    ASSERT_EQ(m_manager->GetRootNameFromIndex(1, root), S_OK);

    EXPECT_EQ(QORRegenerateIndex(m_drawing, 1, MakeName(), false), E_FAIL);
    _SEQUENCE_octet kept;
    EXPECT_EQ(m_manager->GetRootNameFromIndex(1, kept), S_OK);
    EXPECT_EQ(kept, root);
    EXPECT_EQ(Indexes(), QORRawCollint{1});
    QORBaseUnknown_var target;
    EXPECT_EQ(view.FollowLink("to", target), S_OK);
    EXPECT_EQ(target, QORBaseUnknown_var(&hole));

    EXPECT_EQ(view.RemoveLink("to"), S_OK);
    EXPECT_EQ(QORRegenerateIndex(m_drawing, 1, MakeName(), false), 1);
    EXPECT_EQ(m_manager->GetRootNameFromIndex(1, kept), S_OK);
    EXPECT_EQ(kept, MakeName());
}

TEST_F(LinkTable, TheLargestIndexOverflowsNothing)
{
    Regenerate({INT_MAX});
    StoredLink link;
    QORRawCollint counts;
    EXPECT_EQ(m_manager->GetIndexLightName(MakeName(), link.index, link.lightName), E_FAIL);
    EXPECT_EQ(QORGetLinksCounters(m_drawing, counts), E_FAIL);
}

TEST_F(LinkTable, SettingCountersAnswersForTheLastIndex)
{
    Regenerate({1, 2, 4});
    QORRawCollint differing, missing;
    EXPECT_EQ(QORSetLinksCounters(m_drawing, {1, 9, 9}, &differing, true, &missing), E_FAIL);
    EXPECT_EQ(differing, QORRawCollint{2});
    EXPECT_EQ(missing, QORRawCollint{3});
    EXPECT_EQ(GetPersistIndexCount(m_manager.Get(), 2), 1);

    EXPECT_EQ(QORSetLinksCounters(m_drawing, {0, 9, 9, 1}, nullptr, false, nullptr), S_OK);
    QORTyxLinksTableEntryArray entries;
    EXPECT_EQ(QORTyxGetLinksTableInfo(*m_drawing, entries), S_OK);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].toBeStreamed, 0U);
    EXPECT_EQ(entries[1].persistentCount, 9);
    EXPECT_EQ(IdentifierOf(*entries[2].docId), "/parts/bolt.QORPart");
}

TEST_F(LinkTable, OnlyTheSymbolsThatLinksMayStillNeedAreSaved)
{
    const struct {
        const char* what;
        NameParts name;
        bool isCounted;
        bool isReadUncounted;
        bool isStreamed;
    } cases[] = {
        {"counted", {.uuid = "a"}, true, false, true},
        {"never counted", {.uuid = "b"}, false, false, true},
        {"read with no link", {.uuid = "c"}, false, true, false},
        {"clipboard copy", {.uuid = "d", .type = "QORSpecClip"}, false, false, false},
        {"counted clipboard copy", {.uuid = "e", .type = "QORSpecClip"}, true, false, true},
        {"virtual object", {.uuid = "f", .locator = "VOLocator"}, false, false, false},
    };
    QORRawCollint streamed;
    for (const auto& [what, parts, isCounted, isReadUncounted, isStreamed] : cases) {
        StoredLink link;
        ASSERT_EQ(m_manager->GetIndexLightName(MakeName(parts), link.index, link.lightName), S_OK) << what;
        if (isCounted) {
            EXPECT_EQ(m_manager->AddRefForLink(link.index, Mode::Persistent), S_OK);
        }
        if (isReadUncounted) {
            EXPECT_EQ(SetPersistIndexCount(m_manager.Get(), link.index, 0), S_OK);
        }
        unsigned char toBeStreamed = isStreamed ? 0 : 1;
        EXPECT_EQ(IndexToBeStreamed(m_manager.Get(), link.index, toBeStreamed), S_OK) << what;
        EXPECT_EQ(toBeStreamed, isStreamed ? 1 : 0) << what;
        if (isStreamed)
            streamed.Append(link.index);
    }
    QORTyxLinksTableEntryArray entries;
    ASSERT_EQ(QORTyxGetLinksTableInfo(*m_drawing, entries), S_OK);
    ASSERT_EQ(entries.size(), std::size(cases));
    for (const QORTyxLinksTableEntry& entry : entries) {
        static_assert(std::is_same_v<decltype(entry.toBeStreamed), std::uint32_t>);
        EXPECT_EQ(entry.toBeStreamed, streamed.Contains(static_cast<int>(entry.index)) ? 1U : 0U) << entry.index;
    }

    SaveAs(*m_drawing, "plan.QORDrawing");
    RestartSession();
    QORRawCollint read;
    EXPECT_EQ(QORIDocLinkManager_var(&Open("plan.QORDrawing"))->GetIndexList(read), S_OK);
    EXPECT_EQ(read, streamed);
}

TEST_F(LinkTable, TheMarksOfASymbolKeepTheLowBitOfTheOctetGivenAndTheOtherBitsOfTheCaller)
{
    QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::TreatCompleteNameCorruptionWithDOC5);
    QORPLMIdentificationAccessToolbox::ForceActivation(QORTyxLinkToolbox::TreatCompleteNameCorruptionWithDOC5,
                                                       QORPLMIdentificationAccessToolbox::kLinkSwitches);
    const int index = PointAt(*m_drawing, MakeName()).index;
    QORSymbolProperty& symbol = *m_table->GetSymbolFromIndex(index);
    const struct {
        unsigned char ghost;
        unsigned char streamToPlm;
        SymbolErrorsForDUA marks;
    } cases[] = {
        {0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {3, 2, 1}, {0, 1, 2}, {0xFE, 0xFF, 2}, {0xFF, 0x81, 3},
    };
    for (const auto& [ghost, streamToPlm, marks] : cases) {
        symbol.SetGhostSymbolStatus(ghost);
        symbol.SetStreamToPLMStatus(streamToPlm);
        SymbolErrorsForDUA errors = 0xFF00 | kGhostSymbolMark | kCompleteNameCorruptionMark;
        ASSERT_EQ(QORTyxGetSymbolErrorsForDUA(m_manager.Get(), index, errors), S_OK);
        EXPECT_EQ(errors, 0xFF00 | marks) << int(ghost) << " " << int(streamToPlm);
    }
    SymbolErrorsForDUA errors = 0;
    EXPECT_EQ(QORTyxGetSymbolErrorsForDUA(nullptr, index, errors), E_INVALIDARG);
    EXPECT_EQ(QORTyxGetSymbolErrorsForDUA(m_manager.Get(), index + 1, errors), E_FAIL);
}

TEST_F(LinkTable, ASymbolMarkedToCleanIsNotHandedOutUntilItIsCountedAgain)
{
    const int index = PointAt(*m_drawing, MakeName()).index;
    EXPECT_EQ(SetPersistIndexCount(m_manager.Get(), index, 0), S_OK);
    StoredLink found;
    EXPECT_EQ(m_manager->GetIndexLightName(MakeName(), found.index, found.lightName, QORIndexResearch::FindOnly),
              E_FAIL);
    EXPECT_EQ(m_manager->AddRefForLink(index, Mode::Persistent), S_OK);
    EXPECT_EQ(PointAt(*m_drawing, MakeName()).index, index);
}

TEST_F(LinkTable, SessionReferencesTieTheDocumentsTogether)
{
    QORDocument& part = NewDocument();
    const int index = PointAtObject(*m_drawing, AddFeature(part, "hole")).index;
    EXPECT_EQ(m_table->GetPointedDocuments(), Documents{});
    // As it was saved: a part with unsaved work would stay once the last reference lets it go.
    part.SetSaveFlag(true);
    part.SetDirty(false);

    EXPECT_EQ(m_manager->AddRefForLink(index, Mode::Both, true), S_OK);
    EXPECT_EQ(m_manager->AddRefForLink(index, Mode::Session), S_OK);
    EXPECT_EQ(m_table->GetPointedDocuments(), Documents{&part});
    EXPECT_EQ(m_table->GetPointedDocumentsToSave(), Documents{&part});
    QORListValQORUnicodeString identifiers;
    QORListValQORUnicodeString environments;
    EXPECT_EQ(QORIPointedSymbols_var(m_table)->GetPointedDocsIdAndEnv(identifiers, environments), S_OK);
    EXPECT_EQ(identifiers, QORListValQORUnicodeString{part.StorageName()});
    EXPECT_EQ(environments, QORListValQORUnicodeString{"File"});
    int count = 0;
    for (const auto& [type, expected] :
         {std::pair{CounterType::Session, 2}, {CounterType::Persistent, 2}, {CounterType::SessionSave, 1}}) {
        EXPECT_EQ(QORGetIndexCounter(m_manager.Get(), index, type, count), S_OK);
        EXPECT_EQ(count, expected);
    }
    const DocumentLock inUse(m_drawing);
    EXPECT_EQ(QORDocumentServices::Remove(part), E_FAIL);

    m_table->AppendDocToSave(&part);
    EXPECT_EQ(m_manager->ReleaseForLink(index, Mode::Both, true), S_OK);
    EXPECT_EQ(m_manager->ReleaseForLink(index, Mode::Session), S_OK);
    EXPECT_EQ(m_table->GetPointedDocuments(), Documents{});
    EXPECT_EQ(m_table->GetPointedDocumentsToSave(), Documents{});
    EXPECT_EQ(DocumentCount(), 1);
}

TEST_F(LinkTable, ARefusedReferenceChangesNoCount)
{
    const int loaded = PointAtObject(*m_drawing, AddFeature(NewDocument(), "hole")).index;
    const int absent = PointAt(*m_drawing, MakeName()).index;
    EXPECT_EQ(m_manager->ReleaseForLink(loaded, Mode::Both), E_FAIL);
    EXPECT_EQ(m_manager->ReleaseForLink(loaded, Mode::Persistent, true), S_FALSE);
    EXPECT_EQ(m_manager->AddRefForLink(absent, Mode::Both), E_FAIL);
    for (const QORSymbolProperty* symbol : m_table->GetSymbols()) {
        EXPECT_EQ(symbol->GetCount(Kind::Persistent), 1);
        EXPECT_EQ(symbol->GiveDocumentEntity()->GetCount(Kind::Persistent), 1);
    }
}

// A session reference needs its target in session even while other references hold the counts up: the symbol binds
// it again, for a reference taken of any mode that counts in session, with or without its save count.
TEST_F(LinkTable, ASessionReferenceBindsAgainTheTargetThatItsSymbolLetGo)
{
    for (const Mode mode : {Mode::Session, Mode::Both}) {
        for (const bool save : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", save " << save);
            const int index = PointAtObject(*m_drawing, AddFeature(NewDocument(), "hole")).index;
            QORSymbolProperty* const symbol = m_table->GetSymbolFromIndex(index);
            ASSERT_TRUE(symbol);
            ASSERT_EQ(m_manager->AddRefForLink(index, Mode::Session), S_OK);
            ASSERT_TRUE(symbol->IsBound());
            symbol->GetSolver()->Unbind();
            ASSERT_FALSE(symbol->IsBound());

            EXPECT_EQ(m_manager->AddRefForLink(index, mode, save), S_OK);
            EXPECT_TRUE(symbol->IsBound());
            EXPECT_EQ(symbol->GetCount(Kind::Session), 2);
            EXPECT_EQ(symbol->GiveDocumentEntity()->GetCount(Kind::Session), 2);
        }
    }
}

// A reference changes every count of its mode, and with the save flag their save counts too, or it changes none; the
// entity of the pointed document follows by the same amounts, and the pointed document is related to the pointing one
// while a session count is up.
TEST_F(LinkTable, EachReferenceChangesTheCountsOfItsSymbolAndOfItsDocumentAlikeOrNone)
{
    QORDocument& part = NewDocument();
    const int index = PointAtObject(*m_drawing, AddFeature(part, "hole")).index;
    QORSymbolProperty* const symbol = m_table->GetSymbolFromIndex(index);
    ASSERT_TRUE(symbol);
    QORDocumentEntity* const entity = symbol->GiveDocumentEntity();
    ASSERT_TRUE(entity);

    int expected[2][2] = {{1, 0}, {0, 0}};  // by kind and save flag, from the persistent reference taken
    struct Step {
        int delta;
        Mode mode;
        bool save;
        HRESULT result;
    };
    const Step steps[] = {
        {1, Mode::Both, true, S_OK},
        {1, Mode::Session, false, S_OK},
        {1, Mode::Persistent, true, S_OK},
        {-1, Mode::Session, true, S_OK},
        {-1, Mode::Session, true, S_FALSE},  // a save count that would go negative
        {-1, Mode::Both, false, S_OK},
        {-1, Mode::Both, false, E_FAIL},  // the persistent count would go, the session count cannot
        {-1, Mode::Persistent, true, S_OK},
        {-1, Mode::Persistent, true, S_OK},
        {-1, Mode::Persistent, true, S_FALSE},
        {-1, Mode::Persistent, false, E_FAIL},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i);
        const HRESULT result = step.delta > 0 ? m_manager->AddRefForLink(index, step.mode, step.save)
                                              : m_manager->ReleaseForLink(index, step.mode, step.save);
        ASSERT_EQ(result, step.result);
        for (const Kind kind : {Kind::Persistent, Kind::Session}) {
            const bool concerned = step.mode == Mode::Both || (kind == Kind::Session) == (step.mode == Mode::Session);
            for (const bool save : {false, true}) {
                int& count = expected[static_cast<int>(kind)][save];
                if (result == S_OK && concerned && (step.save || !save))
                    count += step.delta;
                EXPECT_EQ(symbol->GetCounter(kind, save), count)
                    << "kind " << static_cast<int>(kind) << ", save " << save;
                EXPECT_EQ(entity->GetCounter(kind, save), count)
                    << "kind " << static_cast<int>(kind) << ", save " << save;
            }
        }
        EXPECT_EQ(m_table->GetPointedDocuments(), expected[1][0] > 0 ? Documents{&part} : Documents{});
    }
}

// A pointed document in session becomes one to save with the pointing one once a reference counts for save, whichever
// counts it changes, and whether or not the session count moves with it; one that counts for no save leaves it as it
// is.
TEST_F(LinkTable, ADocumentInUseIsToSaveOnceAReferenceCountsForSave)
{
    struct Case {
        Mode mode;
        bool save;
    };
    for (const Case& c : {Case{Mode::Session, true}, Case{Mode::Persistent, true}, Case{Mode::Both, true},
                          Case{Mode::Both, false}, Case{Mode::Persistent, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", save " << c.save);
        QORDocument& part = NewDocument();
        const int index = PointAtObject(*m_drawing, AddFeature(part, "hole")).index;
        ASSERT_EQ(m_manager->AddRefForLink(index, Mode::Session), S_OK);
        ASSERT_EQ(m_manager->AddRefForLink(index, Mode::Session), S_OK);
        EXPECT_EQ(m_table->GetPointedDocumentsToSave(), Documents{});

        ASSERT_EQ(m_manager->AddRefForLink(index, c.mode, c.save), S_OK);
        EXPECT_EQ(m_table->GetPointedDocumentsToSave(), c.save ? Documents{&part} : Documents{});
        ASSERT_EQ(m_manager->ReleaseForLink(index, c.mode, c.save), S_OK);
        EXPECT_EQ(m_table->GetPointedDocumentsToSave(), c.save ? Documents{&part} : Documents{});
        ASSERT_EQ(m_manager->ReleaseForLink(index, Mode::Session), S_OK);
        ASSERT_EQ(m_manager->ReleaseForLink(index, Mode::Session), S_OK);
        EXPECT_EQ(m_table->GetPointedDocuments(), Documents{});
        EXPECT_EQ(m_table->GetPointedDocumentsToSave(), Documents{});
    }
}

// A save count at its largest takes no further reference, nor does any other count of its mode; the overflow is told
// once.
TEST_F(LinkTable, AReferenceThatASaveCountCannotHoldChangesNoCount)
{
    const int index = PointAtObject(*m_drawing, AddFeature(NewDocument(), "hole")).index;
    QORSymbolProperty* const symbol = m_table->GetSymbolFromIndex(index);
    ASSERT_TRUE(symbol);
    ASSERT_EQ(symbol->SetLinkCounter(32767, Kind::Session, true), S_OK);
    const LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(m_manager->AddRefForLink(index, Mode::Both, true), S_FALSE);
        EXPECT_EQ(symbol->GetCount(Kind::Persistent), 1);
        EXPECT_EQ(symbol->GetSaveCount(Kind::Persistent), 0);
        EXPECT_EQ(symbol->GetCount(Kind::Session), 0);
        EXPECT_EQ(symbol->GetSaveCount(Kind::Session), 32767);
        EXPECT_EQ(symbol->GiveDocumentEntity()->GetCount(Kind::Persistent), 1);
        EXPECT_EQ(symbol->GiveDocumentEntity()->GetCount(Kind::Session), 0);
        EXPECT_EQ(m_table->GetPointedDocuments(), Documents{});
    }
    EXPECT_EQ(log.Records().size(), 1u) << log.Text();
    ASSERT_EQ(symbol->SetLinkCounter(0, Kind::Session, true), S_OK);
}

// The bound links of no table into one document share its one entity, whichever documents the links made between
// them point into; once that entity is gone with the last of them, a document that comes, at the former one's place in
// memory or elsewhere, has an entity of its own.
TEST_F(LinkTable, TheBoundLinksIntoADocumentShareItsEntityInWhateverOrderTheyAreMade)
{
    const auto bind = [](QORBaseUnknown& target) {
        return QORLinkSolver::CreateBinder(*QORSymbolicLink::create(*QORILinkableObject_var(&target)), true, false);
    };
    QORDocument* const parts[] = {&NewDocument(), &NewDocument()};
    std::vector<std::pair<QORDocument*, QORLinkSolver_var>> binders;
    for (const int part : {0, 1, 1, 0, 1, 0}) {
        const std::string name = "feature" + std::to_string(binders.size());
        binders.emplace_back(parts[part], bind(AddFeature(*parts[part], name.c_str())));
    }
    for (const auto& [document, binder] : binders) {
        ASSERT_TRUE(binder->IsBound());
        ASSERT_TRUE(binder->GetDocumentEntity());
        EXPECT_EQ(binder->GetDocumentEntity()->GetDocument(), document);
        EXPECT_EQ(binder->GetDocumentEntity(), binders[document == parts[0] ? 0 : 1].second->GetDocumentEntity());
    }
    EXPECT_NE(binders[0].second->GetDocumentEntity(), binders[1].second->GetDocumentEntity());

    const QORDocumentEntity* const kept = binders[1].second->GetDocumentEntity();
    std::erase_if(binders, [&](const auto& bound) { return bound.first == parts[0]; });
    {
        // The entity went with them: the next link into the document has one anew.
        const QORLinkSolver_var anew = bind(GetFeature(*parts[0], "feature0"));
        ASSERT_TRUE(anew->GetDocumentEntity());
        EXPECT_EQ(anew->GetDocumentEntity()->GetDocument(), parts[0]);
        EXPECT_EQ(bind(GetFeature(*parts[0], "feature3"))->GetDocumentEntity(), anew->GetDocumentEntity());
    }
    ASSERT_EQ(QORDocumentServices::Remove(*parts[0]), S_OK);
    for (int round = 0; round < 3; ++round) {
        QORDocument& next = NewDocument();
        const QORLinkSolver_var binder = bind(AddFeature(next, "next"));
        ASSERT_TRUE(binder->GetDocumentEntity());
        EXPECT_EQ(binder->GetDocumentEntity()->GetDocument(), &next) << "round " << round;
        EXPECT_EQ(bind(AddFeature(*parts[1], ("later" + std::to_string(round)).c_str()))->GetDocumentEntity(), kept);
        EXPECT_EQ(bind(AddFeature(next, "again"))->GetDocumentEntity(), binder->GetDocumentEntity());
    }
}

TEST_F(LinkTable, AnOlderTableCountsSessionReferencesAsPersistentToo)
{
    const int index = PointAtObject(*m_drawing, AddFeature(NewDocument(), "hole")).index;
    m_table->SetVersion(1);
    EXPECT_EQ(m_manager->AddRefForLink(index, Mode::Session), S_OK);
    int count = 0;
    EXPECT_EQ(QORGetIndexCounter(m_manager.Get(), index, CounterType::Persistent, count), S_FALSE);
    EXPECT_EQ(count, 2);
}

TEST_F(LinkTable, ALockHoldsThePointedDocument)
{
    QORDocument& part = NewDocument();
    QORSymbolProperty* loaded = m_table->GetSymbolFromIndex(PointAtObject(*m_drawing, AddFeature(part, "hole")).index);
    const int locks = part.IsLocked();
    EXPECT_EQ(loaded->AddRefForLock(), S_OK);
    EXPECT_EQ(loaded->AddRefForLock(), S_OK);
    EXPECT_EQ(loaded->ReleaseForLock(), S_OK);
    EXPECT_EQ(part.IsLocked(), locks + 1);
    EXPECT_EQ(loaded->ReleaseForLock(), S_OK);
    EXPECT_EQ(part.IsLocked(), locks);
    EXPECT_EQ(m_table->GetSymbolFromIndex(PointAt(*m_drawing, MakeName()).index)->AddRefForLock(), E_FAIL);
}

TEST_F(LinkTable, EachPointedDocumentIsListedOnce)
{
    PointAt(*m_drawing, MakeName({.uuid = "one"}));
    PointAt(*m_drawing, MakeName({.uuid = "two"}));
    PointAt(*m_drawing, QORAssembleName_B(AsOctets("no document"), {}, AsOctets("ZYREX"), {}));
    QORISymbolProperty_var uncounted;
    const QORIPointedSymbols_var symbols = m_table;
    EXPECT_EQ(symbols->GetSymbol(MakeName({.identifier = "/nut.QORPart"}), uncounted), S_OK);

    QORListValQORUnicodeString files;
    EXPECT_EQ(symbols->GetPointedFileNames(files), S_OK);
    EXPECT_EQ(files, QORListValQORUnicodeString{"/parts/bolt.QORPart"});
    QORListPtr<QORIDocId> ids;
    EXPECT_EQ(symbols->GetPointedDocIds(ids), S_OK);
    EXPECT_EQ(ids.Size(), 1);
    EXPECT_EQ(symbols->GetPointedDocIds(ids, QORIPointedSymbols::Selection::Missing), S_OK);
    EXPECT_TRUE(ids.IsEmpty());

    QORRef<QORIDocId> id;
    EXPECT_EQ(symbols->GetPointedDocId(4, &id.Out()), E_FAIL);
    EXPECT_EQ(symbols->GetPointedDocId(0, &id.Out()), S_OK);
    EXPECT_EQ(IdentifierOf(*id), m_drawing->StorageName());
}

TEST_F(LinkTable, AnEntityWhoseKeyIsTakenStaysUntilItIsDestroyed)
{
    QORDocIdTable table;
    const _SEQUENCE_octet boltName = MakeName(), nutName = MakeName({.identifier = "/nut"});
    const QORLinkSequenceName boltLink(boltName), nutLink(nutName);
    QORRef<QORDocumentEntity> bolt = table.FindOrCreate(boltLink), nut = table.FindOrCreate(nutLink);
    EXPECT_EQ(table.Replace("QORPart", "/nut", "QORPart", "/nut"), S_FALSE);
    EXPECT_EQ(table.Replace("QORShape", "/nut", "QORPart", "/nut"), E_FAIL);
    EXPECT_EQ(table.Replace("QORPart", "/nut", "QORPart", "/parts/bolt.QORPart"), S_OK);

    nut.Reset();
    EXPECT_EQ(table.FindOrCreate(boltLink), bolt);
    bolt.Reset();
    EXPECT_TRUE(table.IsEmpty());
}

// Whichever allocation fails while an entity is made, it is filed nowhere: the table finds it no more than before, and
// lets go of every entity it did file. Enough entities that the tables of the entities grow on the way.
TEST_F(LinkTable, AnEntityWhoseFilingRanOutOfMemoryIsInNoIndex)
{
    QORDocIdTable table;
    std::vector<QORRef<QORDocumentEntity>> made;
    made.reserve(40);
    int failures = 0;
    for (int i = 0; i < 40; ++i) {
        const _SEQUENCE_octet name = MakeName({.identifier = "/parts/p" + std::to_string(i) + ".QORPart"});
        const QORLinkSequenceName link(name);
        failures += RetriedUntilMemoryLasts(
            [&] { made.push_back(table.FindOrCreate(link)); },
            [&](int failing) { EXPECT_EQ(table.IsEmpty(), made.empty()) << i << " " << failing; });
        EXPECT_EQ(table.FindOrCreate(link), made.back()) << i;
    }
    EXPECT_GT(failures, 40);
    made.clear();
    EXPECT_TRUE(table.IsEmpty());
}

// Whichever allocation fails while a document takes another name, an entity that solved it and one that named it
// without finding it, with the new name free or taken by another entity, are each filed under a name they hold: the
// new name finds one entity, and still finds it once the first has left.
TEST_F(LinkTable, AnEntityThatRanOutOfMemoryWhileFollowingARenameTakesNoOtherOneOut)
{
    struct Case {
        bool solved = false;
        bool taken = false;
        QORDocIdTable table;
        QORRef<QORDocumentEntity> entity, holder;
    };
    int failures = 0;
    for (bool failed = true; failed;) {
        SCOPED_TRACE(failures);
        QORDocument& bolt = NewDocument();
        const std::string suffix = std::to_string(failures) + ".QORPart";
        const std::string path = SaveAs(bolt, "bolt" + suffix), moved = m_folder.Path("moved" + suffix);
        std::list<Case> cases;
        for (const bool solved : {false, true}) {
            for (const bool taken : {false, true}) {
                Case& test = cases.emplace_back();
                test.solved = solved;
                test.taken = taken;
                test.entity = EntityOf(test.table, "QORPart", path);
                if (solved)
                    test.entity->Solve(&bolt);
                if (taken)
                    test.holder = EntityOf(test.table, "QORPart", moved);
            }
        }

        try {
            const FailingAllocations failure(failures + 1);
            bolt.storageName(moved.c_str());
            failed = failure.HasFailed();
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        failures += failed;
        for (Case& test : cases) {
            SCOPED_TRACE(testing::Message() << "solved " << test.solved << ", taken " << test.taken);
            if (!test.solved) {  // an entity that names a document it has not found names it whole
                QORUnicodeString identifier;
                EXPECT_EQ(test.entity->GetIdentifier(identifier), S_OK);
                _SHAREDSEQUENCE_octet format, environment, type, named;
                EXPECT_EQ(QORSplitDocIdSequence(test.entity->GetDocIdSequence(), format, environment, type, named),
                          S_OK);
                EXPECT_EQ(AsChars(named), identifier.View());
            }

            const QORRef<QORDocumentEntity> found =
                EntityOf(test.table, "QORPart", moved);  // the entity itself once it followed
            if (test.taken) {
                EXPECT_EQ(found, test.holder);
            }
            if (found != test.entity) {
                test.entity.Reset();
                EXPECT_EQ(EntityOf(test.table, "QORPart", moved), found);
            }
        }
    }
    EXPECT_GT(failures, 0);
}

// The entities of many documents give back the memory of the session's index of their identifiers, whether they leave
// their table one by one or the table goes with them: down to what a few entities of another table need while they
// stay, and all of it once they have gone too. Each case makes more entities than the one before, which grow the index
// anew.
TEST_F(LinkTable, TheEntitiesOfManyDocumentsGiveTheirMemoryBackWhenTheyGo)
{
    const auto entityOf = [](QORDocIdTable& table, int part) {
        return EntityOf(table, "QORPart", "/parts/p" + std::to_string(part) + ".QORPart");
    };
    QORDocIdTable staying;
    std::vector<QORRef<QORDocumentEntity>> stay;
    for (int part = 0; part < 8; ++part)
        stay.push_back(entityOf(staying, part));

    struct Case {
        int count;
        bool oneByOne;
        bool othersStay;
    };
    for (const Case& test : {Case{5'000, true, true}, Case{10'000, false, true}, Case{20'000, false, false}}) {
        SCOPED_TRACE(testing::Message() << test.count << " one by one " << test.oneByOne);
        if (!test.othersStay)
            stay.clear();
        std::vector<QORRef<QORDocumentEntity>> entities;
        entities.reserve(test.count);
        const std::ptrdiff_t before = HeldBytes();
        {
            QORDocIdTable table;
            for (int part = 100; part < 100 + test.count; ++part)
                entities.push_back(entityOf(table, part));
            if (test.oneByOne)
                entities.clear();
        }
        entities.clear();
        EXPECT_LT(HeldBytes() - before, 1024);
    }
}

TEST_F(LinkTable, TheEntitiesThatNameADocumentWithoutHavingFoundItFollowItIntoAnotherName)
{
    QORDocument& bolt = NewDocument();
    const std::string path = SaveAs(bolt, "bolt.QORPart");
    const std::string moved = m_folder.Path("moved.QORPart");
    const auto identifierOf = [](const QORRef<QORDocumentEntity>& entity) {
        QORUnicodeString identifier;
        EXPECT_EQ(entity->GetIdentifier(identifier), S_OK);
        return identifier.ToStdString();
    };

    QORDocIdTable first, second, other;
    const QORRef<QORDocumentEntity> named = EntityOf(first, "QORPart", path);
    const QORRef<QORDocumentEntity> alsoNamed = EntityOf(second, "QORPart", path);
    const QORRef<QORDocumentEntity> namedAsMoved = EntityOf(second, "QORPart", moved);
    const QORRef<QORDocumentEntity> ofAnotherType = EntityOf(other, "QORShape", path);
    {
        QORDocIdTable dropped;
        const QORRef<QORDocumentEntity> gone = EntityOf(dropped, "QORPart", path);
    }
    // A name worn while the document is written into memory is given back, and followed by nobody.
    bolt.storageName((kInMemoryMark + std::string("1.QORPart")).c_str());
    EXPECT_EQ(identifierOf(named), path);
    bolt.storageName(path.c_str());

    bolt.storageName(moved.c_str());
    EXPECT_EQ(identifierOf(named), moved);
    EXPECT_EQ(identifierOf(alsoNamed), moved);  // beside the one that had that name already, which is still found
    EXPECT_EQ(EntityOf(second, "QORPart", moved), namedAsMoved);
    EXPECT_EQ(identifierOf(ofAnotherType), path);
    bolt.storageName(path.c_str());
    EXPECT_EQ(identifierOf(named), path);

    // Until a document has a file, a name that a table holds means another file.
    QORDocument& fresh = NewDocument();
    const std::string freshName = fresh.StorageName().ToStdString();
    const QORRef<QORDocumentEntity> namedAsFresh = EntityOf(first, "QORPart", freshName);
    fresh.storageName(m_folder.Path("fresh.QORPart").c_str());
    EXPECT_EQ(identifierOf(namedAsFresh), freshName);
}

TEST_F(LinkTable, TheTypeOfAPointedDocumentDecidesWhetherItIsLoaded)
{
    using enum QORDocumentEntity::TypeKind;
    using enum QORDocumentEntity::LoadDocStatus;
    const std::tuple<const char*, QORDocumentEntity::TypeKind, QORDocumentEntity::LoadDocStatus> cases[] = {
        {"QORPart", OrdinaryType, DocNotFound},
        {"QORfct", Catalog, DocNotFound},
        {"QORLinkNotChecked", NotCheckedType, DocNotLoaded},
        {"QORUnloadable", UnloadableType, DocNotLoaded},
        {"unheard of", UnloadableType, DocNotLoaded},
    };
    for (const auto& [type, kind, status] : cases) {
        const _SEQUENCE_octet name = MakeName({.type = type});
        const auto entity = QORMakeRef<QORDocumentEntity>(QORLinkSequenceName(name));
        QORDocument* document = nullptr;
        EXPECT_EQ(entity->GetCatalogStatus(), kind) << type;
        EXPECT_EQ(entity->LoadDocument(document), status) << type;
    }
}

TEST_F(LinkTable, AMissingCatalogIsReportedUnlessTheWhiteListExcusesIt)
{
    ASSERT_EQ(
        QORDbgCreateCatalogSettingsFromJSON(
            R"({"never.QORfct":"Jorvel_Filter","whole.QORfct":"Standard_Filter","inside.QORfct":"Standard_Filter"})"),
        S_OK);
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"/c/unlisted.QORfct", "GenericLocate", true},
        {"/c/never.QORfct", "ZYREX", false},
        {"/c/whole.QORfct", "GenericLocate", false},
        {"/c/inside.QORfct", "ZYREX", true},
    };
    for (const auto& [path, locator, isReported] : cases) {
        const int index =
            PointAt(*m_drawing, MakeName({.locator = locator, .type = "QORfct", .identifier = path})).index;
        QORDocumentEntity* entity = m_table->GetSymbolFromIndex(index)->GiveDocumentEntity();
        ClearIncidents();
        EXPECT_EQ(entity->Locate(true), S_OK);
        EXPECT_EQ(entity->Locate(false), S_FALSE);
        EXPECT_EQ(bool(FindIncident("TYXLink_Missing_Catalog_Error")), isReported) << path;
    }
}

TEST_F(LinkTable, AForbiddenPlmTargetGetsTheDummyIndexAndNoSymbol)
{
    QORPLMIdentificationAccessToolbox::OverrideActivation("BindV2_PLMSymbolSTRICTLYForbidden", true);
    const _SEQUENCE_octet name = MakeName({.locator = "QORPLMIDLocator"});
    EXPECT_EQ(PointAt(*m_drawing, name).index, 666666666);

    const QORLinkSolver_var solver = QORLinkSolver::Create(QORLinkSequenceName(name), true, false);
    QORLinkSolver_var kept;
    EXPECT_EQ(m_table->GetSymbolFromSolver(*solver, *QORTyxLinkMetaData::GetDefaultLinkMetaData().GetRelationMetaData(),
                                           &kept.Out()),
              nullptr);
    EXPECT_EQ(kept, solver);
    EXPECT_EQ(m_table->GetNbRoot(), 0);
}

TEST_F(LinkTable, AStoredTableIsInstalledOnlyWhenItIsReadWhole)
{
    Feature& hole = AddFeature(NewDocument(), "hole");
    const StoredLink link = PointAtObject(*m_drawing, hole);
    PointAt(*m_drawing, MakeName());
    const std::string stored = SaveAs(*m_drawing, "plan.QORDrawing");

    // A compound file that holds no product storage, an empty one, or one with a torn link table.
    const auto writeStorage = [this](const char* file, std::optional<std::string_view> product,
                                     std::string_view table = {}) {
        QORStoragePtr root, storage;
        QORStreamPtr stream;
        Require(QORStorage::OpenRootStg(m_folder.Path(file), STGM_READWRITE, root), "OpenRootStg");
        if (product)
            Require(root->OpenStorage(QORUnicodeString(*product), STGM_READWRITE, storage), "OpenStorage");
        if (!table.empty()) {
            Require(storage->OpenStream("\x03QORDocumentProperty", STGM_READWRITE, stream), "OpenStream");
            EXPECT_EQ(S_OK, stream->Write(table.data(), table.size()));
        }
        stream.reset();
        storage.reset();
        Require(root->Commit(), "Commit");
        return m_folder.Path(file);
    };
    const std::string unusable[] = {
        m_folder.Path("absent.QORDrawing"),
        m_folder.WriteFile("text.QORDrawing", "no compound file"),
        writeStorage("bare.QORDrawing", std::nullopt),
        writeStorage("other.QORDrawing", "ZYREX2"),
        writeStorage("empty.QORDrawing", "ZYREX1"),
        writeStorage("torn.QORDrawing", "ZYREX1", "\x02\x00\x00"),
    };

    QORDocument& copy = NewDocument("QORDrawing");
    copy.GetDocumentProperty(false)->remove();
    ASSERT_EQ(copy.GetDocumentProperty(false), nullptr);
    for (const std::string& path : unusable) {
        EXPECT_EQ(QORDocLinkServices::CopyDocumentPropertyInDoc(copy, path), E_FAIL) << path;
        EXPECT_EQ(copy.GetDocumentProperty(false), nullptr) << path;
    }

    ASSERT_EQ(QORDocLinkServices::CopyDocumentPropertyInDoc(copy, stored), S_OK);
    QORDocumentProperty* table = copy.GetDocumentProperty(false);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(copy.GetPrivateData()->GetStorageProperty(false)->FindDocumentProperty(), table);
    QORRawCollint indexes;
    EXPECT_EQ(QORIDocLinkManager_var(&copy)->GetIndexList(indexes), S_OK);
    EXPECT_EQ(indexes, (QORRawCollint{1, 2}));
    EXPECT_EQ(GetPersistIndexCount(QORIDocLinkManager_var(&copy).Get(), link.index), 1);
    EXPECT_EQ(Bind(copy, link).object, QORILinkableObject_var(&hole));
}

TEST_F(LinkTable, ATargetThatMovedAfterItWasFoundIsSoughtOnceMore)
{
    QORDocument& part = NewDocument();
    Feature& hole = AddFeature(part, "hole");
    const std::string written = SaveAs(part, "parts/plate.QORPart");
    const StoredLink link = PointAtObject(*m_drawing, hole);
    SaveAs(*m_drawing, "plan.QORDrawing");
    RestartSession();
    QORDocumentEntity* entity =
        Open("plan.QORDrawing").GetDocumentProperty(false)->GetSymbolFromIndex(link.index)->GiveDocumentEntity();
    ASSERT_EQ(entity->GetStatus(), QORDocumentEntity::Status::Found);

    const std::string moved = m_folder.MakeFolder("archive") + "/plate.QORPart";
    std::filesystem::rename(written, moved);
    const QORListValQORUnicodeString folders = {m_folder.Path("archive")};
    ASSERT_EQ(QORPutSearchOrderDirectories(&folders), S_OK);
    QORDocument* opened = nullptr;
    ASSERT_EQ(entity->LoadDocument(opened), QORDocumentEntity::LoadDocStatus::DocLoaded);
    EXPECT_EQ(opened->StorageName(), moved);

    ASSERT_EQ(QORDocumentServices::Remove(*opened), S_OK);
    std::filesystem::remove(moved);
    EXPECT_EQ(entity->LoadDocument(opened), QORDocumentEntity::LoadDocStatus::DocNotFound);
    EXPECT_EQ(entity->GetStatus(), QORDocumentEntity::Status::NotFound);
    EXPECT_EQ(DocumentCount(), 1);
}

// A name whose target's solver is bound finds that solver's index, however it is asked for, and neither the saved
// pointing document nor its target gains anything to save.
TEST_F(LinkTable, ALookupByNameThatFindsTheBoundSolverOfItsTargetLeavesThePointingDocumentUnchanged)
{
    for (const QORIndexResearch research : {QORIndexResearch::FindOrCreate, QORIndexResearch::FindOnly}) {
        SCOPED_TRACE(research == QORIndexResearch::FindOnly ? "find only" : "find or create");
        RestartSession();
        QORDocument& part = NewDocument();
        Feature& hole = AddFeature(part, "hole");
        SaveAs(part, "plate.QORPart");
        QORDocument& drawing = NewDocument("QORDrawing");
        const StoredLink link = PointAtObject(drawing, hole);
        ASSERT_EQ(Bind(drawing, link).object, QORBaseUnknown_var(&hole));
        SaveAs(drawing, "plan.QORDrawing");
        ASSERT_FALSE(drawing.Dirty());

        StoredLink found;
        EXPECT_EQ(
            QORIDocLinkManager_var(&drawing)->GetIndexLightName(NameOf(hole), found.index, found.lightName, research),
            S_OK);
        EXPECT_EQ(found.index, link.index);
        EXPECT_EQ(found.lightName, link.lightName);
        EXPECT_FALSE(drawing.Dirty());
        EXPECT_FALSE(part.Dirty());
    }
}

// A folder that moved whole since its save keeps its links: an open finds each pointed file where it moved with the
// pointing one. A writable document then counts as changed, so that its next save names the new places. A read-only
// one, which no save may write, stays as its file holds it: its own save finds it up to date, and a save of all from
// a document that points at it is not refused for it.
TEST_F(LinkTable, AReadOnlyDocumentOpenedFromAMovedFolderCountsAsUnchanged)
{
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        RestartSession();
        for (const char* earlier : {"f", "g"})
            std::filesystem::remove_all(m_folder.Path(earlier));
        QORDocument& part = NewDocument();
        Feature& hole = AddFeature(part, "hole", 1);
        SaveAs(part, "f/plate.QORPart");
        QORDocument& assembly = NewDocument("QORProduct");
        Feature& joint = AddFeature(assembly, "joint");
        Require(joint.SetLink("hole", &hole), "SetLink");
        SaveAs(assembly, "f/set.QORProduct");
        QORDocument& drawing = NewDocument("QORDrawing");
        Require(AddFeature(drawing, "view").SetLink("shown", &joint), "SetLink");
        SaveAs(drawing, "f/plan.QORDrawing");
        RestartSession();
        std::filesystem::rename(m_folder.Path("f"), m_folder.Path("g"));

        QORDocument* opened = nullptr;
        Require(QORDocumentServices::Open(m_folder.Path("g/set.QORProduct"), opened, readOnly), "Open");
        EXPECT_EQ(opened->Dirty(), !readOnly);
        const std::string before = ReadFile(m_folder.Path("g/set.QORProduct"));
        EXPECT_EQ(QORDocumentServices::Save(*opened), readOnly ? S_FALSE : S_OK);
        Feature* reached = Follow(GetFeature(*opened, "joint"), "hole");
        ASSERT_NE(reached, nullptr);
        EXPECT_EQ(reached->GetValue(), 1);
        EXPECT_EQ(reached->GetDocument()->StorageName().ToStdString(), m_folder.Path("g/plate.QORPart"));
        EXPECT_EQ(QORDocumentServices::Save(Open("g/plan.QORDrawing"), true), S_OK);
        EXPECT_EQ(ReadFile(m_folder.Path("g/set.QORProduct")) == before, readOnly);

        RestartSession();
        EXPECT_EQ(Open("g/set.QORProduct").Dirty(), readOnly) << "only a save names the new places";
    }
}

TEST_F(LinkTable, ASolvedEntityKeepsItsDocumentWhenOfferedAnother)
{
    QORDocument& part = NewDocument();
    const int index = PointAtObject(*m_drawing, AddFeature(part, "hole")).index;
    ASSERT_EQ(m_manager->AddRefForLink(index, Mode::Session), S_OK);
    QORDocumentEntity* entity = m_table->GetSymbolFromIndex(index)->GiveDocumentEntity();
    ASSERT_EQ(entity->GetStatus(), QORDocumentEntity::Status::Solved);

    constexpr const char* kProblem = "documentity life cycle management problem";
    const LogCapture log;
    entity->Solve(&part);
    EXPECT_FALSE(log.Contains(kProblem));
    entity->Solve(&NewDocument());
    EXPECT_TRUE(log.Contains(kProblem));
    EXPECT_EQ(entity->GetDocument(), &part);
    QORRef<QORIDocId> partId;
    ASSERT_EQ(part.GetDocId(&partId.Out()), S_OK);
    EXPECT_EQ(m_table->GetDocIdTable().Find(partId.Get()), entity);
    EXPECT_EQ(m_table->GetPointedDocuments(), Documents{&part});
}

// A save with all writes the changed documents in session that the saved one points at, though its links were never
// followed: the pointed document opened directly, or lacking the feature that a link names. A document that only took
// the file that a link names, since another document was saved onto it, holds none of the link's targets: the save
// leaves it, and what it points at, as they are.
TEST_F(LinkTable, ASaveWithAllWritesTheDocumentInSessionAtAPointedFileOnlyWhenItHoldsATarget)
{
    struct Case {
        const char* what;
        /// Makes the document at the file that the assembly's link names, and changes it; gives the document that it
        /// points at, or null.
        std::function<QORDocument*(const std::string& file)> change;
        bool written;
    };
    const Case kCases[] = {
        {"the pointed part, opened directly",
         [this](const std::string& file) {
             Require(GetFeature(Open(file), "hole").SetValue(9), "SetValue");
             return nullptr;
         },
         true},
        {"the pointed part, which lacks the feature",
         [this](const std::string& file) {
             QORDocument& part = Open(file);
             Require(GetFeature(part, "hole").Delete(), "Delete");
             Require(QORDocumentServices::Save(part), "Save");
             AddFeature(part, "slot", 2);
             return nullptr;
         },
         true},
        {"another part saved onto the pointed file",
         [this](const std::string& file) -> QORDocument* {
             QORDocument& other = NewDocument();
             QORDocument& beyond = NewDocument();
             SaveAs(beyond, "beyond.QORPart");
             Require(AddFeature(other, "hole", 3).SetLink("next", &AddFeature(beyond, "end", 4)), "SetLink");
             SaveAs(other, file);
             AddFeature(other, "slot", 2);
             Require(GetFeature(beyond, "end").SetValue(5), "SetValue");
             return &beyond;
         },
         false},
        {"another part saved onto the pointed file, at which a link of the assembly that an undo took back pointed",
         [this](const std::string& file) -> QORDocument* {
             QORDocument& other = NewDocument();
             Feature& hole = AddFeature(other, "hole", 3);
             SaveAs(other, file);
             AddFeature(other, "slot", 2);
             host::History history;
             Require(history.Begin("link"), "Begin");
             Require(GetFeature(Open("assembly.QORProduct"), "joint").SetLink("other", &hole), "SetLink");
             Require(history.Undo(), "Undo");
             return nullptr;
         },
         false},
        {"the same, read-only, which a save of all that reached it would refuse",
         [this](const std::string& file) -> QORDocument* {
             QORDocument& saved = NewDocument();
             AddFeature(saved, "hole", 3);
             SaveAs(saved, file);
             Require(QORDocumentServices::Remove(saved), "Remove");
             QORDocument* other = nullptr;
             Require(QORDocumentServices::Open(m_folder.Path(file), other, true), "Open");
             AddFeature(*other, "slot", 2);
             host::History history;
             Require(history.Begin("link"), "Begin");
             Require(GetFeature(Open("assembly.QORProduct"), "joint").SetLink("other", &GetFeature(*other, "hole")),
                     "SetLink");
             Require(history.Undo(), "Undo");
             return nullptr;
         },
         false},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        RestartSession();
        QORDocument& part = NewDocument();
        Feature& hole = AddFeature(part, "hole", 8);
        const std::string file = SaveAs(part, "parts/plate.QORPart");
        QORDocument& assembly = NewDocument("QORProduct");
        Require(AddFeature(assembly, "joint").SetLink("hole", &hole), "SetLink");
        SaveAs(assembly, "assembly.QORProduct");
        RestartSession();

        QORDocument* beyond = test.change("parts/plate.QORPart");
        const std::string before = ReadFile(file);
        const std::string beyondBefore = beyond ? ReadFile(beyond->StorageName().ToStdString()) : "";
        Require(QORDocumentServices::Save(Open("assembly.QORProduct"), true), "Save");
        EXPECT_EQ(ReadFile(file) != before, test.written);
        if (beyond) {
            EXPECT_TRUE(ReadFile(beyond->StorageName().ToStdString()) == beyondBefore)
                << "what the other document points at is written too";
        }
    }
}

/// The identifier of a document in the form that link names hold, as its environment gives it.
_SEQUENCE_octet NameOf(QORDocument& document)
{
    QORRef<QORIDocId> id;
    _SEQUENCE_octet name;
    if (SUCCEEDED(document.GetDocId(&id.Out()))) {
        EXPECT_EQ(QORCreateSequenceFromDocId(name, id.Get()), S_OK);
    }
    return name;
}

// An entity that meets its document dead goes back to the name that the document had, which it took while the
// document was in session: a removed document is asked nothing. An entity that memory did not suffice for leaves the
// document's name whole.
TEST_F(LinkTable, AnEntityWhoseDocumentWasRemovedKeepsItsName)
{
    QORDocument* part = nullptr;
    QORRef<QORDocumentEntity> entity;
    int failing = 1;
    for (; !entity; ++failing) {
        SCOPED_TRACE(failing);
        part = &NewDocument();
        try {
            const FailingAllocations failure(failing);
            entity = QORMakeRef<QORDocumentEntity>(*part);
        } catch (const std::bad_alloc&) {
            EXPECT_EQ(part->GetPrivateData()->GetDocIdSequence(), NameOf(*part));
        }
    }
    EXPECT_GT(failing, 2);
    ASSERT_EQ(entity->GetDocument(), part);
    const _SEQUENCE_octet name = NameOf(*part);

    const LogCapture log;
    ASSERT_EQ(QORDocumentServices::Remove(*part), S_OK);
    EXPECT_EQ(entity->GetDocument(), nullptr);
    EXPECT_EQ(entity->GetStatus(), QORDocumentEntity::Status::NotSought);
    EXPECT_EQ(entity->GetDocIdSequence(), name);
    EXPECT_FALSE(log.Contains("!_IsNull")) << log.Text();
}

TEST(LinkCounter, TellsOnlyOfWhatATransactionChanged)
{
    struct Counter : QORLinkCounter {
        void OnSessionValuate() override { told += '+'; }
        void OnSessionRelease() override { told += '-'; }
        std::string told;
    } counter;
    for (const std::vector<int>& deltas : {std::vector{2, -2}, {1}, {1}, {-2}, {1, -2}}) {
        counter.StartTransaction();
        for (const int delta : deltas)
            counter.IncCount(Kind::Session, false, delta);
        counter.Commit();
    }
    EXPECT_EQ(counter.told, "+-");

    const LogCapture log;
    counter.SetCount(32767, Kind::Persistent, true);
    EXPECT_FALSE(counter.IncCount(Kind::Persistent, true, 1));
    EXPECT_EQ(counter.GetSaveCount(Kind::Persistent), 32767);
    EXPECT_EQ(log.Records().size(), 1u);
}

/// How the feature of a document from a file came to point at a new part, in a command.
enum class Tie { InEffect, RefusedAfterAnUndo, TakenBackByAnUndo, BroughtBackByARedo };

// When the part takes a file, only a document whose file holds the link, or will, has a name to write anew: one whose
// link a refused change made and dropped, or an undo took back, holds what its file holds, saves as up to date, also
// when it may not be written, and keeps no link; a redo brings the link back with the part's new name.
TEST_F(LinkTable, OnlyALinkInEffectMakesItsDocumentModifiedWhenItsTargetTakesAName)
{
    const std::pair<Tie, const char*> kTies[] = {{Tie::InEffect, "a link in effect"},
                                                 {Tie::RefusedAfterAnUndo, "a link refused after an undo"},
                                                 {Tie::TakenBackByAnUndo, "a link that an undo took back"},
                                                 {Tie::BroughtBackByARedo, "a link that a redo brought back"}};
    for (const auto& [tie, description] : kTies) {
        SCOPED_TRACE(description);
        const bool inEffect = tie == Tie::InEffect || tie == Tie::BroughtBackByARedo;
        RestartSession();
        QORDocument& earlier = NewDocument();
        AddFeature(earlier, "plate", 1);
        const std::string pointingFile = "plate" + std::to_string(static_cast<int>(tie)) + ".QORPart";
        SaveAs(earlier, pointingFile);
        RestartSession();

        QORDocument& bolt = NewDocument();
        Feature& target = AddFeature(bolt, "bolt", 3);
        QORDocument* pointing = nullptr;
        Require(QORDocumentServices::Open(m_folder.Path(pointingFile), pointing, !inEffect), "Open");
        for (QORDocument* document : {&bolt, pointing})
            document->IncreaseEditorMeter(1);  // as an application holds the documents that it shows
        Feature& plate = GetFeature(*pointing, "plate");
        host::History history;
        Require(history.Begin("link"), "Begin");
        if (tie == Tie::RefusedAfterAnUndo) {
            Require(history.Undo(), "Undo");
            ASSERT_EQ(plate.SetLink("to", &target), E_ACCESSDENIED);
        } else {
            Require(plate.SetLink("to", &target), "SetLink");
        }
        if (tie == Tie::TakenBackByAnUndo || tie == Tie::BroughtBackByARedo)
            Require(history.Undo(), "Undo");

        const std::string boltPath = SaveAs(bolt, "b/bolt" + std::to_string(static_cast<int>(tie)) + ".QORPart");
        if (tie == Tie::BroughtBackByARedo)
            Require(history.Redo(), "Redo");
        EXPECT_EQ(pointing->Dirty(), inEffect);
        ClearIncidents();
        EXPECT_EQ(QORDocumentServices::Save(*pointing, true), inEffect ? S_OK : S_FALSE)
            << testing::PrintToString(Reported());

        RestartSession();
        const Feature& reread = GetFeature(Open(pointingFile), "plate");
        const Feature* reached = Follow(reread, "to");
        EXPECT_EQ(reached != nullptr, inEffect);
        if (reached) {
            EXPECT_EQ(reached->GetValue(), 3);
            EXPECT_EQ(reached->GetOwner().GetDocument()->StorageName().ToStdString(), boltPath);
        }
    }
}

// A file saved while the feature's link to a new part was taken back holds the part's first name in its table, but no
// link there: read in the same session, before or after the part takes a file, it is not modified when the part takes
// that file, and a save of all from it finds it up to date, also when it may not be written. A file saved with the link
// in effect becomes modified, as its next save must name the part's file.
TEST_F(LinkTable, OnlyAFileThatHoldsALinkIntoANewDocumentIsModifiedWhenThatDocumentTakesAName)
{
    const std::pair<Tie, const char*> kTies[] = {{Tie::InEffect, "a link in effect"},
                                                 {Tie::RefusedAfterAnUndo, "a link refused after an undo"},
                                                 {Tie::TakenBackByAnUndo, "a link that an undo took back"}};
    int round = 0;
    for (const auto& [tie, description] : kTies) {
        for (const bool readBeforeTheName : {false, true}) {
            for (const bool readOnly : {false, true}) {
                SCOPED_TRACE(std::string(description) + (readBeforeTheName ? ", read before" : ", read after")
                             + " the part takes a file" + (readOnly ? ", read-only" : ""));
                const bool inEffect = tie == Tie::InEffect;
                const std::string name = std::to_string(++round);
                RestartSession();
                QORDocument& bolt = NewDocument();
                Feature& target = AddFeature(bolt, "bolt", 3);
                QORDocument& plate = NewDocument();
                Feature& pointing = AddFeature(plate, "plate", 1);
                for (QORDocument* document : {&bolt, &plate})
                    document->IncreaseEditorMeter(1);  // as an application holds the documents that it shows
                const std::string plateFile = "plate" + name + ".QORPart";
                SaveAs(plate, plateFile);
                {
                    host::History history;
                    if (!inEffect)
                        Require(history.Begin("link"), "Begin");
                    if (tie == Tie::RefusedAfterAnUndo) {
                        Require(history.Undo(), "Undo");
                        ASSERT_EQ(pointing.SetLink("to", &target), E_ACCESSDENIED);
                    } else {
                        Require(pointing.SetLink("to", &target), "SetLink");
                    }
                    if (tie == Tie::TakenBackByAnUndo)
                        Require(history.Undo(), "Undo");
                    SaveAs(plate, plateFile);  // written again, as the table is now
                    plate.IncreaseEditorMeter(-1);
                    Require(QORDocumentServices::Remove(plate), "Remove");
                }

                QORDocument* reread = nullptr;
                const auto read = [&] {
                    Require(QORDocumentServices::Open(m_folder.Path(plateFile), reread, readOnly), "Open");
                    reread->IncreaseEditorMeter(1);
                };
                if (readBeforeTheName)
                    read();
                const std::string boltPath = SaveAs(bolt, "b/bolt" + name + ".QORPart");
                if (!readBeforeTheName)
                    read();
                EXPECT_EQ(reread->Dirty(), inEffect);
                ClearIncidents();
                EXPECT_EQ(QORDocumentServices::Save(*reread, true), inEffect ? (readOnly ? E_FAIL : S_OK) : S_FALSE)
                    << testing::PrintToString(Reported());
                const Feature* reached = Follow(GetFeature(*reread, "plate"), "to");
                EXPECT_EQ(reached, inEffect ? &target : nullptr);
            }
        }
    }
}

/// How the link that a file holds left the document: a command replaced it, removed it or deleted its feature; or a
/// command made it, the document was saved meanwhile, and an undo of that command took it out.
enum class TakenOut { Replaced, Removed, WithItsFeature, ByAnUndoOfItsMaking };

// A file that holds a link into a part names the part by its first name, or file, also while the history has taken the
// link out of the document: when the part takes a file meanwhile, the undo, or the redo, that brings the link back
// leaves the document modified, whether it was saved in the session or read from its file, and whatever the history
// did before; its next save names the part's file, or is refused when it may not be written.
TEST_F(LinkTable, AFileThatHoldsALinkIntoANewDocumentIsModifiedWhenThatDocumentTakesANameWhileACommandTookTheLinkOut)
{
    struct Case {
        const char* description;
        TakenOut takenOut;
        bool read = false;               // the pointing document read from its file, else the one that saved it
        bool readOnly = false;           // read so
        bool playedBack = false;         // brought back and taken out again before the part takes the file
        bool playedBackAfter = false;    // taken out and brought back again once it was brought back
        bool targetSaved = false;        // the part had a file already, and takes another
        bool ontoItsFormerFile = false;  // which it had before that: a file of its own identity
    };
    const Case kCases[] = {
        {"replaced", TakenOut::Replaced},
        {"removed", TakenOut::Removed},
        {"with its feature", TakenOut::WithItsFeature},
        {"replaced, undone and redone first", TakenOut::Replaced, false, false, true},
        {"replaced, undone, redone and undone again", TakenOut::Replaced, false, false, false, true},
        {"removed, undone, redone and undone again", TakenOut::Removed, false, false, false, true},
        {"replaced in a document read from the file", TakenOut::Replaced, true},
        {"removed from a document read from the file", TakenOut::Removed, true},
        {"replaced in a document read from the file, read-only", TakenOut::Replaced, true, true},
        {"replaced, the part saved before", TakenOut::Replaced, false, false, false, false, true},
        {"removed from a document read from the file, the part saved before", TakenOut::Removed, true, false, false,
         false, true},
        {"made in a command, saved and undone", TakenOut::ByAnUndoOfItsMaking},
        {"made in a command, saved and undone, the part saved before", TakenOut::ByAnUndoOfItsMaking, false, false,
         false, false, true},
        {"made in a command, saved and undone, the part saved before and taking its former file",
         TakenOut::ByAnUndoOfItsMaking, false, false, false, false, true, true},
        {"made in a command, saved, undone, redone and undone again", TakenOut::ByAnUndoOfItsMaking, false, false,
         true},
        {"made in a command, saved and undone, then undone and redone again", TakenOut::ByAnUndoOfItsMaking, false,
         false, false, true},
        {"made in a command in a document read from the file, saved and undone", TakenOut::ByAnUndoOfItsMaking, true},
    };
    int round = 0;
    for (const Case& each : kCases) {
        SCOPED_TRACE(each.description);
        const std::string name = std::to_string(++round);
        RestartSession();
        QORDocument& bolt = NewDocument();
        Feature& target = AddFeature(bolt, "bolt", 3);
        const std::string formerFile = "a/bolt" + name + ".QORPart";
        if (each.targetSaved)
            SaveAs(bolt, formerFile);
        if (each.ontoItsFormerFile)
            SaveAs(bolt, "a/bolt" + name + "-later.QORPart");
        QORDocument& nut = NewDocument();
        Feature& other = AddFeature(nut, "nut", 4);
        QORDocument* pointing = &NewDocument();
        const bool made = each.takenOut == TakenOut::ByAnUndoOfItsMaking;
        Feature& first = AddFeature(*pointing, "plate", 1);
        if (!made)
            Require(first.SetLink("to", &target), "SetLink");
        const std::string plateFile = "plate" + name + ".QORPart";
        SaveAs(*pointing, plateFile);
        if (each.read) {
            SaveAs(*pointing, "elsewhere" + name + ".QORPart");
            Require(QORDocumentServices::Open(m_folder.Path(plateFile), pointing, each.readOnly), "Open");
        }
        for (QORDocument* document : {&bolt, &nut, pointing})
            document->IncreaseEditorMeter(1);  // as an application holds the documents that it shows
        Feature& plate = GetFeature(*pointing, "plate");

        host::History history;
        // Brings the link back into the document, or takes it out again.
        const auto bringBack = [&] { Require(made ? history.Redo() : history.Undo(), "bring back"); };
        const auto takeOut = [&] { Require(made ? history.Undo() : history.Redo(), "take out"); };
        Require(history.Begin("unlink"), "Begin");
        switch (each.takenOut) {
        case TakenOut::Replaced:
            Require(plate.SetLink("to", &other), "SetLink");
            break;
        case TakenOut::Removed:
            Require(plate.RemoveLink("to"), "RemoveLink");
            break;
        case TakenOut::WithItsFeature:
            Require(plate.Delete(), "Delete");
            break;
        case TakenOut::ByAnUndoOfItsMaking:
            Require(plate.SetLink("to", &target), "SetLink");
            Require(QORDocumentServices::Save(*pointing), "Save");
            Require(history.Undo(), "Undo");
            break;
        }
        if (each.playedBack) {
            bringBack();
            takeOut();
        }
        const std::string boltPath = SaveAs(bolt, each.ontoItsFormerFile ? formerFile : "b/bolt" + name + ".QORPart");
        bringBack();
        if (each.playedBackAfter) {
            EXPECT_TRUE(pointing->Dirty());
            takeOut();
            EXPECT_TRUE(pointing->Dirty());
            bringBack();
        }
        EXPECT_TRUE(pointing->Dirty());
        EXPECT_EQ(Follow(GetFeature(*pointing, "plate"), "to"), &target);
        ClearIncidents();
        EXPECT_EQ(QORDocumentServices::Save(*pointing), each.readOnly ? E_FAIL : S_OK)
            << testing::PrintToString(Reported());
        if (each.readOnly)
            continue;

        RestartSession();
        const Feature* reached = Follow(GetFeature(Open(plateFile), "plate"), "to");
        EXPECT_NE(reached, nullptr);
        if (reached) {
            EXPECT_EQ(reached->GetValue(), 3);
            EXPECT_EQ(reached->GetOwner().GetDocument()->StorageName().ToStdString(), boltPath);
        }
    }
}

}  // namespace
}  // namespace varnholt::test

// A name stored in one document finds its object in another, after a save, a move, a rename or an unload.

#include "support/LinkNames.h"
#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "support/platform/ScopedSwitches.h"
#include "varnholt/document/files/SearchOrder.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORIPointedSymbols.h"
#include "varnholt/naming/link_table/QORLinkTableServices.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/DocumentSearch.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkSolverListener.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace varnholt::test {
namespace {

using Format = QORDocumentProperty::MarshallingParameters::Format;
using Events = std::vector<std::string>;

// Listens to one solver for as long as it exists and keeps what it hears as short texts such as
// "Unload Before". It has to be gone before the session ends, which is why
// LinksFollowARenamedTarget gives it a block of its own before the drawing is reopened.
class EventLog final : QORLinkSolverListener {
public:
    explicit EventLog(QORLinkSolver& solver)
        : m_solver(&solver)
    {
        EXPECT_EQ(solver.AddListener(this), S_OK);
        // The log starts empty here, so whatever the registration itself may have reported does
        // not show up in the first Take.
        m_events.clear();
    }
    ~EventLog() { EXPECT_EQ(m_solver->RemoveListener(this), S_OK); }

    // Hands over the events and leaves the log empty, so that each expectation sees just what
    // happened since the one before it.
    Events Take() { return std::exchange(m_events, {}); }

private:
    ListnerType GetListenerType() const override { return ListnerType::Other; }
    void OnEvent(QORLinkSolver&, const QORLinkSolverEvent& event) override
    {
        // Both tables are indexed by the numeric value of the event's enums and have to keep their
        // order: a kind of value 1 at a time of value 0 reads "Unload Before".
        constexpr const char* kKinds[] = {"Bind", "Unload", "Broken", "Rename"};
        constexpr const char* kTimes[] = {" Before", " After", " Now"};
        m_events.push_back(std::string(kKinds[static_cast<int>(event.kind)]) + kTimes[static_cast<int>(event.when)]);
    }

    QORLinkSolver_var m_solver;
    Events m_events;
};

/// A drawing that points at a hole, two steps deep in a part.
class Naming : public SessionTest {
protected:
    // The part takes its file before the link is made, so the link points into a document that
    // already has a path. The drawing itself is still unsaved; ReopenDrawingAlone saves it.
    void SetUp() override
    {
        SessionTest::SetUp();
        m_part = &NewDocument();
        Feature& hole = AddFeature(*m_part, "hole", 8, &AddFeature(*m_part, "body"));
        m_partPath = SaveAs(*m_part, "parts/plate.QORPart");
        m_drawing = &NewDocument("QORDrawing");
        m_link = PointAtObject(*m_drawing, hole);
    }

    // Saves the drawing, ends the session and opens the drawing by itself. The function given runs
    // in between, when neither document is open, so it can move, delete or replace the part's
    // file. Afterwards m_drawing is a new object, and a pointer or reference taken earlier from
    // either document must not be used.
    void ReopenDrawingAlone(const std::function<void()>& meanwhile = [] {})
    {
        SaveAs(*m_drawing, "plan.QORDrawing");
        RestartSession();
        // The part ended with the session. Tests that need it again get it through the link.
        m_part = nullptr;
        meanwhile();
        m_drawing = &Open("plan.QORDrawing");
    }

    // Gives the alias of the feature that the link leads to or, when there is none, the result
    // code written as a number, so that a failed comparison with "hole" shows why the link did not
    // bind.
    QORUnicodeString BoundAlias(QORIBindParameters* parameters = nullptr) const
    {
        const Binding binding = Bind(*m_drawing, m_link, parameters);
        Feature* feature = QORSysDynamicCast<Feature>(binding.object.Get());
        return feature ? feature->GetAlias() : QORUnicodeString::FromNumber(binding.result);
    }

    // Looked up anew through the current m_drawing at each call, so it also serves after the
    // drawing was reopened. The drawing must hold m_link, since nothing is checked on the way.
    QORLinkSolver& RootSolver() const
    {
        return *m_drawing->GetDocumentProperty(true)->GetSymbolFromIndex(m_link.index)->GetSolver();
    }

    _SEQUENCE_octet RootName() const
    {
        _SEQUENCE_octet name;
        EXPECT_EQ(QORIDocLinkManager_var(m_drawing)->GetRootNameFromIndex(m_link.index, name), S_OK);
        return name;
    }

    // Opens the saved file level by level: the root, its storage "ZYREX1", then the stream, whose
    // name starts with the character 3. The first level that fails ends the search, so false can
    // also mean that the file could not be read. It therefore says most beside a second call that
    // gives true.
    bool DrawingFileHas(const char* streamName) const
    {
        QORStoragePtr root, product;
        QORStreamPtr stream;
        return SUCCEEDED(QORStorage::OpenRootStg(m_folder.Path("plan.QORDrawing"), STGM_READ, root))
               && SUCCEEDED(root->OpenStorage("ZYREX1", STGM_READ, product))
               && SUCCEEDED(product->OpenStream(QORUnicodeString("\x03") + streamName, STGM_READ, stream));
    }

    QORDocument* m_part = nullptr;
    QORDocument* m_drawing = nullptr;
    std::string m_partPath;
    // Used by its index in the drawing's table, which is still good after the drawing was saved
    // and reopened, unlike the pointers above.
    StoredLink m_link;
};

// Runs each of its tests once per storage format. The test itself hands the format to the drawing,
// before the drawing is saved.
class NamingInBothGenerations : public Naming, public testing::WithParamInterface<Format> {};
INSTANTIATE_TEST_SUITE_P(, NamingInBothGenerations, testing::Values(Format::Tova1, Format::Tova2));

TEST_P(NamingInBothGenerations, ALinkAcrossFilesOpensItsTargetOnlyWhenAllowed)
{
    EXPECT_TRUE(SUCCEEDED(QORRegenerateIndex(m_drawing, 5, MakeName(), false)));
    EXPECT_EQ(QORIDocLinkManager_var(m_drawing)->AddRefForLink(m_link.index, QORLinkRefMode::Persistent), S_OK);
    // Kept from before the save, to be compared with the name read back in the next session:
    // neither format may change it.
    const _SEQUENCE_octet rootName = RootName();
    // Has to be set before ReopenDrawingAlone, because the format takes effect when the drawing is
    // written.
    m_drawing->GetDocumentProperty(true)->InitMarshallingParameters()->format = GetParam();
    ReopenDrawingAlone();

    // Each format writes its own stream and not that of the other. With Tova1 the first call gives
    // true and the second false; with Tova2 it is the other way round.
    EXPECT_EQ(DrawingFileHas("QORDocumentProperty"), GetParam() == Format::Tova1);
    EXPECT_EQ(DrawingFileHas("PLMComplementaryData"), GetParam() == Format::Tova2);
    QORRawCollint counts;
    EXPECT_EQ(QORGetLinksCounters(m_drawing, counts), S_OK);
    EXPECT_EQ(counts, (QORRawCollint{2, 0, 0, 0, 1}));
    EXPECT_EQ(RootName(), rootName);

    // The attempt that may not open files comes first, while the part is not in session: it fails
    // and the count stays at 1. Once the default parameters have opened the part, the count is 2,
    // and this attempt would no longer show anything.
    EXPECT_TRUE(IsALinkError(Bind(*m_drawing, m_link, QORBindParameters::GetInSessionBindParameters()).result));
    EXPECT_EQ(DocumentCount(), 1);
    ASSERT_EQ(BoundAlias(QORBindParameters::Default().Get()), "hole");
    EXPECT_EQ(DocumentCount(), 2);

    EXPECT_EQ(QORIDocLinkManager_var(m_drawing)->AddRefForLink(m_link.index, QORLinkRefMode::Session), S_OK);
    QORDocument* part = Bind(*m_drawing, m_link).object->GetDocument();
    // The connection is read from both ends: the drawing names the part as pointed at, and the
    // part names the drawing as pointing. The one list pointer serves both calls, so the first
    // list is compared before the second call replaces it.
    QORListPtr<QORDocument>* documents = nullptr;
    EXPECT_EQ(QORIPointedSymbols_var(m_drawing)->GetPointedDocuments(documents), S_OK);
    EXPECT_EQ(documents->Items(), std::vector{part});
    EXPECT_EQ(QORIPointedSymbols_var(part)->GetPointingDocuments(documents), S_OK);
    EXPECT_EQ(documents->Items(), std::vector{m_drawing});

    // Removing the drawing alone brings the count from 2 to 0: the part that was opened for its
    // link leaves with it.
    EXPECT_EQ(QORDocumentServices::Remove(*m_drawing), S_OK);
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(Naming, AMovedTargetIsFoundInTheSearchOrderFolders)
{
    const std::string moved = m_folder.MakeFolder("archive") + "/plate.QORPart";
    // The file is moved between the sessions, so the path stored in the drawing no longer exists
    // when the drawing is opened, and only the folder given here leads to the part.
    ReopenDrawingAlone([&] {
        std::filesystem::rename(m_partPath, moved);
        const QORListValQORUnicodeString folders = {m_folder.Path("archive")};
        ASSERT_EQ(QORPutSearchOrderDirectories(&folders), S_OK);
    });

    // The old path is resolved in three ways: by the search itself, by the identifier that the
    // drawing gives for the link, and by binding. Binding comes last because it opens the part,
    // and the first two should be seen to work without that.
    QORUnicodeString found;
    EXPECT_TRUE(FindDocumentPath(m_partPath, found));
    EXPECT_EQ(found, moved);
    QORRef<QORIDocId> docId;
    ASSERT_EQ(QORIPointedSymbols_var(m_drawing)->GetPointedDocId(m_link.index, &docId.Out()), S_OK);
    EXPECT_EQ(IdentifierOf(*docId), moved);
    EXPECT_EQ(BoundAlias(), "hole");
}

TEST_F(Naming, ADeletedTargetIsListedAsMissing)
{
    ReopenDrawingAlone([&] { std::filesystem::remove(m_partPath); });

    QORListPtr<QORIDocId> missing;
    EXPECT_EQ(QORIPointedSymbols_var(m_drawing)->GetPointedDocIds(missing, QORIPointedSymbols::Selection::Missing),
              S_OK);
    ASSERT_EQ(missing.Size(), 1);
    // The list counts from 1, so its single entry is missing[1]. Adopt takes over the reference
    // that came with the list. The identifier still carries the old path, since no other file was
    // found for it.
    EXPECT_EQ(IdentifierOf(*QORRef<QORIDocId>::Adopt(missing[1])), m_partPath);
    EXPECT_TRUE(IsALinkError(Bind(*m_drawing, m_link).result));
}

TEST_F(Naming, ATargetOpenedInVainLeavesTheSessionAgain)
{
    // Puts a part without the hole in place of the old file. The path in the link still opens, but
    // the object that it names is not there.
    ReopenDrawingAlone([&] {
        QORDocument& emptied = NewDocument();
        SaveAs(emptied, "parts/plate.QORPart");
        RestartSession();
    });

    // The code says that the object was missing, not the file. The count of 1 shows that the part
    // opened for the attempt did not stay in session, and the solver reports itself broken rather
    // than merely not bound.
    EXPECT_EQ(Bind(*m_drawing, m_link).result, HR_LINKSOLVE_NoSuchUuid);
    EXPECT_EQ(RootSolver().GetStatus(), QORLinkSolver::Status::Broken);
    EXPECT_EQ(DocumentCount(), 1);
}

TEST_F(Naming, ASolverIsUnboundWithItsTargetAndBindsAgain)
{
    EventLog log(RootSolver());
    // Unbinds the links into the part while the part stays in session. The solver goes back to
    // NotBound, not to Broken, so the next binding finds the hole again and reports a bind of its
    // own.
    QORSymbolicLink::RemoveLinksOnDoc(m_part);
    EXPECT_EQ(log.Take(), (Events{"Unload Before", "Unload After"}));
    EXPECT_EQ(RootSolver().GetStatus(), QORLinkSolver::Status::NotBound);

    EXPECT_EQ(BoundAlias(), "hole");
    EXPECT_EQ(log.Take(), (Events{"Bind Before", "Bind After"}));

    // The body lies in the same container as the hole. A link to it gets the same index, and the
    // symbolic link made from that container is the one that the solver already has: one root
    // serves all links into a container.
    Feature& body = GetFeature(*m_part, "body");
    EXPECT_EQ(PointAt(*m_drawing, NameOf(body)).index, m_link.index);
    EXPECT_EQ(QORSymbolicLink::create(LifeCycleObject_var(&body.GetOwner()).Get()), RootSolver().GetSymbolicLink());
}

TEST_F(Naming, ATargetThatWasClosedIsOpenedAgain)
{
    // The drawing stays in session when the part is removed. Its solver must let go of the part at
    // once, and BoundAlias then has to open the part's file again.
    ASSERT_EQ(QORDocumentServices::Remove(*m_part), S_OK);
    EXPECT_EQ(RootSolver().GetStatus(), QORLinkSolver::Status::NotBound);
    EXPECT_EQ(BoundAlias(), "hole");
}

TEST_F(Naming, LinksFollowARenamedTarget)
{
    std::string renamed;
    {
        EventLog log(RootSolver());
        renamed = SaveAs(*m_part, "parts/cover.QORPart");
        EXPECT_EQ(log.Take(), (Events{"Rename Before", "Rename After"}));
    }
    // Read before the drawing is saved: the rename has already changed the name held in memory.
    // The new session below then shows that the saved name leads to the new file as well.
    const _SEQUENCE_octet name = RootName();
    QORUnicodeString file;
    QORLinkSequenceName(name).GetFileFromName_B(file);
    EXPECT_EQ(file, renamed);

    ReopenDrawingAlone();
    ASSERT_EQ(BoundAlias(), "hole");
    // The alias alone would not tell which file was opened, since a part under either name has a
    // "hole". The document's name does.
    EXPECT_EQ(Bind(*m_drawing, m_link).object->GetDocument()->StorageName(), renamed);
}

TEST_F(Naming, ATargetThatWasOpenedByALinkIsFollowedWhenItIsRenamed)
{
    // Here the part comes into the session through the link, not through a call that opens or
    // makes it. The rename has to reach the drawing all the same, and the old path may not be
    // listed beside the new one.
    ReopenDrawingAlone();
    ASSERT_EQ(BoundAlias(), "hole");
    ASSERT_EQ(QORIDocLinkManager_var(m_drawing)->AddRefForLink(m_link.index, QORLinkRefMode::Session), S_OK);
    const std::string renamed = SaveAs(*Bind(*m_drawing, m_link).object->GetDocument(), "parts/cover.QORPart");

    QORListValQORUnicodeString files;
    EXPECT_EQ(QORIPointedSymbols_var(m_drawing)->GetPointedFileNames(files), S_OK);
    EXPECT_EQ(files, QORListValQORUnicodeString{renamed});
}

TEST_F(Naming, AnOlderNameResolvesAndIsSavedInTheCurrentForm)
{
    const _SEQUENCE_octet current = NameOf(GetFeature(*m_part, "hole"));
    const QORLinkSequenceName parts(current);
    // Builds the older form out of the current name: the same identifiers and type, with a hint
    // that holds just the document type and the path. The two empty arguments leave the rest of
    // the hint unfilled.
    const _SEQUENCE_octet hint = QORAssembleHint_B(AsOctets("QORPart"), AsOctets(m_partPath), {}, {});
    const _SEQUENCE_octet older = QORAssembleName_B(parts.GetUUID(), parts.GetRn(), parts.GetType(), hint);
    // With the part out of session, the older name has to open the file by the path in its hint.
    RestartSession();

    m_drawing = &NewDocument("QORDrawing");
    m_link = PointAt(*m_drawing, older);
    QORBaseUnknown_var object;
    EXPECT_EQ(QORLinkPrivateServices::BindFromLinkName(older, nullptr, &object.Out(), "QORILinkableObject"), S_OK);
    // The object gives its name in the current form, whatever form led to it.
    EXPECT_EQ(NameOf(*object), current);
    // Let go of before ReopenDrawingAlone ends the session that the object belongs to.
    object.Reset();

    ReopenDrawingAlone();
    const _SEQUENCE_octet saved = RootName();
    EXPECT_TRUE(QORLinkSequenceName(saved).IsANewSequence());
    EXPECT_EQ(BoundAlias(), "hole");
}

TEST_F(Naming, TheNameOfADocumentBindsToItOrToItsRootContainer)
{
    RestartSession();
    _SEQUENCE_octet name = GetDocumentLinkableName(m_partPath, "QORPart");
    QORBaseUnknown_var object;
    ASSERT_EQ(QORLinkPrivateServices::BindFromLinkName(name, nullptr, &object.Out(), "QORILinkableObject"), S_OK);
    QORDocument* part = QORSysDynamicCast<QORDocument>(object.Get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->StorageName(), m_partPath);

    // One changed octet makes the name of the document into that of its root container. The file
    // and the document type in it stay the same, so both names open the same part.
    name[1] = 'r';
    ASSERT_EQ(QORLinkPrivateServices::BindFromLinkName(name, nullptr, &object.Out(), "QORILinkableObject"), S_OK);
    EXPECT_STREQ(object->GetImpl()->IsA(), host::Container::kRootType);
}

TEST_F(Naming, NothingIsOpenedDuringAReroute)
{
    ReopenDrawingAlone();
    // Holds for the session, not for one link, and has to be switched off again. That the same
    // link opens its part right afterwards shows that the error came from the reroute and not from
    // the link.
    QORLinkPrivateServices::OnRerouteTransaction(true);
    EXPECT_TRUE(IsALinkError(Bind(*m_drawing, m_link).result));
    EXPECT_EQ(DocumentCount(), 1);
    QORLinkPrivateServices::OnRerouteTransaction(false);
    EXPECT_EQ(BoundAlias(), "hole");
}

/// The working directory holds the files that an earlier session saved under the names that new documents take.
class NewDocumentNames : public SessionTest {
protected:
    // New documents take names without a folder, and Save without a path writes them to the
    // working directory. The tests therefore run inside their own folder.
    void SetUp() override
    {
        SessionTest::SetUp();
        std::filesystem::current_path(m_folder.Path());
    }
    // The working directory belongs to the whole process. Left as it is, it would carry over into
    // the tests that follow, which read it as their m_home.
    void TearDown() override
    {
        SessionTest::TearDown();
        std::filesystem::current_path(m_home);
    }

    /// An earlier session: a part saved under the name that it took, with the feature "hole", and a drawing that
    /// points at the hole, saved likewise. Gives the drawing's file.
    std::string SaveEarlierWork()
    {
        QORDocument& part = NewDocument();
        Feature& hole = AddFeature(part, "hole", 42);
        // Read before the save, when the name has no folder yet. m_partPath is read after it and
        // says where the file ended up. The tests need both: the first to see whether a new
        // document takes the same name, the second to find the file.
        m_partName = part.StorageName().ToStdString();
        Require(QORDocumentServices::Save(part), "Save");
        m_partPath = part.StorageName().ToStdString();
        QORDocument& drawing = NewDocument("QORDrawing");
        // The part has its file by now, so the drawing's link is saved with a part that can be
        // opened again.
        Require(AddFeature(drawing, "view").SetLink("hole", &hole), "SetLink");
        Require(QORDocumentServices::Save(drawing), "Save");
        const std::string drawingPath = drawing.StorageName().ToStdString();
        RestartSession();
        return drawingPath;
    }

    /// The part of earlier work reads as it was saved, and the drawing's link leads to it.
    void ExpectEarlierWorkWhole(const std::string& drawingPath) const
    {
        // Opens the part first, then the drawing, and compares addresses: the link must lead to
        // the very feature of the part opened from m_partPath, not to an equal one in a second
        // copy or in a new document of the same name.
        QORDocument* part = nullptr;
        EXPECT_EQ(QORDocumentServices::Open(m_partPath, part), S_OK);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->StorageName(), m_partPath);
        EXPECT_EQ(GetFeature(*part, "hole").GetValue(), 42);
        QORDocument* drawing = nullptr;
        Require(QORDocumentServices::Open(drawingPath, drawing), "Open");
        const Feature* hole = Follow(GetFeature(*drawing, "view"), "hole");
        EXPECT_EQ(hole, &GetFeature(*part, "hole"));
    }

    // Set when the fixture is constructed, before SetUp changes the working directory.
    const std::filesystem::path m_home = std::filesystem::current_path();
    std::string m_partName, m_partPath;
};

TEST_F(NewDocumentNames, ClashWithNoFileWhereTheDocumentWouldBeSaved)
{
    const std::string drawingPath = SaveEarlierWork();

    QORDocument& made = NewDocument();
    AddFeature(made, "new", 1);
    EXPECT_NE(made.StorageName().ToStdString(), m_partName);
    EXPECT_FALSE(std::filesystem::exists(made.StorageName().ToStdString())) << made.StorageName().ToStdString();
    ExpectEarlierWorkWhole(drawingPath);
    // Taken before the save, which may put a folder in front of the name. Open looks for it in the
    // test's folder.
    const std::string madeName = made.StorageName().ToStdString();
    ASSERT_EQ(QORDocumentServices::Save(made), S_OK);
    RestartSession();
    EXPECT_EQ(GetFeature(Open(madeName), "new").GetValue(), 1);
    // Checked a second time, since the save of the new document could have replaced one of the
    // earlier files.
    ExpectEarlierWorkWhole(drawingPath);
}

TEST_F(NewDocumentNames, AFileThatHasTheNameOnlyLaterIsNeitherHiddenNorReplaced)
{
    const std::string drawingPath = SaveEarlierWork();
    // The new document takes its name elsewhere, and the user comes back to the folder of the earlier work.
    std::filesystem::current_path(m_folder.MakeFolder("fresh"));
    QORDocument& made = NewDocument();
    AddFeature(made, "new", 1);
    // The scene depends on this: in the empty folder nothing stood in the way of the name, so the
    // new document has the same one as the earlier part, which has a file in the other folder.
    ASSERT_EQ(made.StorageName().ToStdString(), m_partName);
    std::filesystem::current_path(m_folder.Path());

    // The new document is in session under the part's name while the part is opened by its path
    // and reached through the drawing. Neither may end at the new document.
    ExpectEarlierWorkWhole(drawingPath);
    // Clears what was reported so far, so that the path found below comes from the refused save.
    ClearIncidents();
    EXPECT_TRUE(FAILED(QORDocumentServices::Save(made)));
    EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr(m_partPath)));
    // A refused save changes nothing: the document still counts as unsaved and keeps its name, and
    // the new session finds the earlier files as they were.
    EXPECT_FALSE(made.IsSaved());
    EXPECT_EQ(made.StorageName().ToStdString(), m_partName);
    RestartSession();
    ExpectEarlierWorkWhole(drawingPath);
}

// The switches are members of the fixture, so they are set before SetUp and last until after
// TearDown. The end of the session runs under the checks too.
class NamingUnderChecks : public SessionTest {
protected:
    // The checks cost time in proportion to the links: a later session of the process goes without them.
    const ScopedVariable m_checks{"ENABLE_LINK_CHECK_COHERENCE", "1"};
    const ScopedDevelopmentStage m_development{true};
};

TEST_F(NamingUnderChecks, ManyLinksSurviveASaveAndTheSessionEndsClean)
{
    // Makes 8 x 4 x 5 = 160 links. The value of each face is the number of links before it, so
    // links[i] has to lead to the value i. In part 1, for example, i = 6 goes into "body2" and
    // gets 20 + 6 = 26.
    constexpr int kDocuments = 8, kContainers = 4, kFeatures = 5;

    QORDocument& assembly = NewDocument("QORProduct");
    std::vector<StoredLink> links;
    for (int d = 0; d < kDocuments; ++d) {
        QORDocument& part = NewDocument();
        for (int i = 0; i < kContainers * kFeatures; ++i) {
            FeatureContainer* container = FeatureContainer::Of(part, "body" + std::to_string(i % kContainers));
            links.push_back(PointAtObject(assembly, *container->AddFeature("face", static_cast<double>(links.size()))));
        }
        SaveAs(part, "part" + std::to_string(d) + ".QORPart");
    }
    SaveAs(assembly, "all.QORProduct");
    RestartSession();

    QORDocument& reopened = Open("all.QORProduct");
    // Links into one container share a root, so there are 8 x 4 = 32 roots for the 160 links.
    EXPECT_EQ(reopened.GetDocumentProperty(false)->GetNbRoot(), kDocuments * kContainers);
    for (std::size_t i = 0; i < links.size(); ++i) {
        const Binding binding = Bind(reopened, links[i]);
        ASSERT_EQ(binding.result, S_OK);
        EXPECT_EQ(QORSysDynamicCast<Feature>(binding.object.Get())->GetValue(), i);
        EXPECT_EQ(QORIDocLinkManager_var(&reopened)->AddRefForLink(links[i].index, QORLinkRefMode::Session), S_OK);
    }
    // The assembly and eight parts: the twenty links into a part use the one document that the
    // first of them opened.
    EXPECT_EQ(DocumentCount(), 1 + kDocuments);
}

using LinksIntoOneDocument = SessionTest;

TEST_F(LinksIntoOneDocument, PastTheLargestSavedCountAreStoredWholeAndTheOverflowIsToldOnce)
{
    // 32767 + 500 = 33267 links, all into a single container, which is more than a signed 16-bit
    // count can hold.
    constexpr int kLinks = std::numeric_limits<std::int16_t>::max() + 500;

    QORDocument& assembly = NewDocument("QORProduct");
    QORDocument& part = NewDocument();
    FeatureContainer& faces = *FeatureContainer::Of(part);
    FeatureContainer& joints = *FeatureContainer::Of(assembly);
    // Captures from before the first link until after both saves, so the single overflow record is
    // counted over the whole test and not per save or per link.
    const LogCapture log;
    for (int i = 0; i < kLinks; ++i)
        Require(joints.AddFeature("joint")->SetLink("face", faces.AddFeature("face", i)), "SetLink");
    SaveAs(part, "part.QORPart");
    SaveAs(assembly, "all.QORProduct");
    const auto overflows =
        std::ranges::count_if(log.Records(), [](const LogRecord& record) { return record.tag == "IntegerOverflow"; });
    EXPECT_EQ(overflows, 1) << log.Text().substr(0, 2000);
    RestartSession();

    // The features must come back in the order in which they were made, since the loop pairs the
    // joint at position i with the face of value i. All faces have the same alias, so the value
    // alone tells them apart.
    const std::vector<Feature*> reopened = FeatureContainer::Of(Open("all.QORProduct"))->GetFeatures();
    ASSERT_EQ(reopened.size(), std::size_t{kLinks});
    // Counts the links that are whole and compares once, so that a general failure gives one
    // message and not tens of thousands.
    int whole = 0;
    for (int i = 0; i < kLinks; ++i) {
        const Feature* face = Follow(*reopened[std::size_t(i)], "face");
        whole += face && face->GetValue() == i;
    }
    EXPECT_EQ(whole, kLinks);
}

// Links of two features of an assembly into features of parts, made, replaced and removed in any order while their
// parts are renamed, left, unloaded, opened again, their features deleted, and new parts made that may take the places
// in memory of those that left, or the files: each link leads to the feature that it was last given, or to none once
// that feature was deleted or its file holds another part, through the session and the next one.
using LinksIntoManyDocuments = SessionTest;

TEST_F(LinksIntoManyDocuments, LeadToTheFeatureThatTheyWereLastGivenWhateverBecameOfTheirDocuments)
{
    constexpr int kFeatures = 3;
    constexpr int kAttributes = 6;
    // What the test expects of a part, whose number is its place in the list. A save copies
    // deleted to savedDeleted, leaving the session copies it back, and deletions are only ever
    // added, so savedDeleted is always contained in deleted.
    struct Part {
        std::string path;
        std::set<int> deleted;       // in session
        std::set<int> savedDeleted;  // in its file
        bool overwritten = false;    // its file holds another part
    };
    // Holds numbers, not pointers: documents come and go, and the list of parts grows.
    struct Target {
        int part;
        int feature;
    };
    // The seed is fixed, so that a failing run can be repeated. The text in steps says what led to
    // it.
    std::mt19937 random(20261231u);
    const auto pick = [&](std::size_t count) { return static_cast<int>(random() % count); };
    // Feature 1 of part 2 is "p2f1" and has the value 21. The part's number is in both, so a link
    // that ends in another part shows at once.
    const auto alias = [](int part, int feature) { return "p" + std::to_string(part) + "f" + std::to_string(feature); };
    for (int run = 0; run < 10; ++run) {
        RestartSession();
        std::vector<Part> parts;
        std::map<std::string, Target> links;  // by source and attribute
        std::string steps;
        // Finds the document by its path at each call, because a pointer kept from an earlier step
        // may belong to a document that has left. An overwritten part counts as absent: its path
        // now belongs to a later part.
        const auto inSession = [&](const Part& part) -> QORDocument* {
            if (part.overwritten)
                return nullptr;
            const std::string path = m_folder.Path(part.path);
            for (QORDocument* document : *ListDocuments())
                if (document->StorageName().ToStdString() == path)
                    return document;
            return nullptr;
        };
        // Not for an overwritten part, since it would open the part that took over the file. The
        // test on overwritten in the step loop keeps such parts away from the branches that call
        // this.
        const auto open = [&](Part& part) -> QORDocument& {
            QORDocument* document = inSession(part);
            return document ? *document : Open(part.path);
        };
        // Takes the path by value: the caller may pass one that lives in parts, and push_back can
        // move the elements. An empty path stands for a name made from the part's number.
        const auto newPart = [&](std::string path) {
            const int number = static_cast<int>(parts.size());
            QORDocument& document = NewDocument();
            for (int feature = 0; feature < kFeatures; ++feature)
                AddFeature(document, alias(number, feature).c_str(), number * 10 + feature);
            parts.push_back({path.empty() ? "p" + std::to_string(number) + ".QORPart" : path, {}, {}});
            SaveAs(document, parts.back().path);
        };
        for (int count = 0; count < 3; ++count)
            newPart({});
        QORDocument* assembly = &NewDocument("QORProduct");
        AddFeature(*assembly, "joint");
        AddFeature(*assembly, "brace");
        // Written as a Part so that inSession can look for the assembly too. Its sets stay empty.
        const Part assemblyFile{"assembly.QORProduct", {}, {}};
        SaveAs(*assembly, assemblyFile.path);
        // Turns a key such as "joint.a3" into the feature "joint" of the assembly that is open
        // now. The assembly is replaced when it left with a part, so the feature is not kept
        // between steps.
        const auto source = [&](const std::string& key) -> Feature& {
            return GetFeature(*assembly, key.substr(0, key.find('.')).c_str());
        };
        // Compares all 2 x 6 attributes with what links says. Following a link can open the part
        // that it leads to, so a check may itself bring parts back into the session.
        const auto check = [&] {
            for (const char* name : {"joint", "brace"})
                for (int attribute = 0; attribute < kAttributes; ++attribute) {
                    const std::string key = std::string(name) + ".a" + std::to_string(attribute);
                    const std::string attributeName = key.substr(key.find('.') + 1);
                    Feature* reached = Follow(GetFeature(*assembly, name), attributeName.c_str());
                    const auto link = links.find(key);
                    if (link == links.end()) {
                        EXPECT_EQ(GetFeature(*assembly, name).GetLink(attributeName.c_str()), nullptr) << key;
                        continue;
                    }
                    const auto [part, feature] = link->second;
                    // The file now holds a part with another number, so its aliases differ: a link
                    // given to "p1f2" may lead nowhere, but not to "p4f2".
                    if (parts[std::size_t(part)].overwritten) {
                        // A link never leads to another part's feature.
                        EXPECT_TRUE(!reached || reached->GetAlias().ToStdString() == alias(part, feature)) << key;
                        continue;
                    }
                    if (parts[std::size_t(part)].deleted.contains(feature)) {
                        EXPECT_EQ(reached, nullptr) << key;
                        continue;
                    }
                    ASSERT_NE(reached, nullptr) << key;
                    EXPECT_EQ(reached->GetAlias().ToStdString(), alias(part, feature)) << key;
                    EXPECT_EQ(reached->GetValue(), part * 10 + feature) << key;
                }
        };
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(testing::Message() << "run " << run << ":" << steps);
            // Draws 0 to 13: 0 to 4 link, 5 unlinks, 6 and 7 leave, 8 renames, 9 deletes, 10 makes
            // a part, 11 overwrites one, 12 unloads, 13 only checks. With eight parts, 10 and 11
            // fall through to the unload, and an overwritten part falls through further, to the
            // check.
            const int kind = pick(14);
            const int number = pick(parts.size());
            Part& part = parts[std::size_t(number)];
            // Takes the part out of the session, if it is there, without saving it: deletions that
            // were not saved are lost, so deleted goes back to what the file holds. A pointing
            // assembly is saved first, or the links made since its last save would be lost with
            // it.
            const auto leave = [&] {
                const bool pointedAt =
                    std::ranges::any_of(links, [&](const auto& link) { return link.second.part == number; });
                if (QORDocument* document = inSession(part)) {
                    // The assembly that points at the part leaves with it.
                    if (pointedAt)
                        SaveAs(*assembly, "assembly.QORProduct");
                    Require(QORDocumentServices::Remove(*document), "Remove");
                    part.deleted = part.savedDeleted;
                    if (!inSession(assemblyFile))
                        assembly = &Open(assemblyFile.path);
                }
            };
            const std::string key =
                std::string(pick(2) == 0 ? "joint" : "brace") + ".a" + std::to_string(pick(kAttributes));
            const std::string attribute = key.substr(key.find('.') + 1);
            // Skips the steps that need the part's own document. Removing a link (5) touches just
            // the assembly and goes ahead, and the kinds from 10 on test for an overwritten part
            // themselves where it matters.
            if (part.overwritten && kind != 5 && kind < 10) {
                steps += " -";
            } else if (kind < 5) {  // a link, new or in place of one
                const int feature = pick(kFeatures);
                steps += " " + key + "=" + alias(number, feature);
                QORDocument& document = open(part);
                // There is no feature to point at, and the whole step ends here, without the check
                // at its end.
                if (part.deleted.contains(feature))
                    continue;
                ASSERT_EQ(source(key).SetLink(attribute.c_str(), &GetFeature(document, alias(number, feature).c_str())),
                          S_OK);
                links[key] = {number, feature};
            } else if (kind < 6) {
                steps += " unlink " + key;
                const HRESULT result = source(key).RemoveLink(attribute.c_str());
                // The entry is erased in the comparison itself: erase gives 1 when there was a
                // link, which calls for S_OK, and 0 when there was none, which calls for S_FALSE.
                EXPECT_EQ(result, links.erase(key) == 1 ? S_OK : S_FALSE) << key;
            } else if (kind < 8) {
                steps += " leave p" + std::to_string(number);
                leave();
            } else if (kind < 9) {
                steps += " rename p" + std::to_string(number);
                // The document is fetched before the path changes, since inSession looks for it by
                // the old one. The step's number in the folder keeps the new path unlike any
                // earlier one.
                QORDocument& document = open(part);
                part.path = "moved" + std::to_string(step) + "/p" + std::to_string(number) + ".QORPart";
                SaveAs(document, part.path);
                // The rename writes the part as it is now, so deletions that were unsaved are in
                // the file from here on.
                part.savedDeleted = part.deleted;
            } else if (kind < 10) {
                const int feature = pick(kFeatures);
                steps += " delete " + alias(number, feature);
                QORDocument& document = open(part);
                // A feature that was deleted before is left alone. A new deletion is unsaved until
                // the part is saved by a rename or at the end of the run.
                if (part.deleted.insert(feature).second) {
                    ASSERT_EQ(GetFeature(document, alias(number, feature).c_str()).Delete(), S_OK);
                }
            } else if (kind < 11 && parts.size() < 8) {
                steps += " new p" + std::to_string(parts.size());
                newPart({});
            } else if (kind < 12 && parts.size() < 8 && !part.overwritten) {
                steps += " p" + std::to_string(parts.size()) + " over p" + std::to_string(number);
                leave();
                // Set before newPart, which can move the elements of parts and leave this
                // reference pointing nowhere. From here on inSession no longer takes the document
                // at this path for the old part.
                part.overwritten = true;
                newPart(part.path);
            } else if (kind < 13 && !part.overwritten) {
                steps += " unload p" + std::to_string(number);
                // An unload may be refused, and then the part keeps its unsaved deletions. Only
                // after a successful one do they fall back to those in the file.
                if (QORDocument* document = inSession(part); document && SUCCEEDED(QORIUnload_var(document)->Unload()))
                    part.deleted = part.savedDeleted;
            } else {
                steps += " check";
            }
            // A part leaves the session by itself only with no unsaved work.
            for (Part& each : parts)
                if (!inSession(each)) {
                    EXPECT_EQ(each.deleted, each.savedDeleted) << each.path;
                    // Brings the expectation back in line with the file, so that one failure here
                    // does not cause more in later steps.
                    each.deleted = each.savedDeleted;
                }
            check();
        }
        SCOPED_TRACE(testing::Message() << "run " << run << ":" << steps << " restart");
        // Only parts in session can have unsaved deletions. They are saved before the restart, and
        // the new session is then checked against savedDeleted.
        for (Part& part : parts)
            if (QORDocument* document = inSession(part)) {
                SaveAs(*document, part.path);
                part.savedDeleted = part.deleted;
            }
        SaveAs(*assembly, "assembly.QORProduct");
        RestartSession();
        for (Part& part : parts)
            part.deleted = part.savedDeleted;
        assembly = &Open("assembly.QORProduct");
        check();
    }
}

// A link made in a command into a new product, which takes a file, alone or with all, while an undo has taken the link
// back, and then leaves the session: the redo gives the link back, and once the product's file is opened again the
// link binds there and leads to its feature.
using LinksThroughTheHistory = SessionTest;

TEST_F(LinksThroughTheHistory, ALinkThatARedoGivesBackIntoANewTargetThatTookAFileAndLeftBindsToThatFile)
{
    for (const bool withAll : {false, true}) {
        SCOPED_TRACE(withAll ? "saved with all" : "saved alone");
        RestartSession();
        QORDocument& product = NewDocument("QORProduct");
        Feature& target = AddFeature(product, "target", 3);
        // Optional, so that the history can be ended by hand in each round, before the next one
        // restarts the session.
        std::optional<host::History> history;
        history.emplace();
        // The part, its feature and the link are all made after this, so the one undo below takes
        // them back together. The product and its target were made before and stay.
        Require(history->Begin("link"), "Begin");
        QORDocument& part = NewDocument();
        part.IncreaseEditorMeter(1);  // as an application's editor holds what it shows
        Feature& source = AddFeature(part, "source");
        Require(source.SetLink("to", &target), "SetLink");
        Require(history->Undo(), "Undo");
        const std::string path = m_folder.Path(withAll ? "all.QORProduct" : "alone.QORProduct");
        // At this moment the undo has taken the link back, so the save finds no link into the
        // product that could be told of the new file.
        Require(QORDocumentServices::SaveAs(product, path, {}, withAll), "SaveAs");
        // From here on product and target must not be used. The redo gives back a link whose
        // target is not in session, and opening the file makes a new object for the same feature,
        // which is the one compared below.
        Require(QORDocumentServices::Remove(product), "Remove");
        Require(history->Redo(), "Redo");
        QORDocument* opened = nullptr;
        Require(QORDocumentServices::Open(path, opened), "Open");
        EXPECT_EQ(Follow(source, "to"), &GetFeature(*opened, "target"));
        history.reset();
        part.IncreaseEditorMeter(-1);
    }
}

/// How the part comes into the later session, and what happens before its links into two products of one name.
struct TwoOfOneName {
    const char* name;
    // In this order: the part is opened for reading only; the new product gets a file of the same
    // name in another folder; the link into the opened file is made before the one into the new
    // product; the earlier link is followed before either is made.
    bool readOnly, newProductSaved, linkIntoTheFileFirst, earlierLinkFollowedFirst;
};

/// A part saved with a link into a product that was new then names the product by its first name, and the product is
/// saved under that name in another folder. In a later session a new product takes the same name, and the product's
/// file is open: a link of the part into either leads to the one that it was given, whatever the order.
class LinksIntoTwoProductsOfOneName : public SessionTest, public testing::WithParamInterface<TwoOfOneName> {};

TEST_P(LinksIntoTwoProductsOfOneName, LeadWhereTheyWereGivenOrAreRefusedWithAReason)
{
    const TwoOfOneName& row = GetParam();
    {
        QORDocument& product = NewDocument("QORProduct");
        const std::string productName = product.StorageName().ToStdString();
        Feature& target = AddFeature(product, "target", 1);
        QORDocument& part = NewDocument();
        Require(AddFeature(part, "earlier").SetLink("to", &target), "SetLink");
        AddFeature(part, "intoTheNew");
        AddFeature(part, "intoTheFile");
        // Saved while the product still has no folder in its name, so the part's file holds that
        // bare name. Saving the product first would put its path there, and the two products could
        // not be confused.
        SaveAs(part, "parts/part.QORPart");
        SaveAs(product, "products/" + productName);
    }
    RestartSession();

    QORDocument& made = NewDocument("QORProduct");
    Feature& inTheNew = AddFeature(made, "new", 2);
    QORDocument& product = Open("products/" + made.StorageName().ToStdString());
    // The product is opened by its path while a new one has the same bare name. Were the new one
    // handed back here, both links below would have the same target.
    ASSERT_NE(&product, &made);
    if (row.newProductSaved)
        SaveAs(made, "new/" + made.StorageName().ToStdString());
    QORDocument* part = nullptr;
    Require(QORDocumentServices::Open(m_folder.Path("parts/part.QORPart"), part, row.readOnly), "Open");
    if (row.earlierLinkFollowedFirst)
        static_cast<void>(Follow(GetFeature(*part, "earlier"), "to"));  // found or not, it is looked for

    Feature& inTheFile = GetFeature(product, "target");
    const std::pair<const char*, Feature*> intoTheNew{"intoTheNew", &inTheNew}, intoTheFile{"intoTheFile", &inTheFile};
    // Each new link may be refused, but then something must have been reported since
    // ClearIncidents. If it is accepted, it must lead to its own target at once and not to the
    // other product of that name.
    for (const auto& [source, target] :
         row.linkIntoTheFileFirst ? std::array{intoTheFile, intoTheNew} : std::array{intoTheNew, intoTheFile}) {
        SCOPED_TRACE(source);
        ClearIncidents();
        const HRESULT result = GetFeature(*part, source).SetLink("to", target);
        if (FAILED(result))
            EXPECT_THAT(Reported(), testing::Not(testing::IsEmpty()));
        else
            EXPECT_EQ(Follow(GetFeature(*part, source), "to"), target);
    }
    // Followed after both new links were tried, so that neither of them may have drawn the earlier
    // link over to the new product.
    const Feature* earlier = Follow(GetFeature(*part, "earlier"), "to");
    EXPECT_TRUE(earlier == nullptr || earlier == &inTheFile);  // never into the new product, which it never named
}

// A choice of orders, five with the part read-only and five with it writable. The flags stand in
// the order of the fields: the last row is writable, saves the new product, makes the link into
// the file first and follows the earlier link before that. The names become test names, so they
// must differ and hold no spaces.
constexpr TwoOfOneName kTwoOfOneName[] = {
    {"ReadOnly", true, false, false, false},
    {"ReadOnlyIntoTheFileFirst", true, false, true, false},
    {"ReadOnlyNewSaved", true, true, false, false},
    {"ReadOnlyEarlierFollowed", true, false, false, true},
    {"ReadOnlyEarlierFollowedIntoTheFileFirst", true, false, true, true},
    {"Writable", false, false, false, false},
    {"WritableIntoTheFileFirst", false, false, true, false},
    {"WritableNewSaved", false, true, false, false},
    {"WritableEarlierFollowed", false, false, false, true},
    {"WritableNewSavedEarlierFollowedIntoTheFileFirst", false, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Orders, LinksIntoTwoProductsOfOneName, testing::ValuesIn(kTwoOfOneName),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnholt::test

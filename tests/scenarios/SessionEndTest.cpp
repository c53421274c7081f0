// What an application may still hold when its session ends: counted references, which keep their objects in memory,
// dead, until they are released, even while a later session works.

#include "support/RecordingSource.h"
#include "support/SessionTest.h"
#include "support/Tripwire.h"
#include "varnholt/base/reporting/QORIReporter.h"
#include "varnholt/document/notifications/DocumentNotifications.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/session/QORIDocLifeEvents.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkIterator.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

#include <map>
#include <string>
#include <vector>

using namespace varnholt::test;

namespace {

class SessionEnd : public SessionTest {
protected:
    /// The sources of the links that point at the feature and that its symbolic link knows.
    static int PointingSources(Feature& feature)
    {
        const auto walk = QORTyxLink::GetPointingSources(QORILinkableObject_var(&feature).Get(),
                                                         QORTyxFilterOnInverseLink::AllLinkTypesFilter);
        int count = 0;
        while (walk && walk->Next())
            ++count;
        return count;
    }

    /// Whether the document's link table still has a link of that id.
    static bool HasLink(QORDocument& document, unsigned id)
    {
        return !document.IsNull() && QORTyxLink::GetLinkWithoutSource(id, document) != nullptr;
    }
};

/// Calls `probe` at each removal of a document that the session announces, with the removed document.
class RemovalListener : public QOREventSubscriber {
public:
    template <class Probe>
    explicit RemovalListener(Probe probe)
    {
        const QORIDocLifeEvents_var events = QORSession::GetPtrSession();
        AddSubscription(
            events.Get(), events->EvtRemoveDocumentNotification(),
            [probe](auto, auto, QORNotification* notification, auto) {
                probe(*static_cast<QORDocumentNotification*>(notification)->GiveDocument());
            },
            QORIDocLifeEvents::ClassName());
    }
};

TEST_F(SessionEnd, LeavesWhatACallerCountsDeadInMemoryUntilItIsReleased)
{
    QORDocument& part = NewDocument();
    QORDocument& assembly = NewDocument();
    Feature& bolt = AddFeature(part, "bolt", 8);
    Feature& joint = AddFeature(assembly, "joint");
    Require(joint.SetLink("bolt", &bolt), "SetLink");
    AddData(assembly, "Notes", "tight");
    SaveAs(part, "part.QORPart");
    const std::string path = SaveAs(assembly, "assembly.QORPart");

    QORRef<QORSession> session = QORSession::GetPtrSession();
    QORIReporter_var reporter = session.Get();
    QORRef<QORDocument> document = &assembly;
    QORIUnload_var unload = &assembly;
    QORRef<DataContainer> container = DataContainer::Open(assembly, "Notes");
    QORRef<Feature> feature = &joint;
    QORRef<Feature> pointed = &bolt;
    ASSERT_TRUE(container);

    Require(Delete_Session(kSessionName), "Delete_Session");
    EXPECT_EQ(QORSession::GetPtrSession(), nullptr);
    for (const QORBaseUnknown* held :
         std::initializer_list<const QORBaseUnknown*>{session.Get(), reporter.Get(), document.Get(), unload.Get(),
                                                      container.Get(), feature.Get(), pointed.Get()})
        EXPECT_TRUE(held->IsNull()) << held->IsA();
    EXPECT_EQ(document->GetPrivateData(), nullptr);
    EXPECT_EQ(session->SessionToDocuments()->Size(), 0);
    EXPECT_EQ(reporter->ListReportedInfos()->Size(), 0);
    EXPECT_EQ(unload->Unload(), S_FALSE);
    EXPECT_TRUE(FAILED(feature->SetValue(3)));
    EXPECT_TRUE(FAILED(container->SetData(QORBinary(varnholt::AsOctets("loose")))));
    EXPECT_TRUE(FAILED(feature->SetLink("bolt", pointed.Get())));
    QORBaseUnknown_var target;
    EXPECT_TRUE(FAILED(feature->FollowLink("bolt", target)));
    EXPECT_FALSE(target);
    EXPECT_EQ(document->StorageName(), path);

    SetUp();
    QORDocument& again = Open("assembly.QORPart");
    EXPECT_EQ(again.storageName(), path);
    session = nullptr;
    reporter = nullptr;
    document = nullptr;
    unload = nullptr;
    container = nullptr;
    feature = nullptr;
    pointed = nullptr;

    EXPECT_EQ(GetData(again, "Notes"), "tight");
    const Feature* followed = Follow(GetFeature(again, "joint"), "bolt");
    ASSERT_NE(followed, nullptr);
    EXPECT_EQ(followed->GetValue(), 8);
    EXPECT_EQ(DocumentCount(), 2);
}

// As the session ends, the links of an assembly go when its features let go of them, before its link table does. A
// listener outside the documents hears the same as when they went with the link table: at the removal of the
// assembly, every link is there and bound; at that of each part, nothing of the assembly points at it any more.
TEST_F(SessionEnd, TellsAListenerTheSameOfTheLinksThatGoWithTheirAssembly)
{
    QORDocument& first = NewDocument();
    QORDocument& second = NewDocument();
    QORDocument& assembly = NewDocument("QORProduct");
    const std::map<const QORDocument*, std::string> names = {
        {&first, "first"}, {&second, "second"}, {&assembly, "assembly"}};
    std::vector<QORRef<Feature>> targets = {&AddFeature(first, "a"), &AddFeature(first, "b"), &AddFeature(second, "c")};
    Feature& user = AddFeature(assembly, "user");
    Feature& other = AddFeature(assembly, "other");
    Require(user.SetLink("a", targets[0].Get()), "SetLink");
    Require(user.SetLink("b", targets[1].Get()), "SetLink");
    Require(other.SetLink("c", targets[2].Get()), "SetLink");
    Require(other.SetLink("a", targets[1].Get()), "SetLink");  // a rerouted link, whose former target undo keeps
    Require(other.SetLink("a", targets[0].Get()), "SetLink");
    std::vector<unsigned> ids;
    for (const auto& [feature, attribute] : {std::pair{&user, "a"}, {&user, "b"}, {&other, "c"}, {&other, "a"}})
        ids.push_back(feature->GetLink(attribute)->GetId());

    std::vector<std::string> heard;
    RemovalListener listener([&](QORDocument& removed) {
        std::string line = names.at(&removed) + ":";
        for (const QORRef<Feature>& target : targets)
            line += ' ' + std::to_string(PointingSources(*target));
        line += " |";
        for (unsigned id : ids)
            line += HasLink(assembly, id) ? " link" : " none";
        heard.push_back(line);
    });
    Require(Delete_Session(kSessionName), "Delete_Session");

    EXPECT_THAT(heard,
                testing::ElementsAre("assembly: 2 1 1 | link link link link", "first: 0 0 0 | none none none none",
                                     "second: 0 0 0 | none none none none"));
}

// What a caller holds across the end, a feature of the assembly and the source of one of its links, is dead and
// answers as such; nothing of it points at the links that went.
TEST_F(SessionEnd, LeavesTheFeatureAndTheLinkSourceThatACallerHoldsWithoutTheirLinks)
{
    QORDocument& part = NewDocument();
    QORDocument& assembly = NewDocument("QORProduct");
    QORRef<Feature> bolt = &AddFeature(part, "bolt", 8);
    QORRef<Feature> joint = &AddFeature(assembly, "joint");
    Require(joint->SetLink("bolt", bolt.Get()), "SetLink");
    Require(joint->SetLink("nut", bolt.Get()), "SetLink");
    const QORRef<QORTyxLinkSource> source = joint->GetLink("bolt")->GetLinkInterface().GetSource();
    ASSERT_TRUE(source);

    Require(Delete_Session(kSessionName), "Delete_Session");
    EXPECT_EQ(static_cast<varnholt::host::FeatureLink&>(*source).GetLink(), nullptr);
    EXPECT_TRUE(FAILED(static_cast<varnholt::host::FeatureLink&>(*source).Synchronize()));
    EXPECT_EQ(joint->GetLink("bolt"), nullptr);
    EXPECT_EQ(joint->GetLink("nut"), nullptr);
    QORBaseUnknown_var target;
    EXPECT_TRUE(FAILED(joint->FollowLink("bolt", target)));
    EXPECT_TRUE(bolt->IsNull());
}

// The links of assemblies that go with their features leave the retrieve-all: one that a part asks for as it goes,
// after them, reaches none of them.
TEST_F(SessionEnd, LeavesNoLinkOfTheAssembliesThatWentInTheRetrieveAll)
{
    QORDocument& part = NewDocument();
    Feature& bolt = AddFeature(part, "bolt");
    Feature& nut = AddFeature(part, "nut");
    for (const char* name : {"first", "second"}) {
        Feature& joint = AddFeature(NewDocument("QORProduct"), name);
        Require(joint.SetLink("bolt", &bolt), "SetLink");
        Require(joint.SetLink("nut", &nut), "SetLink");
    }
    HRESULT retrieved = E_UNEXPECTED;
    AddTripwire(part, [&] {
        retrieved = QORTyxLinkProtectedServices::OldRetrieveAllTargets(
            QORTyxLinkProtectedServices::RetrieveAllScope::OrdinaryLinks);
    });
    Require(Delete_Session(kSessionName), "Delete_Session");
    EXPECT_EQ(retrieved, S_OK);
}

// A document that another points at keeps its links until its link table goes: the other document's source, which
// hears that its target leaves while the assembly's symbolic links go, still finds the assembly's links, unloaded.
TEST_F(SessionEnd, KeepsTheLinksOfADocumentThatAnotherPointsAtUntilItsLinkTableGoes)
{
    QORDocument& part = NewDocument();
    QORDocument& assembly = NewDocument("QORProduct");
    Feature& bolt = AddFeature(part, "bolt");
    Feature& back = AddFeature(part, "back");
    Feature& joint = AddFeature(assembly, "joint");
    Require(joint.SetLink("bolt", &bolt), "SetLink");
    const unsigned id = joint.GetLink("bolt")->GetId();
    RecordingSource pointingBack(back, "joint");
    Require(QORTyxLink::CreateLink(QORILinkableObject_var(&joint).Get(), pointingBack), "CreateLink");
    pointingBack.TakeNotices();

    std::vector<std::string> found;
    const auto look = [&] {
        QORTyxLink* const link = HasLink(assembly, id) ? QORTyxLink::GetLinkWithoutSource(id, assembly) : nullptr;
        found.push_back(!link ? "none" : link->GetLinkInterface().GetSource() ? "loaded" : "unloaded");
    };
    pointingBack.onUnload = look;
    pointingBack.onUnavailable = look;
    Require(Delete_Session(kSessionName), "Delete_Session");

    // It hears first that its target leaves, then that its own document goes.
    EXPECT_THAT(pointingBack.TakeNotices(), testing::ElementsAre("unload", "unavailable"));
    EXPECT_THAT(found, testing::ElementsAre("unloaded", "none"));
}

// A container of the application that its document removes after the features still finds their links in the link
// table, unloaded: a link that its source let go of stays there until the link table goes.
TEST_F(SessionEnd, LeavesTheLinksOfTheFeaturesToAContainerOfTheApplicationRemovedAfterThem)
{
    QORDocument& part = NewDocument();
    QORDocument& assembly = NewDocument("QORProduct");
    Feature& bolt = AddFeature(part, "bolt");
    Feature& joint = AddFeature(assembly, "joint");
    Require(joint.SetLink("bolt", &bolt), "SetLink");
    Require(joint.SetLink("nut", &bolt), "SetLink");
    const std::vector<unsigned> ids = {joint.GetLink("bolt")->GetId(), joint.GetLink("nut")->GetId()};
    std::vector<std::string> found;
    const auto look = [&] {
        std::string line;
        for (unsigned id : ids) {
            QORTyxLink* const link = HasLink(assembly, id) ? QORTyxLink::GetLinkWithoutSource(id, assembly) : nullptr;
            line += !link ? " none" : link->GetLinkInterface().GetSource() ? " loaded" : " unloaded";
        }
        found.push_back(line);
    };
    AddTripwire(assembly, look);
    Require(Delete_Session(kSessionName), "Delete_Session");

    EXPECT_THAT(found, testing::ElementsAre(" unloaded unloaded"));
}

// Unsaved work does not hold a document back from the end, nor change what the end tells: a part and an assembly that
// changed since their save, or were never saved, go as saved ones do, in the same order and with their links, and the
// end writes nothing. The next session finds each file as it was saved.
TEST_F(SessionEnd, EndsTheDocumentsWithUnsavedWorkAsTheSavedOnesAndWritesNone)
{
    enum class State { Saved, ChangedSinceItsSave, NeverSaved };
    constexpr State kStates[] = {State::Saved, State::ChangedSinceItsSave, State::NeverSaved};
    for (const State partState : kStates) {
        for (const State assemblyState : kStates) {
            SCOPED_TRACE(testing::Message()
                         << "part " << static_cast<int>(partState) << ", assembly " << static_cast<int>(assemblyState));
            RestartSession();
            const std::string files =
                std::to_string(static_cast<int>(partState)) + "-" + std::to_string(static_cast<int>(assemblyState));
            const std::string partFile = "part" + files + ".QORPart";
            const std::string assemblyFile = "assembly" + files + ".QORPart";
            QORDocument& part = NewDocument();
            QORDocument& assembly = NewDocument("QORProduct");
            const std::map<const QORDocument*, std::string> names = {{&part, "part"}, {&assembly, "assembly"}};
            const QORRef<Feature> bolt = &AddFeature(part, "bolt", 7);
            Feature& joint = AddFeature(assembly, "joint", 1);
            Require(joint.SetLink("bolt", bolt.Get()), "SetLink");
            const unsigned id = joint.GetLink("bolt")->GetId();
            if (partState != State::NeverSaved)
                SaveAs(part, partFile);
            if (assemblyState != State::NeverSaved)
                SaveAs(assembly, assemblyFile);
            if (partState == State::ChangedSinceItsSave)
                Require(bolt->SetValue(8), "SetValue");
            if (assemblyState == State::ChangedSinceItsSave) {
                Require(joint.SetValue(2), "SetValue");
                Require(joint.SetLink("nut", bolt.Get()), "SetLink");
            }

            std::vector<std::string> heard;
            RemovalListener listener([&](QORDocument& removed) {
                heard.push_back(names.at(&removed) + ": " + std::to_string(PointingSources(*bolt))
                                + (HasLink(assembly, id) ? " link" : " none"));
            });
            Require(Delete_Session(kSessionName), "Delete_Session");
            const std::string pointingAtFirst = assemblyState == State::ChangedSinceItsSave ? "2" : "1";
            EXPECT_THAT(heard, testing::ElementsAre("assembly: " + pointingAtFirst + " link", "part: 0 none"));
            EXPECT_TRUE(bolt->IsNull());

            SetUp();
            if (assemblyState != State::NeverSaved) {
                QORDocument& again = Open(assemblyFile);
                const Feature& saved = GetFeature(again, "joint");
                EXPECT_EQ(saved.GetValue(), 1);
                EXPECT_EQ(saved.GetLink("nut"), nullptr);
                const Feature* followed = Follow(saved, "bolt");
                EXPECT_EQ(followed ? followed->GetValue() : -1, partState == State::NeverSaved ? -1 : 7);
            }
            if (partState != State::NeverSaved) {
                EXPECT_EQ(GetFeature(Open(partFile), "bolt").GetValue(), 7);
            }
        }
    }
}

// The symbolic links of the objects of a document that went earlier in the end are found no more by their objects,
// which the caller still holds; those of a document still there are, and a symbolic link made meanwhile is too.
TEST_F(SessionEnd, FindsBySymbolicLinkOnlyTheObjectsOfTheDocumentsThatAreStillThere)
{
    QORDocument& first = NewDocument();
    QORDocument& second = NewDocument();
    QORDocument& assembly = NewDocument("QORProduct");
    const std::vector<QORRef<Feature>> targets = {&AddFeature(first, "a"), &AddFeature(first, "b"),
                                                  &AddFeature(second, "c"), &AddFeature(second, "d")};
    Feature& user = AddFeature(assembly, "user");
    for (const auto& [name, target] : {std::pair{"a", std::size_t{0}}, {"b", 1}, {"c", 2}})
        Require(user.SetLink(name, targets[target].Get()), "SetLink");
    const auto found = [&] {
        std::string line;
        for (const QORRef<Feature>& target : targets) {
            const QORSymbolicLink* const link = QORSymbolicLink::Locate(target.Get());
            line += !link ? " none" : link->GetPointedObject().Get() == target->GetImpl() ? " found" : " other";
        }
        return line;
    };
    std::vector<std::string> heard;
    const auto look = [&](const char* when) {
        heard.push_back(when + found());
        QORSymbolicLink* const made = QORSymbolicLink::create(targets[3].Get());
        heard.push_back(std::string("made") + (made ? found() : " nothing"));
    };
    AddTripwire(first, [&] { look("first"); });
    AddTripwire(second, [&] { look("second"); });
    EXPECT_EQ(found(), " found found found none");
    Require(Delete_Session(kSessionName), "Delete_Session");

    EXPECT_THAT(heard, testing::ElementsAre("first found found found none", "made found found found found",
                                            "second none none found found", "made none none found found"));
}

// A session that ends within a command, while a caller holds the solvers, symbols and symbolic links of links made in
// it, of links into a part and of those of a drawing that left before: each stays in memory, dead and unbound, while a
// second session opens the same files and makes links of its own, and goes when the caller lets go of it.
TEST_F(SessionEnd, LeavesTheLinkObjectsThatACallerHoldsUnboundWhileTheNextSessionLinksAgain)
{
    QORDocument& part = NewDocument();
    Feature& bolt = AddFeature(part, "bolt", 8);
    Feature& nut = AddFeature(part, "nut", 9);
    SaveAs(part, "part.QORPart");
    QORDocument& drawing = NewDocument("QORDrawing");
    Require(AddFeature(drawing, "view").SetLink("shows", &nut), "SetLink");
    SaveAs(drawing, "plan.QORDrawing");
    QORDocument& assembly = NewDocument("QORProduct");
    assembly.IncreaseEditorMeter(1);  // as an application's editor holds what it shows
    Feature& joint = AddFeature(assembly, "joint");
    Require(joint.SetLink("bolt", &bolt), "SetLink");
    SaveAs(assembly, "assembly.QORProduct");

    struct Held {
        QORLinkSolver_var solver;
        QORRef<QORSymbolProperty> symbol;
        QORRef<QORSymbolicLink> link;
    };
    std::vector<Held> held;
    const auto hold = [&](const Feature& feature, const char* attribute) {
        const QORTyxLink* link = feature.GetLink(attribute);
        ASSERT_NE(link, nullptr) << attribute;
        const QORTyxLinkInterface& inside = link->GetLinkInterface();
        held.push_back({inside.GetSolver(), inside.GetSymbol(), inside.GetSolver()->GetSymbolicLink()});
        ASSERT_TRUE(held.back().solver && held.back().symbol && held.back().link) << attribute;
    };
    hold(GetFeature(drawing, "view"), "shows");
    Require(QORDocumentServices::Remove(drawing), "Remove");
    hold(joint, "bolt");
    varnholt::host::History history;
    Require(history.Begin("link"), "Begin");
    Require(joint.SetLink("nut", &nut), "SetLink");
    Require(joint.SetLink("bolt", &nut), "SetLink");
    hold(joint, "nut");
    hold(joint, "bolt");
    const QORRef<Feature> heldJoint = &joint;

    Require(Delete_Session(kSessionName), "Delete_Session");
    for (const Held& each : held) {
        EXPECT_NE(each.solver->GetStatus(), QORLinkSolver::Status::Bound);
        EXPECT_TRUE(each.symbol->IsNull());
    }
    QORBaseUnknown_var target;
    EXPECT_TRUE(FAILED(heldJoint->FollowLink("bolt", target)));
    EXPECT_EQ(history.Undo(), E_ACCESSDENIED);

    SetUp();
    QORDocument& again = Open("assembly.QORProduct");
    Feature& newJoint = GetFeature(again, "joint");
    EXPECT_EQ(newJoint.GetLink("nut"), nullptr) << "made after the last save";
    Feature* followed = Follow(newJoint, "bolt");
    ASSERT_NE(followed, nullptr);
    EXPECT_EQ(followed->GetAlias(), "bolt");
    Require(newJoint.SetLink("nut", &GetFeature(*followed->GetDocument(), "nut")), "SetLink");
    for (const Held& each : held)
        EXPECT_NE(each.solver->GetStatus(), QORLinkSolver::Status::Bound);
    held.clear();
    EXPECT_EQ(Follow(GetFeature(Open("plan.QORDrawing"), "view"), "shows"), Follow(newJoint, "nut"));
    ASSERT_NE(Follow(newJoint, "nut"), nullptr);
    EXPECT_EQ(Follow(newJoint, "nut")->GetValue(), 9);
}

}  // namespace

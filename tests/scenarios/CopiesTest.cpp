// Two files of one document: one saved under a new name from the other, or copied beside it. Each file opens as its
// own document, links saved to either reach that file, and both live in one session without taking each other's place.

#include "support/SessionTest.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOriginal = "a/plate.QORPart";
constexpr const char* kCopy = "b/plate.QORPart";

/// How the second file of the part came to be.
struct Making {
    const char* what;
    std::function<void(const TemporaryFolder&)> make;
};

class Copies : public SessionTest {
protected:
    /// The part with "hole" 1 in kOriginal and "hole" 2 in kCopy, one identity in both; then a new session.
    void MakeTwoFiles(const Making& making)
    {
        RestartSession();
        for (const char* earlier : {"a", "b", "set.QORProduct"})
            fs::remove_all(m_folder.Path(earlier));
        QORDocument& part = NewDocument();
        AddFeature(part, "hole", 1);
        SaveAs(part, kOriginal);
        making.make(m_folder);
        RestartSession();
    }

    /// A new assembly whose feature "joint" links as "first" to the original's hole and as "second" to the copy's.
    Feature& JoinBoth(QORDocument& original, QORDocument& copy)
    {
        Feature& joint = AddFeature(NewDocument("QORProduct"), "joint");
        Require(joint.SetLink("first", &GetFeature(original, "hole")), "SetLink");
        Require(joint.SetLink("second", &GetFeature(copy, "hole")), "SetLink");
        return joint;
    }

    static std::vector<Making> Makings()
    {
        return {
            {"saved under a new name",
             [](const TemporaryFolder& folder) {
                 QORDocument* part = nullptr;
                 Require(QORDocumentServices::Open(folder.Path(kOriginal), part), "Open");
                 Require(GetFeature(*part, "hole").SetValue(2), "SetValue");
                 fs::create_directories(folder.Path("b"));
                 Require(QORDocumentServices::SaveAs(*part, folder.Path(kCopy)), "SaveAs");
             }},
            {"copied on disk, then changed",
             [](const TemporaryFolder& folder) {
                 fs::create_directories(folder.Path("b"));
                 fs::copy_file(folder.Path(kOriginal), folder.Path(kCopy));
                 QORDocument* part = nullptr;
                 Require(QORDocumentServices::Open(folder.Path(kCopy), part), "Open");
                 Require(GetFeature(*part, "hole").SetValue(2), "SetValue");
                 Require(QORDocumentServices::Save(*part), "Save");
             }},
        };
    }

    static double HoleOf(QORDocument& document) { return GetFeature(document, "hole").GetValue(); }

    /// An assembly whose joint points at the hole of the file `target`, saved beside the part's folders.
    void SaveAssemblyPointingAt(const char* target)
    {
        QORDocument& part = Open(target);
        QORDocument& assembly = NewDocument("QORProduct");
        Require(AddFeature(assembly, "joint").SetLink("hole", &GetFeature(part, "hole")), "SetLink");
        SaveAs(assembly, "set.QORProduct");
    }

    /// The frame's feature "f" links as "a0" and "a1" to the hole of the pin in "m", which links "back" to it when
    /// asked; both are saved, and in a new session the pin's folder is "n".
    void SaveAFrameIntoAPinWhoseFolderMoves(bool back)
    {
        RestartSession();
        for (const char* earlier : {"m", "n", "frame.QORPart", "frame2.QORPart"})
            fs::remove_all(m_folder.Path(earlier));
        {
            QORDocument& pin = NewDocument();
            Feature& hole = AddFeature(pin, "hole", 1);
            SaveAs(pin, "m/pin.QORPart");
            Feature& f = AddFeature(NewDocument(), "f", 5);
            Require(f.SetLink("a0", &hole), "SetLink");
            Require(f.SetLink("a1", &hole), "SetLink");
            if (back)
                Require(hole.SetLink("back", &f), "SetLink");
            SaveAs(*f.GetDocument(), "frame.QORPart");
            Require(QORDocumentServices::Save(pin), "Save");
        }
        RestartSession();
        fs::rename(m_folder.Path("m"), m_folder.Path("n"));
    }

    /// Where `reached` lies in the test's folder, or "nowhere".
    std::string WhereInTheFolder(Feature* reached) const
    {
        return reached ? fs::path(reached->GetDocument()->StorageName().ToStdString())
                             .lexically_relative(m_folder.Path(""))
                             .generic_string()
                       : std::string("nowhere");
    }
};

TEST_F(Copies, EachFileOpensAsItsOwnDocument)
{
    for (const Making& making : Makings()) {
        for (const bool copyFirst : {false, true}) {
            SCOPED_TRACE(std::string(making.what) + (copyFirst ? ", the copy opened first" : ""));
            MakeTwoFiles(making);
            const char* first = copyFirst ? kCopy : kOriginal;
            const char* second = copyFirst ? kOriginal : kCopy;
            QORDocument* one = nullptr;
            QORDocument* other = nullptr;
            EXPECT_EQ(QORDocumentServices::Open(m_folder.Path(first), one), S_OK);
            EXPECT_EQ(QORDocumentServices::Open(m_folder.Path(second), other), S_OK);
            ASSERT_NE(one, nullptr);
            ASSERT_NE(other, nullptr);
            EXPECT_NE(one, other);
            EXPECT_EQ(one->StorageName().ToStdString(), m_folder.Path(first));
            EXPECT_EQ(other->StorageName().ToStdString(), m_folder.Path(second));
            EXPECT_EQ(HoleOf(*one), copyFirst ? 2 : 1);
            EXPECT_EQ(HoleOf(*other), copyFirst ? 1 : 2);
            EXPECT_EQ(DocumentCount(), 2);

            // Again, each open finds its own document in session.
            QORDocument* again = nullptr;
            EXPECT_EQ(QORDocumentServices::Open(m_folder.Path(second), again), S_FALSE);
            EXPECT_EQ(again, other);
            EXPECT_EQ(QORDocumentServices::Open(m_folder.Path(first), again), S_FALSE);
            EXPECT_EQ(again, one);
        }
    }
}

TEST_F(Copies, ALinkReachesTheFileItWasSavedToWhileTheOtherIsInSession)
{
    for (const Making& making : Makings()) {
        for (const char* target : {kOriginal, kCopy}) {
            SCOPED_TRACE(std::string(making.what) + ", the link to " + target);
            MakeTwoFiles(making);
            SaveAssemblyPointingAt(target);
            const char* other = target == kOriginal ? kCopy : kOriginal;
            for (const bool otherFirst : {true, false}) {
                SCOPED_TRACE(otherFirst ? "the other file opened first" : "the other file opened after");
                RestartSession();
                if (otherFirst)
                    Open(other);
                QORDocument& assembly = Open("set.QORProduct");
                if (!otherFirst)
                    Open(other);
                QORBaseUnknown_var reached;
                EXPECT_EQ(GetFeature(assembly, "joint").FollowLink("hole", reached), S_OK);
                Feature* hole = QORSysDynamicCast<Feature>(reached.Get());
                ASSERT_NE(hole, nullptr);
                EXPECT_EQ(hole->GetDocument()->StorageName().ToStdString(), m_folder.Path(target));
                EXPECT_EQ(hole->GetValue(), target == kCopy ? 2 : 1);
            }
        }
    }
}

/// An assembly points at both files while both are in session; a save of all writes each file with its own values,
/// and either document can go while the other stays.
TEST_F(Copies, BothLiveInOneSessionAndKeepTheirOwnWork)
{
    for (const Making& making : Makings()) {
        SCOPED_TRACE(making.what);
        MakeTwoFiles(making);
        QORDocument& original = Open(kOriginal);
        QORDocument& copy = Open(kCopy);
        Feature& joint = JoinBoth(original, copy);
        QORDocument& assembly = *joint.GetDocument();
        EXPECT_EQ(Follow(joint, "first"), &GetFeature(original, "hole"));
        EXPECT_EQ(Follow(joint, "second"), &GetFeature(copy, "hole"));

        Require(GetFeature(original, "hole").SetValue(10), "SetValue");
        Require(GetFeature(copy, "hole").SetValue(20), "SetValue");
        Require(QORDocumentServices::SaveAs(assembly, m_folder.Path("set.QORProduct"), "", true), "SaveAs all");
        EXPECT_FALSE(original.Dirty());
        EXPECT_FALSE(copy.Dirty());

        // Either goes alone, and the other stays what its file's open finds.
        for (const char* removed : {kOriginal, kCopy}) {
            SCOPED_TRACE(std::string("the removal of ") + removed);
            const char* kept = removed == kOriginal ? kCopy : kOriginal;
            RestartSession();
            QORDocument& going = Open(removed);
            QORDocument& staying = Open(kept);
            Require(QORDocumentServices::Remove(going), "Remove");
            EXPECT_EQ(DocumentCount(), 1);
            QORDocument* found = nullptr;
            EXPECT_EQ(QORDocumentServices::Open(m_folder.Path(kept), found), S_FALSE);
            EXPECT_EQ(found, &staying);
            EXPECT_EQ(QORDocumentServices::Open(m_folder.Path(removed), found), S_OK);
            ASSERT_NE(found, nullptr);
            EXPECT_NE(found, &staying);
            EXPECT_EQ(HoleOf(*found), removed == kOriginal ? 10 : 20);
        }

        // In a new session the link to the original opens it. (Links of one document into two files of one identity
        // and one name share one pointed document, which the session seeks by that name and identity.)
        RestartSession();
        Feature* hole = Follow(GetFeature(Open("set.QORProduct"), "joint"), "first");
        ASSERT_NE(hole, nullptr);
        EXPECT_EQ(hole->GetDocument()->StorageName().ToStdString(), m_folder.Path(kOriginal));
        EXPECT_EQ(hole->GetValue(), 10);
    }
}

/// An assembly points at both files; then one of the two folders moves away between sessions. After a reopen the link
/// into the file that stayed still reaches it, whichever link is followed first, and the link into the moved one then
/// reaches the same document, which has the name and identity of its file.
TEST_F(Copies, ALinkIntoTheFileThatStayedReachesItWhenTheOtherFileMovedAway)
{
    for (const Making& making : Makings()) {
        for (const char* moved : {"a", "b"}) {
            for (const bool otherFirst : {false, true}) {
                SCOPED_TRACE(std::string(making.what) + ", " + moved + " moved away"
                             + (otherFirst ? ", the link into it followed first" : ""));
                MakeTwoFiles(making);
                fs::remove_all(m_folder.Path("elsewhere"));
                QORDocument& original = Open(kOriginal);  // first: the two files share a name and an identity
                QORDocument& copy = Open(kCopy);
                SaveAs(*JoinBoth(original, copy).GetDocument(), "set.QORProduct");
                RestartSession();
                fs::create_directories(m_folder.Path("elsewhere"));
                fs::rename(m_folder.Path(moved), m_folder.Path(std::string("elsewhere/") + moved));

                const bool originalStayed = std::string(moved) == "b";
                const char* stayedLink = originalStayed ? "first" : "second";
                const char* movedLink = originalStayed ? "second" : "first";
                Feature& opened = GetFeature(Open("set.QORProduct"), "joint");
                if (otherFirst) {
                    EXPECT_EQ(Follow(opened, movedLink), nullptr)
                        << "its file is gone, and the other is not in session";
                }
                Feature* hole = Follow(opened, stayedLink);
                EXPECT_NE(hole, nullptr);
                if (!hole)
                    continue;
                EXPECT_EQ(hole->GetDocument()->StorageName().ToStdString(),
                          m_folder.Path(originalStayed ? kOriginal : kCopy));
                EXPECT_EQ(hole->GetValue(), originalStayed ? 1 : 2);
                EXPECT_EQ(Follow(opened, movedLink), hole) << "the session finds the file of its name and identity";
            }
        }
    }
}

/// A frame's feature links twice, as "a0" and "a1", to the hole of a pin, whose folder moves between sessions; the
/// pin, opened from its new place, is the document of the name and identity of the links' file. Once one link reaches
/// it, by a follow or by a link made into it, the frame's links into that file share it: both lead there, after an
/// undo or a redo too, and whatever save writes the frame, alone, with all, from the pin or under a new name, it
/// writes both as leading there. A frame opened read-only is not written, and both stay as its file holds them.
TEST_F(Copies, TheLinksOfADocumentIntoAMovedFileLeadTogetherToTheDocumentOfItsNameAndIdentity)
{
    enum class Binding { Followed, Made, FollowedThenMade, MadeThenFollowed, GivenBack };
    enum class Between { Nothing, Undone, Redone };
    enum class Saving { Alone, WithAll, WithAllFromThePin, UnderANewName, ReadOnly };
    const std::pair<Binding, const char*> bindings[] = {
        {Binding::Followed, "a follow of a1"},
        {Binding::Made, "a1 made into the pin"},
        {Binding::FollowedThenMade, "a follow of a1, then a0 made into the pin"},
        {Binding::MadeThenFollowed, "a0 made into the pin, then a follow of a1"},
        {Binding::GivenBack, "a1 given back by an undo"}};
    const std::pair<Between, const char*> betweens[] = {
        {Between::Nothing, ""}, {Between::Undone, ", undone"}, {Between::Redone, ", undone and redone"}};
    const std::pair<Saving, const char*> savings[] = {{Saving::Alone, ", saved"},
                                                      {Saving::WithAll, ", saved with all"},
                                                      {Saving::WithAllFromThePin, ", saved with all from the pin"},
                                                      {Saving::UnderANewName, ", saved under a new name"},
                                                      {Saving::ReadOnly, ", read-only"}};
    for (const auto& [binding, bound] : bindings) {
        for (const auto& [between, played] : betweens) {
            for (const auto& [saving, saved] : savings) {
                SCOPED_TRACE(std::string(bound) + played + saved);
                SaveAFrameIntoAPinWhoseFolderMoves(true);

                // The pin is saved from its new place, which a follow then finds in session.
                QORDocument& pin = Open("n/pin.QORPart");
                Feature& hole = GetFeature(pin, "hole");
                Require(hole.SetValue(2), "SetValue");
                Require(QORDocumentServices::Save(pin), "Save");
                QORDocument* frame = nullptr;
                Require(QORDocumentServices::Open(m_folder.Path("frame.QORPart"), frame, saving == Saving::ReadOnly),
                        "Open");
                Feature& f = GetFeature(*frame, "f");
                host::History history;
                Require(history.Begin("change"), "Begin");
                Require(f.SetValue(7), "SetValue");
                switch (binding) {
                case Binding::Followed:
                    EXPECT_EQ(Follow(f, "a1"), &hole);
                    break;
                case Binding::Made:
                    Require(f.SetLink("a1", &hole), "SetLink");
                    break;
                case Binding::FollowedThenMade:
                    EXPECT_EQ(Follow(f, "a1"), &hole);
                    Require(f.SetLink("a0", &hole), "SetLink");
                    break;
                case Binding::MadeThenFollowed:
                    Require(f.SetLink("a0", &hole), "SetLink");
                    EXPECT_EQ(Follow(f, "a1"), &hole);
                    break;
                case Binding::GivenBack:
                    Require(f.SetLink("a1", &AddFeature(*frame, "g")), "SetLink");
                    EXPECT_EQ(history.Undo(), S_OK);
                    Require(history.Begin("change"), "Begin");
                    Require(f.SetValue(8), "SetValue");
                    break;
                }
                if (between != Between::Nothing) {
                    EXPECT_EQ(history.Undo(), S_OK);
                }
                if (between == Between::Redone) {
                    EXPECT_EQ(history.Redo(), S_OK);
                }
                const std::string reached = WhereInTheFolder(Follow(f, "a1"));
                EXPECT_EQ(reached, "n/pin.QORPart") << "in session";
                EXPECT_EQ(WhereInTheFolder(Follow(f, "a0")), reached) << "in session";

                const auto before = fs::last_write_time(m_folder.Path("frame.QORPart"));
                std::string file = "frame.QORPart";
                HRESULT result = S_OK;
                switch (saving) {
                case Saving::Alone:
                case Saving::ReadOnly:
                    result = QORDocumentServices::Save(*frame);
                    break;
                case Saving::WithAll:
                    result = QORDocumentServices::Save(*frame, true);
                    break;
                case Saving::WithAllFromThePin:
                    result = QORDocumentServices::Save(pin, true);
                    break;
                case Saving::UnderANewName:
                    file = "frame2.QORPart";
                    result = QORDocumentServices::SaveAs(*frame, m_folder.Path(file));
                    break;
                }
                // A save that finds the frame as its file holds it may leave the file as it was.
                const bool written =
                    file != "frame.QORPart" ? result == S_OK : fs::last_write_time(m_folder.Path(file)) != before;
                if (saving == Saving::ReadOnly) {
                    EXPECT_FALSE(written);
                } else {
                    EXPECT_TRUE(SUCCEEDED(result)) << result;
                }

                RestartSession();
                Feature& read = GetFeature(Open(file), "f");
                const std::string leads = WhereInTheFolder(Follow(read, "a1"));
                EXPECT_EQ(WhereInTheFolder(Follow(read, "a0")), leads) << "after a reopen";
                EXPECT_EQ(leads, written ? reached : "nowhere") << "after a reopen";
            }
        }
    }
}

/// A frame's feature links twice, as "a0" and "a1", to the hole of a pin, whose folder moves between sessions: the
/// pin's file is nowhere but in its new place, where it opens. The links find the pin there as soon as it is in
/// session, whatever came before: opened before the frame or after it, saved from its new place or not, asked for the
/// complete name of its hole or not, linking back to the frame or not; and whether a follow reaches it, or a follow
/// of the link that an undo gave back, or a link made into it. The frame then counts as changed, so that its save,
/// alone or with all, writes both links as leading there; a read-only frame, which no save may write, stays as its
/// file holds it, and its save answers S_FALSE unless a link was made in it.
TEST_F(Copies, ALinkWhoseFileMovedFindsTheDocumentOfItsNameAndIdentityInSessionAndItsDocumentCountsAsChanged)
{
    enum class Reach { Followed, GivenBack, Made };
    enum class Saving { Alone, WithAll, ReadOnly };
    const std::pair<Reach, const char*> reaches[] = {
        {Reach::Followed, "a follow"}, {Reach::GivenBack, "a follow after an undo"}, {Reach::Made, "a link made"}};
    const std::pair<Saving, const char*> savings[] = {
        {Saving::Alone, ", saved"}, {Saving::WithAll, ", saved with all"}, {Saving::ReadOnly, ", read-only"}};
    // Each order: the pin opened first or after the frame, saved in this session, asked for a complete name, linking
    // back to the frame.
    for (int order = 0; order < 16; ++order) {
        const bool pinFirst = (order & 1) != 0, pinSaved = (order & 2) != 0, named = (order & 4) != 0,
                   back = (order & 8) != 0;
        for (const auto& [reach, reached] : reaches) {
            for (const auto& [saving, saved] : savings) {
                SCOPED_TRACE(std::string(pinFirst ? "pin first" : "frame first") + (pinSaved ? ", pin saved" : "")
                             + (named ? ", complete name asked" : "") + (back ? ", pin links back" : "") + ", "
                             + reached + saved);
                SaveAFrameIntoAPinWhoseFolderMoves(back);

                QORDocument* pin = nullptr;
                const auto openThePin = [&] {
                    pin = &Open("n/pin.QORPart");
                    if (pinSaved) {
                        Require(GetFeature(*pin, "hole").SetValue(2), "SetValue");
                        Require(QORDocumentServices::Save(*pin), "Save");
                    }
                    if (named) {
                        const QORILinkableObject_var linkable(&GetFeature(*pin, "hole"));
                        ASSERT_FALSE(linkable->GetName_B(QORNameKind::Complete).empty());
                    }
                };
                if (pinFirst)
                    openThePin();
                QORDocument* frame = nullptr;
                Require(QORDocumentServices::Open(m_folder.Path("frame.QORPart"), frame, saving == Saving::ReadOnly),
                        "Open");
                if (!pinFirst)
                    openThePin();
                Feature& hole = GetFeature(*pin, "hole");
                Feature& f = GetFeature(*frame, "f");
                host::History history;
                switch (reach) {
                case Reach::Followed:
                    break;
                case Reach::GivenBack:
                    Require(history.Begin("change"), "Begin");
                    Require(f.SetLink("a1", &AddFeature(*frame, "g")), "SetLink");
                    ASSERT_EQ(history.Undo(), S_OK);
                    break;
                case Reach::Made:
                    Require(history.Begin("change"), "Begin");
                    Require(f.SetLink("a1", &hole), "SetLink");
                    break;
                }
                EXPECT_EQ(Follow(f, "a1"), &hole) << "in session";
                EXPECT_EQ(Follow(f, "a0"), &hole) << "in session";

                const auto before = fs::last_write_time(m_folder.Path("frame.QORPart"));
                const HRESULT result = QORDocumentServices::Save(*frame, saving == Saving::WithAll);
                const bool written = fs::last_write_time(m_folder.Path("frame.QORPart")) != before;
                if (saving != Saving::ReadOnly) {
                    EXPECT_EQ(result, S_OK);
                    EXPECT_TRUE(written);
                } else {
                    EXPECT_EQ(result, reach == Reach::Made ? E_FAIL : S_FALSE);
                    EXPECT_FALSE(written);
                }
                RestartSession();
                Feature& read = GetFeature(Open("frame.QORPart"), "f");
                const std::string leads = written ? "n/pin.QORPart" : "nowhere";
                EXPECT_EQ(WhereInTheFolder(Follow(read, "a1")), leads) << "after a reopen";
                EXPECT_EQ(WhereInTheFolder(Follow(read, "a0")), leads) << "after a reopen";
            }
        }
    }
}

/// The frame's links find the pin from its new folder, at the frame's open or by a follow; then the pin leaves the
/// session or takes another name. A link found at the open alone was never followed, so the frame does not point at
/// the pin: it stays when the pin goes, even while it is locked, and its links lead to the pin's file again. A followed
/// one points at it: the frame goes with the pin, and a locked frame keeps both in session. Under another name, the
/// pin is where the links lead, and the frame's save names it there.
TEST_F(Copies, TheLinksOfADocumentFollowTheDocumentOfItsNameAndIdentityOutOfTheSessionOrIntoAnotherName)
{
    enum class Then { Removed, RemovedWhileTheFrameIsLocked, SavedUnderAnotherName };
    const std::pair<Then, const char*> thens[] = {
        {Then::Removed, ", the pin removed"},
        {Then::RemovedWhileTheFrameIsLocked, ", the pin removed, the frame locked"},
        {Then::SavedUnderAnotherName, ", the pin saved under another name"}};
    for (const bool followed : {false, true}) {
        for (const auto& [then, what] : thens) {
            SCOPED_TRACE(std::string(followed ? "followed" : "found at the open") + what);
            SaveAFrameIntoAPinWhoseFolderMoves(false);
            fs::remove_all(m_folder.Path("o"));
            QORDocument& pin = Open("n/pin.QORPart");
            const QORRef<QORDocument> heldPin(&pin);  // for the checks, once it goes
            QORDocument& frame = Open("frame.QORPart");
            const QORRef<QORDocument> heldFrame(&frame);
            EXPECT_TRUE(frame.Dirty()) << "its links lead elsewhere than its file names";
            if (followed) {
                EXPECT_EQ(Follow(GetFeature(frame, "f"), "a1"), &GetFeature(pin, "hole"));
            }

            std::string leads = "n/pin.QORPart";
            if (then == Then::SavedUnderAnotherName) {
                leads = "o/pin2.QORPart";
                SaveAs(pin, leads);
            } else {
                const bool locked = then == Then::RemovedWhileTheFrameIsLocked;
                if (locked)
                    frame.AddRefForLock();
                EXPECT_EQ(QORDocumentServices::Remove(pin), locked && followed ? E_FAIL : S_OK);
                EXPECT_EQ(pin.IsNull(), !(locked && followed));
                EXPECT_EQ(frame.IsNull(), followed && !locked) << "a frame that points at the pin goes with it";
                if (locked)
                    frame.ReleaseForLock(false);
                if (frame.IsNull())
                    continue;
            }
            Feature& f = GetFeature(frame, "f");
            EXPECT_EQ(WhereInTheFolder(Follow(f, "a1")), leads) << "in session";
            EXPECT_EQ(WhereInTheFolder(Follow(f, "a0")), leads) << "in session";
            EXPECT_EQ(QORDocumentServices::Save(frame), S_OK);
            RestartSession();
            Feature& read = GetFeature(Open("frame.QORPart"), "f");
            EXPECT_EQ(WhereInTheFolder(Follow(read, "a1")), leads) << "after a reopen";
            EXPECT_EQ(WhereInTheFolder(Follow(read, "a0")), leads) << "after a reopen";
        }
    }
}

/// The pin, opened from its new folder before the frame or after it, is changed, and the frame is saved with all the
/// documents that it points at, its links followed or not: the save reaches the pin as a follow would, writes it, and
/// writes the frame too, which counts as changed once its links lead there, so that a reopen finds the pin's change
/// through both. A read-only frame is not written, and its links lead nowhere after a reopen.
TEST_F(Copies, ASaveOfAllWritesTheDocumentOfTheNameAndIdentityOfALinksFileThatIsNowhere)
{
    for (const bool pinFirst : {true, false}) {
        for (const bool followed : {false, true}) {
            for (const bool readOnly : {false, true}) {
                SCOPED_TRACE(std::string(pinFirst ? "pin first" : "frame first") + (followed ? ", followed" : "")
                             + (readOnly ? ", read-only" : ""));
                SaveAFrameIntoAPinWhoseFolderMoves(false);
                QORDocument* pin = pinFirst ? &Open("n/pin.QORPart") : nullptr;
                QORDocument* frame = nullptr;
                Require(QORDocumentServices::Open(m_folder.Path("frame.QORPart"), frame, readOnly), "Open");
                if (!pin)
                    pin = &Open("n/pin.QORPart");
                if (followed) {
                    EXPECT_EQ(Follow(GetFeature(*frame, "f"), "a1"), &GetFeature(*pin, "hole"));
                }
                Require(GetFeature(*pin, "hole").SetValue(6), "SetValue");

                const auto frameBefore = fs::last_write_time(m_folder.Path("frame.QORPart"));
                const auto pinBefore = fs::last_write_time(m_folder.Path("n/pin.QORPart"));
                const HRESULT result = QORDocumentServices::Save(*frame, true);
                EXPECT_EQ(result, readOnly ? S_FALSE : S_OK);
                EXPECT_NE(fs::last_write_time(m_folder.Path("n/pin.QORPart")), pinBefore) << "the pin is written";
                EXPECT_FALSE(pin->Dirty());
                EXPECT_EQ(fs::last_write_time(m_folder.Path("frame.QORPart")) != frameBefore, !readOnly);

                RestartSession();
                Feature& read = GetFeature(Open("frame.QORPart"), "f");
                for (const char* attribute : {"a1", "a0"}) {
                    Feature* hole = Follow(read, attribute);
                    EXPECT_EQ(WhereInTheFolder(hole), readOnly ? "nowhere" : "n/pin.QORPart") << attribute;
                    EXPECT_EQ(hole ? hole->GetValue() : 0, readOnly ? 0 : 6) << attribute;
                }
            }
        }
    }
}

/// The pin, which links back to the frame, is opened from its new folder before the frame or after it, changed, and
/// saved elsewhere with all the documents that it points at. The save reaches the frame, whose links seek the pin as a
/// follow would before the pin takes its new place, and follow it there: the frame is written naming that place, so
/// that a reopen finds the pin's change through both links. A read-only frame stays as its file holds it, and its links
/// then lead only where that file names.
TEST_F(Copies, ASaveUnderANewNameWithAllLeadsTheLinksThatFoundTheSavedDocumentNowhereToItsNewPlace)
{
    const struct {
        const char* what;
        const char* target;
    } targets[] = {
        {"a new name in its folder", "n/pin2.QORPart"},
        {"its name in another folder", "o/pin.QORPart"},
        {"a new name in another folder", "o/pin3.QORPart"},
        {"the place that the links name", "m/pin.QORPart"},
    };
    for (const auto& [what, target] : targets) {
        for (const bool pinFirst : {true, false}) {
            for (const bool followed : {false, true}) {
                for (const bool readOnly : {false, true}) {
                    SCOPED_TRACE(std::string(what) + (pinFirst ? ", pin first" : ", frame first")
                                 + (followed ? ", followed" : "") + (readOnly ? ", read-only" : ""));
                    SaveAFrameIntoAPinWhoseFolderMoves(true);
                    QORDocument* pin = pinFirst ? &Open("n/pin.QORPart") : nullptr;
                    QORDocument* frame = nullptr;
                    Require(QORDocumentServices::Open(m_folder.Path("frame.QORPart"), frame, readOnly), "Open");
                    if (!pin)
                        pin = &Open("n/pin.QORPart");
                    if (followed) {
                        EXPECT_EQ(Follow(GetFeature(*frame, "f"), "a1"), &GetFeature(*pin, "hole"));
                    }
                    Require(GetFeature(*pin, "hole").SetValue(6), "SetValue");

                    const auto frameBefore = fs::last_write_time(m_folder.Path("frame.QORPart"));
                    fs::create_directories(fs::path(m_folder.Path(target)).parent_path());
                    EXPECT_EQ(QORDocumentServices::SaveAs(*pin, m_folder.Path(target), QORUnicodeString(), true), S_OK);
                    EXPECT_EQ(fs::last_write_time(m_folder.Path("frame.QORPart")) != frameBefore, !readOnly)
                        << "the frame is written unless read-only";
                    EXPECT_EQ(WhereInTheFolder(Follow(GetFeature(*frame, "f"), "a0")), target) << "in session";

                    RestartSession();
                    Feature& read = GetFeature(Open("frame.QORPart"), "f");
                    const bool leadsThere = !readOnly || std::string(target) == "m/pin.QORPart";
                    for (const char* attribute : {"a1", "a0"}) {
                        Feature* hole = Follow(read, attribute);
                        EXPECT_EQ(WhereInTheFolder(hole), leadsThere ? target : "nowhere") << attribute;
                        EXPECT_EQ(hole ? hole->GetValue() : 0, leadsThere ? 6 : 0) << attribute;
                    }
                    for (const char* made : {"m", "o"})
                        fs::remove_all(m_folder.Path(made));
                }
            }
        }
    }
}

}  // namespace
}  // namespace varnholt::test

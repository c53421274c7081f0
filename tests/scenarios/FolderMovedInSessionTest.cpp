// A folder moved on disk, by another program, while the session runs. The session is not told: each document in it
// keeps the file it was opened from, and reads a container from there when it is first asked for. So a follow reaches
// what the session holds already, a save of a changed document is refused with a sentence where its folder was, and a
// save where its file lies now takes the links along; what can no longer be read is refused with a sentence and never
// written over, and reads again once the folder is back.

#include "support/SessionTest.h"
#include "varnholt/host/modeler/Failure.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPin = "m/pin.QORPart";
constexpr const char* kMovedPin = "n/pin.QORPart";

/// The pin when its folder moves.
enum class Pin { Closed, Read, Changed, OpenedNotRead };

std::string Bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class FolderMovedInSession : public SessionTest {
protected:
    /// The frame's feature "f" links as "hole" to the pin's hole, of value 1; then a new session opens the frame, the
    /// pin comes into it as `pin` says, and the pin's folder "m" becomes "n".
    void MoveThePinsFolder(Pin pin)
    {
        RestartSession();
        for (const char* earlier : {"m", "n", "frame.QORPart"})
            fs::remove_all(m_folder.Path(earlier));
        {
            QORDocument& part = NewDocument();
            Feature& hole = AddFeature(part, "hole", 1);
            SaveAs(part, kPin);
            Feature& f = AddFeature(NewDocument(), "f");
            Require(f.SetLink("hole", &hole), "SetLink");
            SaveAs(*f.GetDocument(), "frame.QORPart");
        }
        RestartSession();
        m_frame = &Open("frame.QORPart");
        m_pin = nullptr;
        if (pin == Pin::Read || pin == Pin::Changed) {
            Feature* hole = Follow(GetFeature(*m_frame, "f"), "hole");
            ASSERT_NE(hole, nullptr);
            m_pin = hole->GetDocument();
        }
        if (pin == Pin::OpenedNotRead)
            m_pin = &Open(kPin);
        if (pin == Pin::Changed)
            Require(GetFeature(*m_pin, "hole").SetValue(7), "SetValue");
        fs::rename(m_folder.Path("m"), m_folder.Path("n"));
        static_cast<void>(host::TakeFailure());
    }

    HRESULT FollowTheFrame(double& value) const
    {
        QORBaseUnknown_var target;
        const HRESULT result = GetFeature(*m_frame, "f").FollowLink("hole", target);
        const QORHandle<Feature> hole(target);
        value = hole ? hole->GetValue() : -1;
        return result;
    }

    /// The value that the frame's link reaches in a new session, and where.
    std::string WhereTheFramesLinkLeadsNext(double& value)
    {
        RestartSession();
        const Feature* hole = Follow(GetFeature(Open("frame.QORPart"), "f"), "hole");
        value = hole ? hole->GetValue() : -1;
        return hole ? hole->GetOwner().GetDocument()->StorageName().ToStdString() : "nowhere";
    }

    QORDocument* m_frame = nullptr;
    QORDocument* m_pin = nullptr;
};

// What the session holds stays reachable, and nothing is written where the folder was.
TEST_F(FolderMovedInSession, AFollowReachesWhatTheSessionHoldsAndTheRestFailsWithASentence)
{
    struct Case {
        Pin pin;
        const char* description;
        HRESULT followed;
        double reached;
        HRESULT saved;  // of the pin, in session
    };
    const Case kCases[] = {
        {Pin::Closed, "closed", HR_LINKSOLVE_NoDocumentFound, -1, S_OK},
        {Pin::Read, "read and unchanged", S_OK, 1, S_FALSE},
        {Pin::Changed, "changed", S_OK, 7, E_FAIL},
        {Pin::OpenedNotRead, "opened, its features never read", HR_LINKSOLVE_ContainerNotLoaded, -1, S_FALSE},
    };
    for (const Case& each : kCases) {
        SCOPED_TRACE(each.description);
        MoveThePinsFolder(each.pin);
        double value = 0;
        EXPECT_EQ(FollowTheFrame(value), each.followed);
        EXPECT_EQ(value, each.reached);
        const host::Failure failure = host::TakeFailure();
        EXPECT_EQ(failure.Has("ERR_LINK_NotFollowed"), FAILED(each.followed));
        EXPECT_FALSE(m_frame->Dirty());
        EXPECT_EQ(QORDocumentServices::Save(*m_frame), S_FALSE);
        if (each.pin == Pin::OpenedNotRead) {
            EXPECT_EQ(FeatureContainer::Of(*m_pin), nullptr) << "its features stay in its file, unread";
        }

        if (m_pin) {
            EXPECT_EQ(QORDocumentServices::Save(*m_pin), each.saved);
            if (FAILED(each.saved)) {
                const host::Failure refused = host::TakeFailure();
                EXPECT_TRUE(refused.Has("ERR_TYX_PathNotSaved"));
                EXPECT_FALSE(refused.Shown(m_folder.Path(kPin)).IsEmpty());
            }
        }
        EXPECT_FALSE(fs::exists(m_folder.Path("m"))) << "a save wrote where the folder was";
        EXPECT_EQ(GetFeature(Open(kMovedPin), "hole").GetValue(), 1) << "the moved file changed";
    }
}

// Saved where its file lies now, or opened from there, the pin takes the frame's link along, and the frame saves it;
// one whose features could not be read refuses that save and leaves its file whole, and reads once its folder is back.
TEST_F(FolderMovedInSession, ThePinSavedWhereItsFileLiesNowTakesTheLinkAlong)
{
    const std::pair<Pin, const char*> kCases[] = {
        {Pin::Closed, "closed, then opened where it lies"},
        {Pin::Read, "read and unchanged"},
        {Pin::Changed, "changed"},
        {Pin::OpenedNotRead, "opened, its features never read"},
    };
    for (const auto& [pin, description] : kCases) {
        SCOPED_TRACE(description);
        MoveThePinsFolder(pin);
        const std::string moved = m_folder.Path(kMovedPin);
        const double value = pin == Pin::Changed ? 7 : 1;
        if (pin == Pin::OpenedNotRead) {
            const std::string before = Bytes(moved);
            EXPECT_EQ(QORDocumentServices::SaveAs(*m_pin, moved), E_FAIL);
            EXPECT_TRUE(host::TakeFailure().Has("ERR_TYX_PathNotSaved"));
            EXPECT_EQ(Bytes(moved), before) << "the file was written over";
            EXPECT_FALSE(m_frame->Dirty());
            EXPECT_EQ(m_pin->StorageName().ToStdString(), m_folder.Path(kPin));
            fs::rename(m_folder.Path("n"), m_folder.Path("m"));
            double reached = 0;
            EXPECT_EQ(FollowTheFrame(reached), S_OK);
            EXPECT_EQ(reached, 1);
            continue;
        }
        if (pin == Pin::Closed) {
            Open(kMovedPin);
            double reached = 0;
            EXPECT_EQ(FollowTheFrame(reached), S_OK);
            EXPECT_EQ(reached, 1);
        } else {
            EXPECT_EQ(QORDocumentServices::SaveAs(*m_pin, moved), S_OK);
        }
        EXPECT_TRUE(m_frame->Dirty()) << "its file names the pin where it was";
        EXPECT_EQ(QORDocumentServices::Save(*m_frame), S_OK);
        double reached = 0;
        EXPECT_EQ(WhereTheFramesLinkLeadsNext(reached), moved);
        EXPECT_EQ(reached, value);
    }
}

}  // namespace
}  // namespace varnholt::test

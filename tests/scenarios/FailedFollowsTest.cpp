// Each way in which a link of a document opened in a new session cannot be followed leaves one sentence for the user
// that names the pointing document, the pointed document's path or, when it had none, its name, and says why.

#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/host/modeler/Failure.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/errors/QORMsgCatalog.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;

// Two table-driven tests build a part with a feature "hole" and a product whose feature "joint"
// links to it, restart the session, and then follow the link through FollowLink. In the first test
// a row spoils the part's file in a session of its own, and a later session checks the result code
// and the text left in host::Failure. In the second test the follow fails, the file is mended on
// disk or through the document services, and the same follow is repeated without a restart. The
// rows share m_folder, so each one writes its files anew before it spoils them.
constexpr const char* kPlate = "parts/plate.QORPart";

struct Way {
    const char* what;
    // When false, the part stays unsaved, and the sentence is expected to hold its storage name
    // instead of a path.
    bool targetSaved;
    /// What happens between the sessions; the part's file is kPlate.
    std::function<void(SessionTest&, const TemporaryFolder&)> spoil;
    HRESULT code;
    const char* reasonKey;
    /// The key of the sentence that an open of the file left before, saying what is wrong with it.
    const char* openKey = nullptr;
};

// Damages a file without changing its length: the bytes at 512, 515, 518 and so on are XORed with
// 0x5A, so each of them is certain to differ. Input of 512 bytes or fewer comes back unchanged.
std::string Flip(std::string bytes)
{
    constexpr std::size_t kHeader = 512;
    for (std::size_t i = kHeader; i < bytes.size(); i += 3)
        bytes[i] ^= 0x5A;
    return bytes;
}

class FailedFollows : public SessionTest {
protected:
    static void Nothing(SessionTest&, const TemporaryFolder&) {}
};

TEST_F(FailedFollows, EachSaysWhichDocumentPointsWhereAndWhy)
{
    // The code alone does not settle the sentence: HR_LINKSOLVE_NoDocumentFound goes with never
    // saved, not found and not opened, while two different codes share ERR_LINK_NotHeld. Each row
    // therefore states both.
    const Way kWays[] = {
        {"the target was never saved", false, Nothing, HR_LINKSOLVE_NoDocumentFound, "ERR_LINK_NeverSaved"},
        {"the target's file was removed", true,
         [](SessionTest&, const TemporaryFolder& folder) { fs::remove(folder.Path(kPlate)); },
         HR_LINKSOLVE_NoDocumentFound, "ERR_LINK_NotFound"},
        {"the target's file moved where nothing finds it", true,
         [](SessionTest&, const TemporaryFolder& folder) {
             // The file keeps its name and contents, and only its folder differs. MakeFolder
             // supplies the folder first, because a rename does not create one.
             fs::rename(folder.Path(kPlate), folder.MakeFolder("elsewhere") + "/plate.QORPart");
         },
         HR_LINKSOLVE_NoDocumentFound, "ERR_LINK_NotFound"},
        {"another document was saved onto the target's file", true,
         [](SessionTest&, const TemporaryFolder& folder) {
             QORDocument* other = nullptr;
             Require(QORDocumentServices::New("QORPart", other), "New");
             // The other document has a feature of the same name and value as the target, so a
             // follow that matched by name would wrongly succeed here.
             AddFeature(*other, "hole", 8);
             Require(QORDocumentServices::SaveAs(*other, folder.Path(kPlate)), "SaveAs");
         },
         HR_LINKSOLVE_NoSuchUuid, "ERR_LINK_NotHeld"},
        {"the target was deleted from its file", true,
         [](SessionTest&, const TemporaryFolder& folder) {
             QORDocument* part = nullptr;
             Require(QORDocumentServices::Open(folder.Path(kPlate), part), "Open");
             // The part itself is opened and saved again under its own path, so the document is
             // still the right one and just the feature is gone. That is why the code differs from
             // the row above.
             Require(GetFeature(*part, "hole").Delete(), "Delete");
             Require(QORDocumentServices::Save(*part), "Save");
         },
         HR_LINKSOLVE_ObjectDoesNotExist, "ERR_LINK_NotHeld"},
        {"the target's file is damaged", true,
         [](SessionTest&, const TemporaryFolder& folder) {
             const std::string path = folder.Path(kPlate);
             // The bytes must be read before the file is removed, since the damaged file is made
             // from them.
             const std::string bytes = Flip(ReadFile(path));
             fs::remove(path);
             folder.WriteFile(kPlate, bytes);
         },
         HR_LINKSOLVE_NoDocumentFound, "ERR_LINK_NotOpened", "ERR_TYX_0054"},
        {"the target's file was replaced by one that holds no document", true,
         [](SessionTest&, const TemporaryFolder& folder) {
             fs::remove(folder.Path(kPlate));
             folder.WriteFile(kPlate, "text");
         },
         HR_LINKSOLVE_NoDocumentFound, "ERR_LINK_NotOpened", "ERR_TYX_0055"},
    };
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        // Each row runs through three sessions: one writes the documents, one spoils the file, and
        // one follows the link. Documents that a spoil step opens thus belong to a session before
        // the one under test.
        RestartSession();
        QORDocument& part = NewDocument();
        Feature& hole = AddFeature(part, "hole", 8);
        // Taken while the part is at hand, since the checks run two sessions later and need the
        // text that the sentence should contain.
        const std::string pointed = way.targetSaved ? SaveAs(part, kPlate) : part.StorageName().ToStdString();
        QORDocument& assembly = NewDocument("QORProduct");
        Require(AddFeature(assembly, "joint").SetLink("hole", &hole), "SetLink");
        const std::string pointing = SaveAs(assembly, "assembly.QORProduct");
        RestartSession();
        way.spoil(*this, m_folder);
        RestartSession();

        const Feature& joint = GetFeature(Open("assembly.QORProduct"), "joint");
        // Discards what opening the product may have left, so that the next take holds what the
        // follow told.
        host::TakeFailure();
        QORBaseUnknown_var target;
        EXPECT_EQ(joint.FollowLink("hole", target), way.code);
        EXPECT_EQ(target, nullptr);

        const host::Failure failure = host::TakeFailure();
        // Counts by key rather than expecting a single sentence in all, because a row with an
        // openKey has another sentence beside this one.
        const auto told = std::ranges::count_if(failure.sentences, [](const host::Failure::Sentence& sentence) {
            return sentence.key == "ERR_LINK_NotFollowed";
        });
        EXPECT_EQ(told, 1) << "the follow is told once";
        const std::string shown = failure.Shown(pointing).ToStdString();
        EXPECT_THAT(shown, testing::HasSubstr(pointing));
        EXPECT_THAT(shown, testing::HasSubstr(pointed));
        // The expected sentence is built from the catalogue with the same two parameters, pointing
        // document first, so rewording a message does not break the test, but swapping its
        // parameters does.
        EXPECT_THAT(
            shown,
            testing::HasSubstr(
                QORMsgCatalog::BuildMessage("QORTyxLinkErrors", way.reasonKey, {pointing, pointed}).ToStdString()));
        if (way.openKey) {
            EXPECT_TRUE(failure.Has(way.openKey)) << way.openKey;
        }
    }
}

/// What happens to the target's file after a follow failed, and how.
struct Change {
    const char* what;
    /// Makes the follow fail: the target's file is kPlate, its copy kSpare, and kOther holds another part.
    std::function<void(const TemporaryFolder&)> spoil;
    // Runs between the two follows, in the session where the first one failed.
    std::function<void(SessionTest&, const TemporaryFolder&)> mend;
    HRESULT failure;
};

constexpr const char* kSpare = "spare/plate.QORPart";
constexpr const char* kOther = "other/plate.QORPart";

// The old file has to go first: copy_file without options reports an error when its destination
// exists.
void Replace(const TemporaryFolder& folder, const char* by)
{
    fs::remove(folder.Path(kPlate));
    fs::copy_file(folder.Path(by), folder.Path(kPlate));
}

/// Opens the copy and saves it onto the target's file.
void SaveTheSpareOntoThePlate(SessionTest&, const TemporaryFolder& folder)
{
    QORDocument* spare = nullptr;
    Require(QORDocumentServices::Open(folder.Path(kSpare), spare), "Open");
    Require(QORDocumentServices::SaveAs(*spare, folder.Path(kPlate)), "SaveAs");
}

// A follow that found nothing, or another document, finds the target once the file holds it, as a new session would,
// however the file came to hold it.
TEST_F(FailedFollows, AFollowFindsWhatTheFileHoldsSinceTheLastFailed)
{
    const auto removed = [](const TemporaryFolder& folder) { fs::remove(folder.Path(kPlate)); };
    const auto heldByAnother = [](const TemporaryFolder& folder) { Replace(folder, kOther); };
    const Change kChanges[] = {
        {"the removed file is put back", removed,
         [](SessionTest&, const TemporaryFolder& folder) { fs::copy_file(folder.Path(kSpare), folder.Path(kPlate)); },
         HR_LINKSOLVE_NoDocumentFound},
        {"the removed file is put back and opened", removed,
         [](SessionTest&, const TemporaryFolder& folder) {
             fs::copy_file(folder.Path(kSpare), folder.Path(kPlate));
             QORDocument* part = nullptr;
             Require(QORDocumentServices::Open(folder.Path(kPlate), part), "Open");
         },
         HR_LINKSOLVE_NoDocumentFound},
        {"a copy is saved where the removed file was", removed, SaveTheSpareOntoThePlate, HR_LINKSOLVE_NoDocumentFound},
        {"the file of another document is replaced by the target's", heldByAnother,
         [](SessionTest&, const TemporaryFolder& folder) { Replace(folder, kSpare); }, HR_LINKSOLVE_NoSuchUuid},
        {"a copy is saved onto the file of another document", heldByAnother, SaveTheSpareOntoThePlate,
         HR_LINKSOLVE_NoSuchUuid},
    };
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        RestartSession();
        // Clears what the previous row left, since copy_file in a mend step would fail on a
        // leftover plate. remove_all accepts a path that does not exist, as in the first row.
        for (const char* earlier : {"parts", "spare", "other", "assembly.QORProduct"})
            fs::remove_all(m_folder.Path(earlier));
        QORDocument& other = NewDocument();
        AddFeature(other, "rib", 1);
        SaveAs(other, kOther);
        QORDocument& part = NewDocument();
        AddFeature(part, "hole", 8);
        SaveAs(part, kSpare);
        // The plate is saved after the spare, so the part lies at kPlate when the product that
        // links to it is saved.
        SaveAs(part, kPlate);
        QORDocument& assembly = NewDocument("QORProduct");
        Require(AddFeature(assembly, "joint").SetLink("hole", &GetFeature(part, "hole")), "SetLink");
        SaveAs(assembly, "assembly.QORProduct");
        RestartSession();
        change.spoil(m_folder);

        // The product is opened once, after the spoiling, and the same joint is followed before
        // and after the mend.
        const Feature& joint = GetFeature(Open("assembly.QORProduct"), "joint");
        QORBaseUnknown_var target;
        EXPECT_EQ(joint.FollowLink("hole", target), change.failure);
        change.mend(*this, m_folder);
        EXPECT_EQ(joint.FollowLink("hole", target), S_OK);
        const auto* hole = QORSysDynamicCast<Feature>(target.Get());
        ASSERT_NE(hole, nullptr);
        // The value 8 belongs to the target; the other part holds just a "rib" of value 1.
        EXPECT_EQ(hole->GetValue(), 8);
    }
}

}  // namespace
}  // namespace varnholt::test

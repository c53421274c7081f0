// Memory that runs out at any allocation of a save or an open costs the user nothing: the call fails and says so, each
// file stays as it was or, once the call replaced it, holds the whole new document, and the next call, with memory
// back, does the whole work. What the failed call made is let go, which the leak check at the end of the process sees.

#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/FailingAllocations.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/storage/managers/QORStorageManager.h"

#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;

/// Every allocation of the first ones fails in turn, which covers the whole of a save of one document, then one in so
/// many: a save with the documents that it points at repeats the kinds of the first. An open tries every one of its
/// allocations: it is short, and one that runs out of memory in any of them leaves the session as it was.
constexpr int kEachOfTheFirst = 250;

/// An open of the assembly, writable, read-only or in the load mode that reads every container, or of the part as the
/// assembly's link is followed.
enum class Call { Save, SaveWithPointed, SaveAs, Open, OpenReadOnly, OpenWhole, Follow };

struct Row {
    const char* name;
    Call call;
    int strideAfterTheFirst;
};

constexpr Row kRows[] = {
    {"Save", Call::Save, 5},
    {"SaveWithTheDocumentsItPointsAt", Call::SaveWithPointed, 5},
    {"SaveAsANewName", Call::SaveAs, 5},
    {"Open", Call::Open, 1},
    {"OpenReadOnly", Call::OpenReadOnly, 1},
    {"OpenWithEveryContainer", Call::OpenWhole, 1},
    {"FollowIntoTheFileOfItsTarget", Call::Follow, 1},
};

bool Opens(Call call)
{
    return call == Call::Open || call == Call::OpenReadOnly || call == Call::OpenWhole || call == Call::Follow;
}

/// What the files of the folder hold, by name.
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "";
    return files;
}

/// An assembly with two features, one of which links to a feature of a part; both saved.
class OutOfMemory : public SessionTest, public testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        QORDocument& part = NewDocument();
        Feature& pad = AddFeature(part, "pad", 1);
        AddFeature(part, "hole", 2, &pad);
        QORDocument& assembly = NewDocument();
        AddFeature(assembly, "offset", 10);
        Require(AddFeature(assembly, "mate", 20).SetLink("face", &GetFeature(part, "hole")), "SetLink");
        SaveAs(part, "part.QORPart");
        m_assemblyPath = SaveAs(assembly, "assembly.QORPart");
        m_assemblyName = m_assemblyPath;
        m_renamed = m_folder.Path("renamed.QORPart");
        RestartSession();
    }

    /// The assembly opened in this session, its link followed; its offset at `offset`, and the part's pad at `pad`.
    QORDocument& OpenAndChange(double offset, double pad)
    {
        QORDocument& assembly = Open("assembly.QORPart");
        Require(GetFeature(assembly, "offset").SetValue(offset), "SetValue");
        Feature* hole = Follow(GetFeature(assembly, "mate"), "face");
        Require(hole ? S_OK : E_FAIL, "FollowLink");
        Require(hole->GetParent()->SetValue(pad), "SetValue");
        return assembly;
    }

    HRESULT Call(QORDocument* assembly) const
    {
        switch (GetParam().call) {
        case Call::Save:
            return QORDocumentServices::Save(*assembly);
        case Call::SaveWithPointed:
            return QORDocumentServices::Save(*assembly, true);
        case Call::SaveAs:
            return QORDocumentServices::SaveAs(*assembly, m_renamed);
        case Call::Follow: {
            QORBaseUnknown_var hole;
            return m_mate->FollowLink("face", hole);
        }
        case Call::Open:
        case Call::OpenReadOnly:
        case Call::OpenWhole:
            break;
        }
        QORDocument* opened = nullptr;
        return QORDocumentServices::Open(m_assemblyName, opened, GetParam().call == Call::OpenReadOnly);
    }

    /// The file that the call leaves with the assembly's content.
    const char* Written() const { return GetParam().call == Call::SaveAs ? "renamed.QORPart" : "assembly.QORPart"; }

    /// A new session reads the assembly from that file, with the offset and a link to the part's hole under a pad of
    /// those values.
    void ExpectStored(double offset, double pad, const std::string& when)
    {
        RestartSession();
        QORDocument& assembly = Open(Written());
        EXPECT_EQ(GetFeature(assembly, "offset").GetValue(), offset) << when;
        const Feature& mate = GetFeature(assembly, "mate");
        EXPECT_EQ(mate.GetValue(), 20) << when;
        const Feature* hole = Follow(mate, "face");
        ASSERT_NE(hole, nullptr) << when;
        EXPECT_EQ(hole->GetValue(), 2) << when;
        ASSERT_NE(hole->GetParent(), nullptr) << when;
        EXPECT_EQ(hole->GetParent()->GetValue(), pad) << when;
    }

    /// As `ExpectStored`, in another process, so that the document stays in this session as it is.
    void ExpectReadAlone(double offset, double pad, const std::string& when)
    {
        const pid_t reader = fork();
        if (reader == 0) {
            try {
                ExpectStored(offset, pad, when);
            } catch (...) {
                _exit(2);
            }
            _exit(HasFailure() ? 1 : 0);
        }
        int status = -1;
        waitpid(reader, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when << ": the file that the call left";
    }

    /// The open has done its work: the assembly is in session, read-only or with every container read when asked, and
    /// its link leads to the hole.
    void ExpectOpened(const std::string& when) const
    {
        QORDocument* assembly = GetDocumentFromStorageName(m_assemblyName);
        ASSERT_NE(assembly, nullptr) << when;
        EXPECT_EQ(assembly->DocReadOnly(), GetParam().call == Call::OpenReadOnly) << when;
        if (GetParam().call == Call::OpenWhole) {
            EXPECT_EQ(QORIsDocumentGloballyLoaded(assembly), S_OK) << when;
        }
        const Feature* hole = Follow(GetFeature(*assembly, "mate"), "face");
        ASSERT_NE(hole, nullptr) << when;
        EXPECT_EQ(hole->GetValue(), 2) << when;
        EXPECT_EQ(DocumentCount(), 2) << when;
    }

    /// The pad that the part's file holds once the call has done its work.
    double StoredPad(double pad) const { return GetParam().call == Call::SaveWithPointed ? pad : m_storedPad; }

    /// The call may have replaced files before it failed: only those that it writes, each with the whole of its
    /// document. Nothing else comes or goes, a replacement left behind no more than another file.
    void ExpectAsTheyWereOrWhole(const std::map<std::string, std::string>& before, double offset, double pad,
                                 const std::string& when)
    {
        const std::map<std::string, std::string> after = FilesIn(m_folder.Path());
        std::vector<std::string> changed;
        for (const auto& [name, content] : after) {
            if (const auto old = before.find(name); old == before.end() || old->second != content)
                changed.push_back(name);
        }
        EXPECT_EQ(after.size(), before.size() + (GetParam().call == Call::SaveAs && after.contains(Written()))) << when;
        const bool partNew = std::ranges::count(changed, "part.QORPart") != 0;
        const bool assemblyNew = std::ranges::count(changed, Written()) != 0;
        EXPECT_EQ(changed.size(), partNew + assemblyNew) << when << ": " << testing::PrintToString(changed);
        EXPECT_TRUE(!partNew || GetParam().call == Call::SaveWithPointed) << when;
        if (!changed.empty() && after.contains(Written()))
            ExpectReadAlone(assemblyNew ? offset : m_storedOffset, partNew ? pad : m_storedPad, when);
    }

    std::string m_assemblyPath;
    // Made before memory runs out, as a caller has them.
    QORUnicodeString m_assemblyName;
    QORUnicodeString m_renamed;
    /// The feature whose link a follow follows, read before memory runs out.
    Feature* m_mate = nullptr;
    /// What the files hold: the assembly's offset and the part's pad.
    double m_storedOffset = 10;
    double m_storedPad = 1;
    /// How many failed calls left the name that they gave.
    int m_keptGivenName = 0;
};

/// The calls that save: only they give a document its name back.
class OutOfMemoryInASave : public OutOfMemory {};
/// The saves that keep the document's name.
class OutOfMemoryInASaveInPlace : public OutOfMemory {};
/// The opens of the document itself, which no follow stands around.
class OutOfMemoryInAnOpen : public OutOfMemory {};

std::vector<Row> RowsWhere(bool (*keep)(Call))
{
    std::vector<Row> rows;
    for (const Row& row : kRows)
        if (keep(row.call))
            rows.push_back(row);
    return rows;
}

std::string RowName(const testing::TestParamInfo<Row>& row)
{
    return row.param.name;
}

TEST_P(OutOfMemory, AtAnyAllocationFailsWithASentenceKeepsTheFilesAndTheNextCallDoesTheWholeWork)
{
    const bool opens = Opens(GetParam().call);
    const bool follows = GetParam().call == Call::Follow;
    if (GetParam().call == Call::OpenWhole)
        QORStorageManager::SetLoadMode(QORLoadMode::Global);
    int failures = 0;
    for (int failing = 1;; failing += failing < kEachOfTheFirst ? 1 : GetParam().strideAfterTheFirst) {
        const std::string when = "allocation " + std::to_string(failing) + " failing";
        const double offset = 100 + failing;
        const double pad = opens ? 1 : 1000 + failing;
        QORDocument* assembly = follows ? &Open("assembly.QORPart") : opens ? nullptr : &OpenAndChange(offset, pad);
        m_mate = follows ? &GetFeature(*assembly, "mate") : nullptr;
        const std::map<std::string, std::string> before = FilesIn(m_folder.Path());
        const QORIReporter_var reporter = QORSession::GetPtrSession();
        static_cast<void>(reporter->Clear());  // always S_OK

        HRESULT result = E_UNEXPECTED;
        bool failed = false;
        try {
            const FailingAllocations failure(failing);
            result = Call(assembly);
            failed = failure.HasFailed();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << when << ": the call let the failure through";
            return;
        }
        if (!failed) {
            ASSERT_EQ(result, S_OK) << when << ": " << testing::PrintToString(Reported());
            break;
        }
        ++failures;
        // A failure that the call can do without leaves it its whole work to do, and nothing to say.
        if (result != S_OK) {
            EXPECT_TRUE(FAILED(result)) << when << ": the call answered 0x" << std::hex << result << ", "
                                        << testing::PrintToString(Reported());
            EXPECT_FALSE(Reported().empty()) << when << ": the call left the reporter empty";
            ExpectAsTheyWereOrWhole(before, offset, pad, when);
            if (follows) {
                // The part stays only once open whole, as after a follow that finds no such feature in it.
                EXPECT_LE(DocumentCount(), 2) << when;
            } else if (opens) {
                EXPECT_EQ(DocumentCount(), 0) << when << ": the open left documents in session";
            } else {
                EXPECT_EQ(assembly->StorageName(), m_assemblyPath) << when;
            }
            static_cast<void>(reporter->Clear());  // always S_OK
            ASSERT_EQ(Call(assembly), S_OK) << when << ", the call again: " << testing::PrintToString(Reported());
        }
        if (GetParam().call == Call::SaveAs) {
            EXPECT_EQ(assembly->StorageName(), m_renamed) << when;
        }
        if (opens)
            ExpectOpened(when);
        if (!opens) {
            m_storedOffset = GetParam().call == Call::SaveAs ? m_storedOffset : offset;
            m_storedPad = StoredPad(pad);
        }
        ExpectStored(opens ? m_storedOffset : offset, m_storedPad, when);
        if (HasFailure())
            return;
        RestartSession();
        fs::remove(m_renamed.ToStdString());
    }
    EXPECT_GT(failures, 10) << "a save or an open of two documents makes more than a few allocations";
}

// A save that the disk refuses at its last step, the rename of the assembly's file, gives the assembly its former name
// back on its way out. Memory that runs out at any allocation meanwhile, there too, never stops the program: the call
// fails with a sentence and leaves the files as they were or whole. A save that keeps the name has nothing to give
// back; a rename back that runs out of memory itself leaves the name that the save gave, and says so.
TEST_P(OutOfMemoryInASave, AtAnyAllocationOfASaveThatTheDiskRefusesGivesTheDocumentItsNameBack)
{
    const bool renames = GetParam().call == Call::SaveAs;
    int failures = 0;
    for (int failing = 1;; ++failing) {
        const std::string when = "allocation " + std::to_string(failing) + " failing";
        const double offset = 100 + failing;
        const double pad = 1000 + failing;
        QORDocument* assembly = &OpenAndChange(offset, pad);
        const std::map<std::string, std::string> before = FilesIn(m_folder.Path());
        const std::string refused = m_folder.Path(Written());
        const QORIReporter_var reporter = QORSession::GetPtrSession();
        static_cast<void>(reporter->Clear());  // always S_OK

        HRESULT result = E_UNEXPECTED;
        bool failed = false;
        try {
            const FileFaults faults([&](FileOperation operation, const std::string& path) {
                return operation == FileOperation::Rename && path == refused ? STG_E_MEDIUMFULL : HRESULT{S_OK};
            });
            const FailingAllocations failure(failing);
            result = Call(assembly);
            failed = failure.HasFailed();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << when << ": the call let the failure through";
            return;
        }
        EXPECT_TRUE(FAILED(result)) << when << ": the call answered 0x" << std::hex << result;
        EXPECT_FALSE(Reported().empty()) << when << ": the call left the reporter empty";
        if (renames && result == E_OUTOFMEMORY && assembly->StorageName() == m_renamed) {
            ++m_keptGivenName;
        } else {
            EXPECT_EQ(assembly->StorageName(), m_assemblyPath) << when;
        }
        ExpectAsTheyWereOrWhole(before, offset, pad, when);
        if (!failed)
            break;
        ++failures;
        ASSERT_EQ(Call(assembly), S_OK) << when << ", the call again: " << testing::PrintToString(Reported());
        m_storedOffset = renames ? m_storedOffset : offset;
        m_storedPad = StoredPad(pad);
        ExpectStored(renames ? offset : m_storedOffset, m_storedPad, when);
        if (HasFailure())
            return;
        RestartSession();
        fs::remove(m_renamed.ToStdString());
    }
    EXPECT_GT(failures, 200) << "the whole save, and its way out";
    EXPECT_LE(m_keptGivenName, renames ? 10 : 0) << "the rename back alone";
}

// Memory that runs out for good, from any allocation of a save in place on, leaves no sentence to be had, and never
// stops the program on the save's way out, which makes nothing: the call fails, the files stay as they were or whole,
// and with memory back the next call does the whole work.
TEST_P(OutOfMemoryInASaveInPlace, FromAnyAllocationOnForGoodASaveInPlaceFailsAndKeepsTheFiles)
{
    int failures = 0;
    for (int failing = 1;; ++failing) {
        const std::string when = "allocations from " + std::to_string(failing) + " on failing";
        const double offset = 100 + failing;
        const double pad = 1000 + failing;
        QORDocument& assembly = OpenAndChange(offset, pad);
        const std::map<std::string, std::string> before = FilesIn(m_folder.Path());
        HRESULT result = E_UNEXPECTED;
        bool failed = false;
        try {
            const FailingAllocations failure(failing, FailingAllocations::After::Fail);
            result = Call(&assembly);
            failed = failure.HasFailed();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << when << ": the call let the failure through";
            return;
        }
        if (!failed) {
            ASSERT_EQ(result, S_OK) << when;
            break;
        }
        ++failures;
        EXPECT_TRUE(FAILED(result)) << when << ": the call answered 0x" << std::hex << result;
        EXPECT_EQ(assembly.StorageName(), m_assemblyPath) << when;
        ExpectAsTheyWereOrWhole(before, offset, pad, when);
        ASSERT_EQ(Call(&assembly), S_OK) << when << ", the call again: " << testing::PrintToString(Reported());
        m_storedOffset = offset;
        m_storedPad = StoredPad(pad);
        ExpectStored(m_storedOffset, m_storedPad, when);
        if (HasFailure())
            return;
        RestartSession();
    }
    EXPECT_GT(failures, 200) << "the whole save";
}

// Memory that runs out for good, from any allocation of an open on, fails the open and never stops the program on its
// way out: the next session opens the document whole.
TEST_P(OutOfMemoryInAnOpen, FromAnyAllocationOnForGoodAnOpenFailsAndNeverStopsTheProgram)
{
    if (GetParam().call == Call::OpenWhole)
        QORStorageManager::SetLoadMode(QORLoadMode::Global);
    int failures = 0;
    for (int failing = 1;; failing += failing < kEachOfTheFirst ? 1 : 3) {
        const std::string when = "allocations from " + std::to_string(failing) + " on failing";
        HRESULT result = E_UNEXPECTED;
        bool failed = false;
        try {
            const FailingAllocations failure(failing, FailingAllocations::After::Fail);
            result = Call(nullptr);
            failed = failure.HasFailed();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << when << ": the call let the failure through";
            return;
        }
        if (!failed) {
            ASSERT_EQ(result, S_OK) << when;
            break;
        }
        ++failures;
        EXPECT_TRUE(FAILED(result)) << when << ": the call answered 0x" << std::hex << result;
        RestartSession();
        ASSERT_EQ(Call(nullptr), S_OK) << when << ", the call again: " << testing::PrintToString(Reported());
        ExpectOpened(when);
        if (HasFailure())
            return;
        RestartSession();
    }
    EXPECT_GT(failures, 200) << "the whole open";
}

INSTANTIATE_TEST_SUITE_P(, OutOfMemory, testing::ValuesIn(kRows), RowName);
INSTANTIATE_TEST_SUITE_P(, OutOfMemoryInASave, testing::ValuesIn(RowsWhere([](Call call) { return !Opens(call); })),
                         RowName);
INSTANTIATE_TEST_SUITE_P(, OutOfMemoryInASaveInPlace, testing::ValuesIn(RowsWhere([](Call call) {
                             return call == Call::Save || call == Call::SaveWithPointed;
                         })),
                         RowName);
INSTANTIATE_TEST_SUITE_P(, OutOfMemoryInAnOpen,
                         testing::ValuesIn(RowsWhere([](Call call) { return Opens(call) && call != Call::Follow; })),
                         RowName);

/// A catalog opens alone, outside the bracket that an open of another document stands in.
class CatalogOutOfMemory : public SessionTest {};

TEST_F(CatalogOutOfMemory, AtAnyAllocationOfItsOpenLeavesNoCatalogInSessionAndTheNextOpenReadsIt)
{
    QORDocument& catalog = NewDocument("feat");
    AddData(catalog, "a", "first");
    const QORUnicodeString path = SaveAs(catalog, "c.feat");
    RestartSession();
    int failures = 0;
    for (int failing = 1;; ++failing) {
        const std::string when = "allocation " + std::to_string(failing) + " failing";
        const QORIReporter_var reporter = QORSession::GetPtrSession();
        static_cast<void>(reporter->Clear());  // always S_OK
        QORDocument* opened = nullptr;
        HRESULT result = E_UNEXPECTED;
        bool failed = false;
        {
            const FailingAllocations failure(failing);
            result = QORDocumentServices::Open(path, opened);
            failed = failure.HasFailed();
        }
        if (!failed) {
            ASSERT_EQ(result, S_OK) << when << ": " << testing::PrintToString(Reported());
            break;
        }
        ++failures;
        if (result != S_OK) {
            EXPECT_TRUE(FAILED(result)) << when;
            EXPECT_FALSE(Reported().empty()) << when << ": the open left the reporter empty";
            EXPECT_EQ(DocumentCount(), 0) << when << ": the open left documents in session";
            ASSERT_EQ(QORDocumentServices::Open(path, opened), S_OK)
                << when << ": " << testing::PrintToString(Reported());
        }
        ASSERT_NE(opened, nullptr) << when;
        EXPECT_EQ(GetData(*opened, "a"), "first") << when;
        EXPECT_EQ(DocumentCount(), 1) << when;
        if (HasFailure())
            return;
        RestartSession();
    }
    EXPECT_GT(failures, 10) << "an open makes more than a few allocations";
}

}  // namespace
}  // namespace varnholt::test

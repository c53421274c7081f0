#include "support/FileTest.h"
#include "support/platform/Products.h"
#include "support/platform/Reports.h"
#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/storage/managers/QORStorageData.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"

#include <gmock/gmock.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <iterator>

using namespace varnholt;
using namespace varnholt::test;

namespace {

using ContainerLoad = FileTest;

/// A container that asks for all the others while it is being read. Only a document that is being opened or saved
/// has a storage manager: read later, the container asks nothing.
class Impatient : public DataContainer {
public:
    using DataContainer::DataContainer;
    static inline std::vector<HRESULT> s_results;

protected:
    HRESULT Read(QORStreamDefinition& stream) override
    {
        QORDocument* document = GetDocument();
        if (QORStorageManager* manager = QORStorageManager::GetStorageManager(document))
            s_results.push_back(manager->LoadAllContainers(document));
        return DataContainer::Read(stream);
    }
};

TEST_F(ContainerLoad, LoadingAllFromInsideTheLoadOfOneDoesNothing)
{
    DataContainer::DefineType<Impatient>("TestData");
    SaveSample("a.QORPart");
    QORDocument& document = Open("a.QORPart");
    ASSERT_EQ(LoadedCount(document), 0);

    const StorageManagerLease manager(document);
    EXPECT_EQ(manager->LoadAllContainers(&document), S_OK);
    EXPECT_EQ(SampleData(document), "abc");
    EXPECT_THAT(Impatient::s_results, testing::ElementsAre(S_FALSE, S_FALSE, S_FALSE));
}

TEST_F(ContainerLoad, ContainersThatMustBeSingleAreReportedWhenRepeatedAndStillLoad)
{
    // The load of a component reports it, and so does an open of a plain file, naming the file.
    const QORComponentId component = ProductStructure::Authoring().CreateRepresentation("part");
    const std::pair<std::vector<const char*>, bool> cases[] = {
        {{"BfmCont", "AsdJointCont"}, false},
        {{"BfmCont", "BfmCont"}, true},
        {{"AsdJointCont", "Other", "AsdJointCont"}, true},
    };
    for (const auto& [userIds, reported] : cases) {
        QORDocument& written = NewDocument();
        for (std::size_t i = 0; i < userIds.size(); ++i)
            AddData(written, std::to_string(i).c_str(), "x").SetUserId(userIds[i]);
        const std::string path = SaveAs(written, "a.QORPart");
        RestartSession();
        ClearIncidents();

        QORStorageManager::SetLoadMode(QORLoadMode::Global);
        QORDocument* document = nullptr;
        ASSERT_EQ(QORTyxPrivateLoadPersistServices::OpenFromILockBytes2(MemoryLockBytes(ReadFile(path)).Get(),
                                                                        component, *FileId(path), document),
                  S_OK);
        EXPECT_EQ(static_cast<bool>(FindIncident("ERR_TYX_0012")), reported) << userIds[0];
        EXPECT_EQ(LoadedCount(*document), static_cast<int>(userIds.size()));
        QORStorageManager::SetLoadMode(QORLoadMode::Partial);
        RestartSession();

        ClearIncidents();
        Open("a.QORPart");
        const QORRef<QORError> plain = FindIncident("ERR_TYX_0012");
        EXPECT_EQ(static_cast<bool>(plain), reported) << userIds[0] << " in a plain file";
        if (plain) {
            EXPECT_THAT(plain->GetNLSMessage().ToStdString(), testing::HasSubstr(path));
        }
        RestartSession();
    }
}

/// The reads from the files while `step` runs.
template <class Step>
int ReadsOf(Step step)
{
    int reads = 0;
    const FileFaults counter([&](FileOperation operation, const std::string&) {
        reads += operation == FileOperation::Read;
        return S_OK;
    });
    step();
    return reads;
}

/// The reads from the file while each container is loaded, in turn, after the document alone was opened.
std::vector<int> ReadsOfEachContainerLoad(QORDocument& document, int containers)
{
    std::vector<int> counts;
    for (int i = 0; i < containers; ++i) {
        counts.push_back(ReadsOf([&] {
            const DataContainer* container = DataContainer::Open(document, std::to_string(i).c_str());
            EXPECT_TRUE(container && AsChars(container->GetData()) == "x") << i;
        }));
    }
    return counts;
}

class ContainerCount : public ContainerLoad {
protected:
    /// Saves a document of that many containers as "a.QORPart", and starts a new session.
    std::string SaveWithContainers(int containers)
    {
        QORDocument& written = NewDocument();
        for (int i = 0; i < containers; ++i)
            AddData(written, std::to_string(i).c_str(), "x");
        const std::string path = SaveAs(written, "a.QORPart");
        RestartSession();
        return path;
    }
};

TEST_F(ContainerCount, ContainersLoadedOneByOneCostReadsThatDoNotGrowWithTheirNumber)
{
    std::vector<int> counts;
    for (const int containers : {2, 12}) {
        SaveWithContainers(containers);
        std::ranges::copy(ReadsOfEachContainerLoad(Open("a.QORPart"), containers), std::back_inserter(counts));
        RestartSession();
    }
    EXPECT_THAT(counts, testing::Each(counts.front()));
}

TEST_F(ContainerCount, TheTypeAndTheIdentityOfAFileCostReadsThatDoNotGrowWithItsContainers)
{
    std::vector<std::pair<int, int>> counts;
    for (const int containers : {2, 12}) {
        const QORUnicodeString path = SaveWithContainers(containers);
        QORUnicodeString type;
        QORUuid uuid = QORUuid::Null();
        counts.emplace_back(
            ReadsOf([&] { EXPECT_EQ(QORTyxPrivateLoadPersistServices::RetrieveDocumentType(path, {}, type), S_OK); }),
            ReadsOf([&] { EXPECT_EQ(QORGetIdentifierFromPath(path, uuid), S_OK); }));
        EXPECT_EQ(type, "QORPart");
        EXPECT_NE(uuid, QORUuid::Null());
    }
    EXPECT_EQ(counts[0], counts[1]);
}

TEST_F(ContainerCount, AnOpenReadsTheTreeOfItsFileOnceBesidesWhatEachContainerReadsOfItself)
{
    std::vector<int> opening;
    std::vector<int> tree;
    for (const int containers : {2, 12}) {
        const std::string path = SaveWithContainers(containers);
        opening.push_back(ReadsOf([&] { Open("a.QORPart"); }));
        tree.push_back(ReadsOf([&] { QORMakeRef<QORStorageData>(path); }));
        RestartSession();
    }
    // Each container reads its own storage property, which the tree holds too, and nothing else while it is opened.
    EXPECT_EQ(opening[1] - opening[0], 2 * (tree[1] - tree[0]));
}

TEST_F(ContainerLoad, TheContainersLeftInAFileThatWasSavedAgainStillLoad)
{
    QORDocument& written = NewDocument();
    for (const char* userId : {"A", "B", "C", "D"})
        AddData(written, userId, userId);
    SaveAs(written, "a.QORPart");
    RestartSession();

    QORDocument& document = Open("a.QORPart");
    EXPECT_EQ(GetData(document, "A"), "A");
    AddData(document, "E", "E");
    ASSERT_EQ(QORDocumentServices::Save(document), S_OK);
    EXPECT_EQ(GetData(document, "B"), "B");
    SaveAs(document, "b.QORPart");
    EXPECT_EQ(GetData(document, "C") + GetData(document, "D") + GetData(document, "E"), "CDE");
}

/// Sets the data of the container, loading it when needed.
void SetData(QORDocument& document, const char* userId, std::string_view bytes)
{
    DataContainer* container = DataContainer::Open(document, userId);
    ASSERT_NE(container, nullptr) << userId;
    ASSERT_EQ(container->SetData(QORBinary(AsOctets(bytes))), S_OK);
}

TEST_F(ContainerLoad, ContainersLeftInAFileThatAnotherProgramReplacedAreNotReadFromTheNewVersion)
{
    const std::string path = SaveSample("a.QORPart");
    const std::string first = m_folder.WriteFile("first", ReadFile(path));
    {
        QORDocument& document = Open("a.QORPart");
        for (const auto& [userId, bytes] : {std::pair{"A", "x"}, {"B", "y"}, {"C", "z"}})
            SetData(document, userId, bytes);
        ASSERT_EQ(QORDocumentServices::Save(document), S_OK);
    }
    const std::string second = m_folder.WriteFile("second", ReadFile(path));
    m_folder.WriteFile("kept", ReadFile(path));
    RestartSession();
    std::filesystem::rename(first, path);

    QORDocument& document = Open("a.QORPart");
    EXPECT_EQ(GetData(document, "A"), "a");
    std::filesystem::rename(second, path);
    ClearIncidents();
    for (const char* userId : {"B", "C"}) {
        EXPECT_EQ(DataContainer::Open(document, userId), nullptr) << userId;
        const QORRef<QORError> replaced = FindIncident("ERR_TYX_0059");
        ASSERT_TRUE(replaced) << userId;
        EXPECT_THAT(replaced->GetNLSMessage().ToStdString(), testing::HasSubstr(path));
        ClearIncidents();
    }
    EXPECT_EQ(GetData(document, "A"), "a");

    // Nor does a save copy them from there.
    SetData(document, "A", "w");
    EXPECT_FALSE(SUCCEEDED(QORDocumentServices::Save(document)));
    const QORRef<QORError> notSaved = FindIncident("ERR_TYX_0059");
    ASSERT_TRUE(notSaved);
    EXPECT_THAT(notSaved->GetNLSMessage().ToStdString(), testing::HasSubstr(path));
    EXPECT_EQ(ReadFile(path), ReadFile(m_folder.Path("kept")));

    // Nor a save under another name, whose message names the file that was replaced.
    ClearIncidents();
    const std::string copy = m_folder.Path("copy.QORPart");
    EXPECT_FALSE(SUCCEEDED(QORDocumentServices::SaveAs(document, copy)));
    const QORRef<QORError> notCopied = FindIncident("ERR_TYX_0059");
    ASSERT_TRUE(notCopied);
    EXPECT_THAT(notCopied->GetNLSMessage().ToStdString(), testing::HasSubstr(path));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(document.StorageName(), path);
}

TEST_F(ContainerLoad, FarMoreDocumentsThanDescriptorsStillLoadTheirContainersLater)
{
    // Four times as many documents as descriptors: none of them keeps its file open.
    constexpr rlim_t kDescriptors = 64;
    constexpr int kDocuments = 4 * kDescriptors;
    const std::string sample = ReadFile(SaveSample("sample.QORPart"));
    rlimit usual{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
    const rlimit few{kDescriptors, usual.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    const ScopeExit restore([&] { setrlimit(RLIMIT_NOFILE, &usual); });

    std::vector<QORDocument*> documents;
    for (int i = 0; i < kDocuments; ++i) {
        const std::string name = std::to_string(i) + ".QORPart";
        m_folder.WriteFile(name, sample);
        documents.push_back(&Open(name));
        ASSERT_EQ(GetData(*documents.back(), "A"), "a") << i;
    }
    for (QORDocument* document : documents)
        ASSERT_EQ(GetData(*document, "B") + GetData(*document, "C"), "bc");
    EXPECT_THAT(IncidentKeys(), testing::IsEmpty());
}

/// The name as the storage directory of a file holds it.
std::string Utf16Bytes(const std::string& text)
{
    std::string bytes;
    for (const char code : text)
        bytes += {code, '\0'};
    return bytes;
}

TEST_F(ContainerLoad, AContainerIsReadFromItsOwnStorageAfterItsFileWasRewrittenInPlaceKeepingItsSizeAndTime)
{
    QORDocument& written = NewDocument();
    const std::string a = Utf16Bytes(AddData(written, "A", "a").GetUuid()->UUID_to_chaine());
    const std::string b = Utf16Bytes(AddData(written, "B", "b").GetUuid()->UUID_to_chaine());
    const std::string path = SaveAs(written, "a.QORPart");
    RestartSession();

    // Another program swaps the names of the two container storages, within the same size and time.
    std::string swapped = ReadFile(path);
    const std::size_t atA = swapped.find(a);
    const std::size_t atB = swapped.find(b);
    ASSERT_NE(atA, std::string::npos);
    ASSERT_NE(atB, std::string::npos);
    swapped.replace(atA, a.size(), b).replace(atB, b.size(), a);

    QORDocument& document = Open("a.QORPart");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).write(swapped.data(), swapped.size());
    const timespec times[] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    EXPECT_EQ(GetData(document, "A") + GetData(document, "B"), "ab");
}

}  // namespace

#include "support/FileTest.h"
#include "support/platform/Products.h"
#include "support/platform/Reports.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"

#include <gmock/gmock.h>

using namespace varnholt;
using namespace varnholt::test;

namespace {

using ContainerLoad = FileTest;

/// A container that asks for all the others while it is being read.
class Impatient : public DataContainer {
public:
    using DataContainer::DataContainer;
    static inline std::vector<HRESULT> s_results;

protected:
    HRESULT Read(QORStreamDefinition& stream) override
    {
        QORDocument* document = GetDocument();
        s_results.push_back(QORStorageManager::GetStorageManager(document)->LoadAllContainers(document));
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
    // Only the load of a component reports it.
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
    }
}

}  // namespace

/*
 * Saves a small product structure, restarts the session and checks what comes back from the stored
 * records. SetUp builds the structure afresh for each test, and ids from before a restart are
 * looked up again with Again. The tests go from a plain round trip through deletion and unloading
 * to the save, completion and open engines, and end with damaged records written straight to disk.
 */
#include "support/RepositoryTest.h"
#include "support/platform/Reports.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/storage/StorageTypes.h"

#include <filesystem>
#include <fstream>

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// A car with two wheels, each with a port.
class StoredStructure : public RepositoryTest {
protected:
    // The base comes first because Product() is used right after. Both instances share one wheel
    // reference, so the axis exists once, under the wheel, and not once per side.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        m_car = NewReference("Car");
        m_wheel = Product().CreateReference("Wheel");
        m_left = Product().CreateInstance(m_car, m_wheel, "Left");
        m_right = Product().CreateInstance(m_car, m_wheel, "Right");
        m_axis = Product().CreatePort(m_wheel, "Axis");
    }

    static std::vector<QORComponentId> Inside(const QORComponentId& owner)
    {
        QORListValQORComponentId children;
        EXPECT_TRUE(SUCCEEDED(owner.HasAggregatedComponents(children)));
        return {children.begin(), children.end()};
    }

    std::string RecordOf(const QORComponentId& component) const
    {
        return m_repository.GetRecords().PathOf(component.GetPLMID().GetPhysicalId());
    }

    QORComponentId m_car, m_wheel, m_left, m_right, m_axis;
};

TEST_F(StoredStructure, ComesBackAsItWasSaved)
{
    EXPECT_EQ(S_OK, Product().SetProperties(m_wheel, {.alias = "Wheel", .frozen = true}));
    EXPECT_EQ(S_OK, Product().SetAttribute(m_car, "Seats", 4));
    QORQuvAny stamp, stampAgain;
    EXPECT_EQ(S_OK, QORIxoRestrictedServices::GetMasterStamp(m_car, stamp));

    const QORComponentId car = Reopen(m_car);
    EXPECT_THAT(Inside(car), UnorderedElementsAre(Again(m_left), Again(m_right)));
    EXPECT_THAT(Inside(Again(m_wheel)), ElementsAre(Again(m_axis)));
    EXPECT_TRUE(Again(m_wheel).IsFrozen());
    EXPECT_EQ(ProductStructure::GetProperties(Again(m_axis)).functionalName, "Axis");
    EXPECT_EQ(ProductStructure::GetProperties(car).attributes.Get("Seats"), QORQuvAny(4));
    EXPECT_EQ(S_OK, QORIxoRestrictedServices::GetMasterStamp(car, stampAgain));
    EXPECT_EQ(stampAgain, stamp);
    // Nothing has changed since the reopening, so the save has nothing to write and answers
    // S_FALSE, which still counts as success.
    EXPECT_EQ(m_repository.Save(car), S_FALSE);
}

TEST_F(StoredStructure, ASaveRemovesWhatWasDeletedAndKeepsWhatIsNotLoaded)
{
    const QORComponentId car = Reopen(m_car);
    // The axis is merely unloaded while the left instance is deleted. Both are absent from the
    // session at the next save, but only the deleted one may lose its record.
    ASSERT_EQ(Product().Unload(Again(m_axis)), S_OK);
    const QORComponentId rim = Product().CreatePort(Again(m_wheel), "Rim");
    ASSERT_EQ(Product().Delete(Again(m_left)), S_OK);

    Reopen(car);
    EXPECT_THAT(Inside(Again(m_car)), ElementsAre(Again(m_right)));
    EXPECT_THAT(Inside(Again(m_wheel)), UnorderedElementsAre(Again(m_axis), Again(rim)));
    EXPECT_FALSE(std::filesystem::exists(RecordOf(m_left)));
}

TEST_F(StoredStructure, TheEnginesSaveCompleteAndOpen)
{
    QORPLMSessionManagementBuilder builder;
    // Just one instance goes into the scope, yet the car later opens with both, so the save has to
    // reach beyond what was added.
    EXPECT_EQ(S_OK, builder.GetSaveScope().Add(m_left));
    ASSERT_EQ(builder.GetSaveEngine()->Save(builder.GetSaveScope()), S_OK);
    RestartSession();

    QORListVal<QORPLMID> graph;
    graph.Append(m_axis.GetPLMID());
    ASSERT_EQ(QORPLMEnginesToolbox::GetCompleteGraph()->CompleteGraph(
                  graph, QORIPLMCompleteGraphEngine::Mode::OwnersReferencesAndAggregated),
              S_OK);
    // Completion adds the wheel as owner of the axis but does not climb to the car that
    // instantiates it, which is why the car stays unloaded after the open.
    EXPECT_THAT(graph, ElementsAre(m_axis.GetPLMID(), m_wheel.GetPLMID()));
    builder.SetLifeCycleBag(&m_bag);
    ASSERT_EQ(builder.GetOpenEngine()->Open(graph), S_OK);
    EXPECT_TRUE(Again(m_wheel).IsLoaded());
    EXPECT_FALSE(Again(m_car).IsLoaded());

    EXPECT_EQ(S_OK, m_bag.RemoveAll());
    EXPECT_FALSE(Again(m_wheel).IsLoaded());
    EXPECT_EQ(Inside(OpenProduct(m_car.GetPLMID())).size(), 2U);
}

TEST_F(StoredStructure, ABadRecordFailsTheOpenWhichLoadsNothing)
{
    SaveProduct(m_car);
    RestartSession();
    const std::string good = ReadFile(RecordOf(m_axis));
    std::string flipped = good;
    flipped[good.size() / 2] ^= 1;
    host::Record misplaced;
    EXPECT_EQ(S_OK, m_repository.GetRecords().Read(m_axis.GetPLMID().GetPhysicalId(), misplaced));
    // This record is well formed but names an instance as owner of the axis in place of the wheel.
    // It can be read and fails later, hence CannotLoad and not CannotReadRecord.
    misplaced.owner = m_left.GetPLMID();
    EXPECT_EQ(S_OK, m_repository.GetRecords().Write(misplaced));

    const std::pair<std::string, const char*> cases[] = {{ReadFile(RecordOf(m_axis)), "CannotLoad"},
                                                         {flipped, "CannotReadRecord"},
                                                         {good.substr(0, good.size() - 1), "CannotReadRecord"},
                                                         {"", "CannotReadRecord"},
                                                         {ReadFile(RecordOf(m_left)), "CannotReadRecord"}};
    QORComponentId car;
    for (const auto& [content, error] : cases) {
        // The temporary stream truncates the file and closes at the end of the statement, so the
        // open below sees the full content.
        std::ofstream(RecordOf(m_axis)) << content;
        const QORRuzIncidentGroup incidents;
        EXPECT_TRUE(FAILED(m_repository.Open(m_car.GetPLMID(), m_bag, car)));
        ASSERT_TRUE(incidents.GetFirstIncident());
        EXPECT_STREQ(incidents.GetFirstIncident()->GetMsgId(), error);
        for (const QORComponentId& component : {m_car, m_wheel, m_left, m_axis})
            EXPECT_FALSE(Again(component).IsLoaded());
    }

    std::filesystem::remove(RecordOf(m_axis));
    const QORComponentId axis = Again(m_axis);
    EXPECT_EQ(m_repository.Open(m_car.GetPLMID(), m_bag, car), STG_E_FILENOTFOUND);
    EXPECT_EQ(axis.GetCIDPartialStatus(), QORCIDPartialStatus::BrokenRemote);
    // With the sound record back the same open succeeds, so the earlier failures leave nothing
    // behind that blocks it.
    std::ofstream(RecordOf(m_axis)) << good;
    EXPECT_EQ(m_repository.Open(m_car.GetPLMID(), m_bag, car), S_OK);
}

}  // namespace
}  // namespace varnholt::test

/*
 * Removes and unloads the components of a small car structure, through life cycle transactions,
 * through bags that hold roots, and through the unload manager. A fake repository stands at the
 * far end: it carries out the removals and records them with the announcements, so that the tests
 * can compare both orders. One transaction can be open at a time, whoever opens it, which is why
 * many tests end by checking that Find() gives none. What may go depends on who holds it: a bag, a
 * guard or the undo log.
 */
#include "LifeCycleTest.h"
#include "varnholt/lifecycle/transactions/QORIxoUnloadManagerImpl.h"
#include "varnholt/lifecycle/transactions/QORTyxLifeCycleRootsBag.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/RepositoryServices.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"

#include <optional>

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::string AliasOf(const QORComponentId& component)
{
    return ProductStructure::GetProperties(component).alias.ToStdString();
}

std::vector<std::string> AliasesOf(const QORListPtrQORIPLMComponent& objects)
{
    std::vector<std::string> aliases;
    for (QORIPLMComponent* object : objects) {
        QORComponentId component;
        EXPECT_EQ(S_OK, QORComponentId::Get(object, component));
        aliases.push_back(AliasOf(component));
    }
    return aliases;
}

/// Only takes components out of the session, and notes what it is told.
class RemovingRepository : public RepositoryServices, private QORIPLMSessionManagerListener {
public:
    // The registration lasts as long as the object, so destroying the repository leaves the
    // session without one.
    RemovingRepository() { Register(this); }
    ~RemovingRepository() override { Register(nullptr); }

    std::vector<std::string> removed;
    std::vector<std::string> announced;
    /// A component that it claims to remove, but keeps.
    QORComponentId stuck;

private:
    // The alias is noted before the component goes, while its properties can still be read. For
    // the stuck component it answers S_OK without unloading, so a caller that trusts the result
    // alone would miss the failure.
    HRESULT RemoveComponent(QORIComponent* object) override
    {
        QORComponentId component;
        EXPECT_EQ(S_OK, QORComponentId::Get(object, component));
        removed.push_back(AliasOf(component));
        return component == stuck ? S_OK : ProductStructure::Authoring().Unload(component);
    }

    QORIPLMSessionManagerListener* GetSessionManagerListener() override { return this; }
    void OnNotificationStart() override { announced.push_back("("); }
    void OnComponentUnloaded(const QORComponentId& component, Operation) override
    {
        announced.push_back(AliasOf(component));
    }
    void OnNotificationEnd() override { announced.push_back(")"); }

    // From here on the services are stubs: removals and unloads have to work without them.
    HRESULT CleanComponentAfterFailure(QORIComponent*) override { return E_NOTIMPL; }
    HRESULT CreateLightRepReference(const QORPLMTypeH&, QORBaseUnknown*&) override { return E_NOTIMPL; }
    HRESULT LoadComponent(const QORComponentId&, QORHovURLConnection*, QORIPLMEngineListener*) override
    {
        return E_NOTIMPL;
    }
    HRESULT ReadSemanticRelations(const QORIPLMRecordRead&, QORListPtr<QORPLMSemanticRelation>&) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetAlternateType(const QORPLMTypeH&, QORPLMTypeH&) override { return E_NOTIMPL; }
    QORRef<QORIPLMCompleteGraphEngine> CreateCompleteGraphEngine() override { return nullptr; }
    QORRef<QORIPLMOpenEngine> CreateOpenEngine(const QORPLMSessionManagementBuilder&) override { return nullptr; }
    QORRef<QORIPLMSaveEngine> CreateSaveEngine(const QORPLMSessionManagementBuilder&) override { return nullptr; }
    std::optional<QORIxoExternalStreamDescriptor> FindLinkContainer(const QORComponentId&) override { return {}; }
    HRESULT Duplicate(const QORComponentId&, QORPLMBag&, QORComponentId&, QORIPLMSelectiveLoadingRuleSet*,
                      QORIPLMEngineListener*) override
    {
        return E_NOTIMPL;
    }
};

/// A car with a port and an instance of a wheel.
class ComponentRemoval : public LifeCycleTest {
protected:
    void SetUp() override
    {
        LifeCycleTest::SetUp();
        const ProductStructure product = ProductStructure::Authoring();
        m_car = product.CreateReference("car");
        m_wheel = product.CreateReference("wheel");
        m_front = product.CreateInstance(m_car, m_wheel, "front");
        m_port = product.CreatePort(m_car, "hitch");
    }

    static HRESULT Remove(const QORComponentId& component)
    {
        return QORLifeCycleTransaction::ExecuteTransaction(component, REMOVE);
    }

    // Computes a graph of its own with VALIDATE and does not commit it, so nothing is removed. The
    // component must be one that cannot go, or the check for a refusal fails.
    static LockInfo WhyStays(const QORComponentId& component)
    {
        QORLifeCycleGraph graph(REMOVE);
        EXPECT_EQ(S_OK, graph.AddRoot(component));
        EXPECT_EQ(S_OK, graph.Compute(VALIDATE));
        EXPECT_FALSE(graph.AreAllAuthorized());
        return graph.GetEntity(component, false)->GetLockInfo();
    }

    // Registered when the fixture is constructed, before SetUp makes the components; it is
    // optional so that a test can take the repository away with reset().
    std::optional<RemovingRepository> m_repository{std::in_place};
    QORComponentId m_car, m_wheel, m_front, m_port;
};

TEST_F(ComponentRemoval, WhenTheLastCopyOfABagDiesAllGoOnceAndOwnersLast)
{
    std::optional<QORTyxLifeCycleRootsBag> bag(std::in_place);
    EXPECT_EQ(bag->RemoveAll(), E_FAIL);
    EXPECT_EQ(bag->InsertRoot(m_car.GetObjectInSession()), S_OK);
    EXPECT_EQ(bag->InsertRoot(m_car.GetObjectInSession()), S_FALSE);
    // The copy shares the roots, so the death of the first bag removes nothing and the car is
    // still held.
    std::optional<QORPLMBag> copy = QORPLMLifeCycleRootsBag(*bag).Transfer();
    bag.reset();
    EXPECT_EQ(WhyStays(m_car), LockInfo::Bag);
    // The wheel has no lock of its own; it stays because its instance belongs to the car that the
    // bag holds.
    EXPECT_EQ(WhyStays(m_wheel), LockInfo::NoLock);

    const std::string trace = TraceOf([&] { copy.reset(); });
    // The instance goes first, as it ties the car to the wheel, then the port before the car that
    // owns it. The wheel comes fourth, and ranks count from zero, hence Rank[3].
    EXPECT_THAT(RequestsIn(trace), ElementsAre(HasSubstr("Alias[front]"), HasSubstr("TypeName[PLMCorePort]"),
                                               HasSubstr("Alias[car]"), HasSubstr("Rank[3]")));
    EXPECT_FALSE(m_car.IsLoaded() || m_wheel.IsLoaded() || m_front.IsLoaded() || m_port.IsLoaded());
}

TEST_F(ComponentRemoval, AReferenceThatIsHeldOutlivesItsInstances)
{
    QORPLMLifeGuard guard;
    EXPECT_EQ(S_OK, guard.InsertRoot(m_wheel));
    EXPECT_EQ(WhyStays(m_wheel), LockInfo::VRIM);
    EXPECT_EQ(S_OK, ProductStructure::Authoring().MarkSaved(m_front));
    EXPECT_EQ(S_OK, ProductStructure::Authoring().Delete(m_front));

    EXPECT_EQ(Remove(m_car), S_OK);
    EXPECT_TRUE(m_wheel.IsLoaded());
    // The filter All is asked for so that a deleted instance would be found if it were still in
    // the session.
    EXPECT_FALSE(m_front.GetObjectInSession(QORPLMQueryFilter::All)) << "a deleted instance goes with its owner";
    EXPECT_EQ(Remove(m_car), S_OK);
}

TEST_F(ComponentRemoval, AFileLegacyBagHoldsAPortByItsOwnerAndRemovesTheOwnerWhenTheLastLeaves)
{
    QORTyxFileLegacyLifeCycleRootsBag bag;
    EXPECT_EQ(bag.InsertRoot(m_car.GetObjectInSession()), S_OK);
    EXPECT_EQ(bag.InsertRoot(m_port.GetObjectInSession()), S_FALSE) << "the port stands for the car";
    // The port was answered with S_FALSE, as the car was already held, but it still counts as a
    // holder: when the car leaves the bag, the port keeps it loaded.
    EXPECT_EQ(bag.RemoveRoot(m_car.GetObjectInSession()), S_OK);
    EXPECT_TRUE(m_car.IsLoaded());

    EXPECT_EQ(bag.RemoveRoot(m_port.GetObjectInSession()), S_OK);
    EXPECT_FALSE(m_car.IsLoaded() || m_port.IsLoaded() || m_front.IsLoaded());
}

TEST_F(ComponentRemoval, AComponentNoLongerLoadedIsNoRootAndSaysSo)
{
    EXPECT_EQ(Remove(m_car), S_OK);
    ASSERT_FALSE(m_car.IsLoaded());

    const ScopedLifeCycleTransaction transaction(REMOVE);
    // S_FALSE is no error: the transaction stays usable without the root, and its commit has
    // nothing to do.
    EXPECT_EQ(transaction->AddRootComponent(m_car), S_FALSE);
    EXPECT_EQ(transaction->FindEntity(m_car), nullptr);
    EXPECT_EQ(transaction->Commit(), S_OK);
}

TEST_F(ComponentRemoval, TheUndoBagOnlyForgets)
{
    QORTyxLifeCycleRootsBag bag;
    // The usage is set before the first root comes in. With the undo kind, letting go of a root
    // does not start a removal, unlike the bags of the tests above.
    bag.SetUsage(QORTyxLifeCycleRootsBag::CreateImpl(QORIxoBagKind::UndoRedo, nullptr).Get());
    EXPECT_EQ(S_OK, bag.InsertRoot(m_car.GetObjectInSession()));
    EXPECT_EQ(S_OK, bag.InsertRoot(m_wheel.GetObjectInSession()));
    EXPECT_EQ(bag.RemoveRoot(m_car.GetObjectInSession()), S_OK);
    EXPECT_EQ(bag.RemoveAll(), S_OK);
    EXPECT_THAT(m_repository->removed, ElementsAre());
}

TEST_F(ComponentRemoval, ACommitThatCannotGoOnFails)
{
    // The repository reports success, yet the instance is still loaded, so the commit must notice
    // this itself and stop before it takes the car.
    m_repository->stuck = m_front;
    EXPECT_EQ(Remove(m_car), E_FAIL);
    EXPECT_TRUE(m_car.IsLoaded());

    m_repository.reset();
    EXPECT_EQ(Remove(m_car), E_FAIL);
    EXPECT_THAT(m_log.Text(), HasSubstr("DoTrelmNavRemove failed on a "));
    EXPECT_FALSE(QORLifeCycleTransaction::Find());
}

TEST_F(ComponentRemoval, AnUnloadTellsOfModificationsAndCanBeCancelled)
{
    // This leaves the instance as the one component with unsaved work, which the expected lists
    // below rest on.
    for (const QORComponentId& component : {m_car, m_wheel, m_port})
        EXPECT_EQ(S_OK, ProductStructure::Authoring().MarkSaved(component));
    QORIxoUnloadManagerImpl unload;
    EXPECT_EQ(unload.CommitUnload(), S_FALSE);
    EXPECT_EQ(unload.AddComponent(m_port.GetObjectInSession()), E_INVALIDARG);
    EXPECT_FALSE(QORLifeCycleTransaction::Find());

    // The instance has never been saved: first as a root of its own, then as part of its owner.
    for (const auto& [component, authorized, impacted] :
         {std::tuple(m_wheel, std::vector<std::string>{"wheel", "front"}, "front"), {m_car, {"car"}, "car"}}) {
        ASSERT_EQ(unload.AddComponent(component.GetObjectInSession()), S_OK);
        // The first manager has its transaction open, so a second one is refused.
        EXPECT_EQ(QORIxoUnloadManagerImpl().AddComponent(m_car.GetObjectInSession()), E_FAIL);
        bool all = false, modified = false;
        EXPECT_EQ(unload.ComputeUnload(all, modified), S_OK);
        EXPECT_TRUE(all && modified);

        // One list serves both queries: the second must replace what the first put in, or the
        // authorized roots would show up again below.
        QORListPtrQORIPLMComponent list;
        EXPECT_EQ(unload.GetAuthorizedRootComponents(list), S_OK);
        EXPECT_EQ(AliasesOf(list), authorized);
        EXPECT_EQ(unload.GetRootComponentsWithImpactedModifications(list), S_OK);
        EXPECT_THAT(AliasesOf(list), ElementsAre(impacted));

        EXPECT_EQ(unload.CancelUnload(), S_FALSE);
        EXPECT_FALSE(QORLifeCycleTransaction::Find());
    }
    EXPECT_THAT(m_repository->removed, ElementsAre());
}

TEST_F(ComponentRemoval, UnloadingWhatOnlyTheUndoLogHoldsEmptiesTheLog)
{
    QOREModelUndoRedoManager& undo = QORTyxSessionUndoInternalServices::GetSessionUndoObject();
    TyxUndoRedoErrorId error;
    ASSERT_EQ(undo.NewTransaction({}, error), 1u);
    QORTyxLifeCycleRootsBag undoBag, userBag;
    undoBag.SetUsage(QORTyxLifeCycleRootsBag::CreateImpl(QORIxoBagKind::UndoRedo, nullptr).Get());
    EXPECT_EQ(S_OK, undoBag.InsertRoot(m_wheel.GetObjectInSession()));
    EXPECT_EQ(S_OK, userBag.InsertRoot(m_car.GetObjectInSession()));

    QORIxoUnloadManagerImpl unload;
    ASSERT_EQ(unload.AddComponents({m_wheel.GetObjectInSession(), m_car.GetObjectInSession()}), S_OK);
    // Both start at the opposite of what is expected of them or of what would pass unnoticed: all
    // must be written to become false.
    bool all = true, modified = false;
    QORListPtrQORIPLMComponent refused;
    EXPECT_EQ(unload.ComputeUnload(all, modified), S_OK);
    EXPECT_FALSE(all);
    EXPECT_EQ(unload.GetNotAuthorizedRootComponents(refused), S_OK);
    // The wheel is held too, but by the undo bag, which does not stop an unload; the bag of the
    // user does, so the car is refused.
    EXPECT_THAT(AliasesOf(refused), ElementsAre("car"));

    EXPECT_EQ(unload.CommitUnload(), S_OK);
    EXPECT_FALSE(undo.FindTransaction(1));
    EXPECT_FALSE(undo.GetSpecialStepHandler());
    // The announcement follows the roots, wheel then front, while the removal takes the instance
    // before its reference.
    EXPECT_THAT(m_repository->announced, ElementsAre("(", "wheel", "front", ")"));
    EXPECT_THAT(m_repository->removed, ElementsAre("front", "wheel"));
    EXPECT_TRUE(m_car.IsLoaded());
    EXPECT_FALSE(QORLifeCycleTransaction::Find());
}

}  // namespace
}  // namespace varnholt::test

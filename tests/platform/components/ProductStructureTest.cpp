/*
 * Exercises a product structure held in a session: references, the instances that place them in
 * one another, and the paths that name one occurrence. The fixture builds a small car before each
 * test and ends the session after it. Tests change the structure through `product`, then ask
 * component ids what became of them. The later ones ask the log of user actions to translate an
 * old path into the one that replaces it. Most checks compare ids, so they rely on equal paths
 * giving equal ids.
 */
#include "support/platform/Products.h"
#include "varnholt/platform/components/QORComponentIdBuilder.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/components/QORVrimZerkComponent.h"
#include "varnholt/platform/components/Reidentification.h"
#include "varnholt/platform/identifiers/QORIAdpPLMIdentificator.h"

#include <gmock/gmock.h>

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using Log = QORUFOLogAccessForReroute;
using enum ProductStructure::Kinship;

/// A car with two axles, each with a wheel that has a shape and a port.
class Product : public testing::Test {
protected:
    void TearDown() override { EndSession(); }

    // The session is shared by the whole process, so what a test leaves in it would reach the next
    // one. It has to bear being ended twice, because one test ends it and `TearDown` does so
    // again.
    static void EndSession()
    {
        QORVrimQORSessionListener::OnQORSessionDeleted("", QORVrimQORSessionListener::Phase::Ending, false);
    }

    // Accepts `S_FALSE` as well as `S_OK`, so an owner with nothing in it gives an empty list
    // instead of a failure.
    static QORListValQORComponentId Inside(const QORComponentId& owner, QORPLMAggregationFilter filter = {})
    {
        QORListValQORComponentId inside;
        EXPECT_TRUE(SUCCEEDED(owner.HasAggregatedComponents(inside, QORPLMAggregationKind::All, filter)));
        return inside;
    }

    /// The context and the target that the log gives; null ones when it gives none.
    std::pair<QORComponentId, QORComponentId> Substitution(const QORComponentId& component) const
    {
        QORPLMID context;
        QORPLMID target;
        EXPECT_TRUE(SUCCEEDED(Log::GetSubstitution(component, context, target)));
        return {Reserve(product, context), Reserve(product, target)};
    }

    // Members are initialised in the order of their declaration: `product` has to come first, and
    // each reference before the instances that use it.
    const ProductStructure product = ProductStructure::Authoring();
    const QORComponentId car = product.CreateReference("Car");
    const QORComponentId axle = product.CreateReference("Axle");
    const QORComponentId wheel = product.CreateReference("Wheel");
    const QORComponentId shape = product.CreateRepresentation("Shape");
    // Both instances place the same axle, so `left`, which is made once inside the axle, occurs
    // under `front` and under `rear`.
    const QORComponentId front = product.CreateInstance(car, axle, "Front");
    const QORComponentId rear = product.CreateInstance(car, axle, "Rear");
    const QORComponentId left = product.CreateInstance(axle, wheel, "Left");
    const QORComponentId shaped = product.CreateInstance(wheel, shape);
    const QORComponentId hub = product.CreatePort(wheel, "Hub");
};

TEST_F(Product, EqualPathsAreOneIdHoweverTheyAreReached)
{
    const QORComponentId path = PathOf({front, left, hub});
    // A path given as an element is flattened, so grouping makes no difference, and a path of one
    // element is the component itself.
    EXPECT_EQ(PathOf({PathOf({front, left}), hub}), path);
    EXPECT_EQ(Reserve(product, path.GetPLMID()), path);
    EXPECT_NE(PathOf({rear, left, hub}), path);
    EXPECT_EQ(PathOf({hub}), hub);

    QORComponentId found;
    ASSERT_EQ(QORComponentId::FindFromObjects(path.GetObjects(), found), S_OK);
    EXPECT_EQ(found, path);
    // The owner of a path is that of its first element: `front` lies in the car. Its object in
    // session is that of its last element, the hub.
    ASSERT_EQ(path.HasPLMOwner(found), S_OK);
    EXPECT_EQ(found, car);

    QORIPLMComponent_var object;
    ASSERT_EQ(path.QueryObjectInSession(object), S_OK);
    ASSERT_EQ(QORComponentId::Get(object.Get(), found), S_OK);
    EXPECT_EQ(found, hub);
}

TEST_F(Product, RefusesWhatWouldBreakTheStructure)
{
    QORComponentId once;
    // Its single permitted use is spent in the car, so the last case below is refused.
    ASSERT_EQ(product.Create({.type = PLMType_CoreRepReference, .properties = {.onceInstantiable = true}}, once), S_OK);
    ASSERT_TRUE(product.CreateInstance(car, once));
    const QORComponentId stranger =
        ProductStructure::InNewSpace("Other", "TST", QORPLMSpaceCategory::Remote).CreateReference("X");

    // The car already contains the wheel through the axle, so placing it in the wheel closes a
    // loop. The invalid arguments are a representation placed by a plain instance, a component of
    // another space, an instance as owner, a port without owner and an unknown type.
    const std::pair<ComponentDescription, HRESULT> cases[] = {
        {{PLMType_CoreInstance, wheel, car}, ProductStructure::kCycle},
        {{PLMType_CoreInstance, car, car}, ProductStructure::kCycle},
        {{PLMType_CoreInstance, car, shape}, E_INVALIDARG},
        {{PLMType_CoreInstance, car, stranger}, E_INVALIDARG},
        {{PLMType_CoreInstance, front, wheel}, E_INVALIDARG},
        {{PLMType_CorePort}, E_INVALIDARG},
        {{"NoSuchType"}, E_INVALIDARG},
        {{PLMType_CoreRepInstance, axle, once}, E_ACCESSDENIED},
    };
    for (const auto& [description, result] : cases) {
        QORComponentId created;
        EXPECT_EQ(product.Create(description, created), result) << description.type.GetName();
        EXPECT_FALSE(created);
    }
    // The first case tried to add to the wheel; its unchanged content shows that a refused
    // creation leaves nothing behind.
    EXPECT_THAT(Inside(wheel), ElementsAre(shaped, hub));
}

TEST_F(Product, RefusesStoredComponentsThatCloseACycle)
{
    const QORComponentId first = Reserve(product, product.NewIdentifier(PLMType_CorePort));
    const QORComponentId second = Reserve(product, product.NewIdentifier(PLMType_CorePort));
    // An owner may still be unloaded when its content is loaded, so the loop can only be noticed
    // when the second port arrives. That port then stays unloaded.
    ASSERT_EQ(product.Load(first, {.owner = second}, 1), S_OK);
    EXPECT_EQ(product.Load(second, {.owner = first}, 1), ProductStructure::kCycle);
    EXPECT_FALSE(second.IsLoaded());
}

TEST_F(Product, AComponentKeepsItsIdThroughUnloadAndLoad)
{
    const QORComponentId path = PathOf({front, left});
    // A saved component can be loaded again after an unload. The unsaved hub at the end of this
    // test becomes lost instead.
    EXPECT_EQ(S_OK, product.MarkSaved(left));
    // Held weakly, so that the unload can really free the object; a strong reference would keep it
    // alive.
    const QORBaseUnknown_WR object = left.GetObjectInSession();
    ASSERT_EQ(product.Unload(left), S_OK);

    QORComponentId found;
    QORQuvAny stamp;
    EXPECT_FALSE(object.Lock());
    // A path is only as open as its elements: `front` is still loaded, but `left` is not.
    EXPECT_EQ(path.GetCIDPartialStatus(), QORCIDPartialStatus::NotOpened);
    EXPECT_EQ(QORIxoRestrictedServices::GetMasterStamp(left, stamp), E_PENDING);
    EXPECT_EQ(product.GetSpace().Search_ByPhysicalIdentity(left.GetPLMID(), found), S_FALSE);
    EXPECT_TRUE(Inside(axle).IsEmpty());

    // Reserving the same identifier gives the same id, so the path made before the unload works
    // again without being rebuilt. The 42 comes back as the master stamp.
    ASSERT_EQ(product.Load(Reserve(product, left.GetPLMID()), {.owner = axle, .reference = wheel}, 42), S_OK);
    EXPECT_TRUE(path.IsLoaded());
    EXPECT_THAT(Inside(axle), ElementsAre(left));
    EXPECT_EQ(S_OK, QORIxoRestrictedServices::GetMasterStamp(left, stamp));
    EXPECT_EQ(stamp, QORQuvAny(42));

    EXPECT_EQ(S_OK, product.Unload(hub));
    EXPECT_EQ(hub.GetCIDPartialStatus(), QORCIDPartialStatus::Lost) << "it was never saved";
}

TEST_F(Product, DeletingAReferenceDeletesWhatIsInItAndItsInstances)
{
    // Everything starts out saved, so whatever the search for unsaved components finds later comes
    // from the deletion.
    for (const QORComponentId& component : {car, axle, wheel, shape, front, rear, left, shaped, hub})
        EXPECT_EQ(S_OK, product.MarkSaved(component));
    const QORComponentIdFilter unsaved{product.GetSpace(), QORComponentIdFilter::kUnsaved};
    ASSERT_EQ(QORComponentIdSearch::Search(unsaved), S_FALSE);

    ASSERT_EQ(product.Delete(wheel), S_OK);
    // Deleting the wheel takes its instance `left` and its content `shaped` and `hub`. The shape
    // survives, because only the instance that placed it lay in the wheel.
    for (const QORComponentId& deleted : {wheel, left, shaped, hub})
        EXPECT_EQ(deleted.GetTodoStatus(), QORCIDTodoStatus::WaitingForDeletion);
    EXPECT_TRUE(shape.IsLoaded());
    // Deleted components are hidden from default queries but stay reachable for those that ask for
    // them.
    EXPECT_FALSE(left.GetObjectInSession());
    EXPECT_TRUE(left.GetObjectInSession(QORPLMQueryFilter::All));
    EXPECT_TRUE(Inside(axle).IsEmpty());
    EXPECT_THAT(Inside(axle, QORPLMAggregationFilter::SearchDestroyedComponents), ElementsAre(left));

    QORListValQORComponentId toSave;
    EXPECT_EQ(S_OK, QORComponentIdSearch::Search(unsaved, &toSave));
    // The axle has lost an instance and needs saving. The four deleted components are not listed
    // with it.
    EXPECT_THAT(toSave, ElementsAre(axle));
}

TEST_F(Product, IdsOutliveTheirSessionAsUnusableOnes)
{
    const QORComponentId path = PathOf({front, left});
    EndSession();

    QORComponentId owner;
    EXPECT_FALSE(QORProxySpace::GetAuthoringProxySpace());
    EXPECT_EQ(path.GetCIDPartialStatus(), QORCIDPartialStatus::Unusable);
    EXPECT_EQ(path.HasPLMOwner(owner), S_FALSE);
    // With the session gone, creation gives a null id.
    EXPECT_FALSE(product.CreateReference("Late"));
}

TEST_F(Product, VersionsAreFoundByTheirFamilies)
{
    const QORComponentId minor = LoadVersionOf(product, wheel, MinorVersion);
    const QORComponentId major = LoadVersionOf(product, wheel, MajorVersion);
    const QORComponentId majorHub = LoadVersionOf(product, hub, MajorVersion, major);
    // Minor versions share a volatile label, so a path to one reads like a path to the other.
    EXPECT_EQ(PathOf({left, minor}).GetVolatileLabel(), PathOf({left, wheel}).GetVolatileLabel());
    EXPECT_EQ(minor.HasSameMinorFamily(wheel), S_OK);
    EXPECT_EQ(major.HasSameMinorFamily(wheel), S_FALSE);
    EXPECT_EQ(major.HasSameLogicalFamily(wheel), S_OK);

    std::unique_ptr<QORVrimSolutionProvider> solutions;
    ASSERT_EQ(QORVrimZerkComponent::FindLogicalEquivalenceByOwner({hub}, solutions), S_OK);
    // The wheel now has three versions in session. A port was loaded for the major one alone, so
    // the middle solution has no candidate for `hub` and the last one has `majorHub`.
    ASSERT_EQ(solutions->size(), 3u);
    EXPECT_TRUE((*solutions)[1].candidates[hub].empty());
    EXPECT_EQ((*solutions)[2].owner, major);
    EXPECT_THAT((*solutions)[2].candidates[hub], ElementsAre(majorHub));

    EXPECT_EQ(S_OK, product.Unload(wheel));
    QORIAdpPLMIdentificator old(wheel.GetPLMID());
    QORComponentId inSession;
    ASSERT_EQ(QORComponentIdBuilder::GetMinorInSessionFromListOfAdpIdentificator(product.GetSpace(), {&old}, inSession),
              S_OK);
    // With the wheel unloaded, its old identifier leads to the minor version still in session, not
    // to the major one.
    EXPECT_EQ(inSession, minor);
}

TEST_F(Product, TheLogFollowsAMoveFromAboveAndFromInside)
{
    QORComponentId moved;
    ASSERT_EQ(product.Move(PathOf({front, left}), car, moved), S_OK);
    EXPECT_THAT(Inside(car), ElementsAre(front, rear, moved));

    // Seen from the car, the old path is its own context. Started inside the axle, the path lacks
    // `front`, and the log adds it to the context.
    EXPECT_EQ(Substitution(PathOf({front, left, hub})), std::pair(PathOf({front, left, hub}), PathOf({moved, hub})));
    EXPECT_EQ(Substitution(PathOf({left, hub})), std::pair(PathOf({front, left, hub}), PathOf({moved, hub})));
    // The move took `left` out of the shared axle, so it vanished under `rear` too, but only the
    // occurrence under `front` was moved.
    EXPECT_FALSE(Substitution(PathOf({rear, left, hub})).second) << "that occurrence is simply gone";

    QORComponentId movedAgain;
    ASSERT_EQ(product.Move(moved, rear, movedAgain), S_OK);
    // The log chains both moves, from `front` to the car and from there into `rear`, so the oldest
    // path leads straight to the last place.
    EXPECT_EQ(Substitution(PathOf({front, left, hub})).second, PathOf({rear, movedAgain, hub}));
    // `front` places the axle, and `movedAgain` is a wheel inside that axle; putting the one into
    // the other would make the axle contain itself.
    EXPECT_EQ(product.Move(front, PathOf({rear, movedAgain}), moved), ProductStructure::kCycle);
    EXPECT_TRUE(front.IsLoaded());

    QORUFOUserActions actions;
    ASSERT_EQ(Log::GetImpactingOperationsTypes(product.GetSpace(), PathOf({front, left}).GetPLMID(), actions), S_OK);
    // One action, not two: the second move was applied to `moved`, not to this path.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->GetCategory(), QORUFOUserActionCategories::Move);
}

TEST_F(Product, TheLogFindsEquivalentsInAReplacement)
{
    const QORComponentId newWheel = LoadVersionOf(product, wheel, MajorVersion);
    // Gives the new wheel a counterpart of `shaped`, but none of `hub`. The log can therefore
    // translate the path to the shape below, while both questions about the hub fail.
    const QORComponentId newShaped = LoadVersionOf(product, shaped, MajorVersion, newWheel, shape);
    QORComponentId replacement;
    ASSERT_EQ(product.Replace(left, newWheel, replacement), S_OK);

    EXPECT_EQ(Substitution(PathOf({front, left, shaped, shape})).second,
              PathOf({front, replacement, newShaped, shape}));
    EXPECT_EQ(Substitution(wheel).second, newWheel);
    QORPLMID context;
    QORPLMID target;
    EXPECT_EQ(Log::GetSubstitution(PathOf({left, hub}), context, target), E_FAIL) << "the caller tries the port's name";
    EXPECT_EQ(Log::GetSubstitution(hub, context, target), E_FAIL);
}

TEST_F(Product, TheLogKnowsInsertionsAndSubstitutes)
{
    QORComponentId inserted;
    EXPECT_EQ(S_OK, product.Delete(left));
    ASSERT_EQ(product.Insert(axle, wheel, inserted), S_OK);
    QORPLMID context;
    QORPLMID target;
    // The old path goes through the deleted `left`; the answer goes through the new instance. A
    // path that already uses it needs no correction and gives `S_FALSE`.
    ASSERT_EQ(Log::GetCorrectOccurrenceAfterInsert(PathOf({front, left, shaped}), context, target), S_OK);
    EXPECT_EQ(target, PathOf({front, inserted, shaped}).GetPLMID());
    EXPECT_EQ(Log::GetCorrectOccurrenceAfterInsert(PathOf({front, inserted}), context, target), S_FALSE);
    // The last action logged is about the shape, deep inside the inserted wheel, and not about the
    // new instance itself.
    EXPECT_EQ(product.GetUserActions().back()->GetImpactedComponent(), shape.GetPLMID());

    QORComponentId spare;
    // The substitute counts in one usage context, so `rear` stays loaded. Both instances place the
    // same axle, which is why `inserted` is found under `spare` unchanged.
    ASSERT_EQ(product.Substitute(product.CreateConnection(car), rear, axle, spare), S_OK);
    const auto* const details = product.GetUserActions().back()->GetInformationForSubstituteInUsageContext();
    ASSERT_TRUE(details);
    ASSERT_EQ(Log::GetSubstitutionInUsageContext(product.GetSpace(), details->replacedStructure, details->substitute,
                                                 PathOf({rear, inserted}).GetPLMID(), target),
              S_OK);
    EXPECT_EQ(target, PathOf({spare, inserted}).GetPLMID());
    EXPECT_TRUE(rear.IsLoaded());
}

TEST_F(Product, ACommonOverloadablePathIsShorterThanEveryPath)
{
    QORComponentId common;
    EXPECT_EQ(S_OK, Log::GetLongestCommonPath({PathOf({front, left}), PathOf({front, left, hub})}, common));
    EXPECT_EQ(common, PathOf({front, left}));
    EXPECT_EQ(S_OK, Log::GetLongestCommonOverloadablePath({PathOf({front, left}), PathOf({front, left, hub})}, common));
    // The common path `front`, `left` is one of the two paths itself, so the overloadable one has
    // to stop a step earlier.
    EXPECT_EQ(common, front);
    // Both paths end in `left`, but a common path is counted from the start, where they differ.
    EXPECT_EQ(Log::GetLongestCommonPath({PathOf({front, left}), PathOf({rear, left})}, common), S_FALSE);
}

TEST_F(Product, ReidentifyingKeepsTheIdOrChangesNothing)
{
    const QORPLMID before = wheel.GetPLMID();
    const QORPLMID after = ProductStructure::NewIdentifier(before.GetLastElement(), MajorVersion);
    // The first pair is valid, but the second would give the car an identifier that the axle
    // holds. The whole call is refused, and the wheel keeps its old identifier.
    EXPECT_EQ(QORIxoReidentificationRestrictedUsed::Reidentify(product.GetSpace(), {before, car.GetPLMID()},
                                                               {after, axle.GetPLMID()}, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(wheel.GetPLMID(), before);

    ASSERT_EQ(QORIxoReidentificationRestrictedUsed::Reidentify(product.GetSpace(), {before}, {after}, nullptr), S_OK);
    // The id survives the change of identifier, so whoever holds `wheel` needs no update. The old
    // identifier now stands for a component that isn't loaded.
    EXPECT_EQ(Reserve(product, after), wheel);
    EXPECT_FALSE(Reserve(product, before).IsLoaded());
}

}  // namespace
}  // namespace varnholt::test

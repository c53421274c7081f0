/*
 * Checks how a virtual object descriptor is built from a path of instances, an instance of a
 * representation and a target, and how it is changed, compared, validated and turned into
 * snapshots. A shared fixture builds one small product structure, and ToTheShape gives a test a
 * fresh descriptor into it, which the test then alters or copies. Most expectations read the
 * descriptor back through GetComponentId, whose value is the chain of component ids from the first
 * instance to the component of the target. Output arguments that are already filled are refused by
 * many of the calls, so tests declare new handles for later calls. A last fixture starts without
 * components and follows one object while it gains a component and loses it again.
 */
#include "support/RepositoryTest.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/descriptors/QORTyxObjectInContext.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOServices.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"

namespace varnholt::test {
namespace {

using Descriptor = PLMTyxVirtualObjectDescriptorImpl;
using Path = Descriptor::Path;

/// An object of no document that says in which component it lies.
class LyingIn : public QORITyxComponentObject {
    QOR_CLASS(LyingIn, QORITyxComponentObject);

public:
    explicit LyingIn(QORBaseUnknown* around)
        : m_around(around)
    {
    }

    // The assignment asks the object for its component interface, so a null and an object that is
    // no component both leave the handle empty. The result is derived from the handle and not from
    // m_around, which is how naming a mere feature comes to count as lying in nothing.
    HRESULT GetComponent(QORIComponent_var& component) override
    {
        component = m_around;
        return YesOrNo(static_cast<bool>(component));
    }
    HRESULT LoadGlobally() override { return E_NOTIMPL; }

private:
    // Held without a count, so the object passed in has to outlive this one. The tests pass
    // objects of the session or one they hold themselves.
    QORBaseUnknown* m_around;
};

/// A joint whose fastener holds a bolt, whose representation is the shape; the plate is a second representation of
/// the bolt. The feature of each representation is a target.
class Descriptors : public RepositoryTest {
protected:
    // CreateInstance takes the holder first and then what is instantiated, and gives the id of the
    // new instance. That makes two sorts of id: m_joint, m_shape and m_plate name a reference or a
    // representation, while m_fastener, m_bolt, m_shapeInBolt, m_plateInBolt and m_elsewhere name
    // instances. Paths are written with the second sort; a shape or plate id stands at the end,
    // for the target.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        m_joint = NewReference("Joint");
        const QORComponentId fastener = NewReference("Fastener");
        const QORComponentId bolt = NewReference("Bolt");
        m_shape = NewRepresentation("Shape");
        m_plate = NewRepresentation("Plate");
        m_fastener = Keep(Product().CreateInstance(m_joint, fastener));
        m_bolt = Keep(Product().CreateInstance(fastener, bolt));
        m_shapeInBolt = Keep(Product().CreateInstance(bolt, m_shape));
        m_plateInBolt = Keep(Product().CreateInstance(bolt, m_plate));
        // An instance in a reference that has no tie to the joint. Tests use it as an element that
        // exists but cannot follow the fastener.
        m_elsewhere = Keep(Product().CreateInstance(NewReference("Other"), NewReference("Nut")));
    }

    static QORBaseUnknown* Object(const QORComponentId& component)
    {
        return component.GetObjectInSession(QORPLMQueryFilter::All);
    }
    // Returns a handle, and callers take Get() from the temporary. That pointer may be used within
    // the same full expression, since the temporary handle is destroyed at its end.
    static QORIPLMComponent_var Component(const QORComponentId& component) { return Object(component); }

    // Keeps the order of the arguments, which matters because a descriptor reads its parts from
    // their positions in the list.
    static QORListPtrQORBaseUnknown List(std::initializer_list<QORBaseUnknown*> objects)
    {
        QORListPtrQORBaseUnknown list;
        for (QORBaseUnknown* object : objects)
            list.Append(object);
        return list;
    }

    static Path Instances(std::initializer_list<QORComponentId> instances)
    {
        Path path;
        for (const QORComponentId& instance : instances)
            path.emplace_back(Component(instance).Get());
        return path;
    }

    /// Fastener, bolt, the shape's instance and the shape's feature.
    Descriptor::Ref ToTheShape() const
    {
        // The target goes last and the instance of the representation just before it. Every call
        // makes a new descriptor, so a test can change one and call this again for an unchanged
        // one to compare with.
        return QORMakeRef<Descriptor>(
            List({Object(m_fastener), Object(m_bolt), Object(m_shapeInBolt), &FeatureOf(m_shape)}));
    }

    QORComponentId m_joint, m_shape, m_plate, m_fastener, m_bolt, m_shapeInBolt, m_plateInBolt, m_elsewhere;
};

TEST_F(Descriptors, AreMadeFromAListOfInstancesAndATarget)
{
    const Descriptor::Ref descriptor = ToTheShape();
    // The last id is m_shape although the list ended with a feature: a target enters the id as the
    // component it lies in.
    EXPECT_EQ(descriptor->GetComponentId(), PathOf({m_fastener, m_bolt, m_shapeInBolt, m_shape}));
    const PLMITyxVirtualObjectDescriptor::Kind kind = descriptor->GetKind();
    EXPECT_TRUE(kind.hasPath && kind.hasInstanceOfRepresentation && kind.hasTarget);
    EXPECT_FALSE(kind.HasContext());
    EXPECT_EQ(descriptor->CheckValidity(), S_OK);

    QORListPtrQORIPLMComponent instances;
    ASSERT_EQ(descriptor->GetPathOfInstances(instances), S_OK);
    // Of the four listed objects two remain in the path, because the shape's instance and the
    // feature are kept as parts of their own. The list counts from 1, so the fastener is at 1 and
    // the bolt at 2.
    ASSERT_EQ(instances.Size(), 2);
    EXPECT_TRUE(QORComCmp(instances[1], Object(m_fastener)));
    EXPECT_TRUE(QORComCmp(instances[2], Object(m_bolt)));
    EXPECT_EQ(descriptor->GetPathOfInstances(instances), E_INVALIDARG) << "the list is not empty";
    // The list holds plain pointers and each came with a count for the caller, so they are
    // released by hand. This has to follow the refused second call, which is made with the list
    // still filled.
    for (QORIPLMComponent* instance : instances)
        instance->Release();

    QORRef<QORIPLMComponent> representation, root;
    EXPECT_EQ(descriptor->GetInstanceOfRepresentation(representation.Out()), S_OK);
    EXPECT_TRUE(QORComCmp(representation.Get(), Object(m_shapeInBolt)));
    // The root is the reference that holds the first instance. The joint is not an element of the
    // path, so it has to be found from the fastener.
    EXPECT_EQ(descriptor->GetRootReference(root.Out()), S_OK);
    EXPECT_TRUE(QORComCmp(root.Get(), Object(m_joint)));
    // A copy of a pointer that is already set, to show that a filled output is refused rather than
    // overwritten, which would lose the count held through it.
    QORIPLMComponent* filled = root.Get();
    EXPECT_EQ(descriptor->GetRootReference(filled), E_INVALIDARG);
}

TEST_F(Descriptors, ChangingATargetOrTheInstanceOfRepresentationReplacesItsOwnElementOnly)
{
    const Descriptor::Ref descriptor = ToTheShape();
    // The setter takes a target that does not fit the instance before it: the id now pairs the
    // shape's instance with the plate. Whether the parts fit together is answered by
    // CheckValidity, which lets a caller change them one after the other.
    ASSERT_EQ(descriptor->SetTarget(&FeatureOf(m_plate)), S_OK);
    EXPECT_EQ(descriptor->GetComponentId(), PathOf({m_fastener, m_bolt, m_shapeInBolt, m_plate}));

    // Null takes the element out and the rest closes up, so four ids become three. Setting an
    // instance again puts it back in front of the target and not at the end.
    ASSERT_EQ(descriptor->SetInstanceOfRepresentation(nullptr), S_OK);
    EXPECT_EQ(descriptor->GetComponentId(), PathOf({m_fastener, m_bolt, m_plate}));
    ASSERT_EQ(descriptor->SetInstanceOfRepresentation(Component(m_plateInBolt).Get()), S_OK);
    EXPECT_EQ(descriptor->GetComponentId(), PathOf({m_fastener, m_bolt, m_plateInBolt, m_plate}));
    EXPECT_EQ(descriptor->CheckValidity(), S_OK);

    // The setters do check the sort of object they are given. A bolt's instance is no instance of
    // a representation, an instance is no target, and a path may not contain an instance of a
    // representation. The unchanged id afterwards shows that a refused call alters nothing.
    EXPECT_EQ(descriptor->SetInstanceOfRepresentation(Component(m_bolt).Get()), E_FAIL) << "no representation";
    EXPECT_EQ(descriptor->SetTarget(Object(m_bolt)), E_FAIL) << "an instance is no target";
    EXPECT_EQ(descriptor->SetPathOfInstances(Instances({m_fastener, m_shapeInBolt})), E_INVALIDARG);
    EXPECT_EQ(descriptor->GetComponentId(), PathOf({m_fastener, m_bolt, m_plateInBolt, m_plate}));

    ASSERT_EQ(descriptor->SetTarget(nullptr), S_OK);
    EXPECT_EQ(descriptor->GetComponentId(), PathOf({m_fastener, m_bolt, m_plateInBolt}));
    EXPECT_FALSE(descriptor->GetKind().hasTarget);
}

TEST_F(Descriptors, ATargetOutsideAnyComponentLeavesThePathWhole)
{
    Feature& loose = AddFeature(NewDocument(), "loose");
    const auto descriptor = QORMakeRef<Descriptor>(Instances({m_fastener, m_bolt}), nullptr, nullptr, false);
    // The target is given together with an empty component id. Nothing may be appended for it, so
    // the id keeps its two instances.
    descriptor->InternalSetTarget(&loose, {});
    EXPECT_EQ(descriptor->GetComponentId(), PathOf({m_fastener, m_bolt}));

    // The old target had no element in the id, so there is none to replace. Cutting off the last
    // element regardless would lose the bolt and give fastener, shape instead of fastener, bolt,
    // shape.
    ASSERT_EQ(descriptor->SetTarget(&FeatureOf(m_shape)), S_OK);
    EXPECT_EQ(descriptor->GetComponentId(), PathOf({m_fastener, m_bolt, m_shape}));
}

TEST_F(Descriptors, TheCellOfAnObjectIsItsOwnComponentTheComponentOfItsDocumentOrTheOneItSaysItLiesIn)
{
    const auto inBolt = QORMakeRef<LyingIn>(Object(m_bolt));
    const auto inNone = QORMakeRef<LyingIn>(nullptr);
    const auto inOther = QORMakeRef<LyingIn>(&FeatureOf(m_shape));
    // An empty cell is the expected answer for an object that lies in no component. The last three
    // rows ask the object itself through LyingIn, with a component, with null and with a feature
    // that is not a component.
    const struct {
        const char* what;
        QORBaseUnknown* object;
        QORComponentId cell;
    } cases[] = {
        {"a component", Object(m_bolt), m_bolt},
        {"a feature of a representation", &FeatureOf(m_shape), m_shape},
        {"a feature of a plain document", &AddFeature(NewDocument(), "loose"), {}},
        {"what says it lies in a component", inBolt.Get(), m_bolt},
        {"what says it lies in none", inNone.Get(), {}},
        {"what names an object that is no component", inOther.Get(), {}},
    };
    for (const auto& [what, object, cell] : cases) {
        EXPECT_EQ(Descriptor::GetPLMCell(object), cell) << what;
        // HasPLMCell takes a linkable object, so the check is made for rows whose object has that
        // interface. Where both can be asked, they must agree.
        if (const QORILinkableObject_var linkable = object) {
            EXPECT_EQ(Descriptor::HasPLMCell(*linkable), static_cast<bool>(cell)) << what;
        }
    }
}

TEST_F(Descriptors, CompareAllTheirParts)
{
    const Descriptor::Ref descriptor = ToTheShape();
    const auto copy = QORMakeRef<Descriptor>(*descriptor);
    // Compare has three answers: S_OK for equal, S_FALSE for different, and E_INVALIDARG when
    // there is nothing to compare with. S_FALSE is a success code, so SUCCEEDED would not tell
    // equal from different.
    EXPECT_EQ(descriptor->Compare(copy.Get()), S_OK);
    EXPECT_EQ(descriptor->Compare(nullptr), E_INVALIDARG);
    EXPECT_FALSE(descriptor->AreTargetsIdentical(nullptr));

    const Descriptor::Ref other = ToTheShape();
    // A single part differs now, and the comparisons by part below show that the difference is
    // found in the target and nowhere else.
    ASSERT_EQ(other->SetTarget(&FeatureOf(m_plate)), S_OK);
    EXPECT_EQ(descriptor->Compare(other.Get()), S_FALSE);
    EXPECT_TRUE(descriptor->ArePathsOfInstancesIdentical(other.Get()));
    EXPECT_TRUE(descriptor->AreInstancesOfRepresentationIdentical(other.Get()));
    EXPECT_FALSE(descriptor->AreTargetsIdentical(other.Get()));
}

TEST_F(Descriptors, CompareEveryInstanceOfTheirContexts)
{
    // Gives the usual descriptor a context, so two results can differ in their context alone. The
    // returned reference is a temporary in most calls and lives until the end of the expectation
    // that uses it.
    const auto inContext = [&](std::initializer_list<QORComponentId> context) {
        const Descriptor::Ref descriptor = ToTheShape();
        EXPECT_EQ(descriptor->SetPathOfContextInstances(Instances(context)), S_OK);
        return descriptor;
    };
    const Descriptor::Ref context = inContext({m_fastener, m_bolt});
    EXPECT_TRUE(context->ArePathsOfContextInstancesIdentical(inContext({m_fastener, m_bolt}).Get()));
    // The contexts agree in their first instance and differ in the second, so a comparison that
    // stopped after the first would wrongly call them equal. The next line covers a context that
    // is the beginning of the other.
    EXPECT_FALSE(context->ArePathsOfContextInstancesIdentical(inContext({m_fastener, m_elsewhere}).Get()));
    EXPECT_FALSE(context->ArePathsOfContextInstancesIdentical(inContext({m_fastener}).Get()));
    EXPECT_EQ(context->Compare(inContext({m_fastener, m_elsewhere}).Get()), S_FALSE);
    // Neither context has an instance of a representation, so this part is identical although the
    // instances of the contexts are not.
    EXPECT_TRUE(context->AreContextInstancesOfRepresentationIdentical(inContext({m_fastener}).Get()));

    // The split gives one descriptor without the context and one made of the context alone.
    // Without a context the answer is S_FALSE and both handles stay empty, so a caller has to tell
    // S_FALSE from S_OK before using them.
    PLMITyxVirtualObjectDescriptor_var path, contextPart;
    ASSERT_EQ(context->GetSplittedVODescriptors(path, contextPart), S_OK);
    EXPECT_EQ(Descriptor::Of(path)->GetComponentId(), ToTheShape()->GetComponentId());
    EXPECT_EQ(Descriptor::Of(contextPart)->GetComponentId(), PathOf({m_fastener, m_bolt}));
    PLMITyxVirtualObjectDescriptor_var none, noContext;
    EXPECT_EQ(ToTheShape()->GetSplittedVODescriptors(none, noContext), S_FALSE);
    EXPECT_FALSE(none || noContext);
}

TEST_F(Descriptors, KeepTheObjectsTheyFoundWhenTheirComponentsLeaveTheSession)
{
    const Descriptor::Ref seen = ToTheShape();
    ASSERT_EQ(seen->SetPathOfContextInstances(Instances({m_fastener, m_bolt})), S_OK);
    Path found;
    // Reading the path makes this descriptor find its instances while they are still in session.
    // That is what later sets it apart from its copy, so it has to come before the unload.
    ASSERT_EQ(seen->GetPathOfInstances(found), S_OK);
    const auto unseen = QORMakeRef<Descriptor>(*seen);  // a copy finds its objects again
    ASSERT_EQ(Product().Unload(m_bolt), S_OK);

    Path kept, missing;
    // Both instances are still given after the bolt was unloaded, from what was found before. The
    // copy has to look them up now, misses the bolt and gives no path at all, not even the
    // fastener.
    EXPECT_EQ(seen->GetPathOfInstances(kept), S_OK);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(unseen->GetPathOfInstances(missing), S_FALSE);
    EXPECT_TRUE(missing.empty());
    EXPECT_FALSE(unseen->ComputeIsNull()) << "nothing was found that could be dead";

    // The context is walked up to the first instance that is not in session.
    Path context;
    EXPECT_EQ(unseen->GetPathOfContextInstances(context), S_OK);
    ASSERT_EQ(context.size(), 1u);
    EXPECT_TRUE(QORComCmp(context[0].Get(), Object(m_fastener)));
    PLMITyxVirtualObjectDescriptor_var path, contextPart;
    // The two parts inherit the two ways of dealing with a missing instance. The context keeps its
    // beginning, the fastener; the path, which is given whole or not at all, loses both instances
    // and leaves the shape's instance and the target.
    ASSERT_EQ(unseen->GetSplittedVODescriptors(path, contextPart), S_OK);
    EXPECT_EQ(Descriptor::Of(contextPart)->GetComponentId(), PathOf({m_fastener}));
    EXPECT_EQ(Descriptor::Of(path)->GetComponentId(), PathOf({m_shapeInBolt, m_shape}));

    // Without the object of the first instance, the target stands for the factory.
    ASSERT_EQ(Product().Unload(m_fastener), S_OK);
    QORHandle<QORBaseUnknown> factory;
    ASSERT_EQ(unseen->GetFactory(QORBaseUnknown::ClassId(), factory.Out(), false), S_OK);
    EXPECT_TRUE(QORComCmp(factory.Get(), &FeatureOf(m_shape)));
}

TEST_F(Descriptors, AreValidOnlyWhenEachElementLiesInWhatTheOneBeforeInstantiates)
{
    // Reads the message id of the last error, so it must run directly after the call that failed.
    // Success gives the empty string, which is why valid cases below expect "".
    const auto keyOf = [](HRESULT result) {
        const QORRef<QORError> error = FAILED(result) ? QORError::QORGetLastError(result) : nullptr;
        return std::string(error ? error->GetMsgId() : "");
    };
    // An empty id has no object, so passing {} for the representation hands a null instance to
    // CheckValidity.
    const auto check = [&](Path path, const QORComponentId& representation, QORBaseUnknown* target) {
        return keyOf(QORTyxVOServices::CheckValidity(path, Component(representation).Get(), target,
                                                     QORTyxVOServices::ValidityKind::ResultTarget));
    };
    EXPECT_EQ(check({}, {}, nullptr), "QORVOCheckErr_1");
    // Key 2 stands for an instance that does not lie in what its predecessor instantiates: the
    // fastener instantiates the reference that holds the bolt, and the nut lies in another one.
    EXPECT_EQ(check(Instances({m_fastener, m_elsewhere}), {}, nullptr), "QORVOCheckErr_2");
    // A reference instantiates nothing, so nothing can follow it in a path.
    EXPECT_EQ(check(Instances({m_joint, m_fastener}), {}, nullptr), "QORVOCheckErr_2");
    EXPECT_EQ(check(Instances({m_joint}), {}, nullptr), "") << "alone it follows nothing";
    EXPECT_EQ(QORTyxVOServices::CheckValidity(Instances({m_joint}), Component(m_shapeInBolt).Get(), nullptr,
                                              QORTyxVOServices::ValidityKind::ResultTarget),
              E_FAIL)
        << "nor can an instance of a representation";
    // The same rule carried on to the other parts. The shape's instance lies in the bolt's
    // reference, so a path that ends at the fastener gives key 3; with the bolt added, a target in
    // the plate instead of the shape gives key 4.
    EXPECT_EQ(check(Instances({m_fastener}), m_shapeInBolt, nullptr), "QORVOCheckErr_3");
    EXPECT_EQ(check(Instances({m_fastener, m_bolt}), m_shapeInBolt, &FeatureOf(m_plate)), "QORVOCheckErr_4");
    EXPECT_EQ(check(Instances({m_fastener, m_bolt}), m_shapeInBolt, &FeatureOf(m_shape)), "");
    EXPECT_EQ(check(Instances({m_fastener, m_bolt}), {}, nullptr), "");

    // A descriptor that was broken by a setter reports the same key as the service does for the
    // loose parts.
    const Descriptor::Ref broken = ToTheShape();
    ASSERT_EQ(broken->SetTarget(&FeatureOf(m_plate)), S_OK);
    EXPECT_EQ(keyOf(broken->CheckValidity()), "QORVOCheckErr_4");
}

TEST_F(Descriptors, StandForTheirTargetOrForASnapshot)
{
    Feature& shape = FeatureOf(m_shape);
    // With no path there is nothing to say beyond the target, so the feature itself is handed out
    // and no snapshot is made.
    const auto direct = QORMakeRef<Descriptor>();
    ASSERT_EQ(direct->SetTarget(&shape), S_OK);
    EXPECT_EQ(direct->GetComponentId(), m_shape);
    QORRef<QORILinkableObject> linkable;
    ASSERT_EQ(direct->GetLinkableSnapshot(linkable.Out(), false), S_OK);
    EXPECT_TRUE(QORComCmp(linkable.Get(), &shape)) << "the target itself";

    // A path cannot be expressed by the target alone, so a snapshot stands for it. Two requests
    // give snapshots that are equal; that they are one and the same object holds when the unicity
    // option is active, so the test asks for identity under that condition.
    const Descriptor::Ref path = ToTheShape();
    QORRef<QORILinkableObject> first, second;
    ASSERT_EQ(path->GetLinkableSnapshot(first.Out(), false), S_OK);
    ASSERT_EQ(path->GetLinkableSnapshot(second.Out(), false), S_OK);
    const auto* snapshot = QORSysDynamicCast<QORTyxVOSnapshot>(first->GetImpl());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->GetDescriptor().Compare(path.Get()), S_OK);
    EXPECT_TRUE(first->IsEqual(second.Get()));
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption_Unicity)) {
        EXPECT_EQ(first->GetImpl(), second->GetImpl()) << "the fastener keeps the snapshot of its path";
    }

    const QORITyxVirtualObject_var virtualObject(first);
    QORBaseUnknown_var target;
    QORRef<QORIPLMComponent> root;
    EXPECT_EQ(virtualObject->GetTarget(target.Out()), S_OK);
    EXPECT_TRUE(QORComCmp(target.Get(), &shape));
    EXPECT_EQ(virtualObject->GetRoot(root.Out()), S_OK);
    EXPECT_TRUE(QORComCmp(root.Get(), Object(m_joint)));
    // The service gives the snapshot's own key when absorption is active and 0 otherwise, so the
    // expected value follows the option instead of assuming its state.
    EXPECT_EQ(QORTyxVOServices::ComputeHashKey(virtualObject.Get()),
              QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption) ? snapshot->GetHashKey() : 0u);
}

TEST_F(Descriptors, SnapshotsAnswerFromTheirDescriptorAndNeverChange)
{
    const Descriptor::Ref descriptor = ToTheShape();
    ASSERT_EQ(descriptor->SetPathOfContextInstances(Instances({m_fastener})), S_OK);
    // The snapshot is taken before the target is changed to the plate. It still answers with the
    // shape, which shows that it does not share the descriptor it was made from.
    const auto context = QORMakeRef<QORTyxCtxSnapshot>(descriptor.Get());
    ASSERT_EQ(descriptor->SetTarget(&FeatureOf(m_plate)), S_OK);
    EXPECT_TRUE(context->GetDescriptor().GetKind().HasContext());
    QORBaseUnknown_var target;
    ASSERT_EQ(context->GetTarget(target.Out()), S_OK);
    EXPECT_TRUE(QORComCmp(target.Get(), &FeatureOf(m_shape))) << "a copy, which the change above left as it was";
    EXPECT_TRUE(QORILinkableObject_var(context.Get()));

    QORRef<QORILinkableObject> snapshot;
    ASSERT_EQ(ToTheShape()->GetLinkableSnapshot(snapshot.Out(), true), S_OK);
    // Both sorts of snapshot go through the same checks. The cast gives the two list elements a
    // common pointer type, without which the list could not be deduced.
    for (QORBaseUnknown* object : {static_cast<QORBaseUnknown*>(context.Get()), snapshot->GetImpl()}) {
        const QORITyxLinkSynchroStamp_var stamp(object);
        const QORITyxUpdate_var update(object);
        ASSERT_TRUE(stamp && update) << object->IsA();
        QORQuvAny version, value;
        // A snapshot has no stamp to give and nothing to update: Update does no work, hence
        // S_FALSE, and it counts as up to date from the start.
        EXPECT_EQ(stamp->GetSynchroStamp(version, value), E_NOTIMPL);
        EXPECT_EQ(update->Update(), S_FALSE);
        EXPECT_TRUE(update->IsUpToDate());
        EXPECT_EQ(update->GetUpdateStamp(), S_OK);
    }

    auto* const voSnapshot = QORSysDynamicCast<QORTyxVOSnapshot>(snapshot->GetImpl());
    // The key is read before the reset, because the descriptor is empty afterwards. It must stay
    // the same: a snapshot filed under its key could not be found again if the key changed with
    // the descriptor.
    const std::uint32_t hashKey = voSnapshot->GetHashKey();
    voSnapshot->ResetVODescriptor();
    EXPECT_FALSE(voSnapshot->GetDescriptor().GetComponentId());
    EXPECT_EQ(voSnapshot->GetHashKey(), hashKey);
}

TEST_F(Descriptors, ASnapshotListsItsPathForItsFactory)
{
    QORRef<QORILinkableObject> linkable;
    ASSERT_EQ(ToTheShape()->GetLinkableSnapshot(linkable.Out(), true), S_OK);
    const QORIVO_var virtualObject(linkable);
    ASSERT_TRUE(virtualObject);
    QORRef<QORIVOFactory> factory, again;
    ASSERT_EQ(virtualObject->GetVOFactory(factory.Out()), S_OK);
    ASSERT_EQ(virtualObject->GetVOFactory(again.Out()), S_OK);
    EXPECT_NE(factory.Get(), again.Get()) << "a new factory each time";

    QORListPtrQORBaseUnknown path;
    QORTyxVOUpdateFlavour flavour;
    // The list is the flattened path: fastener, bolt, shape's instance, target, so four elements
    // counted from 1. The instances are compared by implementation object, the target through
    // QORComCmp.
    ASSERT_EQ(factory->GetListForVO(linkable->GetImpl(), path, flavour), S_OK);
    ASSERT_EQ(path.Size(), 4);
    EXPECT_EQ(path[1], Object(m_fastener)->GetImpl());
    EXPECT_EQ(path[3], Object(m_shapeInBolt)->GetImpl());
    EXPECT_TRUE(QORComCmp(path[4], &FeatureOf(m_shape)));
    EXPECT_EQ(flavour.GetUpdateFlavour(), QORTyxVOUpdateFlavour::UpdateFlavour::TargetInContext);
    EXPECT_EQ(factory->GetListForVO(linkable->GetImpl(), path, flavour), E_FAIL) << "the list is not empty";

    // The factory can list a snapshot but not make one from a list. The method is reached through
    // the concrete class, hence the cast.
    QORBaseUnknown* made = nullptr;
    EXPECT_EQ(QORSysDynamicCast<QORVOSnapshotFactory>(factory.Get())->CreateVOForList(path, flavour, made), E_NOTIMPL);
}

TEST_F(Descriptors, AreFoundForVirtualObjectsAndObjectsInComponents)
{
    Feature& loose = AddFeature(NewDocument(), "loose");
    PLMITyxVirtualObjectDescriptor_var descriptor;
    // An object in no component has no descriptor and the handle stays empty. That lets the same
    // handle be used for the later calls until one succeeds and fills it.
    EXPECT_EQ(QORTyxVOServices::GetVODescriptor(&loose, descriptor, {}), E_FAIL);
    EXPECT_FALSE(descriptor);
    EXPECT_EQ(QORTyxVOServices::GetVODescriptor(nullptr, descriptor, {}), E_INVALIDARG);

    Feature& shape = FeatureOf(m_shape);
    // A feature in a component is no virtual object, so this service turns it down, while the next
    // one answers with a descriptor whose id is the feature's component alone.
    EXPECT_EQ(QORTyxVOServices::GetVODescriptor_OnVOAndCtxLinkIfSnapshotActivated(&shape, descriptor), E_FAIL);
    ASSERT_EQ(QORTyxVOServices::GetVODescriptor_FullIfActivated(&shape, descriptor), S_OK);
    EXPECT_EQ(Descriptor::Of(descriptor)->GetComponentId(), m_shape);
    EXPECT_EQ(QORTyxVOServices::GetVODescriptor(&shape, descriptor, {}), E_INVALIDARG) << "the handle is filled";
    EXPECT_EQ(QORTyxVOServices::ComputeHashKey(&shape), 0u);

    QORRef<QORILinkableObject> linkable;
    ASSERT_EQ(ToTheShape()->GetLinkableSnapshot(linkable.Out(), true), S_OK);
    // A handle of its own is needed, since the one above is filled and would be refused.
    PLMITyxVirtualObjectDescriptor_var ofSnapshot;
    ASSERT_EQ(QORTyxVOServices::GetVODescriptor(linkable.Get(), ofSnapshot, {}), S_OK);
    EXPECT_EQ(Descriptor::Of(ofSnapshot)->GetComponentId(), ToTheShape()->GetComponentId());
}

TEST_F(Descriptors, ListsAreSplitIntoPathInstanceOfRepresentationAndTarget)
{
    // One list and what its split must give: the number of instances in the path, and whether an
    // instance of a representation and a target come out.
    struct Case {
        std::vector<QORComponentId> objects;
        bool withTarget;
        HRESULT result;
        int instances;
        bool representation;
    };
    // In the first row the list has four elements with the target: two go to the path, one is the
    // representation's instance and one the target. The third row shows that the path may be
    // empty; the fourth fails because a reference is no instance.
    const Case cases[] = {
        {{m_fastener, m_bolt, m_shapeInBolt}, true, S_OK, 2, true},
        {{m_fastener, m_bolt}, false, S_OK, 2, false},
        {{m_shapeInBolt}, true, S_OK, 0, true},
        {{m_joint}, true, E_FAIL, 0, false},
        {{}, false, E_FAIL, 0, false},
    };
    for (const Case& c : cases) {
        QORListPtrQORBaseUnknown list;
        for (const QORComponentId& object : c.objects)
            list.Append(Object(object));
        if (c.withTarget)
            list.Append(&FeatureOf(m_shape));
        Path path;
        QORRef<QORIPLMComponent> representation;
        QORBaseUnknown_var target;
        EXPECT_EQ(QORTyxVOServices::SplitListForVODescOrVO(list, path, representation, target), c.result)
            << list.Size();
        EXPECT_EQ(static_cast<int>(path.size()), c.instances) << list.Size();
        EXPECT_EQ(static_cast<bool>(representation), c.representation) << list.Size();
        // A target is expected when one was appended and the split succeeded. For the joint
        // followed by a feature the split fails, so the target has to stay empty although the list
        // had one.
        EXPECT_EQ(static_cast<bool>(target), c.withTarget && SUCCEEDED(c.result)) << list.Size();
    }
}

TEST_F(Descriptors, AnObjectInContextIsAValidPathWithItsTarget)
{
    QORListPtrQORIPLMComponent instances;
    for (const QORComponentId& instance : {m_fastener, m_bolt})
        instances.Append(Component(instance).Get());
    QORTyxObjectInContext_var object;
    // Unlike the descriptor's setters, this creation checks that the parts fit together, as the
    // last case of the test shows.
    ASSERT_EQ(QORTyxObjectInContext::CreateObjectInContext(instances, Component(m_shapeInBolt).Get(),
                                                           &FeatureOf(m_shape), object),
              S_OK);
    QORRef<QORIPLMComponent> root;
    EXPECT_EQ(object->GetRoot(root.Out()), S_OK);
    EXPECT_TRUE(QORComCmp(root.Get(), Object(m_joint)));
    EXPECT_FALSE(object->IsNull());
    EXPECT_EQ(QORTyxObjectInContext::CreateObjectInContext(instances, Component(m_shapeInBolt).Get(),
                                                           &FeatureOf(m_shape), object),
              E_INVALIDARG)
        << "the output is set";

    // A target alone is accepted. It has no first instance and so no root, which is answered by
    // S_FALSE and not by a failure.
    QORTyxObjectInContext_var alone;
    ASSERT_EQ(QORTyxObjectInContext::CreateObjectInContext({}, nullptr, &FeatureOf(m_shape), alone), S_OK);
    QORRef<QORIPLMComponent> none;
    EXPECT_EQ(alone->GetRoot(none.Out()), S_FALSE);
    EXPECT_EQ(object->Compare(alone.Get()), S_FALSE);

    QORTyxObjectInContext_var invalid;
    // The shape's instance does not instantiate the plate, so creation fails and the handle stays
    // empty.
    EXPECT_TRUE(FAILED(QORTyxObjectInContext::CreateObjectInContext(instances, Component(m_shapeInBolt).Get(),
                                                                    &FeatureOf(m_plate), invalid)));
    EXPECT_FALSE(invalid);
}

/// A session of plain documents until a test makes a component.
class FirstComponent : public RepositoryTest {
protected:
    // Gives the class name of what implements the link. A null link gives "none", so a failed
    // comparison prints a name instead of following a null pointer.
    static const char* KindOf(const QORTyxUniversalLinkImpl::Ref& link)
    {
        return link ? QORImplOf(link.Get())->GetMetaObject()->IsA() : "none";
    }
};

TEST_F(FirstComponent, GivesItsCellToItsObjectAndWhatLiesInItFromWhenItHasItsObjectUntilItLeaves)
{
    // The session's first link is made while no component has an object.
    Feature& user = AddFeature(NewDocument(), "user");
    Feature& loose = AddFeature(NewDocument(), "loose");
    EXPECT_FALSE(Descriptor::HasPLMCell(*QORILinkableObject_var(&loose)));
    ASSERT_EQ(user.SetLink("loose", &loose), S_OK);
    // The object is made before any component has it. Asking for its cell now and again after
    // Create shows that an answer of no component is not kept.
    const QORBaseUnknown_var object = m_repository.CreateComponentObject(PLMType_CoreReference);
    const auto inIt = QORMakeRef<LyingIn>(object.Get());
    EXPECT_EQ(Descriptor::GetPLMCell(inIt.Get()), QORComponentId()) << "no component has that object yet";

    QORComponentId bolt;
    // Create attaches the component to the existing object. From then on the object and what lies
    // in it answer with the new id, without being changed themselves.
    ASSERT_EQ(Product().Create({.type = PLMType_CoreReference, .object = object.Get()}, bolt), S_OK);
    Keep(bolt);
    EXPECT_EQ(Descriptor::GetPLMCell(object.Get()), bolt);
    EXPECT_EQ(Descriptor::GetPLMCell(inIt.Get()), bolt);
    EXPECT_TRUE(Descriptor::HasPLMCell(*QORILinkableObject_var(object)));
    ASSERT_EQ(user.SetLink("bolt", object.Get()), S_OK);
    // A link names the component, not an object of a document that it would hold as its static target.
    EXPECT_STREQ(KindOf(QORTyxVOServices::ConvertToUniversalLink(*QORILinkableObject_var(object))),
                 "QORTyxUniversalLinkPLMV2");
    EXPECT_TRUE(user.GetLink("bolt")->HasNoStaticTarget());
    EXPECT_FALSE(user.GetLink("loose")->HasNoStaticTarget());

    // The test still holds the object, so it outlives the unload. The cell must nevertheless be
    // empty, because it depends on the component having the object in session and not on the
    // object being alive.
    ASSERT_EQ(Product().Unload(bolt), S_OK);
    EXPECT_EQ(Descriptor::GetPLMCell(object.Get()), QORComponentId()) << "its object has left the session";
    EXPECT_EQ(Descriptor::GetPLMCell(inIt.Get()), QORComponentId());
}

}  // namespace
}  // namespace varnholt::test

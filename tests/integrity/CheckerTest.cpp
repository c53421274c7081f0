/*
 * Declares constraints in the dictionary, points relations of a joint at paths through a car, and
 * checks which of them the integrity checker accepts and with which error. Check tries one
 * relation by itself, CheckJoint a snapshot of all relations of the joint, and CheckNewTarget the
 * context of a proposed target. The constraints cover path size, patterns, contexts and supports;
 * the last test sends them all through a reroute request. The checker keeps its working state in
 * static data, so TearDown demands that it is cleared, and tests whose declarations would outlast
 * them run in a fresh process.
 */
#include "support/ConstraintTest.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentRelationValidity.h"
#include "varnholt/integrity/checker/QORTyxIgrContextChecker.h"
#include "varnholt/integrity/checker/QORTyxIgrContextValidator.h"
#include "varnholt/integrity/checker/QORTyxIgrError.h"
#include "varnholt/integrity/checker/QORTyxIgrPatternCondition.h"
#include "varnholt/integrity/checker/QORTyxIgrRelationChecker.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"
#include "varnholt/reroute/requests/QORTyxRerouteAssistantManagerAccess.h"
#include "varnholt/reroute/requests/QORTyxRerouteRequest.h"

using namespace varnholt::test;
using Data = QORTyxIgrComponentData;
using Services = QORTyxRestrictedServicesForPLMIntegrity;
using Specification = QORTyxRelationSnapshotSpecification;
using enum QORTyxIntegrityReport::Status;

namespace {

class Checker : public ConstraintTest {
protected:
    void TearDown() override
    {
        // These are static and shared by all checks. One left set by a check would leak into the
        // next test, so it is reported in the test that caused it.
        EXPECT_FALSE(Data::_Checker || Data::_Iterator || Data::_RelationDic || Data::_CurrentRelation);
        EXPECT_FALSE(Data::_CheckingContext || Data::_CheckingValidityCondition || Data::_ComputingIntegrityGroups);
        // The snapshot was built on the joint of this session, so it goes before the base tears
        // the session down.
        m_relations.reset();
        ConstraintTest::TearDown();
    }

    HRESULT Check(const QORComponentId& pointed) { return Check(pointed, joint); }
    static HRESULT Check(const QORComponentId& pointed, const QORComponentId& pointing)
    {
        return QORTyxIgrRelationChecker("Target", "Reference", pointed, pointing).IsRelationValid(true);
    }

    /// Checks all the relations of the joint, some with another target.
    HRESULT CheckJoint(std::vector<std::pair<ComponentLink*, QORComponentId>> proposals = {})
    {
        // The snapshot is built anew on each call, so proposals of an earlier call do not carry
        // over. Proposals change the snapshot alone: the links keep their targets.
        Services::SetFineReport(true);
        m_relations.emplace(QORIPLMComponent_var(joint.GetObjectInSession()).Get());
        m_relations->Complete(Specification::Purpose::Integrity);
        for (const auto& [link, target] : proposals)
            EXPECT_EQ(S_OK, SpecificationOf(*link).SetTargetId(target));
        return QORTyxIgrComponentRelationValidity::IsComponentValid(*m_relations, m_error.Out());
    }

    // Works only after CheckJoint has filled m_relations. The dummy serves as a search key, and
    // the reference returned belongs to the current snapshot, so the next CheckJoint makes it
    // stale.
    Specification& SpecificationOf(const ComponentLink& link)
    {
        return *m_relations->FindSpecification(*QORTyxRelationSnapshot::CreateDummyForLocate(*link.Relation()));
    }

    /// Its status and its unit.
    auto Report(const ComponentLink& link)
    {
        // The report is dereferenced unchecked, so CheckJoint must have run on this relation
        // first.
        const QORTyxIntegrityReport& report = *SpecificationOf(link).GetIntegrityReport();
        return std::pair(report.status, report.unit);
    }

    /// "accepted", or the reason.
    std::string CheckNewTarget(const ComponentLink& link, const QORComponentId& source, const QORComponentId& target)
    {
        QORComponentId pulled;
        QORUnicodeString reason;
        const HRESULT result =
            QORTyxIgrContextChecker::CheckContextForNewTarget(Output(link), source, target, pulled, reason);
        // There are three outcomes: S_OK accepts, a failure code means that the check itself could
        // not be done, and any other success code is a refusal explained by the reason. Testing
        // with SUCCEEDED would take a refusal for an acceptance.
        return result == S_OK ? "accepted" : FAILED(result) ? "failed" : reason.ToStdString();
    }

    std::optional<QORTyxRelationSnapshotSpecificationIterator> m_relations;
    QORRef<QORError> m_error;
};

}  // namespace

// The path has two members, so "Simple" refuses it. The declaration that names the package then
// allows "Path[1]" and wins, although the refusing one is still in place.
TEST_F(Checker, TheDeclarationOfThePackageComesBeforeThatOfTheRole)
{
    // A declaration of a package or a type stays in the dictionary and comes before that of the role: it is made in a
    // fresh process.
    EXPECT_IN_A_FRESH_PROCESS({
        const QORComponentId path = PathOf({front, left});
        EXPECT_EQ(Check(path), S_OK);
        Declared("Target").sizeConstraint = "Simple";
        EXPECT_EQ(Check(path), E_FAIL);
        Declared("Cars-Target-Reference").sizeConstraint = "Path[1]";
        EXPECT_EQ(Check(path), S_OK);
    });
}

// Check asks about the role Target, yet the declaration that refuses is keyed by Support: for this
// type the role in the key does not matter. The declaration for Joint is passed over because the
// pointing component is not a joint.
TEST_F(Checker, AnEntityObeysEveryDeclarationOfItsTypeWhateverTheRole)
{
    // A declaration of a package or a type stays in the dictionary and comes before that of the role: it is made in a
    // fresh process.
    EXPECT_IN_A_FRESH_PROCESS({
        const QORComponentId entity = Make(PLMType_CoreEntity);
        Declared("Joint-Target-Reference").sizeConstraint = "Path[5]";
        EXPECT_EQ(Check(PathOf({front, left}), entity), S_OK);
        Declared("PLMCoreEntity-Support-Reference").sizeConstraint = "Simple";
        EXPECT_EQ(Check(PathOf({front, left}), entity), E_FAIL);
    });
}

TEST_F(Checker, OnePatternThatAppliesMustAcceptThePath)
{
    using Pattern = TrelmIDicSRPatternConstraint;
    // Wraps a rule on the instances of a path into a pattern without condition or last type, so
    // that this rule alone decides the row.
    const auto instances = [](TrelmIDicPathOfInstances path) { return Pattern{.pathOfInstances = path}; };
    const Pattern socket{.lastAuthorizedType = "[Socket]"};
    const Pattern bolt{.lastAuthorizedType = "[Bolt]"};
    const std::pair<std::vector<Pattern>, HRESULT> cases[] = {
        {{socket}, S_OK},
        {{bolt}, E_FAIL},
        {{bolt, socket, bolt}, S_OK},
        {{{.validityCondition = "Owner.type belongsTo [Joint]"}}, S_OK},
        {{{.validityCondition = "Owner.type belongsTo [Hinge]"}}, E_FAIL},
        {{{.validityCondition = "nonsense"}, socket}, S_OK},
        {{instances({.minimum = 2, .maximum = 2})}, S_OK},
        {{instances({.minimum = 3})}, E_FAIL},
        {{instances({.maximum = 1})}, E_FAIL},
        {{instances({.allInstances = {{"[Mount],[Bolt]"}}})}, S_OK},
        {{instances({.allInstances = {{"[Mount]"}}})}, E_FAIL},
        {{instances({.instances = {{1, "[Mount]"}, {2, "[Bolt]"}}})}, S_OK},
        {{instances({.instances = {{1, "[Bolt]"}, {2, "[Bolt]"}}})}, E_FAIL},
        {{instances({.allInstances = {{"[Mount],[Bolt]"}}, .instances = {{1, "[Mount]"}}})}, E_FAIL},
        {{instances({.beginWith = {{"not read while integrity units are off"}}})}, S_OK},
    };
    // The path holds two instances, a Mount and a Bolt, and ends in a Socket that is not counted:
    // a minimum and maximum of 2 pass, a minimum of 3 fails. One accepting pattern is enough, but
    // if none applies, as with the Hinge condition, the relation fails. A pattern whose condition
    // cannot be read does not spoil the others. The number printed on failure counts rows from 0.
    for (const auto& row : cases) {
        Declared().patterns = row.first;
        EXPECT_EQ(Check(PathOf({front, right, hub})), row.second) << "case " << &row - cases;
    }
}

TEST_F(Checker, EachValidatorRefusesWithItsOwnError)
{
    const QORComponentId path = PathOf({front, right, hub});
    // Positions count from 1 and the path has two instances, so -1, 0 and 3 are out of range.
    // Position 2 exists but holds a Bolt, which gives the other error.
    for (const int position : {-1, 0, 3})
        EXPECT_EQ(KeyOf(QORTyxIgrInstanceValidator(path, joint, position, "[Mount]").IsValid()),
                  "IgrInstanceValidatorErr_001");
    EXPECT_EQ(KeyOf(QORTyxIgrInstanceValidator(path, joint, 2, "[Mount]").IsValid()), "IgrInstanceValidatorErr_002");
    EXPECT_EQ(KeyOf(QORTyxIgrAllInstancesValidator(path, joint, "[Mount]").IsValid()),
              "IgrAllInstancesValidatorErr_001");
    // The hub by itself has no instances, so a rule on all instances holds trivially.
    EXPECT_EQ(QORTyxIgrAllInstancesValidator(hub, joint, "[Mount]").IsValid(), S_OK);
    EXPECT_EQ(KeyOf(QORTyxIgrLastComponentValidator(path, joint, "[Mount]").IsValid()),
              "IgrLastComponentValidatorErr_001");

    const QORTyxIgrPathBeginsWithValidator neverAsked(path, joint, "Owner");
    EXPECT_EQ(QORTyxIgrAllRemainingInstancesValidator(path, joint, "[Mount]", neverAsked).IsValid(), E_FAIL);
    EXPECT_EQ(QORTyxIgrPathBeginsWithValidator(path, joint, "Owner").IsValid(), E_FAIL);
}

TEST_F(Checker, ARefusalIsAnErrorOfItsOwnClassInTheIntegrityCatalog)
{
    // Position 0 lies before the first instance, which gives a refusal whatever the type.
    const HRESULT refused = QORTyxIgrInstanceValidator(PathOf({front, right, hub}), joint, 0, "[Mount]").IsValid();
    const QORRef<QORError> error = QORError::QORGetLastError(refused);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->IsAKindOf("QORTyxIgrError"));
    EXPECT_STREQ(error->GetMsgCatalog(), QORTyxIgrError::Catalog);
    EXPECT_EQ(error->GetId(), QORTyxIgrError::ProductStructureError);

    // The copy must keep the derived class and the message id; a clone made by the base class
    // would lose the class.
    const QORRef<QORError> copy = error->CloneSelf();
    EXPECT_TRUE(copy->IsAKindOf("QORTyxIgrError"));
    EXPECT_STREQ(copy->GetMsgId(), "IgrInstanceValidatorErr_001");
    EXPECT_TRUE(copy->GetErrorTable().empty());
    EXPECT_EQ(QORTyxIgrError::errorTableLength, 0u);

    QORTyxIgrError made(QORTyxIgrError::IgrGeneralError_003, QORTyxIgrError::InvalidCheckCondition);
    // Setup and Self return the object itself, so calls can be chained on it.
    EXPECT_EQ(&made.Setup("here", 7), &made);
    EXPECT_EQ(made.GetSourceLineNumber(), 7);
    EXPECT_EQ(&made.Self(), &made);
    EXPECT_EQ(QORTyxIgrError::CreateItself(), nullptr) << "errors are made by their constructors, not by name";
}

// The condition holds when the support passes OnMount, which wants a last type of Mount. Without a
// support it does not hold, so the only pattern does not apply and the check fails; a support on
// the front mount makes it pass, and moving it to the boot fails it again. A name that no pattern
// bears does not make the condition fail.
TEST_F(Checker, FollowsTriesTheNamedPatternOnTheRelationThatDeclaresIt)
{
    // A declaration of a package or a type stays in the dictionary and comes before that of the role: it is made in a
    // fresh process.
    EXPECT_IN_A_FRESH_PROCESS({
        Declared("Cars-Support-Reference").patterns = {{.name = "OnMount", .lastAuthorizedType = "[Mount]"}};
        Declared().patterns = {{.name = "P", .validityCondition = "Owner.Relation(Support,Reference) follows OnMount"}};
        EXPECT_EQ(Check(hub), E_FAIL);
        ComponentLink& support = Link(joint, front, {"Support"});
        EXPECT_EQ(Check(hub), S_OK);
        support.PointAt(boot);
        EXPECT_EQ(Check(hub), E_FAIL);

        Declared().patterns = {{.name = "P", .validityCondition = "ThisRelation follows Unknown"}};
        EXPECT_EQ(Check(hub), S_OK);
    });
}

// Trying A asks for A and B, and B asks for A again. The check has to notice the circle and fail,
// since following the names blindly would never end.
TEST_F(Checker, PatternsThatFollowEachOtherFail)
{
    Declared().patterns = {{.name = "A", .validityCondition = "ThisRelation follows A,B"},
                           {.name = "B", .validityCondition = "ThisRelation follows A"}};
    EXPECT_EQ(Check(hub), E_FAIL);
}

TEST_F(Checker, AScopeThatAConditionOpensMustBeValidatedByAPattern)
{
    Declared().patterns = {
        {.name = "Any"},
        {.name = "Joints", .validityCondition = "Owner.type belongsTo [Joint]", .lastAuthorizedType = "[Socket]"}};
    // "Any" accepts the front by itself, so the check passes while scopes are not validated. Once
    // they are, the scope opened by the condition of "Joints" also needs a pattern that validates
    // it, and that one wants a Socket: the hub passes and the front does not.
    EXPECT_EQ(Check(front), S_OK);
    QORIxoDevStatus::env().validateScopes = true;
    EXPECT_EQ(Check(front), E_FAIL);
    EXPECT_EQ(Check(hub), S_OK);

    QORTyxIgrScope scope("[Joint]", "first");
    // Both scopes bear the same type and neither has a valid pattern yet, so the first merge is
    // refused. Once one of them has been validated, the merge answers S_FALSE, which is no
    // failure.
    const auto inherited = QORMakeRef<QORTyxIgrScope>("[Joint]", "second");
    inherited->SetInheritanceScope();
    EXPECT_EQ(KeyOf(scope.Merge(inherited)), "IgrGeneralError_GNR");
    scope.SetValidPattern("P");
    EXPECT_EQ(scope.Merge(inherited), S_FALSE);
}

TEST_F(Checker, ThePathMustBeginInAnAllowedContext)
{
    const QORComponentId inAxle = Make("Joint", axle);
    const QORComponentId drawing = Make(PLMType_CoreRepReference, {}, {}, {.onceInstantiable = true});
    // Being instantiated in the axle gives the drawing its implicit context, so paths that begin
    // in the axle are allowed for it.
    EXPECT_TRUE(m_product.CreateInstance(axle, drawing));
    const QORComponentId fromCar = PathOf({front, left, hub});
    const QORComponentId fromAxle = PathOf({left, hub});
    const Context implicit;
    // From the joint this path climbs to the car, goes down to its mounts and on to what they
    // instantiate, the axle. Hence {left, hub} is inside and {front, left, hub}, which begins in
    // the car, is outside.
    const Context inMounts{Context::Kind::Explicit, "Owner.V_Owner.F_Owns([Mount]).V_InstanceOf"};
    const char* const outside = "IgrContextValidatorErr_002";

    const struct {
        std::vector<Context> contexts;
        QORComponentId pointing;
        QORComponentId pointed;
        const char* error;
    } cases[] = {
        {{implicit}, joint, fromCar, ""},
        {{implicit}, joint, fromAxle, outside},
        {{implicit}, inAxle, fromCar, outside},
        {{implicit}, drawing, fromAxle, ""},
        {{implicit}, m_a, fromAxle, "IgrGeneralError_001"},
        {{implicit}, joint, car, ""},
        {{implicit}, joint, axle, outside},
        {{inMounts}, joint, fromAxle, ""},
        {{inMounts}, joint, axle, ""},
        {{inMounts}, joint, fromCar, outside},
        {{inMounts}, m_a, fromAxle, outside},
        {{inMounts, implicit}, joint, fromCar, ""},
        {{{Context::Kind::Explicit}}, m_a, hub, ""},
        {{{Context::Kind::Other, {}, "Owner.type belongsTo [Hinge]"}, implicit}, joint, fromAxle, outside},
    };
    // One matching context is enough, as the row with both kinds shows. An explicit context with
    // an empty path allows any target, while a context whose condition does not hold adds nothing
    // to the others.
    for (const auto& row : cases) {
        Declared().contexts = row.contexts;
        const HRESULT result = Check(row.pointed, row.pointing);
        EXPECT_EQ(KeyOf(result), row.error) << "case " << &row - cases;
        // The key alone is not enough: a refusal without a message would look like an acceptance.
        EXPECT_EQ(result == S_OK, *row.error == '\0') << "case " << &row - cases;
    }

    // With normalization the check no longer refuses a path that begins too high but shortens it:
    // {front, left, hub} loses front and becomes {left, hub}, which begins in the axle.
    Services::SetNormalizationSupport(true);
    for (const auto& [context, pointing] : {std::pair(implicit, inAxle), {inMounts, joint}}) {
        // The reduced path is static. Without the reset the result of the first round could make
        // the second one pass.
        Data::ResetReducedPath();
        Declared().contexts = {context};
        EXPECT_EQ(Check(fromCar, pointing), S_OK);
        EXPECT_EQ(Data::GetReducedPath(), fromAxle);
    }
}

// The filter on Mount leads to the axle alone, so the path is accepted. Without the filter the
// trunk becomes a context too, and it holds the axle through the mount made here. The two are then
// nested, and the path is refused although the axle is still among the contexts.
TEST_F(Checker, WithTheConsistencySwitchNestedExplicitContextsAllowNothing)
{
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("IgrCheckContextListConsistency", "", 1);
        Make("Mount", trunk, axle);
        const QORComponentId inAxle = PathOf({left, hub});
        Declared().contexts = {{Context::Kind::Explicit, "Owner.V_Owner.F_Owns([Mount]).V_InstanceOf"}};
        EXPECT_EQ(Check(inAxle), S_OK);
        Declared().contexts = {
            {Context::Kind::Explicit, "Owner.V_Owner.F_Owns.V_InstanceOf"}};  // the trunk holds the axle
        EXPECT_EQ(KeyOf(Check(inAxle)), "IgrContextValidatorErr_002");
    });
}

TEST_F(Checker, AComponentGivesTheErrorOfItsFirstRefusalAndReportsOnEveryRelation)
{
    Declared("Target").contexts = {Context()};
    Declared("Support").sizeConstraint = "Simple";
    Declared("Import").contexts = {Context()};
    ComponentLink& target = Link(joint, PathOf({front, left}), {"Target"});
    ComponentLink& support = Link(joint, boot, {"Support"});
    ComponentLink& input = Import(joint, left, PathOf({right, hub}));  // contextual, so its context is not checked

    // A reduced path left from earlier work must not turn up in the report of a relation that was
    // not shortened, which the empty normalizedTarget confirms.
    Data::SetReducedPath(hub);
    EXPECT_EQ(CheckJoint(), S_OK);
    EXPECT_FALSE(m_error);
    EXPECT_EQ(SpecificationOf(support).GetIntegrityReport()->normalizedTarget, QORComponentId());

    // Both proposals are refused, one for its context and one for its size. The overall error is
    // that of the first, while the support still gets a report with its own error, so checking
    // does not stop at the first refusal.
    EXPECT_EQ(CheckJoint({{&target, left}, {&support, PathOf({front, left})}}), E_FAIL);
    EXPECT_STREQ(m_error->GetMsgId(), "IgrContextValidatorErr_002");
    EXPECT_EQ(Report(target), std::pair(Violation, 0u));
    EXPECT_EQ(Report(support), std::pair(Violation, 0u));
    ASSERT_TRUE(SpecificationOf(support).GetIntegrityReport()->error);
    EXPECT_EQ(SpecificationOf(support).GetIntegrityReport()->error->GetId(), QORTyxIgrError::FailingValidityCondition);
    EXPECT_EQ(Report(input), std::pair(Valid, 0u));

    // A snapshot without an owner cannot be checked. The caller still gets an error object besides
    // the return code.
    QORTyxRelationSnapshotSpecificationIterator ownerless(nullptr);
    EXPECT_EQ(QORTyxIgrComponentRelationValidity::IsComponentValid(ownerless, m_error.Out()), E_INVALIDARG);
    EXPECT_STREQ(m_error->GetMsgId(), "IgrGeneralError_003");
}

TEST_F(Checker, ARelationAndItsSupportShareAUnitAndAFate)
{
    RequireSupport("[Mount]");
    Declared("Support").sizeConstraint = "Simple";
    ComponentLink& target = Link(joint, PathOf({front, left, hub}), {"Target"});
    // The support at the rear is linked before the one at the front, so the check has to find the
    // support that suits the target and not just take the first.
    ComponentLink& other = Link(joint, rear, {"Support"});
    ComponentLink& support = Link(joint, front, {"Support"});

    // The target and its support share unit 1 in each case, while the other support stays valid in
    // unit 0, whatever happens to the pair.
    const auto expect = [&](HRESULT result, HRESULT wanted, auto ofTarget, auto ofSupport) {
        EXPECT_EQ(result, wanted);
        EXPECT_EQ(Report(target), std::pair(ofTarget, 1u));
        EXPECT_EQ(Report(support), std::pair(ofSupport, 1u));
        EXPECT_EQ(Report(other), std::pair(Valid, 0u));
    };
    const QORComponentId atRear = PathOf({rear, left, hub});
    expect(CheckJoint(), S_OK, Valid, Valid);
    expect(CheckJoint({{&target, atRear}, {&support, rear}}), S_OK, Valid, Valid);
    // The target goes to the rear while its support stays at the front. Neither breaks a rule by
    // itself but they no longer match, which gives S_FALSE and not a failure.
    expect(CheckJoint({{&target, atRear}}), S_FALSE, ValidUnderCondition, ValidUnderCondition);
    // Here one side is wrong by itself. It gets Violation and its partner ViolationInUnit, and the
    // next line shows the same with the roles exchanged.
    expect(CheckJoint({{&target, PathOf({front, right, hub})}}), E_FAIL, Violation, ViolationInUnit);
    expect(CheckJoint({{&support, PathOf({front, left})}}), E_FAIL, ViolationInUnit, Violation);

    // Without its support the target has no partner to form a unit with, so its violation is
    // reported in unit 0.
    support.Break();
    EXPECT_EQ(CheckJoint(), E_FAIL);
    EXPECT_EQ(Report(target), std::pair(Violation, 0u));
}

TEST_F(Checker, TheSupportIsSearchedFromOneComponent)
{
    RequireSupport();
    Link(joint, PathOf({front, left, hub}), {"Target"});
    Link(joint, front, {"Support"});
    const std::pair<const char*, HRESULT> cases[] = {
        {"Owner.Relation(Support,Reference)", S_OK},
        {"Owner.V_Owner.F_Owns([Joint]).Relation(Support,Reference)", S_OK},
        {"Owner.V_Owner.F_Owns.Relation(Support,Reference)", E_FAIL},
    };
    for (const auto& [path, expected] : cases) {
        // Needs the declaration made by RequireSupport, since both optional parts are
        // dereferenced. The path must lead to one component: the filter on Joint leaves one,
        // whereas all that the car owns are several, and the check fails.
        Declared().patterns.front().pathOfInstances->beginWith->path = path;
        EXPECT_EQ(CheckJoint(), expected) << path;
    }
}

TEST_F(Checker, ANewTargetIsTriedAsItIsAndPulledDown)
{
    const ComponentLink& link = Link(Make("Joint", axle), PathOf({left, hub}), {"Target"});
    // The same target as the link has, seen from the car: front is what comes before it. Taking
    // that beginning off below leaves {right, hub}, which fits the axle, whereas elsewhere begins
    // with rear and cannot be shortened that way.
    const QORComponentId source = PathOf({front, left, hub});
    const QORComponentId below = PathOf({front, right, hub});
    const QORComponentId elsewhere = PathOf({rear, right, hub});
    EXPECT_EQ(CheckNewTarget(link, source, below), "No explicit or implicit context.");

    Declared().contexts = {Context()};
    EXPECT_EQ(CheckNewTarget(link, source, below), "accepted");
    EXPECT_EQ(CheckNewTarget(link, {}, PathOf({right, hub})), "accepted");
    EXPECT_EQ(CheckNewTarget(link, source, elsewhere), "Original path and shortened path fails context check.");
    EXPECT_EQ(CheckNewTarget(link, source, wheel), "Original path and shortened path fails context check.");
    EXPECT_EQ(CheckNewTarget(link, {}, below), "Failed to shorten solution path.");
    EXPECT_EQ(CheckNewTarget(link, source, front), "Failed to shorten solution path.");

    // This one is never instantiated, so it has no implicit context to compare with and the check
    // fails outright instead of giving a reason.
    const QORComponentId neverUsed = Make(PLMType_CoreRepReference, {}, {}, {.onceInstantiable = true});
    EXPECT_EQ(CheckNewTarget(Link(neverUsed, source, {"Target"}), source, below), "failed");

    Declared().contexts = {{Context::Kind::Explicit, "Owner.V_Owner"}};
    EXPECT_EQ(CheckNewTarget(link, source, below), "accepted");
    EXPECT_EQ(CheckNewTarget(link, source, elsewhere), "Explicit context(s) present, no match.");
    // The joint owns nothing, so this path leads to no context at all, which is told apart from
    // contexts that do not match.
    Declared().contexts = {{Context::Kind::Explicit, "Owner.F_Owns"}};
    EXPECT_EQ(CheckNewTarget(link, source, below), "Explicit context(s) present, none loaded.");
    Declared().contexts = {{Context::Kind::Explicit}};
    EXPECT_EQ(CheckNewTarget(link, source, elsewhere), "accepted");
}

TEST_F(Checker, NoContextMayLieInAnotherHoweverManyWaysLeadThere)
{
    QORComponentId top = wheel;
    // Each level holds the one below twice, so 60 levels give 2^60 ways from the top down to the
    // wheel. The check can end in reasonable time only if it does not walk each way separately.
    for (int level = 0; level < 60; ++level) {
        const QORComponentId inner = std::exchange(top, Make(PLMType_CoreReference));
        Make("Mount", top, inner);
        Make("Mount", top, inner);
    }
    EXPECT_EQ(varnholt::CheckContextListConsistency({wheel, trunk}), S_OK);
    EXPECT_EQ(varnholt::CheckContextListConsistency({wheel, top}), E_FAIL);
}

TEST_F(Checker, ARerouteRequestIsRefusedForEachViolationOfTheDictionary)
{
    // The three declarations hold together and each refused row breaks one of them, so a refusal
    // can be traced to its rule. For the size, {left, hub} counts as 1 and passes, while {front,
    // left, hub} counts as 2.
    Declared().sizeConstraint = "Path[0ltesizelte1]";
    Declared().patterns = {{.name = "OnSocket",
                            .validityCondition = "Owner.type belongsTo [Joint]",
                            .lastAuthorizedType = "[Socket]",
                            .pathOfInstances = {{.instances = {{1, "[Mount]"}}}}}};
    Declared().contexts = {{Context::Kind::Explicit, "Owner.V_Owner.F_Owns([Mount]).V_InstanceOf"}};
    const QORComponentId spareHub = Make("Socket", wheel);
    const QORComponentId plainPort = Make(PLMType_CorePort, wheel);
    // This mount holds the same wheel but lies in a reference of its own, so the types and the
    // size fit and the context alone is wrong.
    const QORComponentId elsewhere = Make("Mount", Make(PLMType_CoreReference), wheel);
    ComponentLink& byJoint = Link(joint, PathOf({left, hub}), {"Target"});
    ComponentLink& byOther = Link(Make(PLMType_CoreConnection, car), PathOf({left, hub}), {"Target"});

    const struct {
        ComponentLink& link;
        QORComponentId target;
        const char* error;
    } cases[] = {
        {byJoint, PathOf({left, spareHub}), ""},
        {byJoint, PathOf({front, left, hub}), "IgrGeneralError_GNR"},  // the size
        {byJoint, PathOf({left, plainPort}), "IgrGeneralError_GNR"},   // the last type
        {byJoint, PathOf({right, hub}), "IgrGeneralError_GNR"},        // the type of the instance
        {byOther, PathOf({left, spareHub}), "IgrGeneralError_GNR"},    // the condition of the only pattern
        {byJoint, PathOf({elsewhere, hub}), "IgrContextValidatorErr_002"},
    };
    for (const auto& row : cases) {
        QORTyxRerouteRequest request;
        request.AddExplicitReroute(&Output(row.link), row.target);
        // Made anew for each row, so an error from the row before cannot be taken for that of this
        // one.
        QORRef<QORError> error;
        const HRESULT result = QORTyxRerouteAssistantManagerAccess::IsRerouteRequestValid(request, error.Out());
        EXPECT_EQ(result, *row.error ? E_FAIL : S_OK) << "case " << &row - cases;
        EXPECT_STREQ(error ? error->GetMsgId() : "", row.error) << "case " << &row - cases;
        EXPECT_STREQ(error ? error->GetMsgCatalog() : "QORTyxIgrErrors", "QORTyxIgrErrors");
        // Validating a request only asks: the link must keep its target whether the reroute is
        // accepted or refused.
        EXPECT_EQ(TargetOf(row.link), PathOf({left, hub})) << "case " << &row - cases;
    }
}

/*
 * Parses integrity expressions and evaluates them, from the smallest parts up to whole ones:
 * bracketed types, size constraints, joined validity conditions, and dotted paths that lead from
 * one component to others. The components come from the ConstraintTest fixture, which the tests
 * extend with links and extra components where they need them. Checking the syntax is separate
 * from evaluating, so a well-formed text can still fail on a given component. Failures come back
 * as an HRESULT, and as an error key where the kind of mistake matters.
 */
#include "support/ConstraintTest.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/expressions/QORTyxIgrPatternValidityExpression.h"
#include "varnholt/integrity/expressions/QORTyxIgrSizeConstraint.h"
#include "varnholt/integrity/expressions/QORTyxSNLExpression.h"
#include "varnholt/integrity/expressions/QORTyxSNLRelation.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"

using namespace varnholt::test;
using Expressions = ConstraintTest;
using Validity = QORTyxIgrPatternValidityExpression;

namespace {

// The old value of count is tested, so zero or a negative count gives an empty string.
std::string Repeated(std::string_view text, int count)
{
    std::string repeated;
    while (count-- > 0)
        repeated += text;
    return repeated;
}

}  // namespace

TEST_F(Expressions, AMalformedTypeIsRefusedWithItsError)
{
    for (const char* text : {"Wheel", "]", "[A][B]", "[A],B]", "[A#]", "[A,B]", "[P/A(OTHER)]",
                             "[P/A(ONLY_MONO_INSTANTIATED)x]", "[P/A,v,w]", "[P/A/B]"})
        EXPECT_EQ(KeyOf(QORTyxIgrType(text).CheckSyntax(false)), "IgrTypeErr_001") << text;
    EXPECT_EQ(QORTyxIgrType().CheckSyntax(false), E_FAIL);

    QORTyxIgrType type("[A],[NOT#P/B(ONLY_MONO_INSTANTIATED),v]");
    QORUnicodeString text;
    // The order matters: a check with false keeps nothing to read back, a check with true makes
    // the type expression available, and a second check with true on the same object fails.
    EXPECT_EQ(type.CheckSyntax(false), S_OK);
    EXPECT_EQ(type.GetTypeExpression(text), E_FAIL);
    EXPECT_EQ(type.CheckSyntax(true), S_OK);
    EXPECT_EQ(type.GetTypeExpression(text), S_OK);
    EXPECT_EQ(type.CheckSyntax(true), E_FAIL);
}

TEST_F(Expressions, ATypeTestsKindOptionAndAttribute)
{
    const QORComponentId spare = Make("Spare");
    const QORComponentId single = Make("Wheel", {}, {}, {.onceInstantiable = true});
    for (const QORComponentId& component : {spare, single})
        EXPECT_EQ(S_OK, m_product.SetAttribute(component, QORIxoKey::Get().TypeNameAttribute, "Hinge"));

    // A Spare passes as a Wheel, but a Wheel is no Spare. NOT turns the verdict of the whole
    // bracket: single carries Hinge, so [Cars/Wheel,Bolt] fails on it and [NOT#Cars/Wheel,Bolt]
    // holds. The subtype flag does not depend on the verdict, as the row that gives false with
    // true shows.
    const struct {
        const char* type;
        QORComponentId component;
        bool compliant;
        bool throughSubtype;
    } cases[] = {
        {"[Wheel]", wheel, true, false},
        {"[Wheel]", spare, true, true},
        {"[Spare]", wheel, false, false},
        {"[Mount],[Wheel]", wheel, true, false},
        {"[NOT#Wheel]", spare, false, false},
        {"[NOT#Wheel]", front, true, true},
        {"[AnyPackage/Wheel]", wheel, true, false},
        {"[Cars/Wheel(ONLY_MONO_INSTANTIATED)]", spare, false, true},
        {"[Cars/Wheel(ONLY_MONO_INSTANTIATED)]", single, true, false},
        {"[Cars/Wheel(ONLY_MONO_INSTANTIATED)]", wheel, true, false},  // it lacks the attribute
        {"[Cars/Wheel,Hinge]", single, true, false},
        {"[Cars/Wheel,Joint]", single, true, false},
        {"[Cars/Wheel,Bolt]", single, false, false},
        {"[NOT#Cars/Wheel,Bolt]", single, true, false},
    };
    for (const auto& row : cases) {
        bool compliant = false;
        bool throughSubtype = false;
        // S_OK means that the type could be evaluated; a component that does not comply is told
        // through the flag.
        EXPECT_EQ(QORTyxIgrType(row.type).IsCompliant(row.component, compliant, throughSubtype), S_OK) << row.type;
        EXPECT_EQ(std::pair(compliant, throughSubtype), std::pair(row.compliant, row.throughSubtype)) << row.type;
    }
}

TEST_F(Expressions, ASizeCountsTheInstancesBeforeTheLastElement)
{
    // Their sizes are 0, 1 and 2, as the last element is not counted.
    const QORComponentId paths[] = {hub, PathOf({left, hub}), PathOf({front, left, hub})};
    // One sign for each path above, in that order. Path[1ltsize] reads 1 < size and leaves size 2,
    // so --+; Path[0ltsizelt2] leaves size 1, so -+-; with lte the bound itself counts, so
    // Path[0ltesizelte1] gives ++-.
    const std::pair<const char*, const char*> cases[] = {
        {"Simple", "+--"},         {"Path", "+++"},          {"Path[0]", "+--"},          {"Path[ 002 ]", "--+"},
        {"Path[1ltesize]", "-++"}, {"Path[1ltsize]", "--+"}, {"Path[0ltsizelt2]", "-+-"}, {"Path[0ltesizelte1]", "++-"},
    };
    for (const auto& [text, expected] : cases) {
        std::string accepted;
        for (const QORComponentId& path : paths)
            accepted += QORTyxIgrSizeConstraint(text).IsCompliant(path) == S_OK ? '+' : '-';
        EXPECT_EQ(accepted, expected) << text;
    }

    // An upper bound needs a lower one before it, bounds that leave no size are refused, and so is
    // 2147483647, although a 32-bit int can hold it. Blanks pass around a lone number but not
    // between a bound and its operator.
    for (const char* text :
         {"", "Paths", "Path[", "Path[]", "Path[-1]", "Path[1 ltsize]", "Path[sizelt3]", "Path[2ltsizelt2]",
          "Path[1ltsizelt]", "Path[2147483647]", "Path[0ltsizelte2147483647]", "Path[99999999999]"})
        EXPECT_EQ(QORTyxIgrSizeConstraint(text).CheckExpression(false), E_FAIL) << text;
}

TEST_F(Expressions, ConditionsAreJoinedAndGrouped)
{
    const std::string a = "Owner.type belongsTo [P/A(ONLY_MONO_INSTANTIATED)]";
    const std::string b = "Owner.Relation(R,C) follows P1,P2";
    // Blanks are part of the grammar: bare conditions need one on both sides of the operator, and
    // after a group one blank before it is accepted, none or two are not. An unclosed parenthesis
    // has a result of its own, E_INVALIDARG. The two longest rows must end in an ordinary failure,
    // so neither deep nesting nor a long chain may exhaust the stack.
    const std::pair<std::string, HRESULT> cases[] = {
        {a + " || " + b + " ## ThisRelation follows P", S_OK},
        {"((" + a + ") ##" + b + ") ||  (" + b + ")", S_OK},
        {a + "||" + b, E_FAIL},
        {"(" + a + ")|| " + b, E_FAIL},
        {"(" + a + ")  || " + b, E_FAIL},
        {"(" + a + ") && " + b, E_FAIL},
        {a + " || (" + b + ")", E_FAIL},
        {"(" + a, E_INVALIDARG},
        {"|| " + a, E_FAIL},
        {a + " ##", E_FAIL},
        {"", E_FAIL},
        {"Owner.kind belongsTo [A]", E_FAIL},
        {"Owner.F_Owns.Relation(R,C) follows P", E_FAIL},
        {"ThisRelation follows P,Q!", E_FAIL},
        {Repeated("(", 100'000) + a + Repeated(")", 100'000), E_FAIL},
        {Repeated(a + " || ", 5'000) + a, E_FAIL},
    };
    for (const auto& [text, expected] : cases) {
        Validity::Pointer expression;
        EXPECT_EQ(Validity::CreateValidityExpression(false, text, expression), expected) << text.substr(0, 200);
        // A refused text must not hand out a half-built expression.
        EXPECT_EQ(expression != nullptr, expected == S_OK);
    }
}

TEST_F(Expressions, OnlyABelongsToThatStandsAloneTestsTheComponent)
{
    const auto holds = [&](const char* text) { return QORTyxIgrPatternValidityCondition(text).CheckValidity(hub); };
    EXPECT_EQ(holds("Owner.type belongsTo [Socket]"), S_OK);
    EXPECT_EQ(holds("Owner.type belongsTo [Wheel]"), E_FAIL);
    EXPECT_EQ(holds("Owner.V_Owner.type belongsTo [Wheel]"), S_OK);
    // The component is no Wheel, as shown above, yet this holds: conditions that are joined are
    // not tested on it.
    EXPECT_EQ(holds("Owner.type belongsTo [Wheel] ## Owner.type belongsTo [Bolt]"), S_OK);
    EXPECT_EQ(holds("ThisRelation follows P"), E_FAIL);  // no check is in progress
}

TEST_F(Expressions, APathLeadsThroughTheStructureAndItsRelations)
{
    Link(joint, PathOf({front, left, hub}), {"Target"});
    Link(joint, boot, {"Target", "Reference2"});
    // A filter that rejects everything is no failure at the end of a path: F_Owns([Wheel]) from
    // car gives S_OK and an empty list. The last row goes down and up sixty times; were a
    // component listed once for each way to reach it, two owned components would already make 2^60
    // entries.
    const struct {
        QORComponentId origin;
        std::string path;
        std::vector<QORComponentId> reached;
    } cases[] = {
        {car, "Owner", {car}},
        {axle, "Owner.F_Owns", {left, right}},
        {car, "Owner.F_Owns([Bolt]).V_InstanceOf", {trunk}},
        {wheel, "Owner.F_Instance.V_Owner", {axle}},
        {car, "Owner.F_Owns([Wheel])", {}},
        {joint, "Owner.Relation(Target,Reference).PointedComponent", {hub}},
        {boot, "Owner.InverseRelation(Target,Reference2)", {joint}},
        {boot, "Owner.InverseRelation(Target,Reference)", {}},
        {car, "Owner" + Repeated(".F_Owns.V_Owner", 60), {car}},
    };
    for (const auto& row : cases) {
        QORTyxSNLResult result;
        EXPECT_EQ(QORTyxSNLExpressionForComponent(row.path).ComputeResult(row.origin, result), S_OK) << row.path;
        EXPECT_EQ(result.GetComponents().Items(), row.reached) << row.path;
    }

    // Each kind of expression says what its result stands for, as the number 1 or 0.
    QORTyxSNLResult components;
    QORTyxSNLResult relation;
    ASSERT_EQ(QORTyxSNLExpressionForComponent("Owner").ComputeResult(car, components), S_OK);
    ASSERT_EQ(QORTyxSNLExpressionForRelation("Owner").ComputeResult(car, relation), S_OK);
    const struct {
        const QORTyxSNLResult& result;
        unsigned char component;
        unsigned char isRelation;
    } kinds[] = {{components, 1, 0}, {relation, 0, 1}};
    for (const auto& row : kinds) {
        // Starts at 2, which is neither answer, so that an output left unwritten shows.
        unsigned char component = 2;
        unsigned char isRelation = 2;
        EXPECT_EQ(row.result.IsComponent(component), S_OK);
        EXPECT_EQ(row.result.IsRelation(isRelation), S_OK);
        EXPECT_EQ(component, row.component);
        EXPECT_EQ(isRelation, row.isRelation);
    }
}

TEST_F(Expressions, APathThatIsMalformedOrLeadsNowhereNamesItsError)
{
    const std::pair<const char*, const char*> malformed[] = {
        {"Owner.Owner", "IgrSNLExpressionErr_002"},
        {"F_Owns.Owner", "IgrSNLExpressionErr_003"},
        {"ThisRelation.V_Owner", "IgrSNLExpressionErr_003"},
        {"Owner.Relation(R,).V_Owner", "IgrSNLExpressionErr_004"},
        {"Owner.PointedComponent([T])", "IgrNLSComponentErr_006"},
        {"Owner.F_Owns([T]", "IgrNLSComponentErr_006"},
        {"Owner.F_Owns(T)", "IgrTypeErr_001"},
        {"Owner.Relation", "IgrGeneralError_002"},
        {"Owner.Relation(,C)", "IgrGeneralError_002"},
        {"Owner.InverseRelation(R,C,D)", "IgrGeneralError_002"},
    };
    for (const auto& [path, key] : malformed) {
        EXPECT_EQ(KeyOf(QORTyxSNLExpressionForRelation(path).CheckExpression(false)), key) << path;
        EXPECT_FALSE(QORTyxIgrComponentData::ComputeIntegrityGroups()) << path;
    }
    EXPECT_EQ(QORTyxSNLExpressionForComponent("Owner(x)").CheckExpression(false), E_FAIL);
    EXPECT_EQ(QORTyxSNLExpressionForComponent("").CheckExpression(false), E_FAIL);

    // These paths are well formed; they fail because car offers nothing at one of their steps.
    const std::pair<const char*, const char*> fruitless[] = {
        {"Owner.V_Owner", "IgrNLSComponentErr_001"},
        {"Owner.F_Instance", "IgrNLSComponentErr_002"},
        {"Owner.F_Owns.F_Owns", "IgrNLSComponentErr_004"},
        {"Owner.V_InstanceOf", "IgrNLSComponentErr_005"},
        {"Owner.Relation(Target,Reference).PointedComponent", "IgrSNLRelationErr_001"},
    };
    QORTyxSNLResult result;
    for (const auto& [path, key] : fruitless)
        EXPECT_EQ(KeyOf(QORTyxSNLExpressionForComponent(path).ComputeResult(car, result)), key) << path;
    // The filter leaves nothing from car, which is accepted at the end of a path, but here V_Owner
    // has no component to start from.
    EXPECT_EQ(QORTyxSNLExpressionForComponent("Owner.F_Owns([Wheel]).V_Owner").ComputeResult(car, result),
              E_INVALIDARG);

    QORComponentId component;
    QORListValQORComponentId output;
    // The failed computation leaves the result empty, and an empty result cannot tell its kind
    // either.
    EXPECT_EQ(result.Get(1, component), E_FAIL);
    unsigned char answer = 2;
    EXPECT_EQ(result.IsComponent(answer), E_FAIL);
    EXPECT_EQ(result.IsRelation(answer), E_FAIL);
    EXPECT_EQ(QORTyxSNLThisRelation("ThisRelation").ComputeAtom(car, output, nullptr), E_UNEXPECTED);
}

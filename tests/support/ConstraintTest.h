#pragma once

#include "support/RelationTest.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"

#include <utility>
#include <vector>

namespace varnholt::test {

/// A typed product, and a dictionary in which the test declares constraints.
///
///     car ─ front, rear (Mount) → axle ─ left (Mount), right (Bolt) → wheel ─ hub (Socket)
///         ─ boot (Bolt) → trunk
///         ─ joint (Joint, a connection)
class ConstraintTest : public RelationTest {
protected:
    using Context = TrelmIDicSRContextConstraint;

    void SetUp() override
    {
        RelationTest::SetUp();
        for (const auto& [name, parent] : {std::pair{"Wheel", PLMType_CoreReference},
                                           {"Spare", "Wheel"},
                                           {"Mount", PLMType_CoreInstance},
                                           {"Bolt", PLMType_CoreInstance},
                                           {"Socket", PLMType_CorePort},
                                           {"Joint", PLMType_CoreConnection},
                                           {"Hinge", "Joint"}})
            EXPECT_EQ(S_OK, DefinePLMType({.name = name, .parent = parent, .package = "Cars"}));
        for (const char* role : {"Target", "Support", "Wep_StateVariable"})
            EXPECT_EQ(S_OK, GetTrelmIDicMgr()->AddRole(role));

        car = Make(PLMType_CoreReference);
        axle = Make(PLMType_CoreReference);
        trunk = Make(PLMType_CoreReference);
        wheel = Make("Wheel");
        front = Make("Mount", car, axle);
        rear = Make("Mount", car, axle);
        boot = Make("Bolt", car, trunk);
        left = Make("Mount", axle, wheel);
        right = Make("Bolt", axle, wheel);
        hub = Make("Socket", wheel, {}, {.functionalName = "hub"});
        joint = Make("Joint", car);
    }

    QORComponentId Make(const char* type, const QORComponentId& owner = {}, const QORComponentId& reference = {},
                        ComponentProperties properties = {})
    {
        QORComponentId made;
        Require(m_product.Create({type, owner, reference, std::move(properties)}, made), "create a component");
        return Keep(made);
    }

    /// The semantic relation of that name, which is added if need be.
    static std::vector<TrelmIDicSemanticRelation*>& Touched()
    {
        static std::vector<TrelmIDicSemanticRelation*> touched;
        return touched;
    }

    static TrelmIDicSemanticRelation& Declared(const char* name = "Target")
    {
        const auto relation = QORMakeRef<TrelmIDicSemanticRelation>();
        relation->name = name;
        // A name declared already keeps its relation, which is the one given back.
        EXPECT_TRUE(SUCCEEDED(GetTrelmIDicMgr()->AddSemanticRelation(relation)));
        TrelmIDicSemanticRelation& declared = *GetTrelmIDicMgr()->FindSemanticRelation(name);
        Touched().push_back(&declared);
        return declared;
    }

    /// The dictionary and the switches are the process's, and keep what they are given: the constraints that a test
    /// declared go with it, and the integrity units are off again, as by default.
    void TearDown() override
    {
        QORPLMIdentificationAccessToolbox::OverrideActivation("PLMIntegrity_IntegrityUnit_CompliantReroute", false);
        for (TrelmIDicSemanticRelation* relation : std::exchange(Touched(), {})) {
            relation->minorSensitive = true;
            relation->sizeConstraint.reset();
            relation->patterns.clear();
            relation->contexts.clear();
        }
        RelationTest::TearDown();
    }

    /// A "Target" must begin with the path of a "Support" of the same component.
    static void RequireSupport(std::optional<QORUnicodeString> remainingType = {})
    {
        QORPLMIdentificationAccessToolbox::OverrideActivation("PLMIntegrity_IntegrityUnit_CompliantReroute", true);
        const TrelmIDicBeginWithPath beginning{"Owner.Relation(Support,Reference)", remainingType};
        Declared().patterns = {{.name = "Supported", .pathOfInstances = {{.beginWith = beginning}}}};
    }

    /// The view of a link's relation, which lives to the end of the test.
    QORTyxOutputRelation& Output(const ComponentLink& link)
    {
        const auto descriptor = QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(
            link.Relation()->GetPointingComponent());
        m_descriptors.Insert(descriptor);
        return *descriptor->GetOutputRelation(*link.Relation());
    }

    static QORComponentId TargetOf(const ComponentLink& link)
    {
        return link.Relation()->GetDynamicPointedComponentResolvedInSession();
    }

    /// The key of the error for which a result stands; empty when there is none.
    static std::string KeyOf(HRESULT result)
    {
        const QORRef<QORError> error = FAILED(result) ? QORError::QORGetLastError(result) : nullptr;
        EXPECT_TRUE(!error || error->HasNLSMessage()) << error->GetMsgId();
        return error ? error->GetMsgId() : "";
    }

    HeldDescriptors m_descriptors;
    QORComponentId car, axle, trunk, wheel, front, rear, boot, left, right, hub, joint;
};

}  // namespace varnholt::test

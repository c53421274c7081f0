/*
 * Creates technological sets in documents, each with a container, an identifier and a type, and
 * checks how they are listed, numbered, reloaded and refused. The helpers lead from a document to
 * a set, from a set to its container and identifier, and to the stored properties that two tests
 * alter by hand to reach states that are hard to produce otherwise. The first test saves and
 * reopens its document in a new session, so its later checks rest on what the file holds.
 */
#include "support/RepositoryTest.h"
#include "varnholt/document/containers/QORIUserId.h"
#include "varnholt/loading/technological/QORTyxTechnologicalDocWrapper.h"
#include "varnholt/loading/technological/QORTyxTechnologicalRepStaticServices.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

namespace varnholt::test {
namespace {

using Services = QORTyxTechnologicalRepStaticServices;
using Set = QORRef<QORITyxTechnologicalSet>;
using Texts = std::vector<std::string>;

class TechnologicalSets : public RepositoryTest {
protected:
    /// Null when it is refused.
    static Set Create(QORDocument& document, const char* role, const char* type = "Mesh")
    {
        Set set;
        // A refused one is null.
        static_cast<void>(QORITyxTechnologicalStreamDescAsFactory_var(&document)->CreateSet(role, type, "", set.Out()));
        return set;
    }

    static QORRef<QORIContainer> ContainerOf(const Set& set)
    {
        QORRef<QORIContainer> container;
        Require(QORITyxContainerBaseTechnoSet_var(set)->GetContainer(container.Out()), "GetContainer");
        return container;
    }

    static std::string IdOf(const Set& set) { return QORIUserId_var(ContainerOf(set))->GetUserId().ToStdString(); }

    // The role given is matched against the identifier, and an empty role or type leaves that
    // filter open: "" with "Mesh" finds Coarse and Fine but not Loads, a Table. The text "failed"
    // keeps a listing that failed apart from an empty one.
    static Texts List(QORDocument& document, const char* role, const char* type)
    {
        QORListPtrQORITyxTechnologicalSet sets;
        if (FAILED(QORITyxTechnologicalStreamDescriptor_var(&document)->ListSets(sets, role, type)))
            return {"failed"};
        Texts ids;
        // The list holds a reference for each set, which Adopt takes over, so it is released at
        // the end of the round.
        for (QORITyxTechnologicalSet* set : sets)
            ids.push_back(IdOf(Set::Adopt(set)));
        return ids;
    }

    static QORIProperty_var PropertiesOf(QORDocument& document, const char* name)
    {
        QORIProperty_var properties;
        Require(QORTyxPropertyServices::GetPropertySet(&document, name, properties), "GetPropertySet");
        return properties;
    }
};

TEST_F(TechnologicalSets, AreFoundAgainAfterASaveAndLoadedOnDemand)
{
    QORDocument& created = NewDocument("QORData");
    EXPECT_EQ(S_OK, QORSysDynamicCast<DataContainer>(ContainerOf(Create(created, "Coarse")).Get())->SetData({1, 2, 3}));
    Create(created, "Fine");
    ASSERT_EQ(Create(created, "Loads", "Table")->SetRole("Simulation"), S_OK);
    SaveAs(created, "a.QORData");
    RestartSession();

    QORDocument& document = Open("a.QORData");
    EXPECT_FALSE(document.Dirty());
    EXPECT_EQ(Services::IsATechnologicalRepDoc(&document), S_OK);
    QORRef<QORIContainer> container;
    // Opening the document does not load the containers: S_FALSE tells that Coarse is not there
    // yet. The listings that follow bring it in, and the same call then gives S_OK.
    EXPECT_EQ(QORTyxTechnologicalDocWrapper(&document).GetSetContainer("Coarse", container.Out(), false), S_FALSE);

    EXPECT_EQ(List(document, "", "Mesh"), (Texts{"Coarse", "Fine"}));
    EXPECT_EQ(List(document, "Loads", ""), Texts{"Loads"});
    // Both filters must hold: Loads exists, but its type is Table.
    EXPECT_EQ(List(document, "Loads", "Mesh"), Texts{});
    ASSERT_EQ(QORTyxTechnologicalDocWrapper(&document).GetSetContainer("Coarse", container.Out(), false), S_OK);
    auto* const coarse = QORSysDynamicCast<DataContainer>(container.Get());
    EXPECT_EQ(coarse->GetData(), (QORBinary{1, 2, 3}));

    // A container nested below the container of a set leads back to that set, whereas the
    // document's own compound container, tried at the end, belongs to none.
    const QORRef<DataContainer> nested = DataContainer::Make("Nested");
    coarse->Adopt(nested);
    Set set;
    QORTyxTechnologicalStreamDescriptorService service;
    ASSERT_EQ(service.GetSet(QORIContainer_var(nested).Get(), set.Out()), S_OK);
    EXPECT_EQ(IdOf(set), "Coarse");
    // The role was set through Loads and is read here through Coarse, so the sets of a document
    // share it, while the type stays their own.
    QORUnicodeString text;
    EXPECT_EQ(set->GetRole(text), S_OK);
    EXPECT_EQ(text, "Simulation");
    EXPECT_EQ(set->GetContainerType(text), S_OK);
    EXPECT_EQ(text, "Mesh");
    EXPECT_EQ(set->SetRole(std::string(81, 'x')), E_FAIL);
    EXPECT_EQ(service.GetSet(document.GetCompoundContainer().Get(), set.Out()), E_FAIL);
}

TEST_F(TechnologicalSets, ANewIdStepsOverThoseThatAreTakenUntilTheCounterRunsOut)
{
    QORDocument& document = NewDocument("QORData");
    EXPECT_FALSE(Create(document, "", "QORPart"));  // no container type: the counter stays
    EXPECT_EQ(IdOf(Create(document, "")), "Set0");
    EXPECT_EQ(IdOf(Create(document, "Set2")), "Set2");
    EXPECT_FALSE(Create(document, "Set2"));
    // Numbering does not resume at Set1, though that is free: the creations with a given name move
    // it on as well, and Set2 is passed over as taken.
    EXPECT_EQ(IdOf(Create(document, "")), "Set3");

    // 32767 is the largest value of the 16-bit counter. Making an identifier then fails instead of
    // wrapping to a negative number; a set with a given name can still be made, but does not get
    // the numbering going again.
    PropertiesOf(document, "QORTechnologicalIdentity")->define_property("SetIdCounter", CORBAAny(std::int16_t{32767}));
    EXPECT_FALSE(Create(document, ""));
    EXPECT_TRUE(Create(document, "Named"));
    EXPECT_FALSE(Create(document, ""));
}

TEST_F(TechnologicalSets, ASetThatLacksWhatIsAskedFailsTheListing)
{
    QORDocument& document = NewDocument("QORData");
    AddData(document, "Declared", "x");
    EXPECT_EQ(Services::CreateSetofContainerForTechnoRep(&document, "Declared"), S_OK);
    // Declaring the same container again changes nothing and answers S_FALSE.
    EXPECT_EQ(Services::CreateSetofContainerForTechnoRep(&document, "Declared"), S_FALSE);
    EXPECT_EQ(List(document, "Declared", ""), Texts{"Declared"});
    // The declared set has no type to compare, and this fails the whole listing instead of leaving
    // that set out. The listing by identifier above does not ask for the type and succeeds.
    EXPECT_EQ(List(document, "", "Mesh"), Texts{"failed"});

    // The stored identifier now differs from that of the container, so even a listing without
    // filters fails.
    PropertiesOf(document, "QORTechnologicalSet.Declared")
        ->define_property("SetId", CORBAAny(QORUnicodeString("Other")));
    EXPECT_EQ(List(document, "", ""), Texts{"failed"});
}

TEST_F(TechnologicalSets, TheContainersOfARepresentationTellWhichStreamsItNeeds)
{
    const QORComponentId representation = NewRepresentation("data", 0, "QORData");
    Create(DocumentOf(representation), "a", "ContainerForSimuRepWithVisu");
    const Set set = Create(DocumentOf(representation), "b", "DMURoot");

    // Each flag starts as the opposite of what is expected, so the checks prove that the call
    // wrote both.
    bool visualisation = false;
    bool thumbnail = true;
    QORUnicodeString type;
    ASSERT_EQ(Services::CheckSecondaryFormatGeneration(representation, visualisation, thumbnail, type), S_OK);
    EXPECT_TRUE(visualisation);
    EXPECT_FALSE(thumbnail);
    // Of the two containers, the one with visualisation gives the type reported, not DMURoot.
    EXPECT_EQ(type, "ContainerForSimuRepWithVisu");

    QORRef<QORIComponent> component;
    ASSERT_EQ(set->GetComponent(component.Out()), S_OK);
    EXPECT_TRUE(QORComCmp(component.Get(), representation.GetObjectInSession()));
    // A set in a document that belongs to no representation has no component to give.
    EXPECT_EQ(Create(NewDocument("QORData"), "a")->GetComponent(component.Out()), E_FAIL);
}

}  // namespace
}  // namespace varnholt::test

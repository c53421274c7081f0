#include "support/SavedTargetTest.h"
#include "varnholt/naming/linkables/ComponentLinkables.h"
#include "varnholt/naming/linkables/QORComponentAdapter.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/linkables/QORTYXWOnLinkable.h"
#include "varnholt/naming/linkables/QORTyxZYREXEntityListening.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

class LinkableInstance : public QORLinkableObjectAdapterForCInstance {
    QOR_CLASS(LinkableInstance, QORLinkableObjectAdapterForCInstance);
};
QOR_DEFINE_EXTENSION(LinkableInstance, "LinkableTestComponent", QORExtensionKind::Code);
QOR_ANSWERS(LinkableInstance, QORILinkableObject);

/// The one member, "m", of a LazyContainer.
class Member : public QORLinkableObjectImplementation {
public:
    explicit Member(QORBaseUnknown& container)
        : m_container(container)
    {
    }

    QORBaseUnknown_var GetContainer() override { return &m_container; }
    HRESULT ComputeIdentifier(_SEQUENCE_octet& identifier, bool&) override
    {
        identifier = {'m'};
        return S_OK;
    }

private:
    QORBaseUnknown& m_container;
};

/// Registers its member as it loads.
class LazyContainer : public DataContainer {
    QOR_CLASS(LazyContainer, DataContainer);

public:
    using DataContainer::DataContainer;

private:
    HRESULT Read(QORStreamDefinition& stream) override
    {
        m_member = QORMakeRef<Member>(*this);
        QORLinkableObjectImplementation::RegisterRegisterObject(m_member.Get());
        return DataContainer::Read(stream);
    }

    QORRef<Member> m_member;
};

/// A component that has an alias and none of the other interfaces that the adapter asks.
class Named : public QORIAlias {
    QOR_CLASS(Named, QORIAlias);

public:
    void SetAlias(const QORUnicodeString&) override {}
    QORUnicodeString GetAlias() override { return "bolt"; }
};
QOR_DEFINE_EXTENSION(Named, "AdaptedTestComponent", QORExtensionKind::Code);
QOR_ANSWERS(Named, QORIAlias);

class Adapted : public QORComponentAdapter {
    QOR_CLASS(Adapted, QORComponentAdapter);
};
QOR_DEFINE_EXTENSION(Adapted, "AdaptedTestComponent", QORExtensionKind::Code);
QOR_ANSWERS(Adapted, QORIComponent);

using Linkables = SavedTargetTest;

}  // namespace

TEST_F(Linkables, AComponentIsNamedByItsIdentifier)
{
    const ProductStructure structure = ProductStructure::Authoring();
    const auto object = QORMakeRef<QORObject>("LinkableTestComponent", ProductStructure::kComponentLateType);
    QORComponentId component;
    ASSERT_EQ(
        structure.Create({.type = structure.CreateReference("r").GetPLMType(), .object = object.Get()}, component),
        S_OK);

    _SEQUENCE_octet octets;
    ASSERT_EQ(QORLinkableServicesForCInstance::GetLinkSequenceNameFromComponentId(component, octets), S_OK);
    EXPECT_EQ(QORILinkableObject_var(object)->GetName_B(QORNameKind::Complete), octets);
    const QORLinkSequenceName name(octets);
    EXPECT_EQ(name.GetUUID()[0], 1);
    QORPLMID id;
    EXPECT_EQ(QORPLMPrivateToolBox::GetPLMIDFromSequence(name.GetUUID(), id), S_OK);
    EXPECT_EQ(id, component.GetPLMID());
    EXPECT_EQ(QORPLMPrivateToolBox::GetPLMIDFromSequence({}, id), E_FAIL);

    const QORLinkSolver_var solver = QORLinkSolver::Create(name, true, false);
    solver->GetStaticSolver()->PushContextComponent(component, false);
    QORILinkableObject_var bound;
    EXPECT_EQ(solver->BindToLinkable(bound), S_OK);
    EXPECT_EQ(bound, QORBaseUnknown_var(object));
}

TEST_F(Linkables, APersistentContainerLoadsToFindAMember)
{
    DataContainer::DefineType<LazyContainer>("QORTyxTBDEMCont");
    ASSERT_NE(DataContainer::Create(*m_part, "QORTyxTBDEMCont", "lazy"), nullptr);
    SaveAs(*m_part, "lazy.QORPart");
    RestartSession();

    const QORINamingContext_var context =
        QORSysDynamicCast<host::CompoundContainer>(Open("lazy.QORPart").GetCompoundContainer().Get())
            ->GetContainerByUserId("lazy");
    QORBaseUnknown_var object;
    const auto find = [&](const char* name, QORIBindParameters* parameters) {
        return context->GetObject_B(AsOctets(name), parameters, "QORILinkableObject", &object.Out());
    };
    EXPECT_EQ(find("m", QORBindParameters::GetInSessionBindParameters()), HR_LINKSOLVE_ContainerNotLoaded);
    EXPECT_EQ(find("m", QORBindParams().Get()), S_OK);
    EXPECT_NE(QORSysDynamicCast<Member>(object.Get()), nullptr);
    EXPECT_EQ(find("other", QORBindParams().Get()), HR_LINKSOLVE_ObjectDoesNotExist);
}

TEST_F(Linkables, ADataObjectIsTheSameByObjectAndByName)
{
    QORDocument& data = NewDocument("QORData");
    const QORTYXWOnLinkable byObject(&AddFeature(data, "first"));
    _SEQUENCE_octet name, cluster, relative;
    ASSERT_EQ(byObject.GetIdentifier(name), S_OK);
    ASSERT_EQ(byObject.GetClusterIdentifier(cluster), S_OK);
    ASSERT_EQ(byObject.GetObjectRelativeIdentifier(relative), S_OK);

    const QORTYXWOnLinkable byParts(cluster, relative);
    EXPECT_TRUE(byParts.IsTheSame(QORTYXWOnLinkable(name)));
    EXPECT_FALSE(byParts.IsTheSame(QORTYXWOnLinkable(AddFeature(data, "second").GetName_B(QORNameKind::Complete))));
    EXPECT_EQ(byParts.GetClusterIdentifier(cluster), E_FAIL);
    std::uint32_t keys[2] = {};
    EXPECT_EQ(byObject.GetHKeyOnIdentifier(keys[0]), S_OK);
    EXPECT_EQ(byParts.GetHKeyOnIdentifier(keys[1]), S_OK);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_DEATH(QORTYXWOnLinkable{m_name}, "QORData");
}

TEST_F(Linkables, AnEntityIsFiledAsARootFromItsBirthToItsDeath)
{
    using enum QORTyxZYREXEntityListening::Event;
    Feature& entity = AddFeature(*m_part, "entity");
    EXPECT_EQ(QORTyxZYREXEntityListening::OnEvent(Created, {}, &entity, nullptr), E_NOTIMPL);
    EXPECT_EQ(QORTyxZYREXEntityListening::OnEvent(Deleted, {}, nullptr, nullptr), E_NOTIMPL);

    // The switch belongs to the process: it goes back to its default, off, for the tests that run after.
    QORPLMIdentificationAccessToolbox::OverrideActivation("PCS_ZYREXLocator_1", true);
    const ScopeExit off([] { QORPLMIdentificationAccessToolbox::OverrideActivation("PCS_ZYREXLocator_1", false); });
    EXPECT_EQ(QORTyxZYREXEntityListening::OnEvent(Deleted, {}, &entity, nullptr), S_FALSE);
    EXPECT_EQ(QORTyxZYREXEntityListening::OnEvent(Created, {}, QORMakeRef<QORObject>().Get(), m_part), E_UNEXPECTED);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(QORTyxZYREXEntityListening::OnEvent(Created, {}, &entity, nullptr), S_OK);
    QORSymbolicLink* root = QORSymbolicLink::Locate(&entity);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetClassType(), QORSymbolicLink::ClassType::DocumentRoot);
    EXPECT_EQ(root->GetPointedDocument(), m_part);
    _SEQUENCE_octet identifier;
    bool hasUuid = false;
    QORILinkableObject_var(&entity)->GetIdentifier(identifier, hasUuid);
    const _SEQUENCE_octet name = root->GetName_B(QORNameKind::Complete);
    EXPECT_EQ(QORLinkSequenceName(name).GetUUID(), _SHAREDSEQUENCE_octet(identifier));
    EXPECT_EQ(QORTyxZYREXEntityListening::OnEvent(Created, {}, nullptr, nullptr), E_INVALIDARG);

    // An entity outside any document is not filed.
    const auto component = QORMakeRef<QORObject>("LinkableTestComponent", ProductStructure::kComponentLateType);
    EXPECT_EQ(QORTyxZYREXEntityListening::OnEvent(Created, {}, component.Get(), nullptr), S_FALSE);
    EXPECT_EQ(QORSymbolicLink::Locate(component.Get()), nullptr);

    EXPECT_EQ(QORTyxZYREXEntityListening::OnEvent(Deleted, {}, &entity, nullptr), S_OK);
    EXPECT_EQ(QORSymbolicLink::Locate(&entity), nullptr);
}

TEST(ComponentAdapter, AnswersFromTheInterfacesOfTheObject)
{
    const QORIComponent_var component = QORMakeRef<QORObject>("AdaptedTestComponent").Get();
    ASSERT_TRUE(component);
    QORUnicodeString text;
    EXPECT_EQ(component->HasAlias(text), S_OK);
    EXPECT_EQ(text, "bolt");
    EXPECT_EQ(component->HasFunctionalName(text), E_FAIL);
    QORListVal<QORUnicodeString> names, values;
    EXPECT_EQ(component->GetPublicAttributes(names, values), E_NOTIMPL);
    EXPECT_EQ(component->IsOnceInstantiable(), E_NOTIMPL);
}

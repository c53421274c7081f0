/*
 * Exercises the services that work on links held by components: following and breaking a link,
 * exporting, writing and reading links, and searching for the objects that point at a component.
 * The first tests make links between components on a relation fixture, call one service and
 * compare its result code and its effect on the links. The later fixtures build representations
 * and instances in a repository and describe targets by descriptors. For targets seen in a
 * context, a contextual link service is registered that keeps its answer and its record of calls
 * in static members, so the fixture resets them around each test. Link sources live in deques,
 * because tests keep references to them while more are added.
 */
#include "support/PointingObjects.h"
#include "support/RecordingSource.h"
#include "support/RelationTest.h"
#include "support/RepositoryTest.h"
#include "support/StoredBytes.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/links/services/ApplicativeAdapters.h"
#include "varnholt/links/services/PLMLinkFacade.h"
#include "varnholt/links/services/QORTyxLinkApplicativeServices.h"
#include "varnholt/links/services/QORTyxLinkPrivateServicesForNORBI.h"
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/path_objects/QORTyxVOUpdateFlavour.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/PLMIContextualLink.h"
#include "varnholt/platform/identifiers/QORIAdpPLMIdentificator.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/relations/services/QORTyxRestrictedServicesForPLMCore2.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"

#include <algorithm>

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Adds to the relation fixture links whose pointing object is an ordinary feature of the document.
// They serve as the counter-case to the links between components, which live on a relation.
class ComponentLinkServices : public RelationTest {
protected:
    /// A link between two new features of the document, which lies in no component.
    RecordingSource& PlainLink(const char* attribute)
    {
        // The source is stored before the link is created, since CreateLink works on it by
        // reference and the test goes on using that same object.
        RecordingSource& source = m_plainSources.emplace_back(AddFeature(*m_document, "user"), attribute);
        Feature& target = AddFeature(*m_document, "target");
        Require(QORTyxLink::CreateLink(QORILinkableObject_var(&target).Get(), source), "CreateLink");
        return source;
    }

    // A deque leaves existing elements where they are when one is appended, so the references that
    // PlainLink returned earlier stay valid. A vector could move them.
    std::deque<RecordingSource> m_plainSources;
};

QORBaseUnknown* ObjectOf(const QORComponentId& component)
{
    return component.GetObjectInSession();
}

TEST_F(ComponentLinkServices, AFacadeFollowsItsLinkUntilItIsBroken)
{
    ComponentLink& source = Link(m_a, m_b);
    const PLMLinkFacade facade(&source.Link());
    ASSERT_FALSE(facade.IsNull());
    EXPECT_EQ(facade.GetTargetId(), m_b.GetPLMID());
    EXPECT_EQ(facade.GetSingleTargetComponent().Get(), ObjectOf(m_b));
    // The identifiers arrive as raw pointers with a reference that the caller owns, hence the
    // Release on each one after the count is checked.
    QORListPtr<QORIAdpPLMIdentificator> identifiers;
    EXPECT_EQ(facade.GetPointedComponentIdentifiers(identifiers), S_OK);
    EXPECT_EQ(identifiers.Size(), 1);
    for (QORIAdpPLMIdentificator* identifier : identifiers)
        identifier->Release();

    // The first synchronisation has something to do and answers S_OK. Repeating it right after
    // answers S_FALSE, which is a success code meaning that nothing was left to do.
    ASSERT_EQ(facade.Synchronize(), S_OK);
    EXPECT_EQ(facade.IsSynchronized(), S_OK);
    EXPECT_EQ(facade.Synchronize(), S_FALSE);

    // A copy names the same link, and so loses it with the original.
    const PLMLinkFacade copy(static_cast<const PLMPublicLinkFacade&>(facade));
    // The link is broken through the copy, and the loop below then asks mostly the original. This
    // shows that a facade looks its link up at each call and keeps no state of its own that could
    // go stale.
    ASSERT_EQ(copy.Break(), S_OK);
    EXPECT_FALSE(source.HasLink());
    // The loop covers the calls that return a result code, and they agree on one code. The calls
    // that return an object have no such channel and give an empty one instead.
    QORPLMID id;
    for (const HRESULT result : {facade.Break(), facade.BreakBundle(), facade.IsSynchronized(), facade.Synchronize(),
                                 facade.GetTargetId(id), copy.GetPointedComponentIdentifiers(identifiers)})
        EXPECT_EQ(result, HR_LINKFACADE_NoSuchLink);
    EXPECT_FALSE(facade.GetSingleTargetComponent());
    EXPECT_FALSE(facade.GetVOD(false));
}

TEST_F(ComponentLinkServices, AFacadeOfALinkOutsideComponentsIsNull)
{
    RecordingSource& source = PlainLink("input");

    // The identifier of a plain link still knows the link's id but finds no pointing component.
    // That absence is what makes the facade null, although the link itself exists. A null link has
    // id 0.
    EXPECT_FALSE(PLMLinkIdentifier(source.link).GetPointingComponent());
    EXPECT_EQ(PLMLinkIdentifier(source.link).GetLinkId(), source.link->GetId());
    EXPECT_EQ(PLMLinkIdentifier(nullptr).GetLinkId(), 0u);
    // Three ways to a null facade: a real link outside components, a null pointer and the default
    // constructor. They behave alike, so a caller needs to test IsNull and not how the facade was
    // made.
    for (const PLMLinkFacade& facade : {PLMLinkFacade(source.link), PLMLinkFacade(nullptr), PLMLinkFacade()}) {
        EXPECT_TRUE(facade.IsNull());
        EXPECT_EQ(facade.Break(), HR_LINKFACADE_NoSuchLink);
        EXPECT_EQ(facade.IsSynchronized(), HR_LINKFACADE_NoSuchLink);
    }
    // Break was called on a facade built from this link. It was refused before touching anything,
    // so the link is still there.
    EXPECT_TRUE(source.link);
}

TEST_F(ComponentLinkServices, BreakingABundleBreaksEachOfItsLinks)
{
    // Both links are given the address of this one variable, which puts them in the same bundle.
    // It starts at 0, and the assertion below makes sure that a real bundle number has replaced
    // it.
    unsigned bundle = 0;
    ComponentLink& first = Link(m_a, m_b, {.attribute = "first", .bundleId = &bundle});
    ComponentLink& second = Link(m_a, m_c, {.attribute = "second", .bundleId = &bundle});
    ComponentLink& alone = Link(m_a, m_c, {.attribute = "alone"});
    ASSERT_NE(bundle, 0u);

    // A link without a bundle is refused and not broken on its own, as the last check of the test
    // confirms.
    EXPECT_EQ(PLMLinkFacade(&alone.Link()).BreakBundle(), E_INVALIDARG);
    // The call goes through the second link, yet the first must go too. The links point at
    // different components, so it is the bundle and not the target that ties them.
    EXPECT_EQ(PLMLinkFacade(&second.Link()).BreakBundle(), S_OK);
    EXPECT_FALSE(first.HasLink());
    EXPECT_FALSE(second.HasLink());
    EXPECT_TRUE(alone.HasLink());
}

TEST_F(ComponentLinkServices, TheExportDescribesTheWantedLinksWithARelation)
{
    // Three links that are to be exported come first, in the order in which the records are
    // expected. The ones after them are each left out for a different reason.
    ComponentLink& light = Link(m_a, m_b, {.attribute = "light"});
    ComponentLink& named = Link(m_a, m_c, {.role = "Context", .attribute = "named"});
    ComponentLink& numbered = Link(m_a, m_c, {.attribute = "numbered"});
    // This attribute gets no entry in the wanted block. The next two do get one, but with lists of
    // no element and of four, and neither yields a record.
    Link(m_a, m_b, {.attribute = "unwanted"});
    Link(m_a, m_b, {.attribute = "empty"});
    Link(m_a, m_b, {.attribute = "long"});
    const RecordingSource& plain = PlainLink("light");  // it has no relation

    // A key joins the type of the pointing object and the attribute with a semicolon. The type is
    // asked of the implementation of a real pointing object, so the test does not depend on its
    // spelling.
    const std::string pointing = light.GetPointingObject()->GetImpl()->IsA();
    const auto key = [&](const char* attribute) { return QORQuvKeyString((pointing + ";" + attribute).c_str()); };
    const auto list = [](std::initializer_list<const char*> elements) {
        QORQuvAny value;
        for (const char* element : elements)
            value.Append(QORQuvAny(element));
        return value;
    };
    // The length of a list decides what a record says. One element gives the application type, a
    // second gives the source element and a third the internal id. With {"Sketch"} the other two
    // read "LightDefinition" and "0"; with {"Part", "Element", "77"} nothing is filled in.
    QORQuvKeyValueBlock wanted;
    wanted[key("light")] = list({"Sketch"});
    wanted[key("named")] = list({"Part", "Element"});
    wanted[key("numbered")] = list({"Part", "Element", "77"});
    wanted[key("empty")] = list({});
    wanted[key("long")] = list({"a", "b", "c", "d"});
    // The plain link gets a key made from its own pointing type, so that its absence from the
    // export comes from its having no relation and not from an entry that nobody asked for.
    wanted[QORQuvKeyString((std::string(plain.GetPointingObject()->IsA()) + ";light").c_str())] = list({"Feature"});

    QORTyxLinksDataForXmlExport_Iter records;
    ASSERT_EQ(QORTyxLinkPrivateServicesForNORBI::RetrieveLinksInfoFortrixelExport(*m_document, wanted, records), S_OK);
    std::vector<std::string> lines;
    while (const QORTyxLinksDataForXmlExport* record = records.Next()) {
        // A record is flattened into one line of id, application type, source element, internal id
        // and target alias, so that one comparison covers both the contents and the order of the
        // records.
        lines.push_back(std::to_string(record->GetTicketId()) + " " + record->GetApplicationType().ToStdString() + " "
                        + record->GetSourceElement().ToStdString() + " " + record->GetSourceInternalId().ToStdString()
                        + " " + record->GetTargetAlias().ToStdString());
        EXPECT_EQ(record->GetSourceId(), m_a.GetPLMID());
        // Of the exported links, the light one alone points at m_b; the named and the numbered one
        // point at m_c.
        EXPECT_EQ(record->GetTargetId(),
                  record->GetTicketId() == light.Link().GetId() ? m_b.GetPLMID() : m_c.GetPLMID());
    }
    EXPECT_THAT(lines, ElementsAre(std::to_string(light.Link().GetId()) + " Sketch LightDefinition 0 B",
                                   std::to_string(named.Link().GetId()) + " Part Element 0 C",
                                   std::to_string(numbered.Link().GetId()) + " Part Element 77 C"));
    // At the end the iterator keeps giving null until Reset, after which it starts again from the
    // first record.
    EXPECT_EQ(records.Next(), nullptr);
    records.Reset();
    ASSERT_TRUE(records.hasNext());
    EXPECT_EQ(records.Next()->GetTicketId(), light.Link().GetId());
    // The assertion about the list size is logged while the export still returned S_OK: a list of
    // an unexpected length costs a log entry, not the whole export.
    EXPECT_TRUE(m_log.Contains("AssertionFailed:temp.Size() == 3"));

    // A document that never had links has nothing to export.
    ASSERT_EQ(QORTyxLinkPrivateServicesForNORBI::RetrieveLinksInfoFortrixelExport(NewDocument(), wanted, records),
              S_OK);
    // The records of the export before are gone, so an iterator can be passed in again without
    // being emptied by the caller.
    EXPECT_FALSE(records.hasNext());
}

TEST_F(ComponentLinkServices, APurgeOfSynchronisedRelationsDoesNothing)
{
    Link(m_a, m_b);
    Link(m_a, m_c);
    // S_FALSE says that the call succeeded and had nothing to purge. A null component is an error
    // with a code of its own.
    EXPECT_EQ(QORTyxLinkPrivateServicesForNORBI::PurgeFalseImpacts(QORIPLMComponent_var(ObjectOf(m_a)).Get()), S_FALSE);
    EXPECT_EQ(QORTyxLinkPrivateServicesForNORBI::PurgeFalseImpacts(nullptr), E_UNEXPECTED);
}

TEST_F(ComponentLinkServices, AVersion6StreamRefusesALinkThatLivesOnARelation)
{
    ComponentLink& source = Link(m_a, m_b);
    // The save-back settings are reached through a property that is not created here, so the test
    // switches it off again further down.
    QORIQORBack& saveBack = *QORTyxGetDwcProperty();
    saveBack.SetActive(true);
    EXPECT_EQ(saveBack.SetTargetRelease("ZYREXV6R416"), S_OK);
    QORWQuvBinaryStream stream;
    // The same factory writes its handles twice, here with the save-back active and at the end
    // with it off. The difference between E_FAIL and S_OK therefore comes from the setting and not
    // from the link.
    EXPECT_EQ(source.Link().GetFactory().WriteLinkHandles(*stream.GetStream()), E_FAIL);
    EXPECT_TRUE(m_log.Contains("AssertionFailed:(!(CLT && CLT->GetRelationTable()))"));
    saveBack.SetActive(false);
    // The second write goes to a new stream, so nothing that the refused write may have left
    // behind can affect it.
    EXPECT_EQ(source.Link().GetFactory().WriteLinkHandles(*QORWQuvBinaryStream().GetStream()), S_OK);
}

TEST_F(ComponentLinkServices, ReadingLinksIntoAnInconsistentComponentRaisesOneIncident)
{
    Import(m_a, m_b, m_c);
    const auto read = [&] {
        // Each run makes a table of its own and removes it before returning, so the second read
        // does not meet the results of the first.
        const auto table = QORMakeRef<QORDocumentProperty>(*m_document, true);
        // The zeros are built with the count constructor, because a string literal would end at
        // its first zero when turned into a std::string. For the same reason the size is passed on
        // along with the bytes.
        const std::string bytes = std::string("\1#*LH") + stored::U16(7) + std::string(24, '\0');
        const auto stream = QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), bytes.size());
        const HRESULT result = table->GetLinkFactory(true)->UnstreamLinkHandles(*stream, false, &Table(m_a));
        table->remove();
        return result;
    };
    // The count is taken first and compared relative to this point, so incidents raised while the
    // fixture was set up do not matter.
    const std::size_t before = Incidents().size();
    EXPECT_EQ(read(), S_OK);
    EXPECT_EQ(Incidents().size(), before);

    Import(m_a, m_c, m_b);  // a component in two contexts
    // The bytes are the same as in the first read. What changed is the component whose relation
    // table is passed, so it is the state of that table that turns S_OK into this code.
    EXPECT_EQ(read(), HR_RELATION_ViewDisagreesWithLinks);
    EXPECT_EQ(Incidents().size(), before + 1);
}

/// A representation that gives its scope.
class Scoped : public QORTyxRepRefScopeBaseEntityAdapter {
    QOR_CLASS(Scoped, QORTyxRepRefScopeBaseEntityAdapter);
};

TEST_F(ComponentLinkServices, ARepresentationGivesItsScopeInReverse)
{
    Link(m_a, m_b);
    Link(m_a, m_c);
    // The objects follow the order of the components: index 0 belongs to m_a, which has two links,
    // and index 1 to m_b, which has none of its own here.
    std::vector<QORRef<Scoped>> objects;
    for (const QORComponentId& component : {m_a, m_b, m_c}) {
        objects.push_back(QORMakeRef<Scoped>());
        ASSERT_EQ(component.AssociateEntity(objects.back().Get()), S_OK);
    }

    QORListPtr<QORIPLMScopeBaseEntity> computed;
    ASSERT_EQ(QORTyxRestrictedServicesForPLMCore2::ComputeScopesFromComponentId(m_a, computed), S_OK);
    // The restricted service and the adapter name the same scopes in opposite orders. The
    // service's answer is turned round here, and the size check makes sure that there are two,
    // since one element would look the same either way.
    std::vector<QORBaseUnknown*> expected = TakeObjects(computed);
    std::ranges::reverse(expected);
    ASSERT_EQ(expected.size(), 2u);

    QORListPtr<QORIPLMScopeBaseEntity> entities;
    ASSERT_EQ(objects[0]->GetPointedBaseEntities(entities), S_OK);
    EXPECT_EQ(TakeObjects(entities), expected);
    computed.RemoveAll();
    // The output list must come in empty. A single null entry is enough to have it refused.
    computed.Append(nullptr);
    EXPECT_EQ(objects[0]->GetPointedBaseEntities(computed), E_INVALIDARG);

    QORListValQORComponentId exposed;
    ASSERT_EQ(objects[1]->GetExposedScopeSubpart(exposed), S_OK);
    EXPECT_THAT(exposed, ElementsAre(m_b));
    // The list still holds m_b from the call before. It is refused and left as it was: m_b is
    // neither added twice nor cleared away.
    EXPECT_EQ(objects[1]->GetExposedScopeSubpart(exposed), E_INVALIDARG);
    EXPECT_THAT(exposed, ElementsAre(m_b));
    // Emptied first, so that the E_FAIL below comes from the adapter having no component and not
    // from the content of the list.
    exposed.RemoveAll();
    EXPECT_EQ(QORMakeRef<Scoped>()->GetExposedScopeSubpart(exposed), E_FAIL);
}

/// An object that nothing can link to.
class Opaque : public QORBaseUnknown {
    // It declares no interface for links, which lets a test set a target that cannot itself be the
    // end of a link.
    QOR_CLASS(Opaque, QORBaseUnknown);
};

/// Links from four representations: to the shape's feature, to the whole shape, to the whole shape through a virtual
/// object, and to the layout. Each comes from its representation's own object.
class DescribedTargets : public RepositoryTest {
protected:
    using Descriptor = PLMTyxVirtualObjectDescriptorImpl;
    using Filter = QORTyxFilterOnInverseLink;

    // The order of the links fixes their places in m_sources: 0 is the layout's, 1 the user's, 2
    // the viewer's and 3 the other's. The test below picks the user's link by its index.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        m_shape = NewRepresentation("Shape");
        m_layout = NewRepresentation("Layout");
        m_user = NewRepresentation("User");
        m_viewer = NewRepresentation("Viewer");
        m_other = NewRepresentation("Other");
        // Must be set before the first call of Source, which dereferences it.
        m_pointing = &NewDocument();

        Require(QORTyxLink::CreateLink(QORILinkableObject_var(&FeatureOf(m_shape)).Get(), Source(m_layout)),
                "CreateLink to the feature");
        Require(Source(m_user).PointAt(m_shape), "CreateLink to the shape");
        const QORTyxUniversalLinkImpl::Ref throughVO =
            QORTyxUniversalLinkImpl::CreateUniversalLinkFromComponent(m_shape);
        // The viewer's link also leads to the whole shape, but through a virtual object. That
        // makes it the one that a search reports only when its filter includes virtual objects.
        const QORTyxVOUpdateFlavour flavour(QORTyxVOUpdateFlavour::UpdateFlavour::TargetOnly);
        throughVO->SetVOLegacyFromFlavour(&flavour);
        Require(QORTyxLink::CreateLink(*throughVO, Source(m_viewer)), "CreateLink through a virtual object");
        Require(Source(m_other).PointAt(m_layout), "CreateLink elsewhere");
    }

    ComponentLink& Source(const QORComponentId& holder)
    {
        // The link's pointing object is made in the common document and tied to the holder, so a
        // search reports the holder's object.
        return m_sources.emplace_back(*m_pointing, holder, LinkKind{.fromComponent = true});
    }

    // Without a target, the descriptor stands for the component as a whole. The target is set with
    // conversion and path update turned off.
    static Descriptor::Ref Describe(const QORComponentId& component, QORBaseUnknown* target = nullptr)
    {
        const auto descriptor = QORMakeRef<Descriptor>(component);
        descriptor->InternalSetTarget(target, {.convert = false, .updatePath = false});
        return descriptor;
    }

    /// The representations whose objects point at the descriptor.
    static std::vector<QORBaseUnknown*> Search(const Descriptor::Ref& descriptor, HRESULT expected,
                                               const Filter& filter = {})
    {
        // The result code is checked here, so each caller states the code together with the
        // objects it expects. The list starts empty for every search.
        QORListValQORBaseUnknown_var pointing;
        EXPECT_EQ(QORTyxLinkApplicativeServices::FindPointingObjectsInSessionV3(descriptor.Get(), pointing, filter),
                  expected);
        return ImplsOf(pointing);
    }

    static QORBaseUnknown* Object(const QORComponentId& component) { return component.GetObjectInSession(); }

    QORComponentId m_shape, m_layout, m_user, m_viewer, m_other;
    QORDocument* m_pointing = nullptr;
    std::deque<ComponentLink> m_sources;
};

TEST_F(DescribedTargets, ADescriptorFindsTheLinksThatPointAtWhatItsTargetIs)
{
    using testing::IsEmpty;
    using testing::UnorderedElementsAre;
    const auto opaque = QORMakeRef<Opaque>();
    // The last argument admits links through virtual objects. The default filter leaves them out,
    // which is why the viewer appears only in searches that use this one.
    const Filter withVOs(nullptr, Filter::LinkType::Attribute, true);

    // Without a target, every link into the component.
    EXPECT_THAT(Search(Describe(m_shape), S_OK), UnorderedElementsAre(Object(m_layout), Object(m_user)));
    EXPECT_THAT(Search(Describe(m_shape), S_OK, withVOs),
                UnorderedElementsAre(Object(m_layout), Object(m_user), Object(m_viewer)));
    EXPECT_THAT(Search(Describe(m_layout), S_OK), ElementsAre(Object(m_other)));
    // The user's representation holds a link but nothing points at it. An empty search answers
    // S_FALSE, not an error.
    EXPECT_THAT(Search(Describe(m_user), S_FALSE), IsEmpty());

    // An object inside the component is the static target of the links that name it.
    EXPECT_THAT(Search(Describe(m_shape, &FeatureOf(m_shape)), S_OK), ElementsAre(Object(m_layout)));
    // The component's own object, and a target that nothing can link to, are pointed at by the links to the component.
    EXPECT_THAT(Search(Describe(m_shape, Object(m_shape)), S_OK), ElementsAre(Object(m_user)));
    EXPECT_THAT(Search(Describe(m_shape, Object(m_shape)), S_OK, withVOs),
                UnorderedElementsAre(Object(m_user), Object(m_viewer)));
    EXPECT_THAT(Search(Describe(m_shape, opaque.Get()), S_OK), ElementsAre(Object(m_user)));
    EXPECT_THAT(Search(Describe(m_layout, Object(m_shape)), S_FALSE), IsEmpty()) << "another component's object";

    // No descriptor at all is a bad argument; a descriptor that names no component is a failed
    // search. The two have different codes.
    EXPECT_THAT(Search(nullptr, E_INVALIDARG), IsEmpty());
    EXPECT_THAT(Search(QORMakeRef<Descriptor>(), E_FAIL), IsEmpty()) << "a descriptor of no component";

    // The plain search asks the descriptor of what it is given, and garbaged links point at nothing.
    EXPECT_THAT(PointingAt(Object(m_shape)), ElementsAre(Object(m_user)));
    // Index 1 is the user's link to the whole shape. The layout's link to the feature stays, so a
    // search over the component still finds it.
    ASSERT_EQ(m_sources[1].Link().Garbage(), S_OK);
    EXPECT_THAT(PointingAt(Object(m_shape)), IsEmpty());
    EXPECT_THAT(Search(Describe(m_shape), S_OK), ElementsAre(Object(m_layout)));
}

/// Stands for the modeler's service of contextual links, and notes what it is asked.
class ContextualLinkService : public PLMIContextualLinkServices {
    QOR_CLASS(ContextualLinkService, PLMIContextualLinkServices);

public:
    // The service is created by its registered name and the tests never hold the instance, so its
    // answer and its record are static. They outlive a test and have to be reset.
    static inline HRESULT answer = S_OK;
    static inline std::vector<std::string> calls;
    // Smart pointers keep the descriptors of the last create call alive for the checks after it.
    // They must be let go before the repository is torn down.
    static inline PLMITyxVirtualObjectDescriptor_var input, context;

    HRESULT CreateContextualLink(const PLMContextualLinkConsumer& consumer, PLMITyxVirtualObjectDescriptor* inputPath,
                                 PLMITyxVirtualObjectDescriptor* contextPath, QORITyxFunction* function,
                                 QORITyxProxySpecifications* specifications) override
    {
        // A call becomes text such as "create user.input@2": feature alias, attribute and
        // position. The suffix would show up if a function or proxy specifications were passed,
        // and the tests expect neither.
        calls.push_back("create " + Describe(consumer) + (function || specifications ? " with a call" : ""));
        input = inputPath;
        context = contextPath;
        return answer;
    }
    HRESULT RemoveContextualLink(const PLMContextualLinkConsumer& consumer) override
    {
        calls.push_back("remove " + Describe(consumer));
        return S_OK;
    }

private:
    static std::string Describe(const PLMContextualLinkConsumer& consumer)
    {
        auto* const feature = QORSysDynamicCast<Feature>(consumer.object);
        return (feature ? feature->GetAlias().ToStdString() : "?") + "." + std::string(consumer.attribute.View()) + "@"
               + std::to_string(consumer.position);
    }
};

/// Lets the components of the repository show their objects in a context.
class ContextSnapshots : public QORITyxCtxSnapshotFactory {
    QOR_CLASS(ContextSnapshots, QORITyxCtxSnapshotFactory);

public:
    HRESULT GetCtxSnapshot(PLMITyxVirtualObjectDescriptor* descriptor, QORILinkableObject*& snapshot) override
    {
        // Detach gives the reference up to the caller through the raw output pointer. Without it,
        // the temporary smart pointer would release the snapshot at the end of the statement.
        snapshot = QORILinkableObject_var(QORMakeRef<QORTyxCtxSnapshot>(descriptor)).Detach();
        return S_OK;
    }
};

}  // namespace
}  // namespace varnholt::test

// The registrations stand at global scope and name the classes in full, so the namespaces are
// closed before them and opened again afterwards.
QOR_ANSWERS(varnholt::test::ContextualLinkService, PLMIContextualLinkServices);
QOR_CREATABLE_AS(varnholt::test::ContextualLinkService, "PLMContextualLinkServices");
QOR_DEFINE_EXTENSION(varnholt::test::ContextSnapshots, "QORRepositoryComponent", QORExtensionKind::Data);
QOR_ANSWERS(varnholt::test::ContextSnapshots, QORITyxCtxSnapshotFactory);

namespace varnholt::test {
namespace {

///     joint ─ fastener → fastener ─ bolt → bolt ─ placed → shape
///
/// A feature of a loose document is to use the shape's feature, through the bolt, as the fastener's context sees it.
class ContextualTargets : public RepositoryTest {
protected:
    using Descriptor = PLMTyxVirtualObjectDescriptorImpl;

    // Three instances form the chain: the fastener in the joint, the bolt in the fastener and the
    // shape in the bolt. The pointing feature lies in a new document outside that structure.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        const QORComponentId joint = NewReference("Joint");
        const QORComponentId fastener = NewReference("Fastener");
        const QORComponentId bolt = NewReference("Bolt");
        m_shape = NewRepresentation("Shape");
        m_fastener = Keep(Product().CreateInstance(joint, fastener));
        m_bolt = Keep(Product().CreateInstance(fastener, bolt));
        m_placed = Keep(Product().CreateInstance(bolt, m_shape));
        m_user = &AddFeature(NewDocument(), "user");
        ContextualLinkService::answer = S_OK;
        ContextualLinkService::calls.clear();
    }

    void TearDown() override
    {
        // Releases the descriptors held by the static members while the session they belong to
        // still exists.
        ContextualLinkService::input = ContextualLinkService::context = nullptr;
        RepositoryTest::TearDown();
    }

    /// The shape's feature through the bolt; with `inContext`, as the fastener sees it.
    QORITyxUniversalLink_var Target(bool inContext) const
    {
        const auto descriptor = QORMakeRef<Descriptor>(PathOf({m_fastener, m_bolt, m_placed}));
        Require(descriptor->SetTarget(&FeatureOf(m_shape)), "SetTarget");
        if (inContext) {
            // The context is a path of one instance, the fastener, which is also the first step of
            // the descriptor's own path.
            const Descriptor::Path context{QORIPLMComponent_var(m_fastener.GetObjectInSession()).Get()};
            Require(descriptor->SetPathOfContextInstances(context), "SetPathOfContextInstances");
        }
        QORITyxUniversalLink_var link;
        Require(QORTyxTarvUniversalLink::CreateV2(descriptor.Get(), link.Out()), "CreateV2");
        return link;
    }

    static QORComponentId ComponentOf(const PLMITyxVirtualObjectDescriptor_var& descriptor)
    {
        // No descriptor gives the default id, so a comparison fails plainly instead of
        // dereferencing null.
        return descriptor ? Descriptor::Of(descriptor)->GetComponentId() : QORComponentId();
    }

    QORComponentId m_shape, m_fastener, m_bolt, m_placed;
    Feature* m_user = nullptr;
    std::deque<RecordingSource> m_sources;
};

TEST_F(ContextualTargets, ALinkToATargetInAContextIsTheServicesToMake)
{
    using testing::IsEmpty;
    RecordingSource& source = m_sources.emplace_back(*m_user, "input");
    // A position other than 0 proves that the service is told which place in the attribute the
    // link takes.
    source.position = 2;
    const QORITyxUniversalLink_var target = Target(true);

    // Its answer is the creation's, and no link object is made...
    for (const HRESULT answer : {S_OK, E_ABORT}) {
        ContextualLinkService::answer = answer;
        EXPECT_EQ(QORTyxLink::CreateLink(*target, source), answer);
    }
    EXPECT_THAT(ContextualLinkService::calls, ElementsAre("create user.input@2", "create user.input@2"));
    EXPECT_THAT(source.TakeNotices(), IsEmpty());
    // The descriptor was built from three instances, and the component it reports here has the
    // shape as a fourth step.
    EXPECT_EQ(ComponentOf(ContextualLinkService::input), PathOf({m_fastener, m_bolt, m_placed, m_shape}));
    EXPECT_EQ(ComponentOf(ContextualLinkService::context), m_fastener);

    // ...unless it declines, and an ordinary link is made instead.
    ContextualLinkService::calls.clear();
    ContextualLinkService::answer = S_FALSE;
    // With this set, the source has an earlier contextual link removed before the new one is asked
    // for. The calls above show no removal without it.
    source.prepareContext = true;
    ASSERT_EQ(QORTyxLink::CreateLink(*target, source), S_OK);
    EXPECT_THAT(ContextualLinkService::calls, ElementsAre("remove user.input@2", "create user.input@2"));
    ASSERT_THAT(source.TakeNotices(), testing::Contains("attached"));

    // A target without context never reaches the service.
    ContextualLinkService::calls.clear();
    ASSERT_EQ(QORTyxLink::CreateLink(*Target(false), m_sources.emplace_back(*m_user, "plain")), S_OK);
    EXPECT_THAT(ContextualLinkService::calls, IsEmpty());
}

TEST_F(ContextualTargets, ALinkPointedIntoAContextIsLeftToTheService)
{
    RecordingSource& source = m_sources.emplace_back(*m_user, "input");
    Require(QORTyxLink::CreateLink(QORILinkableObject_var(&FeatureOf(m_shape)).Get(), source), "CreateLink");
    QORTyxLink& link = *source.link;
    const unsigned id = link.GetId();
    // Throws away the notices of the creation, so that the later check for no notices speaks about
    // ChangeTarget alone.
    source.TakeNotices();

    ContextualLinkService::answer = E_ABORT;
    EXPECT_EQ(QORTyxLink::ChangeTarget(link, *Target(true)), E_ABORT);
    EXPECT_THAT(source.TakeNotices(), testing::IsEmpty()) << "the link stays as it was";
    EXPECT_EQ(source.link, &link);

    // S_FALSE means that the service declines, and the ordinary change of target goes on. The link
    // keeps its id, so what refers to it by that id still finds it.
    ContextualLinkService::answer = S_FALSE;
    EXPECT_EQ(QORTyxLink::ChangeTarget(link, *Target(true)), S_OK);
    EXPECT_THAT(ContextualLinkService::calls, ElementsAre("create user.input@0", "create user.input@0"));
    EXPECT_EQ(source.link->GetId(), id);
    EXPECT_EQ(ComponentOf(ContextualLinkService::input), PathOf({m_fastener, m_bolt, m_placed, m_shape}));
}

}  // namespace
}  // namespace varnholt::test

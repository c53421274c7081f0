/*
 * Checks virtual objects that stand for a path of features: how they are named by an identifier,
 * found again from it, tied to links and unloaded. A small modeler is set up for this, with an
 * object type, extensions registered for it by name and one factory reached through a global
 * pointer. Make asks the factory for an object and initialises it; IdentifierOf encodes its path
 * as keys of a session table, and Resolve takes the identifier back through the naming context to
 * the factory. Keys depend on the order in which objects are first registered, so tests that
 * expect certain octets rely on a fresh table. The later tests cover that table and the
 * identifier's encoder and decoder directly.
 */
#include "support/SessionTest.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/locating/QORILocate.h"
#include "varnholt/naming/names/QORLinkName.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkBinder.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/virtual_objects/paths/QORLinkableObjectAdapterForVO.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"
#include "varnholt/virtual_objects/paths/QORTyxVO.h"
#include "varnholt/virtual_objects/paths/QORTyxVOF.h"

#include <cstdio>
#include <map>

namespace varnholt::test {
namespace {

using Flavour = QORTyxVOUpdateFlavour;
using UpdateFlavour = QORTyxVOUpdateFlavour::UpdateFlavour;

/// A modeler's virtual object: it stands for a path of features, and lives until the modeler removes it.
struct PathObject : QORObject {
    // The type name given to the base is the one the extensions below are registered for; it is
    // what gives this plain structure its virtual object interfaces.
    explicit PathObject(std::vector<QORBaseUnknown*> path)
        : QORObject("QORUlkVO")
        , path(std::move(path))
    {
    }
    // Removal sets a flag and the memory stays valid, so handles still held can ask whether the
    // object is dead.
    bool IsNull() const override { return removed; }

    std::vector<QORBaseUnknown*> path;  // the features outlive the test's virtual objects
    bool removed = false;
};

/// The modeler's factory: one object for each path.
struct PathFactory : QORIVOFactory {
    // Objects are looked up by the exact sequence of pointers, so the same path gives the same
    // object until that object is removed, after which a new one takes its place. The counter goes
    // up for every call, also when an existing object is returned, so it counts requests and not
    // objects.
    HRESULT CreateVO(const QORListPtrQORBaseUnknown& list, const Flavour& asked, QORBaseUnknown*& object) override
    {
        ++created;
        std::vector<QORBaseUnknown*> path(list.begin(), list.end());
        // A reference to the map's slot: assigning to it below files the new object under its
        // path.
        QORRef<PathObject>& made = objects[path];
        if (!made || made->removed)
            made = QORMakeRef<PathObject>(path);
        // The parameter hides the member of the same name, so the member has to be reached through
        // this.
        this->asked = asked;
        object = made.Get();
        // The caller receives a count of its own besides the one the map holds. The object is set
        // even when fails makes the result an error, so a test can check that a caller goes by the
        // result.
        object->AddRef();
        return fails ? E_FAIL : S_OK;
    }
    // Appends to what the list holds and adds no counts to the elements. The flavour answered is
    // the factory's current one, so a test changes it before it makes the object whose identifier
    // it reads.
    HRESULT GetListForVO(QORBaseUnknown* object, QORListPtrQORBaseUnknown& list, Flavour& answered) override
    {
        for (QORBaseUnknown* element : QORSysDynamicCast<PathObject>(object)->path)
            list.Append(element);
        answered = flavour;
        return S_OK;
    }
    HRESULT GetName(QORUnicodeString& name) override
    {
        name = "paths";
        return S_OK;
    }

    std::map<std::vector<QORBaseUnknown*>, QORRef<PathObject>> objects;
    Flavour flavour{UpdateFlavour::TargetInContext};  ///< the flavour of every path
    Flavour asked;                                    ///< that of the last `CreateVO`
    int created = 0;
    bool fails = false;
};

// The extensions are created by the component system and cannot be handed a factory, so they find
// it here. The fixture sets it before each test and clears it afterwards.
PathFactory* theFactory = nullptr;

class PathVO : public QORIVO {
    QOR_CLASS(PathVO, QORIVO);

public:
    HRESULT GetVOFactory(QORIVOFactory*& factory) override
    {
        factory = theFactory;
        factory->AddRef();
        return S_OK;
    }
};

class PathRemove : public QORITyxVORemove {
    QOR_CLASS(PathRemove, QORITyxVORemove);

public:
    HRESULT Remove() override
    {
        // The cast leads from the extension to the object it extends, where the flag is kept.
        QORSysDynamicCast<PathObject>(this)->removed = true;
        return S_OK;
    }
};

// Overrides nothing, so the tests see the behaviour of the adapter itself.
class PathLinkable : public QORLinkableObjectAdapterForVO {
    QOR_CLASS(PathLinkable, QORLinkableObjectAdapterForVO);
};

/// A feature begins the paths of the test's factory.
class FeatureBuilder : public QORITyxVOBuilder {
    QOR_CLASS(FeatureBuilder, QORITyxVOBuilder);

public:
    QORIVOFactory_var GetVOFactory() override { return theFactory; }
};

// Ties the type name used by PathObject to the extensions. QORTyxVO and the alias are not
// registered in these lines, yet the tests obtain both from the same object.
QOR_LATE_TYPE("QORUlkVO", "QORObject");
QOR_DEFINE_EXTENSION(PathVO, "QORUlkVO", QORExtensionKind::Code);
QOR_ANSWERS(PathVO, QORIVO);
QOR_DEFINE_EXTENSION(PathRemove, "QORUlkVO", QORExtensionKind::Code);
QOR_ANSWERS(PathRemove, QORITyxVORemove);
QOR_DEFINE_EXTENSION(PathLinkable, "QORUlkVO", QORExtensionKind::Cache);
QOR_ANSWERS(PathLinkable, QORILinkableObject);
// The feature's type name comes from a call and not from a literal, so this registration is run as
// a statement at load time.
QOR_AT_LOAD(QORFillDictionary::RegisterExtension<FeatureBuilder, QORITyxVOBuilder>(Feature::ClassName(),
                                                                                   QORExtensionKind::Code));

_SEQUENCE_octet Bytes(std::initializer_list<std::uint8_t> octets)
{
    _SEQUENCE_octet sequence;
    for (const std::uint8_t octet : octets)
        sequence.Append(octet);
    return sequence;
}

// Two digits for each octet with a space between them, so the octets 0 and 2 give "00 02".
// Expected identifiers can then be written and compared as readable text.
std::string Hex(_SHAREDSEQUENCE_octet octets)
{
    std::string text;
    for (const std::uint8_t octet : octets) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", octet);
        text += (text.empty() ? "" : " ") + std::string(digits);
    }
    return text;
}

/// A relative name of one step.
_SEQUENCE_octet RelativeName(_SHAREDSEQUENCE_octet step)
{
    // The empty first argument means there is no father, so the name consists of the given step
    // alone.
    _SEQUENCE_octet name;
    EXPECT_EQ(QORLinkPrivateServices::ComputeNewRnFromFather({}, step, name), S_OK);
    return name;
}

/// Three features in two documents, and the factory of their paths.
class VirtualObject : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        theFactory = &m_factory;
        // The factory is a member of the fixture and not a heap object. This extra count keeps the
        // handles that release it from bringing the count to zero and destroying it.
        m_factory.AddRef();  // the test owns it
        m_first = &NewDocument();
        m_second = &NewDocument();
        // The second and third feature share a document, so a path of three objects points to two
        // documents. Features have no key yet; they get one when a path is first named.
        m_path = {&AddFeature(*m_first, "Fastener"), &AddFeature(*m_second, "Bolt"), &AddFeature(*m_second, "Shape")};
    }

    void TearDown() override
    {
        // The session is closed while the factory and its objects still exist, because objects of
        // the session may refer to them. The global pointer is cleared last.
        SessionTest::TearDown();
        m_factory.objects.clear();
        theFactory = nullptr;
    }

    /// The initialised object of a path.
    QORBaseUnknown_var Make(const std::vector<Feature*>& features)
    {
        QORListPtrQORBaseUnknown path;
        for (Feature* feature : features)
            path.Append(feature);
        QORBaseUnknown* object = nullptr;
        EXPECT_EQ(m_factory.CreateVO(path, Flavour(UpdateFlavour::TargetInContext), object), S_OK);
        // Adopt takes over the count that CreateVO gave. An ordinary handle would add a second one
        // and the object would never be freed.
        const auto made = QORBaseUnknown_var::Adopt(object);
        EXPECT_EQ(QORHandle<QORTyxVO>(made)->Init(), S_OK);
        return made;
    }

    static _SEQUENCE_octet IdentifierOf(const QORBaseUnknown_var& object)
    {
        _SEQUENCE_octet identifier;
        // Starts with the opposite of the expected value, so the check below fails if the call
        // leaves it untouched.
        bool hasUuid = true;
        QORILinkableObject_var(object)->GetIdentifier(identifier, hasUuid);
        EXPECT_FALSE(hasUuid);
        return identifier;
    }

    static HRESULT Resolve(_SHAREDSEQUENCE_octet identifier, QORBaseUnknown_var& object)
    {
        // Searches with the parameters for what is in session. The path objects are bound from
        // their keys first, and the factory is then asked for the object of that path.
        return QORTyxVOF::FindOrCreateVOF()->GetObject_B(identifier, QORBindParameters::GetInSessionBindParameters(),
                                                         "QORILinkableObject", &object.Out());
    }

    PathFactory m_factory;
    QORDocument* m_first = nullptr;
    QORDocument* m_second = nullptr;
    std::vector<Feature*> m_path;
};

TEST_F(VirtualObject, IsNamedByTheKeysOfItsPathAndFoundAgainFromThem)
{
    // The sensitivity is part of the identifier, so it has to be set before the object is made and
    // named.
    m_factory.flavour.SetLevelSensitivity(2);
    const QORBaseUnknown_var object = Make(m_path);
    const _SEQUENCE_octet identifier = IdentifierOf(object);
    // Four octets of header come first, holding among others the flavour and the level
    // sensitivity, and then four for each path object with the lowest octet first. Three objects
    // make 4 + 3 * 4 = 16 octets, with the keys 1, 2 and 3.
    EXPECT_EQ(Hex(identifier), "00 02 02 00 01 00 00 00 02 00 00 00 03 00 00 00");
    EXPECT_EQ(Hex(IdentifierOf(Make({m_path[2], m_path[0]}))), "00 02 02 00 03 00 00 00 01 00 00 00")
        << "a path object keeps its key";

    QORBaseUnknown_var found;
    // Set back so that the calls made by Make do not count. The single request that follows shows
    // that the object is found by asking the factory again with the decoded path and flavour.
    m_factory.created = 0;
    ASSERT_EQ(Resolve(identifier, found), S_OK);
    EXPECT_EQ(found->GetImpl(), object->GetImpl());
    EXPECT_EQ(m_factory.created, 1);
    EXPECT_EQ(m_factory.asked, m_factory.flavour);

    EXPECT_EQ(QORLinkableServicesForVO::GetVOInLinkCache(object.Get(), &m_factory)->GetImpl(), object->GetImpl())
        << "its symbolic link, made by Init";
    const QORIAlias_var alias(object);
    EXPECT_EQ(alias->GetAlias(), QORUnicodeString("Fastener/Bolt/Shape"));
    // The face of the adapter and the services for a modeler's own face name it alike.
    const QORILinkableObject_var linkable(object);
    // The object belongs to no document, and so it has no additional information and no
    // modification id. The pairs of calls check that both ways of asking give the same answers.
    EXPECT_EQ(linkable->GetDocument(), nullptr);
    EXPECT_EQ(QORLinkableServicesForVO::GetDocument(object.Get(), &m_factory), nullptr);
    EXPECT_EQ(linkable->GetLocatorType(), AsOctets("VOLocator"));
    EXPECT_EQ(QORLinkableServicesForVO::GetLocatorType(), AsOctets("VOLocator"));
    for (const _SEQUENCE_octet& nothing : {linkable->GetAdditionalInfos(), linkable->GetLastModificationId(),
                                           QORLinkableServicesForVO::GetAdditionalInfos(object.Get(), &m_factory),
                                           QORLinkableServicesForVO::GetLastModificationId(object.Get(), &m_factory)})
        EXPECT_TRUE(nothing.empty());
}

TEST_F(VirtualObject, IsNotFoundWhenAPathObjectOrTheFactoryFails)
{
    QORBaseUnknown_var found;
    // A header without keys is an empty path, for which no object can be made.
    EXPECT_EQ(Resolve(Bytes({0, 2, 0, 0}), found), HR_LINKSOLVE_VOFactoryFailed) << "an identifier without element";

    const _SEQUENCE_octet identifier = IdentifierOf(Make(m_path));
    // The path still resolves, so the factory is reached once and its failure gets the code for
    // factories. The object the factory handed out all the same must not reach the caller.
    m_factory.fails = true;
    m_factory.created = 0;
    EXPECT_EQ(Resolve(identifier, found), HR_LINKSOLVE_VOFactoryFailed);
    EXPECT_FALSE(found);
    EXPECT_EQ(m_factory.created, 1);

    m_factory.fails = false;
    m_factory.created = 0;
    // With the second path object gone the search ends before the factory, hence the count of 0.
    // The failure carries the path object's own code, so a caller can tell which of the two went
    // wrong.
    ASSERT_EQ(m_path[1]->Delete(), S_OK);
    EXPECT_TRUE(FAILED(Resolve(identifier, found)));
    EXPECT_NE(Resolve(identifier, found), HR_LINKSOLVE_VOFactoryFailed) << "the code of the path object";
    EXPECT_EQ(m_factory.created, 0);
}

TEST_F(VirtualObject, RecordsTheDocumentsOfItsPathAndLetsGoOfThemWhenUnloaded)
{
    const QORBaseUnknown_var object = Make(m_path);
    QORTyxVO& extension = *QORHandle<QORTyxVO>(object);
    std::vector<QORBaseUnknown*> pointed;
    struct Collect : QORIBUVisiter {
        explicit Collect(std::vector<QORBaseUnknown*>& found)
            : found(found)
        {
        }
        int Visit(QORBaseUnknown* document) override
        {
            found.push_back(document);
            // Returning 1 lets the visit go on: both documents are collected although each call
            // answers 1.
            return 1;
        }
        std::vector<QORBaseUnknown*>& found;
    } collect(pointed);
    extension.InternalVisitOnPointedDocs(&collect);
    // Two of the three features lie in the second document, which is nevertheless visited once.
    EXPECT_THAT(pointed, testing::UnorderedElementsAre(m_first, m_second));
    ASSERT_TRUE(QORSymbolicLink::Locate(object->GetImpl()));

    Feature& pointing = AddFeature(NewDocument(), "pointing");
    ASSERT_EQ(pointing.SetLink("vo", object.Get()), S_OK);
    // The link is loaded while the object is alive, so that the unload below has a bound link to
    // untie.
    QORBaseUnknown* target = nullptr;
    ASSERT_EQ(pointing.GetLink("vo")->GetLoadedTarget(target), S_OK);
    EXPECT_EQ(target->GetImpl(), object->GetImpl());
    target->Release();

    // Unloading removes the object through the modeler's PathRemove, drops its symbolic link,
    // forgets the recorded documents and unties links to it. The handle keeps the memory alive,
    // which is why the object can still be asked.
    EXPECT_EQ(extension.Unload(), S_OK);
    EXPECT_TRUE(object->IsNull());
    EXPECT_FALSE(QORSymbolicLink::Locate(object->GetImpl())) << "its symbolic link is gone";
    pointed.clear();
    extension.InternalVisitOnPointedDocs(&collect);
    EXPECT_THAT(pointed, testing::IsEmpty());
    target = nullptr;
    EXPECT_TRUE(FAILED(pointing.GetLink("vo")->GetLoadedTarget(target))) << "the link is untied";
}

/// A result that ends a path, and hears of the link objects that reach a target through the path.
class PathEnd final : public QORLinkBinder {
public:
    using QORLinkBinder::QORLinkBinder;
    // Marks this binder as a result, which is what makes it a candidate for being handed the
    // links.
    bool IsULR() const override { return true; }
    HRESULT StorePointingTicket(QORTyxLinkInterface* link) override
    {
        // The links are recorded as plain pointers and only compared, never followed.
        stored.push_back(link);
        return S_OK;
    }
    HRESULT RemovePointingTicket(QORTyxLinkInterface* link) override
    {
        removed.push_back(link);
        return S_OK;
    }

    std::vector<QORTyxLinkInterface*> stored;
    std::vector<QORTyxLinkInterface*> removed;
};

// A link object whose target is reached through a path that ends with a result hands itself to that result when it is
// bound, and again when it lets go of the target: the result is asked at registration, and only then at unregistration.
TEST_F(VirtualObject, ALinkThroughAPathThatEndsWithAResultIsHandedToItWhenBoundAndWhenItLetsGo)
{
    // The result is filed as the solver of the path's last object before the path is named.
    const auto end = QORMakeRef<PathEnd>(QORLinkStaticSolver::Create(*QORSymbolicLink::create(m_path[2])), true, false);
    // Asking for the sequence enters the result in the session's table and gives its key. Had the
    // object been named first, its last key would have been given to an ordinary link name.
    const _SEQUENCE_octet key = QORTPO::OfSession().GetSequence(*end);
    const QORBaseUnknown_var object = Make(m_path);
    QORLinkSolver* last = nullptr;
    // These checks secure the starting point: the last key of the object's name leads to the
    // result. Without them empty records further down could also mean that the path ended
    // elsewhere.
    ASSERT_EQ(QORPrivateServicesForVO::GetLastQORLinkNameFromRN(RelativeName(IdentifierOf(object)), last), S_OK);
    ASSERT_EQ(last, end.Get());
    ASSERT_EQ(&QORTPO::OfSession().GetCouple(key), end.Get());

    Feature& pointing = AddFeature(NewDocument(), "pointing");
    ASSERT_EQ(pointing.SetLink("vo", object.Get()), S_OK);
    QORBaseUnknown* target = nullptr;
    ASSERT_EQ(pointing.GetLink("vo")->GetLoadedTarget(target), S_OK);
    target->Release();
    QORTyxLinkInterface* const link = &pointing.GetLink("vo")->GetLinkInterface();
    EXPECT_EQ(end->stored, std::vector{link});
    EXPECT_TRUE(end->removed.empty());

    // Unloading makes the link let go of its target. The link shows up once among the removed ones
    // and the stored list does not grow, so the result is not handed the link a second time.
    ASSERT_EQ(QORHandle<QORTyxVO>(object)->Unload(), S_OK);
    EXPECT_EQ(end->stored, std::vector{link});
    EXPECT_EQ(end->removed, std::vector{link});
}

TEST_F(VirtualObject, TellsNothingOfInstancesWhenItsPathHasNone)
{
    const QORHandle<QORITyxVirtualObject> object = Make(m_path);
    QORListPtrQORIPLMComponent instances;
    // A path of plain features has no instances, which is no error: the answer is S_FALSE and the
    // outputs stay empty. GetRoot differs and fails, because it needs a component for the first
    // object.
    EXPECT_EQ(object->GetPathOfFirstInstances(instances), S_FALSE);
    EXPECT_TRUE(instances.IsEmpty());
    QORIPLMComponent* instance = nullptr;
    EXPECT_EQ(object->GetRepInstance(instance), S_FALSE);
    QORBaseUnknown* target = nullptr;
    ASSERT_EQ(object->GetTarget(target), S_OK);
    EXPECT_EQ(target, m_path[2]);
    // The target from the call before is still held in the output, so the call is refused. Its
    // count is given back afterwards.
    EXPECT_EQ(object->GetTarget(target), E_INVALIDARG) << "the output is set";
    target->Release();
    QORIPLMComponent* root = nullptr;
    EXPECT_EQ(object->GetRoot(root), E_FAIL) << "its first object lies in no component";
}

TEST_F(VirtualObject, HasNoTargetOnceItsPathEndsInNothing)
{
    const QORHandle<QORITyxVirtualObject> object = Make(m_path);
    // A reference to the last element of the living object's path, so it can be emptied without
    // making another object. The factory's map keeps its own copy of the path as key and is not
    // affected.
    QORBaseUnknown*& last = QORSysDynamicCast<PathObject>(object.Get())->path.back();
    last = nullptr;
    QORBaseUnknown* target = nullptr;
    EXPECT_EQ(object->GetTarget(target), S_FALSE);
    EXPECT_EQ(target, nullptr);
    // The path is made whole again before the object and the session are let go.
    last = m_path[2];
}

TEST_F(VirtualObject, JoinsTheAliasesOfItsPathWithMarksForThoseWithout)
{
    QORListValQORBaseUnknown_var path;
    path.Append(m_path[0]);
    // An object without alias gets three question marks, so every path object keeps its place in
    // the joined text.
    path.Append(QORMakeRef<QORObject>("Plain", "QORObject"));
    path.Append(m_path[2]);
    EXPECT_EQ(QORPrivateServicesForVO::JoinAliases(path), QORUnicodeString("Fastener/?\?\?/Shape"));
    EXPECT_EQ(QORPrivateServicesForVO::JoinAliases({}), QORUnicodeString(""));
}

TEST_F(VirtualObject, GivesItsPathAfterWhatTheListHeldAndSFalseForAnEmptyOne)
{
    const auto empty = QORMakeRef<PathObject>(std::vector<QORBaseUnknown*>{});
    const auto full = QORMakeRef<PathObject>(std::vector<QORBaseUnknown*>(m_path.begin(), m_path.end()));
    using Lister = HRESULT (*)(QORBaseUnknown*, QORListValQORBaseUnknown_var&);
    // Both services have the same signature and must treat the list alike, so they run through one
    // set of checks.
    for (const Lister list : {&QORPrivateServicesForVO::GetListForVOWithStaticTarget,
                              &QORPrivateServicesForVO::GetListForVOWithULRResult}) {
        QORListValQORBaseUnknown_var path;
        path.Append(m_path[1]);  // what the caller held before stays in front
        EXPECT_EQ(list(empty.Get(), path), S_FALSE);
        EXPECT_EQ(path.Size(), 1);
        // One element was there and three are added, so the list has four: the caller's element
        // stays at 1 and the path's last object is at 4. The empty path before it added nothing.
        EXPECT_EQ(list(full.Get(), path), S_OK);
        ASSERT_EQ(path.Size(), 4);
        EXPECT_EQ(path[1], m_path[1]);
        EXPECT_EQ(path[4], m_path[2]);
    }
}

TEST_F(VirtualObject, CountsItsLocks)
{
    const QORBaseUnknown_var object = Make(m_path);
    QORTyxVO& extension = *QORHandle<QORTyxVO>(object);
    // Both calls return the count after the change, so two locks and one release leave 1.
    // Releasing a lock does not remove the object.
    EXPECT_EQ(extension.AddRefForLock(), 1);
    EXPECT_EQ(extension.AddRefForLock(), 2);
    EXPECT_EQ(extension.ReleaseForLock(), 1);
    EXPECT_FALSE(object->IsNull());
    // A release without a lock stops on an assertion. The statement runs in a child process, so
    // the object made in it does not touch this test's session.
    EXPECT_DEATH(QORHandle<QORTyxVO>(Make({m_path[0]}))->ReleaseForLock(), "AssertionFailed:_mcRefForLock > 0");
}

TEST_F(VirtualObject, FindsTheLinkNamesOfItsPathObjectsAndRefusesIdentifiersOfNoPath)
{
    const _SEQUENCE_octet identifier = IdentifierOf(Make(m_path));
    QORListPtr<const QORLinkName> names;
    ASSERT_EQ(QORPrivateServicesForVO::GetListOfQORLinkNameFromRN(RelativeName(identifier), names), S_OK);
    ASSERT_EQ(names.Size(), 3);
    QORTPO& table = QORTPO::OfSession();
    // The features were registered in path order, so here the position in the list and the key are
    // the same number, 1 to 3.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(names[i], &table.GetCouple(QORTPO::GetSequenceFromKey(static_cast<std::uint32_t>(i))));
    QORLinkSolver* last = nullptr;
    ASSERT_EQ(QORPrivateServicesForVO::GetLastQORLinkNameFromRN(RelativeName(identifier), last), S_OK);
    EXPECT_EQ(last, names[3]);
    // The output still holds the name found above, and a filled output is refused.
    EXPECT_EQ(QORPrivateServicesForVO::GetLastQORLinkNameFromRN(RelativeName(identifier), last), E_INVALIDARG);

    // Names whose identifier cannot be a path: keys take four octets each after a header of four,
    // start at 1 and must be in the table, which has three entries. In the row with key 4 the
    // wrong key is the last, so both services meet it.
    const std::pair<const char*, _SEQUENCE_octet> refused[] = {
        {"a length of no whole key", Bytes({0, 2, 0, 0, 1, 0})},
        {"the flavour that is not set", Bytes({0, 3, 0, 0, 1, 0, 0, 0})},
        {"an unknown flavour", Bytes({0, 9, 0, 0, 1, 0, 0, 0})},
        {"a key outside the table", Bytes({0, 2, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0})},
        {"the key 0", Bytes({0, 2, 0, 0, 0, 0, 0, 0})},
        {"no header", Bytes({0, 2})},
    };
    for (const auto& [what, octets] : refused) {
        // The outputs are emptied in every round, so what is checked afterwards comes from this
        // call and a filled output cannot be the reason for a refusal.
        names.RemoveAll();
        EXPECT_EQ(QORPrivateServicesForVO::GetListOfQORLinkNameFromRN(RelativeName(octets), names), E_FAIL) << what;
        EXPECT_TRUE(names.IsEmpty()) << what;
        last = nullptr;
        EXPECT_EQ(QORPrivateServicesForVO::GetLastQORLinkNameFromRN(RelativeName(octets), last), E_FAIL) << what;
    }
    // Only the last element is read for the last name: an earlier key outside the table does not matter to it.
    last = nullptr;
    // The keys are 4 and 1. The list needs both and fails on the first, while the last name needs
    // only key 1.
    const _SEQUENCE_octet unknownFirst = Bytes({0, 2, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(QORPrivateServicesForVO::GetLastQORLinkNameFromRN(RelativeName(unknownFirst), last), S_OK);
    EXPECT_EQ(last, &table.GetCouple(QORTPO::GetSequenceFromKey(1)));
    last = nullptr;
    names.RemoveAll();
    EXPECT_EQ(QORPrivateServicesForVO::GetListOfQORLinkNameFromRN(RelativeName(unknownFirst), names), E_FAIL);
    // A header alone is a valid path without elements: the list succeeds and stays empty, but
    // there is no last name to give.
    EXPECT_EQ(QORPrivateServicesForVO::GetListOfQORLinkNameFromRN(RelativeName(Bytes({0, 2, 0, 0})), names), S_OK);
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_EQ(QORPrivateServicesForVO::GetLastQORLinkNameFromRN(RelativeName(Bytes({0, 2, 0, 0})), last), E_FAIL)
        << "no last element";
    EXPECT_EQ(QORPrivateServicesForVO::GetListOfQORLinkNameFromRN({}, names), E_FAIL);
}

TEST_F(VirtualObject, NamingContextIsOneUntilPurged)
{
    const QORINamingContext_var first = QORTyxVOF::FindOrCreateVOF();
    EXPECT_EQ(QORTyxVOF::FindOrCreateVOF().Get(), first.Get());
    QORTyxVOF::PurgeVOFs();
    // The old context is still held by first, so its memory cannot be reused and different
    // addresses really mean a new object.
    EXPECT_NE(QORTyxVOF::FindOrCreateVOF()->GetImpl(), first->GetImpl());

    _SEQUENCE_octet identifier;
    bool hasUuid = false;
    QORILinkableObject_var(first)->GetIdentifier(identifier, hasUuid);
    EXPECT_EQ(identifier, AsOctets("o"));
    EXPECT_TRUE(hasUuid);

    // An object with this type name is enough to get a locator, because the interface is tied to
    // the name.
    const QORILocate_var locator(QORMakeRef<QORObject>("VOLocator", "QORObject"));
    ASSERT_TRUE(locator);
    QORBaseUnknown_var answer;
    const auto seek = [&](const char* interfaceName) {
        return locator->Seek(AsOctets("o"), AsOctets("VOLocator"), {}, nullptr,
                             QORBindParameters::GetInSessionBindParameters(), interfaceName, &answer.Out());
    };
    EXPECT_EQ(seek("QORINamingContext"), S_OK);
    EXPECT_EQ(answer->GetImpl(), QORTyxVOF::FindOrCreateVOF()->GetImpl());
    // The locator finds the context but not the interface asked for, and still answers S_OK. A
    // caller must therefore look at the answer and not only at the result.
    EXPECT_EQ(seek("QORIAlias"), S_OK);
    EXPECT_FALSE(answer) << "the naming context has no alias";
}

using PathObjectKeys = VirtualObject;

TEST_F(PathObjectKeys, AreGivenFromOneInRegistrationOrder)
{
    QORTPO& table = QORTPO::OfSession();
    // Asking for a key registers the object when it has none. The repeated question for the first
    // feature gives 1 again and the count stays at 3, so no second entry was made.
    EXPECT_EQ(table.GetKey(m_path[0]), Bytes({1, 0, 0, 0}));
    EXPECT_EQ(table.GetKey(m_path[1]), Bytes({2, 0, 0, 0}));
    EXPECT_EQ(table.GetKey(m_path[2]), Bytes({3, 0, 0, 0}));
    EXPECT_EQ(table.GetKey(m_path[0]), Bytes({1, 0, 0, 0}));
    EXPECT_EQ(table.GetCoupleCount(), 3);
    EXPECT_EQ(QORTPO::GetKeyFromSequence(Bytes({2, 0, 0, 0})), 2u);
    // The lowest octet comes first: 0x04 is written before 0x03, 0x02 and 0x01.
    EXPECT_EQ(QORTPO::GetSequenceFromKey(0x01020304), Bytes({4, 3, 2, 1}));

    QORBaseUnknown_var bound;
    ASSERT_EQ(table.Bind(Bytes({2, 0, 0, 0}), QORBindParameters::GetInSessionBindParameters(), bound), S_OK);
    EXPECT_TRUE(QORComCmp(bound.Get(), m_path[1]));
    // Three objects hold the keys 1 to 3, so 4 is one past the end, and 0 is not a key because
    // counting starts at 1.
    EXPECT_FALSE(table.HasKey(Bytes({4, 0, 0, 0})));
    EXPECT_FALSE(table.HasKey(Bytes({0, 0, 0, 0})));

    table.RemoveAll();
    EXPECT_EQ(table.GetCoupleCount(), 0);
}

TEST(PathIdentifier, HoldsTheFlavourAndTheKeysOfThePath)
{
    Flavour flavour(UpdateFlavour::TargetInContext);
    flavour.SetLevelSensitivity(2);
    _SEQUENCE_octet identifier;
    QORTyxPOEncoder encoder(identifier, 2);
    encoder.SetUpdateFlavour(flavour);
    encoder.AppendSequence(QORTPO::GetSequenceFromKey(5));
    encoder.AppendSequence(QORTPO::GetSequenceFromKey(9));
    // The header takes four octets and each key four more, 4 + 2 * 4 = 12 in all. The keys 5 and 9
    // need not be in any table, since encoding and decoding do not look them up.
    EXPECT_EQ(identifier, Bytes({0, 2, 2, 0, 5, 0, 0, 0, 9, 0, 0, 0}));

    QORTyxPODecoder decoder(identifier);
    EXPECT_EQ(decoder.Size(), 2);
    EXPECT_EQ(decoder.GetVersion(), 0);
    EXPECT_EQ(decoder.GetUpdateFlavour(), flavour);
    // The decoder begins at the first key. Advancing tells whether there was another one: the
    // first step moves to key 9, and the second returns false because that was the last.
    EXPECT_FALSE(decoder.IsTheLast());
    EXPECT_TRUE(decoder++);
    EXPECT_TRUE(decoder.IsTheLast());
    EXPECT_EQ(_SEQUENCE_octet(decoder.GetSequence()), Bytes({9, 0, 0, 0}));
    EXPECT_FALSE(decoder++);

    QORTyxPODecoder last(identifier);
    last.GoToLast();
    EXPECT_TRUE(last.IsTheLast());
    EXPECT_TRUE(QORTyxPODecoder::IsWellFormed(identifier));
    // No octets at all is not an empty path; the header has to be present.
    EXPECT_FALSE(QORTyxPODecoder::IsWellFormed({}));
}

TEST(PathIdentifier, RefusesAFlavourThatIsNotSet)
{
    _SEQUENCE_octet identifier;
    QORTyxPOEncoder encoder(identifier, 0);
    // A flavour that is not set stops the program both when it is written and when it is read. The
    // services that take names answer the same octets with E_FAIL instead.
    EXPECT_DEATH(encoder.SetUpdateFlavour(Flavour()), "AssertionFailed:Flavour!=QORTyxVOUpdateFlavour::NA");
    const _SEQUENCE_octet unset = Bytes({0, 3, 0, 0});
    EXPECT_DEATH(QORTyxPODecoder(unset).GetUpdateFlavour(), "AssertionFailed:Flavour!=QORTyxVOUpdateFlavour::NA");
    // Three octets are not a multiple of four, so construction already stops. The expected text is
    // a regular expression, which is why its parentheses are escaped.
    EXPECT_DEATH(QORTyxPODecoder(Bytes({0, 2, 0})), "AssertionFailed:length % sizeof\\(int\\)==0");
}

}  // namespace
}  // namespace varnholt::test

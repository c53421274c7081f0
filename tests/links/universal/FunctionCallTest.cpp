/*
 * Checks links whose target is computed: a function call is applied to a static target, and a
 * proxy may keep a copy of what was found. The test doubles at the top supply such a function
 * (from a feature to its sibling of a given name) and such a proxy (the sibling's name), with
 * factories that build them from live objects or from stored bytes. The macros at the end register
 * them, so the library code under test reaches them through its own lookups. Tests follow a call
 * from creation through binding, saving, reopening and inverse search, and then exercise the
 * association table and the PLM results directly. File-level counters and the list of live calls
 * let them see when calls are built, rebuilt and released.
 */
#include "links/LinkTest.h"
#include "support/ComponentLinks.h"
#include "support/LinkNames.h"
#include "support/RepositoryTest.h"
#include "varnholt/links/services/ApplicativeAdapters.h"
#include "varnholt/links/services/QORTyxLinkApplicativeServices.h"
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"
#include "varnholt/naming/functions/QORTyxFCULRTable.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

namespace varnholt::test {
namespace {

using namespace std::string_literals;
using Parts = QORTyxStreamInfo;
using TargetType = QORLinkSolver::ULRTargetType;

std::string Text(const _SEQUENCE_octet& octets)
{
    return std::string(AsChars(octets));
}

/// How often the factories below rebuilt a stored call.
int g_rebuiltCalls = 0;
/// The factory that a feature names for the call that it stands for.
int g_migrationFactory = 0;

/// The sibling whose factory makes a call but finds it no object to start from.
constexpr const char* kOfNothing = "*";
/// The sibling whose call cannot be written.
constexpr const char* kUnwritable = "unwritable";

/// Goes from a feature to the feature of another name in its container.
class Sibling final : public QORTyxFunctionAdapter {
    QOR_CLASS(Sibling, QORTyxFunctionAdapter);

public:
    // The default empty name serves UnmarshallFunction and FeatureAsSibling, which make the
    // function without knowing which sibling is meant.
    explicit Sibling(std::string name = {})
        : name(std::move(name))
    {
    }
    int GetFunctionCallFactoryID() override { return 0; }
    // Writes a fixed word and leaves the name out. The name is stored as the argument of the call,
    // so "second" ends up in FunctionArgument while Function holds "sibling".
    HRESULT MarshallFunction(_SEQUENCE_octet& octets) const override
    {
        octets = Octets("sibling");
        return S_OK;
    }

    std::string name;
};

// Declared ahead because the list below names the class, while the constructor and destructor of
// the class use the list.
class SiblingCall;
/// The calls that are alive, so that the factory can tell which of them give a feature.
std::vector<SiblingCall*> g_liveCalls;

/// The sibling function applied to one feature; its argument is the name of the sibling.
class SiblingCall final : public QORTyxFunctionCallAdapter {
    QOR_CLASS(SiblingCall, QORTyxFunctionCallAdapter);

public:
    explicit SiblingCall(std::string name)
        : m_name(std::move(name))
    {
        // The list holds plain pointers and does not keep a call alive. New calls go to the end,
        // so back() is the latest one made, which the table test relies on.
        g_liveCalls.push_back(this);
    }
    // Takes the call out of the list so that GetExistingFunctionCalls does not follow a dangling
    // pointer, and so that the list size tells when a call has been released.
    ~SiblingCall() override { std::erase(g_liveCalls, this); }
    const std::string& GetSiblingName() const { return m_name; }
    // Looks up the name in the container that owns the static target. With m_first and "second"
    // this gives m_second. A static target that is not a feature, a name that is not found and a
    // found feature that reports IsNull all end the same way: an empty target and E_FAIL.
    HRESULT ComputeFunctionResult(QORIBindParameters*, QORILinkableObject* staticTarget, QORBaseUnknown_var& target,
                                  QORError**) override
    {
        const auto* const feature = QORSysDynamicCast<Feature>(QORImplOf(staticTarget));
        Feature* const sibling = feature ? feature->GetOwner().FindFeature(QORUnicodeString(m_name)) : nullptr;
        target = sibling && !sibling->IsNull() ? sibling : nullptr;
        return target ? S_OK : E_FAIL;
    }
    // The copy is a separate call that adds its own entry to g_liveCalls, so duplicating a call
    // changes the count of live ones.
    HRESULT Copy(QORITyxFunctionCall_var& copy) override
    {
        copy = QORMakeRef<SiblingCall>(m_name);
        return S_OK;
    }
    int GetFactoryID() override { return 0; }
    HRESULT GetFunction(QORITyxFunction_var& function) override
    {
        function = QORMakeRef<Sibling>(m_name);
        return S_OK;
    }
    // The octets are filled even for kUnwritable, so the returned E_FAIL is the sole sign that
    // they must not be used.
    HRESULT MarshallArgument(_SEQUENCE_octet& octets) override
    {
        octets = Octets(m_name);
        return m_name == kUnwritable ? E_FAIL : S_OK;
    }
    // The stamp is the value of the static target, not of the sibling that the call finds. A
    // feature of value 1 therefore gives stamp 1 even where the sibling does not exist.
    HRESULT GetUpdateStamp(QORILinkableObject* staticTarget, int& stamp) override
    {
        const auto* const feature = QORSysDynamicCast<Feature>(QORImplOf(staticTarget));
        stamp = feature ? static_cast<int>(feature->GetValue()) : 0;
        return feature ? S_OK : E_FAIL;
    }

private:
    std::string m_name;
};

// Builds calls in two ways: CreateFunctionCall from a live source object and
// UnmarshallFunctionCall from stored bytes. Only the second raises g_rebuiltCalls, so the counter
// tells a reload from a first creation.
class SiblingFactory final : public QORTyxFunctionCallFactoryAdapter {
    QOR_CLASS(SiblingFactory, QORTyxFunctionCallFactoryAdapter);

public:
    // For the name "*" the call is made and S_OK returned while staticTarget is left untouched.
    // That is the case in which the solver has nothing to start from although the factory reports
    // success.
    HRESULT CreateFunctionCall(QORBaseUnknown* source, QORITyxFunction* function, QORITyxFunctionCall_var& call,
                               QORILinkableObject_var& staticTarget) override
    {
        auto* const sibling = QORSysDynamicCast<Sibling>(function);
        if (!sibling)
            return E_FAIL;
        call = QORMakeRef<SiblingCall>(sibling->name);
        if (sibling->name != kOfNothing)
            staticTarget = source;
        return S_OK;
    }
    // The name comes from the argument alone. The function passed in was itself rebuilt without a
    // name, so it could not supply one.
    HRESULT UnmarshallFunctionCall(QORITyxFunction*, const _SEQUENCE_octet& argument, QORILinkableObject*,
                                   QORITyxFunctionCall_var& call) override
    {
        ++g_rebuiltCalls;
        call = QORMakeRef<SiblingCall>(Text(argument));
        return S_OK;
    }
    // Accepts just the word that Sibling::MarshallFunction writes; other bytes give a null
    // function and E_FAIL.
    HRESULT UnmarshallFunction(const _SEQUENCE_octet& octets, QORITyxFunction_var& function) override
    {
        function = Text(octets) == "sibling" ? QORMakeRef<Sibling>() : nullptr;
        return function ? S_OK : E_FAIL;
    }
    // Answers which live calls could give the source, by comparing each call's sibling name with
    // the alias of the source. The function argument is not consulted, and neither is the
    // container of the call. A source that is not a feature gets an empty list, still with S_OK.
    HRESULT GetExistingFunctionCalls(QORBaseUnknown* source, QORITyxFunction*,
                                     QORListVal<QORITyxFunctionCall_var>& calls) override
    {
        auto* const feature = QORSysDynamicCast<Feature>(QORImplOf(source));
        for (SiblingCall* call : g_liveCalls) {
            if (feature && call->GetSiblingName() == feature->GetAlias().ToStdString())
                calls.Append(QORITyxFunctionCall_var(call));
        }
        return S_OK;
    }
};

/// Makes every feature stand for the result of the sibling function, so that its pointing objects include the
/// users of the calls that give it.
class FeatureAsSibling final : public QORITyxDelegateMigration {
    QOR_CLASS(FeatureAsSibling, QORITyxDelegateMigration);

public:
    // Read from the global at each request, so a test can point the migration at another factory
    // after the links are made.
    int GetFunctionCallFactoryID() override { return g_migrationFactory; }
    // The function carries no name because GetExistingFunctionCalls goes by the alias of the
    // source and ignores the function.
    HRESULT GetFunction(QORITyxFunction_var& function) override
    {
        function = QORMakeRef<Sibling>();
        return S_OK;
    }
};

/// The name that a feature had when its proxy was made.
class Frozen final : public QORTyxProxyAdapter {
    QOR_CLASS(Frozen, QORTyxProxyAdapter);

public:
    // Holds its own copy of the name, so renaming or deleting the feature afterwards leaves the
    // proxy unchanged. The proxy tests depend on this.
    explicit Frozen(std::string name)
        : name(std::move(name))
    {
    }
    int GetFactoryID() override { return 1; }
    HRESULT Copy(QORITyxProxy_var& copy) override
    {
        copy = QORMakeRef<Frozen>(name);
        return S_OK;
    }
    // The bytes are the bare name, and UnmarshallProxy makes an equal proxy from them without
    // needing the feature.
    HRESULT MarshallProxy(_SEQUENCE_octet& octets) override
    {
        octets = Octets(name);
        return S_OK;
    }

    std::string name;
};

// Has no state: its marshalled form is the fixed word "name", which UnmarshallProxySpecifications
// checks before making a new one.
class FreezeName final : public QORTyxProxySpecificationsAdapter {
    QOR_CLASS(FreezeName, QORTyxProxySpecificationsAdapter);

public:
    int GetFactoryID() override { return 1; }
    HRESULT MarshallProxySpecifications(_SEQUENCE_octet& octets) override
    {
        octets = Octets("name");
        return S_OK;
    }
};

class FreezeFactory final : public QORTyxProxyFactoryAdapter {
    QOR_CLASS(FreezeFactory, QORTyxProxyFactoryAdapter);

public:
    // Reads the alias at the moment of the call. A proxy made after a rename would hold the new
    // name, which is how a test can tell a kept proxy from a fresh one.
    HRESULT CreateProxy(QORBaseUnknown* realTarget, QORITyxProxySpecifications*, QORITyxProxy_var& proxy) override
    {
        auto* const feature = QORSysDynamicCast<Feature>(QORImplOf(realTarget));
        if (!feature)
            return E_FAIL;
        proxy = QORMakeRef<Frozen>(feature->GetAlias().ToStdString());
        return S_OK;
    }
    HRESULT UnmarshallProxy(const _SEQUENCE_octet& octets, QORITyxProxySpecifications*,
                            QORITyxProxy_var& proxy) override
    {
        proxy = QORMakeRef<Frozen>(Text(octets));
        return S_OK;
    }
    // Any word other than "name" gives null specifications and E_FAIL.
    HRESULT UnmarshallProxySpecifications(const _SEQUENCE_octet& octets,
                                          QORITyxProxySpecifications_var& specifications) override
    {
        specifications = Text(octets) == "name" ? QORMakeRef<FreezeName>() : nullptr;
        return specifications ? S_OK : E_FAIL;
    }
};

class FunctionCall : public LinkTest {
protected:
    // The counter is a global that outlives a single test, so it is set back here to let each test
    // compare it with absolute numbers.
    void SetUp() override
    {
        LinkTest::SetUp();
        g_rebuiltCalls = 0;
    }

    /// A link from the user to the sibling "second" of the first feature, whose name a proxy keeps.
    RecordingSource& PointAtSibling(bool withProxy = true)
    {
        // The function is given as "second" on m_first, so the computed object is m_second.
        // Without a proxy, null specifications are passed, and StoredParts must then be told to
        // expect S_FALSE.
        QORRef<QORITyxUniversalLink> target;
        EXPECT_EQ(QORTyxTarvUniversalLink::Create(m_first, QORMakeRef<Sibling>("second").Get(),
                                                  withProxy ? QORMakeRef<FreezeName>().Get() : nullptr, target.Out()),
                  S_OK);
        RecordingSource& source = NewSource();
        EXPECT_EQ(QORTyxLink::CreateLink(*target, source), S_OK);
        return source;
    }

    // Throws when the solver is of another type, since a helper that returns a reference has no
    // null to give back.
    static QORTyxUniversalLinkResultImpl& ResultOf(QORTyxLink& link)
    {
        auto* const result = dynamic_cast<QORTyxUniversalLinkResultImpl*>(link.GetLinkInterface().GetSolver());
        if (!result)
            throw std::runtime_error("the link has no universal link result");
        return *result;
    }

    /// A result without proxy specifications answers S_FALSE.
    static Parts StoredParts(const QORTyxUniversalLinkResultImpl& result, HRESULT answer = S_OK)
    {
        _SEQUENCE_octet record;
        EXPECT_EQ(result.GetComplementaryULRData(record), answer);
        return Parts(record);
    }

    /// What the result gives when asked without loading anything.
    static std::pair<std::string, TargetType> ResultTarget(QORLinkSolver& solver, HRESULT expected)
    {
        // Returns the name with the kind of target, so one comparison covers both. A proxy reads
        // "frozen second", the feature itself "second", and anything else, including no target,
        // the empty string.
        QORBaseUnknown_var target;
        TargetType type = TargetType::None;
        EXPECT_EQ(solver.GetResultTarget(target, nullptr, nullptr, type, nullptr, nullptr), expected);
        // The proxy is tested first and on the pointer itself, whereas a feature has to be reached
        // through QORImplOf.
        if (auto* const frozen = QORSysDynamicCast<Frozen>(target.Get()))
            return {"frozen " + frozen->name, type};
        auto* const feature = QORSysDynamicCast<Feature>(QORImplOf(target.Get()));
        return {feature ? feature->GetAlias().ToStdString() : "", type};
    }
};

// Follows one call through a save: first live, then held as bytes, then live again once something
// needs the target. The checks before the first TargetName matter, because that call is what
// triggers the rebuild.
TEST_F(FunctionCall, BindsTheComputedObjectAndRebuildsTheStoredCallAtTheFirstBind)
{
    RecordingSource& source = PointAtSibling(false);
    EXPECT_EQ(TargetName(*source.link), "second");
    const Parts parts = StoredParts(ResultOf(*source.link), S_FALSE);
    // Starts at 7 so that reading 0 proves that the id was written by GetUInt and not left over
    // from the initial value.
    std::uint32_t factory = 7;
    EXPECT_EQ(parts.GetUInt(Parts::FunctionCallId, factory), S_OK);
    EXPECT_EQ(factory, 0u);
    EXPECT_EQ(Text(parts.Part(Parts::Function)), "sibling");
    EXPECT_EQ(Text(parts.Part(Parts::FunctionArgument)), "second");

    SaveAndReopen();
    RecordingSource& again = Attach(1);
    // After reopening, the result holds no call object, just the marshalled argument, and reading
    // that argument does not raise the counter.
    EXPECT_EQ(ResultOf(*again.link).GetFunctionCall(), nullptr);
    EXPECT_EQ(ResultOf(*again.link).GetMarshalledArgument(), Octets("second"));
    EXPECT_EQ(g_rebuiltCalls, 0);
    EXPECT_EQ(TargetName(*again.link), "second");  // the part is opened on the way
    EXPECT_EQ(g_rebuiltCalls, 1);
    EXPECT_NE(ResultOf(*again.link).GetFunctionCall(), nullptr);
    // With a live call the stored factory id is gone and -1 is returned; a marshalled call would
    // give its real id, which is 0 for SiblingCall.
    EXPECT_EQ(ResultOf(*again.link).GetMarshalledFCFactory(), -1);
    // The second bind uses the call that the first one rebuilt, so the counter stays at 1.
    EXPECT_EQ(TargetName(*again.link), "second");
    EXPECT_EQ(g_rebuiltCalls, 1);
}

// The factory reports success but gives no static target. Creation then also answers S_OK and
// leaves the solver null, so callers have to test the solver and not just the result code. The
// second half shows that an ordinary name does give a solver.
TEST_F(FunctionCall, MakesNoSolverWhenTheFactoryGivesTheCallNoObjectToStartFrom)
{
    for (const bool withSpecifications : {false, true}) {
        // Declared inside the loop so that each pass starts from a null solver.
        QORLinkSolver_var solver;
        EXPECT_EQ(QORLinkSolver::CreateWithFunctionCall(m_first, QORMakeRef<Sibling>(kOfNothing).Get(),
                                                        withSpecifications ? QORMakeRef<FreezeName>().Get() : nullptr,
                                                        solver),
                  S_OK);
        EXPECT_FALSE(solver) << withSpecifications;
    }

    QORLinkSolver_var solver;
    ASSERT_EQ(QORLinkSolver::CreateWithFunctionCall(m_first, QORMakeRef<Sibling>("second").Get(), nullptr, solver),
              S_OK);
    ASSERT_TRUE(solver && solver->IsULR());
    // There are no proxy specifications here, so the answer is the real object and not a frozen
    // name.
    EXPECT_EQ(ResultTarget(*solver, S_OK), std::pair("second"s, TargetType::RealTarget));
}

// Goes through the states of a proxy in order: made in passing, kept by synchronising, still valid
// after a rename, and still valid after the target is deleted. The last part turns on
// NeutralizeProxies to see what remains when the proxy may not stand in for the target.
TEST_F(FunctionCall, AnswersWithTheProxyOnceTheComputedObjectIsGone)
{
    RecordingSource& source = PointAtSibling();
    QORTyxUniversalLinkResultImpl& result = ResultOf(*source.link);
    EXPECT_EQ(result.GetProxy(), nullptr);
    EXPECT_EQ(ResultTarget(result, S_OK), std::pair("frozen second"s, TargetType::Proxy));  // a passing proxy, not kept

    ASSERT_EQ(source.link->UpdateSynchroStamp(), S_OK);  // synchronises the proxy
    ASSERT_NE(result.GetProxy(), nullptr);
    // A proxy made now would read "frozen renamed". The old name in the answer shows that the kept
    // proxy is used.
    m_second->SetAlias("renamed");
    EXPECT_EQ(ResultTarget(result, S_OK), std::pair("frozen second"s, TargetType::Proxy));

    ASSERT_EQ(m_second->Delete(), S_OK);
    EXPECT_EQ(ResultTarget(result, S_OK), std::pair("frozen second"s, TargetType::Proxy));

    // A proxy that may not be trusted is only given when the real target cannot be reached, with the failure.
    QORPLMIdentificationAccessToolbox::OverrideActivation("NeutralizeProxies", true);
    QORBaseUnknown_var target;
    TargetType type = TargetType::None;
    // Failure code and target are both filled in: the code says why the real target is out of
    // reach, and the target carries the proxy. The code is kept for comparison with what Bind
    // returns.
    const HRESULT failure = result.GetResultTarget(target, nullptr, nullptr, type, nullptr, nullptr);
    EXPECT_TRUE(FAILED(failure));
    EXPECT_EQ(type, TargetType::ProxyOfUnreachableTarget);
    EXPECT_EQ(QORSysDynamicCast<Frozen>(target.Get())->name, "second");
    // Cleared first, so that the null check after Bind cannot be confused with the proxy from the
    // previous request.
    target = nullptr;
    EXPECT_EQ(result.Bind(nullptr, target), failure);
    EXPECT_EQ(target, nullptr);
    // Turned off again because the override is set through a static call and does not go away with
    // the fixture. The checks since it was turned on are all EXPECT, as a failed ASSERT would
    // return before this line.
    QORPLMIdentificationAccessToolbox::OverrideActivation("NeutralizeProxies", false);
}

// Synchronising first is what gives the link a proxy value to save; before that the result keeps
// none.
TEST_F(FunctionCall, TheProxyIsSavedWithTheLink)
{
    RecordingSource& source = PointAtSibling();
    ASSERT_EQ(source.link->UpdateSynchroStamp(), S_OK);
    EXPECT_EQ(Text(StoredParts(ResultOf(*source.link)).Part(Parts::ProxyValue)), "second");
    _SEQUENCE_octet identifier;
    // The identifier names the call and the kind of proxy but leaves the proxy's value out, so it
    // does not depend on what was frozen.
    ASSERT_EQ(ResultOf(*source.link).GetFunctionCallAndProxyIdentifier(identifier), S_OK);
    EXPECT_EQ(Parts(identifier).Part(Parts::ProxyValue), _SEQUENCE_octet());
    EXPECT_EQ(Text(Parts(identifier).Part(Parts::ProxySpecifications)), "name");

    SaveAndReopen();
    RecordingSource& again = Attach(1);
    QORTyxUniversalLinkResultImpl& result = ResultOf(*again.link);
    ASSERT_NE(result.GetProxy(), nullptr);
    EXPECT_EQ(ResultTarget(result, S_OK), std::pair("frozen second"s, TargetType::Proxy));  // the part stays closed
    EXPECT_EQ(DocumentCount(), 1);
}

// Creating the link succeeds, as the argument is not yet written. The E_FAIL of MarshallArgument
// shows up when a description is asked for, and the description stays empty instead of holding a
// link without its call.
TEST_F(FunctionCall, ALinkWhoseCallCannotBeWrittenIsNotDescribedWithoutIt)
{
    QORRef<QORITyxUniversalLink> target;
    ASSERT_EQ(QORTyxTarvUniversalLink::Create(m_first, QORMakeRef<Sibling>(kUnwritable).Get(), nullptr, target.Out()),
              S_OK);
    RecordingSource& source = NewSource();
    ASSERT_EQ(QORTyxLink::CreateLink(*target, source), S_OK);
    QORQuvKeyValueBlock description;
    EXPECT_EQ(source.link->GetLightDescription(description), E_FAIL);
    EXPECT_TRUE(description.IsEmpty());
}

// Searches backwards from m_second, which the link does not name directly. FeatureAsSibling sends
// the search to SiblingFactory, which lists the live calls for "second", and from those calls the
// search arrives at the link and its user.
TEST_F(FunctionCall, AComputedObjectIsPointedAtByTheUsersOfTheCallsThatGiveIt)
{
    RecordingSource& plain = PointAtSibling(false);
    ASSERT_EQ(TargetName(*plain.link), "second");

    using Filter = QORTyxFilterOnInverseLink;
    const auto pointingAt = [](Feature* target, const Filter& filter) {
        QORListValQORBaseUnknown_var pointing;
        // S_FALSE for none: the list tells.
        static_cast<void>(QORTyxLinkApplicativeServices::FindPointingObjectsInSession(
            QORILinkableObject_var(target).Get(), pointing, filter));
        return ImplsOf(pointing);
    };
    // The link does not go through a virtual object, so a filter without them keeps it too.
    for (const bool includingVO : {false, true}) {
        EXPECT_THAT(pointingAt(m_second, Filter(nullptr, Filter::LinkType::All, includingVO)),
                    testing::ElementsAre(m_user));
    }
    // The same search with a type name that matches nothing comes back empty, so the filter also
    // applies to users found through a call.
    EXPECT_THAT(pointingAt(m_second, Filter("NoSuchType", Filter::LinkType::All, false)), testing::IsEmpty());
}

/// A record of a call and a proxy whose factories the session does not have.
Parts ForeignRecord()
{
    // Ids 2 and 3 differ from the 0 and 1 that the calls and proxies defined above give, so
    // neither the call nor the proxy can be made from this record.
    Parts parts;
    EXPECT_EQ(S_OK, parts.SetPart(2u, Parts::FunctionCallId));
    EXPECT_EQ(S_OK, parts.SetPart(Octets("lofting"), Parts::Function));
    EXPECT_EQ(S_OK, parts.SetPart(Octets("along the rail"), Parts::FunctionArgument));
    EXPECT_EQ(S_OK, parts.SetPart(3u, Parts::ProxyId));
    EXPECT_EQ(S_OK, parts.SetPart(Octets("mesh"), Parts::ProxySpecifications));
    EXPECT_EQ(S_OK, parts.SetPart(Octets("triangles"), Parts::ProxyValue));
    return parts;
}

// A session that lacks the factories must not lose what it cannot read: the bytes survive loading,
// writing and duplicating unchanged. Only synchronising alters them, and then just the proxy
// value.
TEST_F(FunctionCall, KeepsTheStoredPartsOfFactoriesThatAreNotInstalled)
{
    const Parts stored = ForeignRecord();
    QORSymbolicLink* const bound = QORSymbolicLink::create(*QORILinkableObject_var(m_first));
    ASSERT_TRUE(bound);
    const auto result =
        QORMakeRef<QORTyxUniversalLinkResultImpl>(QORLinkStaticSolver::Create(*bound).Get(), true, false, stored);
    EXPECT_EQ(result->GetMarshalledFCFactory(), 2);
    // The answer is S_FALSE even though the record contains bytes for proxy specifications.
    // Comparing packed forms checks that every part is handed back as it came.
    EXPECT_EQ(StoredParts(*result, S_FALSE).Pack(), stored.Pack());

    // The copy computes the same call, so it keeps it too.
    QORLinkSolver_var copy;
    ASSERT_EQ(result->Duplicate(copy), S_OK);
    EXPECT_EQ(StoredParts(dynamic_cast<QORTyxUniversalLinkResultImpl&>(*copy), S_FALSE).Pack(), stored.Pack());

    // Nobody can compute the call: the static target is not the answer.
    QORBaseUnknown_var target;
    // Falling back to m_first would silently give the wrong object, so the request fails and the
    // target stays null.
    EXPECT_EQ(result->GetRealResultTarget(target), E_FAIL);
    EXPECT_EQ(target, nullptr);

    // A stored proxy that cannot be made again is out of date once the link is synchronised.
    result->Synchronize();
    // "triangles" is dropped, while "mesh" and "along the rail" remain, so the call and the kind
    // of proxy are still on record.
    const Parts after = StoredParts(*result, S_FALSE);
    EXPECT_EQ(after.Part(Parts::ProxyValue), _SEQUENCE_octet());
    EXPECT_EQ(Text(after.Part(Parts::ProxySpecifications)), "mesh");
    EXPECT_EQ(Text(after.Part(Parts::FunctionArgument)), "along the rail");
}

// MarshallFunctionCall swaps the live call for its bytes. The packed record taken beforehand is
// compared with the one written from those bytes, and the counter shows that no call was rebuilt
// to write it.
TEST_F(FunctionCall, AMarshalledCallIsWrittenWithoutBeingRebuilt)
{
    RecordingSource& source = PointAtSibling();
    QORTyxUniversalLinkResultImpl& result = ResultOf(*source.link);
    const _SEQUENCE_octet live = StoredParts(result).Pack();
    result.MarshallFunctionCall();
    EXPECT_EQ(result.GetFunctionCall(), nullptr);
    EXPECT_EQ(result.GetMarshalledFCFactory(), 0);
    EXPECT_EQ(StoredParts(result).Pack(), live);
    EXPECT_EQ(g_rebuiltCalls, 0);

    QORLinkSolver_var copy;
    ASSERT_EQ(result.Duplicate(copy), S_OK);
    EXPECT_EQ(StoredParts(dynamic_cast<QORTyxUniversalLinkResultImpl&>(*copy)).Pack(), live);
    // The copy keeps no proxy, so it has to compute the sibling before it can freeze its name.
    // That needs a live call, which accounts for the single rebuild counted below.
    EXPECT_EQ(ResultTarget(*copy, S_OK), std::pair("frozen second"s, TargetType::Proxy));
    EXPECT_EQ(g_rebuiltCalls, 1);
}

// Results enter the table when they are constructed with a call and leave it when they are
// destroyed or marshal their call. The test adds nothing by hand except to see how wrong additions
// are refused.
TEST_F(FunctionCall, ACallKnowsTheResultsThatUseIt)
{
    QORTyxFCULRTable& table = QORLinkResolutionSpace::GetLinkResolutionSpace()->GetFCULRAssociationTable();
    const auto call = QORMakeRef<SiblingCall>("second");
    // Set by the table on success and left null when the call is unknown. The test asks again
    // after each change and does not go on using an earlier answer.
    const QORTyxFCULRTable::Results* results = nullptr;
    EXPECT_EQ(table.GetPointingULRsFromFC(call.Get(), results), S_FALSE);
    EXPECT_EQ(results, nullptr);

    auto first = QORMakeRef<QORTyxUniversalLinkResultImpl>(nullptr, true, false, call.Get());
    const auto second = QORMakeRef<QORTyxUniversalLinkResultImpl>(nullptr, true, false, call.Get());
    ASSERT_EQ(table.GetPointingULRsFromFC(call.Get(), results), S_OK);
    EXPECT_EQ(results->Size(), 2);
    // The constructor has already registered this pair, and a second registration fails instead of
    // counting twice.
    EXPECT_EQ(table.AddAssociation(call.Get(), first.Get()), E_FAIL);
    EXPECT_EQ(table.AddAssociation(nullptr, first.Get()), E_INVALIDARG);

    first = nullptr;  // a result that goes lets go of its call
    ASSERT_EQ(table.GetPointingULRsFromFC(call.Get(), results), S_OK);
    EXPECT_EQ(results->Size(), 1);
    second->MarshallFunctionCall();
    EXPECT_EQ(table.GetPointingULRsFromFC(call.Get(), results), S_FALSE);
    // Marshalling already removed the association, so removing it again reports E_FAIL.
    EXPECT_EQ(table.RemoveAssociation(call.Get(), second.Get()), E_FAIL);
}

TEST_F(FunctionCall, TheTableHoldsTheCallsItKnowsAndItsCopiesShareIt)
{
    QORTyxFCULRTable& table = QORLinkResolutionSpace::GetLinkResolutionSpace()->GetFCULRAssociationTable();
    // Built without a call, so its constructor brings none into the table and the associations
    // below are the test's own.
    const auto result = QORMakeRef<QORTyxUniversalLinkResultImpl>(nullptr, true, false, nullptr);
    const std::size_t before = g_liveCalls.size();
    // The call is a temporary, so after this statement the table holds the one remaining
    // reference. That is why the list of live calls has grown by one.
    ASSERT_EQ(table.AddAssociation(QORMakeRef<SiblingCall>("second").Get(), result.Get()), S_OK);
    ASSERT_EQ(g_liveCalls.size(), before + 1) << "a call that the table knows stays alive";
    // A plain pointer that stays valid just as long as the table keeps the association; the
    // removal below destroys the call.
    SiblingCall* const held = g_liveCalls.back();
    const QORTyxFCULRTable::Results* results = nullptr;
    ASSERT_EQ(table.GetPointingULRsFromFC(held, results), S_OK);
    EXPECT_TRUE(results->Contains(result.Get()));
    EXPECT_EQ(table.RemoveAssociation(held, result.Get()), S_OK);
    EXPECT_EQ(g_liveCalls.size(), before);

    const auto call = QORMakeRef<SiblingCall>("second");
    {
        // The association is added through the copy, and the copy is then destroyed. Finding it in
        // the original afterwards shows that both work on the same data.
        QORTyxFCULRTable copy = table;
        ASSERT_EQ(copy.AddAssociation(call.Get(), result.Get()), S_OK);
    }
    ASSERT_EQ(table.GetPointingULRsFromFC(call.Get(), results), S_OK);
    EXPECT_TRUE(results->Contains(result.Get()));
    // Removes the association because the table belongs to the resolution space and would
    // otherwise keep the call and the result beyond this test.
    EXPECT_EQ(table.RemoveAssociation(call.Get(), result.Get()), S_OK);
}

// Covers results that hold an object directly, with no solver behind them. The dumped text differs
// by what is held: a function call gives one name and a feature another.
TEST_F(FunctionCall, APLMResultThatHoldsItsTargetAnswersWithIt)
{
    const auto call = QORMakeRef<SiblingCall>("second");
    const auto holdsCall = QORMakeRef<QORTyxULRForPLO>(call.Get());
    QORUnicodeString text;
    holdsCall->Dump(text);
    EXPECT_EQ(text, "QORFrolmDelegateObject");
    QORBaseUnknown_var target;
    EXPECT_EQ(holdsCall->GetRealResultTarget(target), S_OK);
    EXPECT_EQ(target.Get(), call.Get());
    EXPECT_FALSE(holdsCall->HasResultTarget(target));  // and yet it gives the call
    EXPECT_EQ(target.Get(), call.Get());

    const auto holdsFeature = QORMakeRef<QORTyxULRForPLO>(m_first);
    holdsFeature->Dump(text);
    EXPECT_EQ(text, "QORClovDelegate");
    // Equality goes by the object held: one result is made from m_first and the other from its
    // linkable interface, and they still compare equal.
    EXPECT_TRUE(holdsFeature->IsEqual(QORMakeRef<QORTyxULRForPLO>(QORILinkableObject_var(m_first).Get()).Get()));
    EXPECT_FALSE(holdsFeature->IsEqual(QORMakeRef<QORTyxULRForPLO>(m_second).Get()));

    // The older binding registered a result in the table of path objects; this one refuses.
    const LogCapture log;
    QORTyxULRForPLO empty;
    empty.RegisterBinderTPO();
    EXPECT_THAT(log.Text(), testing::HasSubstr("IsActivated (QORTyxLinkToolbox::BindV2)"));
    EXPECT_TRUE(empty.IsEmpty());
    // The target still holds the call from above; the failing request also empties it.
    EXPECT_EQ(empty.GetResultTarget(target), E_FAIL);
    EXPECT_EQ(target, nullptr);

    QORLinkSolver* solver = nullptr;
    EXPECT_EQ(holdsCall->GetSolver(solver), E_FAIL);
    EXPECT_EQ(empty.GetSolver(solver), E_FAIL);
    EXPECT_EQ(solver, nullptr);
}

// A result built over a solver behaves differently from one that holds its target: HasResultTarget
// is true and GetSolver succeeds. GetUpdateStamp fills in the stamp although it returns E_FAIL, so
// the code alone does not tell whether a stamp was given.
TEST_F(FunctionCall, APLMResultOverASolverGivesTheStampOfTheCallButFails)
{
    RecordingSource& source = PointAtSibling(false);
    const QORRef<QORTyxULRForPLO> result =
        QORTyxULRForPLO::CreateUniversalLinkResult(source.link->GetLinkInterface().GetSolver());
    int stamp = 0;
    EXPECT_EQ(result->GetUpdateStamp(stamp), E_FAIL);
    EXPECT_EQ(stamp, 1);  // the value of the static target, which the call gives as its stamp
    EXPECT_TRUE(result->HasFunction());
    EXPECT_FALSE(result->HasProxySpecs());
    QORBaseUnknown_var target;
    EXPECT_TRUE(result->HasResultTarget(target));
    EXPECT_EQ(QORImplOf(target.Get()), m_second);
    QORRef<QORLinkSolver> solver;
    EXPECT_EQ(result->GetSolver(solver.Out()), S_OK);
    EXPECT_EQ(solver.Get(), source.link->GetLinkInterface().GetSolver());
    // The pointer passed in must be null. Here it already holds a solver, and the call refuses
    // with E_INVALIDARG.
    QORLinkSolver* given = solver.Get();
    EXPECT_EQ(result->GetSolver(given), E_INVALIDARG);
    EXPECT_FALSE(result->IsEqual(QORTyxULRForPLO::CreateUniversalLinkResult(
                                     QORMakeRef<QORTyxUniversalLinkResultImpl>(nullptr, true, false, nullptr).Get())
                                     .Get()));
}

/// A feature of a loose document uses the sibling "second" of the shape's feature, as the bolt places the shape.
class ThroughInstances : public RepositoryTest {
protected:
    // A deque, because adding at the end leaves references to earlier elements valid and the test
    // keeps a reference to its source.
    std::deque<RecordingSource> m_sources;
};

// The same function as above, but the static target is seen through a path of instances. Unlike
// the plain link, which both filters keep, this one is found just when the filter includes virtual
// objects.
TEST_F(ThroughInstances, ACallThroughAVirtualObjectIsFoundOnlyByASearchThatWantsVirtualObjects)
{
    const QORComponentId bolt = NewReference("Bolt");
    const QORComponentId shape = NewRepresentation("Shape");
    Feature& second = AddFeature(DocumentOf(shape), "second");
    const QORComponentId fastener = Keep(Product().CreateInstance(NewReference("Joint"), bolt));
    const QORComponentId placed = Keep(Product().CreateInstance(bolt, shape));
    // The path runs through two instances, the bolt in the joint and then the shape in the bolt,
    // and ends at the feature set as target below.
    const auto descriptor = QORMakeRef<PLMTyxVirtualObjectDescriptorImpl>(PathOf({fastener, placed}));
    ASSERT_EQ(descriptor->SetTarget(&FeatureOf(shape)), S_OK);
    QORITyxUniversalLink_var target;
    ASSERT_EQ(QORTyxTarvUniversalLink::CreateV2(descriptor.Get(), target.Out(), QORMakeRef<Sibling>("second").Get()),
              S_OK);
    Feature& user = AddFeature(NewDocument(), "user");
    RecordingSource& source = m_sources.emplace_back(user, "input");
    ASSERT_EQ(QORTyxLink::CreateLink(*target, source), S_OK);
    // Makes sure that the link really goes through a virtual object; otherwise the filter below
    // would have nothing to tell apart.
    ASSERT_NE(source.link->GetLinkInterface().GetVOLegacy(), QORTyxVOLegacy::VO_None);

    // The link reaches the computed object through a snapshot of the path.
    QORRef<QORILinkableObject> bound;
    ASSERT_EQ(source.link->Bind(bound.Out()), S_OK);
    QORBaseUnknown_var reached;
    ASSERT_EQ(QORITyxVirtualObject_var(bound)->GetTarget(reached.Out()), S_OK);
    EXPECT_EQ(QORImplOf(reached.Get()), &second);

    using Filter = QORTyxFilterOnInverseLink;
    for (const bool includingVO : {false, true}) {
        QORListValQORBaseUnknown_var pointing;
        // With nothing found the search answers S_FALSE, not an error, and the list is empty.
        EXPECT_EQ(
            QORTyxLinkApplicativeServices::FindPointingObjectsInSession(
                QORILinkableObject_var(&second).Get(), pointing, Filter(nullptr, Filter::LinkType::All, includingVO)),
            includingVO ? S_OK : S_FALSE);
        EXPECT_EQ(ImplsOf(pointing),
                  includingVO ? std::vector<QORBaseUnknown*>{&user} : std::vector<QORBaseUnknown*>{});
    }
}

/// A link of a representation that goes through a virtual object, as links of the older generation do.
class OlderLink : public RepositoryTest {
protected:
    std::deque<ComponentLink> m_sources;
};

// The link is made while the migration still names factory 0 and is then unbound. Changing the
// factory before the next bind makes the conversion into a call fail at that moment. The bind
// itself still returns S_OK, so the empty object, the log message and the NotBound status are what
// show the outcome.
TEST_F(OlderLink, WhoseTargetCannotBecomeACallIsLeftUnboundWithTheResultOfItsBind)
{
    const QORComponentId pointing = NewRepresentation("pointing");
    ComponentLink& source = m_sources.emplace_back(DocumentOf(pointing), pointing);
    const auto designation = QORTyxUniversalLinkImpl::CreateFromLinkableObject(
        *QORILinkableObject_var(&FeatureOf(NewRepresentation("shape"))));
    ASSERT_TRUE(designation);
    // Set on the designation before CreateLink, so that the link is made with this virtual object
    // mode.
    designation->SetVOLegacy(QORTyxVOLegacy::TargetOnly);
    ASSERT_EQ(QORTyxLink::CreateLink(*designation, source), S_OK);
    // Drops the binding so that BindInternal has to resolve the target again and comes to the
    // migration.
    ASSERT_EQ(source.Link().ResetBinding(), S_OK);

    g_migrationFactory = 99;  // no such factory
    const LogCapture log;
    QORBaseUnknown_var object;
    EXPECT_EQ(source.Link().BindInternal(object, nullptr), S_OK);
    EXPECT_FALSE(object);
    EXPECT_TRUE(log.Contains("Cannot retrieve a QORITyxFunctionCallFactory"));
    EXPECT_EQ(source.Link().GetSolver()->GetStatus(), QORLinkSolver::Status::NotBound);
}

}  // namespace
}  // namespace varnholt::test

// These macros stand at global scope, outside the namespaces, and so use fully qualified class
// names.
QOR_ANSWERS(varnholt::test::SiblingFactory, QORITyxFunctionCallFactory);
QOR_CREATABLE_AS(varnholt::test::SiblingFactory, "QORTyxTBFunctionCallFactory");
QOR_ANSWERS(varnholt::test::FreezeFactory, QORITyxProxyFactory);
// Attached to the type "Feature" as a whole, so each feature in this test program answers
// QORITyxDelegateMigration, including those in tests that do not use functions themselves.
QOR_DEFINE_EXTENSION(varnholt::test::FeatureAsSibling, "Feature", QORExtensionKind::Data);
QOR_ANSWERS(varnholt::test::FeatureAsSibling, QORITyxDelegateMigration);
QOR_CREATABLE_AS(varnholt::test::FreezeFactory, "QORTyxTBProxyFactory");

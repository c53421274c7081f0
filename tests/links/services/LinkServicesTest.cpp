/*
 * Exercises the services that look at links across the session: sorting resolution codes into
 * states, searching for pointing objects, binding registered links together, naming objects and
 * registering listeners. Most of the file is about the register behind the retrieve-all. Links
 * enter it when they are made or reopened, leave and come back on request, and are bound in the
 * order in which they came. Those tests share one table of cases, hook onBind to note the order,
 * open the target document and then run the retrieve-all. Afterwards they probe the register with
 * removals, whose result code tells whether a link was in it.
 */
#include "links/LinkTest.h"
#include "support/StoredBytes.h"
#include "support/platform/FailingAllocations.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/services/QORTyxLinkSessionListenerProvider.h"
#include "varnholt/naming/services/QORTyxLinkStatusServices.h"
#include "varnholt/naming/services/QORTyxUnsetBySystemServices.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/saving/QORTyxStreamDescriptorSessionService.h"

#include <optional>

namespace varnholt::test {
namespace {

using testing::Contains;
using testing::Not;
using Filter = QORTyxFilterOnInverseLink;
using Protected = QORTyxLinkProtectedServices;

class LinkServices : public LinkTest {
protected:
    // A null target passes through the smart pointer as null, so the same helper also covers the
    // refusal of a null argument.
    static std::vector<QORBaseUnknown*> Search(Feature* target, const Filter& filter, HRESULT expected)
    {
        QORListValQORBaseUnknown_var pointing;
        EXPECT_EQ(QORTyxLinkApplicativeServices::FindPointingObjectsInSession(QORILinkableObject_var(target).Get(),
                                                                              pointing, filter),
                  expected);
        return ImplsOf(pointing);
    }
};

TEST(LinkStatus, EachResolutionCodeFallsInItsClass)
{
    using Status = QORTyxLinkStatusServices::LinkResolutionStatus;
    // Codes are listed by the state they lead to. Several success-like or similar names differ in
    // state: a document that is not loaded may still be opened, while one that cannot be loaded
    // counts as broken.
    const std::pair<HRESULT, Status> cases[] = {
        {HR_LINKSOLVE_InvalidLink, Status::Invalid},
        {HR_LINKSOLVE_NoLocator, Status::Invalid},
        {HR_LINKSOLVE_NameTooLong, Status::Invalid},
        {HR_LINKSOLVE_VOFactoryFailed, Status::Invalid},
        {HR_LINKSOLVE_InvalidPlmId, Status::Invalid},
        {HR_LINKSOLVE_UnsetBySystem, Status::Invalid},
        {HR_LINKSOLVE_DynamicTargetNotDefined, Status::NotLoaded},
        {HR_LINKSOLVE_NoSuchUuidInDocument, Status::NotLoaded},
        {HR_LINKSOLVE_DocumentNotLoaded, Status::NotLoaded},
        {HR_LINKSOLVE_ComponentInVrimMode, Status::NotLoaded},
        {HR_LINKSOLVE_ObjectNotLoaded, Status::NotLoaded},
        {HR_LINKSOLVE_CurrentlyImpossible, Status::NotLoaded},
        {HR_LINKSOLVE_NoDocumentFound, Status::NotLoaded},
        {HR_LINKSOLVE_ProxyNotSynchronized, Status::NotLoaded},
        {HR_LINKSOLVE_OleLinkImpossible, Status::NotLoaded},
        {HR_LINKSOLVE_ContainerNotLoaded, Status::NotLoaded},
        {HR_LINKSOLVE_NoSuchUuid, Status::Broken},
        {HR_LINKSOLVE_ObjectDoesNotExist, Status::Broken},
        {HR_LINKSOLVE_UnloadableDocument, Status::Broken},
        {HR_LINKSOLVE_ComponentDoesNotExist, Status::TargetNotFound},
        {HR_LINKSOLVE_RelationBroken, Status::TargetNotFound},
        {HR_LINKSOLVE_ComponentToBeDeleted, Status::TargetNotFound},
        {HR_LINKSOLVE_ComponentNotInSession, Status::ComponentNotInSession},
        {S_OK, Status::Resolved},
    };
    for (const auto& [code, expected] : cases) {
        // Starts as Resolved, so that each expected state other than Resolved must have been
        // written by the call.
        auto status = Status::Resolved;
        EXPECT_EQ(QORTyxLinkStatusServices::GetLinkStatusFromRc(code, status), S_OK) << code;
        EXPECT_EQ(status, expected) << code;
    }
    // Codes outside the table are refused, and the status is still set, to Invalid. S_FALSE is
    // among them: being a success code does not make it a resolved link. The last two are the
    // numeric neighbours of listed codes.
    for (const HRESULT other : {S_FALSE, E_FAIL, HR_LINKSOLVE_InvalidLink - 1, HR_LINKSOLVE_ContainerNotLoaded + 1}) {
        auto status = Status::Resolved;
        EXPECT_EQ(QORTyxLinkStatusServices::GetLinkStatusFromRc(other, status), E_INVALIDARG) << other;
        EXPECT_EQ(status, Status::Invalid) << other;
    }
}

TEST_F(LinkServices, TheSearchForPointingObjectsAppliesTheLateTypeAfterwardsAndNoAttributeName)
{
    Feature& other = AddFeature(*m_assembly, "other");
    Point(NewSource("input"), m_first);
    Point(NewSource("second input", &other), m_first);
    // The type of the pointing feature, used as the late type below. Both sources have features as
    // pointing objects, so both pass that filter.
    const char* const lateType = m_user->IsA();

    // The filter names the attribute "input", yet the object that points through "second input" is
    // found as well: the name takes no part in this search.
    EXPECT_THAT(Search(m_first, Filter(nullptr, Filter::LinkType::Attribute, false, "input"), S_OK),
                testing::UnorderedElementsAre(m_user, &other));
    EXPECT_THAT(Search(m_first, Filter(lateType, Filter::LinkType::All, false), S_OK),
                testing::UnorderedElementsAre(m_user, &other));
    // No pointing object here is a document, so the late type drops both after the search has
    // found them, and the answer becomes S_FALSE.
    EXPECT_THAT(Search(m_first, Filter("QORDocument", Filter::LinkType::Attribute, false), S_FALSE), IsEmpty());
    EXPECT_THAT(Search(m_first, Filter(nullptr, Filter::LinkType::Import, false), S_FALSE), IsEmpty());
    EXPECT_THAT(Search(m_second, Filter(), S_FALSE), IsEmpty());
    EXPECT_THAT(Search(nullptr, Filter(), E_INVALIDARG), IsEmpty());

    // The list is appended to, and a search that finds nothing says so whatever the list held before.
    QORListValQORBaseUnknown_var pointing;
    // An object that no search below would return, so it shows whether earlier content stays and
    // where the new objects go.
    pointing.Append(m_assembly);
    EXPECT_EQ(
        QORTyxLinkApplicativeServices::FindPointingObjectsInSession(QORILinkableObject_var(m_second).Get(), pointing),
        S_FALSE);
    EXPECT_EQ(
        QORTyxLinkApplicativeServices::FindPointingObjectsInSession(QORILinkableObject_var(m_first).Get(), pointing),
        S_OK);
    const std::vector<QORBaseUnknown*> objects = ImplsOf(pointing);
    EXPECT_THAT(objects, testing::UnorderedElementsAre(m_assembly, m_user, &other));
    EXPECT_EQ(objects.front(), m_assembly);
}

TEST_F(LinkServices, ARetrieveAllAppliesWhatChangesMeanwhileAtItsEnd)
{
    const auto sources = ReopenWithLinksToNewTargets<3>();
    // Opens the document of the targets, so that the links have something to bind to.
    GetFeature(Open("part.QORPart"), "first");
    const auto link = [&](int i) { return &sources[i]->link->GetLinkInterface(); };

    // Removed then registered again stays registered; registered then removed goes.
    std::vector<HRESULT> meanwhile;
    // The hook is set on every source because whichever binds first should run it. The check on
    // the vector makes it a one-time action.
    for (RecordingSource* source : sources) {
        source->onBind = [&] {
            if (!meanwhile.empty())
                return;
            // The elements of a braced list are evaluated from left to right, so the calls run in
            // the order written: link 1 leaves and returns, link 2 is registered and leaves. The
            // last call starts a second retrieve-all inside the first.
            meanwhile = {Protected::RemoveForOldRetrieveAll(link(1)), Protected::RegisterForOldRetrieveAll(link(1)),
                         Protected::RegisterForOldRetrieveAll(link(2)), Protected::RemoveForOldRetrieveAll(link(2)),
                         Protected::OldRetrieveAllTargets(Protected::RetrieveAllScope::OrdinaryLinks)};
        };
    }
    EXPECT_EQ(Protected::OldRetrieveAllTargets(Protected::RetrieveAllScope::OrdinaryLinks), S_OK);
    // While a retrieve-all runs, each of these calls answers S_FALSE: a change is put off to its
    // end, and a nested retrieve-all does nothing.
    EXPECT_THAT(meanwhile, testing::Each(S_FALSE));
    EXPECT_THAT(meanwhile, testing::SizeIs(5));
    EXPECT_THAT(sources[1]->TakeNotices(), Contains("bind"));
    // Removal doubles as a question here. S_OK shows that link 1 was still registered, S_FALSE
    // that link 2 had already gone.
    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(1)), S_OK);
    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(2)), S_FALSE);
    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Protected::RegisterForOldRetrieveAll(nullptr), E_FAIL);
}

// Where a symbol has import links, they answer for a removal: an ordinary link still leaves, but the answer is that it
// was not among them. Without import links, the ordinary ones answer.
TEST_F(LinkServices, ARemovalAnswersForTheImportLinksOfItsSymbolWhenThereAreAny)
{
    const auto sources = ReopenWithLinksToNewTargets<3>();
    GetFeature(Open("part.QORPart"), "first");
    const auto link = [&](int i) { return &sources[i]->link->GetLinkInterface(); };
    // The rule under test works per symbol, so the three links must share one. Otherwise the
    // import link would have no say over the others.
    ASSERT_EQ(link(0)->GetSymbol(), link(1)->GetSymbol());
    ASSERT_EQ(link(0)->GetSymbol(), link(2)->GetSymbol());
    // The second argument files link 0 among the import links. From here on its symbol has one,
    // which changes what removals of links 1 and 2 answer.
    ASSERT_EQ(Protected::RegisterForOldRetrieveAll(*link(0), true), S_OK);

    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(1)), S_FALSE);
    // Clears the notices collected so far, so that "bind" can come only from the retrieve-all that
    // follows.
    for (RecordingSource* source : sources)
        source->TakeNotices();
    EXPECT_EQ(Protected::OldRetrieveAllTargets(Protected::RetrieveAllScope::OrdinaryLinks), S_OK);
    EXPECT_THAT(sources[1]->TakeNotices(), Not(Contains("bind"))) << "it left all the same";
    EXPECT_THAT(sources[2]->TakeNotices(), Contains("bind"));

    // This takes out the last import link of the symbol. Now the ordinary links answer again: link
    // 2 gives S_OK once and S_FALSE when tried a second time.
    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(0)), S_OK);
    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(2)), S_OK);
    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(2)), S_FALSE);
}

// Links of one symbol, made in order; a case removes some, registers some of those again, and tells what binds.
struct RetrieveAllCase {
    // Indexes into the sources, from 0, in the order in which they are removed.
    std::vector<int> removed;
    // A link that comes back goes to the end and does not regain its old place. The order of this
    // list is thus the order of the tail of bound.
    std::vector<int> registeredAgain;
    // Of 8 links, removing 1 to 5 and registering 3 again must bind 0, 6, 7, 3: those that stayed
    // in their old order, then the one that returned.
    std::vector<int> bound;
};

// Both ends are included, so Range(31, 39) gives nine numbers. If first is greater than last, the
// result is empty.
std::vector<int> Range(int first, int last)
{
    std::vector<int> numbers;
    for (int i = first; i <= last; ++i)
        numbers.push_back(i);
    return numbers;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> joined;
    for (const std::vector<int>& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Links of a symbol, how many, and the cases tried on them. A few links of a symbol are scanned, more are indexed: the
// cases cross from one to the other. Most leaving closes the holes; the newest leaving first, as the links of a
// closing document do, leave none.
const std::vector<std::pair<int, std::vector<RetrieveAllCase>>>& RetrieveAllGroups()
{
    // Static, so the reference that is returned stays valid and callers can tell the groups apart
    // by address.
    static const std::vector<std::pair<int, std::vector<RetrieveAllCase>>> groups = {
        {8,
         {
             {{1, 2, 3, 4, 5}, {3}, {0, 6, 7, 3}},
             {{7, 6, 5}, {6}, {0, 1, 2, 3, 4, 6}},
             {{7, 2, 6}, {7}, {0, 1, 3, 4, 5, 7}},
         }},
        {40,
         {
             {Range(1, 30), {3, 30}, Join({{0}, Range(31, 39), {3, 30}})},
             {Range(10, 39), {12}, Join({Range(0, 9), {12}})},
             {Join({Range(20, 39), {5}}), {39, 5}, Join({Range(0, 4), Range(6, 19), {39, 5}})},
             {Join({Range(0, 38)}), {0}, {39, 0}},
         }},
    };
    return groups;
}

TEST_F(LinkServices, ARetrieveAllBindsInTheOrderOfRegistrationWhateverLeftMeanwhile)
{
    const auto& groups = RetrieveAllGroups();
    for (const auto& [count, cases] : groups) {
        // The fixture has already been set up for the first group. For a later one it is renewed,
        // so that the 40 links do not share a document with the 8 before them. The structured
        // binding refers to the element itself, which is why comparing addresses works.
        if (&cases != &groups[0].second) {
            TearDown();
            SetUp();
        }
        // Each link gets a target of its own.
        for (int i = 0; i < count; ++i)
            Point(NewSource(), &AddFeature(*m_part, "target"));
        SaveAndReopen();
        for (const RetrieveAllCase& tried : cases) {
            // Every case starts from the saved documents again, so removals made by the case
            // before have no effect on it.
            Reopen();
            std::vector<RecordingSource*> sources;
            std::vector<int> bound;
            for (int i = 0; i < count; ++i) {
                // Link ids count from 1 in the order of creation, while the cases count from 0.
                sources.push_back(&Attach(i + 1));
                sources.back()->onBind = [&bound, i] { bound.push_back(i); };
            }
            GetFeature(Open("part.QORPart"), "first");
            const auto link = [&](int i) { return &sources[i]->link->GetLinkInterface(); };

            // The removals happen before any retrieve-all and each must find its link, so they
            // also prove that reopening had registered it.
            for (int i : tried.removed)
                ASSERT_EQ(Protected::RemoveForOldRetrieveAll(link(i)), S_OK);
            for (int i : tried.registeredAgain) {
                ASSERT_EQ(Protected::RegisterForOldRetrieveAll(link(i)), S_OK);
                ASSERT_EQ(Protected::RegisterForOldRetrieveAll(link(i)), S_OK);  // once is enough
            }
            // Forgets what may have bound before this point; the comparison is about this
            // retrieve-all alone.
            bound.clear();
            EXPECT_EQ(Protected::OldRetrieveAllTargets(Protected::RetrieveAllScope::OrdinaryLinks), S_OK);
            EXPECT_EQ(bound, tried.bound) << count << ' ' << testing::PrintToString(tried.removed);
            // A removed link is in the register now only if the case put it back, so its second
            // removal gives S_OK for those and S_FALSE for the rest. Binding does not take a link
            // out.
            for (int i : tried.removed)
                EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(i)),
                          std::ranges::count(tried.registeredAgain, i) ? S_OK : S_FALSE);
        }
    }
}

// The same cases with links made in the session, by the names of targets that it has not opened yet: they join the
// register as they are made, and the retrieve-all binds what is registered once the targets came, in the order in
// which it came. The removals are tried with memory and without, which a removal never needs.
TEST_F(LinkServices, ARetrieveAllBindsTheLinksMadeInTheSessionInTheOrderInWhichTheyCame)
{
    for (const auto& [count, cases] : RetrieveAllGroups()) {
        // The fixture is renewed for every group, the first included, since this test restarts the
        // session many times and wants a new part each time.
        TearDown();
        SetUp();
        std::vector<RecordingSource*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(&Point(NewSource(), &AddFeature(*m_part, "target")));
        SaveAs(*m_part, "part.QORPart");
        // The names are kept as plain bytes, because the links they were taken from do not outlive
        // the restarts of the session below.
        std::vector<_SEQUENCE_octet> names;
        for (RecordingSource* source : made)
            ASSERT_EQ(source->link->GetCompleteName(names.emplace_back()), S_OK);
        for (const RetrieveAllCase& tried : cases) {
            for (const bool withMemory : {true, false}) {
                SCOPED_TRACE(testing::Message() << count << ' ' << testing::PrintToString(tried.removed)
                                                << (withMemory ? "" : " without memory"));
                RestartSession();
                Feature& user = AddFeature(NewDocument(), "user");
                std::vector<RecordingSource*> sources;
                std::vector<int> bound;
                for (int i = 0; i < count; ++i) {
                    sources.push_back(&NewSource("input", &user));
                    // Created from a name while the part is closed. The link therefore cannot bind
                    // yet, but it enters the register at once.
                    ASSERT_EQ(QORTyxLink::CreateLink(names[i], *sources.back()), S_OK);
                    sources.back()->onBind = [&bound, i] { bound.push_back(i); };
                }
                const auto link = [&](int i) { return &sources[i]->link->GetLinkInterface(); };

                for (int i : tried.removed) {
                    // The optional turns failing allocations on for one removal and off again at
                    // the end of the iteration, before anything else in the test needs memory.
                    std::optional<FailingAllocations> noMemory;
                    if (!withMemory)
                        noMemory.emplace();
                    ASSERT_EQ(Protected::RemoveForOldRetrieveAll(link(i)), S_OK) << i;
                }
                for (int i : tried.registeredAgain) {
                    ASSERT_EQ(Protected::RegisterForOldRetrieveAll(link(i)), S_OK);
                    ASSERT_EQ(Protected::RegisterForOldRetrieveAll(link(i)), S_OK);  // once is enough
                }
                // Checks the premise of the test: without the part open, neither creating links
                // nor moving them in and out of the register has bound one.
                ASSERT_THAT(bound, IsEmpty());
                GetFeature(Open("part.QORPart"), "target");
                EXPECT_EQ(Protected::OldRetrieveAllTargets(Protected::RetrieveAllScope::OrdinaryLinks), S_OK);
                EXPECT_EQ(bound, tried.bound) << testing::PrintToString(sources[0]->TakeNotices());
                for (int i : tried.removed)
                    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(i)),
                              std::ranges::count(tried.registeredAgain, i) ? S_OK : S_FALSE);
                // The others are still there, each once, and then none is.
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(i)),
                              std::ranges::count(tried.removed, i) ? S_FALSE : S_OK)
                        << i;
                // A second round finds nothing. Had a link been filed twice, by the double
                // registration for instance, it would still answer S_OK here.
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(i)), S_FALSE) << i;
            }
        }
    }
}

// Taking a link out needs no memory; a registration that finds none leaves the register as it was.
TEST_F(LinkServices, ARetrieveAllBindsWhatIsRegisteredWhenMemoryRunsOut)
{
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i)
        Point(NewSource(), &AddFeature(*m_part, "target"));
    SaveAndReopen();
    std::vector<RecordingSource*> sources;
    std::vector<int> bound;
    for (int i = 0; i < kCount; ++i) {
        sources.push_back(&Attach(static_cast<unsigned>(i + 1)));
        sources.back()->onBind = [&bound, i] { bound.push_back(i); };
    }
    GetFeature(Open("part.QORPart"), "first");
    const auto link = [&](int i) { return &sources[i]->link->GetLinkInterface(); };

    {
        // Failing allocations last for this block. Thirty of forty links leave under it, and each
        // removal must still answer S_OK.
        const FailingAllocations noMemory;
        for (int i = 1; i <= 30; ++i)
            ASSERT_EQ(Protected::RemoveForOldRetrieveAll(link(i)), S_OK) << i;
    }
    // The holes close now, into an index that only a few more links fill.
    for (int i = 31; i <= 38; ++i)
        ASSERT_EQ(Protected::RemoveForOldRetrieveAll(link(i)), S_OK) << i;
    // After the removals up to 38, links 0 and 39 are the ones left.
    std::vector<int> registered = {0, 39};
    std::vector<int> refused;
    for (int i = 1; i <= 30; ++i) {
        HRESULT result = E_FAIL;
        try {
            // The guard is local to the try block, so unwinding destroys it before the handler
            // runs, and the push_back in the handler can allocate again.
            const FailingAllocations noMemory;
            result = Protected::RegisterForOldRetrieveAll(link(i));
        } catch (const std::bad_alloc&) {
            refused.push_back(i);
            continue;
        }
        // Some registrations fit into space that is already there and succeed without memory. They
        // are noted apart from the refused ones.
        ASSERT_EQ(result, S_OK) << i;
        registered.push_back(i);
    }
    // If nothing had been refused, the checks on refused links below would pass without testing
    // anything.
    ASSERT_THAT(refused, Not(IsEmpty()));
    // Those that came in leave again, and the holes close once more: only what is registered may be filed again.
    for (std::size_t k = 2; k < registered.size(); ++k)
        ASSERT_EQ(Protected::RemoveForOldRetrieveAll(link(registered[k])), S_OK) << registered[k];
    // A refused registration must leave no trace, so removing such a link finds nothing.
    for (int i : refused)
        EXPECT_EQ(Protected::RemoveForOldRetrieveAll(link(i)), S_FALSE) << i;
    bound.clear();
    EXPECT_EQ(Protected::OldRetrieveAllTargets(Protected::RetrieveAllScope::OrdinaryLinks), S_OK);
    EXPECT_EQ(bound, (std::vector{0, 39}));

    // With memory available again, the refused links can be registered after all. The failure did
    // no lasting harm to the register.
    for (int i : refused)
        EXPECT_EQ(Protected::RegisterForOldRetrieveAll(link(i)), S_OK) << i;
    bound.clear();
    EXPECT_EQ(Protected::OldRetrieveAllTargets(Protected::RetrieveAllScope::OrdinaryLinks), S_OK);
    EXPECT_EQ(bound, refused);  // the others are bound already
}

// Each assembly points at a part of its own, so that its links enter the register under a symbol of their own.
TEST_F(LinkServices, ARetrieveAllBindsTheLinksOfTheTablesThatStayInTheOrderInWhichTheyCame)
{
    // Four assemblies with two links each. Link i of assembly k gets the number 2k + i, so
    // assembly 2 owns 4 and 5.
    constexpr int kAssemblies = 4;
    for (int k = 0; k < kAssemblies; ++k) {
        QORDocument& assembly = NewDocument();
        QORDocument& part = NewDocument();
        Feature& user = AddFeature(assembly, "user");
        for (int i = 0; i < 2; ++i)
            Point(NewSource("input", &user), &AddFeature(part, "target"));
        SaveAs(part, "p" + std::to_string(k) + ".QORPart");
        SaveAs(assembly, "a" + std::to_string(k) + ".QORPart");
    }
    RestartSession();

    std::vector<int> bound;
    // Opens an assembly and attaches new sources to its two links. Reopening one later goes
    // through here again, so its links report under the same numbers as before.
    const auto open = [&](int k) -> QORDocument& {
        QORDocument& assembly = Open("a" + std::to_string(k) + ".QORPart");
        for (int i = 0; i < 2; ++i) {
            RecordingSource& source = NewSource("input", &GetFeature(assembly, "user"));
            EXPECT_EQ(QORTyxLink::GetLink(static_cast<unsigned>(i + 1), source), S_OK);
            source.onBind = [&bound, number = 2 * k + i] { bound.push_back(number); };
        }
        return assembly;
    };
    std::vector<QORDocument*> assemblies;
    for (int k = 0; k < kAssemblies; ++k)
        assemblies.push_back(&open(k));

    // The first to come leaves first, then the last; one that comes again comes after those that stayed.
    Require(QORDocumentServices::Remove(*assemblies[0]), "Remove");
    Require(QORDocumentServices::Remove(*assemblies[3]), "Remove");
    open(0);
    Require(QORDocumentServices::Remove(*assemblies[1]), "Remove");
    open(3);
    // The parts are opened last and in plain numerical order, so the expected order cannot come
    // from the order in which the targets appeared.
    for (int k = 0; k < kAssemblies; ++k)
        GetFeature(Open("p" + std::to_string(k) + ".QORPart"), "target");
    bound.clear();
    EXPECT_EQ(Protected::OldRetrieveAllTargets(Protected::RetrieveAllScope::OrdinaryLinks), S_OK);
    EXPECT_EQ(bound, (std::vector{4, 5, 0, 1, 6, 7}));
}

TEST_F(LinkServices, AnObjectIsKnownByItsSymbolicLinkOnceALinkPointsAtIt)
{
    _SEQUENCE_octet identifier;
    EXPECT_EQ(Protected::GetIdentifier(nullptr, identifier), E_INVALIDARG);
    // Asking for the identifier does not create one. The feature has none until a link points at
    // it, and the same call succeeds after that.
    EXPECT_EQ(Protected::GetIdentifier(m_first, identifier), E_FAIL);
    Point(NewSource(), m_first);
    ASSERT_EQ(Protected::GetIdentifier(m_first, identifier), S_OK);
    EXPECT_FALSE(identifier.empty());

    // Set to true before both calls, so that false afterwards proves that the output is written
    // even when the call does not succeed.
    bool isInMain = true;
    EXPECT_EQ(Protected::IsInMainSD(nullptr, isInMain), E_INVALIDARG);
    EXPECT_FALSE(isInMain);
    isInMain = true;
    EXPECT_EQ(Protected::IsInMainSD(QORILinkableObject_var(m_first).Get(), isInMain),
              QORTyxStreamDescriptorSessionService::kDocumentHasNoSD)
        << "a document of no representation";
    EXPECT_FALSE(isInMain);
}

TEST_F(LinkServices, TheLinksUnsetByTheSystemShareOneRootInEveryProcess)
{
    // A value that the call must replace; the index expected is 0.
    int index = -1;
    _SEQUENCE_octet lightName;
    ASSERT_EQ(QORTyxUnsetBySystemServices::GetLinkIndexLightName(index, lightName), S_OK);
    EXPECT_EQ(index, 0);
    // Written out as a literal, because the key has to be the same in every process: a key
    // generated at run time would not match it.
    const std::string root = "5e6475f4_170_48453ebd_c9";
    EXPECT_EQ(std::string(AsChars(QORTyxUnsetBySystemServices::GetRootKey())), root);
    _SEQUENCE_octet expected;
    // The light name is put together a second time from its parts, the root key and the five
    // octets, with the other two parts left empty.
    ASSERT_EQ(QORAssembleName_B(expected, QORTyxUnsetBySystemServices::GetRootKey(), {},
                                _SEQUENCE_octet{'Z', 'Y', 'R', 'E', 'X'}, {}),
              S_OK);
    EXPECT_EQ(lightName, expected);

    _SEQUENCE_octet complete;
    EXPECT_EQ(QORTyxUnsetBySystemServices::GetCompleteLinkName(nullptr, complete), E_INVALIDARG);
    QORRef<QORIDocId> documentId;
    ASSERT_EQ(m_assembly->GetDocId(&documentId.Out()), S_OK);
    ASSERT_EQ(QORTyxUnsetBySystemServices::GetCompleteLinkName(documentId.Get(), complete), S_OK);
    // The complete name depends on the document, so the test looks for the root key inside it and
    // does not compare the whole.
    EXPECT_NE(std::string(AsChars(complete)).find(root), std::string::npos);
}

/// A listener that notes nothing.
class Listener : public QORITyxLinkSessionListener {
    QOR_CLASS(Listener, QORITyxLinkSessionListener);

public:
    HRESULT OnEvent(const QORTyxLinkEventsDescriber&) override { return S_OK; }
};

TEST_F(LinkServices, ALinkSessionListenerIsRegisteredOnce)
{
    const auto first = QORMakeRef<Listener>();
    const auto second = QORMakeRef<Listener>();
    using Provider = QORTyxLinkSessionListenerProvider;
    // Adding the same listener twice is refused with E_FAIL. Set, in spite of its name, keeps the
    // first listener and puts the second after it, as the list read below shows.
    ASSERT_EQ(Provider::Add(first.Get()), S_OK);
    EXPECT_EQ(Provider::Add(first.Get()), E_FAIL);
    EXPECT_EQ(Provider::Set(second.Get()), S_OK);
    EXPECT_EQ(Provider::Add(nullptr), E_INVALIDARG);

    QORQuvArray<QORITyxLinkSessionListener*> listeners;
    ASSERT_EQ(Provider::Get(listeners), S_OK);
    // Those added come in order, before the session's own when it brings one.
    std::vector<QORITyxLinkSessionListener*> added(listeners.begin(), listeners.end());
    // Drops listeners that the test did not add, so that a session with one of its own does not
    // upset the comparison.
    std::erase_if(added, [&](QORITyxLinkSessionListener* listener) {
        return listener != first.Get() && listener != second.Get();
    });
    EXPECT_THAT(added, testing::ElementsAre(first.Get(), second.Get()));

    // Both listeners are taken out before their references go out of scope. A second removal of
    // the same one fails, which shows that it was registered once.
    EXPECT_EQ(Provider::Remove(first.Get()), S_OK);
    EXPECT_EQ(Provider::Remove(first.Get()), E_FAIL);
    EXPECT_EQ(Provider::Remove(second.Get()), S_OK);
}

}  // namespace
}  // namespace varnholt::test

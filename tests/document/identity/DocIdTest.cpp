/*
 * Tests how document identifiers are made, compared, hashed and counted, and how the manager finds
 * and caches the environments that make them. TestEnvironment stands in for environments beyond
 * the file one; it is bound to two names at start and to Kestrup when a test asks for it. The
 * manager and the type registrations are shared by the whole process, so some tests clear or
 * restore them, and those that depend on a first use run in a process of their own. Memory
 * failures are provoked one allocation at a time to show that they surface as std::bad_alloc and
 * leave no lasting damage.
 */
#include "support/DocIds.h"
#include "support/platform/FailingAllocations.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORTyxHovUrlDocId.h"
#include "varnholt/document/identity/QORUuidTable.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/QORQuvMlkTracker.h"

#include <gmock/gmock.h>

#include <new>

using namespace varnholt;
using namespace varnholt::test;

namespace {

/// An environment that makes identifiers and knows nothing else.
class TestEnvironment : public IdentifyingEnvironment {
    QOR_CLASS(TestEnvironment, IdentifyingEnvironment);
};

// One class serves two names, so the tests can compare identifiers that differ in the environment
// alone. Kestrup is left out here because some tests need it to be unknown at first.
QOR_DEFINE_EXTENSION(TestEnvironment, "Vault", QORExtensionKind::Data);
QOR_ALSO_EXTENDS(TestEnvironment, "Archive");
QOR_ANSWERS(TestEnvironment, QORIDocEnvironment);

// Is also handed over by address as the function that registers Kestrup on demand, so it has to
// stay a plain function without arguments or result.
void RegisterKestrup()
{
    TestEnvironment::MetaObject()->SetExtensionOf("Kestrup");
}

// Gives the late type names in the order of the manager's list, which the caching test relies on.
// The list comes back for the caller to delete.
std::vector<std::string> AvailableEnvironments()
{
    QORListValQORBaseUnknown_var* list = nullptr;
    EXPECT_EQ(QORDocEnvManager::GetAvailableEnvironments(list), S_OK);
    const std::unique_ptr<QORListValQORBaseUnknown_var> owned(list);
    std::vector<std::string> names;
    for (const QORBaseUnknown_var& environment : *owned)
        names.emplace_back(LateTypeOf(*environment));
    return names;
}

/// Runs `attempt` with its allocations failing one after the other, from the first, until none fails, and expects each
/// attempt to end in std::bad_alloc or to answer true. Gives how many allocations failed.
template <class Attempt>
int FailingEachAllocationInTurn(Attempt attempt)
{
    // For an attempt with three allocations, rounds 1 to 3 each lose one and round 4 meets no
    // failure, so the result is 3.
    for (int failing = 1;; ++failing) {
        bool sound = false;
        // Starts as true because an exception skips the line that reads it; the loop then goes on
        // to the next allocation. An attempt that survives a failure and still answers true goes
        // on as well.
        bool failed = true;
        try {
            // Lives in the try block so that its effect ends before the expectation, which may
            // itself allocate.
            const FailingAllocations failure(failing);
            sound = attempt();
            failed = failure.HasFailed();
        } catch (const std::bad_alloc&) {
            sound = true;
        }
        EXPECT_TRUE(sound) << "allocation " << failing;  // told once allocations succeed again
        if (!failed)
            return failing - 1;
    }
}

/// An identifier that has lost its environment.
class WithoutEnvironment : public QORIDocId {
    // Every instance gives the same identifier and type, so two of them compare as equal once
    // their missing environments have been reported.
    QOR_CLASS(WithoutEnvironment, QORIDocId);

public:
    HRESULT GetDocEnvironment(QORIDocEnvironment** environment) override
    {
        *environment = nullptr;
        return E_FAIL;
    }
    HRESULT GetIdentifier(QORUnicodeString& identifier) override
    {
        identifier = "/x";
        return S_OK;
    }
    HRESULT GetType(QORUnicodeString& type) override
    {
        type = "T";
        return S_OK;
    }
};

}  // namespace

// A missing environment is told twice in the log, and orders first; the comparison goes on.
TEST(DocId, WithoutEnvironmentIsToldTwiceAndOrdersFirst)
{
    const QORRef<QORIDocId> lost = QORMakeRef<WithoutEnvironment>();
    const QORRef<QORIDocId> other = QORMakeRef<WithoutEnvironment>();
    const QORRef<QORIDocId> file = MakeDocId("/x.T");
    // Counts how often the text of the failed check stands in the log; each search resumes one
    // character after the last hit.
    const auto reports = [](const LogCapture& log) {
        const std::string text = log.Text();
        int count = 0;
        for (std::size_t at = text.find("ExpressionCheck:pDocEnv1 != NULL && pDocEnv2 != NULL");
             at != std::string::npos; at = text.find("ExpressionCheck:pDocEnv1 != NULL && pDocEnv2 != NULL", at + 1))
            ++count;
        return count;
    };
    const struct {
        QORIDocId* first;
        QORIDocId* second;
        int order;
    } cases[] = {{lost.Get(), file.Get(), -1}, {file.Get(), lost.Get(), 1}, {lost.Get(), other.Get(), 0}};
    for (const auto& [first, second, order] : cases) {
        // A fresh capture for each comparison keeps the counts apart. Two reports are expected
        // whether one environment is missing or both.
        const LogCapture log;
        EXPECT_EQ(QORDocIdServices::Compare(*first, *second), order);
        EXPECT_EQ(reports(log), 2);
    }
    const LogCapture log;
    // An object compared with itself is equal without its environment being needed, so even the
    // lost one causes no report.
    EXPECT_EQ(QORDocIdServices::Compare(*lost, *lost), 0);
    EXPECT_EQ(QORDocIdServices::Compare(*file, *MakeDocId("/x.T")), 0);
    EXPECT_EQ(reports(log), 0) << "an identifier is itself, and two with environments need no report";
}

TEST(DocId, ComparesByTheRulesOfItsEnvironmentAndHashesAlike)
{
    // Must come before the table, whose rows already make identifiers in the Kestrup environment.
    RegisterKestrup();
    // The two directions are listed separately because the order is not always reversed: /a.T and
    // /b.T give 1 both ways. A nonzero result therefore tells that two identifiers differ, but
    // cannot be relied on for sorting.
    const struct {
        QORRef<QORIDocId> first, second;
        int forwards, backwards;
    } cases[] = {
        {MakeDocId("D:\\A\\X.QORPart"), MakeDocId("d:\\a\\x.QORPart"), 0, 0},
        {MakeDocId("/x", "QORPart"), MakeDocId("/x", "qorpart"), -1, 1},
        {MakeDocId("/a.T"), MakeDocId("/b.T"), 1, 1},
        {MakeDocId("/a/c.feat", "feat"), MakeDocId("/b/c.feat", "feat"), 0, 0},
        {MakeDocId("X", "T", "Vault"), MakeDocId("x", "T", "Vault"), -1, 1},
        {MakeDocId("x", "T", "Vault"), MakeDocId("x", "T", "Vault"), 0, 0},
        {MakeDocId("x", "T", "Vault"), MakeDocId("x", "T", "Archive"), 1, 1},
        {MakeDocId("/a/../b/X.T", "T", "Kestrup"), MakeDocId("/b/x.T"), 0, 0},
        {MakeDocId(std::string("a\0b", 3), "T", "Kestrup"), MakeDocId(std::string("a\0c", 3), "T"), 1, 1},
    };
    // Among the rows, catalogs are equal by file name in different folders, a type differs by case
    // alone, and Kestrup's /a/../b/X.T equals the file /b/x.T. The last row differs after a null
    // byte, so a comparison that stopped there would wrongly find it equal.
    for (const auto& [first, second, forwards, backwards] : cases) {
        SCOPED_TRACE(IdentifierOf(*first).View());
        EXPECT_EQ(QORDocIdServices::Compare(*first, *second), forwards);
        EXPECT_EQ(QORDocIdServices::Compare(*second, *first), backwards);
        // This function answers 1 for equal, the reverse of Compare, where equal is 0.
        EXPECT_EQ(QORDocIdServices::SimpHTCompare(first.Get(), second.Get()), forwards == 0);
        // Equal identifiers must share a hash key, or a hash table would miss them. That different
        // ones have different keys holds for these rows and is no general promise of a hash.
        EXPECT_EQ(QORDocIdServices::HTComputeHashKey(first.Get()) == QORDocIdServices::HTComputeHashKey(second.Get()),
                  forwards == 0);
    }
    // Two nulls count as equal and a null differs from any identifier in the table's first row, so
    // the hash table function can be called with null.
    EXPECT_EQ(QORDocIdServices::SimpHTCompare(nullptr, nullptr), 1);
    EXPECT_EQ(QORDocIdServices::SimpHTCompare(nullptr, cases[0].first.Get()), 0);
}

TEST(DocId, OfAVaultAddressKeepsItsText)
{
    // The version number at the end is skipped when the type is taken from the address:
    // p.QORPart.3 gives QORPart.
    const QORHovUrl url(QORQuvKeyString("vault"), QORQuvKeyString("site"), "p.QORPart.3");
    const QORIDocId_var docId = QORDocIdServices::CreateDocIdFromUrl(QORTyxGetFileDocEnvironment(), url, "");
    EXPECT_EQ(TypeOf(*docId), "QORPart");
    // The text of such an identifier is fixed by its address; the attempt to change it fails and
    // the next check sees the address unchanged.
    EXPECT_EQ(QORTyxHovUrlDocId::CastExactly(docId.Get())->SetIdentifier("other"), E_NOTIMPL);
    EXPECT_EQ(IdentifierOf(*docId), url.ToString());
    EXPECT_EQ(QORTyxHovUrlDocId::CastExactly(MakeDocId("/p").Get()), nullptr);

    const LogCapture log;
    // An empty address yields no identifier, and the failed precondition is written to the log.
    EXPECT_FALSE(QORDocIdServices::CreateDocIdFromUrl(QORTyxGetFileDocEnvironment(), QORHovUrl(), ""));
    EXPECT_TRUE(log.Contains("ExpressionCheck:iEnvironment && iIdentifier.IsSet()"));
}

TEST(DocId, TellsALeakTrackerOfItsLife)
{
    struct Recorder : QORQuvMlkTracker::Hooks {
        using Tracker = const QORQuvMlkTracker&;
        void OnConstruction(Tracker tracker, const void*, std::uint64_t serial) override
        {
            Note(tracker, "new", serial);
        }
        void OnDestruction(Tracker tracker, const void*) override { Note(tracker, "delete", 0); }
        void OnAddRef(Tracker tracker, const void*, unsigned long count) override { Note(tracker, "add", count); }
        void OnRelease(Tracker tracker, const void*, unsigned long count) override { Note(tracker, "release", count); }
        void Note(Tracker tracker, const char* event, unsigned long number)
        {
            // Other tracked classes may report while the hooks are installed, so their events are
            // left out.
            if (tracker.GetClassName() == std::string("QORDocId"))
                text += event + std::to_string(number) + ' ';
        }
        std::string text;
    } recorder;

    // The hooks stay installed for one statement. They must be taken out before the recorder, a
    // local object, goes out of scope.
    QORQuvMlkTracker::InstallHooks(&recorder);
    // Construction already counts one reference and is not reported as an addition. The numbers
    // are those before each change: add1 goes from 1 to 2, release2 back to 1, and release1, by
    // the temporary, to 0, followed by the destruction.
    QORAddRefed(MakeDocId("/p").Get())->Release();
    QORQuvMlkTracker::InstallHooks(nullptr);
    // The serial counts the identifiers that the process made before.
    EXPECT_THAT(recorder.text, testing::MatchesRegex("new[0-9]+ add1 release2 release1 delete0 "));
}

TEST(Environments, AreCachedWithTheLastAskedForInFront)
{
    QORDocEnvManager::DeleteDocEnvManager();  // nothing cached yet
    for (const char* name : {"File", "Vault", "Archive"})
        ASSERT_TRUE(QORDocEnvManager::FindEnvironment(name));
    // This first list is thrown away; the one taken next serves as the settled order to compare
    // with.
    AvailableEnvironments();
    std::vector<std::string> expected = AvailableEnvironments();
    ASSERT_GE(expected.size(), 3u);  // and the one that another test may have declared

    // Asking for the last environment exchanges it with the first and leaves the rest in place: A
    // B C becomes C B A, not C A B.
    QORDocEnvManager::FindEnvironment(expected.back());
    std::swap(expected.front(), expected.back());
    EXPECT_EQ(AvailableEnvironments(), expected);
}

TEST(Environments, AreMadeAnewAfterTheirDeletion)
{
    // Holding the old environment keeps its memory in use, so the new one cannot get the same
    // address and the last comparison means something.
    const QORRef<QORIDocEnvironment> first = QORTyxGetFileDocEnvironment();
    EXPECT_EQ(QORDocEnvManager::FindEnvironment("File"), first);
    QORDocEnvManager::DeleteDocEnvManager();
    EXPECT_NE(QORTyxGetFileDocEnvironment(), first.Get());
}

TEST(Environments, AnUnknownOrExternalNameGivesNoneAndLeavesNoType)
{
    for (const char* name : {"Nowhere", "", "QORFileDocEnv", "QORDocument"})
        EXPECT_FALSE(QORDocEnvManager::FindEnvironment(name)) << name;
    // The failed search must not leave a type entry behind for the unknown name.
    EXPECT_EQ(fct_FindMetaObject("Nowhere"), nullptr);

    TestEnvironment::MetaObject()->SetExternal(true);
    // Puts the flag back when the test ends, since the other tests need this class to be found as
    // Vault.
    const varnholt::ScopeExit internal([] { TestEnvironment::MetaObject()->SetExternal(false); });
    EXPECT_FALSE(QORDocEnvManager::FindEnvironment("Vault"));
}

// The library that brings it is asked once per process, so each of these asks in a fresh one.
TEST(Environments, KestrupIsRegisteredOnDemand)
{
    // Binds the registering function under the library and function name that the manager looks
    // up, so asking for Kestrup runs RegisterKestrup and then finds the environment.
    EXPECT_IN_A_FRESH_PROCESS({
        QORSetFunction<void()>("QORKestrupDocEnv", "QORTyxDynamicallyRegisterKestrupDocEnv", RegisterKestrup);
        EXPECT_TRUE(QORDocEnvManager::FindEnvironment("Kestrup"));
    });
}

TEST(Environments, AMissingKestrupIsLoggedOnce)
{
    // Asks twice in one process: both calls fail, but the log must hold a single record.
    EXPECT_IN_A_FRESH_PROCESS({
        const LogCapture log;
        EXPECT_FALSE(QORDocEnvManager::FindEnvironment("Kestrup"));
        EXPECT_FALSE(QORDocEnvManager::FindEnvironment("Kestrup"));
        EXPECT_EQ(log.Records().size(), 1u);
    });
}

// Running out of memory while an environment makes an identifier, or is itself made or registered first, comes out as
// std::bad_alloc, never as an environment that is missing or an identifier that was not made, then or afterwards.
TEST(Environments, ReportRunningOutOfMemoryAsSuchWhileTheyMakeAnIdentifier)
{
    // Kestrup is registered, and the environments made, once per process: in a fresh one, where they are first.
    EXPECT_IN_A_FRESH_PROCESS({
        QORSetFunction<void()>("QORKestrupDocEnv", "QORTyxDynamicallyRegisterKestrupDocEnv", RegisterKestrup);
        const struct {
            const char *environment, *identifier, *type, *made;
        } cases[] = {
            {"File", "/x/p.QORPart", "", "/x/p.QORPart"},
            {"File", "/x/duv.feat", "feat", "duv.feat"},
            {"Vault", "v1", "T", "v1"},
            {"Kestrup", "/x/k.T", "T", "/x/k.T"},
        };
        for (const auto& [environment, identifier, type, made] : cases) {
            SCOPED_TRACE(environment + std::string(" ") + identifier);
            // Answers true for the exact identifier expected and false for anything else. A
            // missing environment or a null identifier caused by lack of memory is thus caught as
            // an unsound attempt.
            const auto recover = [&] {
                QORRef<QORIDocId> docId;
                const HRESULT result = QORTyxDocIdFinder::RecoverDocId(environment, identifier, type, &docId.Out());
                return result == S_OK && docId && IdentifierOf(*docId) == made;
            };
            // At least one allocation must have failed, or the run would have proved nothing. The
            // call after it shows that no failure was remembered.
            EXPECT_GT(FailingEachAllocationInTurn(recover), 0);
            EXPECT_TRUE(recover());
        }

        // The list of all environments is made whole once memory suffices.
        const int failures = RetriedUntilMemoryLasts(AvailableEnvironments, [](int) {});
        EXPECT_GT(failures, 0);
        EXPECT_THAT(AvailableEnvironments(), testing::IsSupersetOf({"File", "Vault", "Archive", "Kestrup"}));
    });
}

TEST(UuidTable, KeepsTheFirstReplacementOfEachUuid)
{
    const QORUuid old, first, second;
    QORUuidTable table;
    QORUuid found;
    // An unknown uuid is a failure that leaves the output null, so a caller cannot mistake an
    // earlier value for the replacement.
    EXPECT_EQ(table.GetNewUuid(old, found), E_FAIL);
    EXPECT_TRUE(found.IsNull());

    EXPECT_EQ(table.AddUuidsInTable(old, first), S_OK);
    // The second replacement is ignored although the call answers S_OK, so the result does not
    // tell whether the pair was taken.
    EXPECT_EQ(table.AddUuidsInTable(old, second), S_OK);
    EXPECT_EQ(table.GetNewUuid(old, found), S_OK);
    EXPECT_EQ(found, first);

    // Turning the table round is not offered, and the refused call leaves it as it was: first is
    // still unknown as a key.
    EXPECT_EQ(table.InverseTable(), E_NOTIMPL);
    EXPECT_EQ(table.GetNewUuid(first, found), E_FAIL) << "the table is not turned round";
    EXPECT_EQ(QORUuidTable::CreateItself(), nullptr) << "a table is made by its constructor, not by name";
}

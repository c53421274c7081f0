/*
 * Checks how documents are filed and let go: the table that finds them by storage name, the set of
 * documents, the removed documents parked until a purge, and the older session object with its
 * features, cache and transactions. Documents from Make enter the current session, whose table is
 * ListDocuments2; tests that need full control fill a table of their own with Insert and Remove.
 * The out-of-memory tests make allocation 1, 2, 3 and so on fail in turn and check the state after
 * each try. They stop at the first try that gets through, except the one in fresh processes, which
 * counts to a fixed limit.
 */
#include "support/PlainSessionTest.h"
#include "support/platform/FailingAllocations.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORIDocAlias.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/document/session/ParkedDocuments.h"
#include "varnholt/document/session/QORDocumentsInSession.h"
#include "varnholt/document/session/QORSysSetOfQORDocument.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <cstdlib>

using namespace varnholt::test;

namespace {

// Answers for the type "Assembly" under QORIDocAlias. GivesNewDocumentsFreeNames depends on it:
// the suffix returned here is the one that ends "part1.asm", while "Unheard", which has no such
// extension, is refused as an alias type.
class AssemblyAlias : public QORIDocAlias {
    QOR_CLASS(AssemblyAlias, QORIDocAlias);

public:
    QORUnicodeString GiveDocSuffix() override { return "asm"; }
};
QOR_DEFINE_EXTENSION(AssemblyAlias, "Assembly", QORExtensionKind::Data);
QOR_ANSWERS(AssemblyAlias, QORIDocAlias);

// Uses EXPECT_EQ because the ASSERT macros return without a value and so do not compile in a
// function that returns one. After a failure the caller therefore still gets whatever the call
// left in id.
QORIDocId_var IdOf(QORDocument* document)
{
    QORIDocId_var id;
    EXPECT_EQ(document->GetDocId(id.Out()), S_OK);
    return id;
}

using DocumentTable = PlainSessionTest;
using DocumentSet = PlainSessionTest;
using ParkedDocuments = PlainSessionTest;
using OlderSession = PlainSessionTest;

TEST_F(DocumentTable, TellsNamesakesApartByFolderAndCase)
{
    QORDocument* inA = Make("/a/p.T");
    QORDocument* inB = Make("/b/p.T");
    // Dots in a path are resolved before the comparison, so "/a/../b/./p.T" is "/b/p.T" and gives
    // inB. Case counts here: "/a/P.T" finds nothing although "/a/p.T" is there.
    const std::pair<const char*, QORDocument*> lookups[] = {
        {"/a/p.T", inA},     {"/b/p.T", inB},     {"/a/../b/./p.T", inB},
        {"/a/P.T", nullptr}, {"/c/p.T", nullptr}, {"", nullptr},
    };
    for (const auto& [name, expected] : lookups)
        EXPECT_EQ(GetDocumentFromStorageName(name), expected) << name;

    QORListPtrQORDocument matches;
    // With true, folder and case are both ignored: "/c/P.t" matches the documents in /a and /b,
    // listed in the order they were made. The second call passes false and no list, and expects
    // S_FALSE although the same two namesakes exist.
    EXPECT_EQ(QORTyxListDocumentsInSessionMatchingName("/c/P.t", true, &matches), S_OK);
    EXPECT_EQ(matches, (QORListPtrQORDocument{inA, inB}));
    EXPECT_EQ(QORTyxListDocumentsInSessionMatchingName("/c/p.T", false, nullptr), S_FALSE);

    // A document of the session is filed anew when it is renamed, so the former name stops finding
    // it at once. A table that the session does not own is not told, as
    // TakesOutADocumentRenamedWhileInside shows.
    inA->storageName("/a/q.T");
    EXPECT_EQ(GetDocumentFromStorageName("/a/p.T"), nullptr);
    EXPECT_EQ(GetDocumentFromStorageName("/a/q.T"), inA);
}

TEST_F(DocumentTable, FindsOnlyOlderGenerationDocumentsInAnotherFolder)
{
    // The types have to be defined before Make is asked for an "Older" document. The chain makes
    // "Older" a kind of QORFeatureDocument, unlike the plain p.T made below.
    QORObject::DefType("QORFeatureDocument", "QORDocument");
    QORObject::DefType("Older", "QORFeatureDocument");
    QORDocument* older = Make("/a/p.Older", "Older");
    QORDocument* copy = Make("/b/p.Older", "Older");
    Make("/a/p.T");

    const QORDocumentsInSession& table = *ListDocuments2();
    // No document lies in /c, so the lookup falls back on the file name and gives the one in /a,
    // the first made of two candidates. An exact path goes before that: "/b/p.Older" gives copy,
    // not older.
    EXPECT_EQ(table.Locate("/c/p.Older", QORUuid::Null()), older);
    EXPECT_EQ(table.Locate("/b/p.Older", QORUuid::Null()), copy);
    // The fallback needs QORUuid::Null(); with QORUuid() the same name finds nothing. The last
    // lookup passes the null id but names a plain document, which is not found from another folder
    // either.
    EXPECT_EQ(table.Locate("/c/p.Older", QORUuid()), nullptr);
    EXPECT_EQ(table.Locate("/c/p.T", QORUuid::Null()), nullptr);
}

TEST_F(DocumentTable, IsNotEnteredByRenamingADocumentMadeWithoutASession)
{
    // The document has to be made while there is no session. It is then renamed once without a
    // session and once with a new one, and neither renaming may file it in the new table.
    QORSession::Delete_Session(kName);
    QORDocument* stray = Make("stray");
    stray->storageName("renamed");
    QORSession::Create_Session(kName);
    stray->storageName("again");
    EXPECT_EQ(ListDocuments2()->Size(), 0);
    EXPECT_TRUE(ListDocuments()->IsEmpty());

    // Attaching is what makes it a member, so from here on it goes with the others when the
    // session is deleted.
    QORSession::GetPtrSession()->Attach_DocumentToSession(stray);
}

TEST_F(DocumentTable, TakesOutADocumentRenamedWhileInside)
{
    QORDocument* renamed = Make("/a/p.T");
    QORDocument* namesake = Make("/b/p.T");
    QORDocumentsInSession table(0);
    ASSERT_TRUE(table.Insert(renamed) && table.Insert(namesake));
    // A second insertion is refused and adds no second entry, which is why one Remove is enough
    // below and the next one answers false.
    EXPECT_FALSE(table.Insert(renamed));

    renamed->storageName("/a/q.T");
    EXPECT_EQ(table.Locate("/a/q.T"), nullptr);  // filed under the name it had
    // Remove gets a document whose present name, /a/q.T, leads to nothing in this table. It must
    // still find the entry under p.T, or the table would go on listing a document that was taken
    // out.
    EXPECT_TRUE(table.Remove(renamed));
    EXPECT_FALSE(table.Remove(renamed));
    EXPECT_FALSE(table.Contains(renamed));
    EXPECT_EQ(table.Size(), 1);
    // Only the namesake from /b is left in the group of p.T. Once it leaves too, the group is an
    // empty span.
    EXPECT_EQ(table.WithFileNameOf("/c/p.T").size(), 1U);
    EXPECT_EQ(table.Locate("/b/p.T"), namesake);
    EXPECT_TRUE(table.Remove(namesake));
    EXPECT_TRUE(table.WithFileNameOf("/c/p.T").empty());
}

TEST_F(DocumentTable, ListsNamesakesInTheOrderTheyCameAsTheyComeAndGo)
{
    // One round of arrivals and departures. The expected order is that of arrival, and a document
    // that comes back goes to the end: {3, {2, 0}, {0}} starts as 0 1 2, is down to 1 after both
    // departures, and ends as 1 0.
    struct Case {
        int namesakes;
        std::vector<int> leaving;  ///< by number, in this order
        std::vector<int> comingBack;
    };
    // The rows take the first, the middle and the last out of groups of one, two and three,
    // because the group must close the gap without changing the order of the rest. {3, {1}, {1}}
    // gives 0 2 1.
    const Case cases[] = {
        {1, {0}, {0}}, {2, {0}, {}}, {2, {1}, {1}}, {2, {0, 1}, {1, 0}}, {3, {1}, {1}}, {3, {2, 0}, {0}},
    };
    for (const Case& row : cases) {
        std::vector<QORDocument*> documents;
        for (int number = 0; number < row.namesakes; ++number)
            documents.push_back(Make("/d" + std::to_string(number) + "/p.T"));
        QORDocumentsInSession table(0);
        std::vector<QORDocument*> expected;
        for (QORDocument* document : documents) {
            ASSERT_TRUE(table.Insert(document));
            expected.push_back(document);
        }
        for (const int number : row.leaving) {
            EXPECT_TRUE(table.Remove(documents[number]));
            std::erase(expected, documents[number]);
        }
        for (const int number : row.comingBack) {
            EXPECT_TRUE(table.Insert(documents[number]));
            expected.push_back(documents[number]);
        }
        // Another folder and another case still give the whole group. A span has no equality
        // operator of its own, so its content is copied into a vector to be compared.
        const std::span<QORDocument* const> found = table.WithFileNameOf("/x/P.t");
        EXPECT_EQ(std::vector<QORDocument*>(found.begin(), found.end()), expected) << row.namesakes << " namesakes";
        EXPECT_EQ(table.Size(), static_cast<int>(expected.size()));
        for (int number = 0; number < row.namesakes; ++number) {
            const bool inside = std::ranges::find(expected, documents[number]) != expected.end();
            EXPECT_EQ(table.Contains(documents[number]), inside);
            EXPECT_EQ(table.Locate("/d" + std::to_string(number) + "/p.T"), inside ? documents[number] : nullptr);
        }
        // Some of these left earlier in the row; Remove answers false for them and that is ignored
        // here. What counts is that the group is empty afterwards.
        for (QORDocument* document : documents)
            table.Remove(document);
        EXPECT_TRUE(table.WithFileNameOf("/x/p.T").empty());
        // Takes the documents out of the session as well, so that the next row can make /d0/p.T
        // and its namesakes without finding the ones from this row.
        for (QORDocument* document : documents)
            document->remove();
    }
}

TEST_F(DocumentTable, IsAsItWasWhenMemoryRunsOutAsADocumentEnters)
{
    // Whichever allocation fails, the document that came is neither a member nor found by its name, and it can enter
    // afterwards; a namesake that was there is still found. Enough namesakes come for the table to grow meanwhile.
    const std::vector<QORDocument*> present = {Make("/a/p.T"), Make("/b/q.T")};
    // The table holds 2 to 21 documents when the late one comes, so the insertion under test meets
    // it at twenty different sizes, whatever size it grows at.
    for (int namesakes = 0; namesakes < 20; ++namesakes) {
        QORDocumentsInSession table(0);
        for (QORDocument* document : present)
            ASSERT_TRUE(table.Insert(document));
        std::vector<QORDocument*> coming;
        for (int number = 0; number < namesakes; ++number) {
            coming.push_back(Make("/n" + std::to_string(number) + "/p.T"));
            ASSERT_TRUE(table.Insert(coming.back()));
        }
        QORDocument* const late = Make("/late/p.T");
        bool inserted = false;
        // The same table is used for each try, so anything left over from a failed insertion would
        // show in the next. The bound of 30 keeps an insertion that never succeeds from looping
        // for ever; the assertion after the loop then reports it.
        for (int failing = 1; !inserted && failing < 30; ++failing) {
            try {
                // Lives only inside the try block. It is destroyed before the handler runs, so the
                // lookups and messages there can allocate as usual.
                const FailingAllocations noMemory(failing);
                inserted = table.Insert(late);
            } catch (const std::bad_alloc&) {
                EXPECT_FALSE(table.Contains(late)) << "allocation " << failing << " failed";
                EXPECT_EQ(table.Locate("/late/p.T"), nullptr) << "allocation " << failing << " failed";
                EXPECT_EQ(table.Size(), namesakes + 2);
                EXPECT_EQ(table.Locate("/a/p.T"), present.front());
                // The group of p.T has the namesakes and /a/p.T but not /b/q.T. With 3 namesakes
                // it has 4 members while the table has 5.
                EXPECT_EQ(table.WithFileNameOf("/x/p.T").size(), static_cast<std::size_t>(namesakes + 1));
            }
        }
        ASSERT_TRUE(inserted);
        EXPECT_EQ(table.Locate("/late/p.T"), late);
        EXPECT_TRUE(table.Remove(late));
        EXPECT_FALSE(table.Contains(late));
        late->remove();
        for (QORDocument* document : coming)
            document->remove();
    }
}

TEST_F(DocumentTable, FindsARenamedDocumentByTheNameItHasWhenMemoryRunsOut)
{
    // Whichever allocation fails as a document of the session takes another name, it stays a member and is found by
    // the name it is left with, the former or the new one: a name of its own, a namesake's, another spelling of its
    // own. Its namesake is found as before.
    for (const char* const newName : {"/b/q.T", "/b/p.T", "/a/P.T"}) {
        QORDocument* const namesake = Make("/c/p.T");
        QORDocument* const renamed = Make("/a/p.T");
        const QORDocumentsInSession& table = *ListDocuments2();
        const int size = table.Size();
        bool done = false;
        for (int failing = 1; !done && failing < 40; ++failing) {
            try {
                const FailingAllocations noMemory(failing);
                // A try that fails may leave either name in place, so the checks below ask the
                // document for its name instead of expecting one. The next try may then set a name
                // that it already has.
                renamed->storageName(newName);
                done = true;
            } catch (const std::bad_alloc&) {
            }
            EXPECT_TRUE(table.Contains(renamed)) << newName << ", allocation " << failing;
            EXPECT_EQ(table.Locate(renamed->StorageName()), renamed) << newName << ", allocation " << failing;
            EXPECT_EQ(table.Locate("/c/p.T"), namesake) << newName << ", allocation " << failing;
            EXPECT_EQ(table.Size(), size);
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(renamed->StorageName(), newName);
        // After /b/q.T only the namesake is left in the group of p.T. After the other two names
        // both are in it, since "P.T" and "p.T" count as the same file name.
        EXPECT_EQ(table.WithFileNameOf("/x/p.T").size(), std::string_view(newName).ends_with("q.T") ? 1U : 2U);
        namesake->remove();
        renamed->remove();
        EXPECT_TRUE(table.WithFileNameOf("/x/p.T").empty());
    }
}

TEST_F(DocumentTable, GivesNewDocumentsFreeNames)
{
    // Both documents are of type "Other", yet they use up T1.T and T2.T for type "T". What matters
    // is whether the name is taken, not the type of the document that has it, so the next free
    // name is T3.T.
    Make("T1.T", "Other");
    Make("T2.T", "Other");
    QORUnicodeString name;
    QORUnicodeString suffix;
    EXPECT_EQ(QORTyxBuildNewDocumentName("T", name, nullptr), S_OK);
    EXPECT_EQ(name, "T3.T");

    EXPECT_EQ(QORDocumentServices::IsKnownAsAnAliasType("Assembly"), S_OK);
    EXPECT_EQ(QORDocumentServices::IsKnownAsAnAliasType("Unheard"), E_FAIL);
    // For an alias type the suffix also comes back through the last argument, which may be null,
    // as in the call above.
    EXPECT_EQ(QORTyxBuildNewDocumentName("Assembly", name, &suffix), S_OK);
    EXPECT_EQ(name, "part1.asm");
    EXPECT_EQ(suffix, "asm");
}

TEST_F(DocumentTable, ForgetsTheLeastUsedNamesButNotInsideAnOpenBracket)
{
    EXPECT_EQ(QORStartOpen(), S_OK);
    // Interning a name again adds no entry: 900 calls leave 300 names. While the bracket is open
    // none is dropped, and closing it drops none by itself.
    for (int i = 0; i < 300; ++i) {
        for (int use = 0; use < 3; ++use)
            QORTyxNameFolder::Intern("/d/N" + std::to_string(i));
    }
    EXPECT_EQ(QOREndOpen(), S_OK);
    EXPECT_EQ(QORTyxNameFolder::Size(), 300u);

    // The first new name outside a bracket brings on the cut: the 300 names go down to 128 and
    // New.T is added, which makes 129. lowerCase has the file name without its folder.
    EXPECT_EQ(QORTyxNameFolder::Intern("/d/New.T").lowerCase, "new.t");
    EXPECT_EQ(QORTyxNameFolder::Size(), 128u + 1);
}

// Whichever allocation fails as a document enters the session and the documents that left it are purged, none of them
// is lost: each is released then or stays parked, to be released with the others.
TEST_F(ParkedDocuments, AreNoneLostWhenMemoryRunsOutAsTheyArePurged)
{
    varnholt::SetDevelopmentStage(true);  // purges all but the newest as soon as two are parked
    bool purged = false;
    int failing = 1;
    // The loop ends with the first try in which no allocation failed. Each try uses names with its
    // own number, so documents left by an earlier one do not get in the way.
    for (; !purged; ++failing) {
        // Names too long to be kept in place, so that releasing their documents asks the allocator for the name.
        std::vector<QORDocument*> leaving;
        for (int i = 0; i < 3; ++i)
            leaving.push_back(
                Make("/documents/that/are/gone/" + std::to_string(failing) + "-" + std::to_string(i) + ".T"));
        for (QORDocument* document : leaving)
            document->remove();
        try {
            // Covers only the Make that sets off the purge. HasFailed is asked because a failure
            // can be dealt with inside the call without an exception, and such a try must not
            // count as the complete one.
            const FailingAllocations noMemory(failing);
            Make("/in/" + std::to_string(failing) + ".T");
            purged = !noMemory.HasFailed();
        } catch (const std::bad_alloc&) {
        }
        // Releases what the interrupted purge left parked. The documents made under /in stay from
        // try to try, so the census is compared with the size of the session's list and not with a
        // fixed number.
        QORSessionPurgeRemovedDocuments(true);
        EXPECT_EQ(census.Count(), static_cast<std::size_t>(ListDocuments()->Size())) << "allocation " << failing;
    }
    // The counter is raised once more after the last try, so a single try would leave it at 2.
    // More than 2 proves that at least one try met a failed allocation.
    EXPECT_GT(failing, 2);
}

// Whichever allocation fails as a document is removed, it stays in the session or it is parked, and goes with the
// others.
TEST_F(ParkedDocuments, AreNoneLostWhenMemoryRunsOutAsOneIsRemoved)
{
    Make("/first/a.T")->remove();  // what a removal makes once for all
    QORSessionPurgeRemovedDocuments(true);
    int failing = 1;
    for (bool removed = false; !removed; ++failing) {
        const std::string name = "/gone/" + std::to_string(failing) + ".T";
        QORDocument* const document = Make(name);
        try {
            const FailingAllocations noMemory(failing);
            document->remove();
            removed = !noMemory.HasFailed();
        } catch (const std::bad_alloc&) {
        }
        // A removal that broke off may have left the document alive in the session, and then it is
        // removed again with memory at hand. This has to come before the purge, which may release
        // the document.
        if (!document->IsNull() && GetDocumentFromStorageName(name) == document)
            document->remove();
        QORSessionPurgeRemovedDocuments(true);
        // Nothing else was made in this test, so any document still counted is one that neither
        // the session nor the parked ones held on to.
        EXPECT_EQ(census.Count(), 0u) << "allocation " << failing;
    }
    EXPECT_GT(failing, 2);
}

// What the first removal of a process makes once for all runs out of memory too, so each allocation fails in a fresh
// process. A removal that fails removed the document or left it whole, and the session still ends with the others.
TEST_F(ParkedDocuments, LeaveTheSessionWholeWhenMemoryRunsOutAsTheFirstIsRemoved)
{
    constexpr int kAllocations = 48;  // more than a first removal makes
    // The checks in the body also prove the range: allocation 1 must fail, so a removal does
    // allocate, and allocation 48 must not, so the limit covers every allocation of a first
    // removal.
    for (int failing = 1; failing <= kAllocations; ++failing) {
        EXPECT_IN_A_FRESH_PROCESS({
            QORDocument* const kept = Make("/kept/k.T");
            QORDocument* const document = Make("/gone/g.T");
            bool failed = false;
            try {
                const FailingAllocations noMemory(failing);
                document->remove();
                // A failure counts whether it came out as an exception or was dealt with inside
                // the removal.
                failed = noMemory.HasFailed();
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            EXPECT_TRUE(failed || failing > 1) << "allocation " << failing;
            EXPECT_FALSE(failed && failing == kAllocations);
            if (!document->IsNull()) {
                // A removal that left the document alive must have taken back all it had begun:
                // the mark on the document, the count of documents under removal, and any change
                // to its entry in the table.
                EXPECT_FALSE(document->IsUnderRemove()) << "allocation " << failing;
                EXPECT_EQ(GetDocumentFromStorageName("/gone/g.T"), document) << "allocation " << failing;
                EXPECT_EQ(QORDocument::GetNumDocUnderRemove(), 0) << "allocation " << failing;
                // The second removal is tried only when the mark is gone; if it is not, the check
                // above has already reported it.
                if (!document->IsUnderRemove())
                    document->remove();
                EXPECT_TRUE(document->IsNull()) << "allocation " << failing;
            }
            EXPECT_EQ(GetDocumentFromStorageName("/kept/k.T"), kept) << "allocation " << failing;
            EXPECT_FALSE(kept->IsUnderRemove()) << "allocation " << failing;
            QORSession::Delete_Session(kName);
            EXPECT_EQ(census.Count(), 0u) << "allocation " << failing;
        });
    }
}

TEST_F(DocumentSet, KeepsItsMembersThroughEveryForm)
{
    std::vector<QORDocument*> documents;
    QORSysSetOfQORDocument set(0);
    for (int i = 0; i < 5; ++i) {
        documents.push_back(Make("d" + std::to_string(i)));
        // Insert answers 1 for a new member and 0 for one that is there. In the first round back()
        // and front() are the same document, so the refusal is tested from a set of one onwards.
        EXPECT_EQ(set.Insert(documents.back()), 1);
        EXPECT_EQ(set.Insert(documents.front()), 0);
    }
    EXPECT_EQ(set.Insert(nullptr), 0);
    // Pins the return types to int, so that callers who take an int are not given a bool. Nothing
    // is called, since decltype does not evaluate its operand.
    static_assert(
        std::is_same_v<
            decltype(set.Insert(nullptr)),
            int> && std::is_same_v<decltype(set.Locate(nullptr)), int> && std::is_same_v<decltype(set.Remove(nullptr)), int>);

    for (int removed = 0; removed < 5; ++removed) {
        ASSERT_EQ(set.Size(), 5 - removed);
        // Members leave oldest first, so after two removals documents 2 to 4 must be found and 0
        // and 1 must not. The comparison with a bool also demands an answer of exactly 1, not
        // merely non-zero.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(set.Locate(documents[i]), i >= removed);
        EXPECT_TRUE(set.Locate(set[set.Size() - 1]));
        // An index equal to the size gives a null pointer instead of reading past the end; for the
        // empty set below that index is 0.
        EXPECT_EQ(set[set.Size()], nullptr);
        EXPECT_TRUE(set.Remove(documents[removed]));
        EXPECT_FALSE(set.Remove(documents[removed]));
    }
    EXPECT_EQ(set[0], nullptr);
}

TEST_F(DocumentSet, AssignedHoldsItsOwnReferences)
{
    QORSysSetOfQORDocument copy;
    // A member from before the assignment. The assignment must release it, or the census at the
    // end would count 3 instead of 2.
    copy.Insert(Make("replaced"));
    {
        QORSysSetOfQORDocument original;
        original.Insert(Make("a"));
        original.Insert(Make("b"));
        copy = original;
        // Assigning a set to itself must leave its members in place. An assignment that released
        // them before copying would lose both.
        copy = std::as_const(copy);
    }
    QORSession::Delete_Session(kName);
    // The original set and the session are gone, so only the references held by copy keep "a" and
    // "b" in memory.
    EXPECT_EQ(census.Count(), 2u);
    EXPECT_EQ(copy[1]->StorageName(), "b");
}

TEST_F(OlderSession, ReadsEachFeatureOncePerObject)
{
    // This first question fixes the answer for the life of the object: setting the variable
    // afterwards changes nothing until close_Session ends that object and the next GetSession
    // makes one that reads it afresh.
    EXPECT_FALSE(GubTyxSession::GetSession()->isFeatureActive("QORTYXProxyTS"));
    setenv("QORTYXProxyTS", "", 1);
    EXPECT_FALSE(GubTyxSession::GetSession()->isFeatureActive("QORTYXProxyTS"));
    GubTyxSession::close_Session();

    GubTyxSession& older = *GubTyxSession::GetSession();
    static_assert(
        std::is_same_v<
            decltype(older.isFeatureActive(nullptr)),
            unsigned char> && std::is_same_v<decltype(older.BindSequenceBeforeLinkCreation()), unsigned char>);
    EXPECT_EQ(older.isFeatureActive("QORTYXProxyTS"), 1);
    EXPECT_EQ(older.isFeatureActive("TYX_COMPO_ACTIVE"), 1);
    // PATH is normally set in the environment, and it is still no feature: being an environment
    // variable is not enough for a name to count.
    EXPECT_EQ(older.isFeatureActive("PATH"), 0);
    EXPECT_EQ(older.isFeatureActive(nullptr), 0);
    EXPECT_EQ(older.BindSequenceBeforeLinkCreation(), 1);
    older.ToggleLinkCreationBehavior();
    EXPECT_EQ(older.BindSequenceBeforeLinkCreation(), 0);
}

TEST_F(OlderSession, CachesLookupsByFileNameUntilTheDocumentLeaves)
{
    using Lookup = GubTyxCacheDataSession::Lookup;
    setenv("TYX_RESOLUTION_LINK_CACHING", "", 1);
    QORDocument* document = Make("D:\\work\\Part1.T");
    const QORIDocId_var id = IdOf(document);
    QORUnicodeString url;
    EXPECT_EQ(GubTyxSession::GetSession()->GetServices()->GetURLIdentifier(document, url), S_OK);
    // The folder is cut off and one more ".T" follows the complete file name, so Part1.T turns
    // into Part1.T.T.
    EXPECT_EQ(url, "File://Part1.T.T");

    QORIDocEnvironment_var environment;
    QORIDocDescriptor_var descriptor;
    EXPECT_EQ(document->GetDocEnvironment(environment.Out()), S_OK);
    ASSERT_EQ(environment->RecoverDocDescriptor(id.Get(), descriptor.Out()), S_OK);

    GubTyxCacheDataSession& cache = *GubTyxSession::GetSession()->GetCacheDataSession();
    QORIDocDescriptor_var found;
    // The cache tells three cases apart: a document never looked up, one looked up in vain, and
    // one that was found. A later registration replaces an earlier one, so KnownMissing gives way
    // to Found.
    EXPECT_EQ(cache.RetrieveInCache(id.Get(), found.Out()), Lookup::Unknown);
    EXPECT_EQ(cache.RegisterInCache(id.Get(), Lookup::KnownMissing, nullptr), S_OK);
    EXPECT_EQ(cache.RetrieveInCache(id.Get(), found.Out()), Lookup::KnownMissing);
    EXPECT_EQ(cache.RegisterInCache(id.Get(), Lookup::Found, descriptor.Get()), S_OK);
    EXPECT_EQ(cache.RetrieveInCache(id.Get(), found.Out()), Lookup::Found);
    EXPECT_EQ(found, descriptor);

    // The id outlives the document through its own reference, so the cache can be asked again and
    // must have dropped the entry.
    document->remove();
    EXPECT_EQ(cache.RetrieveInCache(id.Get(), found.Out()), Lookup::Unknown);
}

TEST_F(OlderSession, KeepsOneRecordOfEachDocumentInTheZeroTransaction)
{
    QORDocument* document = Make("d");
    GubTyxTransactionMgr& manager = *GubTyxSession::GetSession()->GetTransactionMgr();
    // Transaction 0 does not exist until CreateZeroTransaction has run, so the same call fails
    // here and succeeds two lines below. The second addition of the document is refused.
    EXPECT_EQ(manager.AddDocumentToTransactionByIdentifier(0, document), E_FAIL);
    EXPECT_EQ(manager.CreateZeroTransaction(), S_OK);
    EXPECT_EQ(manager.AddDocumentToTransactionByIdentifier(0, document), S_OK);
    EXPECT_EQ(manager.AddDocumentToTransactionByIdentifier(0, document), E_FAIL);

    QORTyxDocumentTransaction* record = nullptr;
    EXPECT_EQ(manager.FindDocumentTransactionByIdentifierAndForDocument(1, document, record), E_FAIL);
    ASSERT_EQ(manager.FindDocumentTransactionByIdentifierAndForDocument(0, document, record), S_OK);

    std::int64_t time = 0;
    EXPECT_EQ(record->LastTimeModificationOfDocument(time), E_FAIL);
    // The clock is the process's: the tests after this one find it running.
    const varnholt::ScopeExit restore([] { varnholt::SetCurrentTime({}); });
    // Saves at 100 and again at 200. The record keeps the time of the first save, so 100 is
    // expected below; before any save it has no time and answers E_FAIL.
    for (const int now : {100, 200}) {
        varnholt::SetCurrentTime(QORTime(now));
        EXPECT_EQ(record->ContainerHasBeenSaved(nullptr), S_OK);
    }
    EXPECT_EQ(record->LastTimeModificationOfDocument(time), S_OK);
    EXPECT_EQ(time, 100);
}

}  // namespace

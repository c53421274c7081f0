/*
 * Checks the loader that tries the older-generation data of several representations and lists
 * those that cannot be read. Representations are first collected with AddComponentToCheck, then
 * RunCheck loads them, and GetIterator and Dump give the failures afterwards. RunCheck answers
 * S_OK when no load failed and S_FALSE when one did. The fixture supplies both sorts: NewHolder
 * makes a readable stored part, NewUnreadable a stream whose address yields no document.
 */
#include "support/RepositoryTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"
#include "varnholt/streams/older_generation/GubINZilCheckers.h"
#include "varnholt/streams/older_generation/QORTyxSdsInitialisationServicesForNORBI.h"

namespace varnholt::test {
namespace {

using Key = QORTyxLoadableDataUniqueKey;

class LoadingCheck : public RepositoryTest {
protected:
    /// A representation whose data is a saved part of the older generation.
    QORComponentId NewHolder(const char* alias)
    {
        // The alias also names the file, so two holders in one test need different aliases or they
        // would share it. The document is removed from the session before the import, which
        // therefore has to work from the file.
        QORDocument& older = NewDocument();
        QORHovUrl url;
        Require(QORHovUrlUtils::FromNativeFilePathToUrl(SaveAs(older, std::string(alias) + ".QORPart"), url),
                "FromNativeFilePathToUrl");
        Require(QORDocumentServices::Remove(older), "Remove");
        const QORComponentId holder = Keep(Product().CreateRepresentation(alias));
        Require(QORTyxSdsInitialisationServicesForNORBI().InitComponentFromUrl(
                    *holder.GetObjectInSession(), Key::AuthoringZYREXGubINZil(), "QORPart", url),
                "InitComponentFromUrl");
        return holder;
    }

    /// A representation whose older data is in a stream at that address.
    QORTyxComponentStreamsAccess NewUnreadable(const char* alias, const QORHovUrl& url)
    {
        const QORTyxComponentStreamsAccess access(Keep(Product().CreateRepresentation(alias)));
        // The access is initialised before the stream can be added to it. Adding the descriptor
        // directly works even when the address yields no document; the error appears only when the
        // stream is loaded.
        Require(access.InitForCreation({}, {}, nullptr), "InitForCreation");
        QORRef<QORTyxStreamDescriptorObjectImpl> added;
        Require(access.PrivAddStreamDescriptor({Key::AuthoringZYREXGubINZil(), "QORPart", url, 7, 7, {}}, added),
                "PrivAddStreamDescriptor");
        return access;
    }
};

TEST_F(LoadingCheck, LoadsEachRepresentationOnceAndLeavesItInItsMode)
{
    const QORComponentId first = NewHolder("first");
    const QORComponentId second = NewHolder("second");
    QORTyxGubINZilDataLoadingChecker checker;
    ASSERT_EQ(checker.AddComponentToCheck(first.GetObjectInSession()), S_OK);
    ASSERT_EQ(checker.AddComponentToCheck(second.GetObjectInSession()), S_OK);
    // A representation can be registered once; a second attempt is an error and does not lead to a
    // second load.
    EXPECT_EQ(checker.AddComponentToCheck(first.GetObjectInSession()), E_FAIL);
    EXPECT_EQ(checker.RunCheck(), S_OK);
    EXPECT_EQ(ModeOf(first), "AuthoringFullEdit_Mode");
    EXPECT_EQ(ModeOf(second), "AuthoringFullEdit_Mode");
    EXPECT_TRUE(checker.GetIterator().IsEmpty());
}

TEST_F(LoadingCheck, ListsAndDumpsTheRepresentationsThatFailToLoad)
{
    // A process of its own keeps the environment variable away from the other tests. Dump gets a
    // bare file name, and the file is then read from the folder that the variable names. One
    // failure makes two lines in it.
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("PESK_GWIN_OUT", m_folder.Path().c_str(), 1);
        const QORComponentId good = NewHolder("good");
        QORHovUrl junk;
        Require(QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile("junk.QORPart", "no document"), junk),
                "FromNativeFilePathToUrl");
        const QORTyxComponentStreamsAccess unreadable = NewUnreadable("unreadable", junk);

        QORTyxGubINZilDataLoadingChecker checker;
        ASSERT_EQ(checker.AddComponentToCheck(good.GetObjectInSession()), S_OK);
        ASSERT_EQ(checker.AddComponentToCheck(unreadable.GetRepRef()), S_OK);
        EXPECT_EQ(checker.RunCheck(), S_FALSE);
        EXPECT_EQ(ModeOf(good), "AuthoringFullEdit_Mode");
        EXPECT_EQ(ModeOf(unreadable.GetComponentId()), "PLM_Mode");

        std::vector<QORBaseUnknown*> failed;
        for (const auto& [repRef, error] : checker.GetIterator()) {
            // Collected as plain pointers to compare identity. The exact match afterwards also
            // proves that the readable representation is not listed.
            failed.push_back(repRef.Get());
            // Each entry carries the error of its load, not just the representation.
            EXPECT_TRUE(error);
        }
        EXPECT_THAT(failed, testing::ElementsAre(unreadable.GetRepRef()));

        ASSERT_EQ(checker.Dump("failures.txt"), S_OK);
        const std::string dump = ReadFile(m_folder.Path("failures.txt"));
        EXPECT_THAT(dump, testing::HasSubstr(
                              QORIxoDumpServices::ConvertExternalIDForDump(unreadable.GetComponentId()).ToStdString()));
        EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 2);
    });
}

TEST_F(LoadingCheck, ListsNoRepresentationThatTheSwitchRefuses)
{
    const QORComponentId good = NewHolder("good");
    // Loading this stream would fail, since its address has no content. It is still not listed,
    // because the switch is refused before a load is tried.
    const QORTyxComponentStreamsAccess busy = NewUnreadable("busy", QORHovUrl("vault", "", "no content"));
    QORTyxGubINZilDataLoadingChecker checker;
    ASSERT_EQ(checker.AddComponentToCheck(good.GetObjectInSession()), S_OK);
    ASSERT_EQ(checker.AddComponentToCheck(busy.GetRepRef()), S_OK);
    // A switch of its own is pending, so the check's switch is refused for it.
    const auto pending = QORMakeRef<QORTyxLoadingModeTransitionRequest>(QORTyxLoadingMode::Find("PLM_Mode"));
    busy.SetCurrentTransitionRequest(pending.Get());

    // S_OK therefore does not mean that every representation was loaded, only that no load failed.
    EXPECT_EQ(checker.RunCheck(), S_OK);
    EXPECT_TRUE(checker.GetIterator().IsEmpty());
    EXPECT_EQ(ModeOf(busy.GetComponentId()), "PLM_Mode");
    // Takes the pending switch back, which would otherwise stay set on the representation after
    // the test.
    busy.SetCurrentTransitionRequest(nullptr);
}

TEST_F(LoadingCheck, TakesOnlyDataOfTheOlderGeneration)
{
    const QORComponentId part = NewRepresentation("part");
    QORTyxGubINZilDataLoadingChecker checker;
    // Data of the current generation is passed over with S_FALSE, not treated as an error, and a
    // check with nothing registered succeeds.
    EXPECT_EQ(checker.AddComponentToCheck(part.GetObjectInSession()), S_FALSE);
    EXPECT_EQ(checker.RunCheck(), S_OK);
}

}  // namespace
}  // namespace varnholt::test

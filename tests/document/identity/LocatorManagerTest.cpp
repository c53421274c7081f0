/*
 * Checks how a document that an assembly points to is found again after files have moved, and how
 * the ordered list of locators that does this is stored, changed, reset and locked. The order is a
 * text setting of "name:flag;" entries, and the manager is one object for the process. Code that
 * writes the setting directly therefore also deletes the manager, and the next call to Manager()
 * works from the new text. Most tests lay files in the temporary folder, call Retrieve() and look
 * at which path comes back, or read the list that an editor is offered.
 */
#include "support/DocIds.h"
#include "support/SessionTest.h"
#include "varnholt/document/files/QORFileDocEnv.h"
#include "varnholt/document/files/SearchOrder.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocLocatorManager.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/identity/QORITyxDocLocatorsSettingAtt.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/settings/QORSysSettingController.h"

#include <cstdlib>

using namespace varnholt;
using namespace varnholt::test;
using testing::ElementsAre;

class Locators : public SessionTest {
protected:
    // The settings are the process's: each test starts from none, and leaves none behind.
    void SetUp() override
    {
        // Cleared before the session starts, so that nothing in its start meets an order left by
        // another test.
        ForgetSettings();
        SessionTest::SetUp();
    }
    void TearDown() override
    {
        // The session ends first, so that whatever it writes or makes while ending is cleared as
        // well.
        SessionTest::TearDown();
        ForgetSettings();
    }
    static void ForgetSettings()
    {
        // Clearing the text is not enough, since a manager already made could go on with the order
        // it has.
        QORSettingRepository::GetRepository(kLinkSettings)->Clear();
        QORDocLocatorManager::DeleteDocLocatorManager();
    }

    static QORDocLocatorManager& Manager() { return *QORDocLocatorManager::GetDocLocatorManager(); }

    static void SetOrder(const char* text)
    {
        QORSettingRepository::GetRepository(kLinkSettings)->WriteSetting(kDocLocatorsSetting, QORString(text));
        QORDocLocatorManager::DeleteDocLocatorManager();
    }

    void SetSearchFolder(const char* folder) const
    {
        // The first directory does not exist, so the search also has to get past a missing one.
        const QORListValQORUnicodeString folders{m_folder.Path("missing"), m_folder.Path(folder)};
        ASSERT_EQ(QORPutSearchOrderDirectories(&folders), S_OK);
    }

    /// Where old/parts/p.QORPart is found for an assembly that has moved from old/ to new/; empty when it is not.
    std::string Retrieve() const
    {
        // The pointing document carries both its former path and its present identity. From
        // old/asm.QORProduct to old/parts/p.QORPart the way is parts/p.QORPart, which taken from
        // new/ gives new/parts/p.QORPart.
        const auto pointing = QORMakeRef<QORDocIdPointingDoc>(m_folder.Path("old/asm.QORProduct"),
                                                              MakeDocId(m_folder.Path("new/asm.QORProduct")).Get());
        QORRef<QORIDocDescriptor> descriptor;
        const HRESULT result = Manager().Retrieve(MakeDocId(m_folder.Path("old/parts/p.QORPart")).Get(),
                                                  &descriptor.Out(), pointing.Get());
        // The result and the descriptor have to agree: S_OK comes with a descriptor, E_FAIL
        // without one.
        EXPECT_EQ(result, descriptor ? S_OK : E_FAIL);
        QORUnicodeString path;
        if (descriptor) {
            EXPECT_EQ(QORIDocDescExits_var(descriptor)->GetFilePath(path), S_OK);
        }
        return path.ToStdString();
    }

    /// "name:flag" of each locator that an editor is offered.
    static std::vector<std::string> Offered()
    {
        QORListValQORBaseUnknown_var locators;
        QORRawCollint active;
        EXPECT_EQ(Manager().GetResolutionLocators(locators, active), S_OK);
        std::vector<std::string> entries;
        // Both lists count from 1, and the flag at a position belongs to the locator at that
        // position.
        for (int i = 1; i <= locators.Size(); ++i)
            entries.push_back(LateTypeOf(*locators[i]) + (":" + std::to_string(active[i])));
        return entries;
    }
};

TEST_F(Locators, AreTriedInTheDefaultOrder)
{
    SetSearchFolder("library");
    EXPECT_EQ(Retrieve(), "");
    // From the last resort to the first choice.
    for (const char* place : {"library/p.QORPart", "new/parts/p.QORPart", "new/p.QORPart", "old/parts/p.QORPart"}) {
        // Files written earlier stay in place, so each new path returned has won over all the
        // places before it.
        const std::string path = m_folder.WriteFile(place, "");
        EXPECT_EQ(Retrieve(), path);
    }
}

TEST_F(Locators, TheUsersEntriesComeFirstAndTheDefaultsFollow)
{
    EXPECT_EQ(QORDocLocatorManager::ReadSetting(), QORDocLocatorManager::GetDefaultLocator());

    // One entry has an unknown name and one a flag that is no number. Both stay in the text as
    // written, but the unknown one is not offered to an editor, and the "x" reads as 0.
    SetOrder("Unknown:1;File_SearchOrder:x;File_RelativeDir:1");
    EXPECT_TRUE(
        QORDocLocatorManager::ReadSetting().StartsWith("Unknown:1;File_SearchOrder:x;File_RelativeDir:1;File_"
                                                       "FeatCatalog:1;File_StorageName:1;File_CurrentDir:1;File_St"));
    EXPECT_THAT(Offered(), ElementsAre("File_SearchOrder:0", "File_RelativeDir:1", "File_StorageName:1",
                                       "File_CurrentDir:1", "File_Startup:1"));
    // Starts at 1, so that the 0 expected below must have been written by the call.
    unsigned char active = 1;
    EXPECT_EQ(QORIsDocLocatorActive("File_SearchOrder", active), S_OK);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(QORIsDocLocatorActive("File_StorageName", active), S_OK);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(QORIsDocLocatorActive("Other", active), E_FAIL);
    static_assert(std::is_same_v<decltype(std::declval<QORDocLocatorManager&>().IsConfigurable(1)), int>);
}

TEST_F(Locators, OneThatIsSwitchedOffStaysOffAfterARestart)
{
    SetSearchFolder("library");
    const std::string path = m_folder.WriteFile("library/p.QORPart", "");
    ASSERT_EQ(Retrieve(), path);

    // The vector counts from 0 while locators are numbered from 1, so entry 3 is locator 4. The
    // lists below put 4 first, and the 0 at the same position in the second list switches it off.
    // The 9 is refused because only five locators are offered.
    ASSERT_EQ(Offered()[3], "File_SearchOrder:1");
    EXPECT_EQ(Manager().SetUserSettingsValue({4, 1, 2, 3, 9}, {0, 1, 1, 1, 1}), E_INVALIDARG);
    EXPECT_EQ(Manager().SetUserSettingsValue({4, 1, 2, 3, 5}, {0, 1, 1, 1, 1}), S_OK);
    EXPECT_EQ(Manager().CommitModification(), S_OK);
    EXPECT_EQ(Manager().ChangeLocators({1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}), S_OK);  // never saved

    RestartSession();
    QORSettingRepository::SetFolders({});
    // The file still lies in library/, but the locator that found it is now off. The uncommitted
    // change that switched everything on has gone with the restart.
    EXPECT_EQ(Retrieve(), "");
    EXPECT_EQ(Offered()[0], "File_SearchOrder:0");
}

TEST_F(Locators, ResetGoesBackToTheDefaultsAndKeepsUnknownEntriesLast)
{
    SetSearchFolder("library");
    SetOrder("X:0;File_Startup:0;");
    EXPECT_EQ(Manager().ResetUserSettingsValue(), S_OK);
    // File_Startup:0 is a known name and returns to its default, while X:0 is unknown and is kept
    // behind the defaults. The search order is emptied by the same call, and a second reset finds
    // nothing to do and returns S_FALSE.
    EXPECT_EQ(QORDocLocatorManager::ReadSetting(), QORString(QORDocLocatorManager::GetDefaultLocator()) + "X:0;");
    QORListValQORString folders;
    EXPECT_FALSE(GetSearchOrder(folders));
    EXPECT_EQ(Manager().ResetUserSettingsValue(), S_FALSE);
}

TEST_F(Locators, ALockedOrderCannotBeChanged)
{
    QORHandle<QORITyxDocLocatorsSettingAtt> controller;
    ASSERT_EQ(QORInstantiateComponent("QORTyxDocLocatorsSettingCtrl", controller), S_OK);
    QORSettingInfo info;
    ASSERT_EQ(controller->GetDocLocatorsInfo(&info), S_OK);
    // The lock function in the info and SetDocLocatorsLock work on the same lock: what the first
    // sets, the second releases.
    EXPECT_EQ(info.lockFunction(true), S_OK);
    EXPECT_EQ(controller->SetDocLocators("A:1;"), E_FAIL);
    EXPECT_EQ(controller->SetDocLocatorsLock(false), S_OK);
    EXPECT_EQ(controller->SetDocLocators("A:1;"), S_OK);
}

TEST_F(Locators, TheCacheRemembersWhatTheSearchOrderMissedUntilTheIdentifierChanges)
{
    // Set before the restart, so that the session that starts next finds it.
    setenv("TYX_RESOLUTION_LINK_CACHING", "1", 1);
    RestartSession();
    SetSearchFolder("library");
    EXPECT_EQ(QORTyxServicesForNORBI::ForceActivationOfFileLocators(), S_OK);
    EXPECT_EQ(QORTyxServicesForNORBI::ForceActivationOfFileLocators(), S_FALSE);

    EXPECT_EQ(Retrieve(), "");
    const std::string path = m_folder.WriteFile("library/p.QORPart", "");
    // The file exists by now, yet the remembered miss still answers.
    EXPECT_EQ(Retrieve(), "");

    EXPECT_EQ(
        QORSysDynamicCast<QORDocId>(MakeDocId(m_folder.Path("old/parts/p.QORPart")).Get())->SetIdentifier("other"),
        S_OK);
    EXPECT_EQ(Retrieve(), path);
}

#include "support/platform/FreshProcess.h"
#include "support/platform/ScopedSwitches.h"
#include "varnholt/base/settings/QOREditabilityManager.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/base/settings/QORTyxSessionCapability.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/settings/QORSettingRepository.h"

#include <gtest/gtest.h>
#include <type_traits>

namespace {

using varnholt::test::ScopedVariable;

TEST(Variables, ReadEachVariableInItsOwnWayAndOnlyOnce)
{
    const struct {
        const char* variable;
        const char* value;
        unsigned char (*query)();
        unsigned char expected;
    } cases[] = {
        {"NO_TYX_OUTLINER", "256", QORTyxVariables::OutlinersActivated, 1},
        {"NO_TYX_DownwardCompatibility", "0", QORTyxVariables::DownwardCompatibilityActivated, 0},
        {"TYX_NO_CheckFileNameAtAddSD", "0", QORTyxVariables::CheckFileNameAtAddSD, 1},
        {"TYX_FORCE_VISU_IN_UV", "0", QORTyxVariables::ForceVisuInUV, 1},
        {"TYX_UDL_Plinth", "0", QORTyxVariables::ManageUDLFormat, 0},
        {"NO_TYX_COLLABORATIVE_ACCESS", "", QORTyxVariables::CollaborativeAccess, 0},
        {"TYX_COLLABORATIVE_UVR_VISU", "1", QORTyxVariables::CollaborativeUVRVisu, 0},
        {"TeskLevel", "1", QORTyxVariables::PLMSelectiveLoading, 0},
    };
    for (const auto& row : cases) {
        {
            const ScopedVariable set(row.variable, row.value);
            EXPECT_EQ(row.query(), row.expected) << row.variable;
        }
        EXPECT_EQ(row.query(), row.expected) << row.variable;
    }
}

TEST(Variables, CanBeForcedThroughTheirExportedInteger)
{
    TYX_GubINZilFullAccess = 0;
    EXPECT_FALSE(QORTyxVariables::GubINZilFullAccess());
    TYX_GubINZilFullAccess = -1;
    EXPECT_TRUE(QORTyxVariables::GubINZilFullAccess());
}

TEST(Variables, SetTheExportedIntegersWhenTheLibraryIsLoaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child is a fresh run of this program
    const auto digits = [] { return 100 * ActivePartialLoad + 10 * ActivePreview + QORGlobalUndo; };
    const bool isChild = getenv("QORGlobalUndo") != nullptr;
    ASSERT_TRUE(isChild || digits() == 110);

    for (const char* variable : {"QORGlobalLoad", "DESACTIVE_PREVIEW", "QORGlobalUndo"})
        setenv(variable, "0", 1);
    EXPECT_EXIT(_exit(digits()), testing::ExitedWithCode(1), "");
}

TEST(LinkSwitches, FollowTheSwitchesThatTheyDependOn)
{
    using Toolbox = QORTyxLinkToolbox;
    QORPLMIdentificationAccessToolbox::OverrideActivation("PLO_Absorption", false);
    QORPLMIdentificationAccessToolbox::OverrideActivation("NewRetrieveAll3", false);
    setenv("PLMCoreOOD_InVRIM", "2", 1);

    // A switch answers a number, 1 when it is on.
    static_assert(std::is_same_v<decltype(Toolbox::IsActivated(Toolbox::BindV2)), unsigned char>);
    static_assert(std::is_same_v<decltype(Toolbox::IsActivated(Toolbox::NewRetrieveAll3)), unsigned char>);
    EXPECT_EQ(Toolbox::IsActivated(Toolbox::PLO_Absorption_Unicity), 0);
    EXPECT_EQ(Toolbox::IsActivated(Toolbox::NewRetrieveAll3), 1);
    EXPECT_EQ(Toolbox::IsActivated(Toolbox::BindV2), 1);
    EXPECT_EQ(Toolbox::IsActivated(Toolbox::PLMCoreOOD_InVRIM), 0);
}

TEST(LinkSwitches, AnswerEachOverrideMadeAfterTheirFirstQuestion)
{
    using Toolbox = QORTyxLinkToolbox;
    const unsigned char first = Toolbox::IsActivated(Toolbox::Bind_Cache_Activated);
    for (const bool on : {first == 0, first != 0}) {
        QORPLMIdentificationAccessToolbox::OverrideActivation("Bind_Cache_Activated", on);
        EXPECT_EQ(Toolbox::IsActivated(Toolbox::Bind_Cache_Activated), on ? 1 : 0);
        EXPECT_EQ(QORPLMIdentificationAccessToolbox::_IsActivated(Toolbox::Bind_Cache_Activated,
                                                                  QORPLMIdentificationAccessToolbox::kLinkSwitches),
                  on);
    }
}

TEST(LinkSwitches, AnswerAsTheirTableWhenItIsDeclaredAgain)
{
    using Toolbox = QORTyxLinkToolbox;
    using Registry = QORPLMIdentificationAccessToolbox;
    Registry::OverrideActivation("Bind_Cache_Activated", true);
    ASSERT_EQ(Toolbox::IsActivated(Toolbox::Bind_Cache_Activated), 1);

    // Declared again, shorter and then longer, the table answers for every switch as it now stands.
    for (const int count : {1, Toolbox::Bind_Cache_Activated + 40}) {
        Registry::InitOther(count, Registry::kLinkSwitches);
        EXPECT_EQ(Toolbox::IsActivated(Toolbox::Bind_Cache_Activated), 0) << count;
        if (Toolbox::Bind_Cache_Activated < count) {
            Registry::AddActivationStatus(Toolbox::Bind_Cache_Activated, false, "Bind_Cache_Activated",
                                          Registry::kLinkSwitches);
            EXPECT_EQ(Toolbox::IsActivated(Toolbox::Bind_Cache_Activated), 1) << "the override holds";
        }
    }
}

TEST(Capabilities, StartFromTheSettingsAndAreSavedThere)
{
    QORSettingRepository& settings = *QORSettingRepository::GetRepository("TYXCapabilities");
    unsigned char on = 0;
    int value = 0;
    EXPECT_EQ(QORTyxSessionCapability::GetCapability(tyx_cst().TYX_Outliner, value), E_FAIL);
    EXPECT_EQ(QORTyxSessionCapability::GetCapability(tyx_cst().TYX_AccessMode, on), S_FALSE);
    EXPECT_EQ(on, 1);

    EXPECT_EQ(QORTyxSessionCapability::SetCapability("Other", 1), E_FAIL);
    EXPECT_EQ(QORTyxSessionCapability::SetCapability(tyx_cst().TYX_Outliner, 7), S_OK);
    QORSettingRepository::SetFolders({});  // reads the files again
    settings.ReadSetting("TYX_Outliner", value);
    EXPECT_EQ(value, 7);

    EXPECT_EQ(QORTyxSessionCapability::SetCapability(tyx_cst().TYX_Outliner, static_cast<unsigned char>(2)), S_OK);
    EXPECT_EQ(QORTyxSessionCapability::GetCapability(tyx_cst().TYX_Outliner, value), S_OK);
    EXPECT_EQ(value, 1) << "an octet stands for on or off";
}

TEST(Editability, AnActivatedModeHoldsUntilItIsDeactivated)
{
    using Configuration = QOREditabilityManager::Configuration;
    QORSettingRepository::GetRepository("Editability")->WriteSetting("EditabilityConfiguration", 7);
    QOREditabilityManager& manager = QOREditabilityManager::Get();
    EXPECT_EQ(QOREditabilityManager::GetParameters().configuration, Configuration{1});
    EXPECT_EQ(manager.DeactivateEditabilityMode(), E_FAIL);
    EXPECT_EQ(manager.ActivateEditabilityMode(Configuration{9}), E_INVALIDARG);

    ASSERT_EQ(manager.ActivateEditabilityMode(Configuration{6}), S_OK);
    EXPECT_EQ(static_cast<int>(QOREditabilityManager::GetParameters().defaultStatus), 3);
    ASSERT_EQ(manager.DeactivateEditabilityMode(), S_OK);
    EXPECT_EQ(QOREditabilityManager::GetParameters().configuration, Configuration{1});
}

TEST(Editability, ADeactivationThatCannotPutTheFormerModeBackFailsAndKeepsTheModeActive)
{
    using Configuration = QOREditabilityManager::Configuration;
    QOREditabilityManager& manager = QOREditabilityManager::Get();
    ASSERT_EQ(manager.ActivateEditabilityMode(Configuration{6}), S_OK);
    ASSERT_EQ(manager.ActivateEditabilityMode(Configuration{5}), S_OK);

    QORSettingRepository::SetAvailable("EditabilitySessionOptions", false);
    EXPECT_EQ(manager.DeactivateEditabilityMode(), E_FAIL);
    EXPECT_EQ(QOREditabilityManager::GetParameters().configuration, Configuration{5});

    QORSettingRepository::SetAvailable("EditabilitySessionOptions", true);
    EXPECT_EQ(manager.DeactivateEditabilityMode(), S_OK);
    EXPECT_EQ(QOREditabilityManager::GetParameters().configuration, Configuration{6});
}

TEST(Editability, ASwitchHoldsFromTheNextStartUnlessTheSettingIsLocked)
{
    using Configuration = QOREditabilityManager::Configuration;
    EXPECT_EQ(QOREditabilityManager::Get().SwitchEditabilityConfiguration(Configuration{1}), S_FALSE);
    EXPECT_EQ(QOREditabilityManager::Get().SwitchEditabilityConfiguration(Configuration{5}), S_OK);
    EXPECT_EQ(QOREditabilityManager::GetParameters().configuration, Configuration{1});
    char locked = 2;
    EXPECT_EQ(QOREditabilityManager::Get().GetLock(locked), S_OK);
    EXPECT_EQ(locked, 0);
    ASSERT_EQ(QOREditabilityManager::Get().Lock(), S_OK);
    EXPECT_EQ(QOREditabilityManager::Get().GetLock(locked), S_OK);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(QOREditabilityManager::Get().SwitchEditabilityConfiguration(Configuration{2}), E_FAIL);

    QOREditabilityManager::DeleteEditabilityManager();
    EXPECT_EQ(QOREditabilityManager::GetParameters().configuration, Configuration{5});
}

// The service is found once per process: without the modeler's, the stand-by takes its place for good.
TEST(SaveBack, IsOffWithoutAComponent)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORTyxGetDwcProperty()->SetActive(true);
        QORUnicodeString target = "stale";
        EXPECT_EQ(QORTyxIsQORBack(target), QORSaveBack::Off);
        EXPECT_EQ(target, "");
    });
}

TEST(SaveBack, ClassifiesTheTargetRelease)
{
    varnholt::host::StartModeler();
    QORTyxGetDwcProperty()->SetActive(true);
    for (const auto& [target, answer, version, release] : {
             std::tuple("", QORSaveBack::OlderGeneration, 0, 0),
             std::tuple("ZYREXV5R21", QORSaveBack::OlderGeneration, 5, 21),
             std::tuple("ZYREXV6R417", QORSaveBack::OtherRelease, 6, 417),
             std::tuple("ZYREXGubR25", QORSaveBack::OtherRelease, 0, 0),
         }) {
        EXPECT_EQ(QORTyxGetDwcProperty()->SetTargetRelease(target), S_OK);
        std::pair read(-1, -1);
        EXPECT_EQ(QORTyxIsQORBack(read.first, read.second), answer) << target;
        EXPECT_EQ(read, std::pair(version, release)) << target;
    }
}

}  // namespace

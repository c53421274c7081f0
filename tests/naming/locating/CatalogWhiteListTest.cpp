#include "varnholt/naming/locating/CatalogWhiteList.h"

#include "support/platform/FreshProcess.h"
#include "varnholt/platform/settings/QORSettingRepository.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::Pair;

// The library remembers the first map that it fills for the life of the process, so each test fills its own in a fresh
// one.
TEST(CatalogWhiteList, KeepsOnlyCatalogsWithKnownFiltersInItsFirstMap)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORCatalogWhiteList list;
        QORCatalogWhiteList other;
        QORUnicodeString dumped;
        EXPECT_EQ(QORZerkReadCatalogWhiteListSettings(nullptr), E_POINTER);
        EXPECT_EQ(QORZerkReadCatalogWhiteListSettings(&list), S_FALSE);
        EXPECT_EQ(QORZerkReadCatalogWhiteListSettings(&other), E_INVALIDARG);
        EXPECT_EQ(QORDbgDumpCatalogSettingsAsJSON(dumped), E_FAIL);

        const char* json =
            R"({"a.qorfct":"Jorvel_Filter",".QORfct":"Jorvel_Filter","b.QORfct":"Odd","c.txt":"Jorvel_Filter"})";
        ASSERT_EQ(QORDbgCreateCatalogSettingsFromJSON(json), S_OK);
        QORSettingRepository::SetFolders({});  // reads the saved file
        EXPECT_EQ(QORZerkReadCatalogWhiteListSettings(nullptr), S_OK);
        EXPECT_THAT(list, ElementsAre(Pair("a.qorfct", "Jorvel_Filter")));
        EXPECT_EQ(QORDbgDumpCatalogSettingsAsJSON(dumped), S_OK);
        EXPECT_EQ(dumped, json);
    });
}

TEST(CatalogWhiteList, AnArrayDropsTheFormerFilters)
{
    EXPECT_IN_A_FRESH_PROCESS({
        ASSERT_EQ(QORDbgCreateCatalogSettingsFromJSON(R"({"a.QORfct":"Jorvel_Filter","b.QORfct":["Jorvel_Filter"]})"),
                  S_OK);
        ASSERT_EQ(QORDbgCreateCatalogSettingsFromJSON(R"(["c.QORfct"])"), S_OK);
        QORCatalogWhiteList list;
        EXPECT_EQ(QORZerkReadCatalogWhiteListSettings(&list), S_OK);
        EXPECT_THAT(list, ElementsAre(Pair("c.QORfct", "Standard_Filter")));
    });
}

TEST(CatalogWhiteList, RefusesWhatIsNoList)
{
    EXPECT_IN_A_FRESH_PROCESS({
        for (const char* json : {"null", R"([{}])", R"({"a.QORfct":["x","y"]})"})
            EXPECT_EQ(QORDbgCreateCatalogSettingsFromJSON(json), E_FAIL) << json;
        EXPECT_TRUE(FAILED(QORDbgCreateCatalogSettingsFromJSON("[")));
        EXPECT_EQ(QORDbgCreateCatalogSettingsFromJSON("[]"), E_INVALIDARG);

        QORSettingRepository::GetRepository("Spekhold")
            ->WriteSetting("FilterLevelArray", QORUnicodeString("Jorvel_Filter"));
        QORCatalogWhiteList list;
        EXPECT_EQ(QORZerkReadCatalogWhiteListSettings(&list), E_UNEXPECTED);
    });
}

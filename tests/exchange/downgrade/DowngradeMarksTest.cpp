#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/exchange/downgrade/QORTyxDownwardContext.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

namespace varnholt::test {
namespace {

using Services = QORTyxComponentDownwardServices;
using Marks = QORTyxPrivateComponentDnwdServices;
using Context = QORTyxDownwardContext;
using Mode = QORTyxDowngradeMode;
using enum DowngradedUsing::CheckList;

/// The marks of a downgrade to the older generation, as "check|release|mode", or "none".
std::string ZilToGubMarks(QORDocument& document, HRESULT expected = S_OK)
{
    std::uint8_t marked = 7;  // the answer is the octet 1 or 0, whatever was there
    QORUnicodeString check;
    QORUnicodeString release;
    QORUnicodeString mode;
    const HRESULT result = Services::IsDocumentMarkedAsZilToGubDowngraded(document, marked, check, release, mode);
    EXPECT_TRUE(marked == 0 || marked == 1) << int(marked);
    EXPECT_EQ(result, marked ? expected : S_FALSE);
    if (!marked) {
        EXPECT_TRUE(check.IsEmpty() && release.IsEmpty() && mode.IsEmpty());
        return "none";
    }
    return (check + "|" + release + "|" + mode).ToStdString();
}

std::string ZilToZilMarks(QORDocument& document)
{
    QORUnicodeString minimal;
    QORUnicodeString origin;
    if (!Services::IsDocumentMarkedAsZilToZilDowngraded(document, minimal, origin))
        return minimal.IsEmpty() && origin.IsEmpty() ? "none" : "texts left";
    return (origin + "|" + minimal).ToStdString();
}

QORIProperty& SummaryOf(QORDocument& document)
{
    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, false);
    Require(summary ? S_OK : E_POINTER, "RetrieveQORSummaryInformation");
    return *summary;
}

using DowngradeMarks = SessionTest;

TEST_F(DowngradeMarks, ReleaseTextsAreReadWithTheirLimits)
{
    struct Case {
        const char* text;
        HRESULT result;
        int version;
        int release;
    };
    const Case cases[] = {
        {"ZYREXV5R21", S_OK, 5, 21},        {"ZYREXV6R417", S_OK, 6, 417},
        {"ZYREXV5R120", E_FAIL, 5, 120},    {"ZYREXV6R100", E_FAIL, 6, 100},
        {"ZYREXV5R0", E_FAIL, 5, 0},        {"ZYREXV7R21", E_INVALIDARG, 7, 0},
        {"ZYREXVxR21", E_INVALIDARG, 0, 0}, {"ZYREXW5R21", E_INVALIDARG, 0, 0},
        {"ZYREXV5R", E_INVALIDARG, 5, 0},   {"ZYREXV5R2x", E_INVALIDARG, 5, 0},
        {"ZYREXV5", E_INVALIDARG, 5, 0},    {"ZYREXV5R99999999999", E_INVALIDARG, 5, 0},
        {"ZYREXV5-21", S_OK, 5, 21},  // the letter between the numbers is not read
        {"", E_INVALIDARG, 0, 0},
    };
    for (const Case& row : cases) {
        int version = -1;
        int release = -1;
        EXPECT_EQ(Services::GetVersionReleaseFromString(row.text, version, release), row.result) << row.text;
        EXPECT_EQ(version, row.version) << row.text;
        EXPECT_EQ(release, row.release) << row.text;
    }
    EXPECT_EQ(Services::VersionReleaseToString(5, 21), "ZYREXV5R21");
    EXPECT_EQ(Services::VersionReleaseToString(6, 417), "ZYREXV6R417");
}

TEST_F(DowngradeMarks, AZilToGubMarkKeepsOrSetsTheMode)
{
    QORDocument& document = NewDocument();
    SummaryOf(document).define_property("IterationChecker", CORBAAny(QORUnicodeString("7")));
    EXPECT_EQ(ZilToGubMarks(document), "none");

    EXPECT_EQ(Marks::MarkDocAsZilToGubDowngraded(&document, CatalogCheck, Mode::Unchanged, "ZYREXV5R21"), E_FAIL);
    EXPECT_EQ(ZilToGubMarks(document), "none");
    EXPECT_TRUE(SummaryOf(document).is_property_defined("IterationChecker"));

    EXPECT_EQ(Marks::MarkDocAsZilToGubDowngraded(&document, NoCheck, Mode::AsResult, "ZYREXV5R21"), S_OK);
    EXPECT_EQ(ZilToGubMarks(document), "NoCheck|ZYREXV5R21|asResult");
    EXPECT_FALSE(SummaryOf(document).is_property_defined("IterationChecker"));

    EXPECT_EQ(Marks::MarkDocAsZilToGubDowngraded(&document, CatalogCheck, Mode::Unchanged, "ZYREXV5R22"), S_OK);
    EXPECT_EQ(ZilToGubMarks(document), "CatalogCheck|ZYREXV5R22|asResult");
    EXPECT_EQ(Marks::MarkDocAsZilToGubDowngraded(nullptr, NoCheck, Mode::AsSpec, "ZYREXV5R21"), E_UNEXPECTED);
}

TEST_F(DowngradeMarks, AMarkThatIsNoTextIsIncomplete)
{
    QORDocument& document = NewDocument();
    ASSERT_EQ(Marks::MarkDocAsZilToGubDowngraded(&document, NoCheck, Mode::AsSpec, "ZYREXV5R21"), S_OK);
    SummaryOf(document).define_property("ZilToGubDowngradMode", CORBAAny(1));
    EXPECT_EQ(ZilToGubMarks(document, S_FALSE), "NoCheck|ZYREXV5R21|");
}

TEST_F(DowngradeMarks, AZilToZilMarkNeedsBothTextsAndCanBeCleared)
{
    QORDocument& document = NewDocument();
    EXPECT_EQ(ZilToZilMarks(document), "none");
    ASSERT_EQ(Marks::MarkDocAsZilToZilDowngraded(&document, "ZYREXV6R417", "ZYREXV6R415"), S_OK);
    EXPECT_EQ(ZilToZilMarks(document), "ZYREXV6R417|ZYREXV6R415");

    ASSERT_EQ(Marks::MarkDocAsZilToZilDowngraded(&document, "ZYREXV6R417", ""), S_OK);
    EXPECT_EQ(ZilToZilMarks(document), "texts left");  // an empty minimal release is no mark

    {
        LogCapture log;
        SummaryOf(document).define_property("DownwardOriginLevel", CORBAAny(417));
        SummaryOf(document).define_property("MinimalVersionToRead", CORBAAny(QORUnicodeString("ZYREXV6R415")));
        EXPECT_EQ(ZilToZilMarks(document), "texts left");
        EXPECT_TRUE(log.Contains("Something else than a string stored QORSummaryInformation-DownwardOriginLevel"));
    }

    EXPECT_EQ(Marks::ClearZilToZilDowngradedFlag(&document), S_OK);
    EXPECT_EQ(ZilToZilMarks(document), "none");
    EXPECT_EQ(Marks::ClearZilToZilDowngradedFlag(nullptr), E_FAIL);
    EXPECT_EQ(Marks::MarkDocAsZilToZilDowngraded(nullptr, "a", "b"), E_FAIL);
}

/// The running Zil-to-Gub downgrade as "mode release", or "none".
std::string RunningZilToGub()
{
    Mode mode = Mode::Unchanged;
    QORUnicodeString release;
    if (!Context::isZilToGubDownwardRunning(mode, release))
        return "none";
    return std::to_string(static_cast<int>(mode)) + " " + release.ToStdString();
}

TEST_F(DowngradeMarks, TheNewestLiveHandlerOfEachKindIsCurrent)
{
    EXPECT_EQ(RunningZilToGub(), "none");
    auto outer = Context::CreateZilToGubRunningHandler(Mode::AsSpec, "ZYREXV5R21");
    {
        const auto inner = Context::CreateZilToGubRunningHandler(Mode::AsResult, "ZYREXV5R22");
        EXPECT_EQ(RunningZilToGub(), "1 ZYREXV5R22");
        const auto inheriting = Context::CreateZilToGubRunningHandler(Mode::Unchanged, "ZYREXV5R23");
        EXPECT_EQ(RunningZilToGub(), "1 ZYREXV5R23");
    }
    EXPECT_EQ(RunningZilToGub(), "0 ZYREXV5R21");  // the outer downgrade still runs

    auto later = Context::CreateZilToGubRunningHandler(Mode::AsResult, "ZYREXV5R24");
    outer = nullptr;
    EXPECT_EQ(RunningZilToGub(), "1 ZYREXV5R24");
    later = nullptr;
    EXPECT_EQ(RunningZilToGub(), "none");

    {
        LogCapture log;
        const auto orphan = Context::CreateZilToGubRunningHandler(Mode::Unchanged, "ZYREXV5R25");
        EXPECT_TRUE(log.Contains("ZilToGubDownwardRunningHandler : no mode defined"));
    }

    QORUnicodeString origin;
    QORUnicodeString minimal;
    EXPECT_FALSE(Context::isZilToZilDownwardRunning(origin, minimal));
    {
        const auto zilToZil = Context::CreateZilToZilRunningHandler("ZYREXV6R417", "ZYREXV6R415");
        EXPECT_EQ(RunningZilToGub(), "none");
        ASSERT_TRUE(Context::isZilToZilDownwardRunning(origin, minimal));
        EXPECT_EQ(origin + " " + minimal, "ZYREXV6R417 ZYREXV6R415");
    }
    EXPECT_FALSE(Context::isZilToZilDownwardRunning(origin, minimal));
}

TEST_F(DowngradeMarks, DocumentsMadeWhileADowngradeRunsAreMarkedForIt)
{
    const auto outer = Context::CreateZilToGubRunningHandler(Mode::AsResult, "ZYREXV5R21");
    {
        const auto inner = Context::CreateZilToGubRunningHandler(Mode::AsSpec, "ZYREXV5R22");
    }
    EXPECT_EQ(ZilToGubMarks(NewDocument()), "NoCheck|ZYREXV5R21|asResult");
}

TEST_F(DowngradeMarks, ALevelOfTheNewerGenerationIsMarkedOnNewDocuments)
{
    const auto running = Context::CreateZilToZilRunningHandler("ZYREXV6R417", "ZYREXV6R415");
    QORDocument& document = NewDocument();
    EXPECT_EQ(ZilToZilMarks(document), "ZYREXV6R417|ZYREXV6R415");
    EXPECT_EQ(ZilToGubMarks(document), "none");
}

TEST_F(DowngradeMarks, TheSessionDownwardModeNeedsSavingBack)
{
    using Action = DowngradeRunning::Action;
    ASSERT_EQ(QORTyxSessionPrivateData::GetRef().SetDowngradeAction(Action::ToShape), S_OK);
    Action mode = Action::ToPart;
    EXPECT_EQ(Services::GetSessionDownwardMode(mode), S_OK);
    EXPECT_EQ(mode, Action::None);

    QORTyxGetDwcProperty()->SetActive(true);
    EXPECT_EQ(Services::GetSessionDownwardMode(mode), S_OK);
    EXPECT_EQ(mode, Action::ToShape);
    QORTyxGetDwcProperty()->SetActive(false);
}

}  // namespace
}  // namespace varnholt::test

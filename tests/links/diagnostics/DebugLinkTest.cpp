/*
 * Checks how the trace options in TYX_LINKS_DEBUG are parsed, which trace files they fill, and
 * what text the dumper makes of symbols and solvers. The first two tests hand option strings
 * straight to the parser and need no session. The others use the fixture, whose Start puts the
 * options into the environment and only then starts the session, so it has to come before whatever
 * is to be traced. Trace then reads the files back from the test's folder. The two leak tests
 * instead let the end of the session stop the process, and match its exit code and report.
 */
#include "support/LinkNames.h"
#include "support/SessionTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "support/platform/StandardOutput.h"
#include "varnholt/base/reporting/QORTyxLinkInfoDumper.h"
#include "varnholt/base/reporting/QORTyxUnknown.h"
#include "varnholt/links/diagnostics/QORTyxDebugLinkParser.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/solvers/QORLinkBinder.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <cstdlib>
#include <type_traits>
#include <unistd.h>

namespace varnholt::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(DebugOptions, ASyntaxErrorLeavesTheOptionsAsTheyWere)
{
    QORTYXLinkTracking tracking;
    // MLK follows -Doc, so it is the value of the document filter and does not switch on the item
    // of that name: IsTrackingMLKAllowed answers 0 below. In the same way 12 goes to the index
    // filter and the 3 after TPOIndex to the TPO filter. The extra blanks do no harm.
    ASSERT_EQ(QORTyxDebugLinkParser("  AllBind -Keep -Symb 12  -Doc MLK TPOIndex 3 ").Parse(tracking), S_OK);
    // The failures are an item in the wrong case, an option without its value, a value that is no
    // number, and a number after an item that takes none. All run on the one tracking, without a
    // reset between them. "Index -tag" and "Index 12" begin with a valid item, so a parser that
    // applied items while reading would leave Index on.
    for (const char* options : {"index", "Index -tag", "-Symb twelve", "Index 12"})
        EXPECT_EQ(QORTyxDebugLinkParser(options).Parse(tracking), E_FAIL) << options;

    // The items and the error filter answer numbers: 1 when on, 0 when off.
    static_assert(std::is_same_v<decltype(tracking.IsTrackingMLKAllowed()), unsigned char>);
    static_assert(std::is_same_v<decltype(tracking.GetErrorFilter()), unsigned char>);
    EXPECT_EQ(tracking.IsTrackingResolutionAllowed(), 1);
    EXPECT_EQ(tracking.IsTrackingTPOIndexAllowed(), 1);
    EXPECT_EQ(tracking.GetErrorFilter(), 0);
    EXPECT_EQ(tracking.IsTrackingMLKAllowed(), 0);
    EXPECT_EQ(tracking.IsTrackingIndexAllowed(), 0);
    // A new tracking has the error filter on, so the 0 above comes from the parsed options and not
    // from the default.
    EXPECT_EQ(QORTYXLinkTracking().GetErrorFilter(), 1);
    EXPECT_EQ(tracking.GetIndexFilter(), 12);
    EXPECT_EQ(tracking.GetTPOFilter(), 3);
    EXPECT_EQ(tracking.GetDocumentFilter(), "MLK");
}

TEST(DebugOptions, TellTheDevelopmentStageWhatWentWrongAndEndWithTheLastHelpLine)
{
    varnholt::SetDevelopmentStage(true);
    const struct {
        const char* options;
        const char* complaint;
    } kCases[] = {
        {"index", "\n>> Unexpected Option : index"},
        {"Index -tag", "\n>> -tag -Index -Doc -Dir -AddRef options must specify correct argument "},
    };
    for (const auto& [options, complaint] : kCases) {
        QORTYXLinkTracking tracking;
        // Both captures begin before the parse and live for one case, so a case sees its own
        // output alone: one record in the log, and nothing on the standard output.
        const LogCapture log;
        StandardOutputCapture output;
        EXPECT_EQ(QORTyxDebugLinkParser(options).Parse(tracking), E_FAIL);
        EXPECT_EQ(output.Text(), "") << "the log tells it";
        ASSERT_EQ(log.Records().size(), 1u);
        const std::string& printed = log.Records()[0].text;
        // The head repeats the options as typed. For "index" it ends in TYX_LINKS_DEBUG=index,
        // followed by the complaint and the first help line. The help is pinned at its first and
        // last lines only, so the lines between may change.
        EXPECT_THAT(printed, testing::StartsWith("\n Unable To launch debug link traces"
                                                 "\n Syntax Error in options set(export) TYX_LINKS_DEBUG="
                                                 + std::string(options) + complaint
                                                 + "\n>> Correct options: [Bind] to track link resolution Error"));
        EXPECT_THAT(printed, testing::EndsWith("[TPOIndex] (int) to track event on TPO entry")) << options;
    }
}

/// The options are read once per process, at the first start of a session, so each test starts one in a fresh process.
class DebugLink : public SessionTest {
protected:
    // Leaves out the base SetUp, which would start the session before the options are in the
    // environment. Start calls it instead.
    void SetUp() override {}

    // -Dir sends the trace files to the folder where Trace looks for them, and the last argument
    // of setenv replaces a value that is already set. With empty options the variable still holds
    // the folder, but chooses no item.
    void Start(const std::string& options)
    {
        setenv("TYX_LINKS_DEBUG", (options + " -Dir " + m_folder.Path()).c_str(), 1);
        SessionTest::SetUp();
    }

    // The item is the name of a trace file, not of the option that fills it: after Bind or AllBind
    // the tests read Resolution_log.txt, and after IndexBind they read Bind_log.txt.
    std::string Trace(const std::string& item) const { return ReadFile(m_folder.Path(item + "_log.txt")); }
};

TEST_F(DebugLink, OnlyTheChosenDocumentAndIndexAreTraced)
{
    // The stale file is there before the start, and the trace must begin with the creation of
    // index 2, so old content may not survive.
    EXPECT_IN_A_FRESH_PROCESS({
        m_folder.WriteFile("Index_log.txt", "stale");
        Start("Index IndexBind Unload Storage Document -Symb 2 -Doc " + m_folder.Path("plan.QORDrawing"));
        QORDocument &plan = NewDocument("QORDrawing"), &other = NewDocument("QORDrawing");
        const std::string path = SaveAs(plan, "plan.QORDrawing");
        Feature& hole = AddFeature(NewDocument(), "hole");
        for (QORDocument* document : {&plan, &other}) {
            // In both documents the name takes index 1 and the hole index 2. -Symb 2 lets only the
            // second through, and -Doc only that of plan, which already has the path that the
            // filter names.
            PointAt(*document, MakeName());
            Bind(*document, PointAtObject(*document, hole));
        }

        EXPECT_THAT(Trace("Index"), testing::StartsWith("-> Creation index : 2 for document " + path));
        EXPECT_THAT(Trace("Index"), Not(HasSubstr(other.StorageName().ToStdString())));
        EXPECT_THAT(Trace("Bind"), HasSubstr("-> Bind of index 2"));
        EXPECT_THAT(Trace("Unload"), HasSubstr("--> AddRefForLink - Index : 2   Counter : 0   Mode : 1   Result : OK"));
        EXPECT_THAT(Trace("Unload"), Not(HasSubstr("Index : 1")));
    });
}

TEST_F(DebugLink, AResolutionFailureIsTracedWithItsSolver)
{
    // Bind alone leaves out the failure of an unknown locator, so the trace is still empty after
    // the first link. The second link fails because no document is found, and that failure is
    // traced.
    EXPECT_IN_A_FRESH_PROCESS({
        Start("Bind");
        QORDocument& plan = NewDocument("QORDrawing");
        Bind(plan, PointAt(plan, MakeName({.locator = "no such locator"})));
        EXPECT_EQ(Trace("Resolution"), "");
        Bind(plan, PointAt(plan, MakeName()));
        EXPECT_THAT(Trace("Resolution"),
                    HasSubstr("No Document Found by Locator\n On Link Solver :\nDump of QORLinkSolver"));
        EXPECT_THAT(Trace("Resolution"), HasSubstr("Doc Identifier : /parts/bolt.QORPart"));
    });
}

TEST_F(DebugLink, EveryResolutionFailureIsTracedWhenAllAreAskedFor)
{
    // This is the link whose failure Bind leaves out in the test above. With AllBind it opens the
    // trace.
    EXPECT_IN_A_FRESH_PROCESS({
        Start("AllBind");
        QORDocument& plan = NewDocument("QORDrawing");
        Bind(plan, PointAt(plan, MakeName({.locator = "no such locator"})));
        EXPECT_THAT(Trace("Resolution"),
                    testing::StartsWith("========================\n Link resolution error because : "));
        EXPECT_THAT(Trace("Resolution"), HasSubstr("\n On Link Solver :\nDump of QORLinkSolver"));
    });
}

// The end of the session stops a fresh process, the only one that reads these options, which its parent never does:
// the parent only sees how it ends. What fails before the end makes it end otherwise.
TEST_F(DebugLink, ALinkObjectThatOutlivesItsSessionEndsTheProcess)
{
    // In this style googletest starts the program anew for the child and runs the test again up to
    // EXPECT_EXIT. The preparation is therefore reached in both processes, and IsTheFreshProcess
    // keeps the session out of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string tag = "[0-9]+";
    QORRef<QORTyxUnknown> leaked;
    if (IsTheFreshProcess()) {
        Start("MLK");
        // Links made, saved, read back and bound leave nothing behind them.
        QORDocument& view = NewDocument("QORDrawing");
        QORDocument& part = NewDocument();
        EXPECT_EQ(S_OK, AddFeature(view, "view").SetLink("shows", &AddFeature(part, "hole")));
        SaveAs(part, "part.QORPart");
        SaveAs(view, "view.QORDrawing");
        RestartSession();
        QORBaseUnknown_var target;
        EXPECT_EQ(GetFeature(Open("view.QORDrawing"), "view").FollowLink("shows", target), S_OK);  // opens the part
        EXPECT_EQ(QORImplOf(target.Get())->IsA(), std::string("Feature"));
        // The report must count one leaking object, so this reference is dropped before the
        // session restarts.
        target = nullptr;
        RestartSession();
        // Made in the last session and still held when TearDown ends it. This is the only
        // reference to the object, in line with the count of 1 in the report.
        leaked = QORMakeRef<QORTyxUnknown>();
        tag = std::to_string(leaked->GetTag());
    }
    // EXPECT_EXIT matches its pattern against the standard error alone, so dup2 leads the standard
    // output there before TearDown writes the report. A failed EXPECT does not stop the child by
    // itself; the exit code 1 makes it differ from the 33 expected here.
    EXPECT_EXIT(
        {
            if (HasFailure())
                std::_Exit(1);
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the report goes to the standard output
            TearDown();
        },
        testing::ExitedWithCode(33),
        "1 leaking Objects\\.(.|\n)*Leaking Objects:(.|\n)* Object 1 is a QORTyxUnknown, tag : " + tag + ", McRef : 1");
}

TEST_F(DebugLink, AnObjectMadeBeforeTheTrackingBeganIsForgottenWithoutATrace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string tag = "[0-9]+";
    QORRef<QORTyxUnknown> leaked;
    if (IsTheFreshProcess()) {
        // Lives across the start of the tracking and is released after it. That release may not
        // disturb the count: the report still has one object, the one made after Start.
        auto early = QORMakeRef<QORTyxUnknown>();
        Start("MLK");
        early = nullptr;
        leaked = QORMakeRef<QORTyxUnknown>();
        tag = std::to_string(leaked->GetTag());
    }
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            TearDown();
        },
        testing::ExitedWithCode(33), "1 leaking Objects\\.(.|\n)* Object 1 is a QORTyxUnknown, tag : " + tag);
}

TEST_F(DebugLink, ASymbolIsDescribedDownToItsDocument)
{
    // The part is saved before the dump, so its path can appear as the identifier at the end. The
    // hole is the first thing that plan points at, hence "Index : 1".
    EXPECT_IN_A_FRESH_PROCESS({
        Start("");
        QORDocument &plan = NewDocument("QORDrawing"), &part = NewDocument();
        const std::string path = SaveAs(part, "plate.QORPart");
        const int index = PointAtObject(plan, AddFeature(part, "hole")).index;
        const std::string text = QORTyxLinkInfoDumper(*plan.GetDocumentProperty(false)->GetSymbolFromIndex(index))
                                     .DumpToChar()
                                     .ToStdString();

        EXPECT_THAT(text, testing::StartsWith("Dump of QORSymbolProperty\n Index : 1\n \nCategory : Reference\nRole : "
                                              "Default\n \nDump of QORLinkSolver"));
        EXPECT_THAT(
            text,
            HasSubstr(
                "State : Bound\n\nPointed QORSymbolic Info :\n\n     Symbolic link type :  QORRootSymbolicLink\n"));
        EXPECT_THAT(text, HasSubstr("\n          Identifier = >" + path + "<\n"));
    });
}

TEST_F(DebugLink, ASolverInAStateWithoutNameShowsTheStateLabelAlone)
{
    EXPECT_IN_A_FRESH_PROCESS({
        Start("");
        /// A solver of a caller's own whose status is none of the four known ones.
        struct OddSolver final : QORLinkBinder {
            OddSolver()
                : QORLinkBinder(nullptr, true, false)
            {
            }
            // The cast gives a status that has no name, so the dumper has only the label to print.
            Status GetStatus() const override { return static_cast<Status>(5); }
        };
        const auto solver = QORMakeRef<OddSolver>();
        QORListValQORUnicodeString lines;
        QORTyxLinkInfoDumper(*solver).Dump(lines);
        ASSERT_GE(lines.Size(), 4);
        EXPECT_EQ(lines[4], "State : ");
    });
}

}  // namespace
}  // namespace varnholt::test

/*
 * Exercises message catalogs, errors, the frames that catch them, the incidents that collect them,
 * and the log. Most incident tests raise through Raise, which records in the current collector,
 * and then read the keys back with IncidentKeys. Groups, inhibitors and collectors of their own
 * change what is recorded there, for as long as they live or until they are released. The last
 * tests let a child process die or exit and match its exit code and what it printed.
 */
#include "support/platform/FailingAllocations.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "support/platform/ScopedSwitches.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/MessageCatalog.h"
#include "varnholt/platform/errors/QORAbendInfo.h"
#include "varnholt/platform/errors/QORXHContext.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

using namespace varnholt;
using namespace varnholt::test;
using Keys = std::vector<std::string>;

namespace {

// Names a catalog that does not exist, so the tests compare keys and not texts. The error is
// returned even when an inhibitor keeps it from being recorded.
QORRef<QORError> Raise(const char* key, QORErrorType type = QORErrorType::Error)
{
    return QORRuzIncidentCollectorFactory::GetIncidentCollector()->AddIncident(key, "NoSuchCatalog", type);
}

TEST(MessageCatalog, ReadsEntriesAndPutsInParameters)
{
    // The comment line and the line without an equals sign give no entry, and the later A replaces
    // the earlier one. Only the first equals sign splits a line, so the value itself starts with
    // "x = ".
    const MessageCatalog catalog = MessageCatalog::Parse("# A = no\nnoise\n A = old\r\nA = x = {2}\\n{1}{3}{a}\\s\r\n");
    ASSERT_TRUE(catalog.Find("A"));
    const std::string parameters[] = {"{2}", "two"};
    // Parameters count from 1 and are put in once: {1} becomes the text "{2}", which is not
    // expanded again. {3} has no parameter and vanishes, {a} is no number and stays, and the
    // escapes turn into a newline and a space.
    EXPECT_EQ(MessageCatalog::Expand(*catalog.Find("A"), parameters), "x = two\n{2}{a} ");
    EXPECT_FALSE(catalog.Find("noise"));
    EXPECT_FALSE(catalog.Find("# A"));
}

TEST(MessageCatalog, GivesTheDefaultForWhatIsMissingOrOutsideItsFolder)
{
    EXPECT_TRUE(QORMsgCatalog::HasMessage("QORFoundation", "NullHandle"));
    EXPECT_EQ(QORMsgCatalog::BuildMessage("QORFoundation", "Other", {}, "default"), "default");
    // The message exists, but a name that leads out of the folder is not followed, even when it
    // leads back in.
    EXPECT_EQ(QORMsgCatalog::BuildMessage("../messages/QORFoundation", "NullHandle", {}, "default"), "default");
    // The suffix of the compiled form names the same catalog.
    EXPECT_TRUE(QORMsgCatalog::HasMessage("QORFoundation.QORNls", "NullHandle"));
    // Only one suffix is taken off, so the name that remains matches no catalog.
    EXPECT_FALSE(QORMsgCatalog::HasMessage("QORFoundation.QORNls.QORNls", "NullHandle"));
}

// A catalog whose reading ran out of memory, at whichever allocation, is read again by the next call, which finds its
// texts. Each attempt reads a catalog of its own, which no attempt before has read.
TEST(MessageCatalog, ACatalogReadWhileMemoryRanOutIsReadAgain)
{
    const TemporaryFolder folder;
    const ScopedVariable catalogs("QORMsgCatalogPath", folder.Path().c_str());
    const QORMessageParameters parameters{"A"};
    int failures = 0;
    // Attempt n lets allocation n + 1 fail, counting n from 0. The loop ends with the first
    // attempt that finishes before its allocation is reached.
    for (bool failed = true; failed; ++failures) {
        const std::string catalog = "Gears" + std::to_string(failures);
        folder.WriteFile(catalog + ".txt", "Gear.Name = Spur gear {1}\n");
        try {
            const FailingAllocations failure(failures + 1);
            QORMsgCatalog::BuildMessage(catalog, "Gear.Name", parameters, "default");
            // Tells of a failure that did not come out as an exception, for instance when the
            // default text was returned instead.
            failed = failure.HasFailed();
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        // The failing allocator went out of scope with the try block, so this second reading has
        // memory.
        EXPECT_EQ(QORMsgCatalog::BuildMessage(catalog, "Gear.Name", parameters, "default").ToStdString(), "Spur gear A")
            << failures;
    }
    // The last, undisturbed attempt is counted too, so one alone would mean that no allocation was
    // ever made to fail.
    EXPECT_GT(failures, 1);
}

TEST(Error, WithoutCatalogTextStillShowsKeyAndParameters)
{
    // Without a text, the message is made of the key and its parameters, the advice of its
    // parameters alone, and the diagnostic, which has none, stays empty.
    QORError error("Key", "NoSuchCatalog");
    error.SetNLSParameters({"a", "b"});
    error.SetNLSAdviceParams({"retry"});
    EXPECT_EQ(error.GetNLSMessage(), "Key: a, b");
    EXPECT_EQ(error.GetNLSAdvice(), "retry");
    EXPECT_EQ(error.GetNLSDiagnostic(), "");
}

TEST(Error, ComesBackOnlyForItsOwnCode)
{
    const HRESULT first = QORInputError("First", "C").GetReturn();
    const HRESULT second = QORInputError("Second", "C").GetReturn();
    EXPECT_TRUE(FAILED(second));
    EXPECT_STREQ(QORError::QORGetLastError(second)->GetMsgId(), "Second");
    // The second error took the place of the first, whose code now finds nothing; a general code
    // such as E_FAIL finds nothing either.
    EXPECT_FALSE(QORError::QORGetLastError(first));
    EXPECT_FALSE(QORError::QORGetLastError(E_FAIL));
}

TEST(ErrorFrame, KeepsTheClassOfAnErrorAndLetsOtherThingsPass)
{
    QORXHContext frame;
    EXPECT_FALSE(frame.Run([] { QORInputError("Key", "C").Throw("here.cpp", 7); }));
    EXPECT_EQ(frame.GetError()->GetSourceLineNumber(), 7);
    // The frame keeps the error with its own class, so the rethrown one can still be caught as
    // QORInputError and not just as its base.
    EXPECT_THROW(frame.Rethrow(), QORInputError);
    EXPECT_THROW(static_cast<void>(frame.Run([] { throw std::runtime_error("other"); })), std::runtime_error);
    EXPECT_TRUE(frame.Run([] {}));
}

TEST(ErrorFrame, StopsACallThroughAnEmptyHandle)
{
    QORXHContext frame;
    ASSERT_FALSE(frame.Run([] { QORIRuzIncidentCollector_var()->Clear(); }));
    EXPECT_EQ(frame.GetError()->GetNLSMessage(), "An operation was called through an empty handle.");
}

TEST(Incidents, GroupsSeeEmptyAndSummariseOnlyTheirOwn)
{
    Raise("Before");
    QORRuzIncidentGroup outer;
    // "Before" was raised before this group began, so the group has nothing to summarise and adds
    // nothing.
    EXPECT_FALSE(outer.Summarize("Summary", "C", QORErrorType::Error, "", {}));
    Raise("Warning", QORErrorType::Warning);
    {
        QORRuzIncidentGroup inner;
        Raise("Withdrawn");
        // The outer group also sees what is raised while an inner one is open.
        EXPECT_TRUE(outer.HasSevereErrors());
        inner.Empty();
    }
    EXPECT_FALSE(outer.HasSevereErrors());
    EXPECT_STREQ(outer.GetFirstIncident()->GetMsgId(), "Warning");
    // The summary replaces the group's remaining incident, the warning, and leaves "Before" alone.
    EXPECT_TRUE(outer.Summarize("Summary", "C", QORErrorType::Error, "", {}));
    EXPECT_EQ(IncidentKeys(), (Keys{"Before", "Summary"}));
}

TEST(Incidents, AnInhibitorSilencesItsOwnThreadOnly)
{
    const QORRuzIncidentInhibitor silence;
    EXPECT_TRUE(Raise("Silenced"));
    // The incident of the other thread shows up in the list read here, so both threads record in
    // the same place.
    std::thread([] { Raise("Heard"); }).join();
    EXPECT_EQ(IncidentKeys(), Keys{"Heard"});
}

TEST(Incidents, ARecordedErrorIsKeptOnceAndDoesNotKeepItsObjectAlive)
{
    const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetANewCollector(this);
    auto object = QORMakeRef<QORError>(1u);
    const QORRef<QORError> error = collector->AddIncidentOn(object.Get(), "Key", "C", QORErrorType::Error, "ID");
    // This error was already recorded by AddIncidentOn, so the list does not grow.
    collector->AddError(error);
    EXPECT_EQ(collector->ListIncidents().size(), 1u);
    EXPECT_TRUE(Incidents().empty());

    const QORIRuzIncidentCell_var cell(error.Get());
    EXPECT_EQ(cell->GiveInfo(), error.Get());
    EXPECT_EQ(cell->GetObject().Get(), object.Get());
    // Gives up the test's reference. The cell holds the object weakly and answers null from here
    // on.
    object = nullptr;
    EXPECT_FALSE(cell->GetObject());

    // Releasing empties the collector even though a handle to it is still held.
    QORRuzIncidentCollectorFactory::ReleaseCollector(this);
    EXPECT_TRUE(collector->ListIncidents().empty());
}

TEST(Log, AFailedCheckIsReportedAndTheCallerGoesOn)
{
    const LogCapture log;
    // Nothing has been logged yet, so the check compares 0 with 7, fails, and leaves the first
    // record.
    EXPECT_FALSE(QOR_CHECK(log.Records().size() == 7));
    logerr('W', "TAG", 2) << "count " << 3;
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].text, "ExpressionCheck:log.Records().size() == 7");
    EXPECT_EQ(FormatLogRecord(log.Records()[1]), "varnholt error: [TAG] W: count 3");
}

TEST(LogDeathTest, AFailedAssertionPrintsItselfAndTheAbendBlocks)
{
    // While it exists, its Dump is added to what a failed assertion prints, so it has to outlive
    // the statement below.
    struct Block : QORAbendInfo {
        Block()
            : QORAbendInfo(1)
        {
        }
        std::string Dump() const override { return "last seen"; }
    } block;
    const LogCapture log;
    EXPECT_DEATH(QOR_ASSERT(log.Contains("x")), "AssertionFailed:log.Contains.*ErrorsTest.cpp:[0-9]+.*last seen");
}

// A test run in a fresh process fails there as it would here, and the parent is told why.
TEST(FreshProcess, TellsWhyTheTestFailedThere)
{
    EXPECT_EXIT(CheckAndExit([] { EXPECT_EQ(Keys{"Fresh"}, Keys{}) << "in the fresh run"; }),
                testing::ExitedWithCode(1), "ErrorsTest.cpp:[0-9]+: .*Fresh.*in the fresh run");
}

TEST(FreshProcess, FailsOnAKeyRaisedThereWithoutAText)
{
    // No expectation fails in the child; the key without a text is enough to make it exit with 1.
    EXPECT_EXIT(CheckAndExit([] {
                    QORRuzIncidentCollectorFactory::GetIncidentCollector()->AddIncident("NoSuchKey", "QORFoundation",
                                                                                        QORErrorType::Error);
                }),
                testing::ExitedWithCode(1), "raised the key NoSuchKey, which has no text in the catalog QORFoundation");
}

}  // namespace

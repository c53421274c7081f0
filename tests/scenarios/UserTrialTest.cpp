// Random sequences of a user's work agree, after every step, with a model of what the user should see; and the
// shortest sequences of faults that such runs found, replayed.

#include "UserTrial.h"
#include "ReadingProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace varnholt::test::trial {
namespace {

/// A number from the environment, or the fallback.
std::uint64_t Setting(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

/// Replays each named sequence on its own: the cases of one behaviour, told apart by their names when one fails.
void ReplayEach(std::span<const std::pair<const char*, Steps>> cases)
{
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(Replay(steps));
    }
}

// TRIAL_SEQUENCES, TRIAL_STEPS and TRIAL_SEED change how many sequences run, how long they grow and where they start;
// TRIAL_SHRINK_SECONDS bounds the time that the shrinking of a failing sequence takes (0: none at all);
// TRIAL_CHILDREN=1 runs each sequence in a child process of its own, so that a sequence that crashes is shrunk too.
// Meanwhile another process reads the files as they are written.
TEST(UserTrial, AgreesWithTheModelAfterEveryStep)
{
    ReadingProcess reader(std::filesystem::temp_directory_path().string(), DamagedFiles());
    rc::detail::TestParams params;
    params.seed = Setting("TRIAL_SEED", 20261230);
    params.maxSuccess = static_cast<int>(Setting("TRIAL_SEQUENCES", 300));
    params.maxSize = static_cast<int>(Setting("TRIAL_STEPS", 150));
    // RapidCheck generates the sequences, but the trial shrinks a failing one itself: RapidCheck tries every run of
    // steps, longest first, and starts again after each one that goes, which takes hours over a few hundred steps.
    params.disableShrinking = true;
    const std::uint64_t shrinking = Setting("TRIAL_SHRINK_SECONDS", 1ULL << 40);
    const bool inAChild = Setting("TRIAL_CHILDREN", 0) != 0;
    const std::set<StillWrong> held = HeldByTheEnvironment();
    std::cerr << "trial: seed " << params.seed << ", " << params.maxSuccess << " sequences of up to " << params.maxSize
              << " steps" << (inAChild ? ", each in a child process" : "") << '\n';
    const rc::detail::TestMetadata metadata{"UserTrial", "random sequences of a user's work"};
    std::optional<std::pair<Steps, Outcome>> failing;
    const rc::detail::TestResult result = rc::detail::checkTestable(
        [&] {
            const Steps steps = *rc::state::gen::commands(Outline{}, &NextStep);
            const Outcome outcome = RunSequence(steps, inAChild, held);
            if (outcome.kind == Outcome::Kind::Passed)
                return;
            // RapidCheck runs the failing sequence once more, to describe it.
            if (!failing) {
                failing.emplace(steps, outcome);
                std::cerr << "trial: the first failing sequence, before shrinking: " << outcome.message << '\n';
            }
            throw std::runtime_error(outcome.message);
        },
        metadata, params);
    std::ostringstream text;
    if (failing) {
        const auto started = std::chrono::steady_clock::now();
        // A bound of more than a year is none.
        const auto deadline = shrinking > 366ULL * 24 * 3600 ? std::chrono::steady_clock::time_point::max()
                                                             : started + std::chrono::seconds(shrinking);
        const Shrunk shrunk = shrinking == 0 ? Shrunk{failing->first, failing->second, 0, false}
                                             : Shrink(failing->first, failing->second, deadline, inAChild, held);
        if (shrinking != 0)
            std::cerr
                << "trial: the shrinking ran " << shrunk.runs << " sequences in "
                << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
                << " s and " << (shrunk.complete ? "found no step that can go" : "stopped at its bound of time")
                << '\n';
        const int passed =
            result.is<rc::detail::FailureResult>() ? result.get<rc::detail::FailureResult>().numSuccess : 0;
        text << "Falsifiable after " << passed << " sequences passed, "
             << (shrinking == 0 ? "not shrunk, " : "shrunk to ") << shrunk.steps.size() << " steps:\n";
        for (const StepPtr& step : shrunk.steps) {
            step->show(text);
            text << '\n';
        }
        text << "\nIt failed with:\n" << shrunk.outcome.message << "\n\n";
    }
    const std::string read = reader.Stop();
    std::cerr << text.str() << Session::Counts() << "\nreader: " << reader.Counts() << '\n';
    EXPECT_FALSE(failing) << "a sequence failed; its shortest form is shown above";
    if (!failing) {
        std::ostringstream message;
        rc::detail::printResultMessage(result, message);
        EXPECT_TRUE(result.is<rc::detail::SuccessResult>()) << message.str();
    }
    EXPECT_EQ(read, "") << "the reader in another process found this wrong";
}

/// A step that stops the process with a fatal signal, as a failed assertion of the library does, once the sequence
/// made two documents.
struct Abort final : Step {
    void run(const Outline& outline, Session&) const override
    {
        if (outline.documents >= 2)
            std::abort();
    }
    void show(std::ostream& os) const override { StepText(os, "Abort"); }
};

/// The number that a text of counts begins with: the sequences.
long SequencesCounted()
{
    return std::stol(Session::Counts());
}

// A sequence that crashes ends only its child process; the trial learns how it ended, counts what the child ran, and
// shrinks it to the steps that the crash needs.
TEST(UserTrialChildren, ACrashingSequenceIsToldCountedAndShrunk)
{
    const Steps steps{
        Do<NewDocument>("QORPart", 1),
        Do<SetValue>(0, 0, 2),
        Do<Begin>(),
        Do<Abort>(),
        Do<NewDocument>("QORProduct", 3),
        Do<AddFeature>(1, 4),
        Do<Begin>(),
        Do<Undo>(),
        Do<Abort>(),
        Do<SetValue>(1, 0, 5),
    };
    const long before = SequencesCounted();
    const Outcome crashed = RunSequence(steps, true, {});
    EXPECT_EQ(crashed.kind, Outcome::Kind::Crashed);
    EXPECT_NE(crashed.message.find("signal " + std::to_string(SIGABRT)), std::string::npos) << crashed.message;
    EXPECT_EQ(crashed.began, 9U) << "the crash came in the second abort";
    EXPECT_EQ(SequencesCounted(), before + 1);

    const Shrunk shrunk = Shrink(steps, crashed, std::chrono::steady_clock::time_point::max(), true, {});
    EXPECT_TRUE(shrunk.complete);
    std::ostringstream shown;
    for (const StepPtr& step : shrunk.steps)
        step->show(shown);
    EXPECT_EQ(shown.str(), R"(Do<NewDocument>("QORPart", 1),Do<NewDocument>("QORProduct", 3),Do<Abort>(),)");
    EXPECT_EQ(Signature(shrunk.outcome), Signature(crashed));
    EXPECT_EQ(SequencesCounted(), before + 1 + static_cast<long>(shrunk.runs));
}

// The shortest sequences of faults that the trial found. One that is still wrong is disabled until its mend lands,
// together with its entry in kStillWrong.

// The history cannot play back a command that removed a document, and says so.
TEST(UserTrialReplay, AFailedUndoSaysWhy)
{
    Replay({
        Do<Begin>(),
        Do<NewDocument>("QORPart", 0),
        Do<Remove>(0),
        Do<Undo>(),
    });
}

// A document that a redone command changed leaves the session; the commands undo the rest.
TEST(UserTrialReplay, ARemovalAfterARedoLeavesTheOtherCommands)
{
    Replay({
        Do<Begin>(),
        Do<NewDocument>("QORProduct", 0),
        Do<Undo>(),
        Do<Redo>(),
        Do<Remove>(0),
        Do<Undo>(),
    });
}

// A link to a document that was never saved leads nowhere after a reopen, and says why.
TEST(UserTrialReplay, AFollowThatFailsSaysWhy)
{
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<SaveAs>(0, Session::Where::OwnFile, 0),
    });
}

// A document that the undo log still needs may not go, and the refusal says why.
TEST(UserTrialReplay, ARefusedRemovalSaysWhy)
{
    Replay({
        Do<Begin>(),
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SetLink>(0, 0, 2, 0, 0),
        Do<SetLink>(0, 0, 2, 0, 0),
        Do<Remove>(1),
    });
}

// After an undo, a document that the history holds only for a link into it that a command replaced goes, saved or
// not; the command then redoes and undoes without what it did to it, and the link that it brings back leads where the
// removed document's file is.
TEST(UserTrialReplay, ARemovalAfterAnUndoPassesOverTheLockOfTheHistory)
{
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "target saved" : "target new");
        Steps steps{
            Do<NewDocument>("QORProduct", 0),
            Do<NewDocument>("QORPart", 0),
        };
        if (saved)
            steps.push_back(Do<SaveAs>(1, Session::Where::NewName, 0));
        for (const StepPtr& step : {
                 Do<Begin>(),
                 Do<SetLink>(0, 0, 2, 0, 0),
                 Do<SetValue>(1, 0, 3),
                 Do<SetLink>(0, 0, 2, 0, 0),
                 Do<Undo>(),
                 Do<Remove>(1),
                 Do<Redo>(),
                 Do<SaveAs>(0, Session::Where::NewName, 0),
                 Do<Undo>(),
                 Do<Redo>(),
             })
            steps.push_back(step);
        Replay(steps);
    }
}

// A link that a redo gives back while its target is out of session binds, at a follow, to the document that holds the
// target's file then, read-only or not, though a copy of the target opened from that file took another name meanwhile:
// that document's removal takes the pointing document along.
TEST(UserTrialReplay, ARemovalTakesTheDocumentThatALinkGivenBackByARedoBoundIntoIt)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "opened read-only" : "opened");
        Replay({
            Do<NewDocument>("QORPart", 1),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<NewDocument>("QORPart", 2),
            Do<Begin>(),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<Undo>(),
            Do<Remove>(0),
            Do<OpenAlone>(0),
            Do<SaveAs>(1, Session::Where::OtherFolder, 0),
            Do<Redo>(),
            readOnly ? Do<OpenReadOnly>(0) : Do<OpenAlone>(0),
            Do<Remove>(2),
        });
    }
}

// A part points, in a command, at a product that has a file; the link goes out of effect (the command undone, or a
// later one that replaced the link redone), the product leaves the session, and a copy opened from its file takes
// another file. The link that the history gives back leads to the product's file, not into the copy's new one: a save
// of the part writes it so, whether that file is in session again, read-only or not, or not. A product that stays and
// takes another file itself takes the link along.
TEST(UserTrialReplay, ALinkGivenBackIntoARemovedTargetIsSavedAsLeadingToItsFileNotToTheNewFileOfACopy)
{
    enum class Copy { None, NewName, OtherFolder, ClosedDocumentsFile, TargetRenamed };
    enum class Then { LeftOut, Opened, OpenedReadOnly };
    const std::pair<Copy, const char*> copies[] = {{Copy::None, "no copy"},
                                                   {Copy::NewName, "a copy under a new name"},
                                                   {Copy::OtherFolder, "a copy in another folder"},
                                                   {Copy::ClosedDocumentsFile, "a copy onto a closed document's file"},
                                                   {Copy::TargetRenamed, "the product stays and takes a new name"}};
    const std::pair<Then, const char*> thens[] = {{Then::LeftOut, "the file left out of session"},
                                                  {Then::Opened, "the file opened"},
                                                  {Then::OpenedReadOnly, "the file opened read-only"}};
    for (const bool byAnUndo : {false, true}) {
        for (const auto& [copy, copied] : copies) {
            for (const auto& [then, opened] : thens) {
                for (const bool all : {false, true}) {
                    if (all && copy != Copy::NewName)
                        continue;
                    SCOPED_TRACE(std::string(byAnUndo ? "an undo" : "a redo") + " gives it back, " + copied + ", "
                                 + opened + (all ? ", a save of all" : ""));
                    Steps steps{
                        Do<NewDocument>("QORProduct", 1),
                        Do<SaveAs>(0, Session::Where::NewName, 0),
                        // Another product, whose first file is closed, for a copy to be saved onto.
                        Do<NewDocument>("QORProduct", 2),
                        Do<SaveAs>(1, Session::Where::NewName, 0),
                        Do<SaveAs>(1, Session::Where::NewName, 0),
                        Do<NewDocument>("QORPart", 3),
                        Do<SaveAs>(2, Session::Where::NewName, 0),
                        Do<Begin>(),
                        Do<SetLink>(2, 0, 0, 0, 0),
                    };
                    const Steps outOfEffect =
                        byAnUndo ? Steps{Do<Begin>(), Do<SetLink>(2, 0, 0, 1, 0), Do<Undo>(), Do<Redo>()}
                                 : Steps{Do<Undo>()};
                    steps.insert(steps.end(), outOfEffect.begin(), outOfEffect.end());
                    if (copy == Copy::TargetRenamed)
                        steps.push_back(Do<SaveAs>(0, Session::Where::NewName, 0));
                    else
                        steps.push_back(Do<Remove>(0));
                    if (copy != Copy::None && copy != Copy::TargetRenamed) {
                        steps.push_back(Do<OpenAlone>(0));
                        steps.push_back(Do<SaveAs>(2,
                                                   copy == Copy::NewName       ? Session::Where::NewName
                                                   : copy == Copy::OtherFolder ? Session::Where::OtherFolder
                                                                               : Session::Where::ClosedDocumentsFile,
                                                   0));
                    }
                    if (then != Then::LeftOut)
                        steps.push_back(then == Then::Opened ? Do<OpenAlone>(0) : Do<OpenReadOnly>(0));
                    steps.push_back(byAnUndo ? Do<Undo>() : Do<Redo>());
                    // The part comes after the other product, and after the first one while it stays.
                    const int part = copy == Copy::TargetRenamed ? 2 : 1;
                    steps.push_back(all ? Do<SaveAll>(part) : Do<Save>(part));
                    EXPECT_NO_THROW(Replay(steps));
                }
            }
        }
    }
}

// A link saved while its target had no file finds the target, which took a name since, from a copy of the pointing
// document that is opened alone.
TEST(UserTrialReplay, ALinkSavedBeforeItsTargetHadAFileFindsIt)
{
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<Remove>(0),
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SetLink>(3, 0, 0, 0, 0),
        Do<SaveAs>(7, Session::Where::ClosedDocumentsFile, 0),
        Do<SaveAs>(7, Session::Where::NewName, 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<OpenAlone>(0),
    });
}

// A save of all writes a changed document that the saved one points at, though it came into the session new and the
// saved one was opened alone.
TEST(UserTrialReplay, ASaveOfAllWritesAChangedNewDocumentThatItPointsAt)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<NewSession>(),
        Do<NewDocument>("QORPart", 0),
        Do<OpenAlone>(0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<AddFeature>(0, 0),
        Do<SetLink>(7, 0, 0, 0, 0),
        Do<Save>(3),
        Do<SaveAll>(1),
    });
}

// A save of all writes a changed document that a link of the saved one names, though the feature that the link names
// is not in that document's file.
TEST(UserTrialReplay, ASaveOfAllWritesAChangedDocumentThatALinkNamesThoughItLacksTheFeature)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<AddFeature>(0, 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SetLink>(15, 0, 0, 0, 3),
        Do<SaveAs>(1, Session::Where::OtherFolder, 0),
        Do<NewSession>(),
        Do<OpenAlone>(3),
        Do<OpenAlone>(0),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<SaveAll>(1),
    });
}

// A part is saved into one folder and a part that points at it into another, and folders move between sessions. The
// pointing file holds the path of its target and, through its own path, the way to it as its last save saw it: a move
// of both together keeps the way, one of the pointing file alone bends it (the held path still leads), and once the
// target moves too, after a bend, the link leads nowhere; a save after the bend writes the way anew, but one of
// the unchanged document may leave the file as it was.
TEST(UserTrialReplay, LinksBetweenFoldersThatMoveLeadWhereTheirPathOrTheirWayFinds)
{
    const auto parts = [](int folder) {
        return Steps{
            Do<NewDocument>("QORPart", 0),
            Do<NewDocument>("QORPart", 0),
            Do<SetLink>(0, 0, 0, 0, 0),
            Do<SaveAs>(7, Session::Where::OtherFolder, 0),
            Do<SaveAs>(0, Session::Where::OtherFolder, folder),
        };
    };
    const auto then = [](Steps steps, std::initializer_list<StepPtr> more) {
        steps.insert(steps.end(), more);
        return steps;
    };
    const std::pair<const char*, Steps> cases[] = {
        // a/d2 and b/d1, which points at it; b moves into a, then a with both.
        {"the pointing folder into the target's", then(parts(1), {Do<MoveFolder>(1, 1)})},
        {"then both", then(parts(1), {Do<MoveFolder>(3, 15), Do<MoveFolder>(0, 0)})},
        {"then both twice", then(parts(1), {Do<MoveFolder>(1, 1), Do<MoveFolder>(0, 0), Do<MoveFolder>(0, 0)})},
        {"a save between", then(parts(1), {Do<MoveFolder>(1, 1), Do<OpenAlone>(0), Do<AddFeature>(0, 1), Do<Save>(0),
                                           Do<MoveFolder>(0, 0)})},
        {"a save of the unchanged file between",
         then(parts(1), {Do<MoveFolder>(1, 1), Do<OpenAlone>(0), Do<Save>(0), Do<MoveFolder>(0, 0)})},
        // a moves into b: the target alone, then the pointing folder with it.
        {"the target's folder into the pointing one", then(parts(1), {Do<MoveFolder>(0, 1)})},
        {"then both, the target first", then(parts(1), {Do<MoveFolder>(0, 1), Do<MoveFolder>(0, 0)})},
        // Both in a, which moves.
        {"one folder", then(parts(0), {Do<MoveFolder>(0, 0)})},
        {"one folder twice", then(parts(0), {Do<MoveFolder>(0, 0), Do<MoveFolder>(0, 0)})},
    };
    ReplayEach(cases);
}

// A damaged file whose container cannot be read opens with the container refused, and says which.
TEST(UserTrialReplay, ARefusedContainerOfADamagedFileSaysWhy)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<Damage>(0, 746624),
    });
}

// A damaged file opens with all that it held, or refuses what it could not read, never with an empty container in its
// place.
TEST(UserTrialReplay, ADamagedFileOpensWholeOrRefusesWhatItCouldNotRead)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<Remove>(0),
        Do<Damage>(0, 551812),
    });
}

// A document with all that it points at saved under a new name: a pointed document that points back at it, which the
// save does not write, as its file was up to date, is modified and names it by the new name once saved.
TEST(UserTrialReplay, ASaveAsWithAllLeavesNoPointedDocumentNamingTheFormerFile)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<OpenAlone>(0),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<SetLink>(3, 0, 0, 0, 0),
        Do<Save>(0),
        Do<SaveAs>(7, Session::Where::NewNameWithAll, 0),
    });
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SetLink>(3, 0, 0, 0, 0),
        Do<SaveAs>(1, Session::Where::OtherFolder, 0),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<Save>(1),
    });
}

// An open that fails in a command, since the file is damaged, leaves the commands undoable.
TEST(UserTrialReplay, AFailedOpenInACommandLeavesItUndoable)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<Begin>(),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<Undo>(),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<Begin>(),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<Damage>(0, 267393),
        Do<Undo>(),
    });
}

// A damaged file that opens with all its features keeps their links too, or says what it could not read; a save
// never writes a link lost to damage as if the user had made it so.
TEST(UserTrialReplay, ADamagedFileThatOpensKeepsItsLinks)
{
    // Both runs start alike: a product of two features saved twice, a file opened read-only and two links set.
    const auto linkedThen = [](const Steps& then) {
        Steps steps = {
            Do<NewDocument>("QORProduct", 0),
            Do<AddFeature>(0, 0),
            Do<AddFeature>(0, 0),
            Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<OpenReadOnly>(0),
            Do<SetLink>(0, 0, 0, 0, 0),
            Do<SetLink>(0, 1, 0, 0, 0),
        };
        steps.insert(steps.end(), then.begin(), then.end());
        return steps;
    };
    Replay(linkedThen({
               Do<SaveAll>(0),
               Do<SaveAs>(0, Session::Where::OtherFolder, 0),
               Do<Damage>(0, 909327),
           }),
           {StillWrong::DamageLeadsALinkAstray});
    Replay(linkedThen({
               Do<SaveAs>(0, Session::Where::OtherFolder, 0),
               Do<NewSession>(),
               Do<Damage>(0, 909327),
               Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
           }),
           {StillWrong::DamageLeadsALinkAstray});
}

// Damage to the stored identifier of the object at the root of a link, which the link's own name holds too, is told
// when the file opens: the link leads nowhere, says so at each follow, and is kept as the file holds it.
TEST(UserTrialReplay, ADamagedRootIdentifierLeadsALinkNowhereAndIsTold)
{
    Replay(
        {
            Do<NewDocument>("QORProduct", 0),
            Do<AddFeature>(0, 0),
            Do<AddFeature>(0, 0),
            Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<OpenReadOnly>(0),
            Do<SetLink>(0, 0, 0, 0, 0),
            Do<SetLink>(0, 1, 0, 0, 0),
            Do<SaveAll>(0),
            Do<SaveAs>(0, Session::Where::OtherFolder, 0),
            Do<Damage>(0, 909347),
        },
        {StillWrong::DamageLeadsALinkAstray});
}

// A follow of a link saved while its target was new, into the file that the target took since under the name that it
// had then, opens that file as it finds it: damaged, it may not lead where the link was saved to lead, whether the
// pointing document is in session or its file is read again alone.
TEST(UserTrialReplay, AFollowByTheNameThatItsTargetHadWhileNewMayMeetDamage)
{
    const std::pair<const char*, Steps> cases[] = {
        {"in session",
         {
             Do<NewDocument>("QORPart", 0),
             Do<NewDocument>("QORProduct", 0),
             Do<SetLink>(1, 0, 0, 0, 0),
             Do<SaveAs>(1, Session::Where::OtherFolder, 0),
             Do<SaveAs>(1, Session::Where::NewNameWithAll, 0),
             Do<Remove>(0),
             Do<OpenAlone>(1),
             Do<Damage>(0, 808077),
             Do<Follow>(0, 0, 0),
         }},
        // The damage changes the target's value, which the pointing file, read alone at the end, then reaches.
        {"its file read alone",
         {
             Do<NewDocument>("QORProduct", 544),
             Do<SaveAs>(14, Session::Where::NewNameWithAll, 14),
             Do<NewDocument>("QORProduct", 189),
             Do<SetLink>(2, 13, 1, 13, 3),
             Do<SaveAs>(0, Session::Where::NewName, 7),
             Do<Remove>(2),
             Do<NewDocument>("QORProduct", 828),
             Do<SetLink>(3, 1, 0, 1, 15),
             Do<SaveAs>(9, Session::Where::NewNameWithAll, 7),
             Do<SaveAs>(9, Session::Where::OtherFolder, 12),
             Do<SetLink>(8, 14, 2, 4, 7),
             Do<Remove>(15),
             Do<Damage>(15, 367719),
         }},
    };
    ReplayEach(cases);
}

// A damaged file, in a folder that moved or beside a copy, whose container's user identifier damage changed opens with
// the container refused, never with an empty one in its place; and so does one whose damage changed the container's
// late type too, into one with a control character.
TEST(UserTrialReplay, ADamagedFileInAMovedFolderOpensWholeOrRefusesTheContainer)
{
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<MoveFolder>(0, 0),
        Do<Damage>(0, 551724),
    });
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<Damage>(0, 355250),
    });
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<Begin>(),
        Do<Undo>(),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<NewSession>(),
        Do<Damage>(0, 63021),
        Do<Damage>(0, 30924),
    });
}

// A damaged file that reads with the name or the value of a feature changed, which nothing in it can tell, opens with
// no word: the trial takes it out of the session, and holds nothing more of it.
TEST(UserTrialReplay, ADamagedFileMayReadAFeatureOtherwiseWithNoWord)
{
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<AddFeature>(0, 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<Remove>(0),
        Do<Damage>(0, 773254),
    });
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<Remove>(0),
        Do<Damage>(0, 998495),
    });
    // Each damaged octet may do so: the first renames a feature, the second changes another's value. Two in the
    // container's user identifier give it another that no read takes for damaged: the container asked for is made
    // anew, empty, and the file keeps the one that it holds.
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<AddFeature>(0, 0),
        Do<AddFeature>(0, 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<Remove>(0),
        Do<Damage>(0, 711815),
        Do<Damage>(0, 310454),
    });
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<Begin>(),
        Do<Undo>(),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<NewSession>(),
        Do<Damage>(0, 63021),
        Do<Damage>(0, 3121),
    });
}

// A new part whose bare name, in the folder of the document saved with all that it points at, is the file of another
// document is saved under a name of its own there, and no file of another document is written over.
TEST(UserTrialReplay, ASaveOfAllGivesANewDocumentANameThatNoFileHasWhereItIsSaved)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SetLink>(3, 0, 0, 0, 0),
        Do<SaveAs>(7, Session::Where::NewNameWithAll, 0),
        Do<NewSession>(),
        Do<NewDocument>("QORPart", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(3, Session::Where::ClosedDocumentsFile, 0),
        Do<SetLink>(3, 0, 0, 0, 0),
        Do<SaveAll>(3),
    });
}

// A read-only document whose link was refused after an undo holds what its file holds when the target of that link
// takes a file: a save of all from it answers that it is up to date.
TEST(UserTrialReplay, ASaveOfAllFromAReadOnlyDocumentWhoseLinkWasRefusedFindsItUpToDate)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<Remove>(0),
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORPart", 0),
        Do<Begin>(),
        Do<OpenReadOnly>(0),
        Do<Undo>(),
        Do<SetLink>(11, 0, 0, 7, 0),
        Do<SaveAs>(4, Session::Where::OtherFolder, 0),
        Do<SaveAll>(8),
    });
}

// A copy of a product points at the product, whose folder moves away; the copy is then saved onto the product's file
// in the moved folder. Its link holds the former path, where nothing is: it finds the file of that name beside the
// pointing file, which is the file itself. The document's file holds what it does all the same: its save of all
// writes nothing.
TEST(UserTrialReplay, ALinkWhoseTargetMovedFindsTheFileOfItsNameBesideTheNewPlaceOfThePointingFile)
{
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 1),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<OpenAlone>(0),
        Do<SetLink>(3, 0, 0, 0, 0),
        Do<Save>(3),
        Do<MoveFolder>(0, 0),
        Do<OpenAlone>(7),
        Do<SaveAs>(0, Session::Where::ClosedDocumentsFile, 0),
        Do<SaveAll>(0),
    });
}

// A product points at a part whose folder moves away; opened in a new session, its link leads nowhere, until the
// product is saved onto a file in the moved folder: a follow then finds the part's file beside the product's new
// place, as the product's file does.
TEST(UserTrialReplay, ALinkThatLedNowhereFindsItsTargetsFileBesideThePlaceThatThePointingDocumentTook)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SetLink>(1, 0, 0, 0, 0),
        Do<SaveAs>(2, Session::Where::OtherFolder, 0),
        Do<SaveAs>(1, Session::Where::NewNameWithAll, 0),
        Do<MoveFolder>(0, 0),
        Do<OpenAlone>(2),
        Do<SaveAs>(0, Session::Where::ClosedDocumentsFile, 0),
        Do<Follow>(0, 0, 0),
    });
}

// A save of all writes the documents that the saved one points at, not one that only took the file that a link names:
// another document saved onto the former file of the link's target holds none of its targets.
TEST(UserTrialReplay, ASaveOfAllWritesNoDocumentThatHoldsNoneOfItsTargets)
{
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<SaveAll>(0),
        Do<SaveAs>(15, Session::Where::NewNameWithAll, 0),
        Do<NewDocument>("QORPart", 0),
        Do<SetLink>(4, 0, 0, 0, 0),
        Do<SaveAs>(0, Session::Where::ClosedDocumentsFile, 0),
        Do<OpenAlone>(0),
        Do<SaveAll>(15),
    });
    // Nor a new document that took the name that a link saved while its target was new holds, once that target left.
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SetLink>(7, 0, 0, 0, 0),
        Do<SaveAs>(3, Session::Where::OtherFolder, 0),
        Do<Remove>(0),
        Do<OpenAlone>(0),
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAll>(0),
    });
    // Nor one of a later session that took that name.
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<NewSession>(),
        Do<NewDocument>("QORProduct", 0),
        Do<OpenAlone>(0),
        Do<SaveAll>(3),
    });
}

// A part points at a product whose folder then moves. In a new session the moved product is opened alone, then the
// part, which may be written or not: its link, which holds the former path, finds nothing on disk; but the session
// takes a document of the target's name and identity for the pointed one, so that once another link binds into it,
// following reaches it there.
TEST(UserTrialReplay, AFollowMayReachTheDocumentInSessionOfTheNameAndIdentityOfItsMovedTarget)
{
    const auto opened = [](StepPtr openPart, bool pointedAt) {
        Steps steps = {
            Do<NewDocument>("QORProduct", 0),
            Do<NewDocument>("QORPart", 0),
            Do<SetLink>(3, 0, 0, 0, 0),
            Do<SaveAs>(0, Session::Where::OtherFolder, 0),
            Do<SaveAs>(7, Session::Where::NewName, 0),
            Do<MoveFolder>(0, 0),
            Do<OpenAlone>(0),
            std::move(openPart),
            Do<NewDocument>("QORProduct", 0),
        };
        if (pointedAt)
            steps.push_back(Do<SetLink>(2, 0, 0, 0, 0));
        steps.push_back(Do<Follow>(0, 0, 0));
        return steps;
    };
    for (const bool readOnly : {true, false}) {
        for (const bool pointedAt : {true, false}) {
            SCOPED_TRACE(std::string(readOnly ? "read-only" : "writable") + (pointedAt ? ", pointed at" : ""));
            EXPECT_NO_THROW(Replay(opened(readOnly ? Do<OpenReadOnly>(0) : Do<OpenAlone>(0), pointedAt)));
        }
    }
}

// A link saved while its target had no file names it by its first name; once the target is saved with all beside the
// pointing file and the folder moved, a follow finds the file of that name beside the pointing one and opens it, and
// the link leads there, as the next follow shows.
TEST(UserTrialReplay, ALinkThatFoundItsNewTargetBesideThePointingFileLeadsThere)
{
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SetLink>(0, 0, 0, 2, 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<MoveFolder>(0, 0),
        Do<OpenAlone>(5),
        Do<Follow>(0, 0, 0),
        Do<Follow>(0, 0, 0),
    });
}

// A read-only document whose file names a new one, which a save of all from it would give a name, is refused before
// anything is written.
TEST(UserTrialReplay, ASaveOfAllFromAReadOnlyDocumentThatNamesANewOneWritesNothing)
{
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<OpenReadOnly>(0),
        Do<NewDocument>("QORPart", 0),
        Do<SaveAll>(8),
    });
}

// A read-only document that holds what its file holds may count as changed all the same: one that an undo took back
// after a part that it pointed at took a new name, which made it modified; one whose file was saved where its link
// led and moved since with its folder, which the next save would write anew; one whose value was set to the one
// that it had; and one that points at a part saved elsewhere and then back onto its own file, which made it modified.
// Its own save and a save of all from it are then refused before anything is written.
TEST(UserTrialReplay, ASaveOfAllFromAReadOnlyDocumentThatCountsAsChangedMayBeRefused)
{
    const std::pair<const char*, Steps> cases[] = {
        {"a value set to the one it had",
         {
             Do<NewDocument>("QORPart", 738),
             Do<SaveAs>(0, Session::Where::OtherFolder, 0),
             Do<MoveFolder>(0, 0),
             Do<OpenReadOnly>(0),
             Do<SetValue>(0, 0, 738),
             Do<Save>(0),
             Do<SaveAll>(0),
         }},
        {"an undo took it back",
         {
             Do<NewDocument>("QORPart", 0),
             Do<SaveAs>(0, Session::Where::OtherFolder, 0),
             Do<Begin>(),
             Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
             Do<OpenReadOnly>(0),
             Do<SetLink>(3, 0, 0, 0, 0),
             Do<SaveAs>(0, Session::Where::OtherFolder, 0),
             Do<NewDocument>("QORPart", 0),
             Do<Undo>(),
             Do<SaveAll>(10),
         }},
        {"an undo took it back, another identity",
         {
             Do<NewDocument>("QORPart", 0),
             Do<SaveAs>(0, Session::Where::NewName, 0),
             Do<Remove>(0),
             Do<NewDocument>("QORPart", 0),
             Do<Begin>(),
             Do<OpenReadOnly>(0),
             Do<SetLink>(1, 0, 0, 0, 0),
             Do<SaveAs>(0, Session::Where::NewName, 0),
             Do<Undo>(),
             Do<SaveAll>(1),
         }},
        {"the part that it points at saved elsewhere and back",
         {
             Do<NewDocument>("QORPart", 0),
             Do<NewDocument>("QORProduct", 0),
             Do<SetLink>(1, 0, 0, 0, 0),
             Do<SaveAs>(0, Session::Where::NewName, 0),
             Do<SaveAs>(1, Session::Where::NewName, 0),
             Do<NewSession>(),
             Do<OpenReadOnly>(1),
             Do<Follow>(0, 0, 0),
             Do<SaveAs>(1, Session::Where::OtherFolder, 0),
             Do<SaveAs>(1, Session::Where::ClosedDocumentsFile, 0),
             Do<SaveAll>(0),
             Do<Save>(0),
         }},
        {"its folder moved",
         {
             Do<NewDocument>("QORProduct", 0),
             Do<NewDocument>("QORProduct", 0),
             Do<SetLink>(4, 0, 0, 0, 0),
             Do<SaveAs>(10, Session::Where::OtherFolder, 0),
             Do<SaveAll>(0),
             Do<MoveFolder>(0, 0),
             Do<OpenReadOnly>(15),
             Do<SaveAll>(0),
             Do<Save>(0),
         }},
    };
    ReplayEach(cases);
}

// A part in session points, in a command, at a read-only copy of its former file; after the undo the copy goes, and the
// file is opened again: the link that the redo brings back leads to the document opened from that file.
TEST(UserTrialReplay, ALinkThatARedoBringsBackLeadsToTheDocumentOpenedSinceFromTheFileOfItsRemovedTarget)
{
    Replay({
        Do<NewDocument>("QORProduct", 698),
        Do<SaveAs>(6, Session::Where::OtherFolder, 4),
        Do<SaveAs>(10, Session::Where::NewName, 4),
        Do<OpenReadOnly>(4),
        Do<Begin>(),
        Do<SetLink>(2, 3, 2, 9, 0),
        Do<Undo>(),
        Do<Remove>(7),
        Do<OpenAlone>(0),
        Do<Redo>(),
        Do<Follow>(2, 10, 7),
    });
}

// A part saved alone points at a new part, which a save of all of a copy in a folder names beside it; the folder moves.
// In a new session the first file, the target and the copy are opened: the link that the first holds names the target
// by the name that it had while it was new, and the follow reaches the target in session of that name and identity.
TEST(UserTrialReplay, ALinkSavedWhileItsTargetWasNewMayReachItInSessionByTheNameItKept)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(3, Session::Where::NewNameWithAll, 0),
        Do<SetLink>(3, 0, 0, 0, 0),
        Do<NewDocument>("QORPart", 0),
        Do<Save>(1),
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(5, Session::Where::OtherFolder, 0),
        Do<SaveAll>(5),
        Do<MoveFolder>(0, 0),
        Do<OpenReadOnly>(11),
        Do<OpenAlone>(0),
        Do<OpenReadOnly>(0),
        Do<Follow>(0, 0, 0),
    });
}

// A follow that finds the target of a link in session under the name of the file that the link holds, in a folder that
// moved, binds the link there. A read-only pointing document stays as its file holds it: a save of all from it writes
// the changed document that it now points at and answers success. A writable one counts as changed, and its save
// writes the link as leading there, whether the user changed it or not.
TEST(UserTrialReplay, AFollowIntoANamesakeLeavesOnlyAReadOnlyPointingDocumentAsItsFileHoldsIt)
{
    const auto steps = [](StepPtr open, std::initializer_list<StepPtr> then) {
        Steps all = {
            Do<NewDocument>("QORPart", 870),
            Do<NewDocument>("QORPart", 128),
            Do<SaveAs>(5, Session::Where::NewNameWithAll, 15),
            Do<SetLink>(11, 12, 2, 0, 13),
            Do<NewDocument>("QORPart", 720),
            Do<SetLink>(3, 6, 0, 4, 3),
            Do<NewDocument>("QORProduct", 992),
            Do<SaveAs>(9, Session::Where::OtherFolder, 3),
            Do<SaveAs>(8, Session::Where::NewNameWithAll, 8),
            Do<SaveAs>(4, Session::Where::ClosedDocumentsFile, 15),
            Do<MoveFolder>(1, 14),
            std::move(open),
            Do<OpenAlone>(10),
            Do<SetValue>(9, 13, 823),
            Do<OpenReadOnly>(7),
            Do<Save>(4),
            Do<Follow>(9, 11, 14),
        };
        all.insert(all.end(), then);
        return all;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"read-only", steps(Do<OpenReadOnly>(14), {Do<SaveAll>(0)})},
        {"writable, changed", steps(Do<OpenAlone>(14), {Do<SetValue>(0, 0, 5), Do<Save>(0)})},
        {"writable", steps(Do<OpenAlone>(14), {Do<Save>(0)})},
    };
    ReplayEach(cases);
}

// A product links twice to a part in a folder, which moves alone between sessions, so that the link's file is nowhere.
// In the next session the link leads at once to the part opened from its new place, the document of that file's name
// and identity, and the product counts as changed, so that its save writes the links as leading there: whether the
// part came into the session after the product, which a follow then shows, or before, so that the product's open finds
// it, or a follow of a link that an undo gave back does, or a save of all from the product, which writes the part that
// the user changed. The longest case, a trial's, opens the product while the moved
// part is in session, and the product goes when the part is removed, as a document that points at it.
TEST(UserTrialReplay, ALinkWhoseFileIsNowhereLeadsAtOnceToTheDocumentOfItsNameAndIdentityInSession)
{
    const auto steps = [](std::initializer_list<StepPtr> then) {
        Steps all = {
            Do<NewDocument>("QORPart", 1),
            Do<SaveAs>(0, Session::Where::OtherFolder, 0),
            Do<NewDocument>("QORProduct", 2),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<SetLink>(1, 0, 1, 0, 0),
            Do<SaveAs>(1, Session::Where::NewName, 0),
            Do<NewSession>(),
            Do<MoveFolder>(0, 0),
        };
        all.insert(all.end(), then);
        return all;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"the product opened after the part", steps({Do<OpenAlone>(0), Do<OpenAlone>(0), Do<Save>(1)})},
        {"the product opened first, then followed",
         steps({Do<OpenAlone>(1), Do<OpenAlone>(0), Do<Follow>(0, 0, 0), Do<Save>(0)})},
        {"the product opened first, the part changed, and the product saved with all",
         steps({Do<OpenAlone>(1), Do<OpenAlone>(0), Do<SetValue>(1, 0, 7), Do<SaveAll>(0)})},
        {"the product opened first, a link given back and followed",
         steps({Do<OpenAlone>(1), Do<OpenAlone>(0), Do<NewDocument>("QORPart", 3), Do<Begin>(),
                Do<SetLink>(0, 0, 1, 1, 0), Do<Undo>(), Do<Follow>(0, 0, 1), Do<Save>(0)})},
        {"opened while the part is in session, and removed with it",
         {
             Do<NewDocument>("QORPart", 568),
             Do<SaveAs>(10, Session::Where::NewName, 1),
             Do<SaveAs>(13, Session::Where::OtherFolder, 6),
             Do<OpenAlone>(5),
             Do<NewSession>(),
             Do<OpenAlone>(1),
             Do<SaveAs>(0, Session::Where::OwnFile, 2),
             Do<SaveAs>(14, Session::Where::OtherFolder, 7),
             Do<SaveAs>(6, Session::Where::ClosedDocumentsFile, 9),
             Do<SaveAs>(5, Session::Where::OwnFile, 3),
             Do<NewDocument>("QORProduct", 86),
             Do<SaveAs>(6, Session::Where::NewNameWithAll, 10),
             Do<OpenAlone>(8),
             Do<NewSession>(),
             Do<NewDocument>("QORPart", 857),
             Do<NewDocument>("QORPart", 522),
             Do<NewDocument>("QORProduct", 845),
             Do<SaveAs>(8, Session::Where::NewNameWithAll, 12),
             Do<OpenAlone>(14),
             Do<OpenAlone>(11),
             Do<SaveAs>(9, Session::Where::NewName, 0),
             Do<NewSession>(),
             Do<NewDocument>("QORProduct", 911),
             Do<SaveAs>(10, Session::Where::NewName, 8),
             Do<NewDocument>("QORPart", 692),
             Do<SetLink>(10, 12, 2, 4, 13),
             Do<SaveAll>(10),
             Do<SaveAs>(9, Session::Where::OtherFolder, 7),
             Do<SaveAs>(0, Session::Where::NewName, 4),
             Do<SetLink>(7, 6, 0, 7, 5),
             Do<Remove>(0),
             Do<OpenAlone>(2),
             Do<SaveAs>(11, Session::Where::ClosedDocumentsFile, 15),
             Do<OpenAlone>(9),
             Do<OpenAlone>(0),
             Do<Damage>(5, 143740),
             Do<NewDocument>("QORProduct", 319),
             Do<SaveAs>(7, Session::Where::OtherFolder, 1),
             Do<SaveAs>(11, Session::Where::NewNameWithAll, 2),
             Do<MoveFolder>(11, 3),
             Do<OpenReadOnly>(10),
             Do<OpenAlone>(13),
             Do<NewDocument>("QORPart", 29),
             Do<Remove>(15),
             Do<OpenAlone>(11),
             Do<OpenAlone>(5),
             Do<Remove>(5),
             Do<NewDocument>("QORPart", 850),
             Do<OpenAlone>(12),
             Do<NewDocument>("QORPart", 349),
             Do<NewDocument>("QORProduct", 531),
             Do<SetLink>(3, 5, 0, 4, 8),
             Do<Remove>(9),
             Do<OpenAlone>(14),
             Do<SetLink>(12, 8, 2, 2, 11),
             Do<Remove>(4),
             Do<SetLink>(4, 9, 2, 0, 15),
             Do<Remove>(13),
             Do<SetLink>(1, 5, 0, 6, 3),
             Do<SaveAs>(8, Session::Where::ClosedDocumentsFile, 13),
             Do<Save>(11),
         }},
    };
    ReplayEach(cases);
}

// A product that points at a new one is saved onto its own file, then with all under a new name, which names the new
// one beside it. In a new session the first file is opened and saved onto another product's file; a follow opens the
// file that its link names by the name that the target had while it was new. The pointing file holds the link as it
// was, which leads there: its save answers S_FALSE, and once it is changed its save writes the link as leading there.
TEST(UserTrialReplay, AFollowThatFindsTheTargetByTheNameItHadWhileNewLeavesThePointingDocumentUnchanged)
{
    const auto steps = [](std::initializer_list<StepPtr> then) {
        Steps all = {
            Do<NewDocument>("QORPart", 375),
            Do<NewDocument>("QORProduct", 144),
            Do<SaveAs>(6, Session::Where::NewName, 4),
            Do<SaveAs>(11, Session::Where::NewName, 15),
            Do<NewDocument>("QORProduct", 178),
            Do<Remove>(12),
            Do<OpenAlone>(11),
            Do<SetLink>(3, 14, 2, 0, 14),
            Do<SaveAs>(15, Session::Where::OwnFile, 14),
            Do<SaveAs>(15, Session::Where::NewNameWithAll, 14),
            Do<SaveAs>(0, Session::Where::OtherFolder, 0),
            Do<SaveAs>(1, Session::Where::NewName, 13),
            Do<NewSession>(),
            Do<NewDocument>("QORProduct", 611),
            Do<SaveAs>(1, Session::Where::ClosedDocumentsFile, 8),
            Do<OpenAlone>(8),
            Do<SaveAs>(15, Session::Where::ClosedDocumentsFile, 5),
            Do<OpenReadOnly>(2),
            Do<Follow>(3, 3, 4),
        };
        all.insert(all.end(), then);
        return all;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"unchanged", steps({Do<Save>(9)})},
        {"changed", steps({Do<SetValue>(9, 0, 7), Do<Save>(9)})},
    };
    ReplayEach(cases);
}

// A part points, in a command, at a new product; the link is undone and the part saved, then saved elsewhere, and the
// product takes a name. The first file, opened read-only, holds what the part held: it is unchanged, and its save
// answers that it is up to date, although the file keeps the undone link's target in its link table.
TEST(UserTrialReplay, AReadOnlyCopySavedAfterAnUndoneLinkIsUnchangedWhenItsFormerTargetTakesAName)
{
    Replay({
        Do<NewDocument>("QORPart", 71),
        Do<SaveAs>(1, Session::Where::OtherFolder, 5),
        Do<AddFeature>(8, 761),
        Do<NewDocument>("QORProduct", 282),
        Do<Begin>(),
        Do<SetLink>(0, 2, 0, 7, 7),
        Do<Undo>(),
        Do<Save>(10),
        Do<SaveAs>(2, Session::Where::OtherFolder, 12),
        Do<SaveAs>(11, Session::Where::NewName, 12),
        Do<OpenReadOnly>(14),
        Do<Save>(11),
    });
}

// A part saved after an undo took back its link to a new part, which then takes a file, holds no link there: read
// again, read-only, after that part took the file, it holds what its file holds, and a save of all from it finds it up
// to date.
TEST(UserTrialReplay, ASaveOfAllFromAReadOnlyDocumentSavedAfterItsLinkWasUndoneFindsItUpToDate)
{
    Replay({
        Do<Begin>(),
        Do<NewDocument>("QORPart", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<Undo>(),
        Do<SaveAs>(0, Session::Where::OwnFile, 0),
        Do<SaveAs>(3, Session::Where::NewName, 0),
        Do<NewDocument>("QORPart", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<Remove>(0),
        Do<Remove>(1),
        Do<OpenReadOnly>(0),
        Do<SaveAll>(4),
    });
}

// A link into a document that a removal after an undo took out of the session leads, once an undo or a redo brings it
// back, to the document that holds that file since, read-only or not: that document then goes only with the pointing
// one, as for any link.
TEST(UserTrialReplay, ALinkThatTheHistoryBringsBackLeadsToTheDocumentThatHoldsTheFileOfTheRemovedTarget)
{
    Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<NewDocument>("QORProduct", 0),
        Do<Begin>(),
        Do<OpenReadOnly>(0),
        Do<SetLink>(0, 0, 0, 3, 0),
        Do<Undo>(),
        Do<OpenReadOnly>(0),
        Do<Remove>(6),
        Do<OpenReadOnly>(0),
        Do<Redo>(),
        Do<Remove>(15),
    });
    for (const bool byAnUndo : {false, true}) {
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(byAnUndo ? "an undo" : "a redo") + " brings it back"
                         + (readOnly ? ", into a read-only document" : ""));
            const auto open = [&] { return readOnly ? Do<OpenReadOnly>(0) : Do<OpenAlone>(0); };
            Steps steps{
                Do<NewDocument>("QORProduct", 0),
                Do<SaveAs>(0, Session::Where::NewName, 0),
                Do<SaveAs>(0, Session::Where::NewName, 0),
                Do<NewDocument>("QORPart", 0),
                open(),
                Do<Begin>(),
                Do<SetLink>(0, 0, 0, 1, 0),
            };
            // The link goes out of effect after an undo or a redo, so that the removal of its target passes over the
            // lock that the history keeps; the next one of them brings it back.
            for (const StepPtr& step :
                 byAnUndo ? Steps{Do<Begin>(), Do<SetLink>(0, 0, 0, 0, 0), Do<Undo>(), Do<Redo>()} : Steps{Do<Undo>()})
                steps.push_back(step);
            for (const StepPtr& step :
                 {Do<Remove>(2), open(), byAnUndo ? Do<Undo>() : Do<Redo>(), Do<SaveAll>(0), Do<Remove>(2)})
                steps.push_back(step);
            EXPECT_NO_THROW(Replay(steps));
        }
    }
}

// A part saved while the product that it points at was new names the product by its first name, which the product
// keeps as a save of all of another copy names it beside the part. In a new session that copy and the first file,
// read-only, are opened, and the copy points at the first: the first reads as its file holds it, its link found beside
// it or followed there, so that a save of all from the copy writes the copy, and the first one's save answers S_FALSE.
TEST(UserTrialReplay, AReadOnlyFileWhoseLinkFindsItsNewTargetBesideItIsUnchanged)
{
    const auto steps = [](std::initializer_list<StepPtr> then) {
        Steps all = {
            Do<NewDocument>("QORPart", 0),
            Do<SaveAs>(0, Session::Where::OtherFolder, 2),
            Do<NewDocument>("QORProduct", 0),
            Do<SetLink>(0, 0, 0, 0, 0),
            Do<Save>(0),
            Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
            Do<NewSession>(),
            Do<OpenAlone>(2),
            Do<OpenReadOnly>(1),
            Do<SetLink>(0, 0, 0, 1, 0),
        };
        all.insert(all.end(), then);
        all.insert(all.end(), {Do<SaveAll>(0), Do<Save>(1)});
        return all;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"found as it opened", steps({})},
        {"followed", steps({Do<Follow>(1, 0, 0)})},
        // A product saved while the part that it points at was new, which a save of all of a copy names beside it;
        // in a new session the product alone is opened read-only and saved.
        {"opened alone",
         {
             Do<NewDocument>("QORPart", 863),
             Do<NewDocument>("QORProduct", 840),
             Do<SaveAs>(5, Session::Where::NewName, 1),
             Do<SetLink>(11, 12, 1, 0, 2),
             Do<SaveAs>(1, Session::Where::OwnFile, 2),
             Do<SaveAs>(13, Session::Where::NewName, 0),
             Do<SaveAll>(3),
             Do<SaveAs>(8, Session::Where::OtherFolder, 6),
             Do<NewSession>(),
             Do<OpenReadOnly>(2),
             Do<Save>(3),
         }},
    };
    ReplayEach(cases);
}

// A part points at a copy of a part in a folder that then moves; in a new session the pointing part and the moved copy
// are opened, and the pointing part is given a second link into the copy: its first link, whose file has the copy's
// name and identity in the folder's former place, leads there too, and the save writes both as leading there. So also
// when the pointing part is itself a copy of the one that it points at, beside a third copy opened read-only, and the
// save is one of all.
TEST(UserTrialReplay, ALinkIntoAFileOfTheNameAndIdentityOfAnotherLinksTargetLeadsThereToo)
{
    const std::pair<const char*, Steps> cases[] = {
        {"a copy of another part",
         {
             Do<NewDocument>("QORPart", 185),
             Do<SaveAs>(6, Session::Where::OtherFolder, 8),
             Do<MoveFolder>(13, 15),
             Do<NewDocument>("QORPart", 16),
             Do<OpenAlone>(9),
             Do<SetLink>(8, 14, 0, 9, 8),
             Do<SaveAs>(8, Session::Where::OtherFolder, 14),
             Do<MoveFolder>(11, 10),
             Do<OpenAlone>(15),
             Do<OpenAlone>(1),
             Do<SetLink>(15, 8, 1, 10, 5),
             Do<Save>(11),
         }},
        {"a copy of the pointing part, saved with all",
         {
             Do<NewDocument>("QORPart", 0),
             Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
             Do<SaveAs>(0, Session::Where::OtherFolder, 0),
             Do<OpenAlone>(0),
             Do<SetLink>(1, 0, 1, 0, 0),
             Do<SaveAs>(1, Session::Where::NewNameWithAll, 0),
             Do<MoveFolder>(0, 0),
             Do<OpenReadOnly>(1),
             Do<OpenAlone>(1),
             Do<OpenAlone>(0),
             Do<SetLink>(1, 0, 0, 1, 0),
             Do<SaveAll>(1),
         }},
    };
    ReplayEach(cases);
}

// A product opened from its file points at a new product, whose name is that of a file of another product beside it;
// a document in another folder that points at the first is saved with all: the new product takes its file beside the
// saved one, and the first product's file names that file, so its link leads to the new product, not to the file of
// that name beside it, whichever of the two the save writes first.
TEST(UserTrialReplay, ASaveOfAllNamesTheFileThatItGivesANewDocumentThoughAFileOfThatNameLiesBesideThePointingOne)
{
    const auto saving = [](StepPtr save) {
        return Steps{
            Do<NewDocument>("QORProduct", 1),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<NewDocument>("QORProduct", 2),
            Do<SetLink>(0, 0, 0, 1, 0),
            Do<SaveAll>(0),
            Do<SaveAs>(0, Session::Where::OtherFolder, 0),
            Do<NewSession>(),
            Do<OpenAlone>(2),
            Do<NewDocument>("QORProduct", 3),
            Do<OpenAlone>(1),
            Do<SetLink>(0, 0, 1, 0, 0),
            Do<SetLink>(2, 0, 0, 0, 0),
            std::move(save),
        };
    };
    const std::pair<const char*, Steps> cases[] = {
        {"a save of all", saving(Do<SaveAll>(2))},
        {"a save with all under a new name", saving(Do<SaveAs>(2, Session::Where::NewNameWithAll, 0))},
    };
    ReplayEach(cases);
}

// A link, in a command, into a feature that the command added; after the undo the target goes, the redo brings the
// link back, and the target's file, which never held the feature, is opened and saved under a new name, then goes
// too: a follow of the link opens nothing, as the file lacks the feature, and says so.
TEST(UserTrialReplay, AFollowIntoAFileThatLacksTheFeatureOpensNothingAndSaysWhy)
{
    Replay({
        Do<NewDocument>("QORPart", 526),
        Do<Begin>(),
        Do<SaveAs>(9, Session::Where::NewName, 13),
        Do<NewDocument>("QORProduct", 490),
        Do<AddFeature>(4, 270),
        Do<SetLink>(9, 12, 2, 1, 15),
        Do<Undo>(),
        Do<Remove>(4),
        Do<Redo>(),
        Do<OpenAlone>(3),
        Do<SaveAs>(1, Session::Where::NewName, 13),
        Do<OpenAlone>(10),
        Do<Remove>(1),
        Do<Follow>(14, 0, 4),
    });
}

// A part made in a command points at a new product; after the undo the product is saved with all under a name and
// removed, and the redo gives the link back: the open of the product's file binds the link there, and nothing stops.
TEST(UserTrialReplay, ALinkThatARedoGivesBackIntoARemovedNewTargetBindsToItsFile)
{
    Replay({
        Do<NewDocument>("QORProduct", 328),
        Do<Begin>(),
        Do<NewDocument>("QORPart", 488),
        Do<SetLink>(7, 2, 0, 7, 8),
        Do<Undo>(),
        Do<SaveAs>(8, Session::Where::NewNameWithAll, 12),
        Do<Remove>(8),
        Do<Redo>(),
        Do<OpenAlone>(4),
    });
}

// A part saved while the part that it points at was new names that part by its first name. In a new session the file
// is opened and a new part takes that name; a link into it is made in a command and undone: a save of all from the
// file writes nothing of the new part, which it does not point at.
TEST(UserTrialReplay, ASaveOfAllWritesNoNewPartThatTookTheNameOfAnEarlierTargetAfterAnUndoneLinkIntoIt)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SetLink>(0, 0, 0, 0, 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<NewSession>(),
        Do<OpenAlone>(0),
        Do<NewDocument>("QORPart", 0),
        Do<Begin>(),
        Do<SetLink>(8, 1, 1, 1, 8),
        Do<Undo>(),
        Do<SaveAll>(14),
    });
}

// Two products from their files point at each other, one of them read-only; the other takes another file. The
// read-only one, which no save may write, names the other's former file still and stays as its file holds it: its save
// answers S_FALSE, and a save of all that reaches it, from it or from the other after a change, is not refused for it,
// whether its link was followed first or not.
TEST(UserTrialReplay, AReadOnlyDocumentStaysAsItsFileHoldsItWhenTheDocumentThatItPointsAtTakesAnotherFile)
{
    const auto steps = [](std::vector<StepPtr> then) {
        Steps all{
            Do<NewDocument>("QORProduct", 1),
            Do<NewDocument>("QORProduct", 2),
            Do<SetLink>(0, 0, 0, 1, 0),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
            Do<NewSession>(),
            Do<OpenAlone>(0),
            Do<OpenReadOnly>(0),
        };
        all.insert(all.end(), then.begin(), then.end());
        return all;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"its own save", steps({Do<SaveAs>(0, Session::Where::OtherFolder, 0), Do<Save>(1)})},
        {"its own save, the other under a new name", steps({Do<SaveAs>(0, Session::Where::NewName, 0), Do<Save>(1)})},
        {"its own save, its link followed first",
         steps({Do<Follow>(1, 0, 0), Do<SaveAs>(0, Session::Where::OtherFolder, 0), Do<Follow>(1, 0, 0), Do<Save>(1)})},
        {"a save of all from it", steps({Do<SaveAs>(0, Session::Where::OtherFolder, 0), Do<SaveAll>(1)})},
        {"a save of all from the other, changed",
         steps({Do<SaveAs>(0, Session::Where::OtherFolder, 0), Do<SetValue>(0, 0, 4), Do<SaveAll>(0)})},
        {"a save of all from the other, taken twice to another file",
         steps({Do<SaveAs>(0, Session::Where::OtherFolder, 0), Do<SaveAs>(0, Session::Where::NewName, 0),
                Do<SetValue>(0, 0, 4), Do<SaveAll>(0), Do<Save>(1)})},
    };
    ReplayEach(cases);
}

// A part saved with a link to a new part, which a command then replaces; the new part takes a file, and the undo brings
// the link back. The file still names the new part by its first name: the part is modified, and its own save, or a save
// of all from a product that points at it, writes it; a save of all from a read-only copy is refused.
TEST(UserTrialReplay, AnUndoThatBringsBackALinkThatTheFileHoldsIntoANewDocumentThatTookANameLeavesItModified)
{
    const auto steps = [](StepPtr save) {
        return Steps{
            Do<NewDocument>("QORPart", 0),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<NewDocument>("QORPart", 0),
            Do<NewDocument>("QORProduct", 0),
            Do<NewDocument>("QORProduct", 0),
            Do<SetLink>(3, 0, 0, 0, 0),
            Do<SaveAs>(3, Session::Where::NewName, 0),
            Do<SetLink>(0, 0, 0, 0, 0),
            Do<Begin>(),
            Do<Save>(0),
            Do<SetLink>(0, 0, 0, 1, 0),
            Do<SaveAs>(1, Session::Where::NewName, 0),
            Do<Undo>(),
            std::move(save),
        };
    };
    const std::pair<const char*, Steps> cases[] = {
        {"its own save", steps(Do<Save>(0))},
        {"a save of all from a product that points at it", steps(Do<SaveAll>(3))},
        {"a read-only copy",
         {
             Do<NewDocument>("QORPart", 0),
             Do<NewDocument>("QORPart", 0),
             Do<NewDocument>("QORProduct", 0),
             Do<SetLink>(0, 0, 0, 0, 0),
             Do<SaveAs>(0, Session::Where::NewName, 0),
             Do<SaveAs>(0, Session::Where::NewName, 0),
             Do<OpenReadOnly>(0),
             Do<Begin>(),
             Do<SetLink>(3, 0, 0, 2, 0),
             Do<SaveAs>(1, Session::Where::NewName, 0),
             Do<Undo>(),
             Do<SaveAll>(3),
         }},
    };
    ReplayEach(cases);
}

// Two products from their files point at each other; a command takes the link of one, read-only, out, the other takes
// another file, and the undo brings the link back: the read-only file names the other by its former file, which stays,
// so the read-only document is as its file holds it, and a save of all that reaches it is not refused for it, however
// the other came into the session and whatever the history did after the undo. A writable one is written with the new
// name.
TEST(UserTrialReplay, ASaveOfAllIsNotRefusedByAReadOnlyDocumentWhoseTargetTookAnotherFileWhileItsLinkWasOut)
{
    const auto steps = [](std::vector<StepPtr> opened, std::vector<StepPtr> command, std::vector<StepPtr> after,
                          StepPtr save) {
        Steps all{
            Do<NewDocument>("QORProduct", 1),
            Do<NewDocument>("QORProduct", 2),
            Do<SetLink>(0, 0, 0, 1, 0),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
            Do<NewSession>(),
        };
        for (std::vector<StepPtr>* part : {&opened, &command, &after})
            all.insert(all.end(), part->begin(), part->end());
        all.push_back(std::move(save));
        return all;
    };
    const auto opened = [](StepPtr first, StepPtr second) {
        return std::vector<StepPtr>{std::move(first), std::move(second), Do<NewDocument>("QORProduct", 4), Do<Begin>()};
    };
    const auto relinked = [](int pointing, Session::Where where, int target) {
        return std::vector<StepPtr>{Do<SetLink>(pointing, 0, 0, 1, 0), Do<SaveAs>(target, where, 0), Do<Undo>()};
    };
    const auto changedToo = [](std::vector<StepPtr> command) {
        command.insert(command.begin(), Do<AddFeature>(0, 5));
        return command;
    };
    const std::vector<StepPtr> targetFirst = opened(Do<OpenAlone>(0), Do<OpenReadOnly>(0));
    const std::pair<const char*, Steps> cases[] = {
        {"the other into another folder",
         steps(targetFirst, relinked(1, Session::Where::OtherFolder, 0), {}, Do<SaveAll>(0))},
        {"the other under a new name", steps(targetFirst, relinked(1, Session::Where::NewName, 0), {}, Do<SaveAll>(0))},
        {"the other changed in the command too",
         steps(targetFirst, changedToo(relinked(1, Session::Where::OtherFolder, 0)), {}, Do<SaveAll>(0))},
        {"redone and undone again",
         steps(targetFirst, relinked(1, Session::Where::OtherFolder, 0), {Do<Redo>(), Do<Undo>()}, Do<SaveAll>(0))},
        {"the other reached by the link", steps(opened(Do<OpenReadOnly>(1), Do<Follow>(0, 0, 0)),
                                                relinked(0, Session::Where::OtherFolder, 1), {}, Do<SaveAll>(1))},
        {"the other opened after the read-only one",
         steps(opened(Do<OpenReadOnly>(1), Do<OpenAlone>(0)), relinked(0, Session::Where::OtherFolder, 1), {},
               Do<SaveAll>(1))},
        {"writable", steps(opened(Do<OpenAlone>(0), Do<OpenAlone>(0)), relinked(1, Session::Where::OtherFolder, 0), {},
                           Do<SaveAll>(0))},
    };
    ReplayEach(cases);
}

// A part points at a new product, which points back, and is saved into a folder while the product is new, so that its
// file names the product by the name that it had then; then again with all, which gives the product that name beside
// it. The folder moves. A product opened read-only from there finds the part's file where it moved and stays as its
// file holds it: its save answers S_FALSE, and a save of all that reaches it is not refused for it, from the part's
// first file, read-only or not, which finds the product beside it, or from the product itself.
TEST(UserTrialReplay, AReadOnlyDocumentWhoseLinksFindTheirFilesWhereTheirFolderMovedIsUnchanged)
{
    const auto moved = [](std::vector<StepPtr> then) {
        Steps steps{
            Do<NewDocument>("QORPart", 1),
            Do<NewDocument>("QORProduct", 2),
            Do<SetLink>(0, 0, 0, 0, 0),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<SaveAs>(0, Session::Where::OtherFolder, 0),
            Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
            Do<MoveFolder>(0, 0),
        };
        steps.insert(steps.end(), then.begin(), then.end());
        return steps;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"its own save", moved({Do<OpenReadOnly>(0), Do<Save>(0)})},
        {"a save of all from it", moved({Do<OpenReadOnly>(0), Do<OpenReadOnly>(0), Do<SaveAll>(0)})},
        {"a save of all from the part's first file, read-only, opened after it",
         moved({Do<OpenReadOnly>(0), Do<OpenReadOnly>(0), Do<SaveAll>(1)})},
        {"a save of all from the part's first file, read-only, opened before it",
         moved({Do<OpenReadOnly>(1), Do<OpenReadOnly>(0), Do<SaveAll>(0)})},
        {"a save of all from the part's first file, writable",
         moved({Do<OpenReadOnly>(0), Do<OpenAlone>(0), Do<SaveAll>(1)})},
    };
    ReplayEach(cases);
}

// A product points, in a command, at a part that has a file in another folder, and is saved; the command is undone,
// the part is saved onto a file that an earlier save of it wrote, and the redo brings the link back. The product's file
// names the part's file of before: the product is modified, and a save of all from it writes the part's file now.
TEST(UserTrialReplay, ARedoThatBringsBackALinkThatTheFileHoldsIntoAPartThatTookItsFormerFileLeavesItModified)
{
    Replay({
        Do<NewDocument>("QORProduct", 551),
        Do<NewDocument>("QORPart", 227),
        Do<Begin>(),
        Do<SaveAs>(12, Session::Where::NewName, 5),
        Do<SaveAs>(7, Session::Where::OtherFolder, 15),
        Do<SaveAs>(7, Session::Where::NewName, 2),
        Do<SetLink>(0, 14, 2, 4, 12),
        Do<Save>(0),
        Do<Undo>(),
        Do<SaveAs>(1, Session::Where::ClosedDocumentsFile, 4),
        Do<Redo>(),
        Do<SaveAll>(4),
    });
}

// A part saved while the part that it points at was new names that part by its first name, which the target keeps as a
// save of all of a copy names it beside the file. In a new session the target is opened and changed, and the first file
// opened too, before or after it, writable or read-only: its link finds the target in session beside it, so a save of
// all from it writes the changed target, which it points at.
TEST(UserTrialReplay, ASaveOfAllFromAFileThatNamesANewTargetByItsFirstNameWritesThatTargetChangedBesideIt)
{
    const auto steps = [](std::initializer_list<StepPtr> then) {
        Steps all = {
            Do<NewDocument>("QORPart", 1),
            Do<NewDocument>("QORPart", 2),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<SetLink>(0, 0, 0, 0, 0),
            Do<Save>(0),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<SaveAll>(0),
            Do<NewSession>(),
        };
        all.insert(all.end(), then);
        return all;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"opened after the target", steps({Do<OpenAlone>(0), Do<AddFeature>(0, 3), Do<OpenAlone>(0), Do<SaveAll>(1)})},
        {"opened before the target", steps({Do<OpenAlone>(1), Do<OpenAlone>(0), Do<AddFeature>(1, 3), Do<SaveAll>(0)})},
        {"read-only", steps({Do<OpenAlone>(0), Do<AddFeature>(0, 3), Do<OpenReadOnly>(0), Do<SaveAll>(1)})},
    };
    ReplayEach(cases);
}

// A product saved in one folder points at a document in another, which then moves, so that the link leads nowhere from
// where the product is. In a later session the moved document, opened from its new place, changes, and after an undo a
// link from the product into it is refused: the refusal leaves the product's link where it led, so that a save of all
// from the product writes the moved document no more than a save of the product alone would; its own save writes it.
TEST(UserTrialReplay, ASaveOfAllAfterARefusedLinkWritesNoDocumentOfTheNameAndIdentityOfItsLinksMovedTarget)
{
    const std::pair<const char*, Steps> cases[] = {
        {"a moved product given a link in a command",
         {
             Do<NewDocument>("QORProduct", 0),
             Do<NewDocument>("QORPart", 0),
             Do<NewDocument>("QORProduct", 0),
             Do<NewDocument>("QORProduct", 0),
             Do<NewDocument>("QORProduct", 0),
             Do<SaveAs>(0, Session::Where::OtherFolder, 13),
             Do<SaveAs>(7, Session::Where::NewName, 0),
             Do<SetLink>(2, 0, 0, 0, 0),
             Do<SaveAll>(2),
             Do<NewSession>(),
             Do<OpenAlone>(3),
             Do<SaveAs>(0, Session::Where::OtherFolder, 0),
             Do<MoveFolder>(15, 0),
             Do<OpenReadOnly>(10),
             Do<Begin>(),
             Do<OpenAlone>(0),
             Do<NewDocument>("QORProduct", 0),
             Do<Undo>(),
             Do<Remove>(0),
             Do<OpenAlone>(0),
             Do<NewDocument>("QORPart", 0),
             Do<SetLink>(0, 0, 0, 7, 0),
             Do<OpenAlone>(0),
             Do<Begin>(),
             Do<Remove>(8),
             Do<SetLink>(6, 0, 0, 0, 0),
             Do<SaveAll>(0),
             Do<Save>(6),
         }},
        {"a moved part given a link",
         {
             Do<NewDocument>("QORProduct", 502),
             Do<SaveAs>(5, Session::Where::NewNameWithAll, 4),
             Do<NewDocument>("QORPart", 176),
             Do<SetLink>(8, 2, 1, 7, 15),
             Do<SaveAs>(7, Session::Where::OtherFolder, 5),
             Do<Save>(0),
             Do<MoveFolder>(2, 9),
             Do<NewDocument>("QORProduct", 856),
             Do<NewDocument>("QORProduct", 272),
             Do<SetLink>(1, 14, 0, 2, 15),
             Do<OpenAlone>(14),
             Do<OpenAlone>(5),
             Do<SetLink>(10, 12, 0, 5, 13),
             Do<Begin>(),
             Do<Undo>(),
             Do<Remove>(4),
             Do<SetLink>(5, 11, 2, 2, 12),
             Do<SaveAll>(5),
         }},
    };
    ReplayEach(cases);
}

// A product points at a part in a folder that then moves, and, in a new session, at a second file of that part, which
// is then saved onto the part's file in the moved folder: the product's file names two files of one name and one
// identity, one where the folder was and one where it is. After a reopen the link into the file that is there reaches
// it, though the other leads nowhere.
TEST(UserTrialReplay, ALinkIntoOneOfTwoFilesOfOneNameAndIdentityReachesItWhenTheOtherMovedAway)
{
    Replay({
        Do<NewDocument>("QORPart", 0),
        Do<SaveAs>(0, Session::Where::NewName, 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SetLink>(1, 0, 0, 0, 0),
        Do<SaveAs>(1, Session::Where::OtherFolder, 1),
        Do<MoveFolder>(0, 0),
        Do<OpenAlone>(1),
        Do<OpenAlone>(1),
        Do<SetLink>(0, 0, 1, 0, 0),
        Do<SaveAs>(1, Session::Where::ClosedDocumentsFile, 0),
        Do<Save>(0),
    });
}

// A product's file holds a link into a part that is not in session. A command points the link elsewhere; meanwhile the
// part's file is opened and saved under another name, and opened again. The undo brings the link back into the part
// that took the other name, as the product's file names the part that took it, and the product's save writes it so;
// but once the command saved the product under another name, its file holds that link no more, and the undo brings
// it back into the part that holds the file then.
TEST(UserTrialReplay, AnUndoBringsBackALinkThatTheFileHoldsIntoTheDocumentThatTookAnotherNameMeanwhile)
{
    const auto relinked = [](std::initializer_list<StepPtr> inTheCommand) {
        Steps steps{
            Do<NewDocument>("QORPart", 1),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<NewDocument>("QORProduct", 2),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<SaveAs>(1, Session::Where::NewName, 0),
            Do<NewSession>(),
            Do<OpenAlone>(1),
            Do<NewDocument>("QORPart", 3),
            Do<Begin>(),
            Do<SetLink>(0, 0, 0, 1, 0),
        };
        steps.insert(steps.end(), inTheCommand);
        steps.insert(steps.end(), {
                                      Do<OpenAlone>(0),
                                      Do<SaveAs>(2, Session::Where::NewName, 0),
                                      Do<OpenAlone>(0),
                                      Do<Undo>(),
                                      Do<Save>(0),
                                  });
        return steps;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"the file holds it", relinked({})},
        {"the product saved under another name", relinked({Do<SaveAs>(0, Session::Where::NewName, 0)})},
        {"the product saved in another folder", relinked({Do<SaveAs>(0, Session::Where::OtherFolder, 0)})},
    };
    ReplayEach(cases);
}

// A product points at a part whose folder then moves. In a new session the product and the part in its new place are
// opened, and after an undo or a redo a link from the product into the part is refused: the product's link, which finds
// its file nowhere, still leads nowhere, and a save under a new name, onto a closed document's file, onto its own file
// or with all under a new name writes it as the file held it.
TEST(UserTrialReplay, ARefusedLinkLeavesAnotherLinkOfItsDocumentWhereItLed)
{
    const auto steps = [](bool twoFiles, Steps history, StepPtr save) {
        Steps all{
            Do<NewDocument>("QORProduct", 0),
            Do<NewDocument>("QORPart", 0),
            Do<SetLink>(0, 0, 0, 1, 0),
            Do<SaveAs>(1, Session::Where::OtherFolder, 0),
            Do<SaveAs>(0, Session::Where::NewName, 0),
        };
        // A second file of the product, which stays closed, for a save onto a closed document's file.
        if (twoFiles)
            all.push_back(Do<SaveAs>(0, Session::Where::NewName, 0));
        all.insert(all.end(), {Do<MoveFolder>(0, 0), Do<OpenAlone>(1), Do<OpenAlone>(0)});
        all.insert(all.end(), history.begin(), history.end());
        all.insert(all.end(), {Do<SetLink>(0, 0, 0, 1, 0), std::move(save)});
        return all;
    };
    const Steps undo{Do<Begin>(), Do<Undo>()};
    const Steps redo{Do<Begin>(), Do<Undo>(), Do<Redo>()};
    const std::pair<const char*, Steps> cases[] = {
        {"after an undo, under a new name", steps(false, undo, Do<SaveAs>(0, Session::Where::NewName, 0))},
        {"after a redo, under a new name", steps(false, redo, Do<SaveAs>(0, Session::Where::NewName, 0))},
        {"onto a closed document's file", steps(true, undo, Do<SaveAs>(0, Session::Where::ClosedDocumentsFile, 0))},
        {"onto its own file", steps(false, undo, Do<SaveAs>(0, Session::Where::OwnFile, 0))},
        {"a save of all under a new name", steps(false, redo, Do<SaveAs>(0, Session::Where::NewNameWithAll, 0))},
    };
    ReplayEach(cases);
}

// A part is saved while the part that it points at is new, and again with all, which gives the new part a file under
// its first name; the new part then takes another name. Both files are opened: the link of the first file leads to the
// new part of this session, not into the file of its first name beside, which is open too.
TEST(UserTrialReplay, ALinkSavedWhileItsTargetWasNewLeadsToItInTheSameSessionThoughTheFileOfItsFirstNameIsOpen)
{
    Replay({
        Do<NewDocument>("QORPart", 1),
        Do<NewDocument>("QORPart", 2),
        Do<SetLink>(0, 0, 0, 1, 0),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<SaveAs>(0, Session::Where::NewNameWithAll, 0),
        Do<SaveAs>(1, Session::Where::NewName, 0),
        Do<OpenAlone>(0),
        Do<OpenAlone>(0),
    });
}

// A link leads nowhere once its target's folder moved. Its document, saved onto a file in that folder, finds the
// target's file beside it: a follow reaches the document in session that holds it. Saved back onto its former file,
// the link holds the path that it held all along, and a follow from there finds nothing.
TEST(UserTrialReplay, ALinkThatFindsItsTargetBesideAPlaceThatItsDocumentTookLeadsThereUntilItLeaves)
{
    const std::pair<const char*, Steps> cases[] = {
        {"the target in session",
         {
             Do<NewDocument>("QORPart", 1),
             Do<NewDocument>("QORProduct", 2),
             Do<SetLink>(1, 0, 0, 0, 0),
             Do<SaveAs>(0, Session::Where::OtherFolder, 0),
             Do<SaveAs>(1, Session::Where::NewName, 0),
             Do<NewDocument>("QORProduct", 3),
             Do<SaveAs>(2, Session::Where::OtherFolder, 0),
             Do<MoveFolder>(0, 0),
             Do<OpenAlone>(2),
             Do<OpenAlone>(0),
             Do<SaveAs>(0, Session::Where::ClosedDocumentsFile, 0),
             Do<Follow>(0, 0, 0),
         }},
        {"the document back at its former file",
         {
             Do<NewDocument>("QORPart", 1),
             Do<NewDocument>("QORPart", 2),
             Do<SetLink>(1, 0, 0, 0, 0),
             Do<SaveAs>(0, Session::Where::OtherFolder, 1),
             Do<SaveAs>(1, Session::Where::NewName, 0),
             Do<NewDocument>("QORPart", 3),
             Do<SaveAs>(2, Session::Where::OtherFolder, 1),
             Do<MoveFolder>(0, 0),
             Do<OpenAlone>(2),
             Do<SaveAs>(0, Session::Where::ClosedDocumentsFile, 1),
             Do<SaveAs>(0, Session::Where::ClosedDocumentsFile, 1),
             Do<Follow>(0, 0, 0),
         }},
    };
    ReplayEach(cases);
}

// A part saved while its target was new is read in a later session, where its link finds the target's file of that
// first name beside it, also after their folder moved, and saved elsewhere, which names that file. The target's file
// is opened and changed: a save of all from the part writes it.
TEST(UserTrialReplay, ALinkThatFoundItsTargetByItsFirstNameLeadsASaveOfAllThereOnceItsDocumentMoved)
{
    const auto reading = [](std::initializer_list<StepPtr> between) {
        Steps steps{
            Do<NewDocument>("QORPart", 1),
            Do<NewDocument>("QORPart", 2),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<SaveAs>(1, Session::Where::OtherFolder, 0),
            Do<SaveAs>(1, Session::Where::NewNameWithAll, 0),
            Do<NewSession>(),
        };
        steps.insert(steps.end(), between);
        steps.insert(steps.end(), {
                                      Do<OpenAlone>(1),
                                      Do<SaveAs>(0, Session::Where::OtherFolder, 1),
                                      Do<OpenAlone>(0),
                                      Do<SetLink>(1, 0, 0, 0, 0),
                                      Do<SaveAll>(0),
                                  });
        return steps;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"read once", reading({})},
        {"read, then the folder moved", reading({Do<OpenAlone>(1), Do<MoveFolder>(0, 0)})},
    };
    ReplayEach(cases);
}

// A product points at a part whose folder then moves. In a new session the part, from its new place, and the product
// are opened: the product's link, which finds its file nowhere, leads nowhere, and the part goes alone, also when a
// command points the link at another part and an undo gives it back. Once a link of the product is made into the part,
// the links that the product holds, and those that its commands took out, lead to the part as a document of their
// file's name and identity. And while a link of any document, or one that the history keeps, is bound into the part,
// a link that an undo or a redo gives back finds the part so. The part's removal then takes the product along, and a
// save of all from the product writes the part when it changed.
TEST(UserTrialReplay, ALinkThatTheHistoryGivesBackLeadsToTheDocumentOfItsFilesNameAndIdentityThatALinkIsBoundInto)
{
    const auto moved = [](std::initializer_list<StepPtr> then) {
        Steps steps{
            Do<NewDocument>("QORPart", 1),
            Do<NewDocument>("QORProduct", 2),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<SaveAs>(0, Session::Where::OtherFolder, 1),
            Do<SaveAs>(1, Session::Where::OtherFolder, 0),
            Do<MoveFolder>(1, 0),
            Do<OpenAlone>(0),
            Do<OpenAlone>(0),
            Do<NewDocument>("QORPart", 3),
            Do<Begin>(),
        };
        steps.insert(steps.end(), then);
        return steps;
    };
    // The product is the first document, the moved part the second and the new part the third; a link's target is
    // counted among the other two.
    const StepPtr intoTheMovedPart = Do<SetLink>(0, 0, 0, 0, 0);
    const StepPtr intoTheNewPart = Do<SetLink>(0, 0, 0, 1, 0);
    const StepPtr otherIntoTheMovedPart = Do<SetLink>(0, 0, 1, 0, 0);
    const StepPtr newPartIntoTheMovedPart = Do<SetLink>(2, 0, 0, 1, 0);
    const std::pair<const char*, Steps> cases[] = {
        {"no link into the part",
         moved({intoTheNewPart, Do<Undo>(), Do<Begin>(), Do<SetValue>(1, 0, 7), Do<SaveAll>(0), Do<Remove>(1)})},
        {"the undone link into the part", moved({intoTheMovedPart, Do<Undo>(), Do<Remove>(1)})},
        {"undone, redone and undone again",
         moved({intoTheMovedPart, Do<Undo>(), Do<Redo>(), Do<Undo>(), Do<Remove>(1)})},
        {"a save of all after the undo",
         moved({intoTheMovedPart, Do<Undo>(), Do<Begin>(), Do<SetValue>(1, 0, 7), Do<SaveAll>(0)})},
        {"another link into the part in the same command",
         moved({intoTheNewPart, otherIntoTheMovedPart, Do<Undo>(), Do<Remove>(1)})},
        {"another link into the part in a later command",
         moved({intoTheNewPart, Do<Begin>(), otherIntoTheMovedPart, Do<Undo>(), Do<Undo>(), Do<Remove>(1)})},
        {"that later link let go of before the undo",
         moved({intoTheNewPart, Do<Begin>(), otherIntoTheMovedPart, Do<Undo>(), Do<Begin>(), Do<SetValue>(2, 0, 5),
                Do<Undo>(), Do<Undo>(), Do<Remove>(1)})},
        {"a link of the new part into the part",
         moved({newPartIntoTheMovedPart, Do<Begin>(), intoTheNewPart, Do<Undo>(), Do<Remove>(1)})},
    };
    ReplayEach(cases);
}

// A part points at a product, both saved in one folder, which then moves. The part, opened from there, is saved into a
// new folder of the former name and pointed at a new product, which a save of all names as the moved product was
// named: its file takes the path that the link of the part's moved file holds. That link seeks the path first and
// leads there, to a document that lacks its target, whether the moved file is opened only in a later session or was in
// session when the new file came; in session, the link keeps the moved product that it found.
TEST(UserTrialReplay, ALinkLeadsToAFileMadeSinceAtThePathThatItHoldsThoughItFoundItsTargetWhereItMoved)
{
    const auto moved = [](std::initializer_list<StepPtr> meanwhile, std::initializer_list<StepPtr> then) {
        Steps steps{
            Do<NewDocument>("QORProduct", 1),
            Do<NewDocument>("QORPart", 2),
            Do<SaveAs>(1, Session::Where::OtherFolder, 0),
            Do<SetLink>(1, 0, 1, 0, 0),
            Do<SaveAs>(1, Session::Where::NewNameWithAll, 0),
            Do<MoveFolder>(0, 0),
            Do<OpenAlone>(2),
            Do<NewDocument>("QORProduct", 3),
            Do<SaveAs>(0, Session::Where::OtherFolder, 0),
            Do<SetLink>(0, 0, 1, 0, 0),
        };
        steps.insert(steps.end(), meanwhile);
        // The new product takes its former name in the folder of the first save.
        steps.push_back(Do<SaveAs>(0, Session::Where::NewNameWithAll, 0));
        steps.insert(steps.end(), then);
        return steps;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"the part out of session", moved({}, {})},
        {"the part in session", moved({Do<OpenAlone>(2)}, {})},
        {"the part in session, its link followed then", moved({Do<OpenAlone>(2)}, {Do<Follow>(1, 0, 0)})},
    };
    ReplayEach(cases);
}

// A part holds two links into another part, whose folder moves between sessions; in the next one the moved part is
// opened from its new place, changed and saved, and a follow of one link reaches it there, as the document of the
// name and identity of the link's file. The pointing part's links into that file share one pointed document, so the
// other link leads there too: the next save that writes the pointing part, alone, with all or under another name,
// writes both as leading to the moved part.
TEST(UserTrialReplay, AFollowIntoANamesakeTakesTheOtherLinksOfItsDocumentIntoThatFileAlong)
{
    const auto followed = [](std::initializer_list<StepPtr> then) {
        Steps steps{
            Do<NewDocument>("QORPart", 1),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<NewDocument>("QORPart", 2),
            Do<SetLink>(0, 0, 1, 1, 0),
            Do<SaveAs>(1, Session::Where::OtherFolder, 0),
            Do<SetLink>(1, 0, 2, 0, 0),
            Do<Save>(1),
            Do<SetLink>(0, 0, 0, 1, 0),
            Do<Save>(0),
            Do<MoveFolder>(0, 0),
            Do<OpenAlone>(0),
            Do<Follow>(0, 0, 0),
            Do<SetValue>(0, 0, 3),
            Do<SaveAll>(0),
            Do<Follow>(1, 0, 1),
        };
        steps.insert(steps.end(), then);
        return steps;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"saved", followed({Do<SetValue>(1, 0, 4), Do<Save>(1)})},
        {"saved with all", followed({Do<SetValue>(1, 0, 4), Do<SaveAll>(1)})},
        {"saved under a new name", followed({Do<SaveAs>(1, Session::Where::NewName, 0)})},
        {"saved in another folder", followed({Do<SaveAs>(1, Session::Where::OtherFolder, 1)})},
        {"saved with all from the moved part", followed({Do<SetValue>(1, 0, 4), Do<SaveAll>(0)})},
        {"changed in a command, undone, saved under a new name",
         followed({Do<Begin>(), Do<SetValue>(1, 0, 4), Do<Undo>(), Do<SaveAs>(1, Session::Where::NewName, 0)})},
        {"changed in a command, undone and redone, saved",
         followed({Do<Begin>(), Do<SetValue>(1, 0, 4), Do<Undo>(), Do<Redo>(), Do<Save>(1)})},
        {"changed by an undo",
         {
             Do<NewDocument>("QORPart", 781),
             Do<SaveAs>(13, Session::Where::NewName, 14),
             Do<NewDocument>("QORPart", 489),
             Do<SetLink>(0, 0, 1, 6, 12),
             Do<SaveAs>(9, Session::Where::OtherFolder, 12),
             Do<SetLink>(11, 5, 2, 4, 15),
             Do<Save>(1),
             Do<SetLink>(0, 12, 0, 3, 14),
             Do<Save>(2),
             Do<MoveFolder>(2, 9),
             Do<NewDocument>("QORPart", 107),
             Do<OpenAlone>(8),
             Do<SetValue>(3, 8, 115),
             Do<Follow>(2, 11, 2),
             Do<Begin>(),
             Do<SetValue>(8, 9, 82),
             Do<SaveAll>(4),
             Do<Undo>(),
             Do<Remove>(12),
             Do<Follow>(7, 6, 9),
             Do<Save>(1),
         }},
        {"a product reached from a read-only copy, after a damaged file and removals",
         {
             Do<NewDocument>("QORProduct", 650),
             Do<SaveAs>(11, Session::Where::OtherFolder, 4),
             Do<SaveAs>(5, Session::Where::NewNameWithAll, 14),
             Do<NewDocument>("QORPart", 16),
             Do<OpenAlone>(10),
             Do<SetLink>(12, 9, 1, 15, 6),
             Do<Remove>(1),
             Do<SetLink>(8, 3, 0, 7, 4),
             Do<SaveAs>(12, Session::Where::OtherFolder, 6),
             Do<SaveAs>(1, Session::Where::OtherFolder, 15),
             Do<MoveFolder>(7, 3),
             Do<Damage>(7, 656995),
             Do<OpenReadOnly>(13),
             Do<OpenAlone>(4),
             Do<NewDocument>("QORPart", 762),
             Do<NewDocument>("QORPart", 21),
             Do<SetLink>(12, 10, 0, 15, 7),
             Do<Remove>(7),
             Do<SetLink>(2, 0, 1, 10, 13),
             Do<OpenAlone>(5),
             Do<Follow>(8, 6, 15),
             Do<SaveAs>(3, Session::Where::NewName, 6),
         }},
        {"products, saved with all",
         {
             Do<NewDocument>("QORProduct", 117),
             Do<SaveAs>(5, Session::Where::OtherFolder, 2),
             Do<Remove>(7),
             Do<NewDocument>("QORProduct", 331),
             Do<OpenAlone>(0),
             Do<SetLink>(9, 5, 1, 10, 1),
             Do<SetLink>(6, 10, 2, 5, 14),
             Do<SetLink>(14, 6, 0, 12, 7),
             Do<SaveAs>(10, Session::Where::NewNameWithAll, 11),
             Do<MoveFolder>(2, 6),
             Do<OpenAlone>(2),
             Do<SaveAs>(7, Session::Where::OwnFile, 9),
             Do<OpenAlone>(8),
             Do<Follow>(3, 12, 2),
             Do<SetValue>(13, 8, 55),
             Do<SaveAll>(14),
         }},
        {"reached in a read-only copy, saved with all under a new name",
         {
             Do<NewDocument>("QORPart", 856),
             Do<SaveAs>(12, Session::Where::OtherFolder, 15),
             Do<NewDocument>("QORProduct", 661),
             Do<Remove>(10),
             Do<NewDocument>("QORPart", 824),
             Do<SaveAs>(10, Session::Where::NewName, 1),
             Do<NewDocument>("QORProduct", 134),
             Do<OpenReadOnly>(0),
             Do<Remove>(8),
             Do<SaveAs>(6, Session::Where::NewName, 4),
             Do<Remove>(4),
             Do<SetLink>(12, 13, 0, 13, 11),
             Do<SetLink>(14, 13, 1, 14, 2),
             Do<Save>(2),
             Do<NewDocument>("QORProduct", 840),
             Do<OpenAlone>(1),
             Do<SaveAs>(6, Session::Where::OtherFolder, 15),
             Do<MoveFolder>(1, 7),
             Do<Begin>(),
             Do<NewDocument>("QORPart", 584),
             Do<NewDocument>("QORProduct", 330),
             Do<NewDocument>("QORProduct", 344),
             Do<SaveAs>(8, Session::Where::NewName, 13),
             Do<SaveAs>(11, Session::Where::NewName, 2),
             Do<NewDocument>("QORPart", 818),
             Do<OpenAlone>(4),
             Do<OpenReadOnly>(10),
             Do<OpenReadOnly>(8),
             Do<OpenReadOnly>(6),
             Do<AddFeature>(7, 228),
             Do<Undo>(),
             Do<Follow>(15, 7, 10),
             Do<OpenAlone>(7),
             Do<NewDocument>("QORProduct", 152),
             Do<SaveAs>(14, Session::Where::NewNameWithAll, 7),
         }},
    };
    ReplayEach(cases);
}

// A product and a part point at each other; the product's folder moves between sessions. In the next one the product
// is opened from its new place, changed and, in one case, saved; a follow of its link opens the part, whose own link
// still names the product's former file, which is gone. A command points the part's link elsewhere and an undo gives
// it back: once a save in this session wrote the product's file, the session finds the product by that file's name and
// identity, and the link leads there, so a save with all from the product writes the part's link as leading to the
// product's new file, and the part's other links into that file go along. Unsaved, the product is not found so, nor is
// a document whose file was written at another place than the one that the link names, or that does not point at the
// part, and the link stays with the file that it names.
TEST(UserTrialReplay, ALinkThatAnUndoGivesBackLeadsToTheDocumentOfItsFilesNameAndIdentityOnceASaveWroteIt)
{
    const auto steps = [](bool saved) {
        Steps all{
            Do<NewDocument>("QORProduct", 416),
            Do<NewDocument>("QORPart", 721),
            Do<SaveAs>(0, Session::Where::OtherFolder, 3),
            Do<SaveAs>(12, Session::Where::NewNameWithAll, 11),
            Do<SaveAs>(7, Session::Where::NewNameWithAll, 2),
            Do<SaveAs>(10, Session::Where::NewName, 2),
            Do<OpenAlone>(11),
            Do<SetLink>(13, 12, 0, 2, 8),
            Do<OpenAlone>(7),
            Do<NewDocument>("QORProduct", 959),
            Do<NewDocument>("QORPart", 601),
            Do<Save>(7),
            Do<SetLink>(12, 6, 0, 0, 2),
            Do<Save>(6),
            Do<MoveFolder>(5, 11),
            Do<OpenAlone>(2),
            Do<NewDocument>("QORPart", 455),
            Do<NewDocument>("QORProduct", 849),
            Do<NewDocument>("QORProduct", 911),
            Do<SetValue>(0, 8, 25),
        };
        if (saved)
            all.push_back(Do<Save>(4));
        all.insert(all.end(), {
                                  Do<Follow>(1, 3, 15),
                                  Do<SetValue>(4, 11, 9),
                                  Do<Begin>(),
                                  Do<SetLink>(4, 4, 0, 13, 0),
                                  Do<Undo>(),
                                  Do<SaveAs>(0, Session::Where::NewNameWithAll, 8),
                              });
        return all;
    };
    // A part saved from its new place, whose file was at the link's place before, or elsewhere.
    const auto savedFromItsNewPlace = [](bool atTheLinksPlace) {
        Steps all{
            Do<NewDocument>("QORProduct", 878),
            Do<NewDocument>("QORPart", 796),
            Do<NewDocument>("QORProduct", 893),
            Do<NewDocument>("QORPart", 676),
            Do<NewDocument>("QORPart", 604),
            Do<NewDocument>("QORPart", 578),
            Do<SaveAs>(9, Session::Where::OtherFolder, 3),
            Do<NewDocument>("QORPart", 866),
            Do<NewDocument>("QORProduct", 283),
            Do<NewDocument>("QORProduct", 866),
            Do<MoveFolder>(13, 15),
            Do<OpenAlone>(14),
            Do<NewDocument>("QORPart", 910),
            Do<NewDocument>("QORPart", 472),
            Do<Remove>(7),
            Do<SetLink>(13, 3, 0, 1, 2),
            Do<SaveAs>(11, Session::Where::OtherFolder, 14),
            Do<SaveAs>(10, Session::Where::NewName, 13),
        };
        if (atTheLinksPlace)
            all.insert(all.end(), {Do<OpenAlone>(2), Do<SaveAs>(8, Session::Where::OwnFile, 6)});
        all.insert(all.end(), {
                                  Do<MoveFolder>(10, 7),
                                  Do<OpenAlone>(10),
                                  Do<NewDocument>("QORProduct", 446),
                                  Do<SaveAs>(10, Session::Where::NewNameWithAll, 1),
                                  Do<NewDocument>("QORProduct", 312),
                                  Do<NewDocument>("QORPart", 195),
                                  Do<OpenAlone>(5),
                                  Do<OpenAlone>(1),
                                  Do<NewDocument>("QORPart", 711),
                                  Do<AddFeature>(5, 705),
                                  Do<OpenReadOnly>(8),
                                  Do<Begin>(),
                                  Do<SaveAll>(13),
                                  Do<NewDocument>("QORPart", 468),
                                  Do<SetLink>(13, 13, 0, 7, 6),
                                  Do<Undo>(),
                              });
        return all;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"the product saved", steps(true)},
        {"the product not saved", steps(false)},
        {"the part's other link into that file going along",
         {
             Do<NewDocument>("QORProduct", 416),
             Do<NewDocument>("QORPart", 721),
             Do<SaveAs>(0, Session::Where::OtherFolder, 3),
             Do<SaveAs>(12, Session::Where::NewNameWithAll, 11),
             Do<SaveAs>(7, Session::Where::NewNameWithAll, 2),
             Do<SaveAs>(10, Session::Where::NewName, 2),
             Do<OpenAlone>(11),
             Do<SetLink>(13, 12, 0, 2, 8),
             Do<OpenAlone>(7),
             Do<SetLink>(5, 14, 2, 9, 0),
             Do<NewDocument>("QORProduct", 959),
             Do<NewDocument>("QORPart", 601),
             Do<Save>(7),
             Do<SetLink>(12, 6, 0, 0, 2),
             Do<Save>(6),
             Do<MoveFolder>(5, 11),
             Do<OpenAlone>(2),
             Do<NewDocument>("QORPart", 455),
             Do<NewDocument>("QORProduct", 849),
             Do<NewDocument>("QORProduct", 911),
             Do<SetValue>(0, 8, 25),
             Do<Save>(4),
             Do<Follow>(1, 3, 15),
             Do<SetValue>(4, 11, 9),
             Do<Begin>(),
             Do<SetLink>(4, 4, 0, 13, 0),
             Do<Undo>(),
             Do<SaveAs>(0, Session::Where::NewNameWithAll, 8),
         }},
        // A part saved from its new place, whose file was at the link's place before, but which points at nothing.
        {"a part saved whose file was at the link's place before, pointing at nothing", savedFromItsNewPlace(true)},
        // The part saved from its new place, whose file it held at another place before the link's.
        {"a part saved whose file was elsewhere before", savedFromItsNewPlace(false)},
    };
    ReplayEach(cases);
}

// A product points at another, each in a folder of its own. In a new session the pointing product is opened and, in a
// command, its link is pointed at a new part; then the file of the link's former target is opened. That document takes
// another name, and the undo gives the link back: it leads into the new name while the pointing file still holds a
// link there, or a link of the pointing document goes there, and else to the file that it names, once the pointing
// document was saved without the link before the rename.
TEST(UserTrialReplay, ALinkThatTheHistoryHoldsFollowsTheDocumentOfItsFileIntoANewNameOnlyWhileALinkGoesThere)
{
    const auto renamed = [](std::initializer_list<StepPtr> between, std::initializer_list<StepPtr> after) {
        Steps steps{
            Do<NewDocument>("QORProduct", 1),
            Do<NewDocument>("QORProduct", 2),
            Do<SaveAs>(0, Session::Where::OtherFolder, 0),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<SaveAs>(1, Session::Where::OtherFolder, 1),
            Do<NewSession>(),
            Do<OpenAlone>(1),
            Do<NewDocument>("QORPart", 3),
            Do<Begin>(),
            Do<SetLink>(0, 0, 0, 0, 0),
            Do<OpenAlone>(0),
        };
        steps.insert(steps.end(), between);
        steps.push_back(Do<SaveAs>(2, Session::Where::NewName, 0));
        steps.insert(steps.end(), after);
        steps.push_back(Do<Undo>());
        return steps;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"the pointing document saved before the rename", renamed({Do<Save>(0)}, {})},
        {"not saved", renamed({}, {})},
        {"saved after the rename", renamed({}, {Do<Save>(0)})},
        {"saved before, with another link into the renamed one",
         renamed({Do<Save>(0), Do<SetLink>(0, 0, 1, 1, 0)}, {})},
    };
    ReplayEach(cases);
}

// Copies of one part in three files, or four: the first links to the second. In a new session the last copy and the
// first are opened, and in a command the first's link is pointed at the last; then a copy is saved onto the file of the
// link's former target, and under a new name after it, before the undo gives the link back. A copy that was in session
// before the command, also the pointing one, is the document of that file for the link, which follows it into its new
// name; one opened after the command is so only while the pointing file still holds the link. A document opened from
// that file at last shows where the link leads.
TEST(UserTrialReplay, ALinkThatTheHistoryHoldsFollowsIntoANewNameACopyThatWasInSessionBeforeAndTookItsFile)
{
    const auto copies = [](bool spare, std::initializer_list<StepPtr> then) {
        Steps steps{
            Do<NewDocument>("QORPart", 1),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<SaveAs>(0, Session::Where::NewName, 0),
            Do<OpenAlone>(0),
            Do<SetLink>(1, 0, 0, 0, 0),
            Do<Save>(1),
            Do<SaveAs>(0, Session::Where::NewName, 0),
        };
        if (spare)
            steps.push_back(Do<SaveAs>(0, Session::Where::NewName, 0));
        steps.insert(steps.end(), {Do<NewSession>(), Do<OpenAlone>(spare ? 3 : 2), Do<OpenAlone>(0), Do<Begin>(),
                                   Do<SetLink>(1, 0, 0, 0, 0)});
        steps.insert(steps.end(), then);
        return steps;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"the pointing copy",
         copies(false, {Do<SaveAs>(1, Session::Where::ClosedDocumentsFile, 0),
                        Do<SaveAs>(1, Session::Where::NewName, 0), Do<Undo>(), Do<OpenReadOnly>(1)})},
        {"the link's new target",
         copies(false, {Do<SaveAs>(0, Session::Where::ClosedDocumentsFile, 0),
                        Do<SaveAs>(0, Session::Where::NewName, 0), Do<Undo>(), Do<OpenReadOnly>(1)})},
        {"a copy opened after the command",
         copies(true, {Do<OpenAlone>(1), Do<SaveAs>(2, Session::Where::ClosedDocumentsFile, 0),
                       Do<SaveAs>(2, Session::Where::NewName, 0), Do<Undo>(), Do<OpenReadOnly>(0)})},
        {"a copy opened after the command, the pointing one saved",
         copies(true, {Do<Save>(1), Do<OpenAlone>(1), Do<SaveAs>(2, Session::Where::ClosedDocumentsFile, 0),
                       Do<SaveAs>(2, Session::Where::NewName, 0), Do<Undo>(), Do<OpenReadOnly>(0)})},
    };
    ReplayEach(cases);
}

// A command points a link elsewhere, and its document is saved; the link that the history holds names a file that is
// out of session. It comes to lead to the document opened from that file, which a save with all then gives another
// name, and the same file is opened again as another document: the undo gives the link back into the renamed
// document, not into the one of the file. So it does when a redo took the link back from that document, which a follow
// of the link had opened; and when a follow of another link, of this document or of another, opened it while the
// document has a link into that file, which shares its pointed document with the one that the history holds.
TEST(UserTrialReplay, ALinkThatTheHistoryHoldsFollowsTheDocumentThatItsPointedDocumentLedToIntoAnotherName)
{
    const std::pair<const char*, Steps> cases[] = {
        {"taken back by a redo from the document that a follow of it opened",
         {
             Do<NewDocument>("QORProduct", 440),
             Do<NewDocument>("QORPart", 157),
             Do<SetLink>(12, 0, 0, 1, 4),
             Do<SaveAs>(4, Session::Where::NewNameWithAll, 1),
             Do<SetLink>(7, 9, 1, 9, 5),
             Do<SaveAll>(12),
             Do<Remove>(10),
             Do<NewDocument>("QORProduct", 508),
             Do<OpenAlone>(0),
             Do<Begin>(),
             Do<SetLink>(13, 10, 1, 12, 1),
             Do<Save>(15),
             Do<Undo>(),
             Do<Follow>(7, 12, 15),
             Do<SaveAs>(11, Session::Where::NewNameWithAll, 11),
             Do<Redo>(),
             Do<OpenAlone>(14),
             Do<Undo>(),
         }},
        {"the document opened by a follow while another link of the document leads into its file",
         {
             Do<NewDocument>("QORProduct", 440),
             Do<NewDocument>("QORPart", 157),
             Do<Remove>(14),
             Do<NewDocument>("QORProduct", 89),
             Do<SetLink>(7, 2, 2, 9, 10),
             Do<SaveAs>(4, Session::Where::NewNameWithAll, 1),
             Do<SetLink>(0, 13, 2, 8, 14),
             Do<SetLink>(7, 9, 1, 9, 5),
             Do<SaveAll>(12),
             Do<Remove>(5),
             Do<NewDocument>("QORProduct", 508),
             Do<OpenAlone>(0),
             Do<Remove>(2),
             Do<SaveAs>(9, Session::Where::OtherFolder, 10),
             Do<OpenAlone>(8),
             Do<Begin>(),
             Do<SetLink>(13, 10, 1, 12, 1),
             Do<Save>(15),
             Do<NewDocument>("QORProduct", 465),
             Do<Follow>(6, 3, 0),
             Do<NewDocument>("QORProduct", 66),
             Do<SaveAs>(13, Session::Where::NewNameWithAll, 7),
             Do<OpenAlone>(14),
             Do<Undo>(),
         }},
    };
    ReplayEach(cases);
}

// A product whose link found the product that it points at beside it, after their folder took another name, is opened
// read-only; a save of all from a copy of it in a new folder of the old name gives a new product the path that the
// link holds, where the file's link now looks first. The read-only document keeps what its link found and stays as its
// file holds it: its save answers S_FALSE, and a save of all that reaches it is not refused for it. So it is whether
// the pointed product is in session then or not, and once a follow of the link opens it after that save.
TEST(UserTrialReplay, AReadOnlyDocumentStaysAsItsFileHoldsItThoughASaveMadeAFileWhereItsLinkLooksFirst)
{
    const auto then = [](bool pointedOpened, const Steps& last) {
        Steps steps = {
            Do<NewDocument>("QORProduct", 152),
            Do<SaveAs>(6, Session::Where::OtherFolder, 6),
            Do<NewDocument>("QORProduct", 731),
            Do<SetLink>(0, 10, 1, 4, 3),
            Do<SaveAll>(10),
            Do<MoveFolder>(14, 0),
            Do<OpenAlone>(3),
            Do<SaveAs>(13, Session::Where::OtherFolder, 6),
            Do<NewDocument>("QORProduct", 685),
            Do<OpenReadOnly>(7),
        };
        const Steps linked =
            pointedOpened
                ? Steps{Do<OpenAlone>(5), Do<NewDocument>("QORPart", 757), Do<SetLink>(0, 15, 0, 4, 2), Do<SaveAll>(5)}
                : Steps{Do<NewDocument>("QORPart", 757), Do<SetLink>(0, 15, 0, 0, 2), Do<SaveAll>(0)};
        steps.insert(steps.end(), linked.begin(), linked.end());
        steps.insert(steps.end(), last.begin(), last.end());
        return steps;
    };
    const std::pair<const char*, Steps> cases[] = {
        {"saved alone", then(true, {Do<Save>(12)})},
        {"saved with all", then(true, {Do<SaveAll>(12)})},
        {"reached by a save of all", then(true, {Do<SetLink>(0, 0, 2, 1, 0), Do<SaveAll>(0)})},
        {"the pointed product out of session, saved alone", then(false, {Do<Save>(2)})},
        {"the pointed product opened since by a follow, saved with all",
         then(false, {Do<Follow>(1, 0, 0), Do<SaveAll>(2)})},
    };
    ReplayEach(cases);
}

// A read-only part holds a link saved while its product was new, by the name that the product had then; in a later
// session a new product takes that name, and a file of the product under that name is open from another folder. A link
// of the part made into the new product, and then one into the product of that file, must leave the process running:
// the second stopped it on a failed count of the link's symbol.
TEST(UserTrialReplay, ALinkIntoTheFileOfANameThatANewDocumentAndAnEarlierLinkHoldStopsNothing)
{
    EXPECT_NO_THROW(Replay({
        Do<NewDocument>("QORProduct", 0),
        Do<NewDocument>("QORPart", 0),
        Do<SetLink>(3, 0, 0, 0, 0),
        Do<NewDocument>("QORPart", 0),
        Do<NewDocument>("QORProduct", 0),
        Do<SaveAs>(2, Session::Where::NewNameWithAll, 0),
        Do<NewDocument>("QORProduct", 722),
        Do<SaveAs>(11, Session::Where::OtherFolder, 10),
        Do<SaveAs>(6, Session::Where::OtherFolder, 15),
        Do<OpenAlone>(8),
        Do<SaveAll>(11),
        Do<MoveFolder>(10, 10),
        Do<NewDocument>("QORProduct", 379),
        Do<OpenAlone>(14),
        Do<OpenReadOnly>(2),
        Do<NewDocument>("QORPart", 146),
        Do<OpenReadOnly>(14),
        Do<OpenAlone>(0),
        Do<Remove>(15),
        Do<SetLink>(8, 12, 1, 0, 14),
        Do<SetLink>(3, 15, 2, 3, 0),
    }));
}

// A read-only part points into a part whose folder moved alone, which is opened since from its new place; a command
// points the link at a third part, and an undo gives it back while its file is nowhere. Whether the undo binds it at
// once into the moved part depends on whether the library has that part's roots at hand, as after the undo took back a
// feature that the command added there: then the pointing part goes along with a removal of the moved one, and, as an
// editor shows it, keeps it in session. Either way the follow leads there.
TEST(UserTrialReplay, ALinkThatAnUndoGivesBackIntoTheMovedFileOfItsTargetMayLeadThereAtOnce)
{
    const Steps before{
        Do<NewDocument>("QORPart", 1),
        Do<SaveAs>(0, Session::Where::OtherFolder, 0),
        Do<NewDocument>("QORPart", 2),
        Do<SetLink>(1, 0, 2, 0, 0),
        Do<SaveAs>(1, Session::Where::OtherFolder, 1),
        Do<NewDocument>("QORPart", 3),
        Do<SaveAs>(2, Session::Where::NewName, 0),
        Do<MoveFolder>(0, 14),
        Do<OpenReadOnly>(2),
        Do<OpenReadOnly>(1),
    };
    const auto then = [&](std::initializer_list<StepPtr> more) {
        Steps steps = before;
        steps.insert(steps.end(), more);
        return steps;
    };
    // Once the moved part is open, the pointing part is the second of three, the moved part the third.
    const std::pair<const char*, Steps> cases[] = {
        {"a feature added in the command", then({Do<Begin>(), Do<SetLink>(1, 0, 2, 0, 0), Do<OpenReadOnly>(0),
                                                 Do<AddFeature>(2, 4), Do<Undo>(), Do<Remove>(2)})},
        {"a feature added in a later command",
         then({Do<Begin>(), Do<SetLink>(1, 0, 2, 0, 0), Do<OpenReadOnly>(0), Do<Begin>(), Do<AddFeature>(2, 4),
               Do<Undo>(), Do<Undo>(), Do<Remove>(2)})},
        {"a value set in the command", then({Do<Begin>(), Do<SetLink>(1, 0, 2, 0, 0), Do<OpenReadOnly>(0),
                                             Do<SetValue>(2, 0, 4), Do<Undo>(), Do<Remove>(2)})},
        {"a feature added, then a follow",
         then({Do<Begin>(), Do<SetLink>(1, 0, 2, 0, 0), Do<OpenReadOnly>(0), Do<AddFeature>(2, 4), Do<Undo>(),
               Do<Follow>(1, 0, 0), Do<Remove>(2)})},
    };
    ReplayEach(cases);
}

// A product whose folder moved, and moves again after a part pointed at a feature that its file lacks; in a new session
// the product is opened from its new place, then the part, read-only, whose link finds the product there by the name
// and identity of its file. The product goes: the part, which may not be written, stays as its file holds it, and a
// save of all from it is not refused for it.
TEST(UserTrialReplay, AReadOnlyDocumentWhoseLinkFoundARemovedDocumentWhereItMovedStaysAsItsFileHoldsIt)
{
    Replay({
        Do<NewDocument>("QORProduct", 584),
        Do<SaveAs>(3, Session::Where::OtherFolder, 5),
        Do<MoveFolder>(3, 10),
        Do<OpenAlone>(3),
        Do<AddFeature>(13, 167),
        Do<NewDocument>("QORPart", 626),
        Do<SetLink>(13, 7, 1, 6, 13),
        Do<SaveAs>(9, Session::Where::OtherFolder, 8),
        Do<MoveFolder>(3, 4),
        Do<OpenAlone>(3),
        Do<OpenReadOnly>(13),
        Do<Remove>(14),
        Do<SaveAll>(10),
    });
}

// A product holds a link saved while its target was new, which names the target by the name that it had then; the
// target took a file of that name in a folder elsewhere since, and is open. A command points the link at the same
// feature of that part, and an undo gives the first link back: it leads where the link that the undo takes back led, so
// that the product goes with a removal of the part, and, as an editor shows it, keeps the part in session.
TEST(UserTrialReplay, ALinkSavedWhileItsTargetWasNewThatAnUndoGivesBackLeadsWhereTheLinkThatItTakesBackLed)
{
    Replay({
        Do<NewDocument>("QORProduct", 460),
        Do<SaveAs>(1, Session::Where::OtherFolder, 11),
        Do<NewDocument>("QORPart", 431),
        Do<SaveAs>(14, Session::Where::OtherFolder, 12),
        Do<OpenAlone>(14),
        Do<SaveAs>(6, Session::Where::NewName, 8),
        Do<MoveFolder>(12, 12),
        Do<NewDocument>("QORProduct", 768),
        Do<SaveAs>(9, Session::Where::OtherFolder, 9),
        Do<SaveAs>(9, Session::Where::NewNameWithAll, 11),
        Do<MoveFolder>(0, 2),
        Do<OpenAlone>(4),
        Do<NewDocument>("QORPart", 748),
        Do<NewDocument>("QORProduct", 166),
        Do<Damage>(3, 144043),
        Do<SetLink>(11, 4, 1, 3, 15),
        Do<NewDocument>("QORProduct", 359),
        Do<SaveAs>(14, Session::Where::OtherFolder, 13),
        Do<NewDocument>("QORProduct", 469),
        Do<OpenAlone>(5),
        Do<SetLink>(5, 13, 0, 1, 15),
        Do<SaveAs>(5, Session::Where::NewNameWithAll, 14),
        Do<NewSession>(),
        Do<OpenReadOnly>(4),
        Do<Follow>(10, 13, 9),
        Do<NewDocument>("QORProduct", 770),
        Do<Remove>(9),
        Do<OpenAlone>(8),
        Do<OpenAlone>(6),
        Do<Begin>(),
        Do<SetLink>(10, 3, 1, 3, 15),
        Do<Undo>(),
        Do<Remove>(0),
    });
}

// A part points at a part whose folder moves alone; in a new session the pointing part is opened, then the moved one
// from its new place, and the moved one is saved under a new name with all that it points at. The save reaches the
// pointing part, whose link found nothing: sought again, it finds the moved part by the name of its file, and follows
// it into its new name.
TEST(UserTrialReplay, ASaveAsWithAllLeadsTheUnfoundLinksOfTheDocumentsThatItReachesToTheSavedDocument)
{
    const std::pair<const char*, Steps> cases[] = {
        {"a copy of the moved part open too",
         {
             Do<NewDocument>("QORPart", 744),
             Do<NewDocument>("QORPart", 911),
             Do<SetLink>(12, 12, 1, 0, 15),
             Do<SetLink>(5, 9, 2, 4, 4),
             Do<SaveAs>(7, Session::Where::NewNameWithAll, 15),
             Do<SaveAs>(7, Session::Where::OtherFolder, 6),
             Do<SaveAll>(10),
             Do<MoveFolder>(6, 14),
             Do<OpenAlone>(12),
             Do<OpenAlone>(13),
             Do<NewDocument>("QORProduct", 721),
             Do<SetValue>(9, 6, 430),
             Do<OpenAlone>(13),
             Do<SaveAs>(3, Session::Where::NewNameWithAll, 11),
         }},
        {"products",
         {
             Do<NewDocument>("QORProduct", 576),
             Do<SaveAs>(0, Session::Where::OtherFolder, 3),
             Do<SaveAs>(12, Session::Where::OtherFolder, 10),
             Do<OpenAlone>(2),
             Do<SetLink>(9, 12, 2, 8, 9),
             Do<SetLink>(10, 10, 1, 7, 0),
             Do<SaveAll>(15),
             Do<SaveAs>(0, Session::Where::OtherFolder, 3),
             Do<MoveFolder>(2, 10),
             Do<OpenAlone>(10),
             Do<OpenAlone>(11),
             Do<SetValue>(1, 13, 436),
             Do<OpenAlone>(8),
             Do<SaveAs>(2, Session::Where::NewNameWithAll, 9),
         }},
    };
    ReplayEach(cases);
}

// An earlier session saved a part under the bare name that a new part of this session takes. In a command a product
// points at a feature of the new part and is saved; an undo takes the feature back, and the product, removed and
// opened again, names the new part by that name. A save of all of the product writes the new part, which is changed,
// though it lacks the feature, as it writes one of a file, with the earlier file there or not.
TEST(UserTrialReplay, ASaveOfAllWritesANewDocumentThatItsLinkNamesThoughAFileOfItsNameIsThereAndItLacksTheFeature)
{
    Replay({
        Do<NewDocument>("QORPart", 102),
        Do<NewDocument>("QORPart", 598),
        Do<SetLink>(12, 2, 1, 15, 12),
        Do<SaveAs>(12, Session::Where::NewNameWithAll, 13),
        Do<NewSession>(),
        Do<OpenAlone>(7),
        Do<NewDocument>("QORProduct", 712),
        Do<Begin>(),
        Do<NewDocument>("QORPart", 969),
        Do<SetLink>(13, 9, 0, 3, 13),
        Do<SaveAs>(1, Session::Where::NewName, 11),
        Do<Undo>(),
        Do<Remove>(13),
        Do<OpenAlone>(11),
        Do<SaveAll>(14),
    });
}

// Two files of one product, of one name in two folders; a part beside one of them points into it. In a new session the
// other file is open, read-only, and a command adds a feature to it, which an undo takes back. No link reached that
// document, so the part's link, whose own file is there, opens its own file. Still wrong: the follow reaches the open
// document of the other folder, as it does once a link reached it.
TEST(UserTrialReplay, DISABLED_AFollowOpensItsOwnFileThoughAnUndoTookBackAFeatureOfTheOpenFileOfItsNameElsewhere)
{
    Replay(
        {
            Do<NewDocument>("QORProduct", 398),
            Do<NewDocument>("QORProduct", 462),
            Do<SetLink>(3, 1, 1, 13, 12),
            Do<SaveAs>(7, Session::Where::NewNameWithAll, 4),
            Do<SaveAs>(11, Session::Where::NewName, 13),
            Do<NewSession>(),
            Do<OpenAlone>(8),
            Do<NewDocument>("QORPart", 10),
            Do<Damage>(10, 1000721),
            Do<SaveAs>(11, Session::Where::OtherFolder, 1),
            Do<SaveAs>(15, Session::Where::NewNameWithAll, 1),
            Do<SaveAs>(15, Session::Where::OtherFolder, 2),
            Do<MoveFolder>(6, 2),
            Do<OpenAlone>(6),
            Do<SaveAs>(5, Session::Where::OtherFolder, 15),
            Do<SaveAs>(14, Session::Where::ClosedDocumentsFile, 8),
            Do<NewDocument>("QORProduct", 942),
            Do<SetLink>(6, 12, 2, 14, 8),
            Do<OpenReadOnly>(0),
            Do<SaveAll>(0),
            Do<SaveAs>(15, Session::Where::NewName, 9),
            Do<OpenAlone>(3),
            Do<SaveAs>(1, Session::Where::ClosedDocumentsFile, 8),
            Do<MoveFolder>(11, 14),
            Do<Begin>(),
            Do<OpenReadOnly>(9),
            Do<OpenAlone>(3),
            Do<AddFeature>(6, 207),
            Do<Undo>(),
            Do<Follow>(12, 8, 6),
        },
        {StillWrong::FollowIntoAFileOfANameAndIdentityInSessionWhoseFeatureWasPlayedBack});
}

// A product holds a link saved while its target was new, by the bare name that the target had then; the target took a
// file of that name since. A new product of a later session takes the same bare name, the product points at it too, and
// a save of all gives it a file. The first link keeps its own target, which a new session finds beside the product's
// file. Still wrong: the link into the new product takes the first link along, which then leads nowhere.
TEST(UserTrialReplay, DISABLED_ALinkSavedWhileItsTargetWasNewKeepsItsTargetThoughANewDocumentOfThatNameIsLinkedAndSaved)
{
    Replay(
        {
            Do<NewDocument>("QORProduct", 970),
            Do<SaveAs>(9, Session::Where::OtherFolder, 8),
            Do<SaveAs>(0, Session::Where::OtherFolder, 2),
            Do<NewSession>(),
            Do<NewDocument>("QORProduct", 414),
            Do<OpenAlone>(14),
            Do<SetLink>(3, 0, 0, 1, 1),
            Do<Save>(7),
            Do<NewDocument>("QORProduct", 614),
            Do<OpenAlone>(8),
            Do<NewDocument>("QORPart", 331),
            Do<SaveAs>(11, Session::Where::OtherFolder, 6),
            Do<NewDocument>("QORPart", 943),
            Do<NewDocument>("QORProduct", 301),
            Do<OpenAlone>(15),
            Do<NewDocument>("QORPart", 85),
            Do<SetLink>(9, 13, 1, 12, 4),
            Do<SaveAs>(10, Session::Where::NewNameWithAll, 10),
            Do<NewSession>(),
            Do<NewDocument>("QORProduct", 548),
            Do<OpenAlone>(4),
            Do<SetLink>(15, 11, 2, 12, 0),
            Do<SaveAll>(1),
            Do<SaveAs>(13, Session::Where::OtherFolder, 6),
            Do<SaveAs>(9, Session::Where::NewName, 11),
            Do<NewSession>(),
            Do<OpenAlone>(0),
            Do<OpenAlone>(10),
        },
        {StillWrong::ALinkIntoANewDocumentTakesAlongALinkOfItsBareNameSavedWhileAnotherTargetWasNew});
}

}  // namespace
}  // namespace varnholt::test::trial

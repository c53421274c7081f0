/*
 * Checks how recorders turn a change into an answer, a dirty mark and a memento. Expected results
 * come either from tables run over the manager's modes and handling modes, or from a fresh
 * recorder that one with a QORTyxKeptContainerRecord has to match. Kept records are carried on
 * purpose across changes of transaction, flags, registration and session, so that a stale choice
 * shows up as a difference. Loops that force a mode on the manager bring it back to recording
 * before the test goes on. Smaller tests cover step masks, tracked step types, the memento vector
 * and document counts.
 */
#include "support/platform/FreshProcess.h"
#include "undo/manager/UndoTest.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/undo/services/QORTyxSpecialStepHandler.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <map>

namespace varnholt::test {
namespace {

using Recorders = UndoTest;
using Mementos = UndoTest;

// Handed to CallingFactory as the action of its mementos. It succeeds and touches nothing, so the
// dirty marks seen in these tests come from recording and undoing, not from the action.
HRESULT Nothing(bool, QORTyxSessionUndoContext&)
{
    return S_OK;
}

TEST_F(Recorders, WhatAFactorySaysDecidesTheAnswerAndWhetherUndoCleansTheDocument)
{
    // One row gives the factory's flags, the answer expected from the record, and the document's
    // dirty state after the record and after the undo of its command.
    struct Case {
        std::uint8_t flags;
        HRESULT answer;
        bool dirtyAfterRecord;
        bool dirtyAfterUndo;
    };
    const Case cases[] = {
        {TYX_MODIFYING | TYX_DIRTY, S_OK, true, false},
        {TYX_MODIFYING, S_OK, false, false},
        // A change that modifies nothing keeps no stamp: undoing it cannot know that the document was clean.
        {TYX_DIRTY, S_FALSE, true, true},
        {0, S_FALSE, false, false},
    };
    // Command numbers go up by one per row even though each row deletes its command: after
    // Delete(1, 1) the next Begin has to answer 2, not 1 again.
    std::uint32_t expected = 1;
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.flags));
        // Each row needs a clean start. The TYX_DIRTY row leaves the document dirty even after its
        // undo, and without this reset the last row, which expects a clean document, would fail.
        m_document->SetDirty(false);
        ASSERT_EQ(Begin(), expected);
        EXPECT_EQ(Record(m_container, CallingFactory(Nothing, row.flags)), row.answer);
        EXPECT_EQ(m_document->Dirty(), row.dirtyAfterRecord);
        // An S_FALSE answer does not mean that nothing was recorded: the two rows without
        // TYX_MODIFYING answer S_FALSE and still put a memento into the command.
        EXPECT_FALSE(m_undo->IsTransactionEmpty(expected)) << "the memento is kept in every case";
        ASSERT_EQ(Undo(expected, expected), S_OK);
        EXPECT_EQ(m_document->Dirty(), row.dirtyAfterUndo);
        ASSERT_EQ(Delete(expected, expected), S_OK);
        ++expected;
    }
}

TEST_F(Recorders, TakeTheirModeFromTheManagersModeTheRunningStepAndWhatTheContainerManages)
{
    ASSERT_EQ(Begin(), 1u);
    // A container under dirty management alone, as that of a document that came before any command is until the
    // first one.
    const auto dirtyOnly = QORMakeRef<host::Container>("Bare");
    QORHandle<host::Container>(NewDocument().GetRootContainer("QORIContainer"))->Adopt(dirtyOnly);
    dirtyOnly->RegisterForUndo();
    // Taking CONT_F_UNDOM off the registered record leaves the container under dirty management,
    // so it can mark its document but has no mementos kept. The flag is cleared directly on the
    // record, after RegisterForUndo has made it.
    Manager().LocateContainerInUndoRedoEngine(dirtyOnly.Get())->ClearFlags(CONT_F_UNDOM);
    // Builds a new recorder at each call, so the mode is chosen from the state of that moment and
    // nothing is carried over from the call before.
    const auto modeOf = [](QORBaseUnknown* container) {
        return static_cast<int>(QORTyxSessionRecorder(container).GetRecordMode());
    };
    ASSERT_EQ(modeOf(m_container), static_cast<int>(TyxRecordMode::Record));
    ASSERT_EQ(modeOf(dirtyOnly.Get()), static_cast<int>(TyxRecordMode::DirtyOnly));

    // The record modes by handling mode of the running step: none, dirty marking denied, undo denied, both denied.
    struct Case {
        // The position in each array is the handling mode cast to int. In the TYX_UNR_RECORD row,
        // handling 2 (undo denied) expects 7 for m_container but 10 for dirtyOnly.
        TyxUndoRedoMode mode;
        int undoable[4];
        int dirtyOnly[4];
    };
    // The rows for locking, concatenating, deleting and both purges are alike. While playing or
    // after the end, the answer depends on neither the step nor the container's flags: 2 in all
    // eight places, or 1 in all eight.
    constexpr Case cases[] = {
        {TYX_UNR_INIT, {11, 6, 7, 5}, {11, 6, 7, 5}},       {TYX_UNR_RECORD, {8, 6, 7, 5}, {10, 1, 10, 1}},
        {TYX_UNR_PLAY, {2, 2, 2, 2}, {2, 2, 2, 2}},         {TYX_UNR_LOCKED, {10, 6, 7, 5}, {1, 6, 7, 5}},
        {TYX_UNR_CONCATENATE, {10, 6, 7, 5}, {1, 6, 7, 5}}, {TYX_UNR_DELETE, {10, 6, 7, 5}, {1, 6, 7, 5}},
        {TYX_UNR_PURGE, {10, 6, 7, 5}, {1, 6, 7, 5}},       {TYX_UNR_SELECTIVEPURGE, {10, 6, 7, 5}, {1, 6, 7, 5}},
        {TYX_UNR_END, {1, 1, 1, 1}, {1, 1, 1, 1}},          {TYX_UNR_RESET, {10, 1, 10, 1}, {10, 1, 10, 1}},
    };
    for (const Case& row : cases) {
        // The mode is forced here without running the operation it belongs to, so command 1 stays
        // open through all the rows.
        Manager().SetMode(row.mode);
        for (int handling = 0; handling < 4; ++handling) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(row.mode) << ", handling " << handling);
            Manager().SetHandlingMode(static_cast<TyxHandlingMode>(handling));
            EXPECT_EQ(modeOf(m_container), row.undoable[handling]);
            EXPECT_EQ(modeOf(dirtyOnly.Get()), row.dirtyOnly[handling]);
        }
        // The inner loop ends on handling 3, which denies both. Going back to none keeps that out
        // of the next SetMode and out of what follows the last row.
        Manager().SetHandlingMode(TYX_HM_DENYNONE);
    }
    // The last row leaves the manager in TYX_UNR_RESET, so recording is put back before the test
    // ends.
    Manager().SetMode(TYX_UNR_RECORD);
}

TEST_F(Recorders, AnswerMarkTheDocumentAndKeepAMementoAsTheirModeSays)
{
    /// Counts the mementos that recorders have it build.
    class CountingFactory final : public CallingFactory {
    public:
        explicit CountingFactory(std::uint8_t flags)
            : CallingFactory(Nothing, flags)
        {
        }
        HRESULT BuildMemento(QORTyxUndoRedoMemento*& memento) const override
        {
            ++built;
            return CallingFactory::BuildMemento(memento);
        }
        // Mutable because BuildMemento is const in the base class, and the factory reaches the
        // recorder as a const reference.
        mutable int built = 0;
    };
    // What a record with a dirtying change has to do when there is a transaction to hold it. The
    // loop below adapts it for modes without a transaction and for changes that do not dirty.
    struct Outcome {
        HRESULT answer;
        bool dirty;
        bool kept;
    };
    // By record mode: refused, recording in or out of a step, marking the document alone.
    const std::map<TyxRecordMode, Outcome> outcomes = {
        {TyxRecordMode::Disabled, {E_ACCESSDENIED, false, false}},
        {TyxRecordMode::Replaying, {E_ACCESSDENIED, false, false}},
        {TyxRecordMode::ALLDISABLEDBYSTEPHANDLER, {E_ACCESSDENIED, false, false}},
        {TyxRecordMode::RecordInStep, {S_OK, true, true}},
        {TyxRecordMode::RecordWithoutDirty, {S_OK, false, true}},
        {TyxRecordMode::Record, {S_OK, true, true}},
        {TyxRecordMode::DirtyOnlyInStep, {S_OK, true, false}},
        {TyxRecordMode::DirtyOnly, {S_OK, true, false}},
        {TyxRecordMode::DirtyOnlyInInit, {S_OK, true, false}},
    };
    ASSERT_EQ(Begin(), 1u);
    QORDocument& other = NewDocument();
    const auto dirtyOnly = QORMakeRef<host::Container>("Bare");
    QORHandle<host::Container>(other.GetRootContainer("QORIContainer"))->Adopt(dirtyOnly);
    dirtyOnly->RegisterForUndo();

    // A recorder made fresh, and one of a container that keeps its record, which keeps the mode from one record to
    // the next while nothing that decides it changed; the second made, or not, by the record through the kept one.
    enum class Way { Fresh, Kept, ThroughKept };
    // One kept record per container, declared outside the loops so that it lives through all modes
    // and handlings. A choice made under one mode is therefore still stored when the next one is
    // set, and has to be noticed as outdated.
    QORTyxKeptContainerRecord keptRecords[2];
    const auto recordFreshOrKept = [&](QORBaseUnknown* container, QORDocument* document, Way way,
                                       const QORTyxUndoRedoMementoFactory& factory) {
        QORTyxMementoId id;
        // The index follows the container, so that the two containers never share a kept record: 0
        // for m_container, 1 for dirtyOnly.
        QORTyxKeptContainerRecord& kept = keptRecords[container == m_container ? 0 : 1];
        switch (way) {
        case Way::Fresh:
            return QORTyxSessionRecorder(container).RecordMemento(factory, id);
        case Way::Kept:
            return QORTyxSessionRecorder(*container, document, kept).RecordMemento(factory, id);
        // Leaves the switch for the return after it, because this way makes the static call and
        // has no recorder of its own here.
        case Way::ThroughKept:
            break;
        }
        return QORTyxSessionRecorder::RecordThroughKept(*container, document, kept, factory, id);
    };
    for (const TyxUndoRedoMode mode :
         {TYX_UNR_INIT, TYX_UNR_RECORD, TYX_UNR_PLAY, TYX_UNR_LOCKED, TYX_UNR_PURGE, TYX_UNR_END, TYX_UNR_RESET}) {
        Manager().SetMode(mode);
        // Only the zero transaction of the initialisation and an open one take mementos.
        const bool hasTransaction = mode == TYX_UNR_INIT || mode == TYX_UNR_RECORD;
        for (int handling = 0; handling < 4; ++handling) {
            Manager().SetHandlingMode(static_cast<TyxHandlingMode>(handling));
            // Each container is paired with its own document. The kept ways are handed the
            // document by the caller, while the fresh recorder gets the container alone, so a
            // wrong pair would mark one document and check the other.
            for (const auto& [container, document] :
                 {std::pair<QORBaseUnknown*, QORDocument*>{m_container, m_document}, {dirtyOnly.Get(), &other}}) {
                // The fresh recorder's mode picks the expected outcome, so this test checks what
                // each mode does, not which mode is chosen for which state.
                const TyxRecordMode chosen = QORTyxSessionRecorder(container).GetRecordMode();
                // Stops the test with a plain failure if a mode has no entry. Without it, at()
                // would throw std::out_of_range.
                ASSERT_TRUE(outcomes.contains(chosen));
                Outcome expected = outcomes.at(chosen);
                // Without a transaction the memento is dropped but the dirty mark stays. Under
                // TYX_UNR_LOCKED, for example, an outcome of {S_OK, false, true} turns into
                // {S_FALSE, false, false}. Outcomes that keep nothing anyway are left as they are.
                if (expected.kept && !hasTransaction)
                    expected = {S_FALSE, expected.dirty, false};  // nowhere to keep a memento
                // The two kept ways alternate, so each is tried on a kept record that the other
                // has just used as well as on one left from the state before. The three changes
                // that do not dirty come last.
                for (const auto& [way, dirtying] : {std::pair(Way::Fresh, true),
                                                    {Way::Kept, true},
                                                    {Way::ThroughKept, true},
                                                    {Way::Kept, true},
                                                    {Way::ThroughKept, true},
                                                    {Way::Fresh, false},
                                                    {Way::Kept, false},
                                                    {Way::ThroughKept, false}}) {
                    SCOPED_TRACE(testing::Message()
                                 << "mode " << static_cast<int>(mode) << ", handling " << handling << ", record mode "
                                 << static_cast<int>(chosen) << ", way " << static_cast<int>(way)
                                 << (dirtying ? ", dirtying" : ", not dirtying"));
                    // The document is cleaned before each record so that a mark found afterwards
                    // is this record's own. The lasting count is read only after that, and
                    // compared as a difference because it keeps growing over the loops.
                    document->SetDirty(false);
                    const std::uint32_t lasting = document->GetPrivateData()->GetLastingChangeCount();
                    // TYX_MODIFYING is set in both cases, so the answer and the keeping of the
                    // memento stay the same. Dropping TYX_DIRTY may take away the mark and nothing
                    // else.
                    const CountingFactory factory(dirtying ? TYX_MODIFYING | TYX_DIRTY : TYX_MODIFYING);
                    const bool marks = expected.dirty && dirtying;
                    EXPECT_EQ(recordFreshOrKept(container, document, way, factory), expected.answer);
                    EXPECT_EQ(document->Dirty(), marks);
                    // A refused record, or one with nowhere to go, must not even ask the factory
                    // for a memento. Building one and throwing it away would give 1 here.
                    EXPECT_EQ(factory.built, expected.kept ? 1 : 0);
                    // A mark that no memento holds is one that no undo takes back.
                    EXPECT_EQ(document->GetPrivateData()->GetLastingChangeCount() - lasting,
                              marks && !expected.kept ? 1u : 0u);
                }
            }
        }
        Manager().SetHandlingMode(TYX_HM_DENYNONE);
    }
    Manager().SetMode(TYX_UNR_RECORD);
}

TEST_F(Recorders, AKeptRecordAnswersAsAFreshRecorderDoesWhateverHappensToTheRegistration)
{
    // A single kept record serves the whole test, through lost and renewed registrations, a
    // restarted session and other containers. Making a new one between the steps would leave
    // nothing to check.
    QORTyxKeptContainerRecord kept;
    // Records once through a fresh recorder and once through the kept record, and expects the same
    // answer. It reads m_container and m_document at each call, so later assignments to them take
    // effect. The answer is returned for the caller to check its value too, since two equally
    // wrong answers would pass the comparison.
    const auto recordBoth = [&](const char* step) {
        SCOPED_TRACE(step);
        QORTyxMementoId id;
        const HRESULT fresh = Record(m_container, CallingFactory(Nothing, TYX_MODIFYING));
        const HRESULT keeping = QORTyxSessionRecorder(*m_container, m_document, kept)
                                    .RecordMemento(CallingFactory(Nothing, TYX_MODIFYING), id);
        EXPECT_EQ(keeping, fresh);
        return keeping;
    };

    EXPECT_EQ(recordBoth("before any command"), S_OK);
    const std::uint32_t command = Begin();
    ASSERT_NE(command, kRefused);
    EXPECT_EQ(recordBoth("in a command"), S_OK);
    // Takes the container's record away from the manager while the kept record still remembers it.
    // The kept way has to notice this and answer E_UNEXPECTED, as a recorder that finds no record
    // does.
    Manager().RemoveRegistrations(nullptr, m_container);
    EXPECT_EQ(recordBoth("once the record has left"), E_UNEXPECTED);
    // The same container now has a new record in the manager, so the kept one must find it anew
    // and not hold on to the answer of the failed step.
    ASSERT_EQ(Manager().RegisterContainerInUndoRedoEngine(*m_document, *m_container), S_OK);
    EXPECT_EQ(recordBoth("with a new record"), S_OK);
    ASSERT_EQ(Manager().EndSessionUndo(), S_OK);
    EXPECT_EQ(recordBoth("once undo has ended"), E_ACCESSDENIED);
    // Recording works again without another registration, so the refusal from the time undo was
    // off must not stick either.
    ASSERT_EQ(Manager().StartSessionUndo(), S_OK);
    EXPECT_EQ(recordBoth("once it has started again"), S_OK);
    // Here the registration stays and only what the record allows has changed. A check that merely
    // compares which record it is would miss this.
    ASSERT_EQ(QORTyxSessionRecorder::DisableRecordOnContainer(m_container), S_OK);
    EXPECT_EQ(recordBoth("on the same record, which records no more"), E_ACCESSDENIED);

    // The manager that found the record lives on through the test's reference, but its records are gone.
    RestartSession();
    // The fixture's members are pointed at objects of the new session before the next record,
    // while kept still carries what it learned in the old one.
    m_document = &NewDocument();
    m_container = &AddData(*m_document, "sum", "");
    EXPECT_EQ(recordBoth("for a container of the next session"), S_OK);
    // The document that kept was last used with goes away, and a new document and container with
    // the same name take its place. Nothing remembered of the old pair may answer for the new one.
    ASSERT_EQ(QORDocumentServices::Remove(*m_document), S_OK);
    m_document = &NewDocument();
    m_container = &AddData(*m_document, "sum", "");
    EXPECT_EQ(recordBoth("for a container of a document made after a removal"), S_OK);
}

// A container that keeps its record for its recorders chooses their mode anew whenever what decides it changed: the
// manager's mode, the running step, the transactions, the record's flags or the container itself. Its recorder, asked
// twice in each state, takes the mode of a fresh one and puts its memento into the transaction that holds now, and its
// question whether every change is refused answers as one asked with nothing kept.
TEST_F(Recorders, AKeptRecordChoosesAsAFreshRecorderDoesWhateverDecidedTheModeChangedSinceItsLastChoice)
{
    QORTyxKeptContainerRecord kept;
    const auto compare = [&](const std::string& state) {
        SCOPED_TRACE(state);
        // The first round meets a kept record whose state may have changed since its last choice.
        // The second meets one that has just chosen, so both the renewed and the reused answer are
        // compared with fresh ones.
        for (int asked = 0; asked < 2; ++asked) {
            // Made anew in each round, so that this side of the comparison has nothing kept to
            // answer from.
            QORTyxKeptContainerRecord fresh;
            EXPECT_EQ(QORTyxSessionRecorder::RefusalOfEveryMemento(*m_container, kept),
                      QORTyxSessionRecorder::RefusalOfEveryMemento(*m_container, fresh));
            EXPECT_EQ(QORTyxSessionRecorder(*m_container, m_document, kept).GetRecordMode(),
                      QORTyxSessionRecorder(m_container).GetRecordMode());
        }
    };
    // Records through the kept record alone and checks the command named. If the memento went into
    // the transaction of an earlier choice, a newly begun command would still be empty and the
    // check would fail.
    const auto recordInto = [&](std::uint32_t command) {
        SCOPED_TRACE(testing::Message() << "into command " << command);
        QORTyxMementoId id;
        EXPECT_EQ(QORTyxSessionRecorder(*m_container, m_document, kept).RecordMemento(CallingFactory(Nothing), id),
                  S_OK);
        EXPECT_FALSE(m_undo->IsTransactionEmpty(command));
    };

    compare("before any command");
    const std::uint32_t first = Begin();
    compare("in a command");
    recordInto(first);
    // No compare stands between this Begin and the record, so kept still holds its choice from the
    // first command. Only the transaction has changed, and the memento has to follow it. The third
    // command repeats this.
    const std::uint32_t second = Begin();
    recordInto(second);
    const std::uint32_t third = Begin();
    recordInto(third);
    ASSERT_EQ(Undo(third, third), S_OK);
    compare("after an undo");
    ASSERT_EQ(Redo(third, third), S_OK);
    compare("after a redo");
    // The third command is undone once more so that the next Begin starts from a state with
    // something to redo.
    ASSERT_EQ(Undo(third, third), S_OK);
    const std::uint32_t fourth = Begin();
    compare("in a command that set the undone one aside");
    recordInto(fourth);
    // The merged command is addressed by the number of the first one merged, which is why the
    // record below is looked for in second and not in fourth.
    ASSERT_EQ(Merge(second, fourth), S_OK);
    compare("once the last commands are one");
    recordInto(second);

    // TYX_UNR_RECORD comes last on purpose: the loop leaves the manager recording, as the Begin
    // after it needs.
    for (const TyxUndoRedoMode mode :
         {TYX_UNR_INIT, TYX_UNR_PLAY, TYX_UNR_LOCKED, TYX_UNR_CONCATENATE, TYX_UNR_DELETE, TYX_UNR_PURGE,
          TYX_UNR_SELECTIVEPURGE, TYX_UNR_END, TYX_UNR_RESET, TYX_UNR_RECORD}) {
        Manager().SetMode(mode);
        // The second 0 checks the way back from a handling that denies everything, and leaves no
        // denial behind for the next mode.
        for (const int handling : {0, 1, 2, 3, 0}) {
            Manager().SetHandlingMode(static_cast<TyxHandlingMode>(handling));
            compare(testing::PrintToString(std::pair(static_cast<int>(mode), handling)) + ": mode and handling");
        }
    }
    std::uint32_t command = Begin();
    recordInto(command);
    {
        const QORTyxSpecialStepHandler denyingDirt(TYX_R_ALL, TYX_HM_DENYDIRTY, true, TyxSpecialStepType::Save, "dirt");
        compare("in a step that denies dirt");
        {
            const QORTyxSpecialStepHandler denyingAll(TYX_R_NONE, TYX_HM_DENYALL, true, TyxSpecialStepType::Save,
                                                      "all");
            compare("in a step within it that denies all");
        }
        compare("back in the outer step");
        {
            const QORTyxSpecialStepHandler denyingUndo(TYX_R_CONTAINER, TYX_HM_DENYUNDOREDO, true,
                                                       TyxSpecialStepType::Refresh, "undo");
            compare("in a step within it that lets containers record");
        }
    }
    compare("once the steps are over");
    recordInto(command);

    // The flags are changed straight on the manager's record, without any call on the container or
    // on kept. The next compare therefore shows whether a kept choice notices the flags
    // themselves.
    UndoRedoContainer& record = *Manager().LocateContainerInUndoRedoEngine(m_container);
    record.ClearFlags(CONT_F_UNDOM);
    compare("under dirty management alone");
    record.AddFlags(CONT_F_UNDOM);
    compare("under undo management again");
    // The two flags are swapped for the one compare and swapped back after it, so that the steps
    // below start from a record under undo and dirty management again.
    record.ClearFlags(CONT_F_UNDODIRTYM);
    record.AddFlags(CONT_F_INITSTART);
    compare("as in the container's initialisation");
    record.ClearFlags(CONT_F_INITSTART);
    record.AddFlags(CONT_F_UNDODIRTYM);
    compare("after it");
    ASSERT_EQ(QORTyxSessionRecorder::DisableRecordOnContainer(m_container), S_OK);
    compare("once the container records no more");

    // The container used so far records no more, so the rest needs another one. The kept record is
    // emptied as well and starts without any choice.
    m_container = &AddData(*m_document, "other", "");
    kept = {};
    command = Begin();
    recordInto(command);
    ASSERT_EQ(Manager().EndSessionUndo(), S_OK);
    compare("once undo has ended");
    ASSERT_EQ(Manager().StartSessionUndo(), S_OK);
    compare("once it has started again");
    command = Begin();
    recordInto(command);
    // This reference keeps the container alive past remove(), because compare still reaches it
    // through m_container.
    const QORRef<DataContainer> removed(m_container);
    removed->remove();
    compare("once the container is removed");
}

TEST_F(Recorders, AnUndoPastASaveLeavesSomethingToSaveAndARedoBackToItNothing)
{
    SaveAs(*m_document, "part.QORPart");
    RunCommands(1);
    // Clean means equal to what the latest save wrote, so it moves with each save. This one writes
    // the document with command 1, and undoing it dirties. The save after the undo writes it
    // without the command, so the redo dirties and the last undo cleans again.
    ASSERT_EQ(QORDocumentServices::Save(*m_document), S_OK);
    ASSERT_FALSE(m_document->Dirty());
    ASSERT_EQ(Undo(1, 1), S_OK);
    EXPECT_TRUE(m_document->Dirty());
    EXPECT_EQ(QORDocumentServices::Save(*m_document), S_OK) << "the file still holds the change";
    EXPECT_FALSE(m_document->Dirty());
    ASSERT_EQ(Redo(1, 1), S_OK);
    EXPECT_TRUE(m_document->Dirty()) << "the file now lacks the change";
    ASSERT_EQ(Undo(1, 1), S_OK);
    EXPECT_FALSE(m_document->Dirty()) << "back to what the latest save wrote";
}

/// Records are traced, and a touch that no memento holds in a step that denies undo is reported, in a process started
/// with both asked for.
class TracedRecorders : public UndoTest {
protected:
    void SetUp() override
    {
        // The variables are set only in the fresh process, so the other tests run without tracing,
        // and before the base class's SetUp, so that what it starts finds them in place.
        if (IsTheFreshProcess()) {
            setenv("SessionUndoRunningDebugRecord", "1", 1);
            setenv("TYX_DEBDIRTYFORGWIN", "1", 1);
        }
        UndoTest::SetUp();
    }
};

// Each record says what it did to the document: a dirtying change in a command marks it so that the undo cleans it
// again, one that does not dirty does nothing to it, and in a step that denies undo the document is marked for good and
// the touch is reported. A dirtying change while documents are collected makes the log irreversible.
TEST_F(TracedRecorders, TellWhatTheyDidToTheDocumentAsTheirModeSays)
{
    // After its last step the block leaves undo irreversible and Begin refused. A further check
    // that needs a command has to stand before that step.
    EXPECT_IN_A_FRESH_PROCESS({
        const auto record = [&](std::uint8_t flags) {
            // GoogleTest allows one stderr capture at a time, so each capture must be ended by
            // GetCapturedStderr before the next begins. The answer is stored first, so that the
            // whole record lies within the capture.
            testing::internal::CaptureStderr();
            const HRESULT answer = Record(m_container, CallingFactory(Nothing, flags));
            return std::pair(answer, testing::internal::GetCapturedStderr());
        };
        const std::uint32_t command = Begin();
        const auto [dirtying, dirtyingTrace] = record(TYX_MODIFYING | TYX_DIRTY);
        EXPECT_EQ(dirtying, S_OK);
        EXPECT_THAT(dirtyingTrace, testing::HasSubstr("mode=(RECORD) : [CallingFactory] Has Flag(TYX_DIRTY)"));
        EXPECT_THAT(dirtyingTrace, testing::Not(testing::HasSubstr("Dirty impact")));
        EXPECT_TRUE(m_document->Dirty());
        const auto [clean, cleanTrace] = record(TYX_MODIFYING);
        EXPECT_EQ(clean, S_OK);
        EXPECT_THAT(cleanTrace, testing::HasSubstr("Nothing done"));
        ASSERT_EQ(Undo(command, command), S_OK);
        EXPECT_FALSE(m_document->Dirty()) << "the undo took the mark back";

        ASSERT_NE(Begin(), kRefused);
        {
            QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYUNDOREDO, true, TyxSpecialStepType::Refresh, "deny");
            ASSERT_EQ(step.StartHandling(), S_OK);
            const auto [denied, deniedTrace] = record(TYX_MODIFYING | TYX_DIRTY);
            EXPECT_EQ(denied, S_OK);
            EXPECT_THAT(deniedTrace, testing::HasSubstr("Has Flag(TYX_DIRTY)"));
            EXPECT_THAT(deniedTrace, testing::HasSubstr("[E] TYX-DIRTY : Dirty impact is detected _recordertag["));
            // So does the record of a container that keeps its record, which keeps no memento here either.
            QORTyxKeptContainerRecord kept;
            for (const bool through : {false, true}) {
                SCOPED_TRACE(through ? "through the kept record" : "by a recorder of the kept record");
                testing::internal::CaptureStderr();
                QORTyxMementoId id;
                const CallingFactory factory(Nothing);
                // The recorder's turn comes first and the static call second, so the second finds
                // kept as the first left it. The report must appear both times, even though the
                // mode need not be chosen anew.
                const HRESULT answer =
                    through ? QORTyxSessionRecorder::RecordThroughKept(*m_container, m_document, kept, factory, id)
                            : QORTyxSessionRecorder(*m_container, m_document, kept).RecordMemento(factory, id);
                const std::string trace = testing::internal::GetCapturedStderr();
                // The answer is S_OK although no memento is kept, so only the trace tells this
                // record from an undoable one.
                EXPECT_EQ(answer, S_OK);
                EXPECT_THAT(trace, testing::HasSubstr("Has Flag(TYX_DIRTY)"));
                EXPECT_THAT(trace, testing::HasSubstr("[E] TYX-DIRTY : Dirty impact is detected _recordertag["));
            }
            EXPECT_TRUE(m_document->Dirty());
            ASSERT_EQ(step.StopHandling(), S_OK);
        }
        {
            QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYUNDOREDO, false, TyxSpecialStepType::CollectDocuments,
                                          "collect");
            ASSERT_EQ(step.StartHandling(), S_OK);
            EXPECT_EQ(record(TYX_MODIFYING | TYX_DIRTY).first, S_OK);
            ASSERT_EQ(step.StopHandling(), S_OK);
        }
        EXPECT_EQ(Begin(), kRefused);
        EXPECT_EQ(m_error, TYXUNDO_IRREVERSIBLE_OPERATION);
    });
}

TEST(SpecialStepHandler, DeniesRecordingToAllButTheKindItAuthorises)
{
    struct Case {
        TyxRecorderType authorized;
        TyxHandlingMode handling;
        bool reversible;
        std::uint8_t mask;
    };
    const Case cases[] = {
        {TYX_R_NONE, TYX_HM_DENYALL, false, 0x3F},          {TYX_R_COMPONENT, TYX_HM_DENYDIRTY, true, 0x5D},
        {TYX_R_ALL, TYX_HM_DENYUNDOREDO, false, 0x20},      {TYX_R_CONTAINER, TYX_HM_DENYALL, true, 0x7E},
        {TYX_R_SPECIALVRIM, TYX_HM_DENYDIRTY, false, 0x17},
    };
    for (const Case& row : cases) {
        // Step type and name are the same in all rows, so the mask can differ only through the
        // three values of the row. The handler is just built and asked, without being started.
        const QORTyxSpecialStepHandler step(row.authorized, row.handling, row.reversible, TyxSpecialStepType::Save,
                                            "test");
        EXPECT_EQ(step.GetMask(), row.mask) << static_cast<int>(row.authorized);
    }
    // This handler takes no arguments and has the mask of the first row, which authorises
    // TYX_R_NONE and denies all.
    EXPECT_EQ(QORTyxSessionApplicativeUndoStepHandler().GetMask(), 0x3F);
    EXPECT_EQ(QORTyxSessionApplicativeUndoStepHandler().GetReason(), "TYX_ST_NONUNDOABLEMODELER");
}

TEST(SessionUndoErrorManager, TracksTheTypesOfTheRunningSpecialStepsOnly)
{
    SessionUndoErrorManager& manager = UndoErrorManager();
    // The values just outside both ends of the range are refused: 0 below and 33 above, while 32
    // is accepted below. A refused type must not count as running afterwards.
    for (const auto type : {TyxSpecialStepType{0}, TyxSpecialStepType{33}}) {
        EXPECT_FALSE(manager.StartTrackingSpecialStep(type));
        EXPECT_FALSE(manager.ManageSpecialStep(type));
    }
    EXPECT_TRUE(manager.StartTrackingSpecialStep(TyxSpecialStepType{32}));
    EXPECT_TRUE(manager.ManageSpecialStep(TyxSpecialStepType{32}));
    EXPECT_FALSE(manager.ManageSpecialStep(TyxSpecialStepType::Save));
    // Ends the tracking begun above. The error manager is reached through UndoErrorManager() by
    // other tests too, so a type left tracked could be seen there.
    EXPECT_TRUE(manager.StopTrackingSpecialStep(TyxSpecialStepType{32}));
    EXPECT_FALSE(manager.ManageSpecialStep(TyxSpecialStepType{32}));
}

TEST_F(Mementos, AVectorFindsTheLastAndRemovesTheFirstOccurrence)
{
    const CallingFactory factory(Nothing);
    QORTyxUndoRedoMemento* built[2] = {};
    for (QORTyxUndoRedoMemento*& memento : built)
        ASSERT_EQ(factory.BuildMemento(memento), S_OK);
    // Adopt takes over the reference that BuildMemento hands out, so it is released when the test
    // ends. The vector is declared after both references and is gone before them.
    const auto first = QORRef<QORTyxUndoRedoMemento>::Adopt(built[0]);
    const auto second = QORRef<QORTyxUndoRedoMemento>::Adopt(built[1]);

    QORTyxUndoRedoMementoVector vector;
    // The vector holds first, second, first. The search finds first at 2, its last place, while
    // removal takes the one at 0 and returns that index. What remains is second, first, so first
    // is now found at 1.
    for (QORTyxUndoRedoMemento* memento : {first.Get(), second.Get(), first.Get()})
        vector.AppendElem(memento);
    EXPECT_EQ(vector.LocateElem(first.Get()), 2);
    EXPECT_EQ(vector.RemoveElem(first.Get()), 0);
    EXPECT_EQ(vector.GetElem(0), second.Get());
    EXPECT_EQ(vector.LocateElem(first.Get()), 1);
    EXPECT_EQ(vector.GetElem(2), nullptr);
    // An index past the end changes nothing: the size stays 2, just as reading index 2 gives null.
    vector.SetElem(first.Get(), 5);
    EXPECT_EQ(vector.Size(), 2);
    EXPECT_EQ(vector.RemoveElem(nullptr), -1);
}

TEST_F(Recorders, DocumentsAreCountedByTypeAndNeverBelowNothing)
{
    QORTyxSessionPrivateData& data = QORTyxSessionPrivateData::GetRef();
    // Starts at 99 so that the 0 for an unknown type is seen to be written by the call and not
    // left from before.
    unsigned count = 99;
    EXPECT_EQ(data.GetNbDocsOfType("NeverSeen", count), S_OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(data.GetNbDocsOfType(m_document->IsA(), count), S_OK);
    const unsigned before = count;
    QORDocument& other = NewDocument();
    ASSERT_EQ(data.GetNbDocsOfType(m_document->IsA(), count), S_OK);
    EXPECT_EQ(count, before + 1);
    // The count goes by type, not by document, so removing the same one repeatedly takes the
    // others of its type off as well. With one document before, it runs 2, 1, 0, and the third
    // removal must stay at 0 and not wrap round.
    data.RemoveDocOfType(other);
    data.RemoveDocOfType(other);
    data.RemoveDocOfType(other);
    ASSERT_EQ(data.GetNbDocsOfType(m_document->IsA(), count), S_OK);
    EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace varnholt::test

/*
 * Checks which changes the undo log records, refuses or can no longer undo, depending on the state
 * of the container, the special step that runs and the session. The tests drive a client of the
 * log: Begin opens a transaction and gives its number, or kRefused; Add records a change that
 * counts towards m_sum; Undo and Delete take a range of transactions. A sum back at 0 therefore
 * shows that the recorded changes were undone. The last tests watch what a statistics tool hears,
 * and the contexts that the session holds.
 */
#include "UndoTest.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/undo/QORTyxUndoRedoController.h"
#include "varnholt/undo/recording/QORTyxComponentRecorder.h"
#include "varnholt/undo/services/QORTyxSessionFilterForSaveTransaction.h"
#include "varnholt/undo/services/QORTyxSpecialStepHandler.h"
#include "varnholt/undo/services/QORTyxTransactionsStatsMakerAccess.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

namespace varnholt::test {
namespace {

using Facade = QORTyxUndoRedoLifeCycleManager;
using Recorder = QORTyxSessionRecorder;
using testing::HasSubstr;

using Recording = UndoTest;
using SpecialSteps = UndoTest;

// Serves where only the act of recording matters: it succeeds and changes no data.
HRESULT Nothing(bool, QORTyxSessionUndoContext&)
{
    return S_OK;
}

/// A container that is registered, but has not been through its modeler's initialisation step.
QORBaseUnknown* AddBareContainer(QORDocument& document)
{
    // The local reference ends with this function, so the returned pointer relies on the root
    // container that adopted the object.
    const auto container = QORMakeRef<host::Container>("Bare");
    QORHandle<host::Container>(document.GetRootContainer("QORIContainer"))->Adopt(container);
    container->RegisterForUndo();
    return container.Get();
}

TEST_F(Recording, ANewDocumentBecomesUndoableInTheCommandThatMadeItAndBeforeAnyCommandWithTheFirst)
{
    // Before any command its changes only mark it modified: there is nothing to undo them with.
    QORDocument& early = NewDocument();
    // Clears the mark left by the set-up, so that the dirty document below is the work of Add
    // alone.
    QORBaseUnknown* const earlyContainer = AddBareContainer(early);
    early.SetDirty(false);
    EXPECT_EQ(Recorder(earlyContainer).GetRecordMode(), TyxRecordMode::DirtyOnlyInInit);
    EXPECT_EQ(Add(1, earlyContainer), S_OK);
    EXPECT_TRUE(early.Dirty());
    {
        // The listener must live before Begin, since it is Begin that initializes the waiting
        // container and moves it to Record. The scope ends it before the second half sets up its
        // own.
        Listener listener;
        ASSERT_EQ(Begin(), 1u);
        EXPECT_THAT(listener.Take(), testing::Contains(Heard{Event::ContainerInitialized, {}}));
        EXPECT_EQ(Recorder(earlyContainer).GetRecordMode(), TyxRecordMode::Record);
    }

    // Within a command, what the command changes in it once it is made is undone with the rest of the command.
    Listener listener;
    // Transaction 1 is still open here. The new container is therefore initialized at once, with
    // no further Begin, and its change lands in transaction 1.
    QORDocument& document = NewDocument();
    QORBaseUnknown* const container = AddBareContainer(document);
    EXPECT_THAT(listener.Take(), testing::Contains(Heard{Event::ContainerInitialized, {}}));
    EXPECT_EQ(Recorder(container).GetRecordMode(), TyxRecordMode::Record);
    EXPECT_EQ(Add(1, container), S_OK);
    EXPECT_FALSE(m_undo->IsTransactionEmpty(1));
}

TEST_F(Recording, FollowsTheStateOfTheContainer)
{
    ASSERT_EQ(Begin(), 1u);
    // The first container is in no document and the second is the root of a "feat" document;
    // neither can record. The next call is made on a container that can, but answers S_FALSE and
    // leaves the document clean.
    EXPECT_EQ(Add(1, QORMakeRef<host::Container>("QOR_Model").Get()), E_UNEXPECTED);
    EXPECT_EQ(Add(1, NewDocument("feat").GetRootContainer("QORIContainer").Get()), E_UNEXPECTED);
    EXPECT_EQ(Record(m_container, CallingFactory(Nothing, 0)), S_FALSE);
    EXPECT_FALSE(m_document->Dirty());

    // A bare container is needed, as its initialisation step is still to come. The step can start
    // once: a second start while it runs gives S_FALSE, and one after its end is denied. Changes
    // are refused during the step and accepted after it.
    QORBaseUnknown* const container = AddBareContainer(*m_document);
    EXPECT_EQ(Recorder::StartModelerInitStep(container), S_OK);
    EXPECT_EQ(Recorder::StartModelerInitStep(container), S_FALSE);
    EXPECT_EQ(Add(1, container), E_UNEXPECTED);
    EXPECT_EQ(Recorder::EndModelerInitStep(container), S_OK);
    EXPECT_EQ(Recorder::StartModelerInitStep(container), E_ACCESSDENIED);
    EXPECT_EQ(Add(1, container), S_OK);

    EXPECT_EQ(Recorder::DisableRecordOnContainer(m_container), S_OK);
    ASSERT_EQ(Begin(), 2u);
    EXPECT_EQ(Add(1), E_ACCESSDENIED);
    // Removing a container that records would make the log irreversible, as
    // WhatCannotBeUndoneBlocksTheLogUntilItIsDeleted shows; this one had its recording disabled
    // first.
    m_container->remove();
    EXPECT_EQ(Begin(), 3u) << "removing a container that records nothing harms nothing";
}

TEST_F(Recording, AContainerOfAnUnregisteredDocumentIsKeptHarmless)
{
    QORDocument& document = NewDocument("vmz");
    QORBaseUnknown* const container = document.GetRootContainer("QORIContainer").Get();
    // The refused registration must not hurt the log: the next transaction opens as number 1, and
    // only changes in this container are refused.
    EXPECT_EQ(Facade::RegisterContainerInUndoRedoEngine(document, *container), E_FAIL);
    EXPECT_EQ(Begin(), 1u);
    EXPECT_EQ(Add(1, container), E_UNEXPECTED);
}

TEST_F(Recording, AComponentRecordsWhileItIsLoaded)
{
    const ProductStructure product = ProductStructure::Authoring();
    const QORComponentId component = product.CreateReference("wheel");
    ASSERT_EQ(Begin(), 1u);
    QORTyxMementoId id;
    EXPECT_EQ(QORTyxComponentRecorder(component).RecordMemento(CallingFactory(Nothing), id), S_OK);
    EXPECT_FALSE(m_undo->IsTransactionEmpty(1));
    // The same id is used before and after, so the unload alone makes the difference between S_OK
    // and E_UNEXPECTED.
    EXPECT_EQ(S_OK, product.Unload(component));
    EXPECT_EQ(QORTyxComponentRecorder(component).RecordMemento(CallingFactory(Nothing), id), E_UNEXPECTED);
}

TEST_F(Recording, WithoutSessionUndoTheFacadeDoesNothing)
{
    // The fixture set up its document before the switch went to 0. The notice of a removal is then
    // accepted without effect, which the document's unchanged READY state shows at the end.
    const ScopedValue off(QORSessionUndoRunning, 0);
    QORIModelUndoRedoManager_var manager;
    EXPECT_EQ(GetUndoRedoClient(&m_client, "test", manager), E_ACCESSDENIED);
    EXPECT_EQ(Recorder::StartModelerInitStep(m_container), E_FAIL);
    EXPECT_EQ(Facade::UpdateUndoRedoEngineAboutDocumentRemoval(*m_document), S_OK);
    EXPECT_EQ(Manager().LocateDocumentInUndoRedoEngine(m_document)->state, UndoRedoDocument::TYX_DOC_READY);
}

TEST_F(SpecialSteps, WithoutDirtyManagementAChangeIsUndoableButLeavesTheDocumentClean)
{
    ASSERT_EQ(Begin(), 1u);
    // The two calls nest. After the inner Enable one Disable is still in force, so the change of 7
    // is recorded without marking the document; the outer Enable does not mark it afterwards
    // either.
    EXPECT_EQ(Facade::DisableDirtyManagement("outer"), S_OK);
    EXPECT_EQ(Facade::DisableDirtyManagement("inner"), S_OK);
    EXPECT_EQ(Facade::EnableDirtyManagement("inner"), S_OK);
    EXPECT_EQ(Add(7), S_OK);
    EXPECT_EQ(Facade::EnableDirtyManagement("outer"), S_OK);
    EXPECT_FALSE(m_document->Dirty());

    // One Enable more than there were Disables is an error, and must not upset the mode in which
    // the container records.
    EXPECT_EQ(Facade::EnableDirtyManagement("once too often"), E_UNEXPECTED);
    EXPECT_EQ(Recorder(m_container).GetRecordMode(), TyxRecordMode::Record);
    EXPECT_EQ(Undo(1, 1), S_OK);
    EXPECT_EQ(m_sum, 0);
}

// A stop that matches no running step, and a stop that brings the mode back early, leave recording as it was.
TEST_F(SpecialSteps, AStrayOrAnEarlyStopLeavesRecordingAsItWas)
{
    constexpr std::uint8_t kDirtyManagementOff = 223;
    ASSERT_EQ(Begin(), 1u);
    // No step runs yet. The two masks fail with different codes, and neither stop may change the
    // handling mode.
    EXPECT_EQ(Manager().StopSpecialStep(WixStepMask::kReversible, 0, false), E_FAIL);
    EXPECT_EQ(Manager().StopSpecialStep(kDirtyManagementOff, 0, false), E_UNEXPECTED);
    EXPECT_EQ(Manager().GetHandlingMode(), TYX_HM_DENYNONE);

    // Two starts of the same step need two stops. The inner stop passes true to bring the mode
    // back early, so the outer one finds nothing to restore; after both, a change is recorded and
    // marks the document again.
    ASSERT_EQ(Manager().StartSpecialStep(kDirtyManagementOff, 0), S_OK);
    ASSERT_EQ(Manager().StartSpecialStep(kDirtyManagementOff, 0), S_OK);
    EXPECT_EQ(Manager().StopSpecialStep(kDirtyManagementOff, 0, true), S_OK);
    EXPECT_EQ(m_undo->GetMode(), TYX_UNR_RECORD) << "the inner stop keeps undo";
    EXPECT_EQ(Manager().StopSpecialStep(kDirtyManagementOff, 0, false), S_OK);
    EXPECT_EQ(m_undo->GetMode(), TYX_UNR_RECORD) << "nothing is left to bring back";
    EXPECT_EQ(Manager().GetHandlingMode(), TYX_HM_DENYNONE);

    EXPECT_EQ(Add(5), S_OK);
    EXPECT_TRUE(m_document->Dirty());
    EXPECT_EQ(Undo(1, 1), S_OK);
    EXPECT_EQ(m_sum, 0);
}

TEST_F(SpecialSteps, OpeningAFileAddsNothingToTheLog)
{
    QORDocument& saved = NewDocument();
    AddFeature(saved, "hole", 4);
    SaveAs(saved, "plate.QORPart");
    // Removed before the first command, the document leaves the log usable; the same removal
    // inside a command would block it.
    ASSERT_EQ(QORDocumentServices::Remove(saved), S_OK);

    RunCommands(1);
    ASSERT_EQ(Begin(), 2u);
    QORDocument& opened = Open("plate.QORPart");
    EXPECT_EQ(GetFeature(opened, "hole").GetValue(), 4);
    // The opened feature has its value of 4, yet transaction 2 stays empty and the document clean.
    // Undoing from 2 back to 1 then takes back only what command 1 did.
    EXPECT_TRUE(m_undo->IsTransactionEmpty(2));
    EXPECT_FALSE(opened.Dirty());
    EXPECT_EQ(Undo(2, 1), S_OK);
    EXPECT_EQ(m_sum, 0);
}

TEST_F(SpecialSteps, WhatCannotBeUndoneBlocksTheLogUntilItIsDeleted)
{
    // Both are made before the first transaction, so that the commands below remove something that
    // existed before them.
    QORDocument& document = NewDocument();
    DataContainer& container = AddData(*m_document, "doomed", "");
    // Each entry makes one transaction irreversible in its own way: a modeler's step that denies
    // recording, a server transaction, a step begun by a temporary handler that dies without End,
    // the removal of a document, and the removal of a container.
    const std::function<void()> irreversibles[] = {
        [this] {
            QORTyxSessionApplicativeUndoStepHandler step;
            ASSERT_EQ(step.Begin(), S_OK);
            EXPECT_EQ(Add(1), E_ACCESSDENIED);
            ASSERT_EQ(step.End(), S_OK);
        },
        [] {
            ASSERT_EQ(Facade::UpdateUndoRedoEngineAboutServerTransactionStart("commit"), S_OK);
            ASSERT_EQ(Facade::UpdateUndoRedoEngineAboutServerTransactionEnd("commit"), S_OK);
        },
        [] { EXPECT_EQ(QORTyxSessionApplicativeUndoStepHandler("never ended").Begin(), S_OK); },
        [&] { ASSERT_EQ(QORDocumentServices::Remove(document), S_OK); },
        [&] { container.remove(); },
    };
    for (const auto& irreversible : irreversibles) {
        const std::uint32_t id = Begin();
        ASSERT_EQ(Add(1), S_OK);
        irreversible();
        // The refusal shows only at the next Begin. Undo cannot help any more, but Delete of the
        // same transaction frees the log, which lets the next round begin a new one.
        EXPECT_EQ(Begin(), kRefused) << id;
        EXPECT_EQ(m_error, TYXUNDO_IRREVERSIBLE_OPERATION);
        EXPECT_EQ(Undo(id, id), E_INVALIDARG);
        EXPECT_EQ(Delete(id, id), S_OK);
    }
}

TEST_F(SpecialSteps, AfterAReversibleErrorOnlyAnUndoIsAccepted)
{
    RunCommands(1);
    // The opposite of an irreversible operation: here Delete is refused and Undo repairs the log.
    // The number 1 is not used again, so the next transaction is 2.
    Manager().ManageError(TYXUNDO_REVERSIBLE_ERROR);
    EXPECT_EQ(Begin(), kRefused);
    EXPECT_EQ(Delete(1, 1), E_INVALIDARG);
    EXPECT_EQ(m_error, TYXUNDO_REVERSIBLE_ERROR);
    EXPECT_EQ(Undo(1, 1), S_OK);
    EXPECT_EQ(Begin(), 2u);
}

TEST_F(SpecialSteps, AStepThatCannotShareTheTransactionAsksTheControllerForAnother)
{
    struct Controller : QORTyxUndoRedoController {
        // Plays the part of an application that opens a transaction when the step asks for one. It
        // needs the manager, which is set only when the controller is registered further down.
        void Accept(const QORWixStepAction& action) override
        {
            kinds.push_back(action.kind);
            if (TyxUndoRedoErrorId error; action.kind == QORWixStepAction::Kind::OpenTransaction)
                manager->NewTransaction({}, error);
        }
        bool AnswerPurgeRequest() override { return false; }
        QORIModelUndoRedoManager_var manager;
        std::vector<QORWixStepAction::Kind> kinds;
    } controller;

    RunCommands(1);
    QORTyxSpecialStepHandler step(TYX_R_COMPONENT, TYX_HM_DENYALL, true, TyxSpecialStepType::Save, "save");
    EXPECT_EQ(step.GetMask(), 0x7D);
    // Nobody is registered yet who could open another transaction, so the step does not start, and
    // transaction 1 goes on accepting changes such as this 10.
    EXPECT_EQ(step.StartHandling(), E_ACCESSDENIED);
    EXPECT_EQ(Add(10), S_OK);

    ASSERT_EQ(GetUndoRedoClient(&controller, "stack", controller.manager), S_OK);
    // Now the controller opens transaction 2 and the step starts. The change of 100 is denied and
    // logged, because the step denies everything.
    EXPECT_EQ(step.StartHandling(), S_OK);
    EXPECT_EQ(Add(100), E_ACCESSDENIED);
    EXPECT_THAT(m_log.Text(), HasSubstr("Record Memento During Save/LocalSave"));
    // The controller answers false to the purge request, and the log is kept: the undo below still
    // finds both transactions.
    EXPECT_EQ(step.PerformPurgeUndoRedoLog(), S_FALSE);
    EXPECT_EQ(step.StopHandling(), S_OK);
    EXPECT_EQ(controller.kinds.size(), 2u);
    // Undoes transaction 2 and then 1. The sum reaches 0 only if the 10 was recorded and the
    // denied 100 was not added.
    EXPECT_EQ(Undo(2, 1), S_OK);
    EXPECT_EQ(m_sum, 0);
}

TEST_F(SpecialSteps, ADocumentThatComesAndGoesInsideACollectingStepHarmsNothing)
{
    RunCommands(1);
    QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYDIRTY, false, TyxSpecialStepType::CollectDocuments, "peek");
    ASSERT_EQ(step.StartHandling(), S_OK);
    // A document made before the command would make the log irreversible when removed; this one is
    // made and removed within the step, so the next Begin is accepted.
    ASSERT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
    ASSERT_EQ(step.StopHandling(), S_OK);
    EXPECT_EQ(Begin(), 2u);
}

TEST_F(SpecialSteps, ASwitchMakesItsDocumentsUndoableAtOnce)
{
    ASSERT_EQ(Begin(), 1u);
    QORTyxSpecialStepHandlerForSwitchInEditMode step(TYX_R_NONE, TYX_HM_DENYDIRTY, true, TyxSpecialStepType::SwitchMode,
                                                     "Switch Mode");
    ASSERT_EQ(step.StartHandling(), S_OK);
    // The document is made while the step runs. The update after the stop brings its container to
    // Record with no new transaction in between.
    QORBaseUnknown* const container = AddBareContainer(NewDocument());
    ASSERT_EQ(step.StopHandling(), S_OK);
    step.LaunchUpdateOnContainerAtEnd();
    EXPECT_EQ(Recorder(container).GetRecordMode(), TyxRecordMode::Record);
}

TEST_F(SpecialSteps, DuringASaveOnlyFilteredContainersMayChange)
{
    setenv("TYX_CHECK_RECORD", "1", 1);
    ASSERT_EQ(Begin(), 1u);
    QORTyxSessionFilterForSaveTransaction filter(m_container, "preview");
    // Outside a save there is nothing to filter: the start answers S_FALSE, and a stop after it
    // does no harm.
    EXPECT_EQ(filter.StartFiltering(), S_FALSE);
    EXPECT_EQ(filter.StopFiltering(), S_OK);

    // The result of Add is ignored on purpose, since the Begin after each call tells whether the
    // change broke the log. The step is not stopped by hand but destroyed at the end of the call,
    // so no save is running by then.
    const auto saveWhileChanging = [&](QORBaseUnknown* changed) {
        QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYALL, true, TyxSpecialStepType::Save, "save");
        ASSERT_EQ(step.StartHandling(), S_OK);
        EXPECT_EQ(filter.StartFiltering(), S_OK);
        UndoErrorManager().CheckFilter(changed);
        Add(1, changed);
        EXPECT_EQ(filter.StopFiltering(), S_OK);
    };
    // The filter was made for m_container, so this change passes and transaction 2 opens. The root
    // container is not filtered, and its change makes the next Begin fail.
    saveWhileChanging(m_container);
    EXPECT_EQ(Begin(), 2u);
    saveWhileChanging(m_document->GetRootContainer("QORIContainer").Get());
    EXPECT_EQ(Begin(), kRefused);
}

// A change denied during a save breaks the log of its session alone: the log of the next session outlives a save that
// changes only what it filters.
TEST_F(SpecialSteps, AChangeDeniedDuringASaveLeavesTheLogOfTheNextSessionAlone)
{
    setenv("TYX_CHECK_RECORD", "1", 1);
    // The filter is made anew in each call because m_container is another object after the
    // restart. Begin expects 1 both times, as the numbers start again with each session. A failed
    // ASSERT leaves the lambda only, not the test.
    const auto saveWhileChanging = [&](bool onlyFiltered) {
        ASSERT_EQ(Begin(), 1u);
        QORTyxSessionFilterForSaveTransaction filter(m_container, "preview");
        QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYALL, true, TyxSpecialStepType::Save, "save");
        ASSERT_EQ(step.StartHandling(), S_OK);
        EXPECT_EQ(filter.StartFiltering(), S_OK);
        QORBaseUnknown* const changed =
            onlyFiltered ? m_container : m_document->GetRootContainer("QORIContainer").Get();
        UndoErrorManager().CheckFilter(changed);
        Add(1, changed);
        EXPECT_EQ(filter.StopFiltering(), S_OK);
    };
    saveWhileChanging(false);
    EXPECT_EQ(Begin(), kRefused);

    // The client of the old session is let go before that session ends. The document and container
    // pointers belong to the old session too, so both are replaced before the second save uses
    // them.
    m_undo.Reset();
    RestartSession();
    ASSERT_EQ(GetUndoRedoClient(&m_client, "test", m_undo), S_OK);
    m_document = &NewDocument();
    m_container = &AddData(*m_document, "sum", "");
    saveWhileChanging(true);
    EXPECT_EQ(Begin(), 2u);
}

TEST_F(SpecialSteps, ALocalSaveFollowsTheDeniedRecordSwitchesAsTheProcessStarted)
{
    // Both switches are read as the library loads: set now, they change nothing here, but the death test's child is a
    // fresh run of this program, which finds them set from its start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Must be read before the variable is set below, or the parent would take itself for the
    // child. The child inherits the variables, runs the test again from its start and skips the
    // parent's part.
    const bool isChild = getenv("PLM_PURGELOG_LS") != nullptr;
    setenv("TYX_CHECK_RECORD", "1", 1);
    // No filter is started, so the change of the root container is a denied one. The step ends
    // with the lambda, before the callers ask for the next transaction.
    const auto changeDuringALocalSave = [this] {
        QORBaseUnknown* const unfiltered = m_document->GetRootContainer("QORIContainer").Get();
        QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYALL, true, TyxSpecialStepType::LocalSave, "local save");
        EXPECT_EQ(step.StartHandling(), S_OK);
        UndoErrorManager().CheckFilter(unfiltered);
        Add(1, unfiltered);
    };
    constexpr const char* kDenied = "Modifications leading to Undo/Redo Record have been detected!!!";
    ASSERT_EQ(Begin(), 1u);
    // In the parent the same denied change has no effect: transaction 2 opens and nothing is
    // logged. In the child Begin is refused, which gives 1, and the record is logged, which gives
    // 2, so it exits with 3.
    if (!isChild) {
        setenv("PLM_PURGELOG_LS", "1", 1);
        setenv("PLM_SHOW_DENIEDRECORD", "1", 1);
        const LogCapture log;
        changeDuringALocalSave();
        EXPECT_EQ(Begin(), 2u);
        EXPECT_FALSE(log.Contains(kDenied)) << log.Text();
    }
    // The child answers 1 for a log made irreversible, plus 2 for the denied record logged.
    EXPECT_EXIT(
        {
            const LogCapture log;
            changeDuringALocalSave();
            _exit((Begin() == kRefused ? 1 : 0) + (log.Contains(kDenied) ? 2 : 0));
        },
        testing::ExitedWithCode(3), "");
}

TEST(Statistics, TheToolIsLookedForOnlyWhenAskedAndOnlyOnce)
{
    using Access = QORTyxTransactionsStatsMakerAccess;
    // Static, so that the lambda can count without a capture and still be registered as a plain
    // function.
    static int calls = 0;
    QORSetFunction<QORITyxTransactionsStatsController*()>(Access::kLibrary, "GetQORTyxTransactionsStatsController",
                                                          []() -> QORITyxTransactionsStatsController* {
                                                              ++calls;
                                                              return nullptr;
                                                          });
    // This first use settles that there is no tool. Setting the variable afterwards changes
    // nothing, and the registered function is not called at all.
    EXPECT_EQ(Access::NoticeLocalSave(), E_NOTIMPL);
    setenv("TYX_TransactionStats", "1", 1);
    EXPECT_FALSE(Access::AreStatsActivated());
    EXPECT_EQ(calls, 0);
}

/// Stands for the statistics tool, and notes what it hears.
class StatisticsTool final : public QORITyxTransactionsStatsController {
public:
    bool AreStatsActivated() override { return true; }
    HRESULT RecordModif(QORDocument*, Text, Text, std::uint64_t, std::uint64_t, std::uint64_t) override
    {
        return Hear("modification");
    }
    HRESULT RecordModif(QORDocument*, Text, Text, QORBaseUnknown*, Text, Text) override { return Hear("modification"); }
    HRESULT RecordModif(const QORWTyxContainer&, const QORWTyxContainer&, QORBaseUnknown*, Text, Text) override
    {
        return Hear("modification");
    }
    void NoticeDocModification(QORDocument*) override { Hear("document modified"); }
    void RecordCommentForCurrentTransaction(Text) override { Hear("comment"); }
    HRESULT NoticeLocalSave() override { return Hear("save"); }
    HRESULT NoticeLocalSaveEnd() override { return Hear("save end"); }
    HRESULT DumpResults() override { return Hear("results"); }
    HRESULT DumpStorage(QORStorage*, Text) override { return Hear("storage"); }
    HRESULT DumpStorage(QORILockBytes2*, Text) override { return Hear("storage"); }

    // The notes in the order in which they came. A test clears them first to leave out what the
    // start of the session told the tool.
    std::vector<std::string> heard;

private:
    // The overloads of one call share a word, so a test sees that a modification was told, but not
    // through which overload.
    HRESULT Hear(std::string what)
    {
        heard.push_back(std::move(what));
        return S_OK;
    }
};

/// A session that finds the statistics tool when it begins.
class StatisticsTest : public UndoTest {
protected:
    void SetUp() override
    {
        // The function and the variable must be in place before the base set-up begins the
        // session, which looks for the tool.
        QORSetFunction<QORITyxTransactionsStatsController*()>(QORTyxTransactionsStatsMakerAccess::kLibrary,
                                                              "GetQORTyxTransactionsStatsController",
                                                              []() -> QORITyxTransactionsStatsController* {
                                                                  // Gives the caller a reference of its own to the
                                                                  // shared tool.
                                                                  Tool().AddRef();
                                                                  return &Tool();
                                                              });
        if (IsTheFreshProcess())  // the tool is looked for once per process, so these tests run in a fresh one
            setenv("TYX_TransactionStats", "1", 1);
        UndoTest::SetUp();
    }

    static StatisticsTool& Tool()
    {
        static auto* const tool = new StatisticsTool;  // the session keeps a reference until its end
        return *tool;
    }
};

TEST_F(StatisticsTest, TheToolHearsOfTheStepsThatSaveOpenOrSwitchAlone)
{
    // A save step is heard at its start and at its end, a modeler's step not at all. An ASSERT
    // that fails in here leaves only the check, and the failure still reaches the exit code of the
    // fresh run.
    EXPECT_IN_A_FRESH_PROCESS({
        EXPECT_TRUE(QORTyxTransactionsStatsMakerAccess::AreStatsActivated());
        Tool().heard.clear();
        {
            QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYALL, true, TyxSpecialStepType::Save, "save");
            ASSERT_EQ(step.StartHandling(), S_OK);
            ASSERT_EQ(step.StopHandling(), S_OK);
        }
        EXPECT_EQ(Tool().heard, (std::vector<std::string>{"save", "save end"}));

        Tool().heard.clear();
        QORTyxSessionApplicativeUndoStepHandler modeler("modeler");
        ASSERT_EQ(modeler.StartHandling(), S_OK);
        ASSERT_EQ(modeler.StopHandling(), S_OK);
        EXPECT_TRUE(Tool().heard.empty());
    });
}

TEST_F(Recording, SessionContextsGoBackToNoneBetweenTwoValues)
{
    QORTyxSessionPrivateData& data = QORTyxSessionPrivateData::GetRef();
    // While 3 is set, setting 3 again gives S_FALSE and 5 is refused; only a return to none makes
    // room for another value. The downgrade action follows the same rule with another error code.
    // Both end at none, so the session keeps neither.
    EXPECT_EQ(data.SetPLMImportContext(QORPLMImportContext{3}), S_OK);
    EXPECT_EQ(data.SetPLMImportContext(QORPLMImportContext{3}), S_FALSE);
    EXPECT_EQ(data.SetPLMImportContext(QORPLMImportContext{5}), E_FAIL);
    EXPECT_EQ(data.SetPLMImportContext(QORPLMNoImportAction), S_OK);
    EXPECT_EQ(data.SetDowngradeAction(DowngradeRunning::Action::ToPart), S_OK);
    EXPECT_EQ(data.SetDowngradeAction(DowngradeRunning::Action::ToShape), E_INVALIDARG);
    EXPECT_EQ(data.SetDowngradeAction(DowngradeRunning::Action::None), S_OK);
    EXPECT_THROW(QORTyxSessionPrivateData::RaiseGubNativeModificationError(), QORError);
}

}  // namespace
}  // namespace varnholt::test

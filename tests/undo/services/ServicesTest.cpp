/*
 * Checks services around undo by what they leave behind: the session made on demand, the order of
 * a vector of transaction ids, and special steps and save filters that cannot start or are
 * destroyed while running. The later tests then use the same manager or container again, to show
 * that nothing of the failed or dead object still holds it.
 */
#include "undo/manager/UndoTest.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/undo/services/QORTyxSessionFilterForSaveTransaction.h"
#include "varnholt/undo/services/QORTyxSpecialStepHandler.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <optional>
#include <string_view>

namespace varnholt::test {
namespace {

using Facade = QORTyxUndoRedoLifeCycleManager;
using Services = UndoTest;

TEST(UndoFacade, SwitchingDirtyManagementOffMakesASessionWhenThereIsNone)
{
    // The test needs a process state without a session and restores it at the end by deleting the
    // one it caused.
    ASSERT_EQ(QORSession::GetPtrSession(), nullptr);
    EXPECT_EQ(Facade::DisableDirtyManagement("client"), S_OK);
    const QORSession* const session = QORSession::GetPtrSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(std::string_view(session->Get_Id_Session()), "DefaultSession");
    EXPECT_EQ(Facade::EnableDirtyManagement("client"), S_OK);
    QORSession::Delete_Session("DefaultSession");
}

TEST(TransactionIdVector, StartsEmptyWhateverItsRoomAndInsertsAfterTheIndexGiven)
{
    QORTyxSessionUndoTransactionIdVector ids(4);
    EXPECT_EQ(ids.Size(), 0);
    ids.AppendElem(7);
    ids.AppendElem(9);
    // The second argument is the index to insert after. From 7, 9 this gives 7, 8, 9, and -1 below
    // puts 6 in front of them all.
    ids.InsertElem(8, 0);
    ids.InsertElem(6, -1);
    EXPECT_THAT(std::vector(ids.begin(), ids.end()), testing::ElementsAre(6u, 7u, 8u, 9u));
    EXPECT_EQ(ids.GetElem(2), 8u);
}

TEST_F(Services, ASaveThatCannotStartInsideAnotherLeavesTheOuterOneTracked)
{
    QORTyxSpecialStepHandler outer(TYX_R_ALL, TYX_HM_DENYDIRTY, false, TyxSpecialStepType::Save, "outer");
    ASSERT_EQ(outer.StartHandling(), S_OK);
    ASSERT_EQ(Add(1), S_OK);
    QORTyxSpecialStepHandler inner(TYX_R_NONE, TYX_HM_DENYALL, true, TyxSpecialStepType::Save, "inner");
    EXPECT_EQ(inner.StartHandling(), E_ACCESSDENIED) << "the open transaction holds a change already";
    // Both steps have the type Save, so a failed start that untracked its type would end the outer
    // step's tracking.
    EXPECT_TRUE(UndoErrorManager().ManageSpecialStep(TyxSpecialStepType::Save));
    EXPECT_EQ(outer.StopHandling(), S_OK);
    EXPECT_FALSE(UndoErrorManager().ManageSpecialStep(TyxSpecialStepType::Save));
}

TEST_F(Services, AStepThatDiesRunningIsStoppedOnTheManager)
{
    ASSERT_NE(Begin(), kRefused);
    {
        // The step is never stopped by hand. Its destructor has to do so, or the manager would
        // keep a pointer to a dead handler.
        QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYALL, true, TyxSpecialStepType::Save, "save");
        ASSERT_EQ(step.StartHandling(), S_OK);
        EXPECT_EQ(Add(1), E_ACCESSDENIED);
    }
    EXPECT_EQ(Manager().GetHandlingMode(), TYX_HM_DENYNONE);
    EXPECT_EQ(Manager().GetSpecialStepHandler(), nullptr);
    ASSERT_EQ(Begin(), 2u);
    EXPECT_EQ(Add(1), S_OK);
    EXPECT_EQ(Undo(2, 2), S_OK);
    EXPECT_EQ(m_sum, 0);
}

TEST_F(Services, AFilterForgottenWhileFilteringIsReportedAndLetsItsContainerGo)
{
    ASSERT_NE(Begin(), kRefused);
    QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYALL, true, TyxSpecialStepType::Save, "save");
    ASSERT_EQ(step.StartHandling(), S_OK);

    // The optional lets reset() destroy the filter while it is filtering and the step still runs.
    std::optional<QORTyxSessionFilterForSaveTransaction> forgotten(std::in_place, m_container, "forgotten");
    ASSERT_EQ(forgotten->StartFiltering(), S_OK);
    EXPECT_EQ(forgotten->StartFiltering(), S_FALSE) << "its container is filtered already";
    forgotten.reset();
    EXPECT_TRUE(m_log.Contains("QORTyxSessionFilterForSaveTransaction is invalid"));
    QORTyxSessionFilterForSaveTransaction next(m_container, "next");
    EXPECT_EQ(next.StartFiltering(), S_OK) << "the forgotten filter left the list";
    EXPECT_EQ(next.StopFiltering(), S_OK);

    QORTyxSessionFilterForSaveTransaction invalid(nullptr, "none");
    EXPECT_EQ(invalid.StartFiltering(), E_FAIL);
    EXPECT_EQ(invalid.StopFiltering(), E_FAIL);
    ASSERT_EQ(step.StopHandling(), S_OK);
}

}  // namespace
}  // namespace varnholt::test

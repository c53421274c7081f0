#include "UndoTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/ScopedSwitches.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"
#include "varnholt/undo/recording/QORTyxObserverRecorder.h"
#include "varnholt/undo/services/QORTyxUndoRedoObserverError.h"

#include <cstdlib>
#include <map>
#include <random>

namespace varnholt::test {
namespace {

using enum QORTyxUndoRedoEventID;
using testing::ElementsAre;
using testing::HasSubstr;

using UndoRedo = UndoTest;

TEST_F(UndoRedo, TakesBackDataAndModifiedStateAndTellsObservers)
{
    RunCommands(3);
    const std::uint32_t stamp = m_document->GetPrivateData()->GetUpdateStamp();
    Listener listener;
    EXPECT_EQ(listener.firstId, 3u);
    listener.answer = [this](Event event) {
        EXPECT_EQ(Add(5), E_ACCESSDENIED) << static_cast<int>(event);
        return S_OK;
    };

    EXPECT_EQ(Undo(3, 1), S_OK);
    EXPECT_EQ(m_sum, 0);
    EXPECT_FALSE(m_document->Dirty());
    EXPECT_THAT(listener.Take(),
                ElementsAre(Heard{OpenTransaction, {3}}, Heard{CloseTransaction, {3}}, Heard{BeforeUndo, {3, 2, 1}},
                            Heard{UndoTransaction, {3, 2, 1}}, Heard{AfterUndo, {3, 2, 1}}));

    EXPECT_EQ(Redo(1, 3), S_OK);
    EXPECT_EQ(m_sum, 111);
    EXPECT_EQ(m_document->GetPrivateData()->GetUpdateStamp(), stamp);
    EXPECT_THAT(listener.Take(), ElementsAre(Heard{BeforeRedo, {1, 2, 3}}, Heard{RedoTransaction, {1, 2, 3}},
                                             Heard{AfterRedo, {1, 2, 3}}));
}

TEST_F(UndoRedo, UndoingPastASaveMakesTheDocumentDirty)
{
    RunCommands(1);
    ASSERT_EQ(Begin(), 2u);
    SaveAs(*m_document, "saved.QORPart");
    ASSERT_EQ(Undo(2, 1), S_OK);
    EXPECT_TRUE(m_document->Dirty());
    ASSERT_EQ(Redo(1, 2), S_OK);
    EXPECT_FALSE(m_document->Dirty());
}

TEST_F(UndoRedo, UndoingPastAChangeThatNoUndoTakesBackLeavesTheDocumentDirty)
{
    SaveAs(*m_document, "saved.QORPart");
    RunCommands(1);
    ASSERT_EQ(Begin(), 2u);
    ASSERT_EQ(QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(m_document), S_OK);
    ASSERT_EQ(Undo(2, 1), S_OK);
    EXPECT_EQ(m_sum, 0);
    EXPECT_TRUE(m_document->Dirty());
    ASSERT_EQ(Redo(1, 2), S_OK);
    EXPECT_TRUE(m_document->Dirty());

    // Saved with that change, it is clean until an undo takes it away from its file again.
    SaveAs(*m_document, "saved.QORPart");
    EXPECT_FALSE(m_document->Dirty());
    ASSERT_EQ(Undo(2, 1), S_OK);
    EXPECT_TRUE(m_document->Dirty());
    ASSERT_EQ(Redo(1, 2), S_OK);
    EXPECT_FALSE(m_document->Dirty());
}

// After an undo nothing is recorded until the next transaction: a document marked modified meanwhile keeps that mark
// however far back the undo goes.
TEST_F(UndoRedo, UndoingPastAMarkThatNoMementoKeepsLeavesTheDocumentDirty)
{
    SaveAs(*m_document, "saved.QORPart");
    RunCommands(2);
    ASSERT_EQ(Undo(2, 2), S_OK);
    ASSERT_EQ(Add(5), E_ACCESSDENIED);
    m_document->SetDirty(true);
    ASSERT_EQ(Undo(1, 1), S_OK);
    EXPECT_EQ(m_sum, 0);
    EXPECT_TRUE(m_document->Dirty());
    ASSERT_EQ(Redo(1, 2), S_OK);
    EXPECT_TRUE(m_document->Dirty());
}

TEST_F(UndoRedo, ARangeThatCannotBeServedChangesNothing)
{
    RunCommands(3);
    const auto expectRefusal = [this](HRESULT result, HRESULT expected, TyxUndoRedoMode mode, long sum) {
        EXPECT_EQ(result, expected);
        EXPECT_EQ(m_error, TYXUNDO_UNDO_ERRORUNDEF);
        EXPECT_EQ(m_undo->GetMode(), mode);
        EXPECT_EQ(m_sum, sum);
    };
    expectRefusal(Undo(2, 1), E_FAIL, TYX_UNR_RECORD, 111);
    expectRefusal(Undo(1, 3), E_INVALIDARG, TYX_UNR_RECORD, 111);
    expectRefusal(Redo(3, 3), E_FAIL, TYX_UNR_RECORD, 111);
    expectRefusal(Delete(0, 3), E_INVALIDARG, TYX_UNR_RECORD, 111);
    expectRefusal(Merge(0, 3), E_INVALIDARG, TYX_UNR_RECORD, 111);

    ASSERT_EQ(Undo(3, 1), S_OK);
    expectRefusal(Undo(3, 1), E_FAIL, TYX_UNR_PLAY, 0);
    expectRefusal(Redo(2, 3), E_FAIL, TYX_UNR_PLAY, 0);

    ASSERT_EQ(Redo(1, 1), S_OK);
    ASSERT_EQ(Begin(), 4u);  // sets 2 and 3 aside
    expectRefusal(Redo(2, 3), E_FAIL, TYX_UNR_RECORD, 1);
    expectRefusal(Undo(4, 2), E_FAIL, TYX_UNR_RECORD, 1);
    expectRefusal(Merge(2, 4), E_FAIL, TYX_UNR_RECORD, 1);
    expectRefusal(Delete(3, 4), E_FAIL, TYX_UNR_RECORD, 1);
    expectRefusal(Redo(8, 9), E_INVALIDARG, TYX_UNR_RESET, 1);
    EXPECT_THAT(m_log.Text(), HasSubstr("kind 1, number 119"));
}

TEST_F(UndoRedo, AWalkThatMissesItsEndIsReportedByWhereItStopped)
{
    RunCommands(3);
    ASSERT_EQ(Undo(3, 2), S_OK);
    ASSERT_EQ(Begin(), 4u);  // sets 2 and 3 aside, hanging from 1
    const struct {
        std::function<HRESULT()> call;
        const char* report;
    } rows[] = {
        {[this] { return Merge(2, 4); }, "number 124: (CheckTrs)\n"},              // 3, the top of the branch, ends it
        {[this] { return Merge(1, 3); }, "number 124: (CheckTrs == TrsStart)\n"},  // 1 goes on to 4
        {[this] { return Undo(4, 4) == S_OK ? Delete(2, 4) : E_UNEXPECTED; }, "number 123: (CheckTrs)\n"},
    };
    for (const auto& row : rows) {
        m_log.Clear();
        EXPECT_EQ(row.call(), E_FAIL) << row.report;
        EXPECT_EQ(m_error, TYXUNDO_UNDO_ERRORUNDEF);
        EXPECT_THAT(m_log.Text(), HasSubstr(row.report));
    }
}

TEST_F(UndoRedo, ASetAsideBranchComesBackWhenWhatCutItOffIsDeleted)
{
    RunCommands(5);
    ASSERT_EQ(Undo(5, 4), S_OK);
    ASSERT_EQ(Begin(), 6u);
    EXPECT_TRUE(m_undo->IsTransactionEmpty(6));
    EXPECT_FALSE(m_undo->IsTransactionEmpty(4));

    Listener listener;
    listener.Take();
    EXPECT_EQ(Delete(6, 6), S_OK);
    EXPECT_THAT(listener.Take(), ElementsAre(Heard{BeforeDelete, {6, 6}}, Heard{CloseTransaction, {6}},
                                             Heard{DeleteTransaction, {6}}, Heard{AfterDelete, {6, 6}}));
    EXPECT_EQ(m_undo->GetMode(), TYX_UNR_LOCKED);
    EXPECT_EQ(Redo(4, 5), S_OK);
    EXPECT_EQ(m_sum, 11111);
}

TEST_F(UndoRedo, ConcatenationMakesOneStepOfSeveral)
{
    RunCommands(4);
    Listener listener;
    listener.Take();
    EXPECT_EQ(Merge(3, 3), S_OK);
    EXPECT_EQ(m_undo->GetMode(), TYX_UNR_RECORD);

    EXPECT_EQ(Merge(4, 2), S_OK);
    EXPECT_THAT(listener.Take(), ElementsAre(Heard{CloseTransaction, {4}}, Heard{ConcatenateTransaction, {4, 3}},
                                             Heard{DeleteTransaction, {4, 3}}));
    EXPECT_EQ(Undo(2, 2), S_OK);
    EXPECT_EQ(m_sum, 1);
}

TEST_F(UndoRedo, APurgeDropsOneContainersMementosOrTheWholeLog)
{
    DataContainer& other = AddData(*m_document, "other", "");
    RunCommands(2);
    ASSERT_EQ(Add(500, &other), S_OK);
    ASSERT_EQ(Manager().PurgeUndoRedoLog(&other), S_OK);
    ASSERT_EQ(Undo(2, 2), S_OK);
    EXPECT_EQ(m_sum, 501);

    ASSERT_EQ(Begin(), 3u);
    Listener listener;
    ASSERT_EQ(Manager().PurgeUndoRedoLog(), S_OK);
    const std::vector<Heard> heard = listener.Take();
    for (const std::uint32_t id : {1u, 2u, 3u}) {
        EXPECT_FALSE(Manager().FindTransaction(id));
        EXPECT_THAT(heard, testing::Contains(Heard{DeleteTransaction, {id}}));
    }
    EXPECT_EQ(heard.back(), (Heard{UndoRedoReset, {0}}));
}

TEST_F(UndoRedo, AFailedMementoLeavesALogThatCanOnlyBeDeleted)
{
    RunCommands(1);
    ASSERT_EQ(Begin(), 2u);
    Record(m_container, CallingFactory([](bool, QORTyxSessionUndoContext&) { return E_OUTOFMEMORY; }));
    RunCommands(1);

    EXPECT_EQ(Undo(3, 1), E_OUTOFMEMORY);
    EXPECT_EQ(m_error, TYXUNDO_IRREVERSIBLE_OPERATION);
    EXPECT_EQ(Begin(), kRefused);
    EXPECT_EQ(Redo(3, 3), E_INVALIDARG);
    EXPECT_THAT(m_undo->GetUndoRedoError(m_error)->GetNLSMessage().ToStdString(), HasSubstr("cannot be undone"));

    EXPECT_EQ(Delete(1, 3), S_OK);
    EXPECT_EQ(m_undo->GetMode(), TYX_UNR_RESET);
    EXPECT_EQ(Begin(), 4u);
}

TEST_F(UndoRedo, ADeveloperMayStopWhereWorkGoesOnOverAHalfUndoneTransaction)
{
    // The switch is read once per process: the death test runs in a fresh one, where it is set from the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ScopedVariable stop("AssertionAfterUndoCrash", "1");

    RunCommands(1);
    ASSERT_EQ(Begin(), 2u);
    Record(m_container, CallingFactory([](bool undo, QORTyxSessionUndoContext&) { return undo ? E_FAIL : S_OK; }));
    RunCommands(1);
    ASSERT_EQ(Undo(3, 1), E_FAIL);
    ASSERT_TRUE(SUCCEEDED(Delete(3, 3)));  // leaves the transaction that failed half way current

    EXPECT_TRUE(Manager().GetChain().Current()->HasFlag(WIXUNDO_T_CRASHED));
    EXPECT_FALSE(Manager().GetChain().Find(1)->HasFlag(WIXUNDO_T_CRASHED));
    EXPECT_DEATH(Begin(), "AssertionFailed:0");
}

TEST_F(UndoRedo, AFailingObserverBreaksTheLogAndItsReportIsLoggedOnce)
{
    RunCommands(2);
    Listener failing;
    Listener view(TyxObserverType::View);
    failing.answer = [](Event event) { return event == UndoTransaction ? E_FAIL : S_OK; };
    EXPECT_EQ(Undo(2, 2), E_FAIL);
    // Only an event about a container names the report's event: this one keeps the first, which is only logged.
    const auto reports = [this] {
        std::vector<std::pair<int, std::string>> found;
        for (const LogRecord& record : m_log.Records()) {
            if (record.tag == "ModelUndoRedoManager")
                found.emplace_back(record.severity, record.text);
        }
        return found;
    };
    EXPECT_THAT(reports(),
                ElementsAre(std::pair(3, "TYXUNRE144 has been detected: Unhandled event is : UndoTransaction "
                                         "Objects:<#2>;. Details:ModelObserver<DrwObserver> failed with code "
                                         "[80004005];. MC:DrwObserver;. VC:DrwObserver;")));
    EXPECT_THAT(view.Take(), ElementsAre(Heard{OpenTransaction, {2}}, Heard{CloseTransaction, {2}},
                                         Heard{BeforeUndo, {2}}, Heard{UndoRedoError, {2}}));
    EXPECT_EQ(Begin(), kRefused);

    // A range that matches nothing empties a broken log.
    EXPECT_EQ(Delete(50, 60), S_OK);
    failing.answer = [](Event event) { return event == OpenTransaction ? E_FAIL : S_OK; };
    EXPECT_EQ(Begin(), kRefused);
    EXPECT_EQ(reports().size(), 2u);
    EXPECT_THAT(m_log.Text(), HasSubstr("TYXUNRE145 has been detected: Unhandled event is : OpenTransaction<#3>."));
}

TEST_F(UndoRedo, AReportOfAFailingObserverIsThrownWhenTheRunAsksForIt)
{
    // The switch is read once per process, so it is set in a fresh one.
    setenv("TYXUNRE_FORCECRASH", "1", 1);
    EXPECT_IN_A_FRESH_PROCESS({
        RunCommands(2);
        Listener failing;
        Listener view(TyxObserverType::View);
        failing.answer = [](Event event) { return event == UndoTransaction ? E_FAIL : S_OK; };
        try {
            Undo(2, 2);
            FAIL();
        } catch (const QORTyxUndoRedoObserverError& error) {
            EXPECT_THAT(error.GetNLSParametersArray(),
                        ElementsAre("144", "UndoTransaction Objects:<#2>;",
                                    "ModelObserver<DrwObserver> failed with code [80004005];", "DrwObserver;",
                                    "DrwObserver;"));
        }
        EXPECT_EQ(Begin(), kRefused) << "thrown once, the report leaves the log broken all the same";
    });
}

TEST_F(UndoRedo, ObserversThatCancelDuringAnEventAllLeaveAfterIt)
{
    Listener first;
    Listener second;
    for (Listener* listener : {&first, &second}) {
        listener->answer = [listener](Event event) {
            if (event == CloseTransaction) {
                EXPECT_EQ(listener->Cancel(), S_FALSE);
                EXPECT_EQ(Listener().subscription, E_ACCESSDENIED);
            }
            return E_NOTIMPL;
        };
    }
    ASSERT_EQ(Begin(), 1u);
    for (Listener* listener : {&first, &second}) {
        EXPECT_EQ(listener->Take().back(), (Heard{EndOfSubscription, {0}}));
        EXPECT_EQ(listener->Cancel(), E_FAIL);
    }
    EXPECT_EQ(Listener(TyxObserverType::Debug).subscription, E_INVALIDARG);
}

TEST_F(UndoRedo, AnObserverRecordsItsOwnDataAndMementosShareAContext)
{
    struct Finisher : QORTyxSessionUndoContextClient {
        HRESULT UpdateContext(Event event) override
        {
            events.push_back(event);
            return S_OK;
        }
        void ResetContext(Event event) override { events.push_back(event); }
        std::vector<Event> events;
    };
    const auto finisher = QORMakeRef<Finisher>();
    std::vector<HRESULT> registrations;
    const CallingFactory factory([&](bool, QORTyxSessionUndoContext& context) {
        registrations.push_back(context.RegisterApplicativeContext(finisher.Get(), "finisher"));
        return E_NOTIMPL;
    });

    Listener listener;
    ASSERT_EQ(Begin(), 1u);
    QORTyxMementoId id;
    EXPECT_EQ(QORTyxObserverRecorder(nullptr).RecordMemento(factory, id), E_UNEXPECTED);
    EXPECT_EQ(QORTyxObserverRecorder(&listener).RecordMemento(factory, id), S_OK);
    EXPECT_EQ(QORTyxObserverRecorder(&listener).RecordMemento(factory, id), S_OK);
    EXPECT_EQ(std::pair(id.transaction, id.record), std::pair(1u, 2u));

    EXPECT_EQ(Undo(1, 1), S_OK);
    EXPECT_THAT(registrations, ElementsAre(S_OK, E_FAIL));
    EXPECT_THAT(finisher->events, ElementsAre(AfterUndo, AfterUndo));
}

TEST_F(UndoRedo, IdsGoOnAfterARestartOfUndoButNotOfTheSession)
{
    RunCommands(2);
    EXPECT_EQ(Manager().StartSessionUndo(), S_FALSE);
    EXPECT_EQ(Manager().EndSessionUndo(), S_OK);
    EXPECT_EQ(Begin(), kRefused);
    EXPECT_EQ(Undo(2, 2), S_FALSE);
    EXPECT_EQ(Manager().StartSessionUndo(), S_OK);
    EXPECT_EQ(Begin(), 3u);

    m_undo.Reset();
    RestartSession();
    EXPECT_EQ(Manager().NewTransaction({}, m_error), 1u);
}

TEST_F(UndoRedo, TheTraceNamesOperationsAndDumpsMementos)
{
    QORFepXmlTraces::StartTrace(m_folder.Path());
    RunCommands(2);
    Undo(2, 1);
    QORFepXmlTraces::StopTrace();

    const std::string trace = ReadWholeFile(m_folder.Path() + "/Traces.xml").value();
    EXPECT_THAT(trace, HasSubstr("which is not empty. Activated by command : command"));
    EXPECT_THAT(trace, HasSubstr("TYX::UndoTransactions from:#2"));
    EXPECT_EQ(ReadWholeFile(m_folder.Path() + "/ModifOfPreviousTransaction-1-2.txt"),
              "Memento: QORTyxUndoRedoMemento\t in transaction #1\t and record number: 1 \n");
}

TEST(TransactionChain, OfAnyLengthIsFreedWithoutRecursion)
{
    QORRef<QORTyxSessionUndoRedoTransaction> last;
    for (std::uint32_t id = 1; id <= 300'000; ++id)
        last = QORMakeRef<QORTyxSessionUndoRedoTransaction>(id, last.Get());
}

/// Containers whose addresses share their low half, or whose low half is zero, are told apart: dropping the mementos
/// of one as it leaves keeps those of every other, and none counts as having no owner.
TEST(TransactionChain, DropsTheMementosOfOneContainerAndKeepsThoseOfContainersAtAnyOtherAddress)
{
    if constexpr (sizeof(std::uintptr_t) > sizeof(std::uint32_t)) {
        const auto at = [](std::uintptr_t address) { return reinterpret_cast<const QORBaseUnknown*>(address); };
        const std::uintptr_t high = std::uintptr_t{1} << 32;
        const struct {
            std::uintptr_t leaving, staying;
        } cases[] = {
            {0x6210'0000'b040, 0x6190'0000'b040}, {high, 2 * high}, {high + 0x40, 0x40}, {0x7000'1000, 0x6000'1000}};
        for (const auto& [leaving, staying] : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << leaving << " leaves, " << staying << " stays");
            EXPECT_NE(QORWixUndoRedoMemento::OwnerKeyOf(at(leaving)), 0u);
            const QORRef<QORTyxSessionUndoRedoTransaction> transaction =
                QORMakeRef<QORTyxSessionUndoRedoTransaction>(1, nullptr);
            for (const std::uintptr_t owner : {staying, leaving, staying}) {
                const auto memento = QORMakeRef<QORTyxUndoRedoMemento>(TYX_MODIFYING);
                memento->SetOwnerKey(QORWixUndoRedoMemento::OwnerKeyOf(at(owner)));
                static_cast<void>(transaction->AppendMemento(*memento, false));
            }
            transaction->FlushMatchingMementos(QORWixUndoRedoMemento::OwnerKeyOf(at(leaving)));
            ASSERT_EQ(transaction->GetStack().size(), 2u);
            for (const auto& memento : transaction->GetStack())
                EXPECT_EQ(memento->GetOwnerKey(), QORWixUndoRedoMemento::OwnerKeyOf(at(staying)));
        }
    }
}

/// The log as lists of ids, and what each transaction adds.
struct Model {
    using Ids = std::vector<std::uint32_t>;
    struct Branch {
        std::uint32_t hangsFrom;
        Ids ids;
    };

    std::uint32_t Current() const { return done ? chain[done - 1] : 0; }

    void Open(std::uint32_t id, long amount)
    {
        if (done < chain.size())
            branches.push_back({Current(), Ids(chain.begin() + done, chain.end())});
        chain.resize(done++);
        chain.push_back(id);
        sum += amounts[id] = amount;
    }

    void Reconnect()
    {
        if (done == chain.size() && !branches.empty() && branches.back().hangsFrom == Current()) {
            chain.insert(chain.end(), branches.back().ids.begin(), branches.back().ids.end());
            branches.pop_back();
        }
    }

    void MergeIntoPrevious(Ids& ids, std::size_t index)
    {
        amounts[ids[index - 1]] += amounts[ids[index]];
        for (Branch& branch : branches)
            branch.hangsFrom = branch.hangsFrom == ids[index] ? ids[index - 1] : branch.hangsFrom;
        done -= &ids == &chain && index < done;
        ids.erase(ids.begin() + index);
        Reconnect();
    }

    Ids chain;
    std::size_t done = 0;
    std::vector<Branch> branches;
    std::map<std::uint32_t, long> amounts;
    long sum = 0;
};

/// From the bottom up, by next links, each of which must point back.
Model::Ids IdsOf(TransactionChain::Transaction* top, TransactionChain::Transaction* bottom, std::uint32_t lastDone)
{
    Model::Ids ids;
    for (const auto& step : top ? TransactionChain::WalkDown(*top, bottom) : TransactionChain::Run()) {
        ids.insert(ids.begin(), step->GetId());
        EXPECT_EQ(step->HasFlag(WIXUNDO_T_UNDONE), step->GetId() > lastDone);
    }
    return ids;
}

TEST_F(UndoRedo, ARandomRunAgreesWithASimpleModel)
{
    std::mt19937 random(7);
    const auto between = [&](std::size_t low, std::size_t high) { return low + random() % (high - low + 1); };
    Model model;
    Model::Ids& chain = model.chain;

    for (int turn = 0; turn < 5000; ++turn) {
        const std::size_t choice = between(0, 8);
        if (choice <= 2) {
            const std::uint32_t id = Begin();
            model.Open(id, static_cast<long>(between(1, 1000)));
            ASSERT_EQ(Add(model.amounts[id]), S_OK);
        } else if (choice == 3 && model.done > 0) {
            const std::size_t last = between(model.done > 4 ? model.done - 4 : 0, model.done - 1);
            ASSERT_EQ(Undo(model.Current(), chain[last]), S_OK);
            while (model.done > last)
                model.sum -= model.amounts[chain[--model.done]];
        } else if (choice == 4) {
            model.Reconnect();
            if (model.done == chain.size())
                continue;
            const std::size_t last = between(model.done, chain.size() - 1);
            ASSERT_EQ(Redo(chain[model.done], chain[last]), S_OK);
            while (model.done <= last)
                model.sum += model.amounts[chain[model.done++]];
        } else if (choice == 5 && chain.size() > 1) {
            const bool undone = model.done + 1 < chain.size();
            const std::size_t low = undone ? model.done : model.done - std::min<std::size_t>(model.done, 3);
            const std::size_t high = undone ? chain.size() - 1 : model.done - 1;
            ASSERT_EQ(Merge(chain[low], chain[high]), S_OK);
            for (std::size_t i = high; i > low; --i)
                model.MergeIntoPrevious(chain, i);
        } else if (choice == 6 && !model.branches.empty()) {
            const auto branch = model.branches.begin() + between(0, model.branches.size() - 1);
            if (branch->ids.size() > 1 && between(0, 1)) {
                ASSERT_EQ(Merge(branch->ids.back(), branch->ids.end()[-2]), S_OK);
                model.MergeIntoPrevious(branch->ids, branch->ids.size() - 1);
            } else {
                ASSERT_EQ(Delete(branch->ids.front(), branch->ids.back()), S_OK);
                model.branches.erase(branch);
            }
        } else if (choice == 7 && !chain.empty()) {
            const bool undone = model.done < chain.size();
            const std::size_t first =
                between(undone ? model.done : chain.size() - std::min<std::size_t>(chain.size(), 3), chain.size() - 1);
            ASSERT_EQ(Delete(chain[first], chain.back()), S_OK);
            chain.resize(first);
            model.done = std::min(model.done, first);
            if (!undone)
                model.Reconnect();
        } else if (choice == 8 && chain.size() > 1) {
            ASSERT_EQ(Delete(chain.front(), chain.front()), S_OK);
            chain.erase(chain.begin());
            model.done -= model.done > 0;
        }

        const TransactionChain& real = Manager().GetChain();
        ASSERT_EQ(m_sum, model.sum) << turn;
        ASSERT_EQ(real.Current() ? real.Current()->GetId() : 0, model.Current()) << turn;
        ASSERT_EQ(IdsOf(real.Last(), nullptr, model.Current()), chain) << turn;
        ASSERT_EQ(real.Branches().size(), model.branches.size()) << turn;
        for (std::size_t i = 0; i < model.branches.size(); ++i)
            ASSERT_EQ(IdsOf(real.Branches()[i].top, real.Branches()[i].bottom, 0), model.branches[i].ids) << turn;
    }
}

}  // namespace
}  // namespace varnholt::test

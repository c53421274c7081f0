// The manager's records of containers as many come and go, or as memory runs out: what observers hear of them, in
// which order, and what undo and redo do with them after.

#include "UndoTest.h"
#include "support/platform/FailingAllocations.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/undo/manager/UndoRedoRecords.h"
#include "varnholt/undo/services/QORTyxSpecialStepHandler.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

namespace varnholt::test {
namespace {

using Facade = QORTyxUndoRedoLifeCycleManager;
using Recorder = QORTyxSessionRecorder;

/// Hears the containers that the manager tells of, with the event.
class ContainerListener : public QORTyxUndoRedoObserver {
public:
    ContainerListener()
    {
        EXPECT_EQ(S_OK, QORTyxUndoRedoObserverServices::ObserverSubscription(this, TyxObserverType::Model, m_first));
    }
    ~ContainerListener() override
    {
        EXPECT_EQ(S_OK, QORTyxUndoRedoObserverServices::ObserverCancelSubscription(this, TyxObserverType::Any));
    }

    /// The containers among `wanted` that were told of that event, in the order heard.
    std::vector<QORBaseUnknown*> Heard(Event event, const std::vector<QORBaseUnknown*>& wanted) const
    {
        std::vector<QORBaseUnknown*> heard;
        for (const auto& [told, container] : m_heard) {
            if (told == event && std::ranges::find(wanted, container) != wanted.end())
                heard.push_back(container);
        }
        return heard;
    }

    /// Called on each container told of, after it is heard.
    std::function<void(Event, QORBaseUnknown*)> then;

private:
    HRESULT ObserverUpdate(Event event, std::uint32_t, QORBaseUnknown* container) override
    {
        m_heard.emplace_back(event, container);
        if (then)
            then(event, container);
        return S_OK;
    }
    HRESULT ObserverUpdate(Event, std::uint32_t, CommandTransactionType) override { return S_OK; }
    HRESULT ObserverUpdate(Event, const Ids&, const QORTyxSessionUndoContext&) override { return S_OK; }
    HRESULT ObserverUpdate(Event, std::uint32_t, const Ids&) override { return S_OK; }
    HRESULT ObserverUpdate(Event, const Ids&) override { return S_OK; }
    HRESULT ObserverUpdate(Event, std::uint32_t) override { return S_OK; }

    std::uint32_t m_first = 0;
    std::vector<std::pair<Event, QORBaseUnknown*>> m_heard;
};

class Registry : public UndoTest {
protected:
    /// Documents that the manager has not heard of, with a few containers each.
    static std::vector<QORDocument*> UnregisteredDocuments(int count)
    {
        const ScopedValue off(QORSessionUndoRunning, 0);
        std::vector<QORDocument*> documents;
        for (int i = 0; i < count; ++i)
            documents.push_back(&NewDocument());
        return documents;
    }

    /// After the first transaction: the containers gone have no record, those kept record, nothing is pending, and
    /// changes on the first and the last kept are undone and redone.
    void ExpectRecordsOfTheKeptAlone(const std::vector<QORBaseUnknown*>& gone, const std::vector<QORBaseUnknown*>& kept,
                                     const ContainerListener& listener)
    {
        for (QORBaseUnknown* container : gone)
            EXPECT_EQ(Manager().LocateContainerInUndoRedoEngine(container), nullptr);
        for (QORBaseUnknown* container : kept) {
            ASSERT_NE(Manager().LocateContainerInUndoRedoEngine(container), nullptr);
            EXPECT_EQ(Recorder(container).GetRecordMode(), TyxRecordMode::Record);
        }

        const std::size_t told = listener.Heard(Event::ContainerInitialized, kept).size();
        ASSERT_EQ(Add(5, kept.front()), S_OK);
        ASSERT_EQ(Add(7, kept.back()), S_OK);
        ASSERT_EQ(Begin(), 2u);
        EXPECT_EQ(listener.Heard(Event::ContainerInitialized, kept).size(), told) << "nothing is pending";
        EXPECT_EQ(Undo(2, 1), S_OK);
        EXPECT_EQ(m_sum, 0);
        EXPECT_EQ(Redo(1, 2), S_OK);
        EXPECT_EQ(m_sum, 12);
    }
};

/// The document's root container and all below it.
std::vector<QORBaseUnknown*> ContainersOf(QORDocument& document)
{
    QORWTyxContainer root;
    root.BindToRootContainer(&document);
    std::vector<QORBaseUnknown*> containers;
    for (const QORWTyxContainer& container : root.GetSubContainers(QORSubContainers::SelfAndDescendants))
        containers.push_back(container.GetImpl());
    return containers;
}

/// A container adopted by the document's compound container, and not yet registered.
QORRef<host::Container> AdoptContainer(QORDocument& document)
{
    const auto container = QORMakeRef<host::Container>("Bare");
    QORHandle<host::Container>(document.GetRootContainer("QORIContainer"))->Adopt(container);
    return container;
}

// The containers that came since the last transaction are told of at the next one: first those of each new document,
// in the order of its tree, then each container in the order it was registered, whatever came and went between them
// and however often one was registered again.
TEST_F(Registry, TellsOfNewContainersInTheOrderTheyCameThoughMostWentMeanwhile)
{
    constexpr int kContainers = 120;
    std::vector<QORRef<host::Container>> adopted;
    for (int i = 0; i < kContainers; ++i)
        adopted.push_back(AdoptContainer(*m_document));
    std::vector<QORBaseUnknown*> registered;  // the reverse of the tree's order
    for (auto container = adopted.rbegin(); container != adopted.rend(); ++container) {
        (*container)->RegisterForUndo();
        registered.push_back(container->Get());
    }

    std::vector<QORBaseUnknown*> kept;
    std::vector<QORBaseUnknown*> removed;
    for (std::size_t i = 0; i < registered.size(); ++i)
        (i % 3 == 0 ? kept : removed).push_back(registered[i]);
    for (QORBaseUnknown* container : removed)
        static_cast<host::Container*>(container)->remove();
    for (std::size_t i = 0; i < kept.size(); i += 2)
        static_cast<host::Container*>(kept[i])->RegisterForUndo();  // already pending: keeps its place

    ContainerListener listener;
    ASSERT_EQ(Begin(), 1u);
    std::vector<QORBaseUnknown*> expected(kept.rbegin(), kept.rend());  // the tree
    expected.insert(expected.end(), kept.begin(), kept.end());          // the pending containers
    EXPECT_EQ(listener.Heard(Event::ContainerInitialized, kept), expected);

    ExpectRecordsOfTheKeptAlone(removed, kept, listener);
}

// What a listener drops while the pending containers are told of is not told of after, and the others keep their
// order, though the list of pending containers is packed under the walk.
TEST_F(Registry, TellsOfThePendingContainersLeftWhenAListenerDropsOthersOnTheWay)
{
    constexpr int kContainers = 120;
    std::vector<QORRef<host::Container>> adopted;
    std::vector<QORBaseUnknown*> registered;
    for (int i = 0; i < kContainers; ++i) {
        adopted.push_back(AdoptContainer(*m_document));
        adopted.back()->RegisterForUndo();
        registered.push_back(adopted.back().Get());
    }

    // The new document's containers are told of first, each once; then come the pending ones. On hearing one of
    // those, the listener drops the two after it, and the one before it that is already told of.
    ContainerListener listener;
    std::vector<QORBaseUnknown*> dropped;
    int heard = 0;
    listener.then = [&](Event event, QORBaseUnknown* container) {
        const auto found = std::ranges::find(registered, container);
        if (event != Event::ContainerInitialized || found == registered.end() || ++heard <= kContainers)
            return;
        const auto place = found - registered.begin();
        if (place % 4 != 0)
            return;
        for (const auto other : {place - 1, place + 1, place + 2}) {
            if (other >= 0 && other < kContainers) {
                QORTyxManageUndoRedoOnRemovedObject(nullptr, registered[other]);
                dropped.push_back(registered[other]);
            }
        }
    };
    ASSERT_EQ(Begin(), 1u);
    listener.then = nullptr;

    std::vector<QORBaseUnknown*> expected = registered;  // the tree
    std::vector<QORBaseUnknown*> kept;
    for (int i = 0; i < kContainers; ++i) {
        if (i % 4 == 0 || i % 4 == 3)
            expected.push_back(registered[i]);  // told of before its drop, if it is dropped
        if (std::ranges::find(dropped, registered[i]) == dropped.end())
            kept.push_back(registered[i]);
    }
    EXPECT_EQ(listener.Heard(Event::ContainerInitialized, registered), expected);
    ASSERT_EQ(dropped.size(), registered.size() - kept.size());
    ExpectRecordsOfTheKeptAlone(dropped, kept, listener);
}

// A registration that runs out of memory is undone whole, whichever allocation fails: a document is either registered
// and pending or unknown, so that trying again registers it, and the next transaction makes each document and each
// container undoable. The batches differ in size, so that the pending lists, emptied at each transaction, do not grow
// together with the lists of all records.
TEST_F(Registry, ARegistrationThatRunsOutOfMemoryLeavesNothingBehind)
{
    int failures = 0;
    std::uint32_t transaction = 0;
    for (const int batch : {5, 20, 40}) {
        const std::vector<QORDocument*> documents = UnregisteredDocuments(2 * batch);
        const std::span<QORDocument* const> withContainersAlone(documents.begin(), batch);
        const std::span<QORDocument* const> alone(documents.begin() + batch, documents.end());

        // Of a document without a record, a container is registered and pending, and the answer is a failure.
        const auto registerContainers = [&](QORDocument& document, HRESULT expected) {
            for (QORBaseUnknown* container : ContainersOf(document)) {
                HRESULT result = S_OK;
                failures += RetriedUntilMemoryLasts(
                    [&] { result = Facade::RegisterContainerInUndoRedoEngine(document, *container); },
                    [&](int failing) {
                        EXPECT_EQ(Manager().LocateContainerInUndoRedoEngine(container), nullptr)
                            << "allocation " << failing;
                    });
                EXPECT_EQ(result, expected);
            }
        };
        for (QORDocument* document : withContainersAlone)
            registerContainers(*document, E_FAIL);
        for (QORDocument* document : alone) {
            HRESULT result = E_FAIL;
            failures +=
                RetriedUntilMemoryLasts([&] { result = Facade::UpdateDocumentContext(*document, TYX_OPENCONTEXTDOC); },
                                        [&](int failing) {
                                            EXPECT_EQ(Manager().LocateDocumentInUndoRedoEngine(document), nullptr)
                                                << "allocation " << failing;
                                        });
            EXPECT_EQ(result, S_OK) << "registered by the attempt that succeeded";
            registerContainers(*document, S_OK);
        }

        ASSERT_EQ(Begin(), ++transaction);
        for (QORDocument* document : withContainersAlone) {
            EXPECT_EQ(Manager().LocateDocumentInUndoRedoEngine(document), nullptr);
            for (QORBaseUnknown* container : ContainersOf(*document)) {
                const UndoRedoContainer* const record = Manager().LocateContainerInUndoRedoEngine(container);
                ASSERT_NE(record, nullptr);
                EXPECT_TRUE(record->HasAllCFlags(CONT_F_UNDODIRTYM)) << batch << " " << record->GetFlags();
            }
        }
        for (QORDocument* document : alone) {
            const UndoRedoDocument* const record = Manager().LocateDocumentInUndoRedoEngine(document);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->state, UndoRedoDocument::TYX_DOC_READY) << batch;
        }
    }
    EXPECT_GT(failures, 0);
}

// A container registered when its document is ready waits for the next transaction to become undoable. Registered on
// demand while memory runs out, it leaves no record of the document behind either.
TEST_F(Registry, ARegistrationOnDemandThatRunsOutOfMemoryLeavesNothingBehind)
{
    constexpr int kDocuments = 40;
    const std::vector<QORDocument*> documents = UnregisteredDocuments(kDocuments);
    int failures = 0;
    for (QORDocument* document : documents) {
        QORBaseUnknown* const container = ContainersOf(*document).back();
        HRESULT result = E_FAIL;
        failures += RetriedUntilMemoryLasts([&] { result = Recorder::DisableRecordOnContainer(container); },
                                            [&](int failing) {
                                                EXPECT_EQ(Manager().LocateDocumentInUndoRedoEngine(document), nullptr)
                                                    << "allocation " << failing;
                                            });
        EXPECT_EQ(result, S_OK);
        EXPECT_TRUE(Manager().LocateContainerInUndoRedoEngine(container)->HasCFlag(CONT_F_NORECORD));
    }
    ASSERT_GT(failures, 0);
}

// A container that has a record, registered again once its document is ready, waits in the pending list for the next
// transaction. When there is no room for it there, its record stays as it was: a container in its initialisation step
// gets no dirty management from a registration that failed, and does from the one that memory lets through.
TEST_F(Registry, AContainerRegisteredAgainWhileMemoryRunsOutKeepsItsRecordAsItWas)
{
    int failures = 0;
    for (QORDocument* document : UnregisteredDocuments(20)) {
        for (QORBaseUnknown* container : ContainersOf(*document)) {
            ASSERT_EQ(Recorder::StartModelerInitStep(container), S_OK);
            const UndoRedoContainer& record = *Manager().LocateContainerInUndoRedoEngine(container);
            const std::uint32_t before = record.GetFlags();
            ASSERT_FALSE(record.HasCFlag(CONT_F_DIRTYM));
            HRESULT result = E_FAIL;
            failures += RetriedUntilMemoryLasts(
                [&] { result = Facade::RegisterContainerInUndoRedoEngine(*document, *container); },
                [&](int failing) { EXPECT_EQ(record.GetFlags(), before) << "allocation " << failing; });
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(record.GetFlags(), before | CONT_F_DIRTYM);
        }
    }
    EXPECT_GT(failures, 0);
}

// A document that comes during a switch is updated once at the switch's end, however often memory ran out as it came.
TEST_F(Registry, ADocumentThatComesDuringASwitchWhileMemoryRunsOutIsUpdatedOnceAtTheEnd)
{
    QORDocument& document = *UnregisteredDocuments(1).front();
    const std::vector<QORBaseUnknown*> containers = ContainersOf(document);
    QORTyxSpecialStepHandlerForSwitchInEditMode step(TYX_R_NONE, TYX_HM_DENYDIRTY, true, TyxSpecialStepType::SwitchMode,
                                                     "Switch Mode");
    ASSERT_EQ(step.StartHandling(), S_OK);
    const int failures = RetriedUntilMemoryLasts(
        [&] { EXPECT_EQ(S_OK, Facade::UpdateDocumentContext(document, TYX_OPENCONTEXTDOC)); }, [](int) {});
    for (QORBaseUnknown* container : containers)
        ASSERT_EQ(Facade::RegisterContainerInUndoRedoEngine(document, *container), S_OK);
    ASSERT_EQ(step.StopHandling(), S_OK);

    const ContainerListener listener;
    step.LaunchUpdateOnContainerAtEnd();
    EXPECT_EQ(listener.Heard(Event::ContainerInitialized, containers), containers);
    EXPECT_GT(failures, 0);
}

// A new transaction that runs out of memory, at whichever allocation, is made whole or not at all. Until one is made,
// the transaction before stays current with the undone one after it and nothing is recorded; the one made cuts the
// undone one off, settles every document and container that waited for it and takes the next change.
TEST_F(Registry, ANewTransactionThatRunsOutOfMemoryIsMadeWholeOrNotAtAll)
{
    RunCommands(3);
    QORDocument& document = *UnregisteredDocuments(1).front();
    ASSERT_EQ(Facade::UpdateDocumentContext(document, TYX_OPENCONTEXTDOC), S_OK);
    for (QORBaseUnknown* opened : ContainersOf(document))
        ASSERT_EQ(Facade::RegisterContainerInUndoRedoEngine(document, *opened), S_OK);
    const QORRef<host::Container> container = AdoptContainer(*m_document);
    container->RegisterForUndo();
    ASSERT_EQ(Undo(3, 3), S_OK);

    const TransactionChain& chain = Manager().GetChain();
    TransactionChain::Transaction* const current = chain.Current();
    TransactionChain::Transaction* const undone = chain.Last();
    const TyxUndoRedoMode mode = Manager().GetMode();
    std::uint32_t made = kRefused;
    const int failures =
        RetriedUntilMemoryLasts([&] { made = Begin(); },
                                [&](int failing) {
                                    EXPECT_EQ(chain.Current(), current) << "allocation " << failing;
                                    EXPECT_EQ(chain.Last(), undone) << "allocation " << failing;
                                    EXPECT_EQ(current->GetNextTransaction(), undone) << "allocation " << failing;
                                    EXPECT_TRUE(chain.Branches().empty()) << "allocation " << failing;
                                    EXPECT_EQ(Manager().GetMode(), mode) << "allocation " << failing;
                                    EXPECT_EQ(Manager().GetCurrentTransaction(), nullptr) << "allocation " << failing;
                                });
    ASSERT_GT(failures, 0);
    ASSERT_NE(made, kRefused);
    EXPECT_GT(made, 3u);
    ASSERT_EQ(chain.Current(), Manager().FindTransaction(made));
    EXPECT_EQ(chain.Current()->GetPreviousTransaction(), current);
    EXPECT_EQ(chain.Branches().size(), 1u);
    EXPECT_EQ(Manager().LocateDocumentInUndoRedoEngine(&document)->state, UndoRedoDocument::TYX_DOC_READY);
    std::vector<QORBaseUnknown*> settled = ContainersOf(document);
    settled.push_back(container.Get());
    for (QORBaseUnknown* waited : settled)
        EXPECT_TRUE(Manager().LocateContainerInUndoRedoEngine(waited)->HasAllCFlags(CONT_F_UNDODIRTYM));

    ASSERT_EQ(Add(5000), S_OK);
    EXPECT_EQ(Undo(made, made), S_OK);
    EXPECT_EQ(m_sum, 11);
    EXPECT_EQ(Redo(made, made), S_OK);
    EXPECT_EQ(m_sum, 5011);
    EXPECT_EQ(Undo(made, 1), S_OK);
    EXPECT_EQ(m_sum, 0);
}

}  // namespace
}  // namespace varnholt::test

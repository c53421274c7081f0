// The manager's records of containers as many come and go: what observers hear of them, in which order, and what undo
// and redo do with them after.

#include "UndoTest.h"
#include "varnholt/undo/manager/UndoRedoRecords.h"

#include <algorithm>
#include <vector>

namespace varnholt::test {
namespace {

using Registry = UndoTest;
using Recorder = QORTyxSessionRecorder;

/// Hears the containers that the manager tells of, with the event.
class ContainerListener : public QORTyxUndoRedoObserver {
public:
    ContainerListener() { QORTyxUndoRedoObserverServices::ObserverSubscription(this, TyxObserverType::Model, m_first); }
    ~ContainerListener() override
    {
        QORTyxUndoRedoObserverServices::ObserverCancelSubscription(this, TyxObserverType::Any);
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

private:
    HRESULT ObserverUpdate(Event event, std::uint32_t, QORBaseUnknown* container) override
    {
        m_heard.emplace_back(event, container);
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

    for (QORBaseUnknown* container : removed)
        EXPECT_EQ(Manager().LocateContainerInUndoRedoEngine(container), nullptr);
    for (QORBaseUnknown* container : kept) {
        ASSERT_NE(Manager().LocateContainerInUndoRedoEngine(container), nullptr);
        EXPECT_EQ(Recorder(container).GetRecordMode(), TyxRecordMode::Record);
    }

    ASSERT_EQ(Add(5, kept.front()), S_OK);
    ASSERT_EQ(Add(7, kept.back()), S_OK);
    ASSERT_EQ(Begin(), 2u);
    EXPECT_EQ(listener.Heard(Event::ContainerInitialized, kept).size(), expected.size()) << "nothing is pending";
    EXPECT_EQ(Undo(2, 1), S_OK);
    EXPECT_EQ(m_sum, 0);
    EXPECT_EQ(Redo(1, 2), S_OK);
    EXPECT_EQ(m_sum, 12);
}

}  // namespace
}  // namespace varnholt::test

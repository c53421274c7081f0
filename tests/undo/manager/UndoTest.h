#pragma once

#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/platform/events/QOREventSubscriber.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/recording/QORTyxSessionRecorder.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"

#include <functional>
#include <string>
#include <vector>

namespace varnholt::test {

using Event = QORTyxUndoRedoEventID;

/// Runs one function at each undo (true) and redo (false).
class CallingFactory : public QORTyxUndoRedoMementoFactory {
public:
    using Play = std::function<HRESULT(bool undo, QORTyxSessionUndoContext& context)>;

    explicit CallingFactory(Play play, std::uint8_t flags = TYX_MODIFYING | TYX_DIRTY)
        : QORTyxUndoRedoMementoFactory(flags)
        , m_play(std::move(play))
    {
    }

    const char* GetType() const override { return "CallingFactory"; }

    HRESULT BuildMemento(QORTyxUndoRedoMemento*& memento) const override
    {
        memento = new Memento(GetAllFlags(), m_play);
        return S_OK;
    }

private:
    struct Memento : QORTyxUndoRedoMemento {
        Memento(std::uint8_t flags, Play function)
            : QORTyxUndoRedoMemento(flags)
            , play(std::move(function))
        {
        }
        HRESULT Undo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId&) override { return play(true, context); }
        HRESULT Redo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId&) override { return play(false, context); }
        Play play;
    };

    Play m_play;
};

/// An event with its ids.
using Heard = std::pair<Event, std::vector<std::uint32_t>>;

/// Subscribed while it lives.
class Listener : public QORTyxUndoRedoObserver {
public:
    explicit Listener(TyxObserverType type = TyxObserverType::Model)
    {
        subscription = QORTyxUndoRedoObserverServices::ObserverSubscription(this, type, firstId);
    }
    ~Listener() override { Cancel(); }

    HRESULT Cancel() { return QORTyxUndoRedoObserverServices::ObserverCancelSubscription(this, TyxObserverType::Any); }
    std::vector<Heard> Take() { return std::exchange(m_heard, {}); }

    HRESULT subscription;
    std::uint32_t firstId = 99;
    std::function<HRESULT(Event)> answer = [](Event) { return S_OK; };

private:
    HRESULT Hear(Event event, std::vector<std::uint32_t> ids)
    {
        m_heard.emplace_back(event, std::move(ids));
        return answer(event);
    }
    HRESULT Hear(Event event, const Ids& ids) { return Hear(event, std::vector(ids.begin(), ids.end())); }

    HRESULT ObserverUpdate(Event e, std::uint32_t, QORBaseUnknown*) override { return Hear(e, Ids{}); }
    HRESULT ObserverUpdate(Event e, std::uint32_t id, CommandTransactionType) override { return Hear(e, Ids{id}); }
    HRESULT ObserverUpdate(Event e, const Ids& ids, const QORTyxSessionUndoContext&) override { return Hear(e, ids); }
    HRESULT ObserverUpdate(Event e, std::uint32_t from, std::uint32_t to) override { return Hear(e, Ids{from, to}); }
    HRESULT ObserverUpdate(Event e, std::uint32_t, const Ids& sources) override { return Hear(e, sources); }
    HRESULT ObserverUpdate(Event e, const Ids& ids) override { return Hear(e, ids); }
    HRESULT ObserverUpdate(Event e, std::uint32_t id) override { return Hear(e, Ids{id}); }

    std::vector<Heard> m_heard;
};

/// A clean document with one container, whose data is a sum: each change adds to it.
class UndoTest : public SessionTest {
protected:
    static constexpr std::uint32_t kRefused = QORIModelUndoRedoManager::kNoTransaction;

    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_EQ(GetUndoRedoClient(&m_client, "test", m_undo), S_OK);
        m_document = &NewDocument();
        m_container = &AddData(*m_document, "sum", "");
        m_document->SetDirty(false);
    }

    void TearDown() override
    {
        m_undo.Reset();
        SessionTest::TearDown();
    }

    static QOREModelUndoRedoManager& Manager() { return QORTyxSessionUndoInternalServices::GetSessionUndoObject(); }

    std::uint32_t Begin() { return m_undo->NewTransaction(WixUndoRedoContext("command"), m_error); }
    HRESULT Undo(std::uint32_t from, std::uint32_t to) { return m_undo->UndoTransactions(from, to, m_error); }
    HRESULT Redo(std::uint32_t from, std::uint32_t to) { return m_undo->RedoTransactions(from, to, m_error); }
    HRESULT Delete(std::uint32_t from, std::uint32_t to) { return m_undo->DeleteTransactions(from, to, m_error); }
    HRESULT Merge(std::uint32_t from, std::uint32_t to) { return m_undo->ConcatenateTransactions(from, to, m_error); }

    static HRESULT Record(QORBaseUnknown* container, const CallingFactory& factory)
    {
        QORTyxMementoId id;
        return QORTyxSessionRecorder(container).RecordMemento(factory, id);
    }

    HRESULT Add(long amount, QORBaseUnknown* container = nullptr)
    {
        const CallingFactory factory([this, amount](bool undo, QORTyxSessionUndoContext&) {
            m_sum += undo ? -amount : amount;
            return S_OK;
        });
        const HRESULT result = Record(container ? container : m_container, factory);
        m_sum += SUCCEEDED(result) ? amount : 0;
        return result;
    }

    /// Commands that add 1, 10, 100 and so on.
    void RunCommands(int count)
    {
        for (long amount = 1; count > 0; --count, amount *= 10) {
            ASSERT_NE(Begin(), kRefused);
            ASSERT_EQ(Add(amount), S_OK);
        }
    }

    LogCapture m_log;
    QOREventSubscriber m_client;
    QORIModelUndoRedoManager_var m_undo;
    TyxUndoRedoErrorId m_error{};
    QORDocument* m_document = nullptr;
    DataContainer* m_container = nullptr;
    long m_sum = 0;
};

}  // namespace varnholt::test

/*
 * Measures what recording, undoing and redoing a transaction costs, in units of one hash map
 * insertion, and how undoing grows with their number. Measure runs the three phases in one
 * session, each on what the phase before left, and returns their times together. MedianOf repeats
 * all of that and keeps the one phase that a figure asks for.
 */
#include "support/Figures.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/recording/QORTyxSessionRecorder.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"

using namespace varnholt::bench;

namespace {

constexpr std::uint32_t kCount = 100'000;

// Builds mementos of the base class that carry the flags of the factory and no content of their
// own.
struct PlainFactory : QORTyxUndoRedoMementoFactory {
    PlainFactory()
        : QORTyxUndoRedoMementoFactory(TYX_MODIFYING | TYX_DIRTY)
    {
    }
    const char* GetType() const override { return "PlainFactory"; }
    HRESULT BuildMemento(QORTyxUndoRedoMemento*& memento) const override
    {
        memento = new QORTyxUndoRedoMemento(GetAllFlags());
        return S_OK;
    }
};

struct Times {
    double record, undo, redo;
};

/// In a session of its own: transactions with one memento each, recorded, undone and redone one at a time.
Times Measure(std::uint32_t count)
{
    varnholt::host::StartModeler();
    QORSession::Create_Session("bench");
    QORDocument* document = nullptr;
    Require(QORDocumentServices::New("QORPart", document) == S_OK, "new document");
    QORBaseUnknown* const container = varnholt::host::DataContainer::Create(*document, "QORFeatCont", "data");
    QORIModelUndoRedoManager& manager = QORTyxSessionUndoInternalServices::GetSessionUndoObject();
    const WixUndoRedoContext command("command");
    TyxUndoRedoErrorId error;

    Times times{};
    times.record = SecondsOnce([&] {
        for (std::uint32_t id = 1; id <= count; ++id) {
            QORTyxMementoId memento;
            manager.NewTransaction(command, error);
            const HRESULT recorded = QORTyxSessionRecorder(container).RecordMemento(PlainFactory(), memento);
            // The loops below address transactions by number, so they rely on the numbers running
            // from 1 to count in a new session.
            Require(SUCCEEDED(recorded) && memento.transaction == id, "record");
        }
    });
    times.undo = SecondsOnce([&] {
        // Undoes the newest first. The unsigned id reaches 0 after transaction 1 and so ends the
        // loop.
        for (std::uint32_t id = count; id >= 1; --id)
            Require(manager.UndoTransactions(id, id, error) == S_OK, "undo");
    });
    times.redo = SecondsOnce([&] {
        for (std::uint32_t id = 1; id <= count; ++id)
            Require(manager.RedoTransactions(id, id, error) == S_OK, "redo");
    });
    QORSession::Delete_Session("bench");
    return times;
}

// The pointer to member picks the phase, as in &Times::undo. Each of the six rounds pays for all
// three phases, whichever is kept.
double MedianOf(double Times::*phase, std::uint32_t count)
{
    return Median([=] { return Measure(count).*phase; });
}

}  // namespace

QOR_FIGURE(record_units, 5)
{
    // The time of one transaction: if 100,000 take 0.04 s, each takes 400 ns, which is 4 units
    // where an insertion takes 100 ns.
    return Units(MedianOf(&Times::record, kCount) / kCount);
}

QOR_FIGURE(undo_units, 5)
{
    return Units(MedianOf(&Times::undo, kCount) / kCount);
}

QOR_FIGURE(redo_units, 5)
{
    return Units(MedianOf(&Times::redo, kCount) / kCount);
}

QOR_FIGURE(undo_growth, 15)
{
    // Compares 100,000 transactions with 10,000, so 10 is linear and 15 leaves half as much again.
    return MedianOf(&Times::undo, kCount) / MedianOf(&Times::undo, kCount / 10);
}

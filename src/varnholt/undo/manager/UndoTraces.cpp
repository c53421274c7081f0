/*
 * Turns the undo manager's operations, new transactions, subscriptions and errors into XML trace
 * messages. Each entry point asks first whether the channel is active, so the helpers need not ask
 * and no text is built for nothing. An operation is bracketed by a start and an end call, while
 * the other events are single messages.
 */
#include "varnholt/undo/manager/UndoTraces.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/platform/undo/QORTyxSessionUndoRedoTransaction.h"

#include <string>

namespace varnholt::UndoTraces {

namespace {

constexpr const char* kGroup = "Zerk Undo";

QORRef<QORTyxXmlElement> Tracer(const char* kind)
{
    return QORTyxXmlTraces::GetTyxXmlTracer(kGroup, kind, InfoMessage(), 0, "ZERK");
}

// Gathers one line per memento in memory and writes the file in a single call. The two ids in the
// file name keep the dumps of different transitions apart.
void DumpMementos(const QORTyxSessionUndoRedoTransaction& transaction, std::uint32_t nextId)
{
    std::string text;
    for (const auto& memento : transaction.GetStack()) {
        text += std::string("Memento: ") + memento->IsA() + "\t in transaction #"
                + std::to_string(memento->GetTransactionNumber())
                + "\t and record number: " + std::to_string(memento->GetRecordNumber()) + " \n";
    }
    // Traces are best effort and never stop the work they describe.
    static_cast<void>(QORFepXmlTraces::DumpToTyxFile("ModifOfPreviousTransaction-" + std::to_string(transaction.GetId())
                                                         + "-" + std::to_string(nextId) + ".txt",
                                                     text));
}

}  // namespace

void StartOperation()
{
    if (QORFepXmlTraces::IsActive())
        QORFepXmlTraces::StartTransactionXmlTracer(kGroup, varnholt::trace::kInfo, varnholt::trace::kPlatformTag);
}

void EndOperation(const char* operation, std::uint32_t from, std::uint32_t to)
{
    if (QORFepXmlTraces::IsActive()) {
        // Takes the same group, level and tag as `StartOperation`; the two calls have to change
        // together.
        QORFepXmlTraces::StopTransactionXmlTracer(kGroup, varnholt::trace::kInfo, varnholt::trace::kPlatformTag)
            << operation << from << "\tto:#" << to << EndXmlPerfoMessage;
    }
}

void NewTransaction(const QORTyxSessionUndoRedoTransaction& previous, std::uint32_t id, const char* command)
{
    // Leaves before the dump, which goes through the whole stack of the previous transaction.
    if (!QORFepXmlTraces::IsActive())
        return;

    const QORRef<QORTyxXmlElement> message = Tracer(varnholt::trace::kInfo);
    message << "TYX::NewTransaction:#" << id << "\tPrevious:#" << previous.GetId();
    if (previous.FullTransaction()) {
        DumpMementos(previous, id);
        message << " which is not empty. Activated by command : " << command
                << "\t TransactionDump is in ModifOfPreviousTransaction" << previous.GetId() << "-" << id << ".txt";
    } else {
        message << " which is empty. Activated by command : " << command;
    }
    message << EndXmlMessage;
}

void Subscription(const char* operation, std::uint32_t id)
{
    if (QORFepXmlTraces::IsActive())
        Tracer(varnholt::trace::kInfo) << operation << id << EndXmlMessage;
}

void Error(const char* key, TyxUndoRedoMode newMode)
{
    // `GetModeName` accepts values outside its table, so an error that comes with an odd mode can
    // still be traced.
    if (QORFepXmlTraces::IsActive())
        Tracer(varnholt::trace::kError) << "TYX::ManageError iError[" << key << "] UndoMode=" << GetModeName(newMode)
                                        << EndXmlMessage;
}

}  // namespace varnholt::UndoTraces

#pragma once

#include "varnholt/undo/manager/UndoRedoTypes.h"

#include <cstdint>

class QORTyxSessionUndoRedoTransaction;

/// What the undo manager writes to the XML trace channel. Each does nothing while the channel is off.
namespace varnholt::UndoTraces {

void StartOperation();
/// `operation` is the text before the first id.
void EndOperation(const char* operation, std::uint32_t from, std::uint32_t to);

/// Also dumps the mementos of the previous transaction to a file of their own.
void NewTransaction(const QORTyxSessionUndoRedoTransaction& previous, std::uint32_t id, const char* command);
void Subscription(const char* operation, std::uint32_t id);
void Error(const char* key, TyxUndoRedoMode newMode);

}  // namespace varnholt::UndoTraces

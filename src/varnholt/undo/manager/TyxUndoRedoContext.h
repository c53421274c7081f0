#pragma once

#include "varnholt/platform/undo/WixUndoRedoContext.h"

using CommandBehaviorType = WixCommandBehaviorType;
using CommandRequestType = WixCommandRequestType;
using CommandTransactionType = WixCommandTransactionType;
using TransactionStatus = WixTransactionStatus;

/// Describes a command to the undo engine and to its observers.
class TyxUndoRedoContext : public WixUndoRedoContext {
public:
    using WixUndoRedoContext::WixUndoRedoContext;
    TyxUndoRedoContext() = default;
    explicit TyxUndoRedoContext(const WixUndoRedoContext& context)
        : WixUndoRedoContext(context)
    {
    }

    /// The first of the transaction types 1 to 4 whose bit is set, else `None`.
    CommandTransactionType GetCommandTransactionTypeField() const
    {
        for (std::uint32_t value = 1; value <= 4; ++value) {
            if (BitValuated(CommandTransactionType{value}))
                return CommandTransactionType{value};
        }
        return CommandTransactionType::None;
    }
};

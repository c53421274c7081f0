#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/undo/WixUndoRedoContext.h"
#include "varnholt/undo/manager/UndoRedoTypes.h"

#include <cstdint>

class QORError;
class QOREventSubscriber;
class QORTyxUndoRedoController;

/// The session's log of transactions, one for each command, with ids that grow from 1.
///
/// After `TYXUNDO_REVERSIBLE_ERROR` only an undo is accepted, after `TYXUNDO_IRREVERSIBLE_OPERATION` only a deletion:
/// anything else answers E_INVALIDARG with that error id. Once session undo has ended the answer is S_FALSE. An id that
/// no transaction has gives E_INVALIDARG and the mode `TYX_UNR_RESET`; a range that cannot be served gives E_FAIL.
class QORIModelUndoRedoManager : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORIModelUndoRedoManager, QORBaseUnknown, "B09159F8-6980-42A8-B5F0-A8A377F4696D");

public:
    static constexpr std::uint32_t kNoTransaction = 0xFFFFFFFF;

    /// Closes the open transaction, sets aside those that were undone and opens a new one. Gives its id, or
    /// `kNoTransaction`.
    virtual std::uint32_t NewTransaction(const WixUndoRedoContext& command, TyxUndoRedoErrorId& error) = 0;

    /// From the current transaction down to an older one. When an observer fails, its report is thrown.
    [[nodiscard]] virtual HRESULT UndoTransactions(std::uint32_t newest, std::uint32_t oldest,
                                                   TyxUndoRedoErrorId& error) = 0;
    /// From the transaction after the current one up to a newer one. When an observer fails, its report is thrown.
    [[nodiscard]] virtual HRESULT RedoTransactions(std::uint32_t oldest, std::uint32_t newest,
                                                   TyxUndoRedoErrorId& error) = 0;

    /// Forgets the end of the chain, a whole set-aside branch or any single transaction. The data stay as they are.
    [[nodiscard]] virtual HRESULT DeleteTransactions(std::uint32_t oldest, std::uint32_t newest,
                                                     TyxUndoRedoErrorId& error) = 0;
    /// Merges a run, all done or all undone, into its oldest transaction. The ids may come in either order.
    [[nodiscard]] virtual HRESULT ConcatenateTransactions(std::uint32_t from, std::uint32_t to,
                                                          TyxUndoRedoErrorId& error) = 0;

    /// True when neither that transaction nor any after it holds a memento.
    virtual bool IsTransactionEmpty(std::uint32_t id) = 0;

    virtual bool SetMode(TyxUndoRedoMode mode) = 0;
    virtual TyxUndoRedoMode GetMode() const = 0;

    /// A new error object; null for no error or an unknown id.
    virtual QORRef<QORError> GetUndoRedoError(TyxUndoRedoErrorId error) const = 0;

    virtual QORIModelUndoRedoManager* GetManager() = 0;
};
QOR_HANDLE(QORIModelUndoRedoManager);

/// Gives the session's manager to a client, which must not be null. A controller becomes the static one.
/// E_ACCESSDENIED without a session or without session undo.
[[nodiscard]] HRESULT GetUndoRedoClient(QOREventSubscriber* subscriber, const char* name,
                                        QORIModelUndoRedoManager_var& manager);
[[nodiscard]] HRESULT GetUndoRedoClient(QORTyxUndoRedoController* controller, const char* name,
                                        QORIModelUndoRedoManager_var& manager);

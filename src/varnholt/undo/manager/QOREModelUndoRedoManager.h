#pragma once

#include "varnholt/undo/manager/ObserverTable.h"
#include "varnholt/undo/manager/QORIModelUndoRedoManager.h"
#include "varnholt/undo/manager/TransactionChain.h"
#include "varnholt/undo/manager/UndoRedoRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

class QORWixSpecialStepHandler;

/// The session's one undo/redo manager: decides when transactions are opened, played back, merged and deleted, keeps a
/// record of each document and container, tells the observers and counts the running special steps.
class QOREModelUndoRedoManager : public QORIModelUndoRedoManager {
    QOR_CLASS(QOREModelUndoRedoManager, QORIModelUndoRedoManager);

public:
    using Transaction = QORTyxSessionUndoRedoTransaction;

    ~QOREModelUndoRedoManager() override;

    std::uint32_t NewTransaction(const WixUndoRedoContext& command, TyxUndoRedoErrorId& error) override;
    [[nodiscard]] HRESULT UndoTransactions(std::uint32_t newest, std::uint32_t oldest,
                                           TyxUndoRedoErrorId& error) override;
    [[nodiscard]] HRESULT RedoTransactions(std::uint32_t oldest, std::uint32_t newest,
                                           TyxUndoRedoErrorId& error) override;
    [[nodiscard]] HRESULT DeleteTransactions(std::uint32_t oldest, std::uint32_t newest,
                                             TyxUndoRedoErrorId& error) override;
    [[nodiscard]] HRESULT ConcatenateTransactions(std::uint32_t from, std::uint32_t to,
                                                  TyxUndoRedoErrorId& error) override;
    bool IsTransactionEmpty(std::uint32_t id) override;
    bool SetMode(TyxUndoRedoMode mode) override;
    TyxUndoRedoMode GetMode() const override { return m_mode; }
    QORRef<QORError> GetUndoRedoError(TyxUndoRedoErrorId error) const override;
    QORIModelUndoRedoManager* GetManager() override { return this; }

    // The log.

    /// Opens the zero transaction. S_FALSE when session undo runs already.
    [[nodiscard]] HRESULT StartSessionUndo();
    [[nodiscard]] HRESULT EndSessionUndo();
    /// The transaction into which recorders record now, or null.
    Transaction* GetCurrentTransaction() const;
    /// In the main chain or a set-aside branch; never the zero transaction.
    Transaction* FindTransaction(std::uint32_t id) const { return m_chain.Find(id); }
    const varnholt::TransactionChain& GetChain() const { return m_chain; }
    /// Empties the log, or only drops one container's mementos from it.
    [[nodiscard]] HRESULT PurgeUndoRedoLog(QORBaseUnknown* container = nullptr);
    bool MustPurgeUndoRedoLog() const;

    /// Makes the error the last one, pending when it is a reversible or irreversible one, and sets the mode if given.
    void ManageError(TyxUndoRedoErrorId error, TyxUndoRedoMode newMode = TYX_UNR_NOTSTARTED);

    // Observers.

    /// Tells the observer of the transaction of the moment and gives its id; S_FALSE when there is none.
    [[nodiscard]] HRESULT AddObserver(QORTyxUndoRedoObserver* observer, TyxObserverType type,
                                      std::uint32_t& transactionId);
    /// S_FALSE during a dispatch: the observer must live until it is told `EndOfSubscription`.
    [[nodiscard]] HRESULT RemoveObserver(QORTyxUndoRedoObserver* observer, TyxObserverType type);
    QORTyxUndoRedoObserver* FindObserver(QORTyxUndoRedoObserver* observer, TyxObserverType& type) const;

    // Documents and containers. The first three answer E_UNEXPECTED after an undo or a redo, and S_FALSE while the log
    // is being reshaped or has ended. A container may be given by any of its interfaces.

    [[nodiscard]] HRESULT UpdateDocumentContext(QORDocument& document, TyxDocumentUndoRedoContext context);
    [[nodiscard]] HRESULT EndDocumentContext(QORDocument& document, bool succeeded, TyxDocumentUndoRedoContext context);
    /// E_FAIL when the document has no record; the container gets one all the same.
    [[nodiscard]] HRESULT RegisterContainerInUndoRedoEngine(QORDocument& document, QORBaseUnknown& container);
    /// Removing what is undoable while a transaction is open makes the log irreversible.
    [[nodiscard]] HRESULT UpdateUndoRedoEngineAboutContainerRemoval(QORBaseUnknown& container);
    [[nodiscard]] HRESULT UpdateUndoRedoEngineAboutDocumentRemoval(QORDocument& document);
    /// S_FALSE when the document has no record.
    [[nodiscard]] HRESULT UpdateUndoRedoEngineAboutTakenBackDocument(QORDocument& document);
    /// Whether a removal now is no command's change: after an undo or a redo, until the next transaction, and not
    /// while one plays back.
    bool RemovalIsNoCommandsChange() const { return m_mode == TYX_UNR_PLAY && !m_replaying; }

    [[nodiscard]] HRESULT DisableRecordOnContainer(QORBaseUnknown& container);
    [[nodiscard]] HRESULT StartModelerInitStep(QORBaseUnknown& container);
    [[nodiscard]] HRESULT EndModelerInitStep(QORBaseUnknown& container);

    UndoRedoContainer* LocateContainerInUndoRedoEngine(const QORBaseUnknown* container) const;
    /// Counts, across all managers, the container records that have left a manager: a record found while the count
    /// stays the same is still registered, and its manager still lives.
    static std::uint64_t CountRemovedContainerRecords();
    UndoRedoDocument* LocateDocumentInUndoRedoEngine(const QORDocument* document) const;

    /// Gives the document's registered containers these flags at the end of its context, or marks them as failed.
    [[nodiscard]] HRESULT UpdateAllContainerAtEnd(QORDocument* document, bool succeeded, std::uint32_t flags);
    void RemoveRegistrations(QORDocument* document, QORBaseUnknown* container);
    void ClearRegistrations();

    // Special steps, described by a `WixStepMask`.

    /// E_ACCESSDENIED when the step would mix its mementos with ordinary ones.
    [[nodiscard]] HRESULT StartSpecialStep(std::uint8_t mask, std::uint32_t number);
    /// E_UNEXPECTED when no such step was started.
    [[nodiscard]] HRESULT StopSpecialStep(std::uint8_t mask, std::uint32_t number, bool keepUndo);
    /// The transaction into which that kind of recorder records, the mode, and what is denied to it.
    Transaction* GetRecordingState(TyxUndoRedoMode& mode, TyxHandlingMode& handling, TyxRecorderType type) const;
    static Transaction* GetCurrentTransactionForRecorder(TyxRecorderType type, WixUndoRedoMode& mode,
                                                         WixHandlingMode& handling);

    TyxHandlingMode GetHandlingMode() const { return m_handling; }
    TyxRecordingState GetDecidingState() const
    {
        return {m_mode, m_handling, m_chain.Current(), m_zeroTransaction.Get()};
    }
    void SetHandlingMode(TyxHandlingMode handling);
    QORWixSpecialStepHandler* GetSpecialStepHandler() const { return m_stepHandler; }
    void SetSpecialStepHandler(QORWixSpecialStepHandler* handler, bool clear);
    void SetSwitchInEditMode(bool running) { m_switchInEditMode = running; }

private:
    using Event = QORTyxUndoRedoEventID;
    using Ids = QORTyxSessionUndoTransactionIdVector;
    using Run = varnholt::TransactionChain::Run;

    /// The only operation that is accepted next.
    enum class Pending { Nothing = 0, Undo = 2, Deletion = 4 };

    struct Playback;
    struct Deletion;

    [[nodiscard]] std::optional<HRESULT> RefusalAtGate(Pending accepted, TyxUndoRedoErrorId& error);
    [[nodiscard]] HRESULT CloseTransactionAndInformObservers(Transaction& transaction);
    QORRef<Transaction> PrepareTransaction(std::uint32_t id, const WixUndoRedoContext& command);
    [[nodiscard]] HRESULT OpenTransaction(Transaction& transaction, const WixUndoRedoContext& command,
                                          TyxUndoRedoErrorId& error);
    static void Trace(const Transaction& previous, std::uint32_t id, const WixUndoRedoContext& command);
    std::uint32_t CurrentId() const;
    std::uint32_t LastId() const;

    /// E_OUTOFMEMORY when memory ran out and nothing was played, the log being whole.
    [[nodiscard]] HRESULT Play(const Playback& playback, const Run& run, TyxUndoRedoErrorId& error);
    /// Answers an undo or a redo whose memory ran out: when the log is whole, nothing was played, and the mode is
    /// as it was before the call, which can be made again.
    [[nodiscard]] HRESULT OutOfMemoryInPlay(TyxUndoRedoMode formerMode, TyxUndoRedoErrorId& error);
    void ListDocumentsForEvents(QORTyxSessionUndoContext& context) const;

    [[nodiscard]] HRESULT Merge(const Run& run, Ids& merged);
    [[nodiscard]] HRESULT DeleteEndOfChain(Deletion& deletion);
    [[nodiscard]] HRESULT DeleteBranch(Deletion& deletion);
    [[nodiscard]] HRESULT DeleteOne(Deletion& deletion);
    [[nodiscard]] HRESULT Discard(const Run& run, bool reconnect);
    void LockOrRestore(TyxUndoRedoMode keptMode);
    [[nodiscard]] HRESULT FinishDeletion(Deletion& deletion);
    [[nodiscard]] HRESULT AnnounceEndOfDeletion(Deletion& deletion);
    void PurgeContainer(QORBaseUnknown& container);
    void PurgeRun(const Run& run, Ids& unannounced);
    void PurgeSetAsideBranches();

    [[nodiscard]] static HRESULT RefuseRange(HRESULT failure, TyxUndoRedoErrorId& error);
    [[nodiscard]] HRESULT RefuseUnknownId(TyxUndoRedoErrorId& error);
    [[nodiscard]] static HRESULT RefuseRun(int number, const char* text, TyxUndoRedoErrorId& error);
    /// Makes the log irreversible and broken, and gives `failure` back, unless the observers' report is thrown.
    [[nodiscard]] HRESULT ManageErrorAfterFailure(HRESULT failure, std::uint32_t id, TyxUndoRedoErrorId& error);
    void BreakLog();

    [[nodiscard]] std::optional<HRESULT> RefusalOfRegistration() const;
    bool AcceptsRemovals() const;
    /// Whether changes go into the transaction of a command, not the zero one.
    bool RecordsIntoCommand() const;
    /// Gives the document and its registered containers undo and dirty management, as the next transaction would.
    void MakeReady(UndoRedoDocument& record);
    UndoRedoDocument& RegisterDocument(QORDocument& document, UndoRedoDocument::State state);
    UndoRedoContainer& RegisterContainer(QORDocument& document, QORBaseUnknown& container, std::uint32_t flags);
    UndoRedoContainer& RegisterOnDemand(QORBaseUnknown& container);
    /// The part of `RegisterOnDemand` for a container without a record, apart, so that finding one stays short.
    UndoRedoContainer& RegisterNewOnDemand(QORBaseUnknown& container);
    std::vector<QORRef<UndoRedoContainer>> RecordsOfContainers(QORDocument& document) const;
    void FlushPendingRegistrations();
    void SettlePendingContainer(UndoRedoContainer& record);
    void MarkRemoved(UndoRedoContainer& record);
    void MarkRemoved(UndoRedoDocument& record);
    /// Whether a removal may take the removed container's mementos out of the log now: not while the log is played
    /// back or reshaped, nor once it has ended.
    bool MayForgetRemoved() const;
    /// Takes the mementos of these containers out of every transaction, so that the others play back without them.
    void ForgetChangesOf(std::span<const QORRef<UndoRedoContainer>> records);
    [[nodiscard]] HRESULT NotifyContainerEvent(Event event, const UndoRedoContainer& record);

    [[nodiscard]] HRESULT ClaimTransactionForStep(std::uint8_t mask);
    void CountStep(std::uint8_t mask);
    void EnterStepMode(std::uint8_t mask);
    bool WasCounted(std::uint8_t mask) const;
    void ResetStepCounters(bool withDirtyManagement);

    varnholt::ObserverTable m_observers;
    varnholt::TransactionChain m_chain;
    QORRef<Transaction> m_zeroTransaction;
    QORRef<QORTyxUndoRedoObserver> m_debugObserver;
    std::uint32_t m_transactionCount = 0;
    TyxUndoRedoMode m_mode = TYX_UNR_NOTSTARTED;
    TyxUndoRedoErrorId m_lastError = TYXUNDO_NOERROR;
    Pending m_pending = Pending::Nothing;

    /// Found by document, and by container implementation.
    varnholt::RecordTable<UndoRedoDocument, &UndoRedoDocument::placeInRegistered> m_documents;
    varnholt::RecordTable<UndoRedoContainer, &UndoRedoContainer::placeInRegistered> m_containers;
    /// What came since the last new transaction, and becomes undoable at the next.
    varnholt::RecordList<UndoRedoDocument, &UndoRedoDocument::placeInPending> m_pendingDocuments;
    varnholt::RecordList<UndoRedoContainer, &UndoRedoContainer::placeInPending> m_pendingContainers;

    QORWixSpecialStepHandler* m_stepHandler = nullptr;
    std::array<unsigned, 4> m_denialsByRecorder{};
    unsigned m_dirtySteps = 0;
    TyxHandlingMode m_handling = TYX_HM_DENYNONE;
    TyxUndoRedoMode m_modeBeforeSteps = TYX_UNR_NOTSTARTED;
    bool m_switchInEditMode = false;
    /// While mementos are played back: the mode is PLAY from then until the next transaction.
    bool m_replaying = false;
    bool m_collectingDocuments = false;
    std::unordered_set<const QORDocument*> m_collectedDocuments;
};

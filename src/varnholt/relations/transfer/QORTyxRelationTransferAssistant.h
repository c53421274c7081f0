#pragma once

#include "varnholt/relations/transfer/QORTyxRelationTransferListener.h"

class QORPLMSemanticRelationData;

/// Takes the relations of one object and checks them against the declarations of its type. Call `Init`, then
/// `SetSubRelationship` for each, then `Complete`. Copies share one body; an empty handle answers E_UNEXPECTED.
///
/// A call that meets a violation fails with E_FAIL, unless a listener hears of it and does not abort.
class QORTyxRelationTransferAssistant {
public:
    enum AssistantStatus {
        AssistantWaitingInit = 0,
        AssistantRunning = 1,
        AssistantCompleted = 2,
        AssistantCompletedWithViolations = 3,
        AssistantInvalid = 4,  ///< The handle is empty.
    };

    QORTyxRelationTransferAssistant() = default;
    /// The listener may be null.
    QORTyxRelationTransferAssistant(const QORPLMID& object, QORTyxRelationTransferListener* listener);

    bool operator!() const { return !m_body; }
    AssistantStatus GetStatus() const;

    /// E_FAIL when the dictionary does not know the type; so does every `SetSubRelationship` then.
    [[nodiscard]] HRESULT Init();
    /// Freezes it and keeps a record of it, even when it is a violation.
    [[nodiscard]] HRESULT SetSubRelationship(const QORTyxRelationTransferSubRelationship& subRelationship);
    [[nodiscard]] HRESULT Complete();

private:
    friend class QORTyxRelationTransferRecordReadHelper;
    struct Impl;

    std::shared_ptr<Impl> m_body;
};

/// Reads the records of a transfer as a repository stores relations.
class QORTyxRelationTransferRecordReadHelper {
public:
    enum class State { Readable = 0, Refused = 1 };

    /// The handle must not be empty. When it has met a violation by now, every read answers E_ACCESSDENIED.
    explicit QORTyxRelationTransferRecordReadHelper(const QORTyxRelationTransferAssistant& assistant);

    State GetState() const { return m_state; }
    [[nodiscard]] HRESULT SemanticRelationCount(unsigned& count) const;
    /// The index counts from 1, and becomes the id of the relation. E_ACCESSDENIED for one that is not declared.
    [[nodiscard]] HRESULT GetSemanticRelation(unsigned index, QORPLMID& path, QORPLMSemanticRelationData& data) const;

private:
    QORTyxRelationTransferAssistant m_assistant;
    State m_state;
};

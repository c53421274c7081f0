#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORPLMSynchronizationDomains.h"
#include "varnholt/platform/object/QORRef.h"

class QORIxoRelation;

/// A change of a component that the session's undo can take back.
class QORVrimUndoRedoOperation : public QORQuvSharable {
public:
    enum class FlushReason { MementoDied = 2 };

    explicit QORVrimUndoRedoOperation(QORComponentId component);

    const QORComponentId& GetComponent() const { return m_component; }

    [[nodiscard]] virtual HRESULT Undo() = 0;
    [[nodiscard]] virtual HRESULT Redo() = 0;

    /// Enters the operation in the current undo transaction, through the link services provider; S_FALSE without one.
    [[nodiscard]] HRESULT RecordMemento();
    /// A memento holds no count: from this call until `Flush` the operation keeps itself alive.
    void LinkMemento(QORBaseUnknown* memento);
    void Flush(FlushReason reason);

private:
    QORComponentId m_component;
    QORBaseUnknown* m_memento = nullptr;
};

/// Brings back the stamps that a relation had. It does nothing once the relation is gone.
class QORixoUndoRedoComponentRelationsSTS final : public QORVrimUndoRedoOperation {
public:
    QORixoUndoRedoComponentRelationsSTS(QORIxoRelation& relation, std::vector<QORQuvAny> stamps);

    static QORRef<QORixoUndoRedoComponentRelationsSTS> CreateReversibleOperation(QORIxoRelation& relation,
                                                                                 std::vector<QORQuvAny> stamps);

    [[nodiscard]] HRESULT Undo() override;
    [[nodiscard]] HRESULT Redo() override { return Undo(); }

private:
    std::uint32_t m_relationId;
    std::vector<QORQuvAny> m_stamps;
};

/// Brings back the domains that a relation had. It does nothing once the relation is gone.
class QORixoUndoRedoComponentPLMAttributes final : public QORVrimUndoRedoOperation {
public:
    QORixoUndoRedoComponentPLMAttributes(QORIxoRelation& relation, QORPLMSynchronizationDomainArray domains);

    [[nodiscard]] HRESULT Undo() override;
    [[nodiscard]] HRESULT Redo() override { return Undo(); }

private:
    std::uint32_t m_relationId;
    QORPLMSynchronizationDomainArray m_domains;
};

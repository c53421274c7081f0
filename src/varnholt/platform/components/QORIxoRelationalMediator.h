#pragma once

#include "varnholt/platform/components/QORIxoRelation.h"

#include <map>

class QORIxoRelationVisitor;

/// What a save has to do about one relation.
enum class QORPLMSemanticRelationLogStatus { None = 0, Created = 1, Removed = 2, Modified = 3, Replaced = 4 };

/// What has happened to one relation since the last save.
class QORIxoSingleSRLogStatus {
public:
    explicit QORIxoSingleSRLogStatus(QORIxoRelationEvent first);

    void Record(QORIxoRelationEvent event);
    /// The net effect.
    QORPLMSemanticRelationLogStatus GetSRLogStatus() const;

private:
    bool m_wasStored;
    bool m_exists = true;
    bool m_modified = false;
    bool m_replaced = false;
};

enum class QORIxoRelationalDirtyStatus { Clean = 0, RelationsChanged = 2 };

enum class QORIxoRelationalRecovery { None = 0, ViewRepaired = 1, ViewIncomplete = 2, RelationsGarbaged = 3 };

/// Holds the relations of one component for the library, and logs their changes.
///
/// The constructor hands the mediator to its component, which has at most one and deletes it. When the component
/// leaves the session the mediator is told, and is then deleted unless relations still point at the component.
class QORIxoRelationalMediator {
public:
    using Log = std::map<std::uint32_t, QORIxoSingleSRLogStatus>;

    explicit QORIxoRelationalMediator(const QORComponentId& owner);
    virtual ~QORIxoRelationalMediator();
    QORIxoRelationalMediator(const QORIxoRelationalMediator&) = delete;
    QORIxoRelationalMediator& operator=(const QORIxoRelationalMediator&) = delete;

    /// Null when the component has none.
    static QORIxoRelationalMediator* Search(const QORComponentId& component);
    const QORComponentId& GetOwner() const { return m_owner; }

    /// Logs the event and, unless it is `Loaded`, marks the component changed.
    [[nodiscard]] virtual HRESULT DispatchNotification(QORIxoRelationEvent event, QORIxoRelation& relation);
    [[nodiscard]] virtual HRESULT IsModified(QORIxoRelationalDirtyStatus& status) const;
    /// Forgets the log: the relations are as the repository has them.
    [[nodiscard]] virtual HRESULT DoFlush();
    /// By relation id.
    const Log& GetLog() const { return m_log; }

    /// Drops every relation, then `DoFlush`.
    [[nodiscard]] virtual HRESULT FlushRelationalView() = 0;
    [[nodiscard]] virtual HRESULT VisitRelations(QORIxoRelationVisitor& visitor,
                                                 const QORPLMRelationFilter* filter) = 0;
    /// The relations built on a path through this component.
    [[nodiscard]] virtual HRESULT VisitLocalRelations(QORIxoRelationVisitor& visitor,
                                                      const QORPLMRelationFilter* filter) = 0;
    /// Those of them that ignore minor versions.
    [[nodiscard]] virtual HRESULT VisitLocalMinorUnsensitiveRelations(QORIxoRelationVisitor& visitor,
                                                                      const QORPLMRelationFilter* filter) = 0;
    virtual void OnComponentDestroyed() = 0;
    virtual std::uint32_t GetLastRelationId() const = 0;
    virtual void SetLastRelationId(std::uint32_t id) = 0;
    /// Null when there is none.
    virtual QORIxoRelation* FindRelation(std::uint32_t id) const = 0;
    /// Has the relation `SwapTargetAndUpgradeIndex`, and finds it again under its new target.
    [[nodiscard]] virtual HRESULT SwapTarget(QORIxoRelation& relation, const QORComponentId& target) = 0;

    /// Ends the descriptor of the holder, and the inverse descriptors along the relation's path.
    void InvalidateRelationalDescriptors(const QORIxoRelation& relation);
    /// The same for every relation.
    void InvalidateRelationalDescriptors();

    /// While a recovery is engaged the relations cannot be exported. It ends when the component leaves the session.
    void RecoveryEngaged(QORIxoRelationalRecovery recovery) { m_recovery = recovery; }
    QORIxoRelationalRecovery GetRecovery() const { return m_recovery; }
    bool IsRecoveryEngaged() const { return m_recovery != QORIxoRelationalRecovery::None; }

private:
    QORComponentId m_owner;
    Log m_log;
    QORIxoRelationalRecovery m_recovery = QORIxoRelationalRecovery::None;
};

class QORIxoRelationalModeService {
public:
    /// Whether the log tells all that a save must write: true for a stored component, until it is set otherwise.
    static bool IsSaveModeIncremental(const QORComponentId& component);
    /// The next save writes every relation.
    static void SetNonIncrementalSaveMode(const QORComponentId& component);
    /// Pauses nest. Events in between are no changes.
    static void PauseRelationLogRecord(const QORComponentId& component);
    static void ResumeRelationLogRecord(const QORComponentId& component);
};

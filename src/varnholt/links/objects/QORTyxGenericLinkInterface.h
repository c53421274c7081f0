#pragma once

#include "varnholt/base/reporting/QORTyxUnknown.h"
#include "varnholt/naming/solvers/QORLinkSolverListener.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

class QORGenericLinkMemento;
class QORIBindParameters;
class QORILinkableObject;
class QORTyxLinkMetaData;
class QORUnicodeString;

/// What a link object and a contextual link have in common.
class QORTyxGenericLinkInterface : public QORLinkSolverListener {
public:
    enum class GenericLinkType { Single = 0, Contextual = 1 };
    enum class SynchroState { Synchronized = 0, NotSynchronized = 1, NotToBeSynchronized = 2, Undetermined = 3 };
    /// What a reroute would lead to.
    enum class GenericLinkStatus { Usable = 0, TargetNotFound = 1, NoRepositoryIdentifier = 2, TypeMismatch = 4 };

    QORTyxGenericLinkInterface(const QORTyxGenericLinkInterface&) = delete;
    QORTyxGenericLinkInterface& operator=(const QORTyxGenericLinkInterface&) = delete;

    /// Only a link that listens to a solver may be asked these two.
    ListnerType GetListenerType() const override;
    void OnEvent(QORLinkSolver& solver, const QORLinkSolverEvent& event) override;

    virtual GenericLinkType GetGenericLinkType() const = 0;
    /// True when the source is loaded and the link is not garbaged.
    virtual bool IsVisible() const = 0;
    [[nodiscard]] virtual HRESULT IsSynchronized(SynchroState& state) const = 0;
    [[nodiscard]] virtual HRESULT GetDisplayName(QORUnicodeString& name) const = 0;
    /// Empty, after a report, when the source is not loaded.
    virtual QORBaseUnknown_var GetPointingObject() const = 0;

    // These four are passed on to the source, which must be loaded.
    [[nodiscard]] virtual HRESULT Break() = 0;
    virtual bool IsOwnerLocalCopy() const = 0;
    [[nodiscard]] virtual HRESULT SynchronizeImport() = 0;
    virtual const QORTyxLinkMetaData& GetPrivateLinkMetaData() const = 0;

    /// `Bind` with the default parameters, for its effect alone.
    [[nodiscard]] virtual HRESULT LoadTarget() = 0;
    /// Gives the target with a reference, opening its document if the parameters (null: the default ones) allow.
    /// A failure is usually a link resolution code. A bind that finds no object gives a null target with its own
    /// success code. A failure of a bind that may open documents leaves a sentence in the session's reporter.
    [[nodiscard]] virtual HRESULT Bind(QORILinkableObject*& target, QORIBindParameters* parameters = nullptr) = 0;

    /// Tells what a reroute would lead to, and gives the memento (empty on entry) with which `SetNewState` makes it.
    /// The first is for link objects, the second for contextual links.
    [[nodiscard]] virtual GenericLinkStatus
    SimulateSetTarget(const QORComponentId& target, QORRef<QORGenericLinkMemento>& memento, bool checkTarget) = 0;
    [[nodiscard]] virtual GenericLinkStatus SimulateSetContextAndInput(const QORComponentId& context,
                                                                       const QORComponentId& input,
                                                                       QORRef<QORGenericLinkMemento>& memento) = 0;
    [[nodiscard]] virtual HRESULT SetNewState(const QORGenericLinkMemento* memento) = 0;

protected:
    QORTyxGenericLinkInterface() = default;
    ~QORTyxGenericLinkInterface() = default;
};

/// A reroute that was simulated and may still be made.
class QORGenericLinkMemento : public QORTyxUnknown {
public:
    enum class Type { Single = 0, Contextual = 1, WithoutTarget = 2 };
    using Status = QORTyxGenericLinkInterface::GenericLinkStatus;

    QORGenericLinkMemento(const QORComponentId& target, const QORComponentId& context, Status status)
        : m_target(target)
        , m_context(context)
        , m_status(status)
    {
    }

    const char* GetNameClass() const override { return "QORGenericLinkMemento"; }

    Type GetType() const
    {
        return m_target.IsNull() ? Type::WithoutTarget : m_context.IsNull() ? Type::Single : Type::Contextual;
    }
    /// The new target, or the new input of a contextual link.
    const QORComponentId& GetTarget() const { return m_target; }
    const QORComponentId& GetContext() const { return m_context; }
    Status GetStatus() const { return m_status; }

private:
    QORComponentId m_target;
    QORComponentId m_context;
    Status m_status;
};

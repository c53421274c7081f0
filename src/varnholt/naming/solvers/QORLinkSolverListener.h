#pragma once

class QORLinkSolver;

struct QORLinkSolverEvent {
    enum class When {
        Before = 0,
        After = 1,
        Now = 2  ///< The present state: told to a new listener, and when the link breaks.
    };
    enum class Kind { Bind = 0, Unload = 1, Broken = 2, Rename = 3 };
    enum class Detail {
        UuidChanged = 1,  ///< The target that is being bound has another UUID than the name.
        None = 4
    };

    When when;
    Kind kind;
    Detail detail = Detail::None;
};

/// Follows solvers. While it is told of an event, no listener may join or leave that solver.
class QORLinkSolverListener {
public:
    enum class ListnerType { Other = 0, LinkObject = 1, SolverTable = 2 };

    virtual ListnerType GetListenerType() const = 0;
    virtual void OnEvent(QORLinkSolver& solver, const QORLinkSolverEvent& event) = 0;

protected:
    ~QORLinkSolverListener() = default;
};

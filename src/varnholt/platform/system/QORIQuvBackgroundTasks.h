#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"

/// A piece of work for another thread.
class QORQuvBackgroundTask : public QORQuvSharable {
public:
    /// Must not throw.
    virtual void Run() = 0;
};

/// Runs tasks in the order of their submission on one worker thread. All operations, and the last release of a task,
/// belong to the thread that made it. Destruction waits for the running task and drops those that have not begun.
class QORIQuvBackgroundTasks : public QORQuvSharable {
public:
    /// The tasks are held until Resume.
    static QORRef<QORIQuvBackgroundTasks> Create();

    /// Keeps a reference until WaitForNext hands the task back. E_INVALIDARG for null.
    [[nodiscard]] virtual HRESULT Submit(QORQuvBackgroundTask* task) = 0;

    /// Waits until the oldest task has finished, and lets it run even while the tasks are held. E_FAIL when there is
    /// none.
    [[nodiscard]] virtual HRESULT WaitForNext(QORRef<QORQuvBackgroundTask>& finished) = 0;

    virtual void Resume() = 0;
    /// Starts no further task; one that is running goes on.
    virtual void Hold() = 0;
};

#include "varnholt/platform/system/QORIQuvBackgroundTasks.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class WorkerThread final : public QORIQuvBackgroundTasks {
public:
    ~WorkerThread() override
    {
        Change([this] { m_stopping = true; });
        m_thread.join();
    }

    [[nodiscard]] HRESULT Submit(QORQuvBackgroundTask* task) override
    {
        if (!task)
            return E_INVALIDARG;
        Change([&] { m_tasks.emplace_back(task); });
        return S_OK;
    }

    [[nodiscard]] HRESULT WaitForNext(QORRef<QORQuvBackgroundTask>& finished) override
    {
        finished = nullptr;
        std::unique_lock lock(m_mutex);
        if (m_tasks.empty())
            return E_FAIL;

        m_awaited = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_finishedCount > 0; });
        m_awaited = false;

        finished = std::move(m_tasks.front());
        m_tasks.pop_front();
        --m_finishedCount;
        return S_OK;
    }

    void Resume() override
    {
        Change([this] { m_held = false; });
    }

    void Hold() override
    {
        Change([this] { m_held = true; });
    }

private:
    void Change(const auto& change)
    {
        const std::lock_guard lock(m_mutex);
        change();
        m_changed.notify_all();
    }

    bool MayStartTask() const
    {
        return m_finishedCount < m_tasks.size() && (!m_held || (m_awaited && m_finishedCount == 0));
    }

    void Work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || MayStartTask(); });
            if (m_stopping)
                return;

            QORQuvBackgroundTask* task = m_tasks[m_finishedCount].Get();
            lock.unlock();
            task->Run();
            lock.lock();
            ++m_finishedCount;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QORRef<QORQuvBackgroundTask>> m_tasks;  // the finished ones come first
    std::size_t m_finishedCount = 0;
    bool m_held = true;
    bool m_awaited = false;
    bool m_stopping = false;
    std::thread m_thread{[this] { Work(); }};  // last: it uses all of the above
};

}  // namespace

QORRef<QORIQuvBackgroundTasks> QORIQuvBackgroundTasks::Create()
{
    return QORRef<QORIQuvBackgroundTasks>::Adopt(new WorkerThread);
}

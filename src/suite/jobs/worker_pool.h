/// The threads behind the job runner and the commander.
#pragma once

#include <any>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "oxar/suite/cancel.h"
#include "oxar/suite/jobs.h"
#include "platform/kernos/string.h"

namespace oxar::suite {

/// What a task finds on the thread that performs it.
struct Worker {
    /// Says stop once the caller's tracker has.
    ComPtr<ITrackCancel> tracker;
    /// Whatever tasks keep for later ones. It is destroyed on this thread.
    std::any kept;
};

struct TaskOutcome {
    int32_t number = 0;  ///< Tasks are counted from 1 in each run.
    HRESULT code = S_OK;
    int32_t tile_count = 0;
    String error_text;
};

class WorkerPool {
public:
    /// It may fill in the outcome's tile count.
    using Task = std::function<HRESULT(Worker&, TaskOutcome&)>;

    /// These are used on the thread that calls `Run` only.
    struct Client {
        /// S_FALSE at the end.
        std::function<HRESULT(Task&)> next_task;
        std::function<void(const TaskOutcome&)> task_ended;
        ITrackCancel* tracker = nullptr;
        int32_t failure_limit = kNoFailureLimit;
    };

    /// Threads are started as there is work for them.
    explicit WorkerPool(int32_t worker_count);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    /// Returns when no task is running any more: with a failure of `next_task`, or S_FALSE when the tracker said stop
    /// before all tasks had ended. Every task that failed is described in the thread's error information, as "<noun>
    /// <number>".
    HRESULT Run(const Client& client, std::u16string_view noun);

private:
    class TileRelay;
    struct NumberedTask {
        int32_t number = 0;
        Task perform;
    };

    void Submit(NumberedTask task);
    /// Answers how many tasks were waiting.
    size_t DropWaitingTasks();
    /// Waits for a short while at most, so that the caller can look at its tracker.
    std::vector<TaskOutcome> CollectOutcomes();
    void Work();

    const size_t worker_count_;
    const ComPtr<TileRelay> tile_relay_;
    std::atomic<bool> cancelled_ = false;
    std::vector<std::thread> threads_;

    std::mutex mutex_;  ///< Guards the rest.
    std::condition_variable task_waiting_;
    std::condition_variable task_ended_;
    std::deque<NumberedTask> waiting_;
    std::vector<TaskOutcome> ended_;
    bool closing_ = false;
};

}  // namespace oxar::suite

/*
 * Runs numbered tasks on threads that stay between runs. Run, on the caller's thread, fetches
 * tasks from the client, queues them and passes outcomes back, so the client's callbacks are not
 * called from workers. Each thread loops in Work, taking from one queue and filling another, both
 * under one mutex. A shared flag carries a stop to the running tasks through their trackers, and
 * the destructor sets it before joining.
 */
#include "suite/jobs/worker_pool.h"

#include <algorithm>
#include <chrono>

#include "framework/unknown.h"
#include "oxar/carto/tile_cache.h"
#include "platform/kernos/messages.h"
#include "platform/os/large_pages.h"

namespace oxar::suite {
namespace {

// While tasks run and none ends, this is how long Run sleeps before it looks at the caller's
// tracker again.
constexpr auto kTimeBetweenChecks = std::chrono::milliseconds(20);
/// One that runs and one that waits, so that no worker idles while the next task is made.
constexpr size_t kTasksPerWorker = 2;

}  // namespace

/// Workers have no user, so their messages go nowhere; what builds tell of their tiles goes on to the caller's
/// progressor, when that listens.
class WorkerPool::TileRelay final : public Implements<Unknown, IProgressor, ITileBuildProgress> {
public:
    OXAR_CLASS_NAME(TileRelay);

    void ListenFor(ITrackCancel* tracker) {
        const auto listener = Get(tracker, &ITrackCancel::GetProgressor).As<ITileBuildProgress>();
        const std::scoped_lock lock(mutex_);
        listener_ = listener;
    }

    HRESULT SetMessage(BSTR) override { return S_OK; }
    HRESULT TilesDone(int32_t visited, int32_t drawn, int32_t redrawn, int32_t removed) override {
        // Held during the call, so that workers reach the listener one at a time and
        // ListenFor(nullptr) returns only after a call in progress is over.
        const std::scoped_lock lock(mutex_);
        return listener_ ? listener_->TilesDone(visited, drawn, redrawn, removed) : S_OK;
    }

private:
    std::mutex mutex_;
    ComPtr<ITileBuildProgress> listener_;
};

namespace {

/// A view of the pool's flag. A map clears its tracker before it draws, which must not take a stop back.
class WorkerTracker final : public Implements<Unknown, ITrackCancel> {
public:
    OXAR_CLASS_NAME(WorkerTracker);
    WorkerTracker(std::atomic<bool>& cancelled, IProgressor* progressor)
        : cancelled_(cancelled), progressor_(progressor) {}

    // The flag is the whole pool's: a task that cancels its own tracker stops the others and makes
    // Run drop what waits.
    HRESULT SetCancelled() override { return Store(cancelled_, true); }
    HRESULT ClearCancelled() override { return cancelled_ ? S_FALSE : S_OK; }
    HRESULT CheckContinue(VARIANT_BOOL* go_on) override {
        OXAR_RETURN_IF_FAILED(CopyOut(!cancelled_, go_on));
        return *go_on ? S_OK : S_FALSE;
    }

    HRESULT GetProgressor(IProgressor** progressor) override { return progressor_.CopyTo(progressor); }
    HRESULT SetProgressor(IProgressor*) override { return E_NOTIMPL; }
    HRESULT GetStopsOnClick(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStopsOnClick(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetStopsOnKey(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStopsOnKey(VARIANT_BOOL) override { return E_NOTIMPL; }

private:
    std::atomic<bool>& cancelled_;
    const ComPtr<IProgressor> progressor_;
};

// Tasks end in no fixed order, so failures are sorted by number first. A job numbered 3 that
// failed with E_FAIL and left no text reads "job 3: failed with code 0x80004005".
void ReportFailures(std::vector<TaskOutcome> failures, std::u16string_view noun) {
    if (failures.empty()) return;
    std::ranges::sort(failures, {}, &TaskOutcome::number);
    ErrorCollectionHelper errors({});
    for (const TaskOutcome& failure : failures) {
        const String reason = failure.error_text.empty()
                                  ? String::Format(u"failed with code 0x%08X", static_cast<uint32_t>(failure.code))
                                  : failure.error_text;
        errors.AddError(failure.code, String::Format(u"%s %d: %s", noun, failure.number, reason));
    }
    errors.SetErrorInfo();
}

}  // namespace

// A count below one becomes one. Threads are started later, by Run, as tasks need them.
WorkerPool::WorkerPool(int32_t worker_count)
    : worker_count_(static_cast<size_t>(std::max(worker_count, 1))), tile_relay_(Make<TileRelay>()) {}

// The flag asks running tasks to end early, and waiting ones are not begun. closing_ is set under
// the mutex so that a worker about to sleep cannot miss the wake-up.
WorkerPool::~WorkerPool() {
    cancelled_ = true;
    {
        const std::scoped_lock lock(mutex_);
        closing_ = true;
    }
    task_waiting_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// Failed tasks do not fail the run: their codes reach the client through task_ended, and their
// texts go into the error info. A failing result comes from next_task, S_FALSE means that a stop
// left work undone, and Run returns only after each submitted task has ended or been dropped.
HRESULT WorkerPool::Run(const Client& client, std::u16string_view noun) {
    cancelled_ = false;
    tile_relay_->ListenFor(client.tracker);
    const ScopeExit stop_listening([&] { tile_relay_->ListenFor(nullptr); });
    std::vector<TaskOutcome> failures;
    const auto must_stop = [&] {
        if (IsCancelled(client.tracker)) cancelled_ = true;
        // A limit of 0 stops at the first failure and a limit of 2 at the third; a negative one
        // never does. Reaching the limit drops waiting tasks but leaves cancelled_ alone, so
        // running ones finish normally.
        return cancelled_ || (client.failure_limit >= 0 && std::ssize(failures) > client.failure_limit);
    };

    HRESULT supply = S_OK;
    int32_t submitted = 0;
    size_t unfinished = 0;
    // A stop that comes once the last task has ended, with none to follow, finds all the work done. Tasks that run
    // when it comes may end early without saying so.
    bool left_undone = false;
    for (;;) {
        const bool stopping = must_stop();
        if (stopping) {
            const size_t dropped = DropWaitingTasks();
            unfinished -= dropped;
            if (dropped > 0 || supply == S_OK || unfinished > 0) left_undone = true;
        }
        if (!stopping && supply == S_OK && unfinished < worker_count_ * kTasksPerWorker) {
            Task task;
            supply = client.next_task(task);
            // Whatever is not S_OK, the plain end or an error, is final: next_task is not asked
            // again, and the loop goes on only to collect what still runs.
            if (supply != S_OK) continue;
            // A thread is added only when the unfinished tasks outnumber the threads. With four
            // workers allowed, a second task starts a second thread if the first still runs, but
            // reuses the first thread if it has ended.
            if (threads_.size() < std::min(worker_count_, unfinished + 1)) threads_.emplace_back([this] { Work(); });
            Submit({++submitted, std::move(task)});
            ++unfinished;
            continue;
        }
        if (unfinished == 0) break;

        for (const TaskOutcome& outcome : CollectOutcomes()) {
            --unfinished;
            // After a stop E_ABORT is the expected answer and no failure; without one it counts
            // like any other.
            if (FAILED(outcome.code) && !(outcome.code == E_ABORT && cancelled_)) failures.push_back(outcome);
            client.task_ended(outcome);
        }
    }

    ReportFailures(std::move(failures), noun);
    OXAR_RETURN_IF_FAILED(supply);
    return left_undone ? S_FALSE : S_OK;
}

void WorkerPool::Submit(NumberedTask task) {
    const std::scoped_lock lock(mutex_);
    waiting_.push_back(std::move(task));
    task_waiting_.notify_one();
}

// Dropped tasks yield no outcome, so Run has to subtract the returned count from its unfinished
// ones.
size_t WorkerPool::DropWaitingTasks() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(waiting_, {}).size();
}

std::vector<TaskOutcome> WorkerPool::CollectOutcomes() {
    std::unique_lock lock(mutex_);
    task_ended_.wait_for(lock, kTimeBetweenChecks, [this] { return !ended_.empty(); });
    return std::exchange(ended_, {});
}

void WorkerPool::Work() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const ScopeExit leave_apartment(CoUninitialize);
    PreferLargePagesForThreadHeap();
    // Declared after the guard, so that the objects a worker keeps are released before its
    // apartment is left.
    Worker worker{Make<WorkerTracker>(cancelled_, tile_relay_.Get()), {}};

    for (;;) {
        std::unique_lock lock(mutex_);
        task_waiting_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        // Tested before the queue, so a closing pool leaves waiting tasks unrun.
        if (closing_) return;
        NumberedTask task = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();

        TaskOutcome outcome;
        outcome.number = task.number;
        outcome.code = Guarded([&] { return task.perform(worker, outcome); });
        // Error info belongs to the thread, so it has to be fetched here and travel with the
        // outcome.
        outcome.error_text = ErrorText();
        // Frees what the task captured now; otherwise that would happen at the end of the loop
        // body, with the mutex held.
        task.perform = nullptr;

        lock.lock();
        ended_.push_back(std::move(outcome));
        task_ended_.notify_one();
    }
}

}  // namespace oxar::suite

/// The job runner, and the result that jobs hand to it.
#include <algorithm>

#include "framework/unknown.h"
#include "suite/jobs/classes.h"
#include "suite/jobs/packed_object.h"
#include "suite/jobs/worker_pool.h"

namespace oxar::suite {
namespace {

// ExecuteJob takes the value as the number of tiles that the job did.
class ThreadedJobResult final : public Implements<Unknown, IThreadedJobResult> {
public:
    OXAR_CLASS(ThreadedJobResult, CLSID_ThreadedJobResult);
    using Implements::Implements;

    HRESULT GetValue(int32_t* value) override { return CopyOut(value_, value); }
    HRESULT SetValue(int32_t value) override { return Store(value_, value); }

private:
    int32_t value_ = 0;
};

// A job that names only a host or only a service runs as an ordinary one.
bool IsInServerMode(IServerThreadedJob* job) {
    return !Get(job, &IServerThreadedJob::GetHost).IsEmpty() && !Get(job, &IServerThreadedJob::GetService).IsEmpty();
}

HRESULT ExecuteJob(IThreadedJob* job, Worker& worker, TaskOutcome& outcome) {
    job->SetRunnerValue(outcome.number);
    auto served = As<IServerThreadedJob>(job);
    if (!IsInServerMode(served)) served.Reset();
    // A failed connection returns before the guard below exists, so ReleaseServer is called only
    // after a successful connect, and then on each way out.
    if (served) OXAR_RETURN_IF_FAILED(served->ConnectToServer());
    const ScopeExit release_server([&] {
        if (served) served->ReleaseServer();
    });

    const HRESULT result = job->Execute(worker.tracker);
    // Read even when the job failed, so that progress counts the tiles it managed, and before the
    // guard releases the server.
    outcome.tile_count = Get(Get(job, &IThreadedJob::CreateResult), &IThreadedJobResult::GetValue);
    return result;
}

// Runs on the caller's thread. E_FAIL without a job counts as the end of the list, like a null
// job; other failures end the supply as errors.
HRESULT NextTask(IEnumThreadedJobs* jobs, WorkerPool::Task& task) {
    ComPtr<IThreadedJob> job;
    const HRESULT result = jobs->NextJob(job.Put());
    if (FAILED(result) && result != E_FAIL) return result;
    if (!job) return S_FALSE;
    // A job that cannot be saved is shared with the worker as it is. One that can is rebuilt
    // there, so what Execute changes stays in the worker's copy and does not show in the caller's
    // object.
    if (!Supports<IPersistStream>(job)) {
        return Store(task, [job](Worker& worker, TaskOutcome& outcome) { return ExecuteJob(job, worker, outcome); });
    }

    PackedObject packed;
    OXAR_RETURN_IF_FAILED(Pack(job, packed));
    return Store(task, [packed = std::move(packed)](Worker& worker, TaskOutcome& outcome) {
        ComPtr<IThreadedJob> own_job;
        OXAR_RETURN_IF_FAILED(Unpack(packed, own_job));
        return ExecuteJob(own_job, worker, outcome);
    });
}

class ThreadedJobRunner final : public Implements<Unknown, IThreadedJobRunner> {
public:
    OXAR_CLASS(ThreadedJobRunner, CLSID_ThreadedJobRunner);
    using Implements::Implements;

    HRESULT SetTileCount(int32_t count) override { return Store(tile_count_, count); }
    HRESULT SetFailureLimit(int32_t count) override { return Store(failure_limit_, count); }

    HRESULT Run(IEnumThreadedJobs* jobs, int32_t worker_count, IUnknown* tracker) override {
        if (!jobs) return E_INVALIDARG;
        return Guarded([&] { return RunAll(jobs, worker_count, As<ITrackCancel>(tracker)); });
    }

private:
    // The first failure to arrive wins over the pool's own result. Both lambdas are called by the
    // pool's Run on this thread, so the counters need no lock.
    HRESULT RunAll(IEnumThreadedJobs* jobs, int32_t worker_count, ITrackCancel* tracker) const {
        const auto progressor = Get(tracker, &ITrackCancel::GetProgressor).As<IStepProgressor>();
        if (progressor) progressor->SetExpectedCount(tile_count_);
        int64_t tiles_done = 0;
        HRESULT first_failure = S_OK;
        // A job that a stop cut short answers E_ABORT; one that succeeded did all its work, whenever the stop came.
        bool all_handed_out = false;
        // Dropped jobs never reach task_ended, so they stay counted here. If a stop drops one of
        // five jobs, this ends at 1 and the answer is E_ABORT; if the stop finds the last two
        // running and both succeed, it ends at 0 and the answer is S_OK.
        int64_t unended = 0;

        const auto next_task = [&](WorkerPool::Task& task) {
            const HRESULT next = NextTask(jobs, task);
            if (next == S_OK) ++unended;
            if (next == S_FALSE) all_handed_out = true;
            return next;
        };
        const auto task_ended = [&](const TaskOutcome& outcome) {
            --unended;
            if (SUCCEEDED(first_failure) && FAILED(outcome.code)) first_failure = outcome.code;
            // Jobs may report more tiles than were announced: with 100 expected and 90 done, a job
            // of 25 moves the position to 100. The sum is 64 bits wide, so it cannot overflow
            // before the limit applies.
            tiles_done = std::min<int64_t>(tiles_done + outcome.tile_count, tile_count_);
            if (progressor) progressor->SetPosition(static_cast<int32_t>(tiles_done));
        };
        // The pool lives for this statement only, and its threads are joined before the results
        // are judged.
        const HRESULT ended = WorkerPool(worker_count).Run({next_task, task_ended, tracker, failure_limit_}, u"job");
        OXAR_RETURN_IF_FAILED(first_failure);
        if (ended == S_FALSE) return all_handed_out && unended == 0 ? S_OK : E_ABORT;
        return ended;
    }

    int32_t tile_count_ = 0;
    int32_t failure_limit_ = kNoFailureLimit;
};

}  // namespace

ObjectMapEntries JobRunnerClasses() {
    return {Entry<ThreadedJobResult>(), Entry<ThreadedJobRunner>()};
}

}  // namespace oxar::suite

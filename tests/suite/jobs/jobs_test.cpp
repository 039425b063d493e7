/*
 * Tests the threaded job runner and the access to map services. Jobs hands out Job objects, the
 * runner gives each a number and executes it on a worker thread, and the lambda passed as Work
 * decides how it ends. Latches and atomic flags, not delays, bring the threads to the point under
 * test, so a runner that breaks a rule may hang a test instead of failing it.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>

#include "oxar/com/errors.h"
#include "oxar/suite/jobs.h"
#include "oxar/suite/server.h"
#include "support/stopping_tracker.h"

namespace oxar::test {
namespace {

using Work = std::function<HRESULT(int32_t number, ITrackCancel* tracker)>;

/// Its result is its number.
class Job final : public CountedObject<IThreadedJob> {
public:
    // Only a reference is kept, to the function owned by the Jobs that made this job, so that
    // enumerator must outlive its jobs.
    explicit Job(const Work& work) : work_(work) {}

    HRESULT SetRunnerValue(int32_t value) override { return Store(number_, value); }
    HRESULT Execute(ITrackCancel* tracker) override { return work_(number_, tracker); }
    HRESULT Cancel() override { return E_NOTIMPL; }
    HRESULT CreateResult(IThreadedJobResult** result) override {
        const auto made = Create<IThreadedJobResult>(CLSID_ThreadedJobResult);
        made->SetValue(number_);
        return made.CopyTo(result);
    }

private:
    const Work& work_;
    int32_t number_ = 0;
};

class Jobs final : public CountedObject<IEnumThreadedJobs> {
public:
    // The end code is what NextJob returns once the jobs have run out. E_FAIL is the ordinary end
    // and does not fail the run; another error, such as E_PENDING, does.
    Jobs(int count, Work work, HRESULT end = E_FAIL) : left_(count), work_(std::move(work)), end_(end) {}

    HRESULT NextJob(IThreadedJob** job) override {
        // Jobs may only be asked for on the thread that made the enumerator, which here is the one
        // that calls Run.
        EXPECT_EQ(std::this_thread::get_id(), owner_);
        // The count goes below zero if the runner asks again after the end, and the answer stays
        // the end code.
        if (left_-- > 0) return Make<Job>(work_).CopyTo(job);
        if (on_end) on_end();
        return end_;
    }
    /// Runs when the last job has been handed out and the runner asks for another.
    std::function<void()> on_end;
    HRESULT ResetJobs() override { return E_NOTIMPL; }

private:
    const std::thread::id owner_ = std::this_thread::get_id();
    int left_;
    const Work work_;
    const HRESULT end_;
};

class JobRunner : public testing::Test {
protected:
    const ComPtr<IThreadedJobRunner> runner_ = Create<IThreadedJobRunner>(CLSID_ThreadedJobRunner);
};

TEST_F(JobRunner, RunsJobsSideBySideAndShowsTheirResultsAsProgress) {
    // Each job waits until four have arrived, so the run can only finish if all four are executing
    // at once.
    std::latch all_running(4);
    const auto meet = [&](int32_t, ITrackCancel*) {
        all_running.arrive_and_wait();
        // S_FALSE is a success code too, and must not count as a failure.
        return S_FALSE;
    };
    const auto tracker = Make<StoppingTracker>();
    runner_->SetTileCount(12);
    EXPECT_OK(runner_->Run(Make<Jobs>(4, meet), 4, tracker.As<IUnknown>()));
    EXPECT_EQ(tracker->expected, 12);
    // Numbers start at 1, and each job's result is its number, so the progress must add up to 10
    // in whatever order the jobs finish.
    EXPECT_EQ(tracker->position, 1 + 2 + 3 + 4);
}

TEST_F(JobRunner, ReportsEveryFailedJob) {
    const auto work = [](int32_t number, ITrackCancel*) {
        if (number == 2) return ReportError(E_INVALIDARG, u"bad tile");
        // An exception must not escape from the worker thread. It becomes the code 0x8007000E,
        // which is E_OUTOFMEMORY, and stands in the report beside the ordinary failure, while the
        // run returns the code of the first.
        if (number == 19) throw std::bad_alloc();
        return S_OK;
    };
    EXPECT_RESULT(E_INVALIDARG, runner_->Run(Make<Jobs>(20, work), 1, nullptr));
    EXPECT_EQ(ToUtf8(ErrorText()), "job 2: bad tile\njob 19: failed with code 0x8007000E");

    // The only job succeeds here, so the error can come only from the enumerator.
    EXPECT_RESULT(E_PENDING, runner_->Run(Make<Jobs>(1, work, E_PENDING), 1, nullptr));
}

TEST_F(JobRunner, StartsNoMoreJobsPastTheFailureLimit) {
    int started = 0;
    runner_->SetFailureLimit(0);
    EXPECT_RESULT(E_FAIL,
                  runner_->Run(Make<Jobs>(50, [&](int32_t, ITrackCancel*) { return ++started, E_FAIL; }), 1, nullptr));
    // With a limit of 0 the first failure ends the handing out, but one more job may already be on
    // its way to the worker.
    EXPECT_LE(started, 2);
    ErrorText();
}

TEST_F(JobRunner, AStopReachesRunningJobsAndCannotBeClearedByThem) {
    const auto until_stopped = [](int32_t, ITrackCancel* tracker) {
        while (!IsCancelled(tracker)) std::this_thread::yield();
        // The job's own tracker must go on reporting the stop after this call. E_UNEXPECTED would
        // show that a job had cleared it.
        tracker->ClearCancelled();
        return IsCancelled(tracker) ? E_ABORT : E_UNEXPECTED;
    };
    EXPECT_RESULT(E_ABORT, runner_->Run(Make<Jobs>(1000, until_stopped), 2, Make<StoppingTracker>(8).As<IUnknown>()));
    // A stop is not a failure of any job, so it leaves no error text.
    EXPECT_EQ(ErrorText(), u"");
}

// A job that answers S_OK did all its work, though the stop came while it ran: when every job has, the run did too.
TEST_F(JobRunner, AStopWhileTheLastJobEndsItsWorkLeavesTheRunDone) {
    auto tracker = Make<StoppingTracker>();
    std::atomic<bool> all_handed_out = false;
    // The job first waits until the enumerator has run out, so that no job is left unstarted. Then
    // it asks for the stop, waits until the stop shows in its own tracker, and still ends with
    // S_OK.
    const auto finishing = [&](int32_t, ITrackCancel* own) {
        while (!all_handed_out) std::this_thread::yield();
        tracker->SetCancelled();
        while (!IsCancelled(own)) std::this_thread::yield();
        return S_OK;
    };
    const auto jobs = Make<Jobs>(1, finishing);
    jobs->on_end = [&] { all_handed_out = true; };
    EXPECT_OK(runner_->Run(jobs, 1, tracker.As<IUnknown>()));

    // A job that stopped, or one that never began, leaves the run undone.
    const auto stopping = [&](int32_t, ITrackCancel* own) {
        tracker->SetCancelled();
        while (!IsCancelled(own)) std::this_thread::yield();
        return E_ABORT;
    };
    // The lambdas hold this variable by reference, so they stop the new tracker of each run.
    tracker = Make<StoppingTracker>();
    EXPECT_RESULT(E_ABORT, runner_->Run(Make<Jobs>(1, stopping), 1, tracker.As<IUnknown>()));
    tracker = Make<StoppingTracker>();
    // The flag is still true from the first run, so the first job stops the run at once. It ends
    // with S_OK, but others of the 50 never begin, which is enough for E_ABORT.
    EXPECT_RESULT(E_ABORT, runner_->Run(Make<Jobs>(50, finishing), 1, tracker.As<IUnknown>()));
    EXPECT_EQ(ErrorText(), u"");
}

TEST(MapServer, LetsClientsIntoRunningServicesOnly) {
    const auto connection = Create<IServerConnection>(CLSID_ServerConnection);
    EXPECT_RESULT(E_FAIL, connection->Connect(BString(u"elsewhere")));
    // A failed connection hands out no object manager.
    EXPECT_FALSE(Get(connection, &IServerConnection::GetObjectManager));
    ASSERT_OK(connection->Connect(BString(kLocalHost)));

    const BString name(u"roads");
    const BString type(kMapServiceType);
    const auto admin = Get(connection, &IServerConnection::GetObjectAdmin);
    // Asks for the manager and a context anew on each call, so each answer reflects the state of
    // the service at that moment.
    const auto enter = [&] {
        return Get(Get(connection, &IServerConnection::GetObjectManager), &IServerObjectManager::CreateServerContext,
                   name, type);
    };
    EXPECT_FALSE(enter());
    ASSERT_OK(admin->AddService(name, type, BString(u"/caches")));
    ASSERT_OK(admin->StopService(name, type));
    EXPECT_FALSE(enter());
    ASSERT_OK(admin->StartService(name, type));

    const auto context = enter();
    const auto settings = Get(context, &IServerContext::GetServerObject).As<IServiceCacheSettings>();
    EXPECT_EQ(Get(settings, &IServiceCacheSettings::GetCacheDirectory), u"/caches");
    // None of these texts describes an object, so rebuilding must answer null.
    for (const WCHAR* text : {u"", u"0", u"0G", u"00FF"}) {
        EXPECT_FALSE(Get(context, &IServerContext::RebuildObject, BString(text)));
    }
}

}  // namespace
}  // namespace oxar::test

#include "host/progress.h"

#include <semaphore.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "oxar/carto/tile_cache.h"
#include "oxar/com/interface_list.h"
#include "oxar/com/properties.h"
#include "oxar/com/text.h"

namespace oxar::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTimeBetweenUpdates = std::chrono::milliseconds(100);
constexpr const char* kClearLine = "\r\033[K";

/// How long an operation has to stop by itself after a signal to stop.
constexpr auto kTimeToStop = std::chrono::milliseconds(600);
constexpr int kSignalExitBase = 128;
constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

/// The signal that asked to stop; 0 until one did.
std::atomic<int> stop_signal = 0;
static_assert(std::atomic<int>::is_always_lock_free);
sem_t interrupt_caught;

std::mutex drafts_mutex;
std::vector<const Draft*> drafts;
std::mutex placing_mutex;

/// Also the drafts that the writer of a draft keeps beside it until it is whole, whose names go on after a dot.
void RemoveDraft(const std::filesystem::path& draft) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::remove_all(draft, ignored);
    const std::string lead = draft.filename().string() + '.';
    const fs::path folder = draft.has_parent_path() ? draft.parent_path() : fs::path(".");
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().filename().string().starts_with(lead)) fs::remove_all(entry->path(), ignored);
    }
}

/// Waits for a signal to stop, gives the operation its time, and ends the program when it is still running.
void EndWhenSlowToStop() {
    while (sem_wait(&interrupt_caught) != 0) {
    }
    std::this_thread::sleep_for(kTimeToStop);
    // Outputs that are being put in place are let finish; the program ends before it goes on.
    placing_mutex.lock();
    {
        const std::scoped_lock lock(drafts_mutex);
        for (const Draft* draft : drafts) RemoveDraft(draft->Path());
    }
    _exit(InterruptedExitCode());
}

void CatchStop(int signal) {
    int none = 0;
    if (!stop_signal.compare_exchange_strong(none, signal)) {
        // Asked again: the default ends the program at once.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    sem_post(&interrupt_caught);
}

class ProgressLine final : public CountedObject<IStepProgressor, Inherited<IProgressor>, ITileBuildProgress> {
public:
    /// One that counts tiles leaves the terminal to the build's own line.
    explicit ProgressLine(std::shared_ptr<TileCounts> tiles)
        : on_terminal_(!tiles && isatty(STDERR_FILENO)),
          tiles_(tiles ? std::move(tiles) : std::make_shared<TileCounts>()) {}
    ~ProgressLine() override {
        if (shown_) std::cerr << kClearLine;
    }

    HRESULT SetMessage(BSTR message) override { return Update(message_, ToUtf8(View(message))); }
    HRESULT DeclareCountUnknown() override { return Update(expected_, 0); }
    HRESULT SetExpectedCount(int32_t count) override { return Update(expected_, count); }
    HRESULT SetPosition(int32_t position) override { return Update(position_, position); }

    HRESULT GetPosition(int32_t* position) override {
        const std::scoped_lock lock(mutex_);
        return CopyOut(position_, position);
    }

    HRESULT TilesDone(int32_t visited, int32_t drawn, int32_t redrawn) override {
        tiles_->visited += visited;
        tiles_->drawn += drawn;
        tiles_->redrawn += redrawn;
        return S_OK;
    }

private:
    template <class T>
    HRESULT Update(T& member, T value) {
        const std::scoped_lock lock(mutex_);
        member = std::move(value);
        if (!on_terminal_ || Clock::now() - last_update_ < kTimeBetweenUpdates) return S_OK;
        last_update_ = Clock::now();
        shown_ = true;
        std::string line = kClearLine + message_;
        if (expected_ > 0) line += ' ' + std::to_string(position_) + " of " + std::to_string(expected_);
        std::cerr << line;
        return S_OK;
    }

    const bool on_terminal_;
    const std::shared_ptr<TileCounts> tiles_;
    std::mutex mutex_;
    Clock::time_point last_update_ = Clock::now();
    bool shown_ = false;
    std::string message_;
    int32_t expected_ = 0;
    int32_t position_ = 0;
};

class TerminalTracker final : public CountedObject<ITrackCancel, ITrackerProgress> {
public:
    explicit TerminalTracker(std::shared_ptr<TileCounts> tiles) : line_(Make<ProgressLine>(std::move(tiles))) {}

    HRESULT SetCancelled() override { return Store(cancelled_, true); }
    HRESULT ClearCancelled() override { return Store(cancelled_, false); }

    HRESULT CheckContinue(VARIANT_BOOL* go_on) override {
        OXAR_RETURN_IF_FAILED(CopyOut(!cancelled_ && !WasInterrupted(), go_on));
        return *go_on ? S_OK : S_FALSE;
    }

    HRESULT GetProgressor(IProgressor** progressor) override { return line_.CopyTo(progressor); }
    HRESULT SetProgressMessage(BSTR message) override { return line_->SetMessage(message); }

    // A terminal has no clicks, keys or status bar, and its one progressor is fixed.
    HRESULT SetProgressor(IProgressor*) override { return E_NOTIMPL; }
    HRESULT GetStopsOnClick(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStopsOnClick(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetStopsOnKey(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStopsOnKey(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT SetStatusBar(IStatusBar*) override { return E_NOTIMPL; }
    HRESULT GetStatusBar(IStatusBar** status_bar) override { return CopyOut(nullptr, status_bar); }

private:
    std::atomic<bool> cancelled_ = false;
    ComPtr<ProgressLine> line_;
};

}  // namespace

void CatchInterrupts() {
    sem_init(&interrupt_caught, 0, 0);
    std::thread(EndWhenSlowToStop).detach();
    struct sigaction action {};
    action.sa_handler = CatchStop;
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : kStopSignals) {
        struct sigaction former {};
        sigaction(signal, nullptr, &former);
        if (signal == SIGHUP && former.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

bool WasInterrupted() {
    return stop_signal != 0;
}

int InterruptedExitCode() {
    return kSignalExitBase + stop_signal;
}

PlacingOutputs::PlacingOutputs() {
    placing_mutex.lock();
}

PlacingOutputs::~PlacingOutputs() {
    placing_mutex.unlock();
}

Draft::Draft(std::filesystem::path path) : path_(std::move(path)) {
    const std::scoped_lock lock(drafts_mutex);
    drafts.push_back(this);
}

Draft::~Draft() {
    const std::scoped_lock lock(drafts_mutex);
    std::erase(drafts, this);
}

ComPtr<ITrackCancel> MakeTracker(std::shared_ptr<TileCounts> tiles) {
    return Make<TerminalTracker>(std::move(tiles));
}

}  // namespace oxar::host

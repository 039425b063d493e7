#include "host/interrupts.h"

#include <semaphore.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

#include "host/drafts.h"
#include "platform/os/files.h"

namespace oxar::host {
namespace {

/// How long an operation has to stop by itself after a signal to stop.
constexpr auto kTimeToStop = std::chrono::milliseconds(600);
constexpr int kSignalExitBase = 128;
constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

/// The signal that asked to stop; 0 until one did.
std::atomic<int> stop_signal = 0;
static_assert(std::atomic<int>::is_always_lock_free);
sem_t interrupt_caught;

std::mutex placing_mutex;
/// Set under `placing_mutex`, once the work is done.
std::atomic<bool> work_done = false;

std::mutex last_words_mutex;
std::function<std::string()> last_words;  ///< Empty when there is nothing to say.

void SayLastWords() {
    const std::scoped_lock lock(last_words_mutex);
    if (!last_words) return;
    // On a terminal, in place of a line of progress that may still show.
    const std::string line =
        std::string(isatty(STDERR_FILENO) ? "\r\033[K" : "") + "oxarmap: " + std::exchange(last_words, {})() + '\n';
    static_cast<void>(write(STDERR_FILENO, line.data(), line.size()));
}

/// Waits for a signal to stop, gives the operation its time unless a second signal comes first, and ends the program
/// when it is still running.
void EndWhenSlowToStop() {
    while (sem_wait(&interrupt_caught) != 0) {
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const auto nanoseconds = std::chrono::nanoseconds(kTimeToStop).count() + deadline.tv_nsec;
    constexpr long kPerSecond = 1'000'000'000;
    deadline.tv_sec += static_cast<time_t>(nanoseconds / kPerSecond);
    deadline.tv_nsec = static_cast<long>(nanoseconds % kPerSecond);
    while (sem_clockwait(&interrupt_caught, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {
    }
    // Outputs that are being put in place are let finish; the program ends before it goes on. What the operation's
    // threads have not cleaned up yet goes too.
    placing_mutex.lock();
    if (work_done) {
        placing_mutex.unlock();
        return;
    }
    RemoveLiveDrafts();
    DeleteDraftsAndLocksForEnd();
    SayLastWords();
    _exit(InterruptedExitCode());
}

/// A second signal, as `timeout` sends one to the program and another to its group, ends the program at once, but
/// never before its drafts are gone.
void CatchStop(int signal) {
    if (work_done) return;
    int none = 0;
    stop_signal.compare_exchange_strong(none, signal);
    sem_post(&interrupt_caught);
}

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

void WorkIsDone() {
    // Once the program has begun to end for a stop, it ends so.
    const std::scoped_lock lock(placing_mutex);
    work_done = true;
}

bool WasInterrupted() {
    return stop_signal != 0 && !work_done;
}

int InterruptedExitCode() {
    return kSignalExitBase + stop_signal;
}

PlacingOutputs::PlacingOutputs() {
    placing_mutex.lock();
}

void PlacingOutputs::Placed() {
    work_done = true;
}

PlacingOutputs::~PlacingOutputs() {
    placing_mutex.unlock();
}

LastWordsOnStop::LastWordsOnStop(std::function<std::string()> tell) {
    const std::scoped_lock lock(last_words_mutex);
    last_words = std::move(tell);
}

LastWordsOnStop::~LastWordsOnStop() {
    if (WasInterrupted()) SayLastWords();
    Dismiss();
}

void LastWordsOnStop::Dismiss() {
    const std::scoped_lock lock(last_words_mutex);
    last_words = nullptr;
}

}  // namespace oxar::host

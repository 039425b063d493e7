/*
 * Turns counts and elapsed time into progress text, and repaints that text on standard error from
 * a background thread. The constructor starts the thread only on a terminal; it then polls the
 * caller's counter until the destructor raises a flag, wakes it and joins it. The formatters share
 * no state with it.
 */
#include "host/build_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "host/numbers.h"

namespace oxar::host {
namespace {

constexpr auto kTimeBetweenUpdates = std::chrono::milliseconds(250);
// Returns to the first column and erases to the line's end, so a shorter text leaves no remnant of
// a longer one.
constexpr const char* kClearLine = "\r\033[K";

std::string Duration(double seconds) {
    // The upper bound keeps the cast within range. Rounding up shows 0.2 seconds as 0:01; 3725
    // gives 1:02:05.
    const auto whole = static_cast<int64_t>(std::ceil(std::clamp(seconds, 0.0, 1e9)));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                      static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                      static_cast<long long>(whole % 60));
    }
    return text;
}

}  // namespace

std::string FormatBuildProgress(int64_t done, int64_t total, double seconds) {
    total = std::max<int64_t>(total, 0);
    // Tiles on the border of two jobs' areas may be visited by both.
    done = std::clamp<int64_t>(done, 0, total);
    std::string line = Grouped(done) + " of " + Grouped(total) + " tiles";

    // Rounded down, so that 100 % means all.
    const double percent =
        total > 0 ? std::floor(1000.0 * static_cast<double>(done) / static_cast<double>(total)) / 10 : 100.0;
    char text[32];
    std::snprintf(text, sizeof text, ", %.1f %%", percent);
    line += text;

    // Both must be positive, or the divisions below could be by zero. With 1234 of 5461 done in 4
    // seconds, the rate is 308.5, shown as 309, and 4227 / 308.5 = 13.7 gives 0:14.
    if (done > 0 && seconds > 0) {
        const double rate = static_cast<double>(done) / seconds;
        if (rate < 10) {
            std::snprintf(text, sizeof text, ", %.1f tiles/s", rate);
            line += text;
        } else {
            line += ", " + Grouped(std::llround(rate)) + " tiles/s";
        }
        line += ", " + Duration(static_cast<double>(total - done) / rate) + " left";
    }
    return line;
}

std::string FormatBuildStart(int64_t most, int32_t first_level, int32_t last_level) {
    const std::string levels = first_level == last_level
                                   ? "level " + std::to_string(first_level)
                                   : "levels " + std::to_string(first_level) + '-' + std::to_string(last_level);
    return "tiles to visit: at most " + Grouped(std::max<int64_t>(most, 0)) + " at " + levels;
}

BuildProgressLine::BuildProgressLine(int64_t total, std::function<int64_t()> done)
    : total_(total), done_(std::move(done)) {
    if (isatty(STDERR_FILENO)) painter_ = std::thread([this] { Show(); });
}

BuildProgressLine::~BuildProgressLine() {
    if (!painter_.joinable()) return;
    {
        // Show() releases the mutex only while waiting, so the flag cannot change between its
        // check and its sleep, which would lose the wake-up.
        const std::scoped_lock lock(mutex_);
        stop_ = true;
    }
    stopping_.notify_all();
    painter_.join();
}

void BuildProgressLine::Show() {
    std::unique_lock lock(mutex_);
    // Paints before the first wait, so even a very short build shows a line. done_ runs on this
    // thread, alongside the work it counts.
    do {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        std::cerr << kClearLine << FormatBuildProgress(done_(), total_, elapsed.count()) << std::flush;
    } while (!stopping_.wait_for(lock, kTimeBetweenUpdates, [this] { return stop_; }));
    std::cerr << kClearLine << std::flush;
}

}  // namespace oxar::host

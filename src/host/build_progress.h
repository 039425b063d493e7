/// The one line that a cache build keeps on the terminal, whatever the number of jobs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace oxar::host {

/// "1,234 of 5,461 tiles, 22.5 %, 310 tiles/s, 0:14 left". The rate and the time left appear once a tile is done.
std::string FormatBuildProgress(int64_t done, int64_t total, double seconds);

/// "tiles to visit: at most 341 at levels 0-4", which a build says before it starts.
std::string FormatBuildStart(int64_t most, int32_t first_level, int32_t last_level);

/// While it lives, and only when standard error is a terminal, shows how many of `total` tiles `done` counts, at
/// least twice a second, on one line that goes away with it.
class BuildProgressLine {
public:
    BuildProgressLine(int64_t total, std::function<int64_t()> done);
    BuildProgressLine(const BuildProgressLine&) = delete;
    BuildProgressLine& operator=(const BuildProgressLine&) = delete;
    ~BuildProgressLine();

private:
    void Show();

    const int64_t total_;
    const std::function<int64_t()> done_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stop_ = false;
    std::thread painter_;
};

}  // namespace oxar::host

/*
 * Gathers lines of timings in memory and appends them to a file on request. StartMeasurement notes
 * a time under a number, Log turns it into elapsed milliseconds, and Flush writes. Numbers and
 * lines belong to the calling thread, so all three calls for one measurement must come from the
 * same thread, and a thread must flush before it ends or its lines are lost.
 */
#include "platform/quire/performance_logger.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

namespace oxar::DakLogger {
namespace {

using Clock = std::chrono::steady_clock;

/// Each thread keeps its own lines, so that one drawing's stay together in the file.
struct ThreadLog {
    int32_t next_measurement = 0;
    std::map<int32_t, Clock::time_point> running;
    std::string lines;
};

thread_local ThreadLog thread_log;

const char* LogFile() {
    const char* path = std::getenv("OXAR_PERFORMANCE_LOG");
    // An empty value counts as unset.
    return path && *path ? path : nullptr;
}

}  // namespace

int32_t PerformanceLogger::StartMeasurement() {
    if (!LogFile()) return kNoMeasurement;
    thread_log.running[thread_log.next_measurement] = Clock::now();
    return thread_log.next_measurement++;
}

void PerformanceLogger::Log(int32_t measurement, const char* scope, const char* thread, const char* step,
                            const char* event, bool enabled) {
    // A disabled call leaves the stopwatch running, so a later call with the same number can still
    // end it.
    if (!enabled || !LogFile()) return;
    for (const char* column : {scope, thread, step, event}) thread_log.lines.append(column ? column : "") += '\t';
    // Taking the start out means that a number gives a time once. For kNoMeasurement nothing is
    // found, and the last column stays empty.
    if (const auto start = thread_log.running.extract(measurement)) {
        thread_log.lines +=
            std::to_string(std::chrono::duration<double, std::milli>(Clock::now() - start.mapped()).count());
    }
    thread_log.lines += '\n';
}

void PerformanceLogger::Flush() {
    const char* path = LogFile();
    if (!path) return;
    static std::mutex file_mutex;
    // Threads share the file, so one writes all its lines before the next begins.
    const std::lock_guard lock(file_mutex);
    std::ofstream(path, std::ios::app) << thread_log.lines;
    thread_log.lines.clear();
}

}  // namespace oxar::DakLogger

// Timings of the drawing, for whoever sets OXAR_PERFORMANCE_LOG to the name of a file.
#pragma once

#include "oxar/com/types.h"

namespace oxar::DakLogger {

/// The process's log. Without the environment variable every call does nothing.
class PerformanceLogger {
public:
    static constexpr int32_t kNoMeasurement = -1;

    /// Starts a stopwatch and gives its number.
    static int32_t StartMeasurement();

    /// Adds a tab-separated line; with a measurement's number, the line ends in the milliseconds it took.
    /// `event` may be null.
    static void Log(int32_t measurement, const char* scope, const char* thread, const char* step, const char* event,
                    bool enabled = true);

    /// Appends the lines logged so far to the file.
    static void Flush();
};

}  // namespace oxar::DakLogger

/// Work on many shapes at once.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "oxar/com/types.h"

namespace oxar::carto {

/// Below this many shapes for each, more threads cost more than they save.
inline constexpr size_t kShapesPerThread = 32;
inline constexpr unsigned kMostThreads = 8;

/// Runs `work` once for each number below `count`, on this thread and on others when there are many, and `done` on
/// this thread once for each that has ended. A failure of `done` stops the rest and is the answer. Each `work` must
/// touch only what belongs to its number. A thread is worth its cost for `per_thread` numbers, and at most
/// `most_threads` work at once.
template <class Work, class Done>
HRESULT ForEachNumber(size_t count, const Work& work, const Done& done, size_t per_thread = kShapesPerThread,
                      size_t most_threads = kMostThreads) {
    const size_t threads =
        std::min<size_t>({count / std::max<size_t>(per_thread, 1), most_threads, std::thread::hardware_concurrency()});
    if (threads < 2) {
        for (size_t i = 0; i < count; ++i) {
            work(i);
            OXAR_RETURN_IF_FAILED(done());
        }
        return S_OK;
    }
    std::atomic<size_t> next = 0;
    std::atomic<size_t> ended = 0;
    std::atomic<bool> stop = false;
    std::exception_ptr failure;
    std::atomic_flag failed;
    // Takes the next number, and answers false when there is none or the run stops.
    const auto work_next = [&] {
        const size_t i = stop ? count : next++;
        if (i >= count) return false;
        try {
            work(i);
        } catch (...) {
            if (!failed.test_and_set()) failure = std::current_exception();
            stop = true;
        }
        ++ended;
        return true;
    };
    HRESULT result = S_OK;
    size_t reported = 0;
    {
        std::vector<std::jthread> others;
        for (size_t i = 1; i < threads; ++i)
            others.emplace_back([&] {
                while (work_next()) continue;
            });
        // This thread works too, and tells of what has ended after each of its own.
        while (SUCCEEDED(result) && work_next()) {
            for (const size_t now = ended; SUCCEEDED(result) && reported < now; ++reported) result = done();
        }
        if (FAILED(result)) stop = true;
    }
    if (failure) std::rethrow_exception(failure);
    for (; SUCCEEDED(result) && reported < count; ++reported) result = done();
    return result;
}

}  // namespace oxar::carto

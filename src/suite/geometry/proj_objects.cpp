/*
 * Keeps one PROJ context and a bounded cache of operations for each thread, and runs operations
 * over points in place. OwnProj ties each object to the context of the calling thread, so objects
 * should be made with ProjContext() on that same thread.
 */
#include "suite/geometry/proj_objects.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "suite/geometry/per_thread.h"

namespace oxar::suite {
namespace {

/// A buffer run can make a projection for every shape, so the cache is bounded.
constexpr size_t kMostCachedOperations = 64;

PJ_CONTEXT* NewContext() {
    // SQLite accepts this setting only before it is initialized, so it comes ahead of the context.
    StartSqlite();
    return proj_context_create();
}

struct ThreadState {
    ThreadState() {
        // Silences PROJ's log; callers learn of failure from null objects and infinite
        // coordinates.
        proj_log_func(context.get(), nullptr, [](void*, int, const char*) {});
    }

    std::shared_ptr<PJ_CONTEXT> context{NewContext(), proj_context_destroy};
    std::unordered_map<std::string, ProjPtr> operations;
};

}  // namespace

void StartSqlite() {
    // Refused, and harmless, once SQLite has started.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    static_cast<void>(configured);
}

PJ_CONTEXT* ProjContext() {
    return PerThread<ThreadState>().context.get();
}

ProjPtr OwnProj(PJ* result) {
    if (!result) return nullptr;
    // The deleter holds a share of the context, which therefore outlives the object even when the
    // thread's state goes first.
    return {result, [context = PerThread<ThreadState>().context](PJ* object) { proj_destroy(object); }};
}

ProjPtr CachedOperation(const std::string& key, const std::function<ProjPtr()>& make) {
    auto& operations = PerThread<ThreadState>().operations;
    if (const auto found = operations.find(key); found != operations.end()) return found->second;
    // Emptying the cache drops only its own shares; operations still held elsewhere live on.
    if (operations.size() >= kMostCachedOperations) operations.clear();
    // A null result is kept too, so a failed key is not tried again until the cache is emptied.
    return operations.emplace(key, make()).first->second;
}

ProjPtr LongitudeFirst(const ProjPtr& operation) {
    return operation ? OwnProj(proj_normalize_for_visualization(ProjContext(), operation.get())) : nullptr;
}

void RunOperation(PJ* operation, PJ_DIRECTION direction, std::span<WKSPoint> points) {
    if (!operation) {
        std::fill(points.begin(), points.end(), WKSPoint{HUGE_VAL, HUGE_VAL});
    } else if (!points.empty()) {
        constexpr size_t kStride = sizeof(WKSPoint);
        proj_trans_generic(operation, direction, &points[0].X, kStride, points.size(), &points[0].Y, kStride,
                           points.size(), nullptr, 0, 0, nullptr, 0, 0);
    }
}

}  // namespace oxar::suite

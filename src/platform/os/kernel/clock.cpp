/*
 * Tells time and sleeps by the steady clock, unless a replacement is set, which then takes both
 * calls.
 */
#include "platform/os/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<oxar::Clock*> replacement = nullptr;

}  // namespace

oxar::Clock* oxar::ReplaceClock(Clock* clock) {
    return replacement.exchange(clock);
}

DWORD GetTickCount() {
    if (oxar::Clock* clock = replacement) return clock->Ticks();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps to 0 after 2^32 milliseconds, about 49.7 days, so compare ticks by unsigned
    // difference.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(DWORD milliseconds) {
    if (oxar::Clock* clock = replacement) return clock->Wait(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

/// The stopwatches of the drawing log.
#pragma once

#include <map>
#include <optional>

#include "framework/unknown.h"
#include "oxar/suite/output.h"
#include "platform/os/clock.h"

namespace oxar::suite {

/// All stopwatches read one clock, which stands still during a pause.
class LogSettings final : public Implements<Unknown, ILogSettings, IDrawTimer> {
public:
    OXAR_CLASS(LogSettings, CLSID_LogSettings);
    using Implements::Implements;

    HRESULT StartTiming(int32_t* handle) override {
        // The search for a free handle starts from the cleared value and takes the first gap, so
        // the handle of an ended stopwatch is used again.
        OXAR_CLEAR_OUT(handle);
        while (starts_.contains(*handle)) ++*handle;
        starts_[*handle] = Now();
        return S_OK;
    }

    HRESULT EndTiming(int32_t handle, double* seconds) override {
        OXAR_CLEAR_OUT(seconds);
        // Extracting ends the stopwatch, so a second call with the same handle fails.
        const auto start = starts_.extract(handle);
        return start ? CopyOut((Now() - start.mapped()) / kTicksPerSecond, seconds) : E_INVALIDARG;
    }

    HRESULT Pause() override { return Store(paused_at_, Now()); }

    HRESULT Resume() override {
        // The pause began at a time that already leaves out earlier pauses, so this difference is
        // the new total and is not added. Paused at 1000 and resumed at tick 1500, it is 500, and
        // the clock goes on from 1000.
        if (paused_at_) skipped_ = GetTickCount() - *paused_at_;
        return Store(paused_at_, std::nullopt);
    }

private:
    static constexpr double kTicksPerSecond = 1000;

    DWORD Now() const { return paused_at_.value_or(GetTickCount() - skipped_); }

    std::map<int32_t, DWORD> starts_;
    std::optional<DWORD> paused_at_;
    DWORD skipped_ = 0;
};

}  // namespace oxar::suite

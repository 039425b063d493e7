/*
 * Builds a cancel tracker that owns one progressor and hands it to whoever asks. Messages, counts
 * and positions pass through one template, which stores the value under a mutex and redraws the
 * line on standard error at most every 100 ms. Tile counts take another path: they are added to
 * atomics shared with the caller and are not drawn here. Work learns that it must stop by polling
 * CheckContinue, which joins the tracker's own flag with that of the interrupts.
 */
#include "host/progress.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <mutex>

#include "host/interrupts.h"
#include "host/numbers.h"
#include "oxar/carto/tile_cache.h"
#include "oxar/com/interface_list.h"
#include "oxar/com/properties.h"
#include "oxar/com/text.h"

namespace oxar::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTimeBetweenUpdates = std::chrono::milliseconds(100);
// Back to the start of the line, then erase to its end, so that a short line leaves no tail of a
// longer one.
constexpr const char* kClearLine = "\r\033[K";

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

    HRESULT TilesDone(int32_t visited, int32_t drawn, int32_t redrawn, int32_t removed) override {
        // These run without the mutex, as each total is atomic by itself; a reader may see visited
        // raised before drawn.
        tiles_->visited += visited;
        tiles_->drawn += drawn;
        tiles_->redrawn += redrawn;
        tiles_->removed += removed;
        return S_OK;
    }

private:
    // The value is stored even when nothing is drawn, so the next redraw shows the latest message,
    // count and position together.
    template <class T>
    HRESULT Update(T& member, T value) {
        const std::scoped_lock lock(mutex_);
        member = std::move(value);
        if (!on_terminal_ || Clock::now() - last_update_ < kTimeBetweenUpdates) return S_OK;
        last_update_ = Clock::now();
        shown_ = true;
        std::string line = kClearLine + message_;
        if (expected_ > 0) line += ' ' + Grouped(position_) + " of " + Grouped(expected_);
        std::cerr << line;
        return S_OK;
    }

    const bool on_terminal_;
    const std::shared_ptr<TileCounts> tiles_;
    std::mutex mutex_;
    // Counted from creation, so work that ends within 100 ms leaves the terminal untouched.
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

    // ClearCancelled takes back only the tracker's own flag; while WasInterrupted() holds, the
    // answer stays S_FALSE.
    HRESULT CheckContinue(VARIANT_BOOL* go_on) override {
        // The early return keeps the next line from reading go_on after a failed write.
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

ComPtr<ITrackCancel> MakeTracker(std::shared_ptr<TileCounts> tiles) {
    return Make<TerminalTracker>(std::move(tiles));
}

}  // namespace oxar::host

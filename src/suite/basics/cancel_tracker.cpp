/// The trackers that drawing uses when its caller brings none.
#include "oxar/suite/cancel.h"
#include "platform/os/clock.h"
#include "platform/os/windows.h"
#include "suite/basics/classes.h"

namespace oxar::suite {
namespace {

/// Also stops at the Escape key or at a click, where it is set to. It leaves all messages in the queue, so nothing
/// re-enters a draw through it.
class DisplayCancelTracker : public Implements<Unknown, IQuickDrawTracker, Inherited<ITrackCancel>, ITrackerProgress> {
public:
    OXAR_CLASS(DisplayCancelTracker, CLSID_DisplayCancelTracker);
    using Implements::Implements;

    HRESULT SetProgressor(IProgressor* progressor) override { return Store(progressor_, progressor); }
    HRESULT GetProgressor(IProgressor** progressor) override { return progressor_.CopyTo(progressor); }
    HRESULT SetCancelled() override { return Store(cancelled_, true); }
    HRESULT ClearCancelled() override { return Store(cancelled_, false); }

    // Input is looked at only when the interval has passed, but the cancelled flag is reported at
    // each call. Once set, the flag stays until ClearCancelled, so a single Escape stops all later
    // checks too.
    HRESULT CheckContinue(VARIANT_BOOL* go_on) override {
        if (!go_on) return E_POINTER;
        if (IsTimeToLook() && UserInterrupts()) cancelled_ = true;
        *go_on = ToVariantBool(!cancelled_);
        // S_FALSE is a success code, so a caller that tests only for failure must read go_on to
        // notice the cancellation.
        return *go_on ? S_OK : S_FALSE;
    }

    HRESULT GetStopsOnClick(VARIANT_BOOL* stops) override { return CopyOut(stops_on_click_, stops); }
    HRESULT SetStopsOnClick(VARIANT_BOOL stops) override { return Store(stops_on_click_, stops); }
    HRESULT GetStopsOnKey(VARIANT_BOOL* stops) override { return CopyOut(stops_on_key_, stops); }
    HRESULT SetStopsOnKey(VARIANT_BOOL stops) override { return Store(stops_on_key_, stops); }

    HRESULT SetQuickDrawInterval(int32_t interval) override {
        // A negative interval restores the usual 100 milliseconds. Zero is kept and makes each
        // CheckContinue look at the input.
        return Store(look_interval_, interval < 0 ? kUsualLookInterval : static_cast<DWORD>(interval));
    }
    HRESULT SetQuickDrawMode(int32_t mode) override { return Store(navigating_, mode != 0); }

    HRESULT SetStatusBar(IStatusBar* status_bar) override { return Store(status_bar_, status_bar); }
    HRESULT GetStatusBar(IStatusBar** status_bar) override { return status_bar_.CopyTo(status_bar); }

    HRESULT SetProgressMessage(BSTR message) override {
        // The message goes to both displays where they are set, but only the status bar's result
        // is returned. With no status bar the call succeeds.
        if (progressor_) progressor_->SetMessage(message);
        return status_bar_ ? status_bar_->SetPaneMessage(0, message) : S_OK;
    }

private:
    static constexpr DWORD kUsualLookInterval = 100;  // milliseconds

    bool IsTimeToLook() {
        const DWORD now = GetTickCount();
        // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 milliseconds, not a huge or negative span.
        if (now - last_look_ < look_interval_) return false;
        // The time is noted only when a look is due. Noting it at each call would let frequent
        // callers push the next look off for ever.
        last_look_ = now;
        return true;
    }

    /// While the user navigates, clicks are part of that.
    bool UserInterrupts() const {
        // With a null window, PeekMessageW sees only the calling thread's messages, so
        // CheckContinue has to run on the thread that receives the input.
        MSG message{};
        const auto waiting = [&](UINT kind) { return PeekMessageW(&message, nullptr, kind, kind, PM_NOREMOVE); };
        return (stops_on_key_ && waiting(WM_KEYDOWN) && message.wParam == VK_ESCAPE) ||
               (stops_on_click_ && !navigating_ && waiting(WM_LBUTTONDOWN));
    }

    // Atomic so that another thread can call SetCancelled during a draw. The other members are
    // plain and have no such protection.
    std::atomic<bool> cancelled_ = false;
    VARIANT_BOOL stops_on_click_ = VARIANT_FALSE;
    VARIANT_BOOL stops_on_key_ = VARIANT_TRUE;
    bool navigating_ = false;
    DWORD look_interval_ = kUsualLookInterval;
    DWORD last_look_ = 0;
    ComPtr<IProgressor> progressor_;
    ComPtr<IStatusBar> status_bar_;
};

/// Half a metafile is of no use, so keys do not interrupt it.
class MetafileCancelTracker final : public DisplayCancelTracker {
public:
    OXAR_CLASS(MetafileCancelTracker, CLSID_MetafileCancelTracker);

    // This changes only the starting value; a later SetStopsOnKey can turn keys on again. Clicks
    // are off by default in the base class.
    explicit MetafileCancelTracker(IUnknown* outer) : DisplayCancelTracker(outer) { SetStopsOnKey(VARIANT_FALSE); }
};

}  // namespace

ObjectMapEntries CancelTrackerClasses() {
    return {Entry<DisplayCancelTracker>(), Entry<MetafileCancelTracker>()};
}

}  // namespace oxar::suite

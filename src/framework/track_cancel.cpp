/*
 * Keeps the cancel flag in a separate object shared through `CancelTrackerSupport`, and reads it
 * only after the waiting messages have been handled, so that a click among them counts at once.
 */
#include "framework/track_cancel.h"

#include "framework/simple_unknown.h"
#include "platform/os/windows.h"

namespace oxar {
namespace Qor {
namespace {

class QorSimpleCancelTracker final : public SimpleUnknown<ICancelTracker, QorFTMarshaller, ICancelTrackerFTM> {
public:
    OXAR_CLASS_NAME(QorSimpleCancelTracker);

    HRESULT QueryCancelled(VARIANT_BOOL* cancelled) override {
        // Read once, so that the value handed out and the result agree even if another thread
        // changes the flag.
        const bool state = cancelled_;
        if (cancelled) *cancelled = ToVariantBool(state);
        return state ? S_OK : S_FALSE;
    }
    HRESULT SetCancelled() override { return Store(cancelled_, true); }
    HRESULT ClearCancelled() override { return Store(cancelled_, false); }

private:
    std::atomic<bool> cancelled_ = false;
};

}  // namespace
}  // namespace Qor

TrackCancel::TrackCancel(IUnknown* outer) : Implements(outer), flag_(Make<Qor::QorSimpleCancelTracker>()) {
    CancelTrackerSupport::putref_CancelTracker(flag_);
}

HRESULT TrackCancel::PumpMessagesAndCheck(VARIANT_BOOL* go_on) {
    if (!go_on) return E_POINTER;
    for (MSG message{}; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    *go_on = ToVariantBool(flag_->QueryCancelled(nullptr) != S_OK);
    // The results run opposite ways: S_OK means cancelled from `QueryCancelled`, but go on from
    // here.
    return *go_on ? S_OK : S_FALSE;
}

}  // namespace oxar

#include "mapview/tracker_scopes.h"

namespace oxar::carto {

namespace {

constexpr int32_t kPanningMode = -1;
constexpr int32_t kNormalMode = 0;
constexpr int32_t kZoomingInterval = 15;
constexpr int32_t kNormalInterval = -1;

}  // namespace

QuickDrawScope::QuickDrawScope(IScreenDisplay* screen, ITrackCancel* tracker)
    : control_(As<IQuickDrawControl>(screen)), quick_tracker_(As<IQuickDrawTracker>(tracker)) {
    const auto navigation = As<IQuickDraw>(screen);
    const bool panning = Get(navigation, &IQuickDraw::GetPanning);
    const bool zooming = Get(navigation, &IQuickDraw::GetZooming);
    if (control_) control_->SetQuickDrawing(ToVariantBool(panning || zooming));
    quick_ = Get(navigation, &IQuickDraw::GetQuickDrawing);
    if (!quick_ || !quick_tracker_) return;

    if (panning) {
        quick_tracker_->SetQuickDrawMode(kPanningMode);
    } else if (zooming) {
        quick_tracker_->SetQuickDrawInterval(kZoomingInterval);
    }
}

QuickDrawScope::~QuickDrawScope() {
    if (control_) control_->SetQuickDrawing(VARIANT_FALSE);
    if (quick_tracker_) {
        quick_tracker_->SetQuickDrawMode(kNormalMode);
        quick_tracker_->SetQuickDrawInterval(kNormalInterval);
    }
}

StatusBarScope::StatusBarScope(ITrackCancel* tracker, bool quiet)
    : progress_(As<ITrackerProgress>(tracker)), status_bar_(Get(progress_, &ITrackerProgress::GetStatusBar)) {
    if (progress_) progress_->SetStatusBar(quiet ? nullptr : status_bar_.Get());
}

StatusBarScope::~StatusBarScope() {
    if (progress_) progress_->SetStatusBar(status_bar_);
}

UninterruptedScope::UninterruptedScope(ITrackCancel* tracker)
    : tracker_(tracker),
      stops_on_click_(Get(tracker, &ITrackCancel::GetStopsOnClick)),
      stops_on_key_(Get(tracker, &ITrackCancel::GetStopsOnKey)) {
    if (!tracker_) return;
    tracker_->SetStopsOnClick(VARIANT_FALSE);
    tracker_->SetStopsOnKey(VARIANT_FALSE);
}

UninterruptedScope::~UninterruptedScope() {
    if (!tracker_) return;
    tracker_->SetStopsOnClick(stops_on_click_);
    tracker_->SetStopsOnKey(stops_on_key_);
}

}  // namespace oxar::carto

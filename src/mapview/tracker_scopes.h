/// How a screen draw tunes its cancel tracker, and puts it back.
#pragma once

#include "mapview/draw_scopes.h"
#include "oxar/suite/cancel.h"

namespace oxar::carto {

/// While the user pans or zooms, switches the display and the tracker to quick drawing.
class [[nodiscard]] QuickDrawScope : Bracket {
public:
    QuickDrawScope(IScreenDisplay* screen, ITrackCancel* tracker);
    ~QuickDrawScope();

    bool IsQuick() const { return quick_; }

private:
    ComPtr<IQuickDrawControl> control_;
    ComPtr<IQuickDrawTracker> quick_tracker_;
    bool quick_ = false;
};

/// Keeps the tracker's status bar quiet during a quick draw, and gives it back afterwards.
class [[nodiscard]] StatusBarScope : Bracket {
public:
    StatusBarScope(ITrackCancel* tracker, bool quiet);
    ~StatusBarScope();

private:
    ComPtr<ITrackerProgress> progress_;
    ComPtr<IStatusBar> status_bar_;
};

/// Keeps clicks and keys from cancelling. A null tracker is left alone.
class [[nodiscard]] UninterruptedScope : Bracket {
public:
    explicit UninterruptedScope(ITrackCancel* tracker);
    ~UninterruptedScope();

private:
    ITrackCancel* tracker_;
    VARIANT_BOOL stops_on_click_;
    VARIANT_BOOL stops_on_key_;
};

inline void ResetTracker(ITrackCancel* tracker) {
    if (tracker) tracker->ClearCancelled();
}

}  // namespace oxar::carto

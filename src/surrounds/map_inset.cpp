/*
 * Draws an inset that either follows the map live or shows a place of its own. While live, the
 * extent is recomputed at each query and draw; on leaving that state, centre and scale are noted,
 * and later draws aim the display by them. Drawing borrows the map view's state, its reference
 * scale, its time and its overlays, and scoped objects give it back even when drawing fails.
 */
#include "surrounds/map_inset.h"

#include "oxar/carto/map_admin.h"
#include "oxar/suite/time.h"

namespace oxar::carto {
namespace {

/// Makes a screen display show the time of another display for as long as it lives, without anyone hearing of it.
class BorrowedTime {
public:
    BorrowedTime(IScreenDisplay* screen, IDisplay* lender) {
        const auto theirs = As<IDisplayTime>(lender);
        const auto ours = As<IDisplayTime>(screen);
        // A null lender or a display without time leaves `screen_` empty, and the destructor then
        // has nothing to restore.
        if (!theirs || !ours) return;
        screen_ = screen;
        // The screen's own time is saved before it is replaced.
        value_ = Get(ours, &IDisplayTime::GetTimeValue);
        reference_ = Get(ours, &IDisplayTime::GetTimeReference);
        SetQuietly(Get(theirs, &IDisplayTime::GetTimeValue), Get(theirs, &IDisplayTime::GetTimeReference));
    }
    BorrowedTime(const BorrowedTime&) = delete;
    BorrowedTime& operator=(const BorrowedTime&) = delete;
    ~BorrowedTime() {
        if (screen_) SetQuietly(value_, reference_);
    }

private:
    void SetQuietly(ITimeValue* value, ITimeReference* reference) {
        // The earlier setting is put back rather than plain false, so that events a caller had
        // already suppressed stay suppressed.
        const VARIANT_BOOL suppressed = Get(screen_, &IScreenDisplay::GetSuppressEvents);
        const auto time = screen_.As<IDisplayTime>();
        screen_->SetSuppressEvents(VARIANT_TRUE);
        time->SetTimeValue(value);
        time->SetTimeReference(reference);
        screen_->SetSuppressEvents(suppressed);
    }

    ComPtr<IScreenDisplay> screen_;
    ComPtr<ITimeValue> value_;
    ComPtr<ITimeReference> reference_;
};

}  // namespace

HRESULT MapInset::GetInsetExtent(IEnvelope** extent) {
    if (!extent) return E_POINTER;
    if (IsLive()) UpdateInsetExtent();
    return Inset::GetInsetExtent(extent);
}

HRESULT MapInset::PutInsetExtent(IEnvelope* extent) {
    // While live the extent follows from the inset's position, so a given one is refused; null is
    // still passed on to the base.
    return extent && IsLive() ? E_FAIL : Inset::PutInsetExtent(extent);
}

HRESULT MapInset::PutLive(VARIANT_BOOL live) {
    live_ = live;
    // Freezes the present view: `AimViewer` later uses this centre and scale.
    if (!live) {
        NoteCenter();
        inset_scale_ = ComputeScale();
    }
    FireSurroundChanged();
    return S_OK;
}

HRESULT MapInset::PutZoomPercent(double percent) {
    RememberZoomPercent(percent);
    return Inset::PutZoomPercent(percent);
}

void MapInset::ApplyLimit() {
    WKSEnvelope box = BoundsOf(inset_extent_);
    box.Constrain(BoundsOf(limit_extent_));
    inset_extent_->PutWKSCoords(&box);
}

void MapInset::AimViewer(IDisplay* display) {
    const auto transformation = Get(display, &IDisplay::GetTransformation);
    if (!transformation) return;
    // The scale is set before the visible bounds are read, since it changes them. Those bounds,
    // moved to the noted centre, then become the extent; an empty centre leaves them where they
    // are.
    transformation->SetScale(inset_scale_);
    if (auto visible = Get(transformation, &IDisplayTransformation::GetVisibleBounds))
        inset_extent_ = std::move(visible);
    if (!IsEmptyGeometry(center_)) inset_extent_->CenterAt(center_);
    transformation->SetVisibleBounds(inset_extent_);
}

HRESULT MapInset::Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) {
    if (!display || !bounds) return E_INVALIDARG;
    const auto view = MapView();
    if (!view) return E_FAIL;

    return Guarded([&] {
        FireBeforeDraw(display);
        if (IsLive()) {
            UpdateInsetExtent();
        } else if (!IsPage(display)) {
            AimViewer(display);
        }
        TakeFrame(display, bounds);

        const ReferenceScaleScope reference_scale(BoundMap(), reference_scale_);
        {
            // While live the inset shows the map's own time, so nothing is lent. The block ends
            // before `FireAfterDraw`, so listeners find overlays and time restored, in that order.
            const BorrowedTime time(Get(view, &IActiveView::GetScreenDisplay), IsLive() ? nullptr : display);
            const auto map = view.As<IMapPrivate>();
            if (map) map->SetOverlaysSuppressed(VARIANT_TRUE);
            const ScopeExit show_overlays([&] {
                if (map) map->SetOverlaysSuppressed(VARIANT_FALSE);
            });
            DrawMap(display, tracker);
        }
        FireAfterDraw(display);
        return S_OK;
    });
}

}  // namespace oxar::carto

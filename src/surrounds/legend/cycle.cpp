/// The legend's part in a surround's cycle: its size, its build for a page, its resizing and its drawing.

#include <cmath>

#include "framework/device.h"
#include "surrounds/legend/item_texts.h"
#include "surrounds/legend/legend.h"

namespace oxar::carto {
namespace {

/// A resize by less than this share of both sides changes nothing.
constexpr double kLeastResize = 0.01;

}  // namespace

void Legend::GetInitialSize(double& width, double& height) {
    LayoutOnScreenPage();
    const WKSEnvelope bounds = GetElementListBounds(elements_, measure_display_);
    width = bounds.Width();
    height = bounds.Height();
}

void Legend::BuildElements(IDisplay* display, IEnvelope* bounds) {
    overflows_ = false;
    frame_bounds_ = BoundsOf(bounds);
    if (MatchMeasureDisplay(display, bounds)) {
        const ScreenDcHolder screen;
        const auto dc = FromOleHandle<HDC>(Get(display, &IDisplay::GetDeviceContext));
        LayoutOn(dc ? dc : screen.Get());
    } else {
        LayoutOnScreenPage();
    }
    PlaceElementsInBounds(display, frame_bounds_);
}

/// Makes the measure display show a page of the bounds' size at the real display's resolution. False when the bounds
/// cover no pixel, so that they give no scale to measure by.
bool Legend::MatchMeasureDisplay(IDisplay* display, IEnvelope* bounds) {
    const auto real = Get(display, &IDisplay::GetTransformation);
    const auto own = Get(measure_display_, &IDisplay::GetTransformation);
    const WKSEnvelope box = BoundsOf(bounds);
    if (!real || !own || !HasArea(box)) return false;
    const RECT pixels = DeviceRectOf(display, bounds);
    const RECT frame{0, 0, pixels.right - pixels.left, pixels.bottom - pixels.top};
    if (frame.right <= 0 || frame.bottom <= 0) return false;

    const auto in_points = [&](double length) { return Get(real, &IDisplayTransformation::ToPoints, length); };
    const auto page = MakeEnvelope({0, 0, in_points(box.Width()), in_points(box.Height())});
    own->SetBounds(page);
    own->SetVisibleBounds(page);
    own->SetDeviceFrame(&frame);
    own->SetResolution(Get(real, &IDisplayTransformation::GetResolution));
    own->SetUnits(oxarPoints);
    return true;
}

void Legend::PlaceElementsInBounds(IDisplay* display, const WKSEnvelope& bounds) {
    const double point = PointsToPageUnits(1, display);
    const WKSPoint corner = bounds.IsEmpty() ? WKSPoint{} : WKSPoint{bounds.XMin, bounds.YMin};
    for (IElement* element : elements_) {
        if (element) element->Activate(display);
        TransformElement(element, {}, point, point, corner);
    }
}

/// A legend is not stretched: it is set again with other gaps, patches and text sizes.
void Legend::ResizeToBounds(const WKSEnvelope& from, oxarUnits from_units, const WKSEnvelope& to, oxarUnits to_units) {
    const double sx = to.Width() / from.Width();
    const double sy = to.Height() / from.Height();
    if (from_units != to_units || !IsUsableFactor(sx) || !IsUsableFactor(sy)) return;
    if (std::abs(sx - 1) < kLeastResize && std::abs(sy - 1) < kLeastResize) return;

    format_->ScaleBy(sx, sy);
    const auto resize = [sy](ITextSymbol* symbol) { symbol->SetSize(Get(symbol, &ITextSymbol::GetSize) * sy); };
    for (ILegendItem* item : Items()) {
        ChangeItemSymbols(item, resize);
        ChangeClassSymbols(item, resize, resize);
    }
    Invalidate();
}

HRESULT Legend::FitToBounds(IDisplay* display, IEnvelope* bounds, VARIANT_BOOL* changed) {
    if (changed) *changed = VARIANT_FALSE;
    if (!bounds) return E_INVALIDARG;

    if (fitting_.on || FormatHasFixedFrame()) {
        const WKSEnvelope frame = BoundsOf(bounds);
        const double tolerance = PointsToPageUnits(kBoundsTolerance, display);
        if (std::abs(frame.Width() - frame_bounds_.Width()) <= tolerance &&
            std::abs(frame.Height() - frame_bounds_.Height()) <= tolerance) {
            AnchorInFrame(display, frame, anchor_);
            elements_envelope_ = GetElementsEnvelope(display);
        } else {
            Invalidate();
        }
    }
    return fitting_.on ? S_OK : MapSurround::FitToBounds(display, bounds, changed);
}

HRESULT Legend::Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) {
    if (!display || !bounds) return E_INVALIDARG;
    return Guarded([&] {
        FireBeforeDraw(display);
        UpdateElements(display, bounds);
        DrawElements(display, tracker);
        if (const auto progress = As<ITrackerProgress>(tracker))
            connection_.status_bar = Get(progress, &ITrackerProgress::GetStatusBar);
        FireAfterDraw(display);
        return S_OK;
    });
}

}  // namespace oxar::carto

/// How a page's requests for bounds turn into rebuilt, resized or moved elements.

#include <cmath>

#include "framework/simple_enumerator.h"
#include "platform/kernos/units.h"
#include "platform/lamina/elements.h"
#include "surrounds/map_surround.h"

namespace oxar::carto {
namespace {

bool SizesDiffer(const WKSEnvelope& a, const WKSEnvelope& b, double tolerance) {
    // One side is enough. With a tolerance of 1, going from 100 by 20 to 100 by 22 counts as
    // different, and to 101 by 21 does not.
    return std::abs(a.Width() - b.Width()) > tolerance || std::abs(a.Height() - b.Height()) > tolerance;
}

/// 1 where no factor leads from the one length to the other.
double StretchFactor(double from, double to) {
    // From 50 to 100 gives 2. From 0 the division yields infinity or NaN, and the length is then
    // left unscaled.
    const double factor = to / from;
    return std::isfinite(factor) ? factor : 1;
}

}  // namespace

HRESULT MapSurround::QuerySize(double* width, double* height) {
    if (!width || !height) return E_POINTER;
    // While a rebuild is due, a pending request is the answer, converted without measuring
    // anything: 4 by 1 inches gives 288 by 72 points. Unknown units cannot be converted, so that
    // case is measured below.
    if (elements_out_of_date_ && !requested_bounds_.IsEmpty() && bounds_units_ != oxarUnknownUnits) {
        *width = ConvertUnits(requested_bounds_.Width(), bounds_units_, oxarPoints);
        *height = ConvertUnits(requested_bounds_.Height(), bounds_units_, oxarPoints);
        return S_OK;
    }
    return Guarded([&] {
        GetInitialSize(*width, *height);
        // Measuring has laid the elements out on a page of its own.
        return Invalidate();
    });
}

WKSEnvelope MapSurround::ComputeInitialBounds(IDisplay* display, IEnvelope* corner) {
    double width = 0;
    double height = 0;
    QuerySize(&width, &height);
    WKSEnvelope bounds{0, 0, PointsToPageUnits(width, display), PointsToPageUnits(height, display)};
    // Only the lower left corner of the given envelope matters; its size is ignored.
    if (const WKSEnvelope place = BoundsOf(corner); !place.IsEmpty()) bounds.Move(place.XMin, place.YMin);
    return bounds;
}

HRESULT MapSurround::QueryBounds(IDisplay* display, IEnvelope* offered, IEnvelope* result) {
    if (!display || !result) return E_INVALIDARG;
    return Guarded([&] {
        ComPtr<IEnvelope> bounds = offered;
        if (!bounds)
            bounds = MakeEnvelope(elements_envelope_.IsEmpty() ? ComputeInitialBounds(display, nullptr)
                                                               : elements_envelope_);

        WKSEnvelope taken = BoundsOf(bounds);
        // During an update or a suspension no layout is done, and the caller gets back the bounds
        // it offered or the ones chosen above.
        if (!updating_ && !suspension_.on) {
            UpdateElements(display, bounds);
            // If the update left no envelope, the bounds that went in become the known ones, so
            // the next call has something to start from.
            if (elements_envelope_.IsEmpty()) elements_envelope_ = taken;
            taken = elements_envelope_;
        }
        result->PutWKSCoords(&taken);
        return S_OK;
    });
}

HRESULT MapSurround::FitToBounds(IDisplay* display, IEnvelope* bounds, VARIANT_BOOL* changed) {
    if (changed) *changed = VARIANT_FALSE;
    if (!bounds) return E_INVALIDARG;
    const WKSEnvelope wanted = BoundsOf(bounds);
    if (EnvelopesEqualWithin(wanted, elements_envelope_, PointsToPageUnits(kBoundsTolerance, display))) return S_OK;

    // Only records the request. The elements change at the next UpdateElements, and a second call
    // before that replaces the first.
    requested_bounds_ = wanted;
    bounds_units_ = GetDisplayUnits(display);
    if (changed) *changed = VARIANT_TRUE;
    return S_OK;
}

HRESULT MapSurround::SuspendGraphicUpdates(VARIANT_BOOL suspend) {
    suspension_.on = suspend;
    if (suspend || !suspension_.display) return S_OK;
    return Guarded([&] {
        // The held call is taken out before it is replayed, so it cannot run a second time when
        // updates are next resumed.
        const Suspension held = std::exchange(suspension_, {});
        UpdateElements(held.display, held.bounds);
        FireSurroundChanged();
        return S_OK;
    });
}

void MapSurround::UpdateElements(IDisplay* display, IEnvelope* bounds) {
    if (!bounds) return;
    if (suspension_.on) {
        // Each held call overwrites the one before, so resuming replays only the latest.
        suspension_.display = display;
        suspension_.bounds = bounds;
        return;
    }
    // Building elements can lead back here. The inner call returns at once, and the scoped flag is
    // reset however the outer one ends.
    if (updating_) return;
    const ScopedValue updating(updating_, true);

    // Must come before ComputeInitialBounds, because QuerySize can convert a pending request only
    // from known units.
    if (bounds_units_ == oxarUnknownUnits) bounds_units_ = GetDisplayUnits(display);
    if (!requested_bounds_.IsEmpty() && elements_envelope_.IsEmpty())
        elements_envelope_ = ComputeInitialBounds(display, bounds);
    // Rebuilding comes first, since it sets the elements_envelope_ that the request is then
    // compared with.
    if (elements_out_of_date_) RebuildElements(display, bounds);
    if (!requested_bounds_.IsEmpty()) ApplyRequestedBounds(display, bounds);
}

void MapSurround::RebuildElements(IDisplay* display, IEnvelope* bounds) {
    BuildElements(display, bounds);
    // Cleared only after the build, so if BuildElements throws, the next update tries again.
    elements_out_of_date_ = false;
    elements_envelope_ = BoundsOf(bounds);
    // Elements fitted to the frame fill it, so the given bounds stand as the envelope. Otherwise
    // they keep their own size, are only moved to the anchor, and must be measured again.
    if (FitsToFrame()) {
        FitToFrame(display, elements_envelope_);
    } else {
        AnchorInFrame(display, elements_envelope_, anchor_);
        elements_envelope_ = GetElementsEnvelope(display);
    }
}

void MapSurround::ApplyRequestedBounds(IDisplay* display, IEnvelope* bounds) {
    // Sides that each stay within the tolerance are no resize, even when the size changes by more together.
    const double tolerance = PointsToPageUnits(kBoundsTolerance, display);
    // A pure move fails the first test but not the second. An envelope from 0 to 100 with a
    // request from 20 to 120 has the same width, so nothing is rebuilt and the anchoring below
    // shifts the elements.
    if (!EnvelopesEqualWithin(requested_bounds_, elements_envelope_, tolerance) &&
        SizesDiffer(requested_bounds_, elements_envelope_, tolerance)) {
        const oxarUnits units = GetDisplayUnits(display);
        // Resizing changes what BuildElements works from, so it has to come first. It also still
        // needs the old bounds_units_, which the next line replaces.
        ResizeToBounds(elements_envelope_, bounds_units_, requested_bounds_, units);
        bounds_units_ = units;
        BuildElements(display, bounds);
        elements_out_of_date_ = false;
    }
    AnchorInFrame(display, requested_bounds_, anchor_);
    elements_envelope_ = GetElementsEnvelope(display);
    // Cleared last, because GetElementsEnvelope falls back on the request when the elements cover
    // nothing.
    requested_bounds_ = WKSEnvelope::Empty();
}

HRESULT MapSurround::EnumElements(IDisplay* display, IUnknown* bounds, IEnumElement** elements) {
    OXAR_CLEAR_OUT(elements);
    const auto envelope = As<IEnvelope>(bounds);
    if (!envelope) return E_INVALIDARG;
    return Guarded([&] {
        // While updates are suspended this only notes the call, and the elements listed are those
        // of the last build.
        UpdateElements(display, envelope);
        return EnumerateSnapshot(elements_, elements);
    });
}

void MapSurround::DrawElements(IDisplay* display, ITrackCancel* tracker) {
    // A copy, since the tracker may call back and have the elements rebuilt.
    for (IElement* element : ElementList(elements_)) {
        if (element) element->Draw(display, tracker);
    }
}

WKSEnvelope MapSurround::GetElementsEnvelope(IDisplay* display, size_t start) const {
    // With no elements from start onwards, the request stands in for the missing extent.
    if (start >= elements_.size()) return requested_bounds_;
    const WKSEnvelope covered = GetElementListBounds(elements_, display, start);
    return covered.IsEmpty() ? requested_bounds_ : covered;
}

HRESULT MapSurround::SetAnchorPoint(uint32_t anchor) {
    return Store(anchor_, static_cast<oxarAnchorPointEnum>(anchor));
}

HRESULT MapSurround::QueryAnchorOffset(IDisplay* display, IEnvelope* bounds, double* x, double* y) {
    if (!display || !bounds) return E_INVALIDARG;
    if (!x || !y) return E_POINTER;
    return Guarded([&] {
        const WKSPoint offset = GetAnchorOffset(display, bounds);
        *x = offset.X;
        *y = offset.Y;
        return S_OK;
    });
}

// The frame is taken by value because callers pass members, and MoveBy may change
// requested_bounds_. For a centre anchor, a frame from (10, 10) to (110, 60) has its target at
// (60, 35); elements centred on (40, 15) move by 20 both ways.
void MapSurround::AnchorInFrame(IDisplay* display, WKSEnvelope frame, oxarAnchorPointEnum anchor) {
    if (frame.IsEmpty()) return;
    const WKSPoint target = LowerLeftToAnchor(anchor, {frame.XMin, frame.YMin}, frame.Width(), frame.Height());
    const WKSPoint offset = AnchorPointOffset(anchor, target, GetElementsEnvelope(display));
    MoveBy(elements_, offset.X, offset.Y);
}

void MapSurround::MoveBy(const ElementList& elements, double dx, double dy) {
    if (dx == 0 && dy == 0) return;
    for (IElement* element : elements) MoveElement(element, dx, dy);
    // Without elements the request stands for their place, so it moves in their stead.
    if (elements.empty()) requested_bounds_.Move(dx, dy);
}

void MapSurround::ScaleElements(const WKSEnvelope& from, const WKSEnvelope& to, bool scale_symbols) {
    if (from.IsEmpty() || to.IsEmpty()) return;
    const double sx = StretchFactor(from.Width(), to.Width());
    // The directions scale separately: from 100 by 20 to 200 by 30 gives 2 across and 1.5 up. Text
    // has a single size and follows the height, here 1.5.
    const double sy = StretchFactor(from.Height(), to.Height());
    for (IElement* element : elements_) {
        TransformElement(element, {from.XMin, from.YMin}, sx, sy, {to.XMin, to.YMin});
        if (scale_symbols) ScaleTextSizes(element, sy);
    }
}

}  // namespace oxar::carto

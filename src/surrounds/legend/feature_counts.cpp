/*
 * Has a layer count its features for one legend item, without touching what the screen shows. The
 * item's switches choose the counting mode, and its in-view setting chooses the area to search.
 * The layer is then handed an off-screen display modelled on the map's own, that area and a cancel
 * tracker. No counts are returned from here: the result only tells whether the tracker was
 * cancelled.
 */
#include "surrounds/legend/feature_counts.h"

#include "oxar/carto/active_view.h"
#include "oxar/carto/map.h"
#include "oxar/carto/view_options.h"
#include "oxar/com/scope.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/legend_items.h"
#include "oxar/suite/time.h"
#include "platform/os/windows.h"
#include "platform/quire/map_queries.h"
#include "platform/vitra/kx_bitmap.h"
#include "resources/texts.h"

namespace oxar::carto {
namespace {

constexpr int32_t kMainPane = 0;

/// A display that shows the same place and time as another, and draws on a bitmap for as long as it lives.
class OffscreenDisplay {
public:
    explicit OffscreenDisplay(IDisplay* screen) {
        constexpr int32_t kBitsPerPixel = 32;
        if (!display_ || !screen) return;
        const auto transformation = Get(screen, &IDisplay::GetTransformation);
        display_->SetTransformation(transformation);
        const auto screen_time = As<IDisplayTime>(screen);
        if (const auto time = display_.As<IDisplayTime>(); time && screen_time) {
            time->SetTimeValue(Get(screen_time, &IDisplayTime::GetTimeValue));
            time->SetTimeReference(Get(screen_time, &IDisplayTime::GetTimeReference));
        }
        display_->SetSettings(Get(screen, &IDisplay::GetSettings));

        const RECT frame = Get(transformation, &IDisplayTransformation::GetDeviceFrame);
        // True only when the bitmap exists and drawing on it has started, so that the destructor
        // never finishes a drawing that was not begun.
        drawing_ = bitmap_.Create(frame.right - frame.left, frame.bottom - frame.top, kBitsPerPixel) &&
                   SUCCEEDED(display_->StartDrawing(ToOleHandle(bitmap_.CreateDCW()), kNoCache));
    }
    OffscreenDisplay(const OffscreenDisplay&) = delete;
    OffscreenDisplay& operator=(const OffscreenDisplay&) = delete;
    ~OffscreenDisplay() {
        // This has to happen in the destructor's body: the members go afterwards, and the bitmap,
        // declared last of the two objects, goes before the display that draws on it.
        if (drawing_) display_->FinishDrawing();
    }

    IDisplay* Display() const { return display_; }

private:
    ComPtr<IDisplay> display_ = Create<IDisplay>(CLSID_PlainDisplay);
    KxBitmap bitmap_;
    bool drawing_ = false;
};

/// The map's frame or its full extent, as far as the layer is not clipped away there.
ComPtr<IGeometry> GetMapExtentShape(IMap* map, ILayer* layer, bool in_view) {
    const auto exempt = Get(As<IMapClipOptions>(map), &IMapClipOptions::GetClipExemptLayers);
    // The set is asked for the layer's IUnknown, because COM guarantees one stable pointer per
    // object for that interface only.
    const bool clipped = !Get(exempt, &ISet::Contains, As<IUnknown>(layer));
    auto shape = GetMapShape(map, /*full_extent=*/!in_view, clipped);

    // An upright rectangle is quicker to search by as an envelope.
    const auto envelope = in_view ? Get(shape, &IGeometry::GetEnvelope) : nullptr;
    // Only a shape that fills its envelope contains it. A square of side 10 turned by 45 degrees
    // has an envelope about 14.1 wide, whose corners lie outside the square, so the shape itself
    // is kept.
    if (envelope && Get(shape.As<IRelationalOperator>(), &IRelationalOperator::Contains, envelope)) shape = envelope;
    return shape;
}

void SetRedraw(HWND window, bool on) {
    if (window) SendMessageW(window, WM_SETREDRAW, on, 0);
}

}  // namespace

// Counts are tested first, so an item with both switches on gets `Counts`, not `Presence`.
DynamicLegendMode CountingModeOf(ILegendItem* item) {
    const auto dynamic = As<IDynamicLegendItem>(item);
    if (Get(dynamic, &IDynamicLegendItem::GetShowsCounts)) return DynamicLegendMode::Counts;
    if (Get(dynamic, &IDynamicLegendItem::GetHidesEmptyClasses)) return DynamicLegendMode::Presence;
    return DynamicLegendMode::Off;
}

bool CountFeatures(IMap* map, ILegendItem* item, IStatusBar* status_bar) {
    const auto layer = Get(item, &ILegendItem::GetLayer);
    const auto say = [&](const String& text) {
        if (status_bar) status_bar->SetPaneMessage(kMainPane, BString(text));
    };
    say(String::Format(u"%s: %s", Get(layer, &ILayer::GetName), LoadText(TextId::UpdatingDynamicLegend)));
    const auto area =
        GetMapExtentShape(map, layer, Get(As<IDynamicLegendItem>(item), &IDynamicLegendItem::GetCountsInView));

    // The tracker handles the window's messages, and a repaint would ask for this legend again.
    const auto screen = Get(As<IActiveView>(map), &IActiveView::GetScreenDisplay);
    const auto window = FromOleHandle<HWND>(Get(screen, &IScreenDisplay::GetWindow));
    SetRedraw(window, false);
    // Turns repainting on again however the function is left, even by an exception; otherwise the
    // window would stay frozen.
    const ScopeExit redraw([&] { SetRedraw(window, true); });

    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    // The temporary off-screen display lives until this whole statement ends, so its drawing stays
    // open throughout the call.
    layer.As<IDynamicLegendLayer>()->ComputeLegendCounts(CountingModeOf(item), OffscreenDisplay(screen).Display(), area,
                                                         tracker);
    say({});
    return !IsCancelled(tracker);
}

}  // namespace oxar::carto

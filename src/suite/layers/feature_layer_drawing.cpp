// What a feature layer shows: its features, its selection, its legend, its tips and its barriers.
#include "oxar/com/errors.h"
#include "oxar/suite/geometry_helpers.h"
#include "suite/geometry/shape.h"
#include "suite/layers/feature_layer.h"
#include "suite/layers/feature_walk.h"
#include "suite/layers/renderers.h"
#include "suite/symbols/symbol_painter.h"

namespace oxar::suite {
namespace {

/// A renderer's symbols, ready to paint.
class ClassPainters {
public:
    // Keeps one painter per legend class in the order of the classes, because For uses the
    // renderer's class index as the position in this list. The renderer is held by a plain pointer
    // and must outlive this object; the layer's own reference sees to that while drawing.
    explicit ClassPainters(IFeatureRenderer* renderer) : renderer_(renderer) {
        for (const auto& legend_class : LegendClassesOf(renderer)) {
            painters_.emplace_back(Get(legend_class, &ILegendClass::GetSymbol));
        }
    }

    /// Null for a feature that is not drawn.
    const SymbolPainter* For(BSTR value) const {
        // Starts outside the list, and the range is checked after the call as well. With three
        // classes, 0 to 2 give a painter, while -1 or 3 gives null. The pointer returned points
        // into this object and is good for as long as the object lives.
        int32_t index = -1;
        return SUCCEEDED(renderer_->Classify(value, &index)) && HasIndex(painters_, index) ? &painters_[index]
                                                                                           : nullptr;
    }

private:
    IFeatureRenderer* renderer_;
    std::vector<SymbolPainter> painters_;
};

/// "a polygon among points"
std::u16string OneAmongOthers(ShapeKind one, ShapeKind others) {
    const auto name = [](ShapeKind kind, bool many) -> std::u16string {
        switch (kind) {
            case ShapeKind::Points: return many ? u"points" : u"a point";
            case ShapeKind::Lines: return many ? u"lines" : u"a line";
            // Every kind other than points and lines is worded as polygons, None included.
            default: return many ? u"polygons" : u"a polygon";
        }
    };
    return name(one, false) + u" among " + name(others, true);
}

}  // namespace

HRESULT FeatureLayer::GetSupportedDrawPhases(int32_t* phases) {
    // Draw does nothing in a phase other than these two, so a phase added there has to be added
    // here too.
    return CopyOut(static_cast<int32_t>(LayerPhase::Geography | LayerPhase::Selection), phases);
}

/// The box from which symbols that reach this many points can show on the display.
ComPtr<IEnvelope> FeatureLayer::VisibleArea(IDisplay* display, double reach) const {
    // The margin is worked out in device units, with one more unit against rounding. At 2 device
    // units to the point, a reach of 6 points widens the view by 6 * 2 + 1 = 13 units before it is
    // turned into map coordinates.
    const Viewport view = ViewportOf(display);
    return MakeEnvelope(view.MapBounds(reach * view.DevicePerPoint() + 1), ReferenceFor(display));
}

HRESULT FeatureLayer::Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) {
    if (!display) return E_POINTER;
    const bool geography = phase == LayerPhase::Geography && look_.renderer;
    const bool selection = phase == LayerPhase::Selection && Get(selection_.set, &ISelectionSet::GetCount) > 0;
    // Tested before the quiet return below, so a layer without data reports an error in the
    // geography phase even if it has no renderer. A layer that has data but no renderer succeeds
    // and paints nothing.
    if (phase == LayerPhase::Geography && !source_.features) return NoData();
    if (!geography && !selection) return S_OK;

    // Comes before any symbol is measured or painted, and stays until Draw returns so that both
    // phases work under it.
    const SymbolScaleScope symbol_scale(this, display);
    Canvas canvas(display);
    if (!canvas) return E_UNEXPECTED;
    // Leaves before the opacity scope is opened, so the highlight is painted at full strength even
    // on a see-through layer.
    if (selection) return DrawSelection(canvas, display, tracker);

    // A set drops repeats and runs in ascending order: symbol levels 2, 0 and 2 give one pass for
    // 0 and then one for 2, which paints over it.
    std::set<int32_t> levels;
    // With symbol levels on and no single level asked for, the features are walked once for each
    // level the renderer uses. With symbol levels off, kAllDrawingLevels itself goes into the set
    // and makes a single pass.
    if (look_.use_levels && look_.level == kAllDrawingLevels) {
        CollectLevels(look_.renderer, levels);
    } else if (look_.level != kLevelOfPlainLayers) {
        levels.insert(look_.level);
    }
    // One scope spans all the passes, so the opacity applies to the layer as a whole and not to
    // each level by itself.
    const SeeThroughScope see_through(canvas, settings_.effects.Opacity());
    for (const int32_t level : levels) OXAR_RETURN_IF_FAILED(DrawFeatures(canvas, display, tracker, level));
    return S_OK;
}

HRESULT FeatureLayer::DrawFeatures(Canvas& canvas, IDisplay* display, ITrackCancel* tracker, int32_t level) {
    // No value means that symbols are painted whole. A set value limits each symbol to the parts
    // on that level, with the level of plain renderers translated to kNoLevel.
    std::optional<int32_t> coats;
    if (level != kAllDrawingLevels) coats = level == kLevelOfPlainRenderers ? kNoLevel : level;
    const ClassPainters painters(look_.renderer);
    // Widened by the symbols' reach, because a point just outside the view can have a marker that
    // extends into it.
    const auto area = VisibleArea(display, SymbolReachOf(look_.renderer));
    const FeatureRequest request{.area = area,
                                 .field = Get(look_.renderer, &IFeatureRenderer::GetClassField).Text(),
                                 .display = display,
                                 .tracker = tracker};
    // A source of mixed shapes is taken for the type of its first, and a symbol for one kind draws nothing, or
    // something false, of another.
    const ShapeKind kind = KindOf(ShapeType());
    // Holds the first kind that does not fit. From then on the walk paints nothing more, but what
    // was painted before stays on the canvas, and the error is returned once the walk is over.
    std::optional<ShapeKind> other;
    OXAR_RETURN_IF_FAILED(WalkFeatures(this, request, [&](IGeometry* shape, const BString& value) {
        if (other) return;
        if (const ShapeKind own = KindOf(Get(shape, &IGeometry::GetGeometryType)); own != kind) {
            other = own;
        } else if (const SymbolPainter* painter = painters.For(value)) {
            // A feature whose value falls in no class has no painter and is left out without an
            // error.
            painter->Paint(canvas, shape, coats);
        }
    }));
    if (!other) return S_OK;
    // For a line layer named Roads that holds a polygon, the text reads "Roads holds a polygon
    // among lines, which its symbols cannot draw".
    return ReportError(E_FAIL, Get(this, &ILayer::GetName).Text() + u" holds " + OneAmongOthers(*other, kind) +
                                   u", which its symbols cannot draw");
}

ComPtr<ISymbol> FeatureLayer::SelectionSymbol() const {
    constexpr OLE_COLOR kHighlight = MakeRgb(0x00, 0xE0, 0xFF);
    constexpr double kLineWidth = 2;
    constexpr double kDotSize = 8;
    // The layer's own symbol wins and is returned itself. The defaults below are built anew each
    // time, so they follow a change of the shown kind.
    if (selection_.symbol) return selection_.symbol;
    switch (KindOf(ShapeType())) {
        case ShapeKind::Points: return As<ISymbol>(MakeMarkerSymbol(kHighlight, kDotSize));
        case ShapeKind::Lines: return As<ISymbol>(MakeLineSymbol(kHighlight, kLineWidth));
        // Only the outline has the highlight colour, which leaves the feature's own fill in view
        // beneath it.
        default: return As<ISymbol>(MakeFillSymbol(std::nullopt, kHighlight, kLineWidth));
    }
}

HRESULT FeatureLayer::DrawSelection(Canvas& canvas, IDisplay* display, ITrackCancel* tracker) {
    const SymbolPainter painter(SelectionSymbol());
    const auto area = VisibleArea(display, painter.Reach());
    // The layer's own set is of the stored class, while the features are read as shown, so the set
    // is asked for in its display form. Draw has already found a selection that is not empty; null
    // here means that the translation to the join failed.
    const auto selected = Get(this, &IDisplayTable::GetDisplaySelectionSet);
    if (!selected) return E_FAIL;
    // No field is requested, since one symbol serves all the selected features and no value is
    // needed to classify them.
    const FeatureRequest request{.area = area, .display = display, .selection = selected, .tracker = tracker};
    OXAR_RETURN_IF_FAILED(
        WalkFeatures(this, request, [&](IGeometry* shape, const BString&) { painter.Paint(canvas, shape); }));
    return S_OK;
}

HRESULT FeatureLayer::ExpandRegion(IScreenDisplay* display, IEnvelope* area) {
    if (!display || !area) return E_POINTER;
    const SymbolScaleScope symbol_scale(this, display);
    // Turns the reach from points into map units: 6 points at 10 map units to the point give a
    // margin of 60 on each side.
    const double margin = SymbolReachOf(look_.renderer) * ViewportOf(display).MapPerPoint();
    return area->Expand(margin, margin, VARIANT_FALSE);
}

HRESULT FeatureLayer::GetTipText(double x, double y, double tolerance, BSTR* text) {
    OXAR_CLEAR_OUT(text);
    // A square around the spot: x = 100, y = 50 and a tolerance of 3 give 97 to 103 by 47 to 53.
    // The coordinates are taken to be in the layer's drawing reference, as no display is passed
    // in.
    const auto spot = MakeEnvelope({x - tolerance, y - tolerance, x + tolerance, y + tolerance}, draw_reference_);
    BString topmost;  // Null, where there is no feature, lets the map ask the layers below.
    if (source_.features) {
        // Each feature found overwrites the value before it, so the last one walked gives the tip.
        // Two hits valued Elm and then Oak give Oak.
        OXAR_RETURN_IF_FAILED(WalkFeatures(this, {.area = spot, .exact = true, .field = display_field_},
                                           [&](IGeometry*, const BString& value) { topmost = value; }));
    }
    *text = topmost.Detach();
    return S_OK;
}

HRESULT FeatureLayer::QueryBarriersTracked(IScreenDisplay* display, IGeometryCollection* shapes, IEnvelope* area,
                                           ITrackCancel* tracker) {
    if (!shapes) return E_POINTER;
    // Only the bounds of a given area count, not its outline. Without an area the visible box is
    // used, and a reach of 0 still leaves the margin of one device unit.
    const auto box = area ? MakeEnvelope(BoundsOf(area), ReferenceFor(display)) : VisibleArea(display, 0);
    // Shapes are appended to what the collection already holds, so several layers can fill the
    // same one in turn.
    return WalkFeatures(this, {.area = box, .display = display, .tracker = tracker},
                        [&](IGeometry* shape, const BString&) { shapes->AddGeometry(shape, nullptr, nullptr); });
}

HRESULT FeatureLayer::GetLegendGroupCount(int32_t* count) {
    return CopyOut(Get(look_.renderer.As<ILegendInfo>(), &ILegendInfo::GetLegendGroupCount), count);
}

HRESULT FeatureLayer::GetLegendGroup(int32_t index, ILegendGroup** group) {
    OXAR_CLEAR_OUT(group);
    const auto info = look_.renderer.As<ILegendInfo>();
    // A renderer without legend information has no groups, so whatever index was asked for is out
    // of range.
    return info ? info->GetLegendGroup(index, group) : E_INVALIDARG;
}

HRESULT FeatureLayer::GetLegendItem(ILegendItem** item) {
    OXAR_CLEAR_OUT(item);
    const auto info = look_.renderer.As<ILegendInfo>();
    // Having no single legend item is an ordinary state and not an error: the call succeeds and
    // the item stays null.
    return info ? info->GetLegendItem(item) : S_OK;
}

HRESULT FeatureLayer::GetSymbolsAreGraduated(VARIANT_BOOL* graduated) {
    return CopyOut(Get(look_.renderer.As<ILegendInfo>(), &ILegendInfo::GetSymbolsAreGraduated), graduated);
}

HRESULT FeatureLayer::ComputeLegendCounts(DynamicLegendMode mode, IDisplay* display, IGeometry* area,
                                          ITrackCancel* tracker) {
    const auto classes = LegendClassesOf(look_.renderer);
    // Starting from zero gives a class that no feature falls into a count of 0, which is not the
    // same as kUncounted, the mark for counting being switched off.
    std::vector<int32_t> counts(classes.size(), mode == DynamicLegendMode::Off ? kUncounted : 0);
    if (mode != DynamicLegendMode::Off && !classes.empty()) {
        const FeatureRequest request{.area = area,
                                     .exact = true,
                                     .field = Get(look_.renderer, &IFeatureRenderer::GetClassField).Text(),
                                     .display = display,
                                     .tracker = tracker};
        const HRESULT result = WalkFeatures(this, request, [&](IGeometry*, const BString& value) {
            const int32_t index = Get(look_.renderer, &IFeatureRenderer::Classify, value);
            // In Counts mode each feature adds one; in the other counting modes the entry only
            // records that the class occurs. Features in classes 0, 2 and 2 of three give 1, 0, 2
            // in the first case and 1, 0, 1 in the second. A feature outside the classes is not
            // counted.
            if (HasIndex(counts, index)) counts[index] = mode == DynamicLegendMode::Counts ? counts[index] + 1 : 1;
        });
        // Any result but S_OK ends the call here, success codes included. The legend classes then
        // keep the counts they had and never show a partial one.
        if (result != S_OK) return result;
    }
    for (size_t index = 0; index < classes.size(); ++index) classes[index]->SetFeatureCount(counts[index]);
    return S_OK;
}

}  // namespace oxar::suite

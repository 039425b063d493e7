// Which phases have something to draw, and how far a change reaches. Caches and refreshes go by these answers.

#include <algorithm>

#include "map/map.h"
#include "mapview/layer_traits.h"
#include "mapview/map_overlay.h"
#include "oxar/suite/renderers.h"
#include "oxar/suite/selection_environment.h"

namespace oxar::carto {

namespace {

constexpr double kDefaultSelectionSymbolSize = 8;

template <class Predicate>
bool AnyLayer(const LayerList& layers, Predicate holds) {
    return std::any_of(layers.begin(), layers.end(), holds);
}

bool IsVisible(ILayer* layer) {
    return Get(layer, &ILayer::GetVisible);
}

// The container remembers how far it was read, so it is rewound before the first element is asked
// for. This moves the position for others too: do not call it while stepping through the same
// container.
bool HasElements(ILayer* layer) {
    const auto elements = As<IGraphicsContainer>(layer);
    if (elements) elements->Reset();
    return NextItem(elements) != nullptr;
}

// Either flag is enough by itself. A layer of the graphics kind must also be shown, which is
// tested on the layer inside any wrapper.
bool DrawsInGraphicsPhase(ILayer* layer) {
    return HasLayerDrawFlag(layer) || HasLayerOptionTwo(layer) ||
           (GetLayerDrawKind(layer) == LayerDrawKind::Graphics && IsDrawKindLayerShown(UnwrapLayer(layer)));
}

// One extension that asks for a full redraw settles it for the layer.
bool NeedsWholeViewRedrawn(ILayer* layer) {
    const auto extensions = As<ILayerExtensions>(layer);
    const int32_t count = Get(extensions, &ILayerExtensions::GetExtensionCount);
    for (int32_t index = 0; index < count; ++index) {
        const auto extension = Get(extensions, &ILayerExtensions::GetExtension, index).As<ILayerExtensionRedraw>();
        if (Get(extension, &ILayerExtensionRedraw::GetNeedsFullRedraw) == VARIANT_TRUE) return true;
    }
    return false;
}

// The renderer's largest symbol goes first. Only a renderer that cannot tell leaves the size to
// the selection symbol, with 8 points as the fallback.
double SelectionSymbolSize(ILayer* layer) {
    const auto renderer = Get(As<ILabelledLayer>(layer), &ILabelledLayer::GetRenderer);
    if (const auto sized = renderer.As<IRendererSymbolSize>())
        return Get(sized, &IRendererSymbolSize::GetMaxSymbolSize);
    return SymbolSize(Get(As<IFeatureSelection>(layer), &IFeatureSelection::GetSelectionSymbol),
                      kDefaultSelectionSymbolSize);
}

}  // namespace

bool Map::HasGraphicsToDraw() const {
    const auto basic = graphics_.basic.As<ILayer>();
    // The basic layer counts when it or one of its members is visible, since members are drawn
    // even if the basic layer itself is off.
    if ((IsVisible(basic) || AnyLayer(MembersOf(basic), IsVisible)) && HasElements(basic)) return true;
    return AnyLayer(CollectMatchingLayers(IGraphicsLayer::kIid, true), [](ILayer* layer) {
        // Layers marked as always having graphics are not asked for elements.
        return IsVisible(layer) && (Supports<IAlwaysHasGraphics>(layer) || HasElements(layer));
    });
}

bool Map::HasGraphicsPhaseContent() {
    return HasGraphicsToDraw() || AnyLayer(CollectMatchingLayers(ILayer::kIid, true), DrawsInGraphicsPhase) ||
           HasOverlayContent();
}

bool Map::HasOverlayContent() {
    // The credits entry is skipped here and judged by its text below, not by its visible flag. The
    // answer therefore holds before BuildMapOverlayTexts has made any entries.
    for (size_t index = kCreditsOverlay + 1; index < overlays_.list.size(); ++index) {
        if (overlays_.list[index]->IsVisible()) return true;
    }
    return !CreditsTextOf(this).empty();
}

bool Map::HasVisibleSelection() const {
    return AnyLayer(CollectMatchingLayers(ILayer::kIid),
                    [](ILayer* layer) { return IsVisible(layer) && LayerHasSelectedFeatures(layer); });
}

bool Map::AnyLayerHasDrawFlag() const {
    return AnyLayer(CollectMatchingLayers(ILayer::kIid, true), HasLayerDrawFlag);
}

// Unlike DrawsInGraphicsPhase, this counts a layer of the graphics kind whether it is shown or
// not, so a change that hides it is covered as well. A layer also counts when a shown graphics
// layer is associated with it.
bool Map::LayerAffectsGraphicsPhase(ILayer* layer) const {
    if (HasLayerDrawFlag(layer) || GetLayerDrawKind(layer) == LayerDrawKind::Graphics || HasLayerOptionTwo(layer))
        return true;
    // Associations are compared with the layer inside the wrapper, as the wrapper is a different
    // object.
    const auto inner = UnwrapLayer(layer);
    return AnyLayer(CollectMatchingLayers(IGraphicsLayer::kIid, true), [&](ILayer* graphics) {
        return SameObject(Get(As<IGraphicsLayer>(graphics), &IGraphicsLayer::GetAssociatedLayer), inner) &&
               IsDrawKindLayerShown(graphics);
    });
}

// Answers the area to redraw in the map's current reference: the whole view if an extension asks
// for it, else the union of the layer's extents, widened by what the layer adds. Null means that
// the layer gave no extent.
ComPtr<IEnvelope> Map::GetLayerRefreshArea(ILayer* layer) {
    if (NeedsWholeViewRedrawn(layer)) return Get(this, &IActiveView::GetExtent);

    // The two extents are in different references: that of the data, and the one that the layer was last drawn in.
    ComPtr<IEnvelope> area;
    for (const auto& extent :
         {Get(As<IGeoDataset>(layer), &IGeoDataset::GetExtent), Get(layer, &ILayer::GetAreaOfInterest)}) {
        if (!extent) continue;
        // Both extents must be in one reference before the union, or it would mix unlike
        // coordinates.
        extent->Project(reference_.current);
        if (area) {
            area->Union(extent);
        } else {
            area = extent;
        }
    }
    if (!area) return nullptr;

    // Widening comes after the union, so it applies to the final area. Only the first of the two
    // interfaces found is used.
    if (const auto symbols = As<ILayerRefreshArea>(layer)) {
        symbols->ExpandRegion(display_.screen, area);
    } else if (const auto reach = As<ILayerRefreshArea2>(layer)) {
        reach->ExpandRefreshArea(display_.screen, area);
    }
    return area;
}

// Takes the largest selection symbol of the layers, in points, and converts it to map units.
double Map::GetSelectionMargin() const {
    double points = 0;
    for (const auto& layer : CollectMatchingLayers(IFeatureSelection::kIid))
        points = std::max(points, SelectionSymbolSize(layer));

    const auto transformation = Transformation();
    const double reference_scale = Get(transformation, &IDisplayTransformation::GetReferenceScale);
    const auto scaling = Create<ISelectionSymbolScaling>(CLSID_SelectionEnvironment);
    // With a reference scale, FromPoints would let the margin grow and shrink with the map. If
    // selection symbols are not scaled, the reference scale is set to 0 for the conversion.
    const bool unscaled = reference_scale != 0 && !Get(scaling, &ISelectionSymbolScaling::GetScaleSelectionSymbols);
    if (unscaled) transformation->SetReferenceScale(0);
    const double margin = Get(transformation, &IDisplayTransformation::FromPoints, points);
    // The transformation is shared with drawing, so nothing may return between the two changes
    // without putting the scale back.
    if (unscaled) transformation->SetReferenceScale(reference_scale);
    return margin;
}

}  // namespace oxar::carto

/// The extent of the map's layers, and what the map takes over from its first layer.

#include <cmath>

#include "map/map.h"
#include "map/reference_precision.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/lamina/elements.h"

namespace oxar::carto {
namespace {

// Serves as a test for coordinates in degrees when a layer's units are not known.
constexpr WKSEnvelope kWorldInDegrees{-180, -90, 180, 90};

/// Gives a point or a line some size, then leaves a margin around the data.
WKSEnvelope PadAndEnlargeEnvelope(WKSEnvelope bounds) {
    constexpr double kPadding = 0.1;
    constexpr double kEnlargement = 1.1;
    // Must precede the enlargement, because a ratio leaves a zero side at zero. A point at x = 5
    // becomes 4.9 to 5.1 here and 4.89 to 5.11 after the ratio. A side that has a length gets no
    // padding.
    bounds.Expand(bounds.Width() == 0 ? kPadding : 0, bounds.Height() == 0 ? kPadding : 0);
    bounds.Expand(kEnlargement, kEnlargement, /*as_ratio=*/true);
    return bounds;
}

// The domain only grows, as the union with the old one is set. Nothing happens without a reference
// or a readable domain.
void WidenDomain(ISpatialReference* reference, const WKSEnvelope& bounds) {
    WKSEnvelope domain;
    if (!reference || FAILED(reference->GetDomain(&domain.XMin, &domain.XMax, &domain.YMin, &domain.YMax))) return;
    domain.Union(bounds);
    reference->SetDomain(domain.XMin, domain.XMax, domain.YMin, domain.YMax);
}

ComPtr<ISpatialReference> DataReferenceOf(IUnknown* layer) {
    return Get(As<IGeoDataset>(layer), &IGeoDataset::GetSpatialReference);
}

// Takes the first reference found in the layer or its sublayers, invalid ones included, and falls
// back to that of the area.
ComPtr<ISpatialReference> FindLayerReference(ILayer* layer, IEnvelope* area) {
    LayerList candidates;
    FindMatchingLayers(layer, IGeoDataset::kIid, /*recursive=*/true, /*only_valid=*/false, candidates);
    for (ILayer* candidate : candidates) {
        if (auto reference = DataReferenceOf(candidate)) return reference;
    }
    return Get(area, &IGeometry::GetSpatialReference);
}

/// Knows the unit of a layer's coordinates where its data has no spatial reference; usually null.
ComPtr<IUnitSource> UnitSourceOf(ILayer* layer) {
    const auto feature_class = Get(As<IFeatureLayer>(layer), &IFeatureLayer::GetFeatureClass);
    return Get(feature_class, &IFeatureClass::GetClassExtension).As<IUnitSource>();
}

// Collects everything first, so that callers can change or delete elements without disturbing the
// container's enumeration. Reset makes it start at the first element.
std::vector<ComPtr<IElement>> ElementsOf(IGraphicsContainer* container) {
    std::vector<ComPtr<IElement>> elements;
    if (container) container->Reset();
    while (auto element = NextItem(container)) elements.push_back(std::move(element));
    return elements;
}

/// Carries graphics from one rectangle onto another.
struct GraphicsRefit {
    WKSEnvelope source;
    WKSEnvelope target;
    IScreenDisplay* active_screen = nullptr;

    double ScaleX() const { return target.Width() / source.Width(); }
    double ScaleY() const { return target.Height() / source.Height(); }
    // A source side of zero gives an infinite or undefined ratio, and a target side of zero gives
    // 0; all of these are refused.
    bool IsUsable() const { return std::isfinite(ScaleX()) && ScaleX() > 0 && std::isfinite(ScaleY()) && ScaleY() > 0; }

    void TransformElement(IElement* element) const {
        // A group is not transformed as a whole; its members are, one by one, and nested groups
        // likewise.
        if (const auto group = As<IGroupElement>(element)) return TransformGroup(group);
        const auto geometry = Get(element, &IElement::GetGeometry);
        const auto transform = geometry.As<ITransform2D>();
        if (!transform) return;

        // Markers and texts keep their size.
        const auto scaling = As<IElementScaling>(element);
        // Remembered so that the element's own setting can be put back after the change of
        // geometry.
        const VARIANT_BOOL transforms_symbol = Get(scaling, &IElementScaling::GetTransformsSymbol);
        if (scaling) scaling->SetTransformsSymbol(VARIANT_FALSE);
        // An element active on the screen is taken off it while its geometry changes and is
        // activated again afterwards.
        if (active_screen) element->Deactivate();

        // Moves the source corner to the origin, scales about the origin, then moves to the target
        // corner. With source x from 10 to 110 and target x from 50 to 70, the scale is 0.2 and x
        // = 35 becomes 25, then 5, then 55.
        transform->Move(-source.XMin, -source.YMin);
        transform->Scale(MakePoint({0, 0}), ScaleX(), ScaleY());
        transform->Move(target.XMin, target.YMin);
        element->SetGeometry(geometry);

        if (active_screen) element->Activate(active_screen);
        if (scaling) scaling->SetTransformsSymbol(transforms_symbol);
    }

    void TransformGroup(IGroupElement* group) const {
        const int32_t count = Get(group, &IGroupElement::GetElementCount);
        for (int32_t index = 0; index < count; ++index) TransformElement(Get(group, &IGroupElement::GetElement, index));
        // Once, after all members have their new geometry.
        if (const auto update = As<IGroupElementUpdate>(group)) update->Update();
    }
};

}  // namespace

// More than a query: it gives each layer that is a geodataset the map's spatial reference and may
// widen that reference's domain. Without any layer extent the result is made from empty bounds.
ComPtr<IEnvelope> Map::ComputeFullExtent() {
    const auto reference = reference_.current;
    TakeDomainFromSourceLayer();

    WKSEnvelope bounds = WKSEnvelope::Empty();
    for (ILayer* layer : layers_) {
        const auto dataset = As<IGeoDataset>(layer);
        if (!dataset) continue;
        layer->SetSpatialReference(reference);
        // Fetched after the layer has received the map's reference, then projected so that all
        // extents are joined in one coordinate system.
        if (const auto extent = Get(dataset, &IGeoDataset::GetExtent)) {
            extent->Project(reference);
            bounds.Union(BoundsOf(extent));
        }
    }
    if (!bounds.IsEmpty()) {
        bounds = PadAndEnlargeEnvelope(bounds);
        WidenDomain(reference, bounds);
    }
    return MakeEnvelope(bounds, reference);
}

// Copies the domain once, when the lending layer is found in the map. The flag falls when the
// layer leaves, so putting it back copies the domain again. Without such a layer the reference
// gets its default precision.
void Map::TakeDomainFromSourceLayer() {
    if (!reference_.domain_layer) {
        if (const auto resolution = reference_.current.As<IReferenceResolution>()) resolution->SetDefaultXYPrecision();
        return;
    }
    const bool in_map = FindTopLevelLayerIndex(reference_.domain_layer) >= 0;
    if (in_map && !reference_.domain_taken) CopyLayerSpatialReferenceDomain(reference_.domain_layer);
    reference_.domain_taken = in_map;
}

HRESULT Map::RecalcFullExtent() {
    // Cloned before anything changes, because the visible extent is put back after the new full
    // extent has been set.
    const auto visible = CloneOf(extents_.visible);
    const auto full = ComputeFullExtent();
    NotifyLayersOfViewChange();
    // An empty or unchanged extent ends the work here, but only after the layers have been
    // notified.
    if (BoundsOf(full).IsEmpty() || EqualObjects(full, extents_.full)) return S_OK;

    // Lasts until the return, so it covers both setting the full extent and restoring the visible
    // one.
    const ScopedValue unrecorded(extents_.recording_suppressed, VARIANT_TRUE);
    SetFullExtent(full);
    if (const auto transformation = Transformation(); transformation && visible)
        transformation->SetVisibleBounds(visible);
    UpdateStoredExtent(/*force=*/false);

    // A map without a reference takes one from its first layer whose data has one; later layers
    // are not asked.
    if (reference_.current) return S_OK;
    for (ILayer* layer : CollectMatchingLayers(IGeoDataset::kIid)) {
        if (!DataReferenceOf(layer)) continue;
        AdoptLayerSpatialReference(layer);
        break;
    }
    return S_OK;
}

void Map::ResetVisibleExtentToLayers() {
    // Must be cleared first: otherwise RecalcFullExtent would put the old visible extent back.
    extents_.visible = nullptr;
    RecalcFullExtent();

    // With layers the sum starts empty and takes in their areas of interest; without layers the
    // full extent is used.
    WKSEnvelope bounds = layers_.empty() ? BoundsOf(Get(this, &IActiveView::GetFullExtent)) : WKSEnvelope::Empty();
    for (ILayer* layer : layers_) bounds.Union(BoundsOf(Get(layer, &ILayer::GetAreaOfInterest)));
    if (bounds.IsEmpty()) return;

    const auto extent = MakeEnvelope(PadAndEnlargeEnvelope(bounds), reference_.current);
    SetExtent(extent);
    if (const auto history = Get(this, &IActiveView::GetExtentHistory)) history->PushExtent(extent);
}

// Fills in only what the map still lacks: units judged from the area, then the reference, then
// units from the feature class's extension. The result tells whether a reference was adopted, not
// whether units were set.
bool Map::AdoptLayerSpatialReference(ILayer* layer) {
    // Asks the map each time, as the steps in between may have set the units.
    const auto has_units = [this] { return Get(this, &IMap::GetMapUnits) != oxarUnknownUnits; };
    const auto set_units = [this](oxarUnits units) {
        SetMapUnits(units);
        SetDistanceUnits(units);
    };

    const auto area = Get(layer, &ILayer::GetAreaOfInterest);
    // An area from 5 to 15 by 45 to 55 fits into the world in degrees and gives decimal degrees;
    // one that reaches x = 500000 leaves the units unknown.
    if (area && !has_units())
        set_units(kWorldInDegrees.Contains(BoundsOf(area)) ? oxarDecimalDegrees : oxarUnknownUnits);

    // A clone, so that resetting the tolerance does not alter the layer's own reference.
    const auto reference = area && !reference_.current ? CloneOf(FindLayerReference(layer, area)) : nullptr;
    if (reference) {
        ResetTolerance(reference);
        SetSpatialReference(reference);
    }
    if (const auto source = has_units() ? nullptr : UnitSourceOf(layer)) {
        set_units(static_cast<oxarUnits>(Get(source, &IUnitSource::GetUnitCode)));
    }
    return reference != nullptr;
}

void Map::RefitGraphicsToLayer(ILayer* layer) {
    GraphicsRefit refit{.source = BoundsOf(Get(this, &IActiveView::GetFullExtent)),
                        .target = BoundsOf(Get(layer, &ILayer::GetAreaOfInterest)),
                        .active_screen = display_.view_active ? display_.screen.Get() : nullptr};

    // The target takes the proportions of the source, so that shapes are not distorted.
    WKSEnvelope& target = refit.target;
    // A source of 200 by 100 has aspect 2, so a target of 30 by 30 keeps its width and becomes 15
    // high. A source of 100 by 200 has aspect 0.5, and the same target keeps its height and
    // becomes 15 wide.
    const double aspect = refit.source.Width() / refit.source.Height();
    if (aspect < 1) {
        target.Expand(target.Height() * aspect / target.Width(), 1, /*as_ratio=*/true);
    } else {
        target.Expand(1, target.Width() / aspect / target.Height(), /*as_ratio=*/true);
    }
    // Checked after the divisions above, so rectangles with a zero side are turned away before any
    // element is touched.
    if (!refit.IsUsable()) return;
    for (IElement* element : ElementsOf(graphics_.basic.As<IGraphicsContainer>())) refit.TransformElement(element);
}

void Map::RemoveInvalidElements() {
    const auto container = graphics_.basic.As<IGraphicsContainer>();
    // Walks a collected list that holds its own references, so deleting from the container does
    // not upset the loop.
    for (IElement* element : ElementsOf(container)) {
        if (!IsValidElement(element)) container->DeleteElement(element);
    }
}

}  // namespace oxar::carto

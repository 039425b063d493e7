// The full and the visible extent. The visible one lives in the display transformation; the map keeps a copy.

#include <cmath>
#include <optional>

#include "map/map.h"
#include "mapview/view_geometry.h"
#include "oxar/suite/geometry_helpers.h"

namespace oxar::carto {

namespace {

constexpr double kHalfPoint = 0.5;
constexpr double kPickTolerancePoints = 2;

struct Domain {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// Gives no value when the layer has no spatial reference or the reference cannot report its
// domain, so the zeros that Domain starts with are not taken for a real one. SetDomainSourceLayer
// uses just this presence as its test.
std::optional<Domain> DomainOf(ILayer* layer) {
    const auto reference = Get(As<IGeoDataset>(layer), &IGeoDataset::GetSpatialReference);
    Domain domain;
    if (!reference || FAILED(reference->GetDomain(&domain.xmin, &domain.xmax, &domain.ymin, &domain.ymax))) return {};
    return domain;
}

// Emptiness is compared first, so an empty and a filled envelope differ whatever their
// coordinates. Otherwise one side is enough: with a tolerance of 5, an XMax going from 100 to 106
// counts, from 100 to 105 does not.
bool DiffersByMoreThan(const WKSEnvelope& a, const WKSEnvelope& b, double tolerance) {
    return a.IsEmpty() != b.IsEmpty() || std::abs(a.XMin - b.XMin) > tolerance ||
           std::abs(a.YMin - b.YMin) > tolerance || std::abs(a.XMax - b.XMax) > tolerance ||
           std::abs(a.YMax - b.YMax) > tolerance;
}

}  // namespace

// An override wins and needs no screen. It is cloned before it is projected, so the stored
// override keeps its own reference. Without one the extent is computed afresh on each call, and
// the transformation's bounds stand in when the result is empty.
HRESULT Map::GetFullExtent(IEnvelope** extent) {
    OXAR_CLEAR_OUT(extent);
    if (extents_.full_override) {
        const auto copy = CloneOf(extents_.full_override);
        if (copy) copy->Project(reference_.current);
        return copy.CopyTo(extent);
    }
    if (!display_.screen) return E_FAIL;
    extents_.full = ComputeFullExtent();
    return IsEmptyGeometry(extents_.full) ? Transformation()->GetBounds(extent) : CloneOf(extents_.full).CopyTo(extent);
}

HRESULT Map::SetFullExtent(IEnvelope* extent) {
    if (!extent) return E_POINTER;
    if (IsEmptyGeometry(extent)) return S_FALSE;
    if (!display_.screen) return E_FAIL;
    extents_.full = extent;
    // The override, if there is one, goes to the transformation in place of the given extent,
    // while extents_.full still takes the given one.
    const auto fixed = Get(this, &IMapPrivate::GetProjectedFullExtentOverride);
    return Transformation()->SetBounds(fixed ? fixed.Get() : extent);
}

HRESULT Map::GetExtent(IEnvelope** extent) {
    OXAR_CLEAR_OUT(extent);
    // The copy is filled on first demand. No force is needed, because UpdateStoredExtent stores
    // whenever nothing is held yet; while view states are being restored it stores nothing.
    if (!extents_.visible) UpdateStoredExtent(false);
    return CloneOf(extents_.visible).CopyTo(extent);
}

// S_FALSE means that an empty extent changed nothing. S_OK says only that the extent was passed
// on: SetVisibleExtent still ignores one that is too small, or any while there is no screen.
HRESULT Map::SetExtent(IEnvelope* extent) {
    if (!extent) return E_POINTER;
    if (IsEmptyGeometry(extent)) return S_FALSE;
    SetVisibleExtent(extent);
    return S_OK;
}

HRESULT Map::GetExtentHistory(IExtentStack** history) {
    return extents_.history.CopyTo(history);
}

HRESULT Map::GetDeviceFrame(RECT* frame) {
    OXAR_CLEAR_OUT(frame);
    if (!display_.screen) return E_FAIL;
    const auto transformation = Transformation();
    RECT rect{};
    transformation->TransformRect(Get(transformation, &IDisplayTransformation::GetOutputBounds), &rect,
                                  TransformOption::MapToDevice);
    // Moved to the origin, so only the size remains: a device rectangle from (10, 20) to (810,
    // 620) gives {0, 0, 800, 600}.
    return CopyOut(RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}, frame);
}

HRESULT Map::GetDomainSourceLayer(ILayer** layer) {
    OXAR_CLEAR_OUT(layer);
    *layer = reference_.domain_layer;  // without a reference, as its callers expect
    return S_OK;
}

HRESULT Map::SetDomainSourceLayer(ILayer* layer) {
    reference_.domain_taken = DomainOf(layer).has_value();
    return Store(reference_.domain_layer, reference_.domain_taken ? layer : nullptr);
}

void Map::SetVisibleExtent(IEnvelope* extent) {
    // IsExtentUsable projects its argument in place, so it must get a clone, or the caller's
    // extent would change.
    const auto copy = CloneOf(extent);
    if (!display_.screen || !IsExtentUsable(copy, reference_.current)) return;
    // The bounds go in before the stored copy is renewed, because UpdateStoredExtent reads the
    // result back from the transformation, which may differ from what was asked for.
    Transformation()->SetVisibleBounds(copy);
    UpdateStoredExtent(true);
    ClearViewStates(VARIANT_TRUE);
}

void Map::UpdateStoredExtent(bool force) {
    if (view_states_.restoring) return;
    // A fixed extent takes the place of what the transformation shows, and neither force nor the
    // tolerance matters then.
    if (auto_extent_.type == AutoExtentType::FixedExtent) {
        extents_.visible = CloneOf(auto_extent_.extent);
        return;
    }
    const auto shown = ComputeVisibleExtent();
    // Shifts of up to half a point keep the old extent, so tiny differences do not replace the one
    // that callers were given. A forced update takes even those.
    if (force || !extents_.visible ||
        DiffersByMoreThan(BoundsOf(shown), BoundsOf(extents_.visible), HalfPointInMapUnits())) {
        extents_.visible = shown;
    }
    extents_.stored_copy = CloneOf(extents_.visible);
}

ComPtr<IEnvelope> Map::ComputeVisibleExtent() const {
    const auto transformation = Transformation();
    if (!IsDisplayManaged() || IsEmptyGeometry(frame_.geometry))
        return Get(transformation, &IDisplayTransformation::GetFittedBounds);

    // On a page, the frame's own shape is more exact than its pixels.
    const WKSEnvelope bounds = BoundsOf(Get(transformation, &IDisplayTransformation::GetVisibleBounds));
    return MakeEnvelope(WidenToProportions(bounds, BoundsOf(frame_.geometry)),
                        Get(transformation, &IDisplayTransformation::GetSpatialReference));
}

void Map::CopyLayerSpatialReferenceDomain(ILayer* layer) {
    const auto domain = DomainOf(layer);
    // This changes the map's current reference itself, not a copy.
    if (domain && reference_.current)
        reference_.current->SetDomain(domain->xmin, domain->xmax, domain->ymin, domain->ymax);
}

double Map::HalfPointInMapUnits() const {
    return Get(Transformation(), &IDisplayTransformation::FromPoints, kHalfPoint);
}

double Map::GetTwoPointDistance() const {
    return Get(Transformation(), &IDisplayTransformation::FromPoints, kPickTolerancePoints);
}

}  // namespace oxar::carto

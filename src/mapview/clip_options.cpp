// The shape that the map is clipped to, where it comes from, and the layers that are exempt from it.

#include "map/map.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/page_layout.h"
#include "platform/quire/map_queries.h"

namespace oxar::carto {

namespace {

// Copies the set but shares its items. The source is rewound first because NextItem goes on from
// the set's own position, so a caller's enumeration of that set is disturbed. Null gives null.
ComPtr<ISet> CopyOfSet(ISet* set) {
    auto copy = set ? Create<ISet>(CLSID_ObjectSet) : nullptr;
    if (!copy) return nullptr;
    set->Reset();
    while (const auto item = NextItem(set)) copy->Add(item);
    return copy;
}

}  // namespace

HRESULT Map::GetClipType(ClipType* type) {
    return CopyOut(clip_.type, type);
}

// The blender is told only of a real change. The geometry stays as it is until ApplyClipOption
// next runs.
HRESULT Map::SetClipType(ClipType type) {
    if (type != clip_.type) NotifyBlender();
    return Store(clip_.type, type);
}

HRESULT Map::GetClipMap(IMap** map) {
    return clip_.map.CopyTo(map);
}

// A map cannot be clipped to its own shape, as that shape would depend on itself.
HRESULT Map::SetClipMap(IMap* map) {
    return SameObject(map, AsMap()) ? E_INVALIDARG : Store(clip_.map, map);
}

// Brings the geometry up to date first, so a caller sees the present shape of the clip map or
// page, and gets a clone of it.
HRESULT Map::GetClipGeometry(IGeometry** geometry) {
    OXAR_CLEAR_OUT(geometry);
    ApplyClipOption();
    return CloneOf(clip_.geometry).CopyTo(geometry);
}

// Stores a copy in the map's spatial reference; an envelope becomes a rectangle. Null clears the
// geometry and leaves the clip type alone.
HRESULT Map::SetClipGeometry(IGeometry* geometry) {
    if (!SameObject(geometry, clip_.geometry)) NotifyBlender();
    const auto reference = Get(geometry, &IGeometry::GetSpatialReference);
    clip_.geometry = Supports<IEnvelope>(geometry) ? MakeRectangle(BoundsOf(geometry), reference) : CloneOf(geometry);
    if (!clip_.geometry) return S_OK;

    ChangeSpatialReference(clip_.geometry, reference, reference_.current);
    // Without this step the next ApplyClipOption would find the type None and clear the geometry
    // just set.
    if (clip_.type == ClipType::None) clip_.type = ClipType::Custom;
    return S_OK;
}

HRESULT Map::GetClipBorder(IBorder** border) {
    return CloneOf(clip_.border).CopyTo(border);
}

HRESULT Map::SetClipBorder(IBorder* border) {
    return Store(clip_.border, CloneOf(border));
}

HRESULT Map::GetClipExemptLayers(ISet** layers) {
    return CopyOfSet(clip_.exempt_layers).CopyTo(layers);
}

// The set is copied on the way in and out, so later changes to the caller's set do not reach the
// map.
HRESULT Map::SetClipExemptLayers(ISet* layers) {
    NotifyBlender();
    return Store(clip_.exempt_layers, CopyOfSet(layers));
}

HRESULT Map::SetClipOptionValue(VARIANT_BOOL on) {
    return Store(clip_.option_value, on);
}

HRESULT Map::GetClipOptionValue(VARIANT_BOOL* on) {
    return CopyOut(clip_.option_value, on);
}

HRESULT Map::SetClipShapeKind(int16_t kind) {
    return Store(clip_.shape_settings.kind, kind);
}

HRESULT Map::GetClipShapeKind(int16_t* kind) {
    return CopyOut(clip_.shape_settings.kind, kind);
}

HRESULT Map::SetClipShapeSource(IUnknown* source) {
    return Store(clip_.shape_settings.source, source);
}

HRESULT Map::GetClipShapeSource(IUnknown** source) {
    return clip_.shape_settings.source.CopyTo(source);
}

HRESULT Map::SetClipShapeFilter(int16_t filter) {
    return Store(clip_.shape_settings.filter, filter);
}

HRESULT Map::GetClipShapeFilter(int16_t* filter) {
    return CopyOut(clip_.shape_settings.filter, filter);
}

HRESULT Map::SetClipShapeEnvelope(IEnvelope* envelope) {
    return Store(clip_.shape_settings.envelope, CloneOf(envelope));
}

HRESULT Map::GetClipShapeEnvelope(IEnvelope** envelope) {
    return CloneOf(clip_.shape_settings.envelope).CopyTo(envelope);
}

HRESULT Map::SetClipShapeUnits(int16_t units) {
    return Store(clip_.shape_settings.units, units);
}

HRESULT Map::GetClipShapeUnits(int16_t* units) {
    return CopyOut(clip_.shape_settings.units, units);
}

HRESULT Map::SetClipShapeOption(int16_t option) {
    return Store(clip_.shape_settings.option, option);
}

HRESULT Map::GetClipShapeOption(int16_t* option) {
    return CopyOut(clip_.shape_settings.option, option);
}

// Derives the geometry from the clip type. Custom keeps what was set, and so does MapShape without
// a map or PageShape without a page index. The flag makes a nested call return at once, for
// instance when asking for the other map's shape leads back here.
void Map::ApplyClipOption() {
    if (clip_.applying) return;
    const ScopedValue applying(clip_.applying, true);
    if (clip_.type == ClipType::MapShape && clip_.map) {
        SetClipGeometry(GetMapShape(clip_.map, false, true));
    } else if (clip_.type == ClipType::PageShape && display_.page_index) {
        SetClipGeometry(Get(display_.page_index, &IPageIndex::GetCurrentPageShape));
    } else if (clip_.type == ClipType::None) {
        SetClipGeometry(nullptr);
    }
}

bool Map::HasClipLayers() const {
    return Get(clip_.exempt_layers, &ISet::GetCount) > 0;
}

// The set is asked with the layer's IUnknown, the one interface pointer that COM guarantees to be
// the same for an object however it was reached.
bool Map::IsClipLayer(ILayer* layer) const {
    return layer && Get(clip_.exempt_layers, &ISet::Contains, As<IUnknown>(layer));
}

}  // namespace oxar::carto

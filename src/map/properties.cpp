/// The map's name, units and scales.

#include <cmath>
#include <limits>

#include "map/map.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/kernos/units.h"

namespace oxar::carto {
namespace {

// Measures along the spheroid of `system`. Both points are projected into that system before their
// coordinates are read, since GeodesicDistance needs them on the same spheroid whose axis it is
// given.
double MeasureOnSpheroid(IGeographicSystem* system, IPoint* from, IPoint* to, oxarUnits units) {
    const auto spheroid = Get(Get(system, &IGeographicSystem::GetDatum), &IDatum::GetSpheroid);
    const double semi_major_axis = Get(spheroid, &ISpheroid::GetSemiMajorAxis);
    const double flattening = Get(spheroid, &ISpheroid::GetFlattening);
    from->Project(system);
    to->Project(system);
    const WKSPoint a = CoordsOf(from);
    const WKSPoint b = CoordsOf(to);
    // The last argument is the squared eccentricity, worked out from the flattening f as (2 - f) *
    // f. A flattening of 0.00335281 gives about 0.00669438, and a sphere, with f = 0, gives 0.
    return GeodesicDistance(a.X, a.Y, b.X, b.Y, units, nullptr, nullptr, semi_major_axis,
                            (2 - flattening) * flattening);
}

}  // namespace

HRESULT Map::GetName(BSTR* name) {
    return CopyOut(document_.name, name);
}

HRESULT Map::SetName(BSTR name) {
    return Store(document_.name, name);
}

HRESULT Map::GetDescription(BSTR* description) {
    return CopyOut(document_.description, description);
}

HRESULT Map::SetDescription(BSTR description) {
    return Store(document_.description, description);
}

HRESULT Map::GetSecondText(BSTR* text) {
    return CopyOut(document_.second_text, text);
}

// Saved from stream version 30 on, so a map written in an older form comes back without it.
HRESULT Map::SetSecondText(BSTR text) {
    return Store(document_.second_text, text);
}

HRESULT Map::SetFullExtentOverride(IEnvelope* extent) {
    return Store(extents_.full_override, extent);
}

// The units are held by the display transformation and not by the map, so without one there is
// nothing to read or set and the call fails. The map scale below works the same way.
HRESULT Map::GetMapUnits(oxarUnits* units) {
    OXAR_CLEAR_OUT(units);
    const auto transformation = Transformation();
    return transformation ? transformation->GetUnits(units) : E_FAIL;
}

HRESULT Map::SetMapUnits(oxarUnits units) {
    const auto transformation = Transformation();
    return transformation ? transformation->SetUnits(units) : E_FAIL;
}

HRESULT Map::GetDistanceUnits(oxarUnits* units) {
    return CopyOut(document_.distance_units, units);
}

// Independent of the map units: these are the units in which ComputeDistance answers. DeriveUnits
// fills them in when they are still unknown.
HRESULT Map::SetDistanceUnits(oxarUnits units) {
    return Store(document_.distance_units, units);
}

HRESULT Map::GetMapScale(double* scale) {
    OXAR_CLEAR_OUT(scale);
    const auto transformation = Transformation();
    return transformation ? transformation->GetScale(scale) : E_FAIL;
}

HRESULT Map::SetMapScale(double scale) {
    const auto transformation = Transformation();
    return transformation ? transformation->SetScale(scale) : E_FAIL;
}

// Reads the transformation's value. ApplyReferenceScale keeps a second copy in document_, which is
// the one that MapWriter saves, so the two have to be set together.
HRESULT Map::GetReferenceScale(double* scale) {
    OXAR_CLEAR_OUT(scale);
    const auto transformation = Transformation();
    return transformation ? transformation->GetReferenceScale(scale) : E_FAIL;
}

// Succeeds even without a transformation, as the document's copy is still updated.
HRESULT Map::SetReferenceScale(double scale) {
    ApplyReferenceScale(scale, /*notify_basemaps=*/true);
    return S_OK;
}

void Map::ApplyReferenceScale(double scale, bool notify_basemaps) {
    // Has to be worked out before the old value is overwritten. The margin is so small that at
    // ordinary scales, 24000 for instance, any difference at all counts as a change.
    const bool changed = std::abs(document_.reference_scale - scale) > std::numeric_limits<double>::epsilon();
    document_.reference_scale = scale;
    if (const auto transformation = Transformation()) transformation->SetReferenceScale(scale);
    // Basemap layers are told only of a real change, and after the transformation has the new
    // scale. The notice below goes out even when the same scale is set again.
    if (notify_basemaps && changed) NotifyBasemapLayers(nullptr, VARIANT_TRUE);
    NotifyContentsChanged();
}

HRESULT Map::GetOutputSwitch(VARIANT_BOOL* on) {
    return CopyOut(Get(display_.screen, &IScreenDisplay::GetManaged), on);
}

HRESULT Map::SetOutputSwitch(VARIANT_BOOL on) {
    // The screen display holds this switch. With no screen the value is dropped, yet the call
    // still succeeds.
    if (display_.screen) display_.screen->SetManaged(on);
    return S_OK;
}

HRESULT Map::ComputeDistance(IPoint* from, IPoint* to, double* distance) {
    if (!from || !to || !distance) return E_POINTER;
    const oxarUnits map_units = Get(this, &IMap::GetMapUnits);
    const auto geographic = reference_.current.As<IGeographicSystem>();
    // Degrees are not a fixed length on the ground, so they are measured on the spheroid.
    // Otherwise the distance is taken in the plane, and the points are assumed to be in map units
    // already, as nothing projects them: from (0, 0) to (3000, 4000) in metres is 5 when the
    // distance units are kilometres.
    if (map_units == oxarDecimalDegrees && geographic) {
        *distance = MeasureOnSpheroid(geographic, from, to, document_.distance_units);
    } else {
        const WKSPoint a = CoordsOf(from);
        const WKSPoint b = CoordsOf(to);
        *distance = Distance(a.X, a.Y, b.X, b.Y, map_units, document_.distance_units);
    }
    return S_OK;
}

// Takes the numbers as they come, with no range check and no notice to anyone.
HRESULT Map::SetFrameSize(double width, double height) {
    frame_.width = width;
    frame_.height = height;
    return S_OK;
}

HRESULT Map::GetFrameSize(double* width, double* height) {
    // Both are tested before either is written, so a failed call leaves the caller's values alone.
    if (!width || !height) return E_POINTER;
    *width = frame_.width;
    *height = frame_.height;
    return S_OK;
}

HRESULT Map::SetSharedCache(VARIANT_BOOL shared) {
    return Store(caches_.shared_cache, shared);
}

HRESULT Map::GetSharedCache(VARIANT_BOOL* shared) {
    return CopyOut(caches_.shared_cache, shared);
}

// Reaches all document versions: the field dates from stream version 5, and the oldest form that
// is saved is 22.
HRESULT Map::SetHostSwitch(VARIANT_BOOL on) {
    return Store(document_.host_switch, on);
}

HRESULT Map::GetHostSwitch(VARIANT_BOOL* on) {
    return CopyOut(document_.host_switch, on);
}

HRESULT Map::GetPrimaryValue(int16_t* value) {
    return CopyOut(document_.primary_value, value);
}

HRESULT Map::SetPrimaryValue(int16_t value) {
    return Store(document_.primary_value, value);
}

}  // namespace oxar::carto

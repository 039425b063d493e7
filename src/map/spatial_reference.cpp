/// The map's coordinate system, and what follows when it changes.

#include "framework/constants.h"
#include "map/map.h"
#include "map/reference_precision.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/lamina/units.h"
#include "platform/quire/map_queries.h"

namespace oxar::carto {
namespace {

/// The object that the map keeps: the caller's own when another map shares it already, else a copy.
ComPtr<ISpatialReference> PrepareForMap(ISpatialReference* given) {
    ComPtr<ISpatialReference> reference = given;
    if (!reference) return nullptr;
    reference->SetHeightPrecision(NanValue, NanValue);
    // An unshared reference is copied, so that what the caller does to it later does not reach the
    // map. If the copy fails, the caller's object is used after all.
    if (!Get(reference.As<IShareableReference>(), &IShareableReference::GetShared)) {
        if (auto copy = CloneOf(reference)) reference = std::move(copy);
    }
    // The mark lets the next map that is given this object keep it as it is, so that both hold one
    // reference.
    if (const auto shareable = reference.As<IShareableReference>()) shareable->SetShared(VARIANT_TRUE);
    FillUnsetPrecision(reference, /*including_xy=*/true);
    return reference;
}

// Answers "not the same", with success, when either side is null or cannot be compared.
HRESULT CompareReferences(ISpatialReference* former, ISpatialReference* given, VARIANT_BOOL& same) {
    same = VARIANT_FALSE;
    const auto first = As<IClone>(former);
    const auto second = As<IClone>(given);
    if (!first || !second) return S_OK;
    OXAR_RETURN_IF_FAILED(first->IsEqual(second, &same));
    // The stricter test runs only after IsEqual has said yes, so it can turn a yes into a no but
    // not the reverse. Where it is not offered, the answer of IsEqual stands.
    const auto strict = As<ISpatialReferenceComparison>(former);
    return same && strict ? strict->IsSameReference(given, &same) : S_OK;
}

/// Whether coordinates of no known system are probably degrees; the margin allows for a zoomed-out world.
bool LooksLikeDegrees(const WKSEnvelope& bounds) {
    constexpr double kLongitudeLimit = 400;
    constexpr double kLatitudeLimit = 200;
    // All four edges must lie inside the limits. A world from -180 to 180 by -90 to 90 passes,
    // while an easting of 500000 fails.
    return bounds.XMin > -kLongitudeLimit && bounds.XMax < kLongitudeLimit && bounds.YMin > -kLatitudeLimit &&
           bounds.YMax < kLatitudeLimit;
}

}  // namespace

HRESULT Map::GetSpatialReference(ISpatialReference** reference) {
    return reference_.current.CopyTo(reference);
}

// Swaps the coordinate system and carries the contents over to it, keeping the map scale. The
// order matters: the former reference and the scale are taken first, then contents, units, extent
// and scale are set, and listeners are told last.
HRESULT Map::SetSpatialReference(ISpatialReference* reference) {
    if (reference_.locked) return E_UNEXPECTED;
    if (!reference_.current && !reference) return S_OK;
    const auto transformation = Transformation();
    if (!transformation) return E_FAIL;

    const auto former = reference_.current;
    const auto prepared = PrepareForMap(reference);
    VARIANT_BOOL same = VARIANT_FALSE;
    // Compared before the map is touched, so a failure here leaves the old reference in place.
    OXAR_RETURN_IF_FAILED(CompareReferences(former, reference, same));
    // Stored even when the two are the same, so the map takes on the newly prepared object, but
    // then nothing is converted and no event is fired.
    reference_.current = prepared;
    if (same) return S_OK;

    const ScopedValue changing(reference_.changing, true);
    // Read now and set again below, because the new units and extent would otherwise leave the map
    // at another scale.
    const double scale = MapScale();
    const auto change = transformation.As<IReferenceChange>();
    // The former value is put back at the end, not simply false, in case a caller has already
    // marked a change in progress.
    const VARIANT_BOOL was_changing = Get(change, &IReferenceChange::GetChangingReference);
    if (change) change->SetChangingReference(VARIANT_TRUE);

    transformation->SetSpatialReference(reference);
    ConvertContents(former, reference);
    // Must come before the scale is restored, since a scale depends on the units of the map.
    DeriveUnits();
    SetVisibleExtent(extents_.visible);
    SetMapScale(scale);

    if (change) change->SetChangingReference(was_changing);
    // Fired once units, extent and scale have settled, so listeners see the map in its new state.
    FireEvent(this, &IActiveViewEvents::OnSpatialReferenceChanged);
    EmptyMapCache();
    NotifyBasemapLayers(nullptr, VARIANT_TRUE);
    return S_OK;
}

void Map::ConvertContents(ISpatialReference* from, ISpatialReference* to) {
    // Done first, because each conversion below is given the full extent of the map. Recording is
    // held back so that this change is not recorded as one.
    const auto full_extent = ComputeFullExtent();
    extents_.recording_suppressed = VARIANT_TRUE;
    SetFullExtent(full_extent);
    extents_.recording_suppressed = VARIANT_FALSE;

    // The conversion starts from a clone, so the stored copy itself stays in its former
    // coordinates.
    if (extents_.stored_copy) extents_.visible = CloneOf(extents_.stored_copy);
    ChangeSpatialReference(extents_.visible, from, to, extents_.full);
    ChangeSpatialReference(clip_.geometry, from, to, extents_.full);
    ChangeSpatialReference(auto_extent_.extent, from, to, extents_.full);
    ChangeSpatialReference(frame_.admin_geometry, from, to, extents_.full);

    const auto graphics = graphics_.basic.As<IAlterableSpatialReference>();
    if (Get(graphics, &IAlterableSpatialReference::CanAlterSpatialReference)) {
        graphics->AlterSpatialReference(reference_.current);
    }
    // Comes last, so that the elements are judged as they are after the conversion.
    RemoveInvalidElements();
}

void Map::DeriveUnits() {
    const auto reference = reference_.current;
    // Without a reference the units can only be inferred from the coordinates. If those do not
    // look like degrees, both units stay as they were.
    if (!reference && !LooksLikeDegrees(BoundsOf(Get(Transformation(), &IDisplayTransformation::GetBounds)))) return;

    const oxarUnits units = reference ? LookupUnitCode(reference) : oxarDecimalDegrees;
    SetMapUnits(units);
    const bool measurable =
        !reference || Supports<IProjectedSystem>(reference) || Supports<IGeographicSystem>(reference);
    // Fills in unknown distance units but leaves a choice already made. A reference that is
    // neither projected nor geographic sets the map units alone.
    if (measurable && document_.distance_units == oxarUnknownUnits) document_.distance_units = units;
}

// While this is set, SetSpatialReference answers E_UNEXPECTED, even for a null reference.
HRESULT Map::SetSpatialReferenceLock(VARIANT_BOOL locked) {
    return Store(reference_.locked, locked);
}

HRESULT Map::GetSpatialReferenceLock(VARIANT_BOOL* locked) {
    return CopyOut(reference_.locked, locked);
}

// Hands out the map's own set, not a copy, so what a caller adds to it is saved with the map.
HRESULT Map::GetGeographicTransformations(IGeographicTransformationSet** transformations) {
    return reference_.transformations.CopyTo(transformations);
}

// Adds the map's transformations to the set that the factory shares. Nothing is taken out of that
// set, and nothing happens without a coordinate system or with an empty set.
void Map::PushGeographicTransformations() {
    const auto own = reference_.transformations;
    if (!reference_.current || Get(own, &IGeographicTransformationSet::GetCount) == 0) return;
    const auto shared = Get(Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory),
                            &ISpatialReferenceFactory::GetSharedTransformations);
    if (!shared) return;

    own->Reset();
    TransformDirection direction{};
    for (ComPtr<IGeographicTransformation> transformation; own->Next(&direction, transformation.Put()) == S_OK;) {
        shared->Add(direction, transformation);
    }
}

}  // namespace oxar::carto

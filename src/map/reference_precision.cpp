/*
 * Fills in the precision and tolerance values that a spatial reference lacks, and resets a
 * tolerance that came from data. Both functions change the object they are given, so callers who
 * must not affect others pass a copy, as PrepareForMap does for a reference that is not shared.
 */
#include "map/reference_precision.h"

#include "oxar/com/properties.h"

namespace oxar::carto {

void FillUnsetPrecision(ISpatialReference* reference, bool including_xy) {
    const auto tolerance = As<IReferenceTolerance>(reference);
    const auto resolution = As<IReferenceResolution>(reference);
    // Both interfaces are needed; with one absent, nothing is changed at all.
    if (!tolerance || !resolution) return;

    if (including_xy && !Get(reference, &ISpatialReference::HasXYPrecision)) {
        resolution->SetDefaultXYPrecision();
        tolerance->SetDefaultXYTolerance();
    }
    if (!Get(reference, &ISpatialReference::HasMeasurePrecision)) resolution->SetDefaultMeasurePrecision();
    if (!Get(reference, &ISpatialReference::HasHeightPrecision)) resolution->SetDefaultHeightPrecision();

    // Any state but Valid counts as unset. The states are asked for after the precisions are
    // filled in, so they are judged with those in place.
    const auto is_unset = [&](auto state) { return Get(tolerance, state) != ToleranceState::Valid; };
    if (is_unset(&IReferenceTolerance::GetXYToleranceState)) tolerance->SetDefaultXYTolerance();
    if (is_unset(&IReferenceTolerance::GetHeightToleranceState)) tolerance->SetDefaultHeightTolerance();
    if (is_unset(&IReferenceTolerance::GetMeasureToleranceState)) tolerance->SetDefaultMeasureTolerance();
}

void ResetTolerance(ISpatialReference* reference) {
    const auto tolerance = As<IReferenceTolerance>(reference);
    if (!tolerance) return;
    // Has to be read before the default overwrites it. With a default of 0.001, an own tolerance
    // of 0.0001 ends as the minimum, and one of 0.01 as the default.
    const double own = Get(tolerance, &IReferenceTolerance::GetXYTolerance);
    tolerance->SetDefaultXYTolerance();
    if (own < Get(tolerance, &IReferenceTolerance::GetXYTolerance)) tolerance->SetMinimumXYTolerance();
}

}  // namespace oxar::carto

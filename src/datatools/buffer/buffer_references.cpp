/*
 * Settles in which coordinates shapes are buffered and returned, and moves them there. The
 * caller's references are first compared and cloned; once the input's extent is known, they are
 * checked against it, the shapes are projected and the domains are widened. The steps share the
 * references and the two skip flags of the run, so their order matters.
 */
#include "datatools/buffer/buffer_references.h"

#include <numbers>

#include "datatools/buffer/temporary_systems.h"
#include "oxar/com/persistence.h"
#include "platform/kernos/units.h"

namespace oxar::carto {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr WKSEnvelope kWholeEarth{-180, -90, 180, 90};

/// False only for a geographic system whose longitudes and latitudes the extent exceeds by more than rounding, as
/// data cut at 180 degrees often does by a few units of the last digit.
bool CanHoldExtent(ISpatialReference* reference, const WKSEnvelope& extent) {
    const auto longitudes = As<ILongitudeBounds>(reference);
    if (!longitudes) return true;
    WKSEnvelope earth = kWholeEarth;
    // Only the longitudes come from the system. One that runs from 0 to 360 thus accepts an X of
    // 200, which the default of -180 to 180 would refuse.
    longitudes->GetLeftLongitude(VARIANT_TRUE, &earth.XMin);
    longitudes->GetRightLongitude(VARIANT_TRUE, &earth.XMax);
    earth.Expand(kGeographicRounding, kGeographicRounding);
    return earth.Contains(extent);
}

// Relabels the shapes without moving them: their coordinates stay as they are, unlike in
// `ProjectShapes`.
void SetShapesSpatialReference(BufferRun& run, ISpatialReference* reference) {
    run.references.input = reference;
    for (const auto& shape : run.shapes) shape->SetSpatialReference(reference);
}

void ProjectShapes(BufferRun& run, ISpatialReference* reference) {
    if (!reference) return;
    run.references.processing = reference;
    run.progress.BeginStep(LoadText(TextId::ProjectingBufferedShapes));
    for (const auto& shape : run.shapes) shape->Project(reference);
}

void ChooseTemporaryProjection(BufferRun& run) {
    // An alias, so it follows when `ProjectShapes` replaces the processing reference. For input
    // that is not projected, the line below is therefore fitted in the Mercator system, and the
    // shapes are projected twice.
    auto& processing = run.references.processing;
    processing = CloneOf(run.references.input);
    // The line is fitted in a plane.
    if (!Supports<IProjectedSystem>(processing)) ProjectShapes(run, CreateMercatorSystem(processing));
    const auto fitted = CreateHotineTwoPointCenter(processing, BoundsOfEach(run.shapes));
    ProjectShapes(run, fitted ? fitted : processing);
}

void WidenDomainToExtent(ISpatialReference* reference, const WKSEnvelope& extent) {
    WKSEnvelope domain = DomainOf(reference);
    if (domain.Contains(extent)) return;
    domain.Union(extent);
    SetDomainOf(reference, domain);
}

}  // namespace

void PrepareSpatialReferences(BufferRun& run) {
    BufferReferences& references = run.references;
    if (references.projection == BufferProjection::PerShape || references.projection == BufferProjection::Fitted) {
        references.processing = nullptr;
    }
    // Identity has to be tested before the cloning below, after which the references would be
    // different objects even where the caller passed the same one.
    run.skip_input_projection = references.processing && SameObject(references.processing, references.input);
    run.skip_output_projection = references.processing && SameObject(references.processing, references.output);
    // Clones, because `WidenDomains` changes the domains of both.
    references.processing = CloneOf(references.processing);
    references.output = CloneOf(references.output ? references.output : references.input);
}

void ReconcileSpatialReferences(BufferRun& run, const WKSEnvelope& extent) {
    BufferReferences& references = run.references;
    if (!CanHoldExtent(references.input, extent)) {
        SetShapesSpatialReference(run, Create<ISpatialReference>(CLSID_UnknownSystem));
    }
    const bool input_known = !Supports<IUnknownSystem>(references.input);
    // When just one side is known, the other decides. An unknown output strips the input of its
    // reference. An unknown input takes on the output's reference if its numbers fit: an X of
    // 500000 cannot be degrees, so with a geographic output both sides end up unknown.
    if (Supports<IUnknownSystem>(references.output)) {
        if (input_known) SetShapesSpatialReference(run, nullptr);
    } else if (input_known) {
        return;
    } else if (CanHoldExtent(references.output, extent)) {
        SetShapesSpatialReference(run, references.output);
        return;
    } else {
        references.output = references.input;
    }

    // From here on the run works in plain coordinates: no projection in or out, and one reference
    // object for both processing and output.
    run.references_known = false;
    run.skip_input_projection = run.skip_output_projection = true;
    references.projection = BufferProjection::None;
    references.processing = references.output;
}

void ProjectInputShapes(BufferRun& run) {
    if (run.references.projection == BufferProjection::Fitted) {
        ChooseTemporaryProjection(run);
    } else if (!run.skip_input_projection) {
        ProjectShapes(run, run.references.processing);
    }
}

void WidenDomains(const BufferReferences& references, const WKSEnvelope& extent, double distance) {
    for (const auto& reference : {references.processing, references.output, references.domain}) {
        if (!reference) continue;
        // The extent is projected for each reference separately, and the margin is added
        // afterwards in that reference's own units.
        WKSEnvelope reach = ProjectedBounds(extent, references.input, reference);
        const double margin = DistanceInReferenceUnits(distance, reference, references);
        reach.Expand(margin, margin);
        WidenDomainToExtent(reference, reach);
    }
}

double DistanceInReferenceUnits(double distance, ISpatialReference* reference, const BufferReferences& units) {
    if (const auto projected = As<IProjectedSystem>(reference)) {
        // Goes through metres: 1 kilometre in a system whose unit is 0.3048 m gives 1000 / 0.3048,
        // about 3280.84.
        return ConvertUnits(distance, units.distance_units, oxarMeters) / MetersPerUnit(projected);
    }
    if (const auto geographic = As<IGeographicSystem>(reference)) {
        // Goes through radians, as the angular unit need not be the degree: 9 degrees are 0.15708
        // radians, which makes 10 in a unit of pi/200.
        const double radians = ConvertUnits(distance, units.distance_units, oxarDecimalDegrees) * kRadiansPerDegree;
        return radians / Get(Get(geographic, &IGeographicSystem::GetAngularUnit), &IAngularUnit::GetRadiansPerUnit);
    }
    return ConvertUnits(distance, units.distance_units, units.map_units);
}

}  // namespace oxar::carto

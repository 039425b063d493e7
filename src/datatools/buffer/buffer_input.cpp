/// Reading the shapes that are to be buffered.
#include <algorithm>
#include <cmath>

#include "datatools/buffer/buffer_references.h"
#include "oxar/com/errors.h"
#include "oxar/com/persistence.h"

namespace oxar::carto {
namespace {

// Stands both for a field that was not found and for a run that takes no distances from a field.
constexpr int32_t kNoField = -1;

void MakeTwoDimensional(IGeometry* shape) {
    if (const auto heights = As<IHeightAware>(shape)) heights->SetHeightAware(VARIANT_FALSE);
    if (const auto measures = As<IMeasureAware>(shape)) measures->SetMeasureAware(VARIANT_FALSE);
}

// Makes each vertex a shape of its own, so one feature can add many entries to the run. The points
// get the multipoint's reference because a WKSPoint carries only X and Y.
void ExplodeMultipoint(IGeometry* multipoint, ShapeList& shapes) {
    const auto reference = Get(multipoint, &IGeometry::GetSpatialReference);
    for (const WKSPoint& position : VerticesOf(multipoint)) {
        if (const auto point = MakePoint(position, reference)) shapes.emplace_back(point);
    }
}

/// `shape` is the run's own copy.
void AddShape(BufferRun& run, IGeometry* shape) {
    if (IsEmptyGeometry(shape)) return;
    const GeometryType type = Get(shape, &IGeometry::GetGeometryType);
    // Once two types have met, the result stays Mixed: polygon, polygon, line gives Polygon,
    // Polygon, Mixed, and a further polygon differs from Mixed and so keeps it. A multipoint is
    // recorded as such although its points are what is stored.
    run.input_type = run.shapes.empty() || type == run.input_type ? type : GeometryType::Mixed;

    // A shape that does not know its coordinates could not be projected.
    const auto reference = Get(shape, &IGeometry::GetSpatialReference);
    if (!reference || Supports<IUnknownSystem>(reference)) shape->SetSpatialReference(run.references.input);
    SimplifyIfNeeded(shape, run.always_simplify);
    MakeTwoDimensional(shape);
    if (type == GeometryType::Multipoint) {
        ExplodeMultipoint(shape, run.shapes);
    } else {
        run.shapes.emplace_back(shape);
    }
}

// Without a cursor there is no field to find, so a run over graphics that asks for field distances
// ends in the error of `ReadShapes`.
int32_t FindDistanceField(IFeatureCursor* cursor, const String& name) {
    int32_t index = kNoField;
    return cursor && !name.empty() && cursor->FindField(BString(name), &index) == S_OK ? index : kNoField;
}

/// 0, which gives no buffer, for anything but a number.
double DistanceOf(IFeature* feature, int32_t field) {
    const double distance = Get(feature, &IRow::GetValue, field).ToDouble();
    return std::isfinite(distance) ? distance : 0;
}

HRESULT ReadFeatures(BufferRun& run, int32_t distance_field) {
    ComPtr<IFeature> feature;
    HRESULT result = S_OK;
    // The end of the cursor shows as a code other than S_OK or as a null feature. The last code is
    // returned, so a failed read reaches the caller while S_FALSE passes as success.
    while ((result = run.input.cursor->NextFeature(feature.Put())) == S_OK && feature) {
        ComPtr<IGeometry> shape;
        // A copy is needed because `AddShape` changes the shape in place.
        OXAR_RETURN_IF_FAILED(feature->GetShapeCopy(shape.Put()));
        AddShape(run, shape);
        // Growing the list to the number of shapes fills just the new entries. If 5 shapes are
        // there and a multipoint adds 3, entries 5 to 7 all get this feature's distance; an empty
        // shape adds no entry. This keeps the two lists parallel.
        if (distance_field != kNoField)
            run.field_distances.resize(run.shapes.size(), DistanceOf(feature, distance_field));
    }
    return result;
}

/// `Elements` is a graphics container or an enumerator of elements.
template <class Elements>
HRESULT ReadElements(BufferRun& run, Elements& elements) {
    elements.Reset();
    ComPtr<IElement> element;
    HRESULT result = S_OK;
    while ((result = elements.Next(element.Put())) == S_OK) {
        const auto shape = CloneOf(Get(element, &IElement::GetGeometry));
        if (!shape) return ReportError(E_FAIL, u"an element to be buffered has no shape");
        AddShape(run, shape);
    }
    return result;
}

HRESULT ReadShapes(BufferRun& run) {
    int32_t distance_field = kNoField;
    if (run.distances.mode == BufferMode::Field) {
        distance_field = FindDistanceField(run.input.cursor, run.distances.field);
        if (distance_field == kNoField)
            return ReportError(E_FAIL, u"there is no field \"" + run.distances.field + u'"');
    }
    if (run.input.cursor) return ReadFeatures(run, distance_field);
    if (run.input.selected_elements) return ReadElements(run, *run.input.selected_elements);
    // S_FALSE is no failure, so a run without any source goes on to the check for an empty list in
    // `ReadBufferInput`.
    return run.input.graphics ? ReadElements(run, *run.input.graphics) : S_FALSE;
}

/// How far a buffer can reach beyond its shape. Most side options take a negative distance outward too.
double LargestDistance(const BufferRun& run) {
    const BufferDistances& distances = run.distances;
    // Signs are dropped, as this is a margin. A distance of 10 with 3 rings at -5 gives max(10,
    // 15) = 15, and a field distance of -20 then raises it to 20.
    double largest = std::max(std::abs(distances.distance),
                              std::abs(distances.ring_distance) * static_cast<double>(distances.ring_count));
    for (const double distance : run.field_distances) largest = std::max(largest, std::abs(distance));
    return largest;
}

}  // namespace

HRESULT ReadBufferInput(BufferRun& run) {
    run.progress.BeginStep(LoadText(TextId::ReadingInputFeatures));
    OXAR_RETURN_IF_FAILED(ReadShapes(run));
    if (run.shapes.empty()) return ReportError(E_ABORT, u"there are no shapes to buffer");

    // Measured before the shapes are projected, since `WidenDomains` takes the extent to be in the
    // input reference.
    WKSEnvelope extent = WKSEnvelope::Empty();
    for (const auto& shape : run.shapes) extent.Union(BoundsOf(shape));
    // Has to precede the projection, which it may switch off. The domains come last because a
    // fitted processing reference exists only once the shapes have been projected.
    ReconcileSpatialReferences(run, extent);
    ProjectInputShapes(run);
    WidenDomains(run.references, extent, LargestDistance(run));
    return S_OK;
}

}  // namespace oxar::carto

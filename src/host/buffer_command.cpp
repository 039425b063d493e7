/// oxarmap buffer
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "host/commands.h"
#include "host/data_output.h"
#include "host/failure.h"
#include "host/numbers.h"
#include "host/progress.h"
#include "host/source_kinds.h"
#include "host/sources.h"
#include "oxar/carto/buffer_tool.h"
#include "oxar/com/errors.h"
#include "oxar/com/properties.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/filters.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/spatial_reference.h"
#include "platform/os/heap.h"

namespace oxar::host {
namespace {

constexpr int32_t kMostRings = 1000;
/// No two places on the earth lie further apart than half its equator.
constexpr double kHalfEquator = std::numbers::pi * 6'378'137;
/// Coordinates tell apart places no nearer than about this share of their size.
constexpr double kFinestShare = 1e-12;

struct BufferOptions {
    std::string source;
    DataOutput output;
    std::optional<double> distance;
    std::optional<int32_t> rings;
    std::optional<std::string> field;
    bool dissolve = false;
};

void CheckUsage(const BufferOptions& options) {
    if (!options.distance && !options.field) throw UsageError("buffer needs --distance or --field");
    if (options.distance && (*options.distance == 0 || !std::isfinite(*options.distance))) {
        throw UsageError("--distance takes a number of metres other than 0");
    }
}

/// Two significant digits.
std::string Rounded(double number) {
    char digits[32];
    return {digits, std::to_chars(std::begin(digits), std::end(digits), number, std::chars_format::general, 2).ptr};
}

/// The finest distance in metres that the coordinates of the buffers can show. Longitudes and latitudes are buffered
/// in metres about each shape, which reach round the earth at most.
double FinestDistance(IFeatureClass* features, ISpatialReference* reference) {
    if (!Supports<IProjectedSystem>(reference)) return kHalfEquator * kFinestShare;
    const WKSEnvelope box = BoundsOf(Get(As<IGeoDataset>(features), &IGeoDataset::GetExtent));
    const double size = std::max({std::abs(box.XMin), std::abs(box.XMax), std::abs(box.YMin), std::abs(box.YMax)});
    if (!std::isfinite(size)) return 0;  // No features, which the tool then says.
    const auto unit = Get(As<IProjectedSystem>(reference), &IProjectedSystem::GetLinearUnit);
    return size * Get(unit, &ILinearUnit::GetMetersPerUnit) * kFinestShare;
}

/// Projected data is buffered as it is. Degrees are no length, so there each shape gets a projection of its own, whose
/// distances are true from its centre only.
void SetReferences(IFeatureCursorBuffer2* tool, ISpatialReference* reference) {
    tool->PutInputSpatialReference(reference);
    tool->PutProcessingSpatialReference(reference);
    tool->PutOutputSpatialReference(reference);
    if (Supports<IGeographicSystem>(reference)) {
        As<IBufferProcessingParameter>(tool)->PutProjectionOption(BufferProjection::PerShape);
    }
}

/// Rings are bands that leave out the shape and each other.
void SetRings(IFeatureCursorBuffer2* tool, const BufferOptions& options, ISpatialReference* reference) {
    const auto parameters = As<IBufferProcessingParameter>(tool);
    tool->SetRings(*options.rings, *options.distance);
    tool->PutSideOption(BufferSide::Outside);
    parameters->PutClipRings(VARIANT_TRUE);
    // Merging the shapes first saves most of the clipping, but a continent is too large for one temporary projection.
    parameters->PutApplySideOptionToRings(
        ToVariantBool(*options.distance > 0 && !Supports<IGeographicSystem>(reference)));
}

/// The polygons of a source, and those among them that a negative distance buffers inward.
struct InwardPolygons {
    int32_t all = 0;
    int32_t inward = 0;
};

/// The tool gives no buffer to a feature whose distance is empty, 0 or no number, and says nothing of it; so such a
/// feature is refused here. It gives none either to a point or a line whose distance is below 0: of a distance field,
/// those are left out with a note, unless no other feature is left. A source of mixed shapes is taken for the type of
/// its first, so each shape is looked at.
InwardPolygons RequireBuffersOfAll(IFeatureLayer* layer, IFeatureClass* features, IQueryFilter* taken,
                                   const BufferOptions& options) {
    const std::string field = options.field.value_or("");
    const int32_t index = options.field ? RequireField(features, "--field", field) : -1;
    if (const std::string_view contents = index < 0 ? "" : NonNumericContents(features, index); !contents.empty()) {
        throw Failure("--field: " + field + " of " + options.source + " holds " + std::string(contents) +
                      ", not distances");
    }
    int32_t shapes = 0, without = 0, left_out = 0;
    InwardPolygons polygons;
    std::vector<std::pair<ShapeKind, int32_t>> below{{ShapeKind::Points, 0}, {ShapeKind::Lines, 0}};
    ComPtr<IFeatureCursor> cursor;
    Check(layer->Search(taken, VARIANT_TRUE, cursor.Put()), options.source);
    while (true) {
        ComPtr<IFeature> feature;
        Check(cursor->NextFeature(feature.Put()), options.source);
        if (!feature) break;
        const auto shape = Get(feature, &IFeature::GetShape);
        if (IsEmptyGeometry(shape)) continue;  // The tool steps over it.
        ++shapes;
        const Variant value = index < 0 ? Variant() : Get(feature.As<IRow>(), &IRow::GetValue, index);
        const double distance = index < 0 ? options.distance.value_or(0) : value.HasValue() ? value.ToDouble() : 0;
        if (distance == 0 || std::isnan(distance)) ++without;
        const GeometryType type = Get(shape, &IGeometry::GetGeometryType);
        if (type == GeometryType::Polygon) {
            ++polygons.all;
            if (distance < 0) ++polygons.inward;
        } else if (distance < 0) {
            ++below[type == GeometryType::Point || type == GeometryType::Multipoint ? 0 : 1].second;
            ++left_out;
        }
    }
    const std::string share = " of " + Grouped(shapes) + " features of " + options.source;
    if (without > 0) {
        throw Failure("--field: " + field + " is empty or 0 in " + Grouped(without) + share +
                      ", which would get no buffer");
    }
    if (left_out == 0) return polygons;
    std::erase_if(below, [](const auto& kind) { return kind.second == 0; });
    if (index < 0) {
        throw Failure("--distance: only polygons can be buffered inward, and " + Grouped(left_out) + share +
                      " are points or lines");
    }
    if (left_out == shapes) {
        throw Failure("--field: " + field + " is below 0 in " + Grouped(left_out) + share +
                      ", and only polygons can be buffered inward");
    }
    Note("buffer left out the " + CountedShapes(below) + " of " + options.source + " whose " + field +
         " is below 0: only polygons can be buffered inward");
    return polygons;
}

/// A distance as the option gave it, in one style of numbers.
std::string DistanceText(double distance) {
    if (distance == std::trunc(distance) && std::abs(distance) < 1e15) {
        return (distance < 0 ? "-" : "") + Grouped(static_cast<int64_t>(std::abs(distance)));
    }
    char digits[32];
    return {digits, std::to_chars(std::begin(digits), std::end(digits), distance).ptr};
}

/// "the 1 polygon", "all 5 polygons" or "3 of 5 polygons".
std::string ShareOfPolygons(int32_t share, int32_t all) {
    if (share < all) return Grouped(share) + " of " + Grouped(all) + (all == 1 ? " polygon" : " polygons");
    return all == 1 ? "the 1 polygon" : "all " + Grouped(all) + " polygons";
}

/// An inward buffer of a polygon that is nowhere wider than twice the distance is empty, and the tool stores none for
/// it; so the note says how many it wiped out, and of rings, which rings. Dissolved buffers no longer tell their
/// polygons apart, so of them only a ring or an output that holds nothing is told.
void NoteWipedOut(IDatasetName* name, const BufferOptions& options, InwardPolygons polygons) {
    const auto written = WrittenFeatures(name, options.output);
    const int32_t inward = polygons.inward;
    // Of a distance field that takes some polygons outward, those that it takes inward.
    const std::string of_source =
        " of " + options.source + (polygons.inward < polygons.all ? " whose " + *options.field + " is below 0" : "");
    const std::string holds_none = ", so " + options.output.path + " holds no features";
    if (!options.rings) {
        const std::string buffer =
            options.field ? "buffer by " + *options.field : "buffer of " + DistanceText(*options.distance) + " m";
        const int32_t all = Get(written, &IFeatureClass::GetFeatureCount, nullptr);
        if (all == 0) {
            Note(buffer + " wiped out " + ShareOfPolygons(inward, inward) + of_source + holds_none);
            return;
        }
        if (options.dissolve) return;
        // Of a distance field, the buffers of those with a negative distance.
        const auto filter = options.field ? MakeQueryFilter(u"BufferDist < 0") : nullptr;
        const int32_t left = options.field ? Get(written, &IFeatureClass::GetFeatureCount, filter) : all;
        if (left < inward) Note(buffer + " wiped out " + ShareOfPolygons(inward - left, inward) + of_source);
        return;
    }
    // Ring k lies between (k - 1) and k times the distance, and its inner edge is in FromBufDst.
    const int32_t rings = *options.rings;
    const double distance = *options.distance;
    std::vector<int32_t> left(rings + 1);
    const auto filter = MakeQueryFilter(u"");
    filter->SetSubFields(BString(u"FromBufDst"));
    ComPtr<IFeatureCursor> cursor;
    Check(written->SearchFeatures(filter, VARIANT_TRUE, cursor.Put()), options.output.path);
    const int32_t from = IndexOfField(cursor, u"FromBufDst");
    while (true) {
        ComPtr<IFeature> feature;
        Check(cursor->NextFeature(feature.Put()), options.output.path);
        if (!feature) break;
        const int64_t ring = std::llround(Get(feature.As<IRow>(), &IRow::GetValue, from).ToDouble() / distance);
        if (ring >= 1 && ring <= rings) ++left[ring];
    }
    // Neighbouring rings that are wiped out of as many polygons are told as one stretch.
    std::vector<std::string> wiped;
    int32_t wiped_rings = 0;
    for (int32_t ring = 1; ring <= rings;) {
        const auto lost = [&](int32_t k) { return options.dissolve ? (left[k] == 0 ? inward : 0) : inward - left[k]; };
        const int32_t first = ring, count = lost(ring);
        while (ring <= rings && lost(ring) == count) ++ring;
        if (count <= 0) continue;
        wiped_rings += ring - first;
        wiped.push_back("from " + DistanceText(distance * (first - 1)) + " to " + DistanceText(distance * (ring - 1)) +
                        " m in " + ShareOfPolygons(count, inward));
    }
    if (wiped.empty()) return;
    const bool none = std::ranges::count(left, 0) == rings + 1;
    Note("buffer of " + Grouped(rings) + " rings of " + DistanceText(distance) + " m wiped out the " +
         (wiped_rings == 1 ? "ring " : "rings ") + Listed(wiped) + of_source + (none ? holds_none : ""));
}

/// Null for every feature; of data that mixes kinds, a filter of its polygons for an inward buffer, with a note of what
/// it leaves.
ComPtr<IQueryFilter> InwardKind(IFeatureLayer* layer, const BufferOptions& options) {
    if (options.distance.value_or(0) >= 0) return nullptr;
    const std::vector<ShapeKind> kinds = KindsOf(layer);
    if (std::ranges::find(kinds, ShapeKind::Areas) == kinds.end()) {
        throw Failure("--distance: only polygons can be buffered inward, and " + options.source + " holds none");
    }
    if (kinds.size() < 2) return nullptr;
    const auto features = Get(layer, &IFeatureLayer::GetFeatureClass);
    std::vector<std::pair<ShapeKind, int32_t>> left;
    for (const ShapeKind kind : kinds) {
        if (kind == ShapeKind::Areas) continue;
        const auto of_kind = MakeQueryFilter(u"");
        Check(of_kind.As<IFilterShapeKind>()->SetShapeKind(kind), options.source);
        left.emplace_back(kind, Get(features, &IFeatureClass::GetFeatureCount, of_kind));
    }
    Note("buffer left out the " + CountedShapes(left) + " of " + options.source +
         ": only polygons can be buffered inward");
    const auto polygons = MakeQueryFilter(u"");
    Check(polygons.As<IFilterShapeKind>()->SetShapeKind(ShapeKind::Areas), options.source);
    return polygons;
}

/// Names the first feature that has a longitude or latitude off the earth, with the value.
std::string FeatureOffTheEarth(IFeatureLayer* layer, ISpatialReference* reference, const std::string& source) {
    WKSEnvelope earth{-180, -90, 180, 90};
    if (const auto longitudes = As<ILongitudeBounds>(reference)) {
        longitudes->GetLeftLongitude(VARIANT_TRUE, &earth.XMin);
        longitudes->GetRightLongitude(VARIANT_TRUE, &earth.XMax);
    }
    earth.Expand(kGeographicRounding, kGeographicRounding);
    // The least or the most of a range that passes the limits.
    const auto off = [](double least, double most, double low, double high) {
        return least < low ? std::optional(least) : high < most ? std::optional(most) : std::nullopt;
    };
    ComPtr<IFeatureCursor> cursor;
    Check(layer->Search(nullptr, VARIANT_TRUE, cursor.Put()), source);
    while (true) {
        ComPtr<IFeature> feature;
        Check(cursor->NextFeature(feature.Put()), source);
        if (!feature) return source + " has longitudes or latitudes that lie off the earth";
        const auto shape = Get(feature, &IFeature::GetShape);
        if (IsEmptyGeometry(shape)) continue;
        const WKSEnvelope box = BoundsOf(shape);
        const auto longitude = off(box.XMin, box.XMax, earth.XMin, earth.XMax);
        const auto latitude = off(box.YMin, box.YMax, earth.YMin, earth.YMax);
        if (!longitude && !latitude) continue;
        char digits[32];
        const double value = longitude ? *longitude : *latitude;
        const std::string text(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
        std::string failure = "feature " + FeatureIdOf(feature) + " of " + source;
        failure += longitude ? " has longitude " : " has latitude ";
        failure += text;
        return failure += ", which lies off the earth";
    }
}

void Buffer(const BufferOptions& options) {
    CheckUsage(options);
    // Dissolved rings are overlays of millions of vertices on many threads, each of which would keep a heap of its
    // own as large as the largest overlay that it met: four heaps hold a sixth less at the peak around the world's
    // coasts. Other buffers are many small shapes, whose threads would wait for each other at fewer heaps.
    if (options.rings && options.dissolve) ShareHeaps(4);
    const auto layer = OpenSourceLayer(options.source);
    const auto features = Get(layer, &IFeatureLayer::GetFeatureClass);
    const auto reference = Get(features.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference);
    if (!features) throw Failure(options.source + " holds no features");
    RequireRows(features.As<ITable>(), options.source);
    RequireShapes(features, options.source);
    RequireShownFeatures(layer, options.source);
    // Without one, the distance would be taken in whatever units the coordinates happen to have.
    if (!Supports<IProjectedSystem>(reference) && !Supports<IGeographicSystem>(reference)) {
        throw Failure(WithoutCoordinateSystem(options.source) + ", so " + (options.field ? "--field" : "--distance") +
                      " cannot be in metres");
    }
    if (Supports<IGeographicSystem>(reference) && options.distance &&
        std::abs(*options.distance) * options.rings.value_or(1) > kHalfEquator) {
        throw Failure(std::string(options.rings ? "--distance times --rings" : "--distance") +
                      " would reach past the far side of the earth, which lies about 20,000 km away");
    }
    if (const double finest = FinestDistance(features, reference);
        options.distance && std::abs(*options.distance) < finest) {
        throw Failure("--distance " + Rounded(*options.distance) + " is finer than the coordinates of " +
                      options.source + " can show, which is about " + Rounded(finest) + " metres");
    }
    // Of data that mixes kinds, an inward buffer takes the polygons, and the parts of collections that are polygons.
    const ComPtr<IQueryFilter> taken = InwardKind(layer, options);
    const InwardPolygons inward = options.field || *options.distance < 0
                                      ? RequireBuffersOfAll(layer, features, taken, options)
                                      : InwardPolygons{};
    ComPtr<IFeatureCursor> cursor;
    Check(layer->Search(taken, VARIANT_TRUE, cursor.Put()), options.source);

    const auto tool = Require<IFeatureCursorBuffer2>(CLSID_FeatureCursorBuffer);
    tool->PutInputCursor(cursor);
    tool->PutCancelTracker(MakeTracker());
    tool->PutDissolve(ToVariantBool(options.dissolve));
    tool->PutSideOption(BufferSide::Grown);
    SetReferences(tool, reference);
    if (options.field) {
        tool->SetDistanceField(BString(ToUtf16(*options.field)));
    } else if (options.rings) {
        SetRings(tool, options, reference);
    } else {
        tool->SetBufferDistance(*options.distance);
    }

    WriteDataOutput(options.output, {options.source}, CLSID_FeatureClassName, [&](IDatasetName* name) {
        const HRESULT result = tool->Buffer(As<IName>(name));
        if (result == E_ABORT) Check(result, options.source);
        // The tool has then taken the degrees for metres.
        if (result == S_FALSE && Supports<IGeographicSystem>(reference)) {
            throw Failure(FeatureOffTheEarth(layer, reference, options.source));
        }
        if (SUCCEEDED(result) && inward.inward > 0) NoteWipedOut(name, options, inward);
        return result;
    });
}

}  // namespace

void AddBufferCommand(CLI::App& app) {
    const auto options = std::make_shared<BufferOptions>();
    CLI::App& buffer = *app.add_subcommand("buffer", "Make the areas within a distance of features");
    buffer.footer(
        "Longitude-latitude data is measured on a map of each feature's own, centred on it: distances are true at\n"
        "its middle and fall short further out, by up to 4 % at the far side of a large country (0.96 of 100 km\n"
        "for Canada near Nova Scotia). Projected data is measured on its map.\n"
        "Example:\n  oxarmap buffer data/countries.gpkg -o zones.gpkg --distance 200000 --dissolve");
    buffer.callback([options] { Buffer(*options); });

    buffer.add_option("SOURCE", options->source, "The features")->required();
    AddDataOutputOptions(buffer, options->output);
    auto* distance =
        buffer.add_option("--distance", options->distance, "A negative one goes into polygons")->type_name("METRES");
    buffer.add_option("--rings", options->rings, "So many bands, each as wide as the distance")
        ->type_name("N")
        ->check(CLI::Range(1, kMostRings))
        ->needs(distance);
    buffer.add_option("--field", options->field, "Holds each feature's distance in metres")
        ->type_name("FIELD")
        ->excludes(distance);
    buffer.add_flag("--dissolve", options->dissolve, "Merge the buffers that meet");
}

}  // namespace oxar::host

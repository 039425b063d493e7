/// oxarmap dissolve, combine, overlay and nearest
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <tuple>

#include "host/commands.h"
#include "host/data_output.h"
#include "host/ellipsoid_distance.h"
#include "host/failure.h"
#include "host/numbers.h"
#include "host/progress.h"
#include "host/source_kinds.h"
#include "host/sources.h"
#include "host/values.h"
#include "oxar/carto/feature_index.h"
#include "oxar/carto/geoprocessor.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/os/windows.h"

namespace oxar::host {
namespace {

// The tool also takes First and Last, but gives the smallest and the largest value for them, which their names would
// not say.
constexpr std::string_view kStatistics[] = {"Count", "Average", "Sum", "Minimum", "Maximum", "StdDev", "Variance"};
// These are refused for fields that do not hold numbers. Count, Minimum and Maximum are let
// through for texts and dates.
constexpr std::string_view kStatisticsOfNumbers[] = {"Average", "Sum", "StdDev", "Variance"};
// Shown in the help and in the error for a bad --stat, so it has to name the same words as
// kStatistics.
constexpr const char* kStatisticList = "Count, Average, Sum, Minimum, Maximum, StdDev or Variance";

// Each entry of `statistics` is still the text typed by the user, FIELD.STATISTIC. SummariesOf
// turns it round to STATISTIC.FIELD, the order that the tool's list uses.
struct DissolveOptions {
    std::string source;
    DataOutput output;
    std::string key;
    std::vector<std::string> statistics;
};

// The order of `sources` matters: the first one gives the output its fields and is the only one
// that must hold features.
struct CombineOptions {
    std::vector<std::string> sources;
    DataOutput output;
};

// The two sources are not interchangeable: `input` is cut and names the output's kinds of shape,
// while `overlay` does the cutting.
struct OverlayOptions {
    std::string operation;
    std::string input;
    std::string overlay;
    DataOutput output;
};

// `place` stays text until Nearest parses it, so that error messages can quote it as it was typed.
struct NearestOptions {
    std::string source;
    std::string place;
};

ComPtr<ITrackCancel> MakeTrackerSaying(std::u16string_view activity) {
    auto tracker = MakeTracker();
    Get(tracker, &ITrackCancel::GetProgressor)->SetMessage(BString(activity));
    return tracker;
}

// Makes a new geoprocessor with a tracker of its own for each call, so an output of several layers
// uses a separate one for each layer.
ComPtr<IBasicGeoprocessor> MakeGeoprocessor(std::u16string_view activity) {
    // What its message box says is also in the one line that reports the failure.
    ReplaceMessageBoxHandler([](std::u16string_view, std::u16string_view, UINT) {});
    auto geoprocessor = Require<IBasicGeoprocessor>(CLSID_BasicGeoprocessor);
    geoprocessor->SetCancelTracker(MakeTrackerSaying(activity));
    return geoprocessor;
}

/// An item of a summary list.
std::string Summary(ITable* input, const std::string& option, const std::string& statistic, const std::string& field) {
    RequireField(input, option, field);
    // The items of the list are joined with commas, so a comma in a name would split one item in
    // two.
    if (field.find(',') != std::string::npos) throw Failure(option + ": the name '" + field + "' has a comma in it");
    return statistic + '.' + field;
}

std::string SummaryOfStatOption(ITable* input, const std::string& text) {
    using CLI::detail::to_lower;
    // The last point divides the text, so a field name may hold points itself: "a.b.Sum" is the
    // field "a.b" with "Sum".
    const size_t point = text.rfind('.');
    // Text without a point gives an empty word, which matches no statistic. It is therefore
    // refused before `point` is used to cut out the field's name.
    const std::string word = point == std::string::npos ? "" : text.substr(point + 1);
    // Case does not matter, so "name.count" is as good as "name.Count".
    const auto is_word = [&](std::string_view known) { return to_lower(std::string(known)) == to_lower(word); };
    if (std::ranges::none_of(kStatistics, is_word)) {
        throw UsageError("--stat takes FIELD.STATISTIC with " + std::string(kStatisticList) + ", not '" + text + "'");
    }
    const std::string field = text.substr(0, point);
    std::string summary = Summary(input, "--stat", word, field);
    // The tool counts each text or date as a 1, so their sums and averages would be counts.
    const std::string_view contents = NonNumericContents(input, IndexOfField(input, ToUtf16(field)));
    // `contents` is empty for a field of numbers. Shapes are refused for each statistic, even
    // Count, whereas texts and dates are refused only for the four that calculate.
    if (!contents.empty() && (contents == "shapes" || std::ranges::any_of(kStatisticsOfNumbers, is_word))) {
        throw Failure("--stat " + text + ": " + field + " of " +
                      ToUtf8(Get(As<IDataset>(input), &IDataset::GetName).View()) + " holds " + std::string(contents) +
                      ", not numbers");
    }
    return summary;
}

/// The parts of an output that holds a layer for each kind, or one part for a layer of its own name.
std::vector<std::string> PartsFor(const std::vector<ShapeKind>& kinds) {
    // With no kinds (a table) or a single kind there is one part without a name, so callers get at
    // least one position to write. Only from two kinds on does position i stand for the kind at i.
    if (kinds.size() < 2) return {""};
    std::vector<std::string> parts;
    for (const ShapeKind kind : kinds) parts.emplace_back(WordFor(kind));
    return parts;
}

/// Says which layer of the output holds which kind.
void NoteLayersByKind(const DataOutput& output, const std::string& what, const std::vector<std::string>& parts) {
    if (parts.size() < 2) return;
    const std::string stem = std::filesystem::path(output.path).stem().string();
    std::vector<std::string> layers;
    // Builds the output's file name without its extension, an underscore and the part. For
    // groups.gpkg each layer is thus named "groups_" and the word for its kind.
    for (const std::string& part : parts) (layers.emplace_back(stem) += '_') += part;
    Note(output.path + ": " + what + " mixes kinds of shape, so each kind has a layer of its own: " + Listed(layers));
}

// Builds the comma-separated list that tells the tool what to keep for each group. With --by
// map_color, --stat name.Count and a shape field named "shape" it is
// "Dissolve.shape,Minimum.map_color,Count.name". A table without shapes starts at the second item.
std::string SummariesOf(ITable* input, const DissolveOptions& options) {
    std::string summaries;
    const auto layer = As<IFeatureLayer>(input);
    // The input may be a layer or a bare feature class, and the shape field's name is looked up in
    // whichever is there.
    if (const auto features = layer ? Get(layer, &IFeatureLayer::GetFeatureClass) : As<IFeatureClass>(input)) {
        const auto shape = Get(Get(input, &IClass::GetFields), &IFields::GetField,
                               IndexOfField(features, Get(features, &IFeatureClass::GetShapeFieldName).View()));
        summaries = "Dissolve." + ToUtf8(Get(shape, &IField::GetName).View()) + ',';
    }
    RequireValueField(input, "--by", options.key);
    // Within a group all values of the key are equal, so the minimum is simply the group's own
    // value, and it carries the key into the output.
    summaries += Summary(input, "--by", "Minimum", options.key);
    for (const std::string& text : options.statistics) summaries += ',' + SummaryOfStatOption(input, text);
    return summaries;
}

// Runs the tool once for each part of the output. A source of features goes through SourceKinds,
// which splits it by kind of shape; a plain table has no kinds and is passed to the tool as it is.
void Dissolve(const DissolveOptions& options) {
    const auto table = OpenSourceTable(options.source);
    const bool of_features = Supports<IFeatureClass>(table);
    RequireRows(table, options.source);
    // Each kind of shape is dissolved on its own, into a layer of its kind; the kinds share the source's fields.
    std::optional<SourceKinds> kinds;
    if (of_features) {
        kinds.emplace(options.source, options.output.path);
        RequireShownFeatures(kinds->Whole(), options.source);
    }
    std::vector<ShapeKind> taken;
    // For a table this list stays empty. The callback below then takes the table itself and does
    // not index the list.
    for (const auto& kind : kinds ? kinds->Kinds() : std::vector<SourceKinds::Kind>{}) taken.push_back(kind.kind);
    // Worked out once from the whole source and used for each kind, so a bad field name is
    // reported before any output is written.
    const std::string summaries = SummariesOf(of_features ? kinds->Whole().As<ITable>() : table, options);

    const std::vector<std::string> parts = PartsFor(taken);
    WriteDataOutputs(options.output, {options.source}, of_features ? CLSID_FeatureClassName : CLSID_TableName, parts,
                     [&](IDatasetName* name, size_t position) {
                         const auto input = of_features ? kinds->LayerOf(taken[position]).As<ITable>() : table;
                         return MakeGeoprocessor(u"Dissolving...")
                             ->Dissolve(input, VARIANT_FALSE, BString(ToUtf16(options.key)),
                                        BString(ToUtf16(summaries)), name, nullptr);
                     });
    NoteLayersByKind(options.output, options.source, parts);
}

// Puts the sources into one layer when they share a kind of shape, and otherwise into one layer
// for each kind. An empty `kinds` is the sign for the first case in the code below.
void Combine(const CombineOptions& options) {
    std::vector<std::unique_ptr<SourceKinds>> sources;
    for (const std::string& source : options.sources) {
        sources.push_back(std::make_unique<SourceKinds>(source, options.output.path));
        // The first source gives the output its fields and kind of shape; a later one without features adds none.
        if (&source == &options.sources.front()) {
            RequireRows(Get(sources.back()->Whole(), &IFeatureLayer::GetFeatureClass).As<ITable>(), source);
            RequireShownFeatures(sources.back()->Whole(), source);
        }
    }
    // Where the sources mix kinds, each kind of every source goes to a layer of its kind, with the first's fields.
    std::vector<ShapeKind> kinds;
    // This fixed order decides the order of the output's layers, whatever the order of the
    // sources.
    for (const ShapeKind kind : {ShapeKind::Points, ShapeKind::Lines, ShapeKind::Areas}) {
        const auto holds = [&](const auto& source) {
            const SourceKinds::Kind* own = source->Find(kind);
            // A kind that a source lists but holds no features of does not call for a layer by
            // itself.
            return own && own->count > 0;
        };
        if (std::ranges::any_of(sources, holds)) kinds.push_back(kind);
    }
    const bool mixed = kinds.size() > 1;
    // With one kind the sources are read whole and the output is a single layer under its own
    // name.
    if (!mixed) kinds.clear();
    const std::vector<std::string> parts = PartsFor(kinds);
    WriteDataOutputs(options.output, options.sources, CLSID_FeatureClassName, parts,
                     [&](IDatasetName* name, size_t position) {
                         const auto layers = Require<IObjectArray>(CLSID_ObjectArray);
                         ComPtr<ITable> schema;
                         if (kinds.empty()) {
                             for (const auto& source : sources) layers->Add(source->Whole());
                             schema = sources.front()->Whole().As<ITable>();
                         } else {
                             const ShapeKind kind = kinds[position];
                             for (const auto& source : sources) {
                                 // Sources without this kind are left out of the run. The first
                                 // source still gives the fields, as `schema`, whichever sources
                                 // hold the kind.
                                 if (source->Find(kind)) layers->Add(source->LayerOf(kind));
                             }
                             schema = sources.front()->LayerOf(kind).As<ITable>();
                         }
                         return MakeGeoprocessor(u"Combining...")
                             ->CombineTables(layers, schema, As<IFeatureClassName>(name), nullptr);
                     });
    // With several sources the mixture may arise only between them, so the note then blames "the
    // data" and not one file.
    NoteLayersByKind(options.output, mixed && sources.size() > 1 ? "the data" : options.sources.front(), parts);
}

/// The kinds of shape of the overlay that can cut those of the input: a union takes its own kind only, and the others
/// cut what is of their kind or fewer dimensions.
std::vector<ShapeKind> CuttingKinds(ShapeKind input, const SourceKinds& overlay, bool unites) {
    std::vector<ShapeKind> cutting;
    for (const auto& kind : overlay.Kinds()) {
        // The comparison relies on ShapeKind rising with the dimension: points, then lines, then
        // areas. Lines as input are cut by lines and areas but not by points; areas are cut by
        // areas alone. For a union only the same kind will do.
        if (unites ? kind.kind == input : kind.kind >= input) cutting.push_back(kind.kind);
    }
    return cutting;
}

// Pairs each kind of the input with the kinds of the overlay that can cut it, runs the operation
// once for each pair, and afterwards reports layers that came out empty and shapes that had no
// partner. If no pair exists, it fails before any output is made.
void Overlay(const OverlayOptions& options) {
    constexpr double kNoSnapping = 0;
    // Any word but "clip" and "intersect" selects the union. The option's list of allowed words
    // keeps others from getting here.
    const auto operation = options.operation == "clip"        ? &IBasicGeoprocessor::OverlayInputFields
                           : options.operation == "intersect" ? &IBasicGeoprocessor::OverlayBothFieldsByShapeType
                                                              : &IBasicGeoprocessor::OverlayBothFields;
    const bool unites = options.operation == "union";
    SourceKinds input(options.input, options.output.path);
    RequireRows(Get(input.Whole(), &IFeatureLayer::GetFeatureClass).As<ITable>(), options.input);
    RequireShapes(Get(input.Whole(), &IFeatureLayer::GetFeatureClass), options.input);
    SourceKinds overlay(options.overlay, options.output.path);
    RequireRows(Get(overlay.Whole(), &IFeatureLayer::GetFeatureClass).As<ITable>(), options.overlay);
    RequireShapes(Get(overlay.Whole(), &IFeatureLayer::GetFeatureClass), options.overlay);
    // Both sources pass the checks for rows and shapes before either is tested for shown features,
    // so a wrong overlay file is named first.
    RequireShownFeatures(input.Whole(), options.input);
    RequireShownFeatures(overlay.Whole(), options.overlay);
    // The layers of the output that hold nothing, as where no shape overlaps another; their kinds when they are many.
    std::vector<std::string> empty_layers;
    std::vector<std::string> empty_kinds;
    // Used for the single layer and for each of several. It returns the tool's result unchanged,
    // so the writer of the output decides what a failure means.
    const auto run = [&](IFeatureLayer* cut, IFeatureLayer* by, IDatasetName* name) {
        ComPtr<IFeatureClass> output;
        const HRESULT result =
            std::invoke(operation, MakeGeoprocessor(u"Overlaying..."), As<ITable>(cut), VARIANT_FALSE, As<ITable>(by),
                        VARIANT_FALSE, kNoSnapping, As<IFeatureClassName>(name), output.Put());
        // An overlay that finds nothing still succeeds, so the written layer has to be counted to
        // notice it. After a failure there may be nothing to count, hence the test of the result
        // first.
        if (SUCCEEDED(result) &&
            Get(WrittenFeatures(name, options.output), &IFeatureClass::GetFeatureCount, nullptr) == 0)
            empty_layers.push_back(ToUtf8(Get(name, &IDatasetName::GetName).View()));
        return result;
    };
    const auto note_empty = [&](size_t parts) {
        // `parts` is the number of layers written. If all of them are empty, the note speaks of
        // the whole input and names the output's path; if only some are, it names their kinds and
        // layers.
        if (empty_layers.empty()) return;
        std::string note = "overlay " + options.operation + " left nothing";
        if (empty_layers.size() < parts) note += " of the " + Listed(empty_kinds) + " of " + options.input;
        note += ", as ";
        note += empty_layers.size() < parts ? "none overlaps " : "no shape of " + options.input + " overlaps ";
        note += options.overlay + ": ";
        note += empty_layers.size() < parts ? Listed(empty_layers) : options.output.path;
        // The verb is singular for one layer, and also when all are empty, since the subject is
        // then the one output path. Two empty layers out of three take "hold".
        Note(note + (empty_layers.size() == 1 || empty_layers.size() == parts ? " holds" : " hold") + " no features");
    };
    // Each kind of the input is cut by the kinds of the overlay that can cut it, into a layer of its kind.
    std::vector<std::pair<ShapeKind, std::vector<ShapeKind>>> runs;
    std::vector<std::pair<ShapeKind, int32_t>> left_of_input, left_of_overlay;
    for (const auto& kind : input.Kinds()) {
        // `kind.kind` is one kind of the input, and the result may have several entries: points
        // can be cut by points, lines and areas at once.
        auto cutting = CuttingKinds(kind.kind, overlay, unites);
        if (cutting.empty()) {
            left_of_input.emplace_back(kind.kind, kind.count);
        } else {
            runs.emplace_back(kind.kind, std::move(cutting));
        }
    }
    // Only a union should keep the overlay's own shapes, so only there is it worth saying that
    // some of them were left out.
    if (unites) {
        for (const auto& kind : overlay.Kinds()) {
            if (!input.Find(kind.kind)) left_of_overlay.emplace_back(kind.kind, kind.count);
        }
    }
    // Serves both the failure below and the note at the end, so it is phrased to follow a colon in
    // either.
    const std::string reason = unites ? "a union unites shapes of one kind, which the other source does not hold"
                                      : "polygons cut shapes of every kind, lines cut lines and points, and points "
                                        "only points, and " +
                                            options.overlay + " holds none that cut them";
    if (runs.empty()) {
        throw Failure("overlay " + options.operation + ": no shape of " + options.input + " can be " +
                      (unites ? "united with " : "cut by ") + options.overlay + ": " + reason);
    }
    // With one kind on each side and a pair found, no shape is left without a partner. That is why
    // this path returns without the note on what was left out.
    if (!input.IsMixed() && !overlay.IsMixed()) {
        WriteDataOutput(options.output, {options.input, options.overlay}, CLSID_FeatureClassName,
                        [&](IDatasetName* name) { return run(input.Whole(), overlay.Whole(), name); });
        note_empty(1);
        return;
    }
    std::vector<ShapeKind> kinds;
    for (const auto& [kind, cutting] : runs) kinds.push_back(kind);
    // `parts`, `kinds` and `runs` have the same order, so a position in one is the position in the
    // others. With one run the single unnamed part still matches position 0.
    const std::vector<std::string> parts = PartsFor(kinds);
    WriteDataOutputs(options.output, {options.input, options.overlay}, CLSID_FeatureClassName, parts,
                     [&](IDatasetName* name, size_t position) -> HRESULT {
                         const auto& [kind, cutting] = runs[position];
                         const auto cut = input.LayerOf(kind);
                         // The number of empty layers before and after the run shows whether this
                         // one came out empty. That keeps empty_kinds in step with empty_layers
                         // without giving `run` the kind.
                         const size_t were_empty = empty_layers.size();
                         // The overlay's kinds that can cut it are read together, so that a clip keeps each feature
                         // once, with what any of them covers.
                         const HRESULT result =
                             run(cut, cutting.size() == 1 ? overlay.LayerOf(cutting.front()) : overlay.Whole(), name);
                         if (empty_layers.size() > were_empty) empty_kinds.emplace_back(WordFor(kind));
                         return result;
                     });
    note_empty(parts.size());
    // These shapes could not take part at all, unlike the shapes behind note_empty, which took
    // part and overlapped nothing.
    if (!left_of_input.empty() || !left_of_overlay.empty()) {
        std::string left;
        if (!left_of_input.empty()) left = CountedShapes(left_of_input) + " of " + options.input;
        if (!left_of_overlay.empty())
            left += (left.empty() ? "" : ", and the ") + CountedShapes(left_of_overlay) + " of " + options.overlay;
        Note("overlay " + options.operation + " left out the " + left + ": " + reason);
    }
    NoteLayersByKind(options.output, options.input, parts);
}

/// Where the distances from a place are measured. For longitudes and latitudes that is an azimuthal equidistant plane
/// about the place, in which every distance from it is the one along the ellipsoid; otherwise it is the data's own.
struct MeasuringPlane {
    ComPtr<ISpatialReference> reference;  // null for the data's own
    // In the coordinates of the plane: the origin for longitudes and latitudes, otherwise the
    // place as it was given.
    WKSPoint place;
    double meters_per_unit = 0;  // 0 when the data has no coordinate system
};

// Chooses between three cases. Geographic data gets a plane made for this place, projected data is
// measured in its own units, and data without a system is measured in units that cannot be turned
// into metres.
MeasuringPlane PlaneAround(ISpatialReference* data, WKSPoint place, const std::string& source) {
    if (const auto geographic = As<IGeographicSystem>(data)) {
        ComPtr<IProjectedSystem> plane;
        Check(Require<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory)
                  ->CreateProjectedSystem(kAzimuthalEquidistantCode, plane.Put()),
              source);
        const auto parameters = plane.As<IProjectionParameters>();
        // The plane is built on the data's own geographic system, so that no change of ellipsoid
        // comes between the two.
        Check(plane.As<IProjectedSystemDefinition>()->Define(nullptr, geographic), source);
        // Angles in the geographic system's own unit, as the place is given.
        Check(parameters->SetLatitudeOfOrigin(place.Y), source);
        Check(parameters->SetCentralMeridian(VARIANT_FALSE, place.X), source);
        // With no false easting or northing the centre of the projection has the coordinates 0, 0,
        // which is the place that is returned below.
        Check(parameters->SetFalseEasting(0), source);
        Check(parameters->SetFalseNorthing(0), source);
        return {plane.As<ISpatialReference>(), {0, 0}, 1};
    }
    if (const auto projected = As<IProjectedSystem>(data)) {
        // Distances stay in the data's unit until they are printed. With a unit of 0.3048 metres,
        // a distance of 100 is printed as 30.48 metres.
        return {nullptr, place, Get(Get(projected, &IProjectedSystem::GetLinearUnit), &ILinearUnit::GetMetersPerUnit)};
    }
    return {nullptr, place, 0};
}

/// The text of the layer's display field in the feature, if it has one other than the id.
std::string DisplayValue(IFeatureLayer* layer, int32_t id) {
    const BString field = Get(layer, &IFeatureLayer::GetDisplayField);
    if (field.View().empty()) return "";
    const auto features = Get(layer, &IFeatureLayer::GetFeatureClass);
    ComPtr<IFeature> feature;
    int32_t index = -1, id_index = -1;
    if (FAILED(features->GetFeature(id, feature.Put())) || FAILED(features->FindField(field, &index)) || index < 0)
        return "";
    features->FindField(Get(features, &IClass::GetObjectIdFieldName), &id_index);
    // The id has been printed already, so a display field that is the id field would show it
    // twice.
    if (index == id_index) return "";
    Variant value;
    if (FAILED(As<IRow>(feature)->GetValue(index, &value)) || !value.HasValue()) return "";
    return ToUtf8(value.ToText());
}

/// The feature nearest to the place along the ellipsoid, among those with the ids, or among all without them.
std::pair<int32_t, double> NearestAlongTheEllipsoid(IFeatureLayer* layer, const EllipsoidDistance& along,
                                                    const std::optional<std::vector<int32_t>>& ids,
                                                    const std::string& source) {
    // An id of -1 with an infinite distance means that nothing was measured. The caller tests for
    // it with `id < 0`.
    std::pair<int32_t, double> nearest{-1, std::numeric_limits<double>::infinity()};
    const auto features = Get(layer, &IFeatureLayer::GetFeatureClass);
    const auto measure = [&](IFeature* feature) {
        // The best distance so far is handed along as the second argument. Since a later feature
        // has to be strictly nearer, the first of several at the same distance is kept.
        const double distance = along.To(Get(feature, &IFeature::GetShape), nearest.second);
        if (distance < nearest.second) nearest = {Get(feature, &IRow::GetObjectId), distance};
    };
    // An empty list and no list are different things: the first measures nothing and returns -1,
    // the second measures all the features that the layer shows.
    if (ids) {
        for (const int32_t id : *ids) {
            ComPtr<IFeature> feature;
            Check(features->GetFeature(id, feature.Put()), source);
            measure(feature);
        }
        return nearest;
    }
    ComPtr<IFeatureCursor> cursor;
    Check(layer->Search(nullptr, VARIANT_TRUE, cursor.Put()), source);
    while (true) {
        ComPtr<IFeature> feature;
        Check(cursor->NextFeature(feature.Put()), source);
        if (!feature) return nearest;
        measure(feature);
    }
}

std::vector<int32_t> IdsIn(const Variant& list) {
    std::vector<int32_t> ids;
    // Anything but an array of 32-bit integers counts as no ids, and the caller then falls back to
    // measuring all features.
    if (list.vt != (VT_ARRAY | VT_I4) || !list.parray) return ids;
    const auto* first = static_cast<const int32_t*>(list.parray->pvData);
    // Reads the first dimension only. The numbers are copied, so the result stays valid after the
    // variant has released its array.
    ids.assign(first, first + list.parray->rgsabound[0].cElements);
    return ids;
}

// Finds a candidate through an index in a flat plane. For longitudes and latitudes it then
// measures along the ellipsoid where the plane is not exact, and measures all features when the
// index gave no answer.
void Nearest(const NearestOptions& options) {
    const auto layer = OpenSourceLayer(options.source);
    const auto features = Get(layer, &IFeatureLayer::GetFeatureClass);
    RequireRows(features.As<ITable>(), options.source);
    RequireShapes(features, options.source);
    RequireShownFeatures(layer, options.source);
    const auto reference = Get(features.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference);
    const WKSPoint given = ParsePoint("X,Y", options.place);
    const auto geographic = As<IGeographicSystem>(reference);
    std::optional<EllipsoidDistance> along;
    // `along` is set only for geographic data, and the steps below use it as the sign for that
    // case.
    if (geographic) {
        along.emplace(geographic, given);
        // Refused before the plane is built, since the plane is centred on this very point.
        if (!along->IsOnEarth()) {
            throw UsageError("X,Y: " + options.place + " is not a longitude and latitude on the earth");
        }
    }
    const MeasuringPlane plane = PlaneAround(reference, given, options.source);

    const auto index = Require<IFeatureIndex>(CLSID_FeatureIndex);
    Check(index->SetFeatureClass(features), options.source);
    const auto shown = MakeQueryFilter({});
    if (plane.reference) {
        const BString shape = Get(features, &IFeatureClass::GetShapeFieldName);
        // The cursor that fills the index and the index itself must work in the same plane as the
        // search point, so the reference is given to both.
        shown->SetOutputSpatialReference(shape, plane.reference);
        Check(index.As<IFeatureIndex2>()->SetOutputSpatialReference(shape, plane.reference), options.source);
    }
    ComPtr<IFeatureCursor> cursor;
    Check(layer->Search(shown, VARIANT_TRUE, cursor.Put()), options.source);
    index->SetFeatureCursor(cursor);

    // A search reaches as far as the indexed extent is large, so that has to take in the place.
    const WKSPoint place = plane.place;
    const auto reach = MakeEnvelope({place.X, place.Y, place.X, place.Y}, plane.reference);
    const HRESULT built = index->BuildIndex(MakeTrackerSaying(u"Indexing..."), reach);
    // For geographic data a failed index is no reason to stop, because measuring all features can
    // still answer. Otherwise there is no second way.
    if (!along) Check(built, options.source);
    // A result that is a success but not S_OK passes the check above, so it needs this test of its
    // own.
    if (built != S_OK && !along) throw Failure(options.source + " holds features, but none with a shape");

    int32_t id = 0;
    double distance = 0;
    const auto query = index.As<IIndexQuery2>();
    const HRESULT found =
        built == S_OK ? query->NearestFeature(MakePoint(place, plane.reference), &id, &distance) : S_FALSE;
    if (!along) Check(found, options.source);

    // The plane keeps the distance to each point, but its straight edges are only near the bent ones.
    // Of data that mixes kinds, the type of its first shape is not that of the others.
    const std::vector<ShapeKind> kinds = KindsOf(layer);
    const bool has_edges = std::ranges::any_of(kinds, [](ShapeKind kind) { return kind != ShapeKind::Points; });
    // A distance of 0 cannot be bettered, and for points the plane is exact already, so in both
    // cases the costlier second search is skipped.
    if (along && has_edges && found == S_OK && distance > 0) {
        // A feature nearer along the ellipsoid has points as near in the plane, and its edges there bend between
        // vertices at most some 2 degrees apart.
        ComPtr<IFeature> feature;
        Check(features->GetFeature(id, feature.Put()), options.source);
        constexpr double kLongestBend = 250'000;
        // No limit is given here, because the full distance to this one feature is needed to size
        // the search.
        const double exact = along->To(Get(feature, &IFeature::GetShape), std::numeric_limits<double>::infinity());
        // The larger of the two distances plus the allowance is half the side of a square about
        // the origin. With 1,000,000 m in the plane and 1,040,000 m along the ellipsoid the square
        // reaches 1,290,000 m each way.
        const double far = std::max(distance, exact) + kLongestBend;
        Variant ids;
        Check(query->IntersectedFeatureIds(MakeRectangle({-far, -far, far, far}, plane.reference), &ids),
              options.source);
        // Replaces both values together. If the square gave no ids, the id becomes -1 and the next
        // step measures all features.
        std::tie(id, distance) = NearestAlongTheEllipsoid(layer, *along, IdsIn(ids), options.source);
    }
    if (along && (found != S_OK || id < 0)) {
        // The plane shows only what lies less than half the earth away, so all lies about the place's antipode.
        std::tie(id, distance) = NearestAlongTheEllipsoid(layer, *along, std::nullopt, options.source);
    }
    // The last resort has been tried by now for geographic data, so an id below zero means that no
    // feature has a shape to measure.
    if (id < 0) throw Failure(options.source + " holds features, but none with a shape");

    ComPtr<IFeature> feature;
    Check(features->GetFeature(id, feature.Put()), options.source);
    std::cout << FeatureIdOf(feature);
    // The value is left out with its space when it is empty, so the line then holds just the id
    // and the distance.
    if (const std::string value = DisplayValue(layer, id); !value.empty()) std::cout << ' ' << value;
    // The factor is 1 for the plane about the place and 0 for data without a system, in which case
    // the bare number is printed with a remark.
    if (plane.meters_per_unit > 0) {
        std::cout << ' ' << GroupedDecimals(distance * plane.meters_per_unit, 3) << " m\n";
    } else {
        std::cout << ' ' << GroupedDecimals(distance, 3) << " (the data has no coordinate system)\n";
    }
    // Output is buffered, so a full disk or a closed pipe may show only at the flush. Without this
    // test the command would report success.
    if (!std::cout.flush()) throw Failure("cannot write to standard output");
}

void AddDissolveCommand(CLI::App& app) {
    const auto options = std::make_shared<DissolveOptions>();
    CLI::App& command = *app.add_subcommand("dissolve", "Merge the features that share a value");
    command.footer("Example:\n  oxarmap dissolve data/countries.gpkg -o groups.gpkg --by map_color --stat name.Count");
    // The callback shares ownership of the options, which the calls below bind by reference. They
    // therefore outlive this function and are filled when the callback runs; the other three
    // commands are set up alike.
    command.callback([options] { Dissolve(*options); });
    command.add_option("SOURCE", options->source, "Features, or a table")->required();
    AddDataOutputOptions(command, options->output);
    command.add_option("--by", options->key, "The field whose values form the groups")->type_name("FIELD")->required();
    // Bound to a list, so several statistics can be asked for, and their order is the order of the
    // summaries.
    command.add_option("--stat", options->statistics, kStatisticList)->type_name("FIELD.STATISTIC");
}

void AddCombineCommand(CLI::App& app) {
    const auto options = std::make_shared<CombineOptions>();
    CLI::App& command = *app.add_subcommand("combine", "Copy the features of several sources into one");
    command.footer("Example:\n  oxarmap combine north.gpkg south.geojson -o all.gpkg");
    command.callback([options] { Combine(*options); });
    // One positional option takes all the sources in the order typed, which is what makes the
    // first one special in Combine.
    command.add_option("SOURCE", options->sources, "The first gives the fields and the coordinate system")->required();
    AddDataOutputOptions(command, options->output);
}

void AddOverlayCommand(CLI::App& app) {
    const auto options = std::make_shared<OverlayOptions>();
    CLI::App& command = *app.add_subcommand("overlay", "Clip, intersect or unite two sources");
    command.footer("Example:\n  oxarmap overlay intersect roads.gpkg data/countries.gpkg -o roads_by_country.gpkg");
    command.callback([options] { Overlay(*options); });
    // Overlay itself does not test the word again, so a new operation has to be added both here
    // and in its choice of method.
    command.add_option("OPERATION", options->operation, "Only clip leaves out the fields of the overlay")
        ->check(CLI::IsMember({"clip", "intersect", "union"}))
        ->required();
    command.add_option("SOURCE", options->input, "The features to cut; they give the coordinate system")->required();
    command.add_option("OVERLAY", options->overlay, "The SOURCE to cut them with")->required();
    AddDataOutputOptions(command, options->output);
}

void AddNearestCommand(CLI::App& app) {
    const auto options = std::make_shared<NearestOptions>();
    CLI::App& command = *app.add_subcommand(
        "nearest", "Print the feature nearest to a place: its id, its name and its distance in metres");
    command.footer("Example:\n  oxarmap nearest data/countries.gpkg -30,45");
    command.callback([options] { Nearest(*options); });
    command.add_option("SOURCE", options->source, "The features")->required();
    // Taken as text and in the source's own system: longitude before latitude for geographic data,
    // otherwise in the units of the projection.
    command.add_option("PLACE", options->place, "In the source's coordinates")->type_name("X,Y")->required();
}

}  // namespace

void AddDataCommands(CLI::App& app) {
    AddDissolveCommand(app);
    AddCombineCommand(app);
    AddOverlayCommand(app);
    AddNearestCommand(app);
}

}  // namespace oxar::host

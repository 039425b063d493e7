#include "host/unshown_features.h"

#include <cmath>
#include <optional>
#include <set>

#include "host/failure.h"
#include "host/numbers.h"
#include "oxar/com/text.h"
#include "oxar/suite/filters.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/spatial_reference.h"
#include "oxar/suite/tiling_helpers.h"

namespace oxar::host {
namespace {

/// Places of a grid over an extent, enough to find the latitudes or sides that a projection does not reach.
constexpr int kGridSteps = 8;
/// Halvings of the way to the edge of what is shown: a millionth of the extent.
constexpr int kEdgeSteps = 20;

class Shown {
public:
    Shown(ISpatialReference* data, ISpatialReference* map) : data_(data), map_(map) {}

    bool At(double x, double y) const {
        const auto point = MakePoint({x, y}, data_);
        if (FAILED(point->Project(map_)) || IsEmptyGeometry(point)) return false;
        const WKSPoint shown = CoordsOf(point);
        return std::isfinite(shown.X) && std::isfinite(shown.Y);
    }

    bool Everywhere(const WKSEnvelope& box) const {
        for (int row = 0; row <= kGridSteps; ++row) {
            for (int column = 0; column <= kGridSteps; ++column) {
                if (!At(std::lerp(box.XMin, box.XMax, static_cast<double>(column) / kGridSteps),
                        std::lerp(box.YMin, box.YMax, static_cast<double>(row) / kGridSteps))) {
                    return false;
                }
            }
        }
        return true;
    }

    /// The box about the middle of the extent that is shown, found along its two middle lines; a projection ends at
    /// latitudes, or at its sides. None when the middle is not shown, or the box is not shown everywhere.
    std::optional<WKSEnvelope> InnerBox(const WKSEnvelope& extent) const {
        const WKSPoint middle = extent.Center();
        if (!At(middle.X, middle.Y)) return std::nullopt;
        const auto reach = [&](double from, double to, auto shown_at) {
            if (shown_at(to)) return to;
            for (int step = 0; step < kEdgeSteps; ++step) {
                const double between = (from + to) / 2;
                (shown_at(between) ? from : to) = between;
            }
            return from;
        };
        const auto along_x = [&](double x) { return At(x, middle.Y); };
        const auto along_y = [&](double y) { return At(middle.X, y); };
        const WKSEnvelope box{reach(middle.X, extent.XMin, along_x), reach(middle.Y, extent.YMin, along_y),
                              reach(middle.X, extent.XMax, along_x), reach(middle.Y, extent.YMax, along_y)};
        return Everywhere(box) ? std::optional(box) : std::nullopt;
    }

private:
    ISpatialReference* data_;
    ISpatialReference* map_;
};

/// The strips of the extent about the box.
std::vector<WKSEnvelope> Around(const WKSEnvelope& extent, const WKSEnvelope& box) {
    std::vector<WKSEnvelope> strips;
    const auto add = [&](WKSEnvelope strip) {
        if (strip.XMin < strip.XMax || strip.YMin < strip.YMax) strips.push_back(strip);
    };
    if (box.YMax < extent.YMax) add({extent.XMin, box.YMax, extent.XMax, extent.YMax});
    if (extent.YMin < box.YMin) add({extent.XMin, extent.YMin, extent.XMax, box.YMin});
    if (extent.XMin < box.XMin) add({extent.XMin, box.YMin, box.XMin, box.YMax});
    if (box.XMax < extent.XMax) add({box.XMax, box.YMin, extent.XMax, box.YMax});
    return strips;
}

/// Adds the row ids of the features of the layer, among those in the area, that have a shape but none once projected
/// into the map's system.
void FindNotShown(IFeatureLayer* layer, const std::optional<WKSEnvelope>& area, ISpatialReference* data,
                  ISpatialReference* map, const std::string& source, std::set<int32_t>& ids) {
    ComPtr<ISpatialFilter> filter;
    if (area) {
        filter = Require<ISpatialFilter>(CLSID_SpatialFilter);
        filter->SetSpatialRelation(SpatialRelation::Intersects);
        filter->SetGeometry(MakeEnvelope(*area, data));
        filter->SetGeometryField(Get(Get(layer, &IFeatureLayer::GetFeatureClass), &IFeatureClass::GetShapeFieldName));
        filter->SetCoarse(VARIANT_TRUE);
    }
    ComPtr<IFeatureCursor> cursor;
    Check(layer->Search(filter.As<IQueryFilter>(), VARIANT_FALSE, cursor.Put()), source);
    while (true) {
        ComPtr<IFeature> feature;
        Check(cursor->NextFeature(feature.Put()), source);
        if (!feature) return;
        const auto shape = Get(feature, &IFeature::GetShape);
        if (IsEmptyGeometry(shape)) continue;
        if (FAILED(shape->Project(map)) || IsEmptyGeometry(shape)) ids.insert(Get(feature, &IRow::GetObjectId));
    }
}

void FindNotShown(IFeatureLayer* layer, ISpatialReference* map, const std::string& source, std::set<int32_t>& ids) {
    const auto features = Get(layer, &IFeatureLayer::GetFeatureClass).As<IGeoDataset>();
    if (!features) return;
    const auto data = Get(features, &IGeoDataset::GetSpatialReference);
    // Data without a system is taken as the map's coordinates, which it shows.
    if (!Supports<IProjectedSystem>(data) && !Supports<IGeographicSystem>(data)) return;
    const WKSEnvelope extent = BoundsOf(Get(features, &IGeoDataset::GetExtent));
    const Shown shown(data, map);
    if (extent.IsEmpty() || shown.Everywhere(extent)) return;
    // Only a feature that reaches past the box about the middle that is shown can be left out.
    const auto box = shown.InnerBox(extent);
    if (!box) return FindNotShown(layer, std::nullopt, data, map, source, ids);
    for (const WKSEnvelope& strip : Around(extent, *box)) FindNotShown(layer, strip, data, map, source, ids);
}

}  // namespace

void NoteFeaturesNotShown(IMap* map, const OpenedSources& opened) {
    const auto reference = Get(map, &IMap::GetSpatialReference);
    if (!Supports<IProjectedSystem>(reference)) return;
    const int32_t code = Get(reference, &ISpatialReference::GetFactoryCode);
    const std::string system =
        code > 0 ? "EPSG:" + std::to_string(code) : ToUtf8(Get(reference, &ISpatialReference::GetName).View());
    const std::string where = code == kWebMercatorCode
                                  ? "beyond 85.0511 degrees north or south, which web mercator does not reach"
                                  : "where " + system + " shows nothing";
    // The layers of a source's kinds follow each other, and may share its features.
    for (size_t first = 0; first < opened.layers.size();) {
        const std::string& source = opened.layers[first].source;
        std::set<int32_t> ids;
        size_t next = first;
        for (; next < opened.layers.size() && opened.layers[next].source == source; ++next) {
            if (const auto layer = opened.layers[next].layer.As<IFeatureLayer>()) {
                FindNotShown(layer, reference, source, ids);
            }
        }
        if (const size_t left_out = ids.size(); left_out > 0) {
            const bool one = left_out == 1;
            std::string note =
                Grouped(static_cast<int64_t>(left_out)) + (one ? " feature of " : " features of ") + source;
            note += one ? " lies " : " lie ";
            note += where;
            Note(note += one ? ", and is left out" : ", and are left out");
        }
        first = next;
    }
}

}  // namespace oxar::host

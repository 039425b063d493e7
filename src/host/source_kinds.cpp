/*
 * Finds which of points, lines and polygons a source holds and offers each kind as a layer of its
 * own. LayersByKind does so without copying, by layers that filter the same feature class.
 * SourceKinds counts the features of each kind when it is built, and LayerOf later gives either
 * the source's own layer or a copy in a GeoPackage that holds one kind. Copies are made on first
 * request and kept; their folder beside the output lasts as long as the object.
 */
#include "host/source_kinds.h"

#include "host/drafts.h"
#include "host/failure.h"
#include "host/sources.h"
#include "host/values.h"
#include "oxar/com/persistence.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/fields.h"
#include "oxar/suite/filters.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/workspaces.h"

namespace oxar::host {
namespace {

// KindsOf() lists kinds in this order, so the split layers and the counts follow it too.
constexpr ShapeKind kTopFirst[] = {ShapeKind::Points, ShapeKind::Lines, ShapeKind::Areas};

ShapeKind KindOfType(GeometryType type) {
    switch (type) {
        case GeometryType::Point:
        case GeometryType::Multipoint: return ShapeKind::Points;
        case GeometryType::Polyline: return ShapeKind::Lines;
        case GeometryType::Polygon: return ShapeKind::Areas;
        default: return ShapeKind::None;
    }
}

/// Single points and multipoints both fit a class of multipoints.
GeometryType TypeOfKind(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Points: return GeometryType::Multipoint;
        case ShapeKind::Lines: return GeometryType::Polyline;
        default: return GeometryType::Polygon;
    }
}

std::string_view OneOf(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Points: return "point";
        case ShapeKind::Lines: return "line";
        default: return "polygon";
    }
}

}  // namespace

std::string_view WordFor(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Points: return "points";
        case ShapeKind::Lines: return "lines";
        default: return "polygons";
    }
}

// Data that can tell the kinds it holds is asked for them; other data is taken at its declared
// type. The list is empty when neither names a kind.
std::vector<ShapeKind> KindsOf(IFeatureLayer* layer) {
    const auto data = Get(layer, &IFeatureLayer::GetFeatureClass);
    const auto kinds = data.As<IShapeKinds>();
    if (!kinds) {
        const ShapeKind declared = KindOfType(Get(data, &IFeatureClass::GetShapeType));
        return declared == ShapeKind::None ? std::vector<ShapeKind>{} : std::vector<ShapeKind>{declared};
    }
    const int32_t held = Get(kinds, &IShapeKinds::GetShapeKinds);
    std::vector<ShapeKind> present;
    for (const ShapeKind kind : kTopFirst) {
        // The kinds held come as one number in which each kind is a bit, so the values of
        // ShapeKind serve as masks.
        if (held & static_cast<int32_t>(kind)) present.push_back(kind);
    }
    return present;
}

std::vector<ComPtr<IFeatureLayer>> LayersByKind(const ComPtr<IFeatureLayer>& layer) {
    const std::vector<ShapeKind> kinds = KindsOf(layer);
    // With fewer than two kinds the caller gets its own layer back, under its own name.
    if (kinds.size() < 2) return {layer};
    const auto data = Get(layer, &IFeatureLayer::GetFeatureClass);
    const std::u16string name = Get(As<ILayer>(layer), &ILayer::GetName).Text();
    std::vector<ComPtr<IFeatureLayer>> split;
    for (const ShapeKind kind : kinds) {
        const auto one = Require<IFeatureLayer>(CLSID_FeatureLayer);
        // A layer "roads" gives "roads (points)" and "roads (lines)".
        one.As<ILayer>()->SetName(BString(name + u" (" + ToUtf16(std::string(WordFor(kind))) + u")"));
        Check(one.As<IShapeKindFilter>()->SetShownKind(kind), ToUtf8(name));
        Check(one->SetFeatureClass(data), ToUtf8(name));
        split.push_back(one);
    }
    return split;
}

std::string CountedShapes(const std::vector<std::pair<ShapeKind, int32_t>>& counts) {
    std::vector<std::string> items;
    for (const auto& [kind, count] : counts) {
        // Only a count of 1 takes the singular: "1 point", "3 lines", but also "0 polygons".
        items.push_back(std::to_string(count) + ' ' + std::string(count == 1 ? OneOf(kind) : WordFor(kind)));
    }
    return Listed(items);
}

SourceKinds::SourceKinds(const std::string& source, const std::filesystem::path& output)
    : source_(source), output_(output), whole_(OpenSourceLayer(source)) {
    const auto data = Get(whole_, &IFeatureLayer::GetFeatureClass);
    const std::vector<ShapeKind> kinds = KindsOf(whole_);
    if (kinds.size() < 2) {
        const ShapeKind declared = KindOfType(Get(data, &IFeatureClass::GetShapeType));
        // One entry goes in even when no kind is known, so kinds_ never stays empty, and LayerOf()
        // can call front() on it.
        kinds_.push_back({declared, Get(data, &IFeatureClass::GetFeatureCount, nullptr)});
        return;
    }
    for (const ShapeKind kind : kinds) {
        // The count of the feature class would mix the kinds, so each kind is searched for and its
        // features counted one by one.
        const auto of_kind = MakeQueryFilter(u"");
        Check(of_kind.As<IFilterShapeKind>()->SetShapeKind(kind), source_);
        ComPtr<IFeatureCursor> features;
        Check(whole_->Search(of_kind, VARIANT_TRUE, features.Put()), source_);
        int32_t count = 0;
        while (Get(features, &IFeatureCursor::NextFeature)) ++count;
        kinds_.push_back({kind, count});
    }
}

SourceKinds::~SourceKinds() {
    // The copies are let go before their folder is removed.
    copies_.clear();
    whole_.Reset();
    if (folder_) {
        // A destructor must not throw, so a folder that cannot be removed is left behind without a
        // word.
        std::error_code ignored;
        std::filesystem::remove_all(folder_->Path(), ignored);
    }
}

// The pointer leads into kinds_; null means that the source has no such kind, which LayerOf()
// takes as a request for an empty copy.
const SourceKinds::Kind* SourceKinds::Find(ShapeKind kind) const {
    for (const Kind& each : kinds_) {
        if (each.kind == kind) return &each;
    }
    return nullptr;
}

// The source's own layer serves when its one kind is the kind asked for. Otherwise each kind is
// copied at most once, and a copy that throws leaves no entry behind.
ComPtr<IFeatureLayer> SourceKinds::LayerOf(ShapeKind kind) {
    if (!IsMixed() && kinds_.front().kind == kind) return whole_;
    for (const auto& [copied, layer] : copies_) {
        if (copied == kind) return layer;
    }
    return copies_.emplace_back(kind, CopyOf(kind, Find(kind) != nullptr)).second;
}

ComPtr<IFeatureLayer> SourceKinds::CopyOf(ShapeKind kind, bool with_features) {
    // The first copy makes the folder and later ones share it.
    if (!folder_) {
        std::error_code error;
        folder_ = Draft::Beside(output_, Draft::Kind::Folder, error);
        if (!folder_) throw Failure("cannot write beside " + output_.string() + ": " + error.message());
    }
    const auto data = Get(whole_, &IFeatureLayer::GetFeatureClass);
    const BString name = Get(data.As<IDataset>(), &IDataset::GetName);
    // Each kind has its own file, such as "lines.gpkg", or "empty lines.gpkg" when the source has
    // none.
    const std::string file = std::string(with_features ? "" : "empty ") + std::string(WordFor(kind)) + ".gpkg";
    ComPtr<IWorkspace> workspace;
    Check(CreateWorkspace(ToUtf16((folder_->Path() / file).string()), workspace), source_);

    const auto reference = Get(data.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference);
    const auto fields = Require<IFieldsEdit>(CLSID_Fields);
    const auto given = ListFields(Get(data, &IClass::GetFields));
    for (const auto& field : given) {
        const BString field_name = Get(field, &IField::GetName);
        // The shape field is made anew for the one kind, with the source's name and spatial
        // reference for it; the other fields are cloned.
        Check(fields->AddField(Get(field, &IField::GetType) == FieldType::Geometry
                                   ? ComPtr<IField>(MakeShapeField(field_name.View(), TypeOfKind(kind), reference))
                                   : CloneOf(field)),
              source_);
    }
    ComPtr<IFeatureClass> copy;
    Check(workspace.As<IFeatureWorkspace>()->CreateFeatureClass(name, fields, nullptr, nullptr, FeatureType::Simple,
                                                                Get(data, &IFeatureClass::GetShapeFieldName), nullptr,
                                                                copy.Put()),
          source_);

    if (with_features) {
        // Each value goes to the field of its name; the store gives the ids.
        std::vector<std::pair<int32_t, int32_t>> targets;
        for (int32_t index = 0; const auto& field : given) {
            const FieldType type = Get(field, &IField::GetType);
            if (type != FieldType::Geometry && type != FieldType::ObjectId) {
                // The new class may place its fields elsewhere, so the name decides and not the
                // position. A field that is not found there is left out of the copy.
                const int32_t target = IndexOfField(copy, Get(field, &IField::GetName).View());
                if (target >= 0) targets.emplace_back(index, target);
            }
            // Skipped fields count as well, since the index is the position in the source's row.
            ++index;
        }
        const auto filter = MakeQueryFilter(u"");
        Check(filter.As<IFilterShapeKind>()->SetShapeKind(kind), source_);
        ComPtr<IFeatureCursor> features, inserted;
        Check(whole_->Search(filter, VARIANT_TRUE, features.Put()), source_);
        Check(copy->InsertFeatures(VARIANT_TRUE, inserted.Put()), source_);
        // One buffer serves all features. Each round sets every target field and the shape again,
        // so nothing of the feature before remains.
        ComPtr<IFeatureBuffer> buffer;
        Check(copy->CreateFeatureBuffer(buffer.Put()), source_);
        while (true) {
            ComPtr<IFeature> feature;
            Check(features->NextFeature(feature.Put()), source_);
            // A null feature marks the end; a failed read is caught by the check before it and
            // does not pass for the end.
            if (!feature) break;
            for (const auto& [from, to] : targets) {
                Check(buffer->SetValue(to, Get(feature.As<IRow>(), &IRow::GetValue, from)), source_);
            }
            Check(buffer->SetShape(Get(feature, &IFeature::GetShape)), source_);
            Variant id;
            Check(inserted->InsertFeature(buffer, id.Put()), source_);
        }
        // Buffered inserts may still be pending, so they are written, and their errors seen,
        // before the layer is handed out.
        Check(inserted->Flush(), source_);
    }
    const auto layer = Require<IFeatureLayer>(CLSID_FeatureLayer);
    layer.As<ILayer>()->SetName(name);
    Check(layer->SetFeatureClass(copy), source_);
    return layer;
}

}  // namespace oxar::host

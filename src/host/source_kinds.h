/// The kinds of shape that a source's features hold, each as a layer of its own: what draw shows as a layer for each
/// kind, and what the data tools take kind by kind.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/layers.h"

namespace oxar::host {

class Draft;

/// "points", "lines" or "polygons".
std::string_view WordFor(ShapeKind kind);

/// The kinds that a layer's data holds, parts of collections among them, top first: points, lines, polygons.
std::vector<ShapeKind> KindsOf(IFeatureLayer* layer);

/// The layers that show each kind of a layer's data, top first, named "NAME (points)" and so on: the layer itself when
/// its data holds one kind or none, as a layer draws only the shapes of its data's declared type.
std::vector<ComPtr<IFeatureLayer>> LayersByKind(const ComPtr<IFeatureLayer>& layer);

/// "2 points and 1 line"
std::string CountedShapes(const std::vector<std::pair<ShapeKind, int32_t>>& counts);

/// A source's features, kind by kind, as feature classes whose declared type is their kind, for the tools that take the
/// features of one type. A source of one kind is its own layer; of one that mixes kinds, each kind is copied when it is
/// first asked for, into a class of its own in a folder beside the output, which goes with this object.
class SourceKinds {
public:
    /// `output` is where the folder of copies goes beside.
    SourceKinds(const std::string& source, const std::filesystem::path& output);
    ~SourceKinds();
    SourceKinds(const SourceKinds&) = delete;
    SourceKinds& operator=(const SourceKinds&) = delete;

    struct Kind {
        ShapeKind kind;
        /// The features that have shapes of the kind.
        int32_t count = 0;
    };

    /// The source as one layer.
    const ComPtr<IFeatureLayer>& Whole() const { return whole_; }
    bool IsMixed() const { return kinds_.size() > 1; }
    /// Top first; one entry, of the declared kind, for a source that does not mix them.
    const std::vector<Kind>& Kinds() const { return kinds_; }
    /// The kind's features, or null where the source has none of them.
    const Kind* Find(ShapeKind kind) const;
    /// A layer of the kind's features, with the source's fields; of a kind that the source lacks, a layer of no
    /// features, for a schema.
    ComPtr<IFeatureLayer> LayerOf(ShapeKind kind);

private:
    ComPtr<IFeatureLayer> CopyOf(ShapeKind kind, bool with_features);

    std::string source_;
    std::filesystem::path output_;
    ComPtr<IFeatureLayer> whole_;
    std::vector<Kind> kinds_;
    std::vector<std::pair<ShapeKind, ComPtr<IFeatureLayer>>> copies_;
    std::unique_ptr<Draft> folder_;
};

}  // namespace oxar::host

/// Opening what the command line calls a SOURCE: FILE, FILE#LAYER or a saved map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oxar/carto/map.h"
#include "oxar/com/com_ptr.h"
#include "oxar/suite/coordinates.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/layers.h"

namespace oxar::host {

// Of a saved map, these two take the top feature layer's.
ComPtr<ITable> OpenSourceTable(const std::string& source);
ComPtr<IFeatureLayer> OpenSourceLayer(const std::string& source);

/// The field's position; a `Failure` that names `option` when the table has none of that name.
int32_t RequireField(IClass* table, const std::string& option, const std::string& field);

/// What the field at `index` holds when that is no numbers: "text", "dates" or "shapes"; else empty.
std::string_view NonNumericContents(IClass* table, int32_t index);

/// As `RequireField`, and a `Failure` for the shape field, whose shapes are no values to show or group by.
int32_t RequireValueField(IClass* table, const std::string& option, const std::string& field);

/// A `Failure` that says that the source holds no features, or of a table no rows, when it has none: there is then
/// nothing to draw or work on.
void RequireRows(ITable* table, const std::string& source);

/// A `Failure` that says that the source holds features, but none with a shape: there is then nothing to draw, buffer
/// or measure.
void RequireShapes(IFeatureClass* features, const std::string& source);

/// A `Failure` that says so when the clause of a saved map's layer meets no feature with a shape any more: a map would
/// be drawn without the layer, and a tool would have nothing to work on.
void RequireShownFeatures(ILayer* layer, const std::string& source);

/// A `Failure` that names --where when the table cannot run the clause; else whether a row meets it.
bool RequireValidClause(ITable* table, const std::string& where);

bool IsSavedMap(const std::string& source);

/// "a, b and c"
std::string Listed(const std::vector<std::string>& names);

/// The type of the shapes that the layer shows: those of its kind, where it shows one, else its feature class's.
GeometryType ShownShapeType(IFeatureLayer* layer);

/// The files that a source reads: the file itself, or a saved map and the data of its layers.
std::vector<std::string> DataFilesOf(const std::string& source);

/// A map of the sources, the first on top, that reports failed drawings. The first saved map among them lends its
/// coordinate system, extent and everything else. Layers opened from data get quiet colours, with outlines of
/// `line_points`.
ComPtr<IMap> OpenMap(const std::vector<std::string>& sources, double line_points);

/// The layers of the sources, opened but not yet styled: what takes `OpenMap` its time. Data that mixes kinds of
/// shape gives a layer for each kind: polygons at the bottom, then lines, then points.
struct OpenedSources {
    struct Layer {
        ComPtr<ILayer> layer;
        bool from_data = false;
        /// Opened from the last source.
        bool is_bottom = false;
        /// The position of the first layer of its source. The layers that show the kinds of one source's data share
        /// it, for their colour and for the options that style the top source; of a saved map, each layer is a source
        /// of its own but for those.
        size_t source_position = 0;
        /// As the command line names it.
        std::string source;
    };
    ComPtr<IMap> saved_map;
    std::vector<Layer> layers;
};
OpenedSources OpenSources(const std::vector<std::string>& sources);
/// The layers of the top source: its layer, or a layer for each kind of its data; empty unless they are of features.
std::vector<ComPtr<ILabelledLayer>> TopSourceLayers(const OpenedSources& opened);
/// The map that `OpenMap` gives, from what `OpenSources` opened of the same sources.
ComPtr<IMap> AssembleMap(const OpenedSources& opened, const std::vector<std::string>& sources, double line_points);

/// A failure that a layer reported under its name, told of the source that the layer comes from: "DATA: what
/// failed", or "MAP.oxm: layer NAME: what failed"; empty when the failure names no layer that was opened.
std::optional<std::string> TellOfSource(std::string_view failure, const OpenedSources& opened);

/// The data of the map's layers that has no coordinate system: its files, named as among `sources` when they are
/// there, or the layers' names where no file is known.
std::vector<std::string> DataWithoutCoordinateSystem(IMap* map, const std::vector<std::string>& sources);

/// What the layers cover, in the map's coordinates, without the margin that the map's full extent adds.
WKSEnvelope DataExtent(IMap* map);

void SaveMap(IMap* map, const std::string& path);

/// The id that the data gives the feature, which may be too large for its row id.
std::string FeatureIdOf(IFeature* feature);

/// "DATA has no coordinate system", with the cause when a .prj file beside its file cannot be read.
std::string WithoutCoordinateSystem(const std::string& data);

/// Notes once when a source's .prj file cannot be read, or when a CSV file's longitudes and latitudes are taken as
/// WGS 84 for want of one.
void NoteSourceSystem(IFeatureLayer* layer, const std::string& source);

}  // namespace oxar::host

/*
 * Turns the sources that a command names, data files or saved maps, into layers, tables and one
 * map, and writes a map back to disk. A data source is taken apart by Split and opened by
 * OpenData; a saved map comes in through LoadMap. OpenSources lines up the layers top first, with
 * a record of where they came from, and AssembleMap relies on that record to style the ones from
 * data and to place them. Helpers that return an HRESULT leave their reason in the shared error
 * text, which a caller has to read before its next call can replace it; the others throw a
 * Failure. The set of sources that NoteSourceSystem has spoken of outlives a call.
 */
#include "host/sources.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "host/drafts.h"
#include "host/failure.h"
#include "host/map_file.h"
#include "host/numbers.h"
#include "host/source_kinds.h"
#include "host/style.h"
#include "host/values.h"
#include "oxar/carto/map_cache.h"
#include "oxar/com/errors.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/csv_columns.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/label_helpers.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/names.h"
#include "oxar/suite/object_stream.h"
#include "oxar/suite/raster.h"
#include "oxar/suite/renderers.h"
#include "oxar/suite/symbols.h"

namespace oxar::host {
namespace {

namespace fs = std::filesystem;

// A source taken apart. An empty `layer` means that none was named, so OpenData then looks for the
// one that the file holds.
struct DataSource {
    std::u16string path;
    std::u16string layer;
};

/// A file whose own name has a '#' in it is still found.
DataSource Split(const std::string& source) {
    std::error_code ignored;
    // The whole text is tried as a path first, and an error in looking counts as not there.
    // Otherwise the last '#' divides it: "a#b.gdb#roads" gives the path "a#b.gdb" and the layer
    // "roads". With no mark, npos makes the first substr take the whole text.
    const size_t mark = fs::exists(source, ignored) ? std::string::npos : source.rfind('#');
    return {ToUtf16(source.substr(0, mark)), mark == std::string::npos ? u"" : ToUtf16(source.substr(mark + 1))};
}

// LoadMap and SaveMap both come through here, so a map is read and written with the same idea of
// its folder: the absolute parent of `path`, even where `path` was given relative to the working
// directory.
ComPtr<IObjectStream> DocumentOver(IStream* bytes, const std::string& path) {
    auto document = Require<IObjectStream>(CLSID_ObjectStream);
    document->SetStream(bytes);
    document->SetDocumentFolder(BString(ToUtf16(fs::absolute(path).parent_path().string())));
    return document;
}

// A group counts as one layer here, in the map's own order. Walks that need the members of groups
// use GetLayers with VARIANT_TRUE instead.
std::vector<ComPtr<ILayer>> TopLevelLayers(IMap* map) {
    std::vector<ComPtr<ILayer>> layers(Get(map, &IMap::GetLayerCount));
    for (int32_t index = 0; auto& layer : layers) layer = Get(map, &IMap::GetLayer, index++);
    return layers;
}

// Counts the members of groups too. SaveMap stores this number and LoadMap compares it with a
// fresh count, so a change in what is counted would make maps already saved look as if they had
// lost layers.
int32_t CountLayers(IMap* map) {
    int32_t count = 0;
    const auto layers = Get(map, &IMap::GetLayers, nullptr, VARIANT_TRUE);
    while (NextItem(layers)) ++count;
    return count;
}

ComPtr<IMemoryBlobStream> MemoryStream(std::string_view contents) {
    const auto bytes = Require<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    // LoadBytes takes a 32-bit length, and the cast below would cut a larger one without a sign:
    // 4294967297 bytes would be passed as 1.
    if (contents.size() > UINT32_MAX) throw Failure("a saved map is too large");
    Check(bytes->LoadBytes(reinterpret_cast<const BYTE*>(contents.data()), static_cast<uint32_t>(contents.size())),
          "a saved map");
    return bytes;
}

// The view owns nothing: it points to the bytes that the stream hands out, so the stream has to
// stay alive and unchanged while the view is in use.
std::string_view ContentsOf(IMemoryBlobStream* bytes) {
    const BYTE* data = nullptr;
    uint32_t size = 0;
    Check(bytes->GetBytes(&data, &size), "a saved map");
    return {reinterpret_cast<const char*>(data), size};
}

/// Where a layer whose data is missing looked for it: a SOURCE, or what the raster says of its file.
std::string TriedSource(ILayer* layer) {
    if (const auto raster = Get(As<IRasterLayer>(layer), &IRasterLayer::GetRaster).As<IRasterProperties>()) {
        ComPtr<IEnvelope> extent;
        // The extent is asked for its failure, whose error text tells what is wrong with the file.
        // If it can be read there is nothing to tell, and LoadMap leaves the reason out of its
        // message.
        if (SUCCEEDED(raster->GetExtent(extent.Put()))) return {};
        std::string text = ToUtf8(ErrorText());
        // The text goes into the middle of a one-line message.
        std::ranges::replace(text, '\n', ' ');
        return text;
    }
    // The answer is put together as PATH#NAME, the form that Split takes apart, so it can be given
    // back as a source.
    const auto name = Get(As<IDataLayer>(layer), &IDataLayer::GetDataSourceName).As<IDatasetName>();
    const BString path = Get(Get(name, &IDatasetName::GetWorkspaceName), &IWorkspaceName::GetPath);
    if (path.View().empty()) return {};
    return ToUtf8(path.View()) + '#' + ToUtf8(Get(name, &IDatasetName::GetName).View());
}

// Returns a map whose layers were read and whose data is there, or throws. Callers can therefore
// go through the layers without testing for missing data themselves.
ComPtr<IMap> LoadMap(const std::string& path) {
    const auto file = Require<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    Check(file->LoadFromFile(ToUtf16(path).c_str()), path);
    const MapFileContents contents = UnframeMapFile(ContentsOf(file), path);
    ComPtr<IMap> map;
    // A load that reports success but leaves no map is treated as damage too.
    if (FAILED(DocumentOver(MemoryStream(contents.stream), path)->LoadObject(IMap::kIid, map.PutVoid())) || !map) {
        throw Failure(path + " is damaged, or is no saved map");
    }
    // A layer that cannot be read is stepped over, so a map that lost some still loads.
    const int32_t loaded = CountLayers(map);
    // With 5 layers recorded and 3 loaded, the message says that 2 of 5 could not be read. The
    // subtraction cannot fall below zero, as this test lets through just the smaller counts.
    if (contents.layers && static_cast<uint32_t>(loaded) < *contents.layers) {
        throw Failure(path + ": " + Grouped(*contents.layers - loaded) + " of " + Grouped(*contents.layers) +
                      " saved layers could not be read");
    }
    // Without a recorded count a partial loss cannot be told, but a map with no layer at all can.
    // A map that was saved empty has a recorded count of 0 and passes both tests.
    if (!contents.layers && loaded == 0) throw Failure(path + " is damaged: none of its layers could be read");
    const auto layers = Get(map, &IMap::GetLayers, nullptr, VARIANT_TRUE);
    // The walk enters groups and stops at the first layer whose data is missing, so the message
    // names one layer even if several are affected.
    while (const auto layer = NextItem(layers)) {
        if (Get(layer, &ILayer::GetValid)) continue;
        const std::string tried = TriedSource(layer);
        throw Failure(path + ": the data of layer " + ToUtf8(Get(layer, &ILayer::GetName).View()) + " is missing" +
                      (tried.empty() ? "" : ": " + tried));
    }
    return map;
}

/// "a, b or c" of "a,b,c"
std::string Alternatives(std::string_view names) {
    std::string list;
    // For "a,b,c" `start` runs 0, 2, 4 and then 6, which is past the size of 5 and ends the loop.
    // The last name has no comma after it, so min puts its end at the end of the text.
    for (size_t start = 0; start <= names.size();) {
        const size_t end = std::min(names.find(',', start), names.size());
        const bool last = end == names.size();
        if (!list.empty()) list += last ? " or " : ", ";
        list += names.substr(start, end - start);
        start = end + 1;
    }
    return list;
}

/// Files whose rows are lines of text, whose points come from columns of certain names.
bool IsTextTable(std::u16string_view path) {
    const std::string extension = ExtensionOf(ToUtf8(path));
    return extension == ".csv" || extension == ".tsv";
}

// Takes both names because the fault lies with the file, while the suggested command has to repeat
// the source as it was given.
std::string WithoutCoordinateColumns(const std::string& file, const std::string& source) {
    return file + " holds no features: none of its columns is named for coordinates, as " + Alternatives(kCsvXColumns) +
           " beside " + Alternatives(kCsvYColumns) + ", nor for shapes, as " + Alternatives(kCsvShapeColumns) +
           "; 'oxarmap table " + source + "' reads it as a table";
}

/// The table that `data` names, or without a name the one table, or the one layer of features, that the file holds: a
/// file of several does not say which is meant, and the first alone would pass for all of it.
HRESULT OpenData(const DataSource& data, const std::string& source, bool of_features, ComPtr<ITable>& table) {
    // Two ways of failing are kept apart here. A returned HRESULT lets OpenFeaturesOrRaster go on
    // and try the source as a raster; a thrown Failure ends the attempt, and is used where the
    // file could be listed and the choice of name is at fault.
    ComPtr<IWorkspace> workspace;
    OXAR_RETURN_IF_FAILED(OpenWorkspace(data.path, workspace));
    const auto tables = workspace.As<IFeatureWorkspace>();
    const auto names = Get(workspace, &IWorkspace::GetTableNames);
    // The tables of the file, or of them those that hold features. The first is left open in `table`.
    std::vector<std::string> found;
    // Every name in the file, beside `found`, which has just the suitable ones. The difference
    // tells a table without features from a name that is not there.
    std::vector<std::string> all;
    // With `keep_first` false this fills the two lists and leaves `table` as it was, which is what
    // the search for a better message needs.
    const auto find = [&](bool keep_first) -> HRESULT {
        for (int32_t i = 0; i < Get(names, &INameList::GetCount); ++i) {
            const BString name = Get(names, &INameList::GetItem, i);
            all.push_back(ToUtf8(name.View()));
            ComPtr<ITable> opened;
            // Whether a table has features is known only once it is open.
            if (of_features && (FAILED(tables->OpenTable(name, opened.Put())) || !opened.As<IFeatureClass>())) continue;
            // When features are wanted, the test above has already opened the table. When tables
            // are wanted nothing is open yet, so the first is opened here and the rest are merely
            // listed.
            if (keep_first && found.empty() && !opened) OXAR_RETURN_IF_FAILED(tables->OpenTable(name, opened.Put()));
            if (keep_first && found.empty()) table = opened;
            found.push_back(ToUtf8(name.View()));
        }
        return S_OK;
    };
    const std::string kind = of_features ? "layer" : "table";
    if (!data.layer.empty()) {
        const std::string file = ToUtf8(data.path);
        HRESULT result = S_OK;
        if (!of_features) {
            result = tables->OpenTable(BString(data.layer), table.Put());
        } else {
            ComPtr<IFeatureClass> features;
            result = tables->OpenFeatureClass(BString(data.layer), features.Put());
            table = features.As<ITable>();
        }
        if (SUCCEEDED(result)) return result;
        // Taken before `find` runs, as the tables it tries to open may fail and replace the error
        // text.
        const std::u16string reason = ErrorText();
        // The file is looked through just on this path, after the named layer failed to open, so a
        // good name costs no search.
        OXAR_RETURN_IF_FAILED(find(false));
        const std::string wanted = ToUtf8(data.layer);
        // The name is there, so the trouble is with the table itself: either it has no features,
        // or it could not be opened and the first reason is handed back.
        if (std::ranges::find(all, wanted) != all.end()) {
            if (std::ranges::find(found, wanted) == found.end()) throw Failure(source + " holds no features");
            return ReportError(result, reason);
        }
        const std::string missing = file + " holds no " + kind + " \"" + wanted + "\"";
        if (!found.empty())
            throw Failure(missing + ": it holds the " + kind + (found.size() == 1 ? " " : "s ") + Listed(found));
        if (all.empty()) throw Failure(missing + ", nor any other");
        // Reached only when features are wanted: for tables `found` has the same names as `all`,
        // so one of the two throws above has already ended the call.
        throw Failure(missing + ": it holds no features, only the table" + (all.size() == 1 ? " " : "s ") +
                      Listed(all));
    }
    OXAR_RETURN_IF_FAILED(find(true));
    // A text file that lists a table but gives no features lacks the columns for them, so the
    // message names the columns looked for instead of the plain words below.
    if (found.empty() && of_features && IsTextTable(data.path) && Get(names, &INameList::GetCount) > 0) {
        return ReportError(E_FAIL, ToUtf16(WithoutCoordinateColumns(ToUtf8(data.path), source)));
    }
    if (found.empty())
        return ReportError(E_FAIL, data.path + (of_features ? u" holds no features" : u" holds no table"));
    // `table` already holds the one that was found, opened by `find(true)`.
    if (found.size() == 1) return S_OK;
    throw Failure(source + " holds the " + (of_features ? "layers " : "tables ") + Listed(found) + ": name one as " +
                  source + (of_features ? "#LAYER" : "#TABLE"));
}

// Go by the result and not by `layer`: it is set before the feature class is handed over, so it is
// not null even where that last step fails.
HRESULT OpenFeatureLayer(const std::string& source, ComPtr<IFeatureLayer>& layer) {
    ComPtr<ITable> table;
    OXAR_RETURN_IF_FAILED(OpenData(Split(source), source, true, table));
    const auto features = table.As<IFeatureClass>();
    layer = Require<IFeatureLayer>(CLSID_FeatureLayer);
    layer->SetName(Get(features.As<IDataset>(), &IDataset::GetName));
    return layer->SetFeatureClass(features);
}

ComPtr<ILayer> OpenFeaturesOrRaster(const std::string& source) {
    ComPtr<IFeatureLayer> features;
    const HRESULT result = OpenFeatureLayer(source, features);
    if (SUCCEEDED(result)) return features;

    // Kept before the raster is tried, as that attempt can leave an error text of its own.
    const std::u16string reason = ErrorText();
    const auto raster = Require<IRasterLayer>(CLSID_RasterLayer);
    // If neither way works, the reason from the attempt at features is the one told. The raster's
    // reason is dropped.
    if (FAILED(raster->OpenFile(BString(ToUtf16(source))))) Check(ReportError(result, reason), source);
    return raster;
}

/// The layers that show each kind of the data, as its one layer would draw only the kind of its first shape.
std::vector<ComPtr<ILayer>> SplitByKind(const ComPtr<ILayer>& layer) {
    const auto features = layer.As<IFeatureLayer>();
    // A layer without features, such as a raster, has no kinds to split and goes through as it is.
    if (!features) return {layer};
    std::vector<ComPtr<ILayer>> split;
    for (const auto& kind : LayersByKind(features)) split.push_back(kind.As<ILayer>());
    return split;
}

/// Whether a layer of a saved map shows another kind of the data that the layer above it shows: the split that
/// `SplitByKind` made of one source, as the map keeps it.
bool ShowsAnotherKindOf(ILayer* layer, ILayer* above) {
    const auto shown = [](ILayer* each) { return Get(As<IShapeKindFilter>(each), &IShapeKindFilter::GetShownKind); };
    // Both layers must be limited to a kind, and to different ones. Points above lines of the same
    // data make a pair; lines above lines do not, nor does a layer that shows its data whole.
    if (!above || shown(layer) == ShapeKind::None || shown(above) == ShapeKind::None || shown(layer) == shown(above))
        return false;
    const auto data = Get(As<IFeatureLayer>(layer), &IFeatureLayer::GetFeatureClass);
    // The layers must share the very same feature class object, and the test of `data` keeps two
    // layers without one from counting as a pair.
    return data && SameObject(data, Get(As<IFeatureLayer>(above), &IFeatureLayer::GetFeatureClass));
}

/// The label engine finds no text for a field that the data does not have, and the map goes on without a word. The
/// fields are those that the layer shows, a join's among them.
void RequireLabelFields(ILayer* layer, const std::string& source) {
    const auto labelled = As<ILabelledLayer>(layer);
    if (!labelled || !Get(labelled, &ILabelledLayer::GetShowLabels)) return;
    const auto classes = Get(labelled, &ILabelledLayer::GetLabelClasses);
    const auto fields = Get(Get(labelled, &ILabelledLayer::GetDisplayFeatureClass), &IClass::GetFields);
    for (int32_t index = 0; classes && index < Get(classes, &ILabelClassCollection::GetCount); ++index) {
        ComPtr<ILabelClass> label_class;
        ComPtr<IUnknown> placed, unplaced;
        Check(classes->GetItem(index, label_class.Put(), placed.Put(), unplaced.Put()), source);
        // A label class that places nothing can lose no text, so its field is not looked up.
        if (!label_class || !PlacesLabels(label_class)) continue;
        const BString field = LabelFieldOf(label_class, labelled);
        // Where LabelFieldOf gives no name there is nothing to look up, and the class is let
        // through.
        if (field.View().empty() || IndexOfFieldIgnoringQualifier(fields, field.View()) >= 0) continue;
        throw Failure(source + ": layer " + ToUtf8(Get(layer, &ILayer::GetName).View()) + " labels its features by " +
                      ToUtf8(field.View()) + ", which its data does not have");
    }
}

/// A symbol for areas or lines draws nothing of a point, so a saved map whose data has come to hold points would be
/// drawn without them. A symbol of another kind may draw points, and is left to do so.
void RequireSymbolsForPoints(ILayer* layer, const std::string& source) {
    const auto labelled = As<ILabelledLayer>(layer);
    if (!labelled) return;
    // The type is the one shown and not the one declared, so a layer that shows just the points of
    // mixed data is tested as points.
    const auto type = ShownShapeType(labelled);
    if (type != GeometryType::Point && type != GeometryType::Multipoint) return;
    const auto legend = Get(labelled, &ILabelledLayer::GetRenderer).As<ILegendInfo>();
    bool for_areas_or_lines = false;
    for (int32_t group = 0; legend && group < Get(legend, &ILegendInfo::GetLegendGroupCount); ++group) {
        const auto classes = Get(legend, &ILegendInfo::GetLegendGroup, group);
        for (int32_t index = 0; index < Get(classes, &ILegendGroup::GetClassCount); ++index) {
            const auto symbol = Get(Get(classes, &ILegendGroup::GetClass, index), &ILegendClass::GetSymbol);
            if (!symbol) continue;
            // One symbol of another kind clears the whole layer at once, even if fill or line
            // symbols were seen before it.
            if (!Supports<IFillSymbol>(symbol) && !Supports<ILineSymbol>(symbol)) return;
            for_areas_or_lines = true;
        }
    }
    // No symbol was found, as with a renderer that has no legend, so nothing is proved against the
    // layer.
    if (!for_areas_or_lines) return;
    throw Failure(source + ": layer " + ToUtf8(Get(layer, &ILayer::GetName).View()) +
                  " has symbols for areas or lines, which draw none of the points that its data holds");
}

/// The file as the command line names it.
std::string AsGiven(const std::string& file, const std::vector<std::string>& sources) {
    std::error_code ignored;
    for (const std::string& source : sources) {
        // Compares the files themselves and not their spelling, as a workspace may give a longer
        // path than the one typed. A source such as "data/x.gdb#roads" is compared as "data/x.gdb"
        // but returned whole. An error in comparing counts as no match.
        if (!IsSavedMap(source) && fs::equivalent(fs::path(Split(source).path), fs::path(ToUtf16(file)), ignored))
            return source;
    }
    return file;
}

}  // namespace

// Three names give "a, b and c", two give "a and b", one stands alone and none gives an empty
// text.
std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return list;
}

// Throws when a layer's definition leaves nothing to draw. A layer without a definition is let
// through unread, and so is one that has no features to define.
void RequireShownFeatures(ILayer* layer, const std::string& source) {
    const auto features = As<IFeatureLayer>(layer);
    const auto definition = As<ILayerDefinition>(layer);
    if (!features || !definition) return;
    const BString where = Get(definition, &ILayerDefinition::GetDefinitionExpression);
    if (where.View().empty()) return;
    const auto filter = MakeQueryFilter(u"");
    filter->SetSubFields(Get(Get(features, &IFeatureLayer::GetFeatureClass), &IFeatureClass::GetShapeFieldName));
    ComPtr<IFeatureCursor> cursor;
    // The search goes through the layer and not its feature class, so that the layer's definition
    // narrows it; the filter itself adds no clause, just the one field to read.
    Check(features->Search(filter, VARIANT_TRUE, cursor.Put()), source);
    while (true) {
        ComPtr<IFeature> feature;
        Check(cursor->NextFeature(feature.Put()), source);
        if (!feature) break;
        // The first feature with a shape settles it, so the rows are read to the end only when the
        // check is about to fail.
        if (!IsEmptyGeometry(Get(feature, &IFeature::GetShape))) return;
    }
    throw Failure(source + ": layer " + ToUtf8(Get(layer, &ILayer::GetName).View()) +
                  " shows no feature: none with a shape meets " + ToUtf8(where.View()));
}

// Of a saved map this gives the first feature layer, one inside a group included. It does not ask
// whether the data has rows or shapes: RequireRows and RequireShapes do that.
ComPtr<IFeatureLayer> OpenSourceLayer(const std::string& source) {
    ComPtr<IFeatureLayer> layer;
    if (IsSavedMap(source)) {
        const auto layers = Get(LoadMap(source), &IMap::GetLayers, MakeUid(IFeatureLayer::kIid), VARIANT_TRUE);
        layer = NextItem(layers).As<IFeatureLayer>();
        if (!layer) throw Failure(source + " holds no features");
    } else {
        Check(OpenFeatureLayer(source, layer), source);
        NoteSourceSystem(layer, source);
    }
    return layer;
}

ComPtr<ITable> OpenSourceTable(const std::string& source) {
    // A saved map stands for the table behind its first feature layer. A data file may give a
    // table with or without shapes, as OpenData is not asked for features here.
    if (IsSavedMap(source)) return Get(OpenSourceLayer(source), &IFeatureLayer::GetFeatureClass).As<ITable>();
    ComPtr<ITable> table;
    Check(OpenData(Split(source), source, false, table), source);
    return table;
}

// `option` opens the message, so that the user sees which option named the field. A failed search
// and a negative index both mean that the field is not there.
int32_t RequireField(IClass* table, const std::string& option, const std::string& field) {
    int32_t index = -1;
    if (FAILED(table->FindField(BString(ToUtf16(field)), &index)) || index < 0) {
        const BString name = Get(As<IDataset>(table), &IDataset::GetName);
        throw Failure(option + ": " + ToUtf8(name.View()) + " has no field '" + field + "'");
    }
    return index;
}

// An empty answer stands for the field types not listed here. RequireValueField compares the
// answer with "shapes", so a change of that word has to be made in both places.
std::string_view NonNumericContents(IClass* table, int32_t index) {
    switch (Get(Get(Get(table, &IClass::GetFields), &IFields::GetField, index), &IField::GetType)) {
        case FieldType::String: return "text";
        case FieldType::Date: return "dates";
        case FieldType::Geometry: return "shapes";
        default: return "";
    }
}

// Text and dates pass as values; just a shape field is refused.
int32_t RequireValueField(IClass* table, const std::string& option, const std::string& field) {
    const int32_t index = RequireField(table, option, field);
    if (NonNumericContents(table, index) == "shapes") {
        throw Failure(option + ": " + field + " of " + ToUtf8(Get(As<IDataset>(table), &IDataset::GetName).View()) +
                      " holds shapes, not values");
    }
    return index;
}

// Asks for a single row, so the size of the table hardly matters. If the table names no id field,
// the filter is left to read whole rows.
void RequireRows(ITable* table, const std::string& source) {
    const auto filter = MakeQueryFilter(u"");
    // The ids alone are quick to read.
    if (const BString id = Get(table, &IClass::GetObjectIdFieldName); !id.View().empty()) filter->SetSubFields(id);
    ComPtr<ICursor> cursor;
    ComPtr<IRow> row;
    Check(table->Search(filter, VARIANT_TRUE, cursor.Put()), source);
    Check(cursor->NextRow(row.Put()), source);
    if (!row) throw Failure(source + (Supports<IFeatureClass>(table) ? " holds no features" : " holds no rows"));
}

void RequireShapes(IFeatureClass* features, const std::string& source) {
    const auto filter = MakeQueryFilter(u"");
    filter->SetSubFields(Get(features, &IFeatureClass::GetShapeFieldName));
    ComPtr<IFeatureCursor> cursor;
    Check(features->SearchFeatures(filter, VARIANT_TRUE, cursor.Put()), source);
    while (true) {
        ComPtr<IFeature> feature;
        Check(cursor->NextFeature(feature.Put()), source);
        // A null feature marks the end of the rows. Data without rows would end here too and be
        // said to hold features, which is why OpenSources calls RequireRows first.
        if (!feature) throw Failure(source + " holds features, but none with a shape");
        if (!IsEmptyGeometry(Get(feature, &IFeature::GetShape))) return;
    }
}

// Puts the source in front of a failure that begins with a layer's name, or returns nothing if no
// layer's name fits.
std::optional<std::string> TellOfSource(std::string_view failure, const OpenedSources& opened) {
    const OpenedSources::Layer* named = nullptr;
    size_t longest = 0;
    for (const OpenedSources::Layer& layer : opened.layers) {
        const std::string name = ToUtf8(Get(layer.layer, &ILayer::GetName).View());
        // The longest fitting name wins. For "roads: old: no data", a layer "roads" fits with 7
        // characters and a layer "roads: old" with 12, so the second is taken. Between layers of
        // the same name the upper one stays.
        if (name.size() + 2 <= longest || !failure.starts_with(name + ": ")) continue;
        named = &layer;
        longest = name.size() + 2;
    }
    if (!named) return std::nullopt;
    const std::string what(failure.substr(longest));
    if (named->from_data) return named->source + ": " + what;
    // `longest` takes in the colon and space, so a failure "roads: no data" in a saved map becomes
    // "base.oxm: layer roads: no data". For a data file the line above drops the layer's name.
    return named->source + ": layer " + std::string(failure.substr(0, longest)) + what;
}

// A faulty clause throws, whether it shows at the search or at the first row. A good clause that
// no row meets is no failure: it returns false, and the caller decides what that means.
bool RequireValidClause(ITable* table, const std::string& where) {
    ComPtr<ICursor> cursor;
    ComPtr<IRow> row;
    Check(table->Search(MakeQueryFilter(ToUtf16(where)), VARIANT_TRUE, cursor.Put()), "--where");
    Check(cursor->NextRow(row.Put()), "--where");
    return row != nullptr;
}

// Judges by the name alone, so a file that is missing or damaged is still treated as a saved map,
// and the failure comes from LoadMap.
bool IsSavedMap(const std::string& source) {
    return ExtensionOf(source) == ".oxm";
}

GeometryType ShownShapeType(IFeatureLayer* layer) {
    switch (Get(As<IShapeKindFilter>(layer), &IShapeKindFilter::GetShownKind)) {
        // Shown points come back as Multipoint even if the data has single points, so a caller
        // that asks about points has to test for both types, as RequireSymbolsForPoints does.
        case ShapeKind::Points: return GeometryType::Multipoint;
        case ShapeKind::Lines: return GeometryType::Polyline;
        case ShapeKind::Areas: return GeometryType::Polygon;
        default: return Get(Get(layer, &IFeatureLayer::GetFeatureClass), &IFeatureClass::GetShapeType);
    }
}

std::vector<ComPtr<ILabelledLayer>> TopSourceLayers(const OpenedSources& opened) {
    std::vector<ComPtr<ILabelledLayer>> layers;
    for (const OpenedSources::Layer& layer : opened.layers) {
        const auto labelled = layer.layer.As<ILabelledLayer>();
        // Position 0 marks the first source's layer and the other kinds split from it. They lie
        // side by side, so the first layer that differs ends the search; a raster on top gives an
        // empty list.
        if (layer.source_position != 0 || !labelled) break;
        layers.push_back(labelled);
    }
    return layers;
}

std::vector<std::string> DataFilesOf(const std::string& source) {
    // A '#LAYER' is dropped, as the answer is files.
    if (!IsSavedMap(source)) return {ToUtf8(Split(source).path)};
    std::vector<std::string> files{source};
    const auto layers = Get(LoadMap(source), &IMap::GetLayers, nullptr, VARIANT_TRUE);
    while (const auto layer = NextItem(layers)) {
        const auto features = Get(layer.As<IFeatureLayer>(), &IFeatureLayer::GetFeatureClass).As<IDataset>();
        const auto workspace = Get(features, &IDataset::GetWorkspace);
        // Layers that share a file add it again, so the list can repeat a path. The map's own file
        // stays first.
        if (workspace) files.push_back(ToUtf8(Get(workspace, &IWorkspace::GetPath).View()));
        const auto raster = Get(layer.As<IRasterLayer>(), &IRasterLayer::GetRaster).As<IRasterFile>();
        if (raster) files.push_back(ToUtf8(Get(raster, &IRasterFile::GetPath).View()));
    }
    return files;
}

OpenedSources OpenSources(const std::vector<std::string>& sources) {
    OpenedSources opened;
    for (const std::string& source : sources) {
        if (IsSavedMap(source)) {
            const auto saved = LoadMap(source);
            const auto all = Get(saved, &IMap::GetLayers, nullptr, VARIANT_TRUE);
            while (const auto layer = NextItem(all)) {
                RequireLabelFields(layer, source);
                RequireSymbolsForPoints(layer, source);
                RequireShownFeatures(layer, source);
            }
            // Starts afresh for each saved map, so that its first layer is not joined to a layer
            // of the source before it.
            ILayer* above = nullptr;
            for (const auto& layer : TopLevelLayers(saved)) {
                const size_t position = opened.layers.size();
                // A layer that continues a split takes over the position of the one above it, so
                // three kinds of one source at 0, 1 and 2 all get 0, and an unrelated layer after
                // them gets 3. Default styles and TopSourceLayers go by this number.
                const size_t shared =
                    ShowsAnotherKindOf(layer, above) ? opened.layers.back().source_position : position;
                opened.layers.push_back({layer, false, false, shared, source});
                above = layer;
            }
            // The first saved map becomes the one that AssembleMap builds on; layers of later maps
            // are added to it.
            if (!opened.saved_map) opened.saved_map = saved;
            continue;
        }
        const auto opened_layer = OpenFeaturesOrRaster(source);
        if (const auto features = opened_layer.As<IFeatureLayer>()) {
            const auto data = Get(features, &IFeatureLayer::GetFeatureClass);
            // The order matters: RequireShapes takes it for granted that there are rows.
            RequireRows(data.As<ITable>(), source);
            RequireShapes(data, source);
            NoteSourceSystem(features, source);
        }
        const size_t first = opened.layers.size();
        // The kinds of one source share `first` as their position. The bottom source is told by
        // its address and not its text, so a file named twice counts as the bottom one just at its
        // last place.
        for (const auto& layer : SplitByKind(opened_layer))
            opened.layers.push_back({layer, true, &source == &sources.back(), first, source});
    }
    return opened;
}

ComPtr<IMap> AssembleMap(const OpenedSources& opened, const std::vector<std::string>& sources, double line_points) {
    for (size_t position = 0; position < opened.layers.size(); ++position) {
        const OpenedSources::Layer& layer = opened.layers[position];
        // Layers out of a saved map keep the style they were saved with.
        if (!layer.from_data) continue;
        if (const auto features = layer.layer.As<ILabelledLayer>())
            ApplyDefaultStyle(features, layer.source_position, layer.is_bottom, line_points);
    }

    ComPtr<IMap> map = opened.saved_map ? opened.saved_map : Require<IMap>(CLSID_Map);
    // Taken before anything is inserted: these layers are in the map already, and inserting them
    // again would double them.
    const auto own = TopLevelLayers(map);
    for (int32_t position = 0; const OpenedSources::Layer& layer : opened.layers) {
        if (std::ranges::find(own, layer.layer) == own.end()) {
            // Going from the top down, each insertion lands at its final place. With a data file
            // above a map of two layers, the file's layer goes in at 0, which moves the map's own
            // to 1 and 2, where the loop then finds them.
            Check(map.As<IMapLayers2>()->InsertLayer(layer.layer, VARIANT_FALSE, position), sources.front());
        }
        ++position;
    }
    map.As<ICachedMap>()->SetLayerFailureSwitch(VARIANT_TRUE);
    return map;
}

ComPtr<IMap> OpenMap(const std::vector<std::string>& sources, double line_points) {
    return AssembleMap(OpenSources(sources), sources, line_points);
}

std::vector<std::string> DataWithoutCoordinateSystem(IMap* map, const std::vector<std::string>& sources) {
    std::vector<std::string> unplaced;
    const auto layers = Get(map, &IMap::GetLayers, nullptr, VARIANT_TRUE);
    while (const auto layer = NextItem(layers)) {
        // A group's members speak for themselves.
        const auto data = layer.As<IGeoDataset>();
        if (!data || layer.As<IGroupLayer>()) continue;
        const auto reference = Get(data, &IGeoDataset::GetSpatialReference);
        // Either kind of system will do. What is left has no reference at all, or one that places
        // the data nowhere.
        if (Supports<IProjectedSystem>(reference) || Supports<IGeographicSystem>(reference)) continue;
        const auto features = Get(layer.As<IFeatureLayer>(), &IFeatureLayer::GetFeatureClass).As<IDataset>();
        const auto workspace = Get(features, &IDataset::GetWorkspace);
        const auto raster = Get(layer.As<IRasterLayer>(), &IRasterLayer::GetRaster).As<IRasterFile>();
        // Vector data is named by its workspace, a raster by its file, and a layer that has
        // neither by its own name.
        const std::string file = workspace ? ToUtf8(Get(workspace, &IWorkspace::GetPath).View())
                                 : raster  ? ToUtf8(Get(raster, &IRasterFile::GetPath).View())
                                           : std::string();
        // The layers of the kinds of one source share its file.
        std::string named = file.empty() ? ToUtf8(Get(layer, &ILayer::GetName).View()) : AsGiven(file, sources);
        if (std::ranges::find(unplaced, named) == unplaced.end()) unplaced.push_back(std::move(named));
    }
    return unplaced;
}

// Starts from an empty envelope, so a map without layers gives that back. A group is asked for its
// area as one layer.
WKSEnvelope DataExtent(IMap* map) {
    WKSEnvelope all = WKSEnvelope::Empty();
    for (const auto& layer : TopLevelLayers(map)) all.Union(BoundsOf(Get(layer, &ILayer::GetAreaOfInterest)));
    return all;
}

void SaveMap(IMap* map, const std::string& path) {
    const auto stream = Require<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    // The map is first written to memory, because its frame carries the layer count and goes
    // around the finished bytes. A layer that cannot be saved throws here, before the file at
    // `path` is written.
    Check(DocumentOver(stream, path)->SaveObject(map), path);
    const auto file = MemoryStream(FrameMapStream(ContentsOf(stream), CountLayers(map)));
    RemoveLeftWriterDrafts(path);
    Check(file->SaveToFile(ToUtf16(path).c_str()), path);
}

std::string FeatureIdOf(IFeature* feature) {
    return ToUtf8(RowIdText(feature));
}

namespace {

/// The .prj file beside a source's file, which holds its coordinate system; empty when there is none.
std::string ProjectionFileOf(const std::string& data) {
    std::error_code ignored;
    const fs::path file = IsSavedMap(data) ? fs::path() : fs::path(Split(data).path);
    // Saved maps and sources that are folders have no such file of their own.
    if (file.empty() || !fs::is_regular_file(file, ignored)) return "";
    // Both spellings are tried because some file systems tell them apart. For "towns.shp" the
    // names are "towns.prj" and "towns.PRJ".
    for (const char* extension : {".prj", ".PRJ"}) {
        if (fs::path beside = fs::path(file).replace_extension(extension); fs::is_regular_file(beside, ignored)) {
            return beside.string();
        }
    }
    return "";
}

}  // namespace

// Does not look at the data's system: call it for data already known to have none. A .prj file
// that is there all the same must then have been unreadable, and the message says so.
std::string WithoutCoordinateSystem(const std::string& data) {
    const std::string file = ProjectionFileOf(data);
    return data + " has no coordinate system" + (file.empty() ? "" : " (" + file + " cannot be read)");
}

void NoteSourceSystem(IFeatureLayer* layer, const std::string& source) {
    // Kept for the life of the process, so a source opened several times in one run is spoken of
    // once. The key is the text of the source, so two spellings of one file count as two.
    static std::set<std::string> noted;
    const auto features = Get(layer, &IFeatureLayer::GetFeatureClass).As<IGeoDataset>();
    if (IsSavedMap(source) || !features || noted.contains(source)) return;
    const auto reference = Get(features, &IGeoDataset::GetSpatialReference);
    const std::string file = ProjectionFileOf(source);
    if (!file.empty() && !Supports<IProjectedSystem>(reference) && !Supports<IGeographicSystem>(reference)) {
        Note(file + " cannot be read, so " + source + " has no coordinate system");
    } else if (file.empty() && ExtensionOf(ToUtf8(Split(source).path)) == ".csv" &&
               Supports<IGeographicSystem>(reference)) {
        Note(source + " has no .prj file: its longitudes and latitudes are taken as WGS 84 (EPSG:4326)");
    } else {
        // A source with nothing to tell is not remembered, and is looked at again when it is next
        // opened.
        return;
    }
    noted.insert(source);
}

}  // namespace oxar::host

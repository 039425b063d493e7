/// oxarmap draw
#include <CLI/CLI.hpp>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "host/commands.h"
#include "host/drafts.h"
#include "host/failure.h"
#include "host/interrupts.h"
#include "host/map_window.h"
#include "host/progress.h"
#include "host/sheet.h"
#include "host/sources.h"
#include "host/style.h"
#include "host/unshown_features.h"
#include "host/values.h"
#include "oxar/carto/print_and_export.h"
#include "oxar/com/scope.h"
#include "oxar/com/text.h"
#include "oxar/suite/filters.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/output.h"
#include "oxar/suite/selection_environment.h"
#include "oxar/suite/symbols.h"
#include "oxar/suite/transformation.h"
#include "platform/os/gdi.h"
#include "platform/os/heap.h"
#include "platform/os/large_pages.h"

namespace oxar::host {
namespace {

struct DrawOptions {
    std::vector<std::string> sources;
    std::string output;
    std::string size;
    int dpi = 96;
    std::string crs;
    std::string extent;
    std::optional<double> rotation;
    StyleOptions style;
    std::string select;
    std::string save;
    SurroundOptions surrounds;
};

/// The exporter for the kind of picture that `path` names, which writes to `file`.
ComPtr<IExporter> ExporterFor(const std::string& path, const std::filesystem::path& file) {
    const std::map<std::string, CLSID> exporters = {{".png", CLSID_PngExporter},
                                                    {".jpg", CLSID_JpegExporter},
                                                    {".jpeg", CLSID_JpegExporter},
                                                    {".pdf", CLSID_PdfExporter},
                                                    {".svg", CLSID_SvgExporter}};
    const auto found = exporters.find(ExtensionOf(path));
    if (found == exporters.end()) throw UsageError("-o takes a .png, .jpg, .pdf or .svg file, not '" + path + "'");
    auto exporter = Require<IExporter>(found->second);
    exporter->SetFileName(BString(ToUtf16(file.string())));
    return exporter;
}

/// Draws the map over the whole picture.
HRESULT ExportPicture(IMap* map, IExporter* exporter, SIZE size, int dpi, ITrackCancel* tracker) {
    const auto transformation = TransformationOf(map);
    const auto bounds = Get(transformation, &IDisplayTransformation::GetFittedBounds);
    OLE_HANDLE dc = 0;
    OXAR_RETURN_IF_FAILED(exporter->StartExporting(&dc));
    ScopeExit give_up([&] { exporter->Cleanup(); });
    const RECT frame{0, 0, size.cx, size.cy};
    OXAR_RETURN_IF_FAILED(As<IActiveView>(map)->Output(dc, dpi, &frame, bounds, tracker));
    if (IsCancelled(tracker)) return E_ABORT;
    give_up.Dismiss();
    return exporter->FinishExporting();
}

/// The letters and digits of a name, in lower case: "WGS 84" and "wgs84" are one name.
std::string NameKey(const std::string& name) {
    std::string key;
    for (const char letter : name) {
        if (std::isalnum(static_cast<unsigned char>(letter)))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    }
    return key;
}

/// PROJ takes a plain word for the one system whose name holds it, and knows systems of heights and of the earth's
/// centre, in which nothing can be drawn.
void SetCoordinateSystem(IMap* map, const std::string& crs) {
    ComPtr<ISpatialReference> reference;
    const auto factory = Require<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory);
    Check(factory->CreateFromText(BString(ToUtf16(crs)), reference.Put()), "--crs");
    const std::string name = ToUtf8(Get(reference, &ISpatialReference::GetName).View());
    const bool is_a_name = crs.find_first_of(":+=[{") == std::string::npos;
    if (is_a_name && NameKey(name) != NameKey(crs)) {
        throw Failure("--crs: '" + crs + "' names no coordinate system; the nearest name is " + name);
    }
    if (!Supports<IProjectedSystem>(reference) && !Supports<IGeographicSystem>(reference)) {
        throw Failure("--crs: " + crs + " is " + name + ", which has no map coordinates");
    }
    Check(map->SetSpatialReference(reference), "--crs");
}

/// The upright box, about the same centre, that shows all of `box` when the map is turned.
WKSEnvelope WithRoomToTurn(WKSEnvelope box, double degrees) {
    const double cosine = std::abs(std::cos(degrees * std::numbers::pi / 180));
    const double sine = std::abs(std::sin(degrees * std::numbers::pi / 180));
    const double width = box.Width() * cosine + box.Height() * sine;
    const double height = box.Width() * sine + box.Height() * cosine;
    box.Expand((width - box.Width()) / 2, (height - box.Height()) / 2);
    return box;
}

/// How far beyond its shape a symbol draws, in points.
double ReachOf(ISymbol* symbol) {
    if (const auto marker = As<IMarkerSymbol>(symbol)) {
        const auto simple = marker.As<ISimpleMarkerSymbol>();
        const bool outlined = simple && Get(simple, &ISimpleMarkerSymbol::GetOutlined);
        const double outline = outlined ? std::abs(Get(simple, &ISimpleMarkerSymbol::GetOutlineSize)) : 0;
        return (Get(marker, &IMarkerSymbol::GetSize) + outline) / 2;
    }
    const auto fill = As<IFillSymbol>(symbol);
    const auto line = fill ? Get(fill, &IFillSymbol::GetOutline) : As<ILineSymbol>(symbol);
    return std::abs(Get(line, &ILineSymbol::GetWidth)) / 2;
}

/// The height of a label's line, halo included, in points; 0 where none is shown.
double LabelHeightOf(ILayer* layer) {
    // A line of text is a little taller than its letters' size.
    constexpr double kLineOfText = 1.2;
    const auto labelled = As<ILabelledLayer>(layer);
    if (!labelled || !Get(labelled, &ILabelledLayer::GetShowLabels)) return 0;
    const auto classes = Get(labelled, &ILabelledLayer::GetLabelClasses);
    double height = 0;
    for (int32_t index = 0; index < Get(classes, &ILabelClassCollection::GetCount); ++index) {
        ComPtr<ILabelClass> label_class;
        if (FAILED(classes->GetItem(index, label_class.Put(), nullptr, nullptr))) continue;
        const auto symbol = Get(label_class, &ILabelClass::GetSymbol);
        const auto mask = symbol.As<ISymbolMask>();
        const double halo =
            Get(mask, &ISymbolMask::GetMaskStyle) == MaskStyle::Halo ? Get(mask, &ISymbolMask::GetMaskSize) : 0;
        height = std::max(height, Get(symbol, &ITextSymbol::GetSize) * kLineOfText + 2 * halo);
    }
    return height;
}

/// The pixels that the symbols and labels of the map's features need beyond the shapes at each side: half the largest
/// marker or line, and a label's height.
double RoomForSymbols(IMap* map, int dpi) {
    // Antialiasing darkens the pixel beyond a shape's edge.
    constexpr double kEdgePixels = 1;
    double reach = 0;
    double label = 0;
    const auto layers = Get(map, &IMap::GetLayers, nullptr, VARIANT_TRUE);
    while (const auto layer = NextItem(layers)) {
        if (!Supports<IFeatureLayer>(layer) || !Get(layer, &ILayer::GetVisible)) continue;
        label = std::max(label, LabelHeightOf(layer));
        const auto legend = layer.As<ILegendInfo>();
        for (int32_t group = 0; group < Get(legend, &ILegendInfo::GetLegendGroupCount); ++group) {
            const auto classes = Get(legend, &ILegendInfo::GetLegendGroup, group);
            for (int32_t index = 0; index < Get(classes, &ILegendGroup::GetClassCount); ++index) {
                reach = std::max(reach,
                                 ReachOf(Get(Get(classes, &ILegendGroup::GetClass, index), &ILegendClass::GetSymbol)));
            }
        }
    }
    return std::ceil((reach + label) * dpi / kPointsPerInch + kEdgePixels);
}

/// The extent of a picture: a box, and the pixels to leave about it at each side.
struct ChosenExtent {
    WKSEnvelope box;
    double room = 0;

    /// The box, widened so that a map of `pixels` that it fits leaves the room about it.
    WKSEnvelope In(SIZE pixels) const {
        // A small map keeps most of itself for the data.
        constexpr double kMostRoom = 0.25;
        const double side = std::min(room, kMostRoom * std::min(pixels.cx, pixels.cy));
        if (!(side > 0)) return box;
        const double units = std::max(box.Width() / (pixels.cx - 2 * side), box.Height() / (pixels.cy - 2 * side));
        WKSEnvelope widened = box;
        widened.Expand(side * units, side * units);
        return widened;
    }
};

/// What was asked for, else what a saved map showed, else all the data with room for its symbols.
ChosenExtent ChooseExtent(IMap* map, const DrawOptions& options) {
    if (!options.extent.empty()) return {ParseBox("--extent", options.extent)};
    if (std::ranges::any_of(options.sources, IsSavedMap))
        return {BoundsOf(Get(As<IActiveView>(map), &IActiveView::GetExtent))};
    WKSEnvelope all = DataExtent(map);
    if (all.IsEmpty()) throw Failure(options.sources.front() + " has nothing to draw");
    if (all.Width() == 0 || all.Height() == 0) {
        const double room = std::max({all.Width(), all.Height(), 2.0}) / 2;
        all.Expand(room, room);
    }
    return {WithRoomToTurn(all, options.rotation.value_or(0)), RoomForSymbols(map, options.dpi)};
}

/// Whether a feature that the top layer draws meets the box.
bool TopLayerShowsSome(IMap* map, const WKSEnvelope& box) {
    const auto layer = Get(map, &IMap::GetLayer, 0).As<IFeatureLayer>();
    const BString shape_field = Get(Get(layer, &IFeatureLayer::GetFeatureClass), &IFeatureClass::GetShapeFieldName);
    const auto filter = Require<ISpatialFilter>(CLSID_SpatialFilter);
    filter->SetSpatialRelation(SpatialRelation::Intersects);
    filter->SetGeometry(MakeEnvelope(box, Get(map, &IMap::GetSpatialReference)));
    filter->SetGeometryField(shape_field);
    filter->SetSubFields(shape_field);
    ComPtr<IFeatureCursor> cursor;
    ComPtr<IFeature> feature;
    Check(layer->Search(filter, VARIANT_TRUE, cursor.Put()), "--extent");
    Check(cursor->NextFeature(feature.Put()), "--extent");
    return feature != nullptr;
}

/// A picture of the extent would be blank where no layer's data comes near it, and would leave out what --where asks
/// for where none of that lies in it.
void RequireDataInView(IMap* map, const DrawOptions& options) {
    const auto shown = BoundsOf(Get(TransformationOf(map), &IDisplayTransformation::GetFittedBounds));
    // The box about what shows of a turned map.
    const WKSEnvelope around = WithRoomToTurn(shown, options.rotation.value_or(0));
    if (!around.Intersects(DataExtent(map))) throw Failure("--extent: " + options.extent + " shows none of the data");
    if (!options.style.where.empty() && !TopLayerShowsSome(map, around)) {
        const std::string name = ToUtf8(Get(Get(map, &IMap::GetLayer, 0), &ILayer::GetName).View());
        throw Failure("--extent: " + options.extent + " shows no feature of " + name + " that meets " +
                      options.style.where);
    }
}

/// The pixels of the map's longer side where --size is not given.
constexpr LONG kLongSide = 1600;

/// A picture whose map has the extent's shape, unless that is very narrow.
SIZE NaturalSize(const WKSEnvelope& extent, const DrawOptions& options) {
    const double aspect = std::clamp(extent.Width() / extent.Height(), 0.25, 4.0);
    const WKSPoint room = RoomForSurrounds(options.surrounds);
    const auto side = [&](double share, double points) {
        return static_cast<LONG>(std::lround(kLongSide * std::min(share, 1.0) + points * options.dpi / kPointsPerInch));
    };
    return {side(aspect, room.X), side(1 / aspect, room.Y)};
}

/// Fills the memory of a picture of a given size, with its hidden margin, with opaque white on other threads while the
/// libraries load and the data opens, which is sooner than the picture could do it itself. A size at fault is told of
/// later, and a picture too large to gain is left alone.
void PreparePicture(const std::string& path, const std::string& size_text) {
    constexpr size_t kBytesPerPixel = 4;
    constexpr size_t kMostBytes = size_t{1} << 30;
    constexpr uint8_t kOpaqueWhite = 0xFF;
    const std::string extension = ExtensionOf(path);
    if (size_text.empty() || (extension != ".png" && extension != ".jpg" && extension != ".jpeg")) return;
    SIZE size{};
    try {
        size = ParseSize("--size", size_text);
    } catch (const UsageError&) {
        return;
    }
    const HiddenMargin margin = HiddenMargin::Around(size.cx, size.cy);
    const size_t bytes = kBytesPerPixel * size_t(margin.HeldWidth(size.cx)) * size_t(margin.HeldHeight(size.cy));
    if (bytes <= kMostBytes) PrepareBlock(bytes, kOpaqueWhite);
}

void Draw(const DrawOptions& options) {
    PreparePicture(options.output, options.size);
    // No range holds what is not a number.
    if (options.rotation && std::isnan(*options.rotation)) throw UsageError("--rotation takes degrees, not nan");
    if (!options.save.empty() && !IsSavedMap(options.save)) {
        throw UsageError("--save takes a .oxm file, not '" + options.save + "'");
    }
    // Links and other spellings of a path lead to the same file.
    std::error_code error;
    for (const std::string& source : options.sources) {
        for (const std::string& input : DataFilesOf(source)) {
            if (std::filesystem::equivalent(options.output, input, error)) {
                throw Failure(options.output + " is also an input of the command, so it cannot be the output");
            }
        }
    }
    // The picture is drawn beside its place and put there once the map is saved as well, so a failure leaves neither.
    for (const std::string& file : {options.output, options.save}) {
        if (file.empty()) continue;
        // A folder of the name would stop the file only once the other was in place.
        if (std::filesystem::is_directory(file, error)) throw Failure("cannot write " + file + ": it is a folder");
        RequireWritable(file);
    }
    const std::filesystem::path output = options.output;
    const auto draft = Draft::Beside(output, Draft::Kind::File, error);
    if (!draft) throw Failure("cannot write " + options.output + ": " + error.message());
    const auto exporter = ExporterFor(options.output, draft->Path());
    const double one_pixel = kPointsPerInch / options.dpi;
    const OpenedSources opened = OpenSources(options.sources);
    const auto map = AssembleMap(opened, options.sources, one_pixel);
    const auto view = map.As<IActiveView>();
    ApplyStyle(TopSourceLayers(opened), options.style, one_pixel, options.sources.front());
    if (!options.crs.empty()) SetCoordinateSystem(map, options.crs);
    if (const auto reference = Get(map, &IMap::GetSpatialReference);
        Supports<IProjectedSystem>(reference) || Supports<IGeographicSystem>(reference)) {
        const int32_t code = Get(reference, &ISpatialReference::GetFactoryCode);
        const std::string system =
            code > 0 ? "EPSG:" + std::to_string(code) : ToUtf8(Get(reference, &ISpatialReference::GetName).View());
        for (std::string data : DataWithoutCoordinateSystem(map, options.sources)) {
            data += " has no coordinate system: its coordinates are taken as those of ";
            Note(data += system);
        }
    }

    NoteFeaturesNotShown(map, opened);

    const ChosenExtent extent = ChooseExtent(map, options);
    const SIZE size = options.size.empty() ? NaturalSize(extent.In({kLongSide, kLongSide}), options)
                                           : ParseSize("--size", options.size);
    const auto reference = Get(map, &IMap::GetSpatialReference);
    const Sheet sheet = [&] {
        if (!options.size.empty()) return Sheet(size, options.dpi, options.surrounds);
        try {
            return Sheet(size, options.dpi, options.surrounds);
        } catch (const UsageError&) {
            throw UsageError("--size is not given, and at --dpi " + std::to_string(options.dpi) + " the map's " +
                             std::to_string(kLongSide) +
                             " pixels are too few for the surrounds; a larger --size gives them room");
        }
    }();
    const MapWindow window(map, sheet.MapPixels(), options.dpi);
    if (options.rotation) TransformationOf(map)->SetRotation(*options.rotation);
    // The room at the data's edge lies within the frame that surrounds draw about the map.
    ChosenExtent framed = extent;
    if (options.surrounds.HasAny() && framed.room > 0) framed.room += sheet.FramePixels();
    Check(view->SetExtent(MakeEnvelope(framed.In(sheet.MapPixels()), reference)), "--extent");
    if (!options.extent.empty()) RequireDataInView(map, options);
    if (!options.select.empty()) {
        const auto box = MakeEnvelope(ParseBox("--select", options.select), reference);
        Check(map->SelectByShape(box, Require<ISelectionEnvironment>(CLSID_SelectionEnvironment), VARIANT_FALSE),
              "--select");
        if (Get(map, &IMap::GetSelectionCount) == 0) throw Failure("--select: no feature meets " + options.select);
    }

    exporter->SetPixelBounds(MakeEnvelope({0, 0, static_cast<double>(size.cx), static_cast<double>(size.cy)}));
    exporter->SetResolution(options.dpi);
    const auto service = Require<IPrintAndExport>(CLSID_PrintAndExport);
    const bool is_picture = ExtensionOf(options.output) != ".pdf" && ExtensionOf(options.output) != ".svg";
    try {
        Check(options.surrounds.HasAny() ? sheet.Export(map, exporter, MakeTracker())
              : is_picture               ? ExportPicture(map, exporter, size, options.dpi, MakeTracker())
                                         : service->Export(view, exporter, nullptr, 0, MakeTracker()),
              options.output);
    } catch (const Failure& failure) {
        if (auto told = TellOfSource(WithoutSubject(failure.what(), options.output), opened)) throw Failure(*told);
        throw Failure(TellOf(failure.what(), draft->Path().string(), options.output));
    }
    PlacingOutputs placing;
    if (WasInterrupted()) return;
    if (!options.save.empty()) SaveMap(map, options.save);
    std::filesystem::rename(draft->Path(), output, error);
    if (error) throw Failure("cannot write " + options.output + ": " + error.message());
    placing.Placed();
}

void AddSurroundOptions(CLI::App& draw, SurroundOptions& surrounds) {
    draw.option_defaults()->group("Surrounds");
    draw.add_option("--title", surrounds.title, "A title above the map");
    draw.add_flag("--legend", surrounds.legend, "Explain the symbols in view");
    draw.add_option("--scale-bar", surrounds.scale_bar, "A scale bar of this style")
        ->check(CLI::IsMember(ScaleBarStyles()));
    draw.add_flag("--scale-text", surrounds.scale_text, "The scale as a ratio");
    draw.add_flag("--north-arrow", surrounds.north_arrow, "True north at the centre of the map");
    draw.add_flag("--overview", surrounds.overview, "Where the map lies within its bottom layer");
    const auto magnify = [&surrounds](const std::string& text) {
        surrounds.magnifier = ParsePoint("--magnifier", text);
    };
    draw.add_option_function<std::string>("--magnifier", magnify, "Enlarge the area about a point")->type_name("X,Y");
}

}  // namespace

void AddDrawCommand(CLI::App& app) {
    const auto options = std::make_shared<DrawOptions>();
    CLI::App& draw = *app.add_subcommand("draw", "Draw a map as PNG, JPEG, PDF or SVG");
    draw.footer(
        "Example:\n  oxarmap draw data/countries.gpkg -o world.png --crs EPSG:8857 --color-by map_color --label name");
    draw.callback([options] { Draw(*options); });
    // Drawing threads free and take blocks of megabytes all the time.
    draw.preparse_callback([](size_t) {
        KeepFreedMemory();
        ShareOneHeap();
    });

    draw.add_option("SOURCE", options->sources, "The layers, top first; the style options apply to the first")
        ->required();
    draw.add_option("-o,--output", options->output, "The picture: .png, .jpg, .pdf or .svg")
        ->type_name("FILE")
        ->required();
    draw.add_option("--size", options->size, "In pixels; by default the map's longer side has 1600")->type_name("WxH");
    draw.add_option("--dpi", options->dpi, "Pixels per inch; by default 96")->check(CLI::Range(10, 4800));
    draw.add_option("--crs", options->crs, "By default that of the first layer")->type_name("EPSG:N");
    draw.add_option("--extent", options->extent, "XMIN,YMIN,XMAX,YMAX in the map's coordinates")->type_name("BOX");
    draw.add_option("--rotation", options->rotation, "Turn the map anticlockwise")
        ->type_name("DEG")
        ->check(CLI::Range(-360.0, 360.0));
    auto* fill = draw.add_option("--fill", options->style.fill, "#rrggbb or none")->type_name("C");
    draw.add_option("--stroke", options->style.stroke, "#rrggbb or none")->type_name("C");
    draw.add_option("--color-by", options->style.color_by, "A colour for each value")
        ->type_name("FIELD")
        ->excludes(fill);
    draw.add_option("--label", options->style.label, "Label the features")->type_name("FIELD");
    draw.add_option("--where", options->style.where, "Draw only these features")->type_name("SQL");
    draw.add_option("--select", options->select, "Highlight the features that meet a box")->type_name("BOX");
    draw.add_option("--save", options->save, "Also save the map")->type_name("FILE.oxm");
    AddSurroundOptions(draw, options->surrounds);
}

}  // namespace oxar::host

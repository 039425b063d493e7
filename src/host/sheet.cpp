/*
 * Draws a map with its surrounds on the device context of an exporter. A sheet fixes its layout in
 * points when it is built; Export has the map draw into its box and then lets Painter add the
 * surrounds over and around it. Page coordinates are points that rise from the lower left corner,
 * while device pixels count down from the top, and ToPixels converts between them. Several
 * surrounds read the scale or the transformation of the map itself, so the map must already be
 * active at the size of MapPixels(). An option that cannot be met ends in a Failure that names it,
 * and Export then has the exporter clean up.
 */
#include "host/sheet.h"

#include <charconv>
#include <cmath>
#include <map>

#include "host/failure.h"
#include "host/map_window.h"
#include "oxar/carto/insets.h"
#include "oxar/carto/legend.h"
#include "oxar/carto/north_arrow.h"
#include "oxar/carto/overview.h"
#include "oxar/carto/scale_bar.h"
#include "oxar/carto/scale_text.h"
#include "oxar/carto/surround.h"
#include "oxar/com/scope.h"
#include "oxar/com/text.h"
#include "oxar/suite/display.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/legend_items.h"
#include "oxar/suite/number_formats.h"
#include "oxar/suite/spatial_reference.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/os/gdi.h"

namespace oxar::host {
namespace {

/// The fewest digits that read back as the number.
std::string ShortestText(double number) {
    // The shortest form of a double takes at most 24 characters. No terminator is written, so the
    // string is made from the two ends.
    char digits[32];
    return {digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr};
}

constexpr OLE_COLOR kInk = MakeRgb(40, 40, 40);
constexpr OLE_COLOR kAccent = MakeRgb(190, 45, 35);
constexpr double kFramePoints = 0.75;
constexpr double kTitlePoints = 20;
constexpr double kTextPoints = 9;
constexpr double kColumnGapPoints = 14;
constexpr double kBarShareOfBox = 0.8;  // The rest is for the name of the units.

// The keys are the words that the option takes, and ScaleBarStyles() lists them in the map's
// sorted order. A style added here is thereby both offered and drawn.
const std::map<std::string, CLSID> kScaleBars = {
    {"alternating", CLSID_AlternatingScaleBar},
    {"double-alternating", CLSID_DoubleAlternatingScaleBar},
    {"hollow", CLSID_HollowScaleBar},
    {"single-division", CLSID_SingleDivisionScaleBar},
    {"line", CLSID_ScaleLine},
    {"stepped-line", CLSID_SteppedScaleLine},
};

SIZE SizeOf(const RECT& rect) {
    return {rect.right - rect.left, rect.bottom - rect.top};
}

/// A display that draws on part of a device for as long as it lives.
class Drawing {
public:
    Drawing(OLE_HANDLE dc, const RECT& frame, double dpi) : display_(Require<IDisplay>(CLSID_PlainDisplay)) {
        Transformation()->SetResolution(dpi);
        Transformation()->SetDeviceFrame(&frame);
        // An exception here leaves the object unbuilt and its destructor does not run, so
        // FinishDrawing only follows a StartDrawing that succeeded.
        Check(display_->StartDrawing(dc, kNoCache), "-o");
    }
    // A copy would finish the same drawing twice.
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    ~Drawing() { display_->FinishDrawing(); }

    IDisplay* Display() const { return display_; }
    ComPtr<IDisplayTransformation> Transformation() const { return Get(display_, &IDisplay::GetTransformation); }

private:
    ComPtr<IDisplay> display_;
};

/// The largest of 1, 2 and 5 times a power of ten that does not exceed the length.
double RoundLengthBelow(double length) {
    // The length must be above 0 for its logarithm; DrawScaleBar turns others away first. For 340
    // the power is 100, and 340 reaches 200 but not 500, so the result is 200. For 0.07 the power
    // is 0.01 and the result 0.05.
    const double power = std::pow(10, std::floor(std::log10(length)));
    return power * (length >= 5 * power ? 5 : length >= 2 * power ? 2 : 1);
}

ComPtr<INumberFormat> GroupedNumbers(NumberRounding rounding, int32_t digits) {
    const auto format = Require<INumericFormat>(CLSID_NumericFormat);
    format->SetRounding(rounding);
    format->SetDigits(digits);
    format->SetGroupThousands(VARIANT_TRUE);
    return format.As<INumberFormat>();
}

}  // namespace

/// Puts the parts of one sheet on a device, through a display whose page is in points.
class Sheet::Painter {
public:
    Painter(const Sheet& sheet, IMap* map, OLE_HANDLE dc, ITrackCancel* tracker)
        : sheet_(sheet),
          map_(map),
          dc_(dc),
          tracker_(tracker),
          page_(dc, {0, 0, sheet.pixels_.cx, sheet.pixels_.cy}, sheet.dpi_) {
        const auto transformation = page_.Transformation();
        transformation->SetIsPage(VARIANT_TRUE);
        transformation->SetUnits(oxarPoints);
        // The bounds are the whole sheet in points, matching the frame of all its pixels, so the
        // boxes of the layout can be drawn as they are.
        transformation->SetBounds(MakeEnvelope({0, 0, ToPoints(sheet.pixels_.cx), ToPoints(sheet.pixels_.cy)}));
    }

    // The map is already on the device by now. Each box is used only when its option is set, as
    // the layout leaves others empty or gives them leftover room.
    void DrawSurrounds() {
        const SurroundOptions& options = sheet_.options_;
        const SheetLayout& layout = sheet_.layout_;
        Frame(layout.map, kInk);
        if (!options.title.empty()) DrawTitle(options.title, layout.title);
        if (options.legend) DrawLegend(layout.legend);
        if (options.magnifier) DrawMagnifier(*options.magnifier, layout.magnifier);
        if (options.overview) DrawOverview(layout.overview);
        if (!options.scale_bar.empty()) DrawScaleBar(kScaleBars.at(options.scale_bar), layout.scale_bar);
        if (options.scale_text) DrawScaleText(layout.scale_text);
        if (options.north_arrow) DrawNorthArrow(layout.north_arrow);
    }

private:
    double ToPoints(double pixels) const { return pixels * kPointsPerInch / sheet_.dpi_; }

    template <class Interface>
    ComPtr<Interface> Bound(REFCLSID id) const {
        auto surround = Require<Interface>(id);
        surround->SetMap(map_);
        return surround;
    }

    void Frame(const WKSEnvelope& box, OLE_COLOR color) const {
        // The symbol gets a line but no fill, since boxes are framed after their contents are
        // drawn and a fill would hide them.
        page_.Display()->SetSymbol(MakeFillSymbol(std::nullopt, color, kFramePoints).As<ISymbol>());
        page_.Display()->DrawShape(MakeRectangle(box));
    }

    /// Draws a surround at its own size, at one of the nine places of its box.
    void Place(IMapSurround* surround, const WKSEnvelope& box, oxarAnchorPointEnum anchor, const char* option) const {
        As<IMapSurroundAdmin>(surround)->SetAnchorPoint(anchor);
        Check(surround->Draw(page_.Display(), tracker_, MakeEnvelope(box)), option);
    }

    /// The title writes with the font of the device context.
    void DrawTitle(const std::string& text, const WKSEnvelope& box) const {
        LOGFONTW description{};
        // A negative height asks GDI for the height of the characters rather than of the line's
        // cell. Dividing by the points in one pixel turns points into pixels: at 144 dpi a pixel
        // is half a point, so 20 points give -40.
        description.lfHeight = -static_cast<LONG>(std::lround(kTitlePoints / ToPoints(1)));
        description.lfWeight = FW_BOLD;
        const auto usual_font = Get(MakeTextSymbol(kInk, kTitlePoints), &ITextSymbol::GetFont).As<IFont>();
        // At most one character less than the array holds is copied, and the array starts zeroed,
        // so the name stays terminated.
        Get(usual_font, &IFont::GetName).View().copy(description.lfFaceName, std::size(description.lfFaceName) - 1);
        const UniqueFont font(CreateFontIndirectW(&description));
        HDC dc = FromOleHandle<HDC>(dc_);
        // The selection has to last until Place() below has drawn the title. It is declared after
        // the font and so ends before it, as a GDI font must not be deleted while it is selected.
        const ScopedSelection selection(dc, font.get());
        SetTextColor(dc, kInk);
        SetBkMode(dc, TRANSPARENT);
        // The title is cut at the ends of its box, which holds one line.
        const std::u16string name = ToUtf16(text);
        const RECT room = sheet_.ToPixels(box);
        RECT needed = room;
        // DT_CALCRECT measures and draws nothing. Without DT_SINGLELINE a line break in the title
        // starts a new line, which makes the measured box too tall for the second check.
        DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &needed, DT_CALCRECT | DT_CENTER);
        if (needed.right - needed.left > room.right - room.left) {
            throw Failure("--title: the title is wider than the map; a larger --size or a shorter title gives it room");
        }
        // At the lowest resolutions a line may be a pixel taller than its strip, as both are rounded to pixels.
        if (needed.bottom - needed.top > room.bottom - room.top + 1) {
            throw Failure("--title: the title takes more than one line");
        }

        const auto title = Bound<IMapSurround>(CLSID_MapTitle);
        title->SetName(BString(name));
        Place(title, box, oxarAnchorCenter, "--title");
    }

    void DrawLegend(const WKSEnvelope& box) const {
        const auto legend = Bound<ILegend3>(CLSID_Legend);
        for (int32_t index = 0; index < Get(legend, &ILegend::GetItemCount); ++index) {
            // Items without this interface keep their settings.
            if (const auto item = Get(legend, &ILegend::GetItem, index).As<IDynamicLegendItem>()) {
                item->SetHidesEmptyClasses(VARIANT_TRUE);
                item->SetCountsInView(VARIANT_TRUE);
            }
        }
        Get(legend, &ILegend::GetFormat)->SetHorizontalItemGap(kColumnGapPoints);
        legend->SetFitsFrame(VARIANT_TRUE);
        legend->SetReflowsColumns(VARIANT_TRUE);
        legend->SetShrinksContents(VARIANT_TRUE);
        legend->Invalidate();
        // The legend learns its box only here, so overflow can be asked for only afterwards. By
        // then part of it may be drawn, but the exception makes Export discard the whole picture.
        Place(legend, box, oxarAnchorTopLeft, "--legend");
        // What cannot be made to fit is left out from the end.
        if (Get(legend.As<IMapSurroundOverflow>(), &IMapSurroundOverflow::GetOverflow)) {
            throw Failure("--legend: the classes do not fit beside the map; a larger --size gives them room");
        }
    }

    /// Also marks on the map the area that it enlarges.
    void DrawMagnifier(WKSPoint center, const WKSEnvelope& box) const {
        const auto transformation = TransformationOf(map_);
        const SIZE size = SizeOf(sheet_.ToPixels(box));
        const WKSEnvelope shown = BoundsOf(Get(transformation, &IDisplayTransformation::GetFittedBounds));
        // Elsewhere it would show nothing of the map, and mark no place on it. Where the map is turned, the point
        // shows where its pixel lies on the map, whatever the fitted bounds hold.
        POINT pixel{};
        transformation->TransformPoints(&center, &pixel, 1, TransformOption::MapToDevice);
        const SIZE map_pixels = sheet_.MapPixels();
        // Both edges count as inside, so a point exactly on the right or lower edge of the map is
        // accepted.
        if (pixel.x < 0 || pixel.x > map_pixels.cx || pixel.y < 0 || pixel.y > map_pixels.cy) {
            throw Failure("--magnifier: " + ShortestText(center.X) + ',' + ShortestText(center.Y) +
                          " lies outside the map");
        }
        // The area under the box is what it would cover at the map's own scale. If 1000 pixels
        // show 5000 units, a pixel is 5 units, and a box 200 pixels wide covers 1000 units around
        // the center.
        const double map_per_pixel = shown.Width() / map_pixels.cx;
        WKSEnvelope under{center.X, center.Y, center.X, center.Y};
        under.Expand(size.cx * map_per_pixel / 2, size.cy * map_per_pixel / 2);

        const auto inset = Bound<IMapInset>(CLSID_MapInset);
        inset->PutLive(VARIANT_TRUE);
        inset->PutSourceExtent(MakeEnvelope(under, Get(map_, &IMap::GetSpatialReference)));
        Place(inset, box, oxarAnchorCenter, "--magnifier");
        Frame(box, kAccent);

        const WKSEnvelope& frame = sheet_.layout_.map;
        // The inset shows only a part of the area under its box, and this is that part. When it
        // shows 500 of 1000 units the share is 0.5, so the mark is the magnifier's box at half its
        // size.
        const double share = BoundsOf(Get(inset, &IMapInset::GetInsetExtent)).Width() / under.Width();
        WKSEnvelope mark = box;
        mark.Expand(share, share, true);
        // The pixel counts from the top left of the map's box, so x is added to the left edge and
        // y taken from the top. At 144 dpi, pixel 300 lies 150 points to the right of that edge.
        mark.Move(frame.XMin + ToPoints(pixel.x) - box.Center().X, frame.YMax - ToPoints(pixel.y) - box.Center().Y);
        // Near the edge of the map the mark would otherwise run out over the margin or another
        // surround.
        mark.Intersect(frame);
        Frame(mark, kAccent);
    }

    /// The overview takes a display of its own, in the map's units.
    void DrawOverview(const WKSEnvelope& box) const {
        const RECT frame = sheet_.ToPixels(box);
        const auto overview = Bound<IOverview>(CLSID_Overview);
        overview->PutFillSymbol(MakeFillSymbol(kAccent, kAccent, kFramePoints));
        // The picture is rendered at the box's size in pixels before the overview is drawn from
        // it.
        Check(overview->RenderPicture(SizeOf(frame).cx, SizeOf(frame).cy), "--overview");
        {
            // The block ends this display before the page's own display draws the frame on the
            // same device context.
            const Drawing own(dc_, frame, sheet_.dpi_);
            own.Transformation()->SetBounds(Get(As<IActiveView>(map_), &IActiveView::GetFullExtent));
            const auto all = Get(own.Transformation(), &IDisplayTransformation::GetFittedBounds);
            Check(overview->Draw(own.Display(), tracker_, all), "--overview");
        }
        Frame(box, kInk);
    }

    void DrawScaleBar(REFCLSID style, const WKSEnvelope& box) const {
        constexpr double kMetersPerPoint = 0.0254 / kPointsPerInch;
        constexpr double kMostMeters = 4000;
        // The length on the ground that the box spans. At 1:10,000 a box of 320 points, at 72 to
        // the inch, spans about 1129 m, which stays in meters.
        const double meters = Get(map_, &IMap::GetMapScale) * box.Width() * kMetersPerPoint;
        if (meters <= 0) throw Failure("--scale-bar: the map has no known units");

        const auto bar = Bound<IScaleBar>(style);
        const bool far = meters > kMostMeters;
        bar->SetUnits(far ? oxarKilometers : oxarMeters);
        bar->SetUnitLabel(BString(far ? u"km" : u"m"));
        bar->SetLabelSymbol(MakeTextSymbol(kInk, kTextPoints));
        bar->SetUnitLabelSymbol(MakeTextSymbol(kInk, kTextPoints));
        bar->SetNumberFormat(GroupedNumbers(NumberRounding::Decimals, 2));
        bar->SetResizeHint(oxarScaleBarFixed);
        const int16_t divisions = Get(bar, &IScaleBar::GetDivisions);
        // The division is in the bar's own units, hence the 1000 for kilometers. With 1129 m and 4
        // divisions, 0.8 * 1129 / 4 is about 226, which rounds down to 200, for a bar of 800 m.
        bar->SetDivision(RoundLengthBelow(kBarShareOfBox * meters / (far ? 1000 : 1) / divisions));
        Place(bar, box, oxarAnchorMiddleLeft, "--scale-bar");
    }

    void DrawScaleText(const WKSEnvelope& box) const {
        if (Get(map_, &IMap::GetMapScale) <= 0) throw Failure("--scale-text: the map has no known units");
        const auto text = Bound<IScaleText2>(CLSID_ScaleText);
        text->SetStyle(ScaleTextStyle::Absolute);
        text->SetSeparator(BString(u":"));
        text->SetSymbol(MakeTextSymbol(kInk, kTextPoints + 1));
        // Three significant digits make a scale of 1:24,873 read 1:24,900.
        text->SetNumberFormat(GroupedNumbers(NumberRounding::SignificantDigits, 3));
        Place(text, box, oxarAnchorMiddleRight, "--scale-text");
    }

    void DrawNorthArrow(const WKSEnvelope& box) const {
        // Without one it would point up, whichever way north lies.
        const auto reference = Get(map_, &IMap::GetSpatialReference);
        if (!Supports<IProjectedSystem>(reference) && !Supports<IGeographicSystem>(reference)) {
            throw Failure("--north-arrow: the map has no coordinate system, so north is not known");
        }
        const auto arrow = Bound<INorthArrow>(CLSID_MarkerNorthArrow);
        arrow->SetColor(MakeColor(kInk));
        // The layout makes this box as wide as the footer is high, so an arrow of the full height
        // fits its square.
        arrow->SetSize(box.Height());
        Place(arrow, box, oxarAnchorCenter, "--north-arrow");
    }

    const Sheet& sheet_;
    IMap* map_;
    OLE_HANDLE dc_;
    ITrackCancel* tracker_;
    Drawing page_;
};

std::vector<std::string> ScaleBarStyles() {
    std::vector<std::string> names;
    for (const auto& style : kScaleBars) names.push_back(style.first);
    return names;
}

// Members are built in the order of their declaration, with options_ before layout_. The layout
// therefore reads the options that were moved in, not the emptied argument. A sheet too small for
// its surrounds makes this throw.
Sheet::Sheet(SIZE pixels, int dpi, SurroundOptions options)
    : pixels_(pixels),
      dpi_(dpi),
      options_(std::move(options)),
      layout_(LayOutSheet(pixels.cx * kPointsPerInch / dpi, pixels.cy * kPointsPerInch / dpi, options_)) {}

RECT Sheet::ToPixels(const WKSEnvelope& box) const {
    // Top and bottom swap, as pixels count downward: on a sheet 800 pixels high at 144 dpi, a top
    // edge at 380 points is 760 pixels up and so row 40. Edges are rounded one by one, not as
    // position and size.
    const auto pixels = [&](double points) { return static_cast<LONG>(std::lround(points * dpi_ / kPointsPerInch)); };
    return {pixels(box.XMin), pixels_.cy - pixels(box.YMax), pixels(box.XMax), pixels_.cy - pixels(box.YMin)};
}

int Sheet::FramePixels() const {
    // At 150 dpi, 0.75 points are about 1.56 pixels, which round up to 2, and one more makes 3.
    return static_cast<int>(std::ceil(kFramePoints * dpi_ / kPointsPerInch)) + 1;
}

SIZE Sheet::MapPixels() const {
    // Export derives its frame by the same rounding, so a window of this size agrees with it to
    // the pixel.
    return SizeOf(ToPixels(layout_.map));
}

HRESULT Sheet::Export(IMap* map, IExporter* exporter, ITrackCancel* tracker) const {
    OLE_HANDLE dc = 0;
    OXAR_RETURN_IF_FAILED(exporter->StartExporting(&dc));
    // From here on, an early return or an exception cleans up the export. A failed StartExporting
    // returns before this guard exists.
    ScopeExit give_up([&] { exporter->Cleanup(); });
    const RECT frame = ToPixels(layout_.map);
    OXAR_RETURN_IF_FAILED(As<IActiveView>(map)->Output(dc, dpi_, &frame, nullptr, tracker));
    // The painter is a temporary, so its page display has finished drawing by the end of this
    // statement, before the export is finished.
    Painter(*this, map, dc, tracker).DrawSurrounds();
    // DrawSurrounds reports no cancel, so the tracker is asked once more before an incomplete
    // picture could be finished.
    if (IsCancelled(tracker)) return E_ABORT;
    give_up.Dismiss();
    return exporter->FinishExporting();
}

}  // namespace oxar::host

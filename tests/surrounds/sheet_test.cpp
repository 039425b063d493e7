// Every surround that draws, on one sheet. With OXAR_TEST_PICTURES=docs this makes docs/surrounds.png and .pdf.
#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>

#include "oxar/carto/insets.h"
#include "oxar/carto/legend.h"
#include "oxar/carto/north_arrow.h"
#include "oxar/carto/overview.h"
#include "oxar/carto/scale_bar.h"
#include "oxar/carto/scale_text.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/output.h"
#include "oxar/suite/raster.h"
#include "oxar/suite/renderers.h"
#include "platform/os/gdi.h"
#include "support/data_fixtures.h"
#include "support/files.h"
#include "support/page_fixture.h"

namespace oxar::test {
namespace {

// At 72 points to the inch, a point is exactly 2 pixels, so whole points fall on whole pixels.
constexpr double kDpi = 144;
// An A4 sheet in landscape, in points, with the origin at the lower left.
constexpr WKSEnvelope kPage{0, 0, 842, 595};
constexpr WKSEnvelope kMapBox{30, 140, 650, 535};
constexpr OLE_COLOR kLine = MakeRgb(90, 90, 90);
constexpr OLE_COLOR kAccent = MakeRgb(190, 45, 35);

// Page coordinates grow upwards and pixels downwards, so the top comes from YMax. kMapBox gives
// left 60, top (595 - 535) * 2 = 120, right 1300 and bottom 910.
RECT Pixels(const WKSEnvelope& box) {
    const auto scaled = [](double points) { return static_cast<LONG>(points * kDpi / kPointsPerInch); };
    return {scaled(box.XMin), scaled(kPage.YMax - box.YMax), scaled(box.XMax), scaled(kPage.YMax - box.YMin)};
}

// The constructor prepares the map, and Export then draws it and the surrounds on one device. The
// drawing helpers use dc_ and page_, which Export sets, so they can be called only from within it.
class SurroundSheet : public MapTest {
protected:
    SurroundSheet() {
        Get(Get(view_, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation)->SetResolution(kDpi);
        const RECT frame = Pixels(kMapBox);
        // The frame has the size of the map box, 1240 by 790 pixels, so the scale on screen is
        // that of the sheet.
        SetFrame(frame.right - frame.left, frame.bottom - frame.top);
        map_->SetSpatialReference(Get(Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory),
                                      &ISpatialReferenceFactory::CreateFromText,
                                      BString(u"+proj=laea +lon_0=17 +datum=WGS84")));
        map_->AddLayer(AfricanRegions());
        // 7,800 by 4,400 kilometres. Across the box of 620 by 395 points the width needs the
        // smaller scale and decides it, which the scale text checked at the end relies on.
        view_->SetExtent(MakeEnvelope({-3900e3, -1100e3, 3900e3, 3300e3}));
    }

    static ComPtr<ILayer> AfricanRegions() {
        ComPtr<IFeatureClass> countries;
        EXPECT_OK(OpenFeatureClass(SourceFile("data/countries.gpkg").u16string(), u"", countries));
        const auto renderer = Create<IUniqueValueRenderer>(CLSID_UniqueValueRenderer);
        renderer->SetClassField(BString(u"region"));
        for (const auto& [region, color] : {std::pair{u"Northern Africa", MakeRgb(240, 196, 180)},
                                            {u"Western Africa", MakeRgb(178, 216, 205)},
                                            {u"Middle Africa", MakeRgb(250, 227, 173)},
                                            {u"Eastern Africa", MakeRgb(217, 230, 195)}}) {
            renderer->AddValue(BString(region), nullptr, MakeFillSymbol(color, kLine, 0.4).As<ISymbol>());
        }
        // Countries of the other regions get this symbol instead of being left out.
        renderer->SetDefaultSymbol(BString(u"Elsewhere"),
                                   MakeFillSymbol(MakeRgb(238, 238, 236), kLine, 0.2).As<ISymbol>());

        const auto layer = MakeFeatureLayer("Countries", countries).As<ILabelledLayer>();
        layer->SetRenderer(renderer.As<IFeatureRenderer>());
        const auto labels = Create<ILabelClass>(CLSID_LabelClass);
        labels->SetExpression(BString(u"name"));
        labels->SetSymbol(MakeTextSymbol(kBlack, 7, 0.75));
        const auto classes = Create<ILabelClassCollection>(CLSID_LabelClassCollection);
        classes->Add(labels);
        layer->SetLabelClasses(classes);
        layer->SetShowLabels(VARIANT_TRUE);
        return layer;
    }

    template <class Interface = IMapSurround>
    ComPtr<Interface> Add(REFCLSID id) {
        // The map creates the surround and keeps it in its list, which Export empties at the end.
        return Get(map_, &IMap::CreateMapSurround, MakeUid(id), nullptr).template As<Interface>();
    }

    // Opens another display on the current device, limited to the given box. Resolution, frame and
    // bounds are set before drawing starts, and the caller has to finish the drawing.
    ComPtr<IDisplay> StartDisplay(const WKSEnvelope& box, IEnvelope* bounds) const {
        auto display = Create<IDisplay>(CLSID_PlainDisplay);
        const auto transformation = Get(display, &IDisplay::GetTransformation);
        const RECT frame = Pixels(box);
        transformation->SetResolution(kDpi);
        transformation->SetDeviceFrame(&frame);
        transformation->SetBounds(bounds);
        EXPECT_OK(display->StartDrawing(dc_, kNoCache));
        return display;
    }

    void Place(IMapSurround* surround, const WKSEnvelope& box, uint32_t anchor = 0) const {
        // The anchor is set before drawing, because it decides how the surround lies in its box.
        As<IMapSurroundAdmin>(surround)->SetAnchorPoint(anchor);
        EXPECT_OK(surround->Draw(page_, nullptr, MakeEnvelope(box)));
    }

    void Frame(const WKSEnvelope& box, const WCHAR* caption) const {
        // Without a fill colour only the outline is drawn, so the content already in the box stays
        // visible.
        page_->SetSymbol(MakeFillSymbol(std::nullopt, kBlack, 0.6).As<ISymbol>());
        page_->DrawShape(MakeRectangle(box));
        Caption({box.XMin, box.YMax + 3}, caption);
    }

    // Left and baseline alignment make the given point the start of the text.
    void Caption(WKSPoint place, const WCHAR* text) const {
        const auto symbol = MakeTextSymbol(kLine, 7);
        symbol->SetHorizontalAlignment(HorizontalAlignment::Left);
        symbol->SetVerticalAlignment(VerticalAlignment::Baseline);
        symbol->DrawString(page_, MakePoint(place), BString(text));
    }

    void DrawTitle() {
        // A negative height means the height of the characters in pixels: 44 pixels are 22 points
        // at this resolution.
        LOGFONTW description{.lfHeight = -44, .lfWeight = FW_BOLD, .lfFaceName = u"Liberation Sans"};
        const UniqueFont font(CreateFontIndirectW(&description));
        // Declared after the font and therefore destroyed before it, so the font is no longer
        // selected when it is deleted.
        const ScopedSelection selection(FromOleHandle<HDC>(dc_), font.get());
        const auto title = Add(CLSID_MapTitle);
        title->SetName(BString(u"Tropical Africa"));
        Place(title, {30, 542, 650, 572});
    }

    void DrawScaleBars() {
        const std::pair<CLSID, const WCHAR*> styles[] = {{CLSID_AlternatingScaleBar, u"Alternating"},
                                                         {CLSID_DoubleAlternatingScaleBar, u"Double alternating"},
                                                         {CLSID_HollowScaleBar, u"Hollow"},
                                                         {CLSID_SingleDivisionScaleBar, u"Single division"},
                                                         {CLSID_ScaleLine, u"Line"},
                                                         {CLSID_SteppedScaleLine, u"Stepped line"}};
        for (int index = 0; const auto& [id, name] : styles) {
            const auto bar = Add<IScaleBar>(id);
            bar->SetUnits(oxarKilometers);
            bar->SetUnitLabel(BString(u"km"));
            // A fixed hint keeps the division at 1000, so the bars can be compared and the text
            // 1,000 is certain to appear. At this scale a division is about 79 points long and
            // fits the width of 200.
            bar->SetResizeHint(oxarScaleBarFixed);
            bar->SetDivision(1000);
            bar->SetLabelSymbol(MakeTextSymbol(kBlack, 8));
            bar->SetUnitLabelSymbol(MakeTextSymbol(kBlack, 8));
            const int row = index / 3;
            // The row is worked out first, because the index is raised here. Index 4 gives row 1
            // and column 1, so the corner is at 240, 28 and the bar reaches to 440, 56.
            const WKSPoint corner{30.0 + 210 * (index++ % 3), 82.0 - 54 * row};
            Place(bar, {corner.X, corner.Y, corner.X + 200, corner.Y + 28});
            Caption({corner.X, corner.Y + 33}, name);
        }
    }

    void DrawMagnifier(WKSPoint center, const WKSEnvelope& box) {
        const auto inset = Add<IMapInset>(CLSID_MapInset);
        inset->PutLive(VARIANT_FALSE);
        // Shows 700 by 400 kilometres around the centre.
        inset->PutInsetExtent(MakeEnvelope({center.X - 350e3, center.Y - 200e3, center.X + 350e3, center.Y + 200e3}));
        Place(inset, box);
        Frame(box, u"Inset: Rwanda and Burundi");
    }

    /// An old survey sheet of the Gambia river, in the course of being georeferenced: the image, its graticule and
    /// the control points set on it so far.
    void DrawImageInset(WKSPoint center, const WKSEnvelope& box) {
        // The image covers 800 by 500 kilometres, 50 more on each side than the inset shows, so no
        // edge of it comes into view.
        constexpr int kWidth = 160, kHeight = 100;
        constexpr double kMetresPerPixel = 5000;
        const WKSPoint corner{center.X - kWidth / 2 * kMetresPerPixel, center.Y + kHeight / 2 * kMetresPerPixel};
        // The header of a binary PPM: width, height and highest value as text, then one white
        // space before the raw bytes.
        std::string pixels = "P6 " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 255\n";
        for (int row = 0; row < kHeight; ++row) {
            for (int column = 0; column < kWidth; ++column) {
                // The middle of the river swings 6 rows to either side and rises by one row every
                // 20 columns. The half width below grows from 1.2 to almost 4 rows towards the
                // right.
                const double river = kHeight / 2 + 6 * std::sin(column / 9.0) - column / 20.0;
                const bool water = std::abs(row - river) < 1.2 + column / 60.0;
                // A line every 20 pixels, that is every 100 kilometres. Water is tested first and
                // so covers the lines.
                const bool grid = column % 20 == 0 || row % 20 == 0;
                const OLE_COLOR color = water  ? MakeRgb(70, 110, 150)
                                        : grid ? MakeRgb(150, 110, 70)
                                               : MakeRgb(240, 228, 196);
                // An OLE_COLOR has red in its lowest byte, so taking the bytes from low to high
                // gives the order red, green, blue that PPM needs.
                pixels += {char(color & 0xFF), char(color >> 8 & 0xFF), char(color >> 16 & 0xFF)};
            }
        }
        WriteBytes(scratch_ / "survey.ppm", pixels);
        // A world file lists the pixel width, two rotation terms, the negative pixel height and
        // the centre of the upper left pixel. Hence the half pixel: a corner at -3,880,000,
        // 1,800,000 gives -3,877,500, 1,797,500. The base name must match that of the image.
        WriteBytes(scratch_ / "survey.wld", std::to_string(kMetresPerPixel) + "\n0\n0\n" +
                                                std::to_string(-kMetresPerPixel) + "\n" +
                                                std::to_string(corner.X + kMetresPerPixel / 2) + "\n" +
                                                std::to_string(corner.Y - kMetresPerPixel / 2) + "\n");
        const auto image = Create<IRasterLayer>(CLSID_RasterLayer);
        EXPECT_OK(image->OpenFile(BString((scratch_ / "survey.ppm").u16string())));

        ComPtr<IWorkspace> workspace;
        ASSERT_OK(CreateWorkspace(u"memory:MemWS", workspace));
        // Converts from pixels to map coordinates with the same corner as the world file, so the
        // points stay on the image. Column 40 and row 20 lie 200 kilometres right of and 100 below
        // the corner.
        const auto at = [&](int column, int row) {
            return "POINT(" + std::to_string(corner.X + column * kMetresPerPixel) + " " +
                   std::to_string(corner.Y - row * kMetresPerPixel) + ")";
        };
        // Columns and rows are multiples of 20, so the points sit on crossings of the drawn lines.
        // They are not passed to the inset, so the workspace has to live until the inset has been
        // drawn.
        MakeFeatureClass(workspace, u"georef_cps", 0, {{u"name"}},
                         {{at(40, 20), "1"}, {at(100, 60), "2"}, {at(140, 40), "3"}});

        const auto inset = Add<IMapInset>(CLSID_ImageInset);
        inset->PutLive(VARIANT_FALSE);
        inset->PutInsetExtent(MakeEnvelope({center.X - 350e3, center.Y - 200e3, center.X + 350e3, center.Y + 200e3}));
        const auto georeferencing = inset.As<IImageInset>();
        georeferencing->SetImageLayer(image);
        georeferencing->SetControlPointSymbol(MakeMarkerSymbol(kAccent, 6, kWhite).As<ISymbol>());
        // The image is shown in a window of its own, which is laid on the page.
        const auto own = StartDisplay(box, Get(inset, &IMapInset::GetInsetExtent));
        EXPECT_OK(inset->Draw(own, nullptr, MakeEnvelope(box)));
        own->FinishDrawing();
        // Each export creates this workspace anew under the same name, so it must be gone before
        // the next one.
        EXPECT_OK(workspace.As<IDataset>()->Delete());
        Frame(box, u"Image inset: a survey of the Gambia");
    }

    void DrawOverview(const WKSEnvelope& box) {
        const auto overview = Add<IOverview>(CLSID_Overview);
        overview->PutFillSymbol(MakeFillSymbol(kAccent, kAccent, 0.75));
        const RECT frame = Pixels(box);
        // The picture is rendered before drawing, in the pixel size of its box, so it need not be
        // stretched.
        EXPECT_OK(overview->RenderPicture(frame.right - frame.left, frame.bottom - frame.top));
        const auto own = StartDisplay(box, Get(view_, &IActiveView::GetFullExtent));
        // Uses the bounds as fitted to the shape of the frame, not the full extent that was handed
        // in.
        const auto all = Get(Get(own, &IDisplay::GetTransformation), &IDisplayTransformation::GetFittedBounds);
        EXPECT_OK(overview->Draw(own, nullptr, all));
        own->FinishDrawing();
        Frame(box, u"Overview");
    }

    // One export is a fixed sequence: start the exporter to get a device, draw the map, open the
    // page over it, place the surrounds, finish the page and then the exporter. The device must
    // not be used after that.
    void Export(REFCLSID format, const std::filesystem::path& file) {
        const auto exporter = Create<IExporter>(format);
        exporter->SetFileName(BString(file.u16string()));
        exporter->SetResolution(kDpi);
        // 1684 by 1190 pixels, the page at 2 pixels to the point.
        exporter->SetPixelBounds(MakeEnvelope({0, 0, kPage.XMax * 2, kPage.YMax * 2}));
        ASSERT_OK(exporter->StartExporting(&dc_));
        const RECT frame = Pixels(kMapBox);
        // The map goes first, so that its frame and the surrounds lie on top.
        EXPECT_OK(view_->Output(dc_, kDpi, &frame, nullptr, nullptr));

        page_ = StartDisplay(kPage, MakeEnvelope(kPage));
        // Marks the display as a page measured in points, the unit of the boxes below.
        Get(page_, &IDisplay::GetTransformation)->SetIsPage(VARIANT_TRUE);
        Get(page_, &IDisplay::GetTransformation)->SetUnits(oxarPoints);
        Frame(kMapBox, u"");
        DrawTitle();
        Place(Add(CLSID_Legend), {668, 380, 812, 537});
        DrawMagnifier({1430e3, -300e3}, {668, 305, 812, 375});
        DrawImageInset({-3480e3, 1550e3}, {668, 222, 812, 292});
        DrawOverview({668, 140, 812, 209});
        DrawScaleBars();
        const auto arrow = Add<INorthArrow>(CLSID_MarkerNorthArrow);
        arrow->SetSize(54);
        Place(arrow, {668, 60, 812, 120}, oxarAnchorCenter);
        const auto text = Add<IScaleText2>(CLSID_ScaleText);
        text->SetPageUnits(oxarCentimeters);
        text->SetMapUnits(oxarKilometers);
        text->SetSymbol(MakeTextSymbol(kBlack, 9));
        Place(text, {668, 30, 812, 50}, oxarAnchorCenter);
        page_->FinishDrawing();
        EXPECT_OK(exporter->FinishExporting());
        // The next export adds its own surrounds; without this the map would still hold those of
        // the first.
        map_->ClearMapSurrounds();
    }

    // Set by the exporter and valid from StartExporting to FinishExporting.
    OLE_HANDLE dc_ = 0;
    ComPtr<IDisplay> page_;
    TempFolder scratch_;
};

TEST_F(SurroundSheet, AllSurroundsShareOneDeviceAndKeepTheirTextAsText) {
    const TempFolder scratch;
    const char* kept = std::getenv("OXAR_TEST_PICTURES");
    // The temporary folder is the fallback and must outlive both exports and the reading of the
    // PDF.
    const std::filesystem::path folder = kept ? kept : scratch.Path();
    // Both exports use the same map, so the second also shows that the first left it fit for use.
    Export(CLSID_PngExporter, folder / "surrounds.png");
    Export(CLSID_PdfExporter, folder / "surrounds.pdf");

    // The final dash sends the text to standard output. Letters drawn as outlines would not be
    // found, so a match proves that they were kept as text.
    const std::string text = RunCommand("pdftotext -raw '" + (folder / "surrounds.pdf").string() + "' -").output;
    // 7,800 km across 620 points are 356.62 km to the centimetre.
    for (const char* part : {"Tropical Africa", "Middle Africa", "Gambia", "1,000", "356.62 kilometers"}) {
        // The parts stem from the title, a class in the legend, the caption of the image inset,
        // the scale bars and the scale text.
        EXPECT_THAT(text, testing::HasSubstr(part));
    }
}

}  // namespace
}  // namespace oxar::test

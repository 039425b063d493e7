/*
 * Draws shapes on a plain display and reads the pixels back, with GDAL as the judge of polygon
 * fills and hand-computed pixels for the rest. The fixture opens a drawing before each test, so a
 * test that needs another device state finishes that one first. Map y runs upward and pixel rows
 * run downward, so the expected rows are mirrored.
 */
#include <cmath>
#include <numbers>
#include <sstream>

#include "fixture.h"
#include "support/files.h"

namespace oxar::test {
namespace {

using Ring = std::vector<WKSPoint>;

// The outline has seven petals and swings between radius - swing and radius + swing, so 35 and 10
// give 25 to 45.
Ring Flower(WKSPoint center, double radius, double swing) {
    constexpr int kVertices = 5000;
    Ring ring;
    for (int i = 0; i <= kVertices; ++i) {
        // The remainder takes the last point back to angle 0, so it equals the first exactly and
        // closes the ring.
        const double angle = 2 * std::numbers::pi * (i % kVertices) / kVertices;
        const double reach = radius + swing * std::sin(7 * angle);
        ring.push_back({center.X + reach * std::cos(angle), center.Y + reach * std::sin(angle)});
    }
    return ring;
}

/// How much of each pixel of the 100 by 100 frame GDAL finds inside, from 8 by 8 samples.
std::vector<double> CoverageByGdal(const std::vector<Ring>& rings) {
    constexpr size_t kSamples = 8;
    constexpr size_t kSide = 100 * kSamples;
    std::ostringstream wkt;
    // Seventeen digits carry a double through text unchanged.
    wkt.precision(17);
    for (const Ring& ring : rings) {
        wkt << (&ring == &rings.front() ? "(" : ",(");
        for (const WKSPoint& point : ring) wkt << (&point == &ring.front() ? "" : ",") << point.X << ' ' << point.Y;
        wkt << ')';
    }
    const TempFolder folder;
    // The geometry is quoted because its commas would otherwise split the field.
    WriteBytes(folder / "shape.csv", "id,WKT\n1,\"POLYGON (" + wkt.str() + ")\"\n");
    const auto run =
        RunCommand("cd '" + folder.Path().string() +
                   "' && gdal_rasterize -q -burn 1 -ot Byte -te 0 0 100 100 -ts 800 800 -of ENVI shape.csv mask.bin");
    EXPECT_EQ(run.exit_code, 0);
    const std::string mask = ReadBytes(folder / "mask.bin");
    std::vector<double> coverage(100 * 100);
    for (size_t i = 0; i < mask.size(); ++i) {
        // Sample 13625 is in sample row 17 and column 25, thus in pixel row 2 and column 3, at
        // index 203. Each sample that is inside adds 1/64.
        coverage[i / kSide / kSamples * 100 + i % kSide / kSamples] += mask[i] / double{kSamples * kSamples};
    }
    return coverage;
}

class DrawingTest : public DisplayFixture {
protected:
    void SetUp() override {
        SetUpDisplay(CLSID_PlainDisplay);
        ASSERT_OK(display_->StartDrawing(Dc(), kNoCache));
    }
};

TEST_F(DrawingTest, FillsWhatGdalFills) {
    // Both rings of a pair run the same way round, so a hole here does not come from opposite
    // directions. The edge of the last case crosses x = 0 at y = 30, though its ends are tens of
    // millions of units away.
    const std::pair<const char*, std::vector<Ring>> cases[] = {
        {"dense rings with a hole", {Flower({50, 50}, 35, 10), Flower({50, 50}, 12, 3)}},
        {"in and out of every side", {Flower({45, 55}, 70, 40)}},
        {"around the frame without touching it", {Flower({50, 50}, 400, 100), Flower({50, 50}, 20, 0)}},
        {"far beyond fixed-point range", {{{-3e7, -1e7 + 30}, {3e7, 1e7 + 30}, {-3e7, 9e7}, {-3e7, -1e7 + 30}}}},
    };
    for (const auto& [name, rings] : cases) {
        SCOPED_TRACE(name);
        const auto polygon = Create<IPointCollection>(CLSID_Polygon);
        for (const Ring& ring : rings) ASSERT_OK(polygon->AddWKSPart(static_cast<int32_t>(ring.size()), ring.data()));
        Wipe();
        Draw(MakeFillSymbol(kBlack), polygon.As<IGeometry>());

        const std::vector<double> expected = CoverageByGdal(rings);
        double worst = 0;
        double area_error = 0;
        for (int i = 0; i < 100 * 100; ++i) {
            // Black on white makes darkness the coverage: a red value of 255 is 0, and 0 is 1.
            const double error = 1 - GetRValue(Pixel(i % 100, i / 100)) / 255.0 - expected[static_cast<size_t>(i)];
            worst = std::max(worst, std::abs(error));
            // Signed errors cancel out here, so what remains shows a fill that is too fat or too
            // thin overall. The worst pixel alone would not tell.
            area_error += error;
        }
        EXPECT_LT(worst, 0.35);
        EXPECT_LT(std::abs(area_error), 10);
    }
}

TEST_F(DrawingTest, ALineShowsOnlyWhereItRuns) {
    // It leaves on the right, goes round the top from very far away and comes back from the left.
    Draw(MakeLineSymbol(kBlack, 3),
         MakePolyline({{60, 50}, {1e12, 50}, {1e12, 1e12}, {-1e12, 1e12}, {-1e12, 20}, {30, 20}}));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Three points are four pixels, two on each side: y = 50 gives rows 48 to 51, and y =
            // 20 is row 80, which gives 78 to 81.
            const bool on_line = (x >= 60 && y >= 48 && y < 52) || (x < 30 && y >= 78 && y < 82);
            ASSERT_EQ(Pixel(x, y), on_line ? kBlack : kWhite) << x << ',' << y;
        }
    }
}

TEST_F(DrawingTest, AWideLineReachesInFromOutside) {
    // Thirty points are 40 pixels, so the line about x = -10 covers -30 to 10 and column 9 is its
    // last.
    Draw(MakeLineSymbol(kBlack, 30), MakePolyline({{-10, -50}, {-10, 50}, {-10, 150}}));
    EXPECT_EQ(Pixel(9, 50), kBlack);
    EXPECT_EQ(Pixel(10, 50), kWhite);
}

TEST_F(DrawingTest, SpecksSmallerThanHalfAPixelStillTintIt) {
    int tinted = 0;
    for (int x = 0; x < 100; ++x) {
        const double shift = x * 0.005;
        // The shift grows to 0.495, so a speck of 0.45 ends at 0.945 at most and stays within its
        // own pixel while its place in it varies.
        Draw(MakeFillSymbol(kBlack), MakeRectangle({x + shift, 10 + shift, x + shift + 0.45, 10.45 + shift}));
        tinted += Pixel(x, 89) != kWhite;
    }
    EXPECT_GT(tinted, 50);
}

TEST_F(DrawingTest, ClipsToFrameAndGeometryUntilItFinishes) {
    constexpr RECT kLeftHalf{0, 0, 50, 100};
    ASSERT_OK(transformation_->SetDeviceFrame(&kLeftHalf));
    ASSERT_OK(transformation_->SetVisibleBounds(MakeEnvelope({0, 0, 50, 100})));
    ASSERT_OK(display_->SetClipGeometry(MakePolygon({{0, 0}, {100, 100}, {100, 0}})));
    Fill({0, 0, 100, 100}, kRed);
    // The clip keeps what is below the diagonal, and the frame keeps the left half. Pixel (40, 90)
    // passes both, (10, 50) is above the diagonal and (60, 90) is right of the frame.
    EXPECT_EQ(Pixel(40, 90), kRed);
    EXPECT_EQ(Pixel(10, 50), kWhite);
    EXPECT_EQ(Pixel(60, 90), kWhite);

    const auto clip_area = [this] { return Get(display_.As<IDisplayClipArea>(), &IDisplayClipArea::GetClipArea); };
    EXPECT_EQ(BoundsOf(clip_area()), (WKSEnvelope{0, 0, 50, 50}));
    ASSERT_OK(display_->SetClipGeometry(MakeEnvelope({500, 500, 600, 600})));
    ASSERT_TRUE(clip_area());
    // A clip that misses the frame leaves an empty area, not a null one, and the blue fill then
    // changes nothing.
    EXPECT_TRUE(IsEmptyGeometry(clip_area()));
    Fill({0, 0, 100, 100}, kBlue);
    EXPECT_EQ(Pixel(40, 90), kRed);

    ASSERT_OK(display_->FinishDrawing());
    EXPECT_RESULT(E_UNEXPECTED, display_->DrawShape(MakeEnvelope({0, 0, 9, 9})));
    // Pixel (60, 10) is outside both the frame and the old clip, so green there proves that the
    // context got its full area back.
    Clear(bitmap_.CreateDCW(), kFrame, kGreen);
    EXPECT_EQ(Pixel(60, 10), kGreen);
}

// A caller that moves the viewport origin hides nothing by it: the display draws within the frame and no further.
TEST_F(DrawingTest, AMovedViewportOriginKeepsTheDrawingInItsFrame) {
    // The drawing that SetUp opened ends first, so that the next one starts with the moved origin
    // and the smaller frame.
    ASSERT_OK(display_->FinishDrawing());
    const HDC dc = bitmap_.CreateDCW();
    ASSERT_TRUE(SetViewportOrgEx(dc, 10, 10, nullptr));
    constexpr RECT kInner{0, 0, 80, 80};
    ASSERT_OK(transformation_->SetDeviceFrame(&kInner));
    ASSERT_OK(transformation_->SetVisibleBounds(MakeEnvelope({0, 0, 80, 80})));
    ASSERT_OK(display_->StartDrawing(Dc(), kNoCache));
    Fill({-1000, -1000, 1000, 1000}, kRed);
    ASSERT_OK(display_->FinishDrawing());

    // GetPixel takes logical coordinates, so the origin goes back before pixels are read. The
    // frame of 80 from 10 on covers 10 to 89.
    ASSERT_TRUE(SetViewportOrgEx(dc, 0, 0, nullptr));
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(89, 89), kRed);
    for (const POINT outside : {POINT{9, 50}, POINT{90, 50}, POINT{50, 9}, POINT{50, 90}})
        EXPECT_EQ(Pixel(outside.x, outside.y), kWhite) << outside.x << ',' << outside.y;
}

TEST_F(DrawingTest, ThePictureShowsThroughAFilter) {
    const auto filter = Create<ISeeThroughFilter>(CLSID_SeeThroughFilter);
    ASSERT_OK(filter->SetOpacity(38));
    ASSERT_OK(display_->SetFilter(filter));
    Fill({0, 0, 50, 100}, kRed);
    ASSERT_OK(display_->SetFilter(nullptr));
    Fill({50, 0, 100, 100}, kRed);
    // Opacity counts to 255: white keeps 255 - 38 = 217 in green and blue, while red is full in
    // both colours.
    EXPECT_EQ(Pixel(25, 50), RGB(255, 217, 217));
    EXPECT_EQ(Pixel(75, 50), kRed);
}

TEST_F(DrawingTest, APlainDisplayHasTheMethodsOfAScreenButIsNone) {
    EXPECT_FALSE(Supports<IScreenDisplay>(display_));
    // The cast goes round the interface query, which refuses. The calls must still be harmless,
    // and the window starts at 1 to show that 0 is written.
    auto* const as_screen = static_cast<IScreenDisplay*>(display_.Get());
    OLE_HANDLE window = 1;
    EXPECT_OK(as_screen->GetWindow(&window));
    EXPECT_EQ(window, 0U);
    EXPECT_TRUE(SUCCEEDED(as_screen->Invalidate(nullptr, VARIANT_TRUE, kAllCaches)));
}

}  // namespace
}  // namespace oxar::test

/*
 * Draws tiny rasters through the raster layer onto a test sheet and compares the colours at known
 * points. The fixture writes a grid of heights and a four-pixel picture into a temporary folder,
 * Open turns one of them into a layer, and Cells draws the layer and reads one colour from each
 * quarter. Some tests change the raster, the effects or the saved bytes between opening and
 * drawing.
 */
#include <gmock/gmock.h>

#include "oxar/com/errors.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/raster.h"
#include "support/files.h"
#include "support/layer_fixtures.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

using testing::ElementsAre;

constexpr OLE_COLOR kGrey = MakeRgb(51, 51, 51);

class RasterLayerTest : public testing::Test {
protected:
    RasterLayerTest() {
        // Two by two cells of 30 from (20, 20) cover 20 to 80 both ways; -9 marks the lower left
        // cell as missing.
        WriteBytes(folder_ / "heights.asc",
                   "ncols 2\nnrows 2\nxllcorner 20\nyllcorner 20\ncellsize 30\nNODATA_value -9\n1000 1100\n-9 1500\n");
        // The length is given because the samples hold zero bytes: 11 bytes of header and four
        // pixels of 3 bytes make 23.
        WriteBytes(folder_ / "picture.ppm", std::string("P6 2 2 255\n\xFF\0\0\0\xFF\0\0\0\xFF\0\0\0", 23));
    }

    ComPtr<IRasterLayer> Open(const char* file) {
        auto layer = Create<IRasterLayer>(CLSID_RasterLayer);
        EXPECT_OK(layer->OpenFile(BString((folder_ / file).u16string())));
        // Without blending between cells, a point read inside a cell has exactly that cell's
        // colour.
        Get(layer, &IRasterLayer::GetRaster).As<IRasterResampling>()->SetResampling(Resampling::Nearest);
        return layer;
    }

    /// The picture, put on the four cells of the heights.
    ComPtr<IRasterLayer> OpenPlacedPicture() {
        // Pixels of 30, rows going down, and (35, 65) as the centre of the upper left one, so the
        // picture covers 20 to 80.
        WriteBytes(folder_ / "picture.wld", "30\n0\n0\n-30\n35\n65\n");
        return Open("picture.ppm");
    }

    /// Upper left, upper right, lower left, lower right.
    static std::vector<OLE_COLOR> Cells(ILayer* layer, double rotation = 0) {
        Sheet sheet;
        sheet.Transformation()->SetRotation(rotation);
        EXPECT_OK(layer->Draw(LayerPhase::Geography, sheet, nullptr));
        EXPECT_EQ(sheet.ColorAt(10, 10), kWhite);
        return {sheet.ColorAt(35, 65), sheet.ColorAt(65, 65), sheet.ColorAt(35, 35), sheet.ColorAt(65, 35)};
    }

    TempFolder folder_;
};

TEST_F(RasterLayerTest, DrawsColorsInPlaceAndTurnsWithTheMap) {
    const auto layer = OpenPlacedPicture();
    EXPECT_EQ(Get(layer, &ILayer::GetName), u"picture");
    EXPECT_TRUE(IsBox(BoundsOf(Get(layer, &ILayer::GetAreaOfInterest)), {20, 20, 80, 80}));
    EXPECT_THAT(Cells(layer), ElementsAre(kRed, kGreen, kBlue, kBlack));
    // A quarter turn counterclockwise: the upper right green comes to the upper left.
    EXPECT_THAT(Cells(layer, 90), ElementsAre(kGreen, kBlack, kRed, kBlue));
}

TEST_F(RasterLayerTest, StretchesValuesAndLeavesOutMissingOnes) {
    const auto layer = Open("heights.asc");
    layer.As<ILayerEffects>()->SetBrightness(-20);
    // 1000 to 1500 is stretched over 0 to 255, so 1100 gives 100 / 500 * 255 = 51. Brightness -20
    // takes off a fifth of 255, again 51: grey turns black and white turns 204, while the missing
    // cell leaves the sheet white.
    EXPECT_THAT(Cells(layer), ElementsAre(kBlack, kBlack, kWhite, MakeRgb(204, 204, 204)));
    layer.As<ILayerEffects>()->SetEffectsEnabled(VARIANT_FALSE);
    EXPECT_THAT(Cells(layer), ElementsAre(kBlack, kGrey, kWhite, kWhite));
}

TEST_F(RasterLayerTest, ProjectsOnTheFly) {
    WriteBytes(folder_ / "degrees.vrt", R"(<VRTDataset rasterXSize="2" rasterYSize="2"><SRS>EPSG:4326</SRS>
        <GeoTransform>10, 5, 0, 60, 0, -30</GeoTransform><VRTRasterBand dataType="Byte" band="1">
        <ColorInterp>Palette</ColorInterp><ColorTable><Entry c1="255" c2="0" c3="0" c4="255"/></ColorTable>
        </VRTRasterBand></VRTDataset>)");
    Sheet sheet;
    ShowArea(sheet, {0, 0, 1e7, 1e7}, MakeSpatialReference(3857));
    EXPECT_OK(Open("degrees.vrt")->Draw(LayerPhase::Geography, sheet, nullptr));
    // Longitudes 10 and 20 lie at 1.11e6 and 2.23e6 metres, latitude 60 at 8.40e6; 1e7 metres span
    // 100 sheet units.
    EXPECT_TRUE(IsBox(sheet.Ink(), {11.1, 0, 22.3, 84}, 1));
    EXPECT_EQ(sheet.ColorAt(15, 40), kRed);
}

TEST_F(RasterLayerTest, ALimitedCloneLeavesTheOriginalWholeAndPersists) {
    const auto layer = OpenPlacedPicture();
    const auto part = CloneOf(Get(layer, &IRasterLayer::GetRaster));
    // Ends at x = 50, so the cells read at x = 35 are drawn and those at 65 stay white.
    part.As<IRasterProperties>()->SetExtent(MakeEnvelope({0, 0, 50, 100}));
    const auto inset = Create<IRasterLayer>(CLSID_RasterLayer);
    inset->SetRaster(part);
    EXPECT_THAT(Cells(ObjectFromBytes(BytesOfObject(inset)).As<ILayer>()), ElementsAre(kRed, kWhite, kBlue, kWhite));
    EXPECT_THAT(Cells(layer), ElementsAre(kRed, kGreen, kBlue, kBlack));
}

TEST_F(RasterLayerTest, AMissingFileIsNamed) {
    const auto bytes = BytesOfObject(Open("picture.ppm"));
    // Removed after the layer is saved, so the loss is met on loading: the object still comes
    // back, but is not valid.
    std::filesystem::remove(folder_ / "picture.ppm");
    const auto layer = ObjectFromBytes(bytes).As<ILayer>();
    EXPECT_FALSE(Get(layer, &ILayer::GetValid));
    EXPECT_RESULT(E_FAIL, layer->Draw(LayerPhase::Geography, Sheet(), nullptr));
    EXPECT_THAT(ToUtf8(ErrorText()), testing::HasSubstr("picture.ppm"));
}

}  // namespace
}  // namespace oxar::test

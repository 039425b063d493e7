/*
 * Builds the test map and turns its drawings into pictures that can be compared. A test makes
 * layers with Boxes or AddThreeLayers, calls Activate to tie the view to the window, and then gets
 * a Picture from DrawScreen or Output. Differences counts the pixels in which two pictures
 * disagree, and TakeDraws tells which layers had to work for them.
 */
#include "view_fixture.h"

#include <algorithm>

#include "oxar/suite/renderers.h"
#include "support/data_fixtures.h"

namespace oxar::test {

// The right and bottom edges serve as width and height, so the frame is expected to start at (0,
// 0).
Picture::Picture(const RECT& frame, OLE_COLOR color) {
    bitmap_->Create(frame.right, frame.bottom, 32);
    // An OLE_COLOR has red in its lowest byte, while the pixel has blue there and alpha on top.
    // Pure red, 0x0000FF, becomes 0xFFFF0000.
    const uint32_t pixel = 0xFF000000 | GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
    std::ranges::fill(bitmap_->GetPixels(), pixel);
}

// Counts y from the bottom, as the map does, while GetPixel counts from the top. In a picture 100
// pixels high, y 5 reads row 94.
OLE_COLOR Picture::At(int32_t x, int32_t y) const {
    return GetPixel(bitmap_->CreateDCW(), x, bitmap_->GetHeight() - 1 - y);
}

int32_t Picture::Differences(const Picture& other, int tolerance) const {
    const auto mine = bitmap_->GetBits();
    const auto theirs = other.bitmap_->GetBits();
    const auto alike = [tolerance](BYTE a, BYTE b) { return std::abs(a - b) <= tolerance; };
    int32_t count = 0;
    // Compares the first three of each four bytes and leaves alpha out. A pixel counts once,
    // however many channels differ. The other picture must have the same size.
    for (size_t at = 0; at < mine.size(); at += 4) count += !std::equal(&mine[at], &mine[at + 3], &theirs[at], alike);
    return count;
}

int32_t Picture::Differences(const Picture& other, int tolerance, const RECT& area) const {
    const auto mine = bitmap_->GetPixels();
    const auto theirs = other.bitmap_->GetPixels();
    // The shift binds tighter than the mask, so 0xFF102030 with a shift of 16 gives 0x10.
    const auto channel = [](uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); };
    const auto alike = [&](uint32_t a, uint32_t b) {
        return std::ranges::all_of(std::array{0, 8, 16}, [&](int shift) {
            return std::abs(channel(a, shift) - channel(b, shift)) <= tolerance;
        });
    };
    const int32_t width = bitmap_->GetWidth();
    int32_t count = 0;
    // The area is cut to the picture, so it may reach beyond the edges; its right and bottom edges
    // are not included. An empty area gives 0.
    for (int32_t y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, bitmap_->GetHeight()); ++y) {
        for (int32_t x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, width); ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            count += !alike(mine[at], theirs[at]);
        }
    }
    return count;
}

ViewTest::~ViewTest() {
    // A test may have released the view itself, as the one for the enumerator's end does.
    if (view_) view_->DeactivateView();
}

ComPtr<ILayer> ViewTest::Boxes(const std::string& name, OLE_COLOR color, const std::vector<WKSEnvelope>& boxes) {
    Rows rows;
    for (const WKSEnvelope& box : boxes) {
        std::ostringstream text;
        // Writes the ring from the lower left corner and back to it, since a polygon must be
        // closed. The box {10, 30, 70, 70} becomes POLYGON ((10 30,10 70,70 70,70 30,10 30)).
        text << "POLYGON ((" << box.XMin << ' ' << box.YMin << ',' << box.XMin << ' ' << box.YMax << ',' << box.XMax
             << ' ' << box.YMax << ',' << box.XMax << ' ' << box.YMin << ',' << box.XMin << ' ' << box.YMin << "))";
        rows.push_back({text.str(), name});
    }
    auto layer = MakeFeatureLayer(name, MakeFeatureClass(workspace_, ToUtf16(name), kWebMercator, {{u"name"}}, rows));
    SetSymbol(layer, MakeFillSymbol(color));
    return layer;
}

void ViewTest::SetSymbol(ILayer* layer, IUnknown* symbol) {
    const auto renderer = Create<ISimpleRenderer>(CLSID_SimpleRenderer);
    EXPECT_OK(renderer->SetSymbol(As<ISymbol>(symbol)));
    EXPECT_OK(As<ILabelledLayer>(layer)->SetRenderer(renderer.As<IFeatureRenderer>()));
}

void ViewTest::AddThreeLayers() {
    layers_ = {Make<WatchedLayer>(Boxes("red", kRed, {{10, 30, 70, 70}})),
               Make<WatchedLayer>(Boxes("green", kGreen, {{50, 20, 130, 80}})),
               Make<WatchedLayer>(Boxes("blue", kBlue, {{110, 10, 190, 90}}))};
    // A layer added later lies on top, so going backwards leaves layers_ in order from top to
    // bottom.
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
        (*layer)->SetCached(VARIANT_TRUE);
        EXPECT_OK(map_->AddLayer(*layer));
    }
}

void ViewTest::Activate() {
    EXPECT_OK(view_->ActivateView(ToOleHandle(window_.get())));
    EXPECT_OK(view_->SetExtent(MakeEnvelope(kWindowExtent)));
    // Comes last, so that nothing drawn before the extent was set can be reused.
    EXPECT_OK(view_->RefreshAll());
}

Picture ViewTest::DrawScreen(ITrackCancel* tracker) {
    Picture picture;
    EXPECT_OK(view_->Draw(picture.Dc(), tracker));
    return picture;
}

Picture ViewTest::Output(const RECT& frame) {
    Picture picture(frame);
    EXPECT_OK(view_->Output(picture.Dc(), 0, &frame, nullptr, nullptr));
    return picture;
}

Counts ViewTest::TakeDraws() {
    Counts draws;
    // Reads and zeroes each counter in one step.
    for (const auto& layer : layers_) draws.push_back(std::exchange(layer->draws, 0));
    return draws;
}

}  // namespace oxar::test

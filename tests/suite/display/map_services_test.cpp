/// The blender, the dynamic display and the page index, at work on a real map.
#include "fixture.h"
#include "oxar/carto/dynamic_map.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/dynamic_display.h"
#include "oxar/suite/page_layout.h"
#include "platform/os/windows.h"
#include "support/map_fixture.h"

namespace oxar::test {
namespace {

/// A window of 100 by 100 pixels that shows 1000 by 1000 metres.
class MapServicesTest : public MapTest {
protected:
    // This is not part of the setup because one test needs the map before it has a window. Each
    // pixel then stands for 10 metres.
    void Activate() {
        ASSERT_OK(view_->ActivateView(ToOleHandle(window_.get())));
        ASSERT_OK(view_->SetExtent(MakeEnvelope({0, 0, 1000, 1000})));
    }
    // The view lets go of the window before its context is released; the window itself goes later,
    // with the members.
    void TearDown() override {
        view_->DeactivateView();
        ReleaseDC(window_.get(), dc_);
    }

    void Draw() {
        // Green marks what the view leaves unpainted, as distinct from its own white background.
        Clear(dc_, {0, 0, 100, 100}, kGreen);
        ASSERT_OK(view_->Draw(ToOleHandle(dc_), nullptr));
    }
    bool ShowsFeatureAt(int x, int y) const { return GetPixel(dc_, x, y) != kWhite && GetPixel(dc_, x, y) != kGreen; }

    UniqueHandle<HWND, DestroyWindow> window_{
        CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr)};
    // Declared after the window because its initializer uses it.
    HDC dc_ = GetDC(window_.get());
};

TEST_F(MapServicesTest, WhilePanningOnlyTheBasemapShows) {
    ASSERT_OK(map_->AddLayer(MakeLayer(CLSID_BasemapLayer, "base", {Box("west", {0, 0, 400, 1000})})));
    AddBox("east", {600, 0, 1000, 1000});
    Activate();
    const auto navigation = Get(view_, &IActiveView::GetScreenDisplay).As<IQuickDraw>();

    navigation->SetPanning(VARIANT_TRUE);
    // Two frames, since the first has to blend the basemap and the second can use what was kept.
    // The layer in the east stays out of both.
    for (const char* image : {"blended", "kept"}) {
        Draw();
        EXPECT_TRUE(ShowsFeatureAt(20, 50)) << image;
        EXPECT_EQ(GetPixel(dc_, 80, 50), kWhite) << image;
    }

    navigation->SetPanning(VARIANT_FALSE);
    Draw();
    EXPECT_TRUE(ShowsFeatureAt(20, 50));
    EXPECT_TRUE(ShowsFeatureAt(80, 50));
}

// Draws one glyph at a fixed place on the screen. It never reports itself dirty, so a test that
// wants a new frame asks for it.
struct Marker : CountedObject<IDynamicDrawing> {
    HRESULT DrawDynamic(IDisplay*, IDynamicDisplay* display) override {
        As<IDynamicAttributes>(display)->SetMarkerGlyph(glyph);
        return As<IDynamicScreenDraw>(display)->DrawScreenMarker(MakePoint({80, 10}));
    }
    HRESULT GetDirty(VARIANT_BOOL* dirty) override { return CopyOut(false, dirty); }
    HRESULT SetDirty(VARIANT_BOOL) override { return S_OK; }

    GlyphHandle glyph = kNoGlyph;
};

TEST_F(MapServicesTest, ADynamicFrameShowsTheMapWithGlyphsOnTop) {
    AddBox("west", {0, 0, 400, 1000});
    EXPECT_RESULT(E_FAIL, Face<IDynamicMap>()->SetDynamicMode(VARIANT_TRUE)) << "there is no window yet";
    Activate();
    ASSERT_OK(Face<IDynamicMap>()->SetDynamicMode(VARIANT_TRUE));
    const auto display = Get(Face<IDynamicMapAdmin>(), &IDynamicMapAdmin::GetDynamicDisplay);

    KxBitmap picture;
    ASSERT_TRUE(picture.Create(4, 4, 32));
    Clear(picture.CreateDCW(), {0, 0, 4, 4}, kRed);
    // GDI lets a bitmap be selected into one context at a time, so it leaves this one before its
    // handle is passed on.
    picture.ReleaseDC();
    const auto marker = Make<Marker>();
    ASSERT_OK(display.As<IDynamicBitmapGlyphs>()->CreateBitmapGlyph(0, ToOleHandle(picture.GetHandle()), VARIANT_TRUE,
                                                                    0, &marker->glyph));
    ASSERT_OK(display.As<IDynamicOverlays>()->RegisterOverlay(marker, 0));
    Draw();
    EXPECT_TRUE(ShowsFeatureAt(20, 50));
    // Screen height counts upward here, so the marker at (80, 10) is centred on row 90. Its 4 by 4
    // pixels cover columns 78 to 81 and rows 88 to 91, which puts (82, 88) just outside.
    EXPECT_EQ(GetPixel(dc_, 78, 88), kRed);
    EXPECT_EQ(GetPixel(dc_, 82, 88), kWhite);

    ASSERT_OK(display.As<IDynamicOverlays>()->UnregisterOverlay(marker));
    Draw();
    EXPECT_EQ(GetPixel(dc_, 78, 88), kWhite);
}

TEST_F(MapServicesTest, APageIndexTurnsTheMapToItsPage) {
    AddBox("west", {0, 0, 400, 1000});
    Activate();
    auto pages = Create<IPageIndex>(CLSID_PageIndex);
    ASSERT_OK(pages->AddPage(BString(u"first"), MakeRectangle({0, 0, 200, 200}), 30));
    ASSERT_OK(pages->AddPage(BString(u"second"), MakeRectangle({500, 500, 900, 900}), 0));
    ASSERT_OK(pages->SetPageSymbol(MakeFillSymbol(kBlue).As<ISymbol>()));
    ASSERT_OK(pages.As<IPageIndexMap>()->SetMap(map_));
    const auto transformation = Get(Get(view_, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation);
    // The map turned to the first page as soon as the index received it, without a call to
    // SetCurrentPage.
    EXPECT_EQ(Get(transformation, &IDisplayTransformation::GetRotation), 30);

    ASSERT_OK(pages->SetCurrentPage(1));
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetExtent), {500, 500, 900, 900}));
    Draw();
    // The centre shows (700, 700), far from the box in the west, so blue can only come from the
    // page symbol.
    EXPECT_EQ(GetPixel(dc_, 50, 50), kBlue);

    // Gives up the reference held by the test. The map must then draw without the index, and the
    // centre is white again.
    pages.Reset();
    view_->RefreshAll();
    Draw();
    EXPECT_EQ(GetPixel(dc_, 50, 50), kWhite) << "the map no longer knows the index";
}

}  // namespace
}  // namespace oxar::test

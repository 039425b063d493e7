/// A map in a window of 200 by 100 pixels that shows as many metres, and pictures to compare.
#pragma once

#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_cache.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/display.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/os/windows.h"
#include "platform/vitra/kx_bitmap.h"
#include "support/map_fixture.h"
#include "support/watched_layer.h"

namespace oxar::test {

inline constexpr OLE_COLOR kRed = MakeRgb(255, 0, 0);
inline constexpr OLE_COLOR kGreen = MakeRgb(0, 255, 0);
inline constexpr OLE_COLOR kBlue = MakeRgb(0, 0, 255);
inline constexpr RECT kWindowFrame{0, 0, 200, 100};
inline constexpr WKSEnvelope kWindowExtent{0, 0, 200, 100};

/// A bitmap that starts out white, or in the colour given.
class Picture {
public:
    explicit Picture(const RECT& frame = kWindowFrame, OLE_COLOR color = MakeRgb(255, 255, 255));

    OLE_HANDLE Dc() { return ToOleHandle(bitmap_->CreateDCW()); }
    /// `y` counts upwards, as on the map.
    OLE_COLOR At(int32_t x, int32_t y) const;
    /// How many pixels differ by more than `tolerance` in some colour channel.
    int32_t Differences(const Picture& other, int tolerance = 2) const;
    /// The same within `area`, in device pixels, of two pictures of one size.
    int32_t Differences(const Picture& other, int tolerance, const RECT& area) const;

private:
    std::unique_ptr<KxBitmap> bitmap_ = std::make_unique<KxBitmap>();
};

class ViewTest : public MapTest {
protected:
    ~ViewTest() override;

    /// A feature layer of rectangles, filled without an outline. Each is named after the layer.
    ComPtr<ILayer> Boxes(const std::string& name, OLE_COLOR color, const std::vector<WKSEnvelope>& boxes);
    static void SetSymbol(ILayer* layer, IUnknown* symbol);

    /// Red, green and blue from the top down, each overlapping the next and with a cache of its own. They show at
    /// x = 30, 90 and 150.
    void AddThreeLayers();
    /// Binds the view to the window and shows `kWindowExtent`.
    void Activate();

    Picture DrawScreen(ITrackCancel* tracker = nullptr);
    Picture Output(const RECT& frame = kWindowFrame);
    /// How often each of the three layers was drawn since the last call.
    std::vector<int32_t> TakeDraws();

    ComPtr<IScreenDisplay> Screen() const { return Get(view_, &IActiveView::GetScreenDisplay); }
    ComPtr<IDisplayTransformation> Transformation() const { return Get(Screen(), &IDisplay::GetTransformation); }
    ComPtr<IEnvelope> Extent() const { return Get(view_, &IActiveView::GetExtent); }

    UniqueWindow window_{CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, kWindowFrame.right, kWindowFrame.bottom,
                                         nullptr, nullptr, nullptr, nullptr)};
    ComPtr<ITrackCancel> tracker_ = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    std::vector<ComPtr<WatchedLayer>> layers_;
};

using Counts = std::vector<int32_t>;

}  // namespace oxar::test

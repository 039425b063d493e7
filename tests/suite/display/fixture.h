/// A display of 100 by 100 pixels, and a bitmap to look at.
#pragma once

#include "oxar/suite/display.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/vitra/kx_bitmap.h"
#include "platform/vitra/painting.h"
#include "support/testing.h"

namespace oxar::test {

inline constexpr OLE_COLOR kRed = RGB(255, 0, 0);
inline constexpr OLE_COLOR kGreen = RGB(0, 255, 0);
inline constexpr OLE_COLOR kBlue = RGB(0, 0, 255);

/// A map unit is a pixel, with y upward.
class DisplayFixture : public testing::Test {
protected:
    static constexpr RECT kFrame{0, 0, 100, 100};

    // A derived SetUp calls this with the display class it tests. A failed assertion returns from
    // this helper only, not from its caller.
    void SetUpDisplay(REFCLSID id) {
        ASSERT_OK(Create(id, display_));
        transformation_ = Get(display_, &IDisplay::GetTransformation);
        ASSERT_OK(transformation_->SetVisibleBounds(MakeEnvelope({0, 0, 100, 100})));
        ASSERT_OK(transformation_->SetDeviceFrame(&kFrame));
        ASSERT_TRUE(bitmap_.Create(kFrame.right, kFrame.bottom, 32));
        // Tests take white to mean untouched.
        Wipe();
    }

    OLE_HANDLE Dc() { return ToOleHandle(bitmap_.CreateDCW()); }
    void Wipe() { Clear(bitmap_.CreateDCW(), kFrame, kWhite); }
    // Rows count from the top, so the map square from (x, y) to (x + 1, y + 1) is pixel (x, 99 -
    // y).
    OLE_COLOR Pixel(int x, int y) { return GetPixel(bitmap_.CreateDCW(), x, y); }

    // Needs an open drawing.
    void Draw(IUnknown* symbol, IGeometry* shape) {
        ASSERT_OK(display_->SetSymbol(As<ISymbol>(symbol)));
        ASSERT_OK(display_->DrawShape(shape));
    }
    void Fill(const WKSEnvelope& box, OLE_COLOR color) { Draw(MakeFillSymbol(color), MakeEnvelope(box)); }

    // Members go in reverse order, so the display is released before the bitmap that it drew on.
    KxBitmap bitmap_;
    ComPtr<IDisplay> display_;
    ComPtr<IDisplayTransformation> transformation_;
};

}  // namespace oxar::test

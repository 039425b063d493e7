/// A white page to draw on and look at.
#pragma once

#include <cmath>

#include "oxar/suite/display.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/os/handles.h"
#include "platform/vitra/kx_bitmap.h"
#include "support/testing.h"

namespace oxar::test {

/// A plain display that is drawing on a bitmap. Its map units are points, with (0, 0) at the lower left.
class Sheet {
public:
    // A point is 1/72 inch, so 400 by 300 points at 144 dpi gives 2 pixels per point and a bitmap
    // of 800 by 600.
    explicit Sheet(double width = 100, double height = 100, double dpi = 72) : pixels_per_point_(dpi / 72) {
        const RECT frame{0, 0, static_cast<LONG>(width * pixels_per_point_),
                         static_cast<LONG>(height * pixels_per_point_)};
        bitmap_.Create(frame.right, frame.bottom, 32);
        // Sets all 32 bits, since Ink compares whole pixels with this same value.
        for (uint32_t& pixel : bitmap_.GetPixels()) pixel = 0xFFFFFFFF;
        const auto transformation = Transformation();
        transformation->SetUnits(oxarPoints);
        transformation->SetResolution(dpi);
        transformation->SetDeviceFrame(&frame);
        // Both bounds are the page's size in points, which makes one map unit one point.
        transformation->SetBounds(MakeEnvelope({0, 0, width, height}));
        transformation->SetVisibleBounds(MakeEnvelope({0, 0, width, height}));
        // Drawing stays open until the destructor, so ColorAt and Ink read the bitmap in between.
        EXPECT_OK(display_->StartDrawing(ToOleHandle(bitmap_.CreateDCW()), kNoCache));
    }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    // Ends the drawing while the bitmap that it goes to still exists.
    ~Sheet() { display_->FinishDrawing(); }

    operator IDisplay*() const { return display_; }
    ComPtr<IDisplayTransformation> Transformation() const { return Get(display_, &IDisplay::GetTransformation); }
    KxBitmap& Bitmap() { return bitmap_; }

    // Rows count down from the top but y counts up, hence the flip: on 400 by 300 points at 144
    // dpi, (10, 10) is column 20 and row 600 - 1 - 20 = 579. The point must lie inside the page,
    // with x below the width and y below the height.
    OLE_COLOR ColorAt(double x, double y) {
        const auto column = static_cast<int32_t>(x * pixels_per_point_);
        const auto row = bitmap_.GetHeight() - 1 - static_cast<int32_t>(y * pixels_per_point_);
        const uint32_t pixel = bitmap_.GetPixels()[static_cast<size_t>(row * bitmap_.GetWidth() + column)];
        // Red is in bits 16 to 23 and blue in the lowest eight, so 0xFFFF0000 gives MakeRgb(255,
        // 0, 0). The top byte is dropped.
        return MakeRgb(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
    }

    /// The box around all that is not white, in points.
    WKSEnvelope Ink() {
        // Stays empty, and is returned so, when nothing has been drawn.
        WKSEnvelope ink = WKSEnvelope::Empty();
        const auto pixels = bitmap_.GetPixels();
        const auto width = static_cast<size_t>(bitmap_.GetWidth());
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (pixels[i] == 0xFFFFFFFF) continue;
            const size_t row = i / width;
            const double x = static_cast<double>(i % width) / pixels_per_point_;
            const double y = (bitmap_.GetHeight() - static_cast<double>(row)) / pixels_per_point_;
            // Counts a pixel as a full square, with y at its top edge. On a sheet of 100 points at
            // 72 dpi, a lone pixel in column 3 of row 99 gives the box {3, 0, 4, 1}.
            ink.Union(WKSEnvelope{x, y - 1 / pixels_per_point_, x + 1 / pixels_per_point_, y});
        }
        return ink;
    }

private:
    double pixels_per_point_;
    KxBitmap bitmap_;
    ComPtr<IDisplay> display_ = Create<IDisplay>(CLSID_PlainDisplay);
};

/// Whether each side of a box lies within `tolerance` of where it is expected.
inline testing::AssertionResult IsBox(const WKSEnvelope& actual, const WKSEnvelope& expected, double tolerance = 1e-6) {
    // NaN never matches, nor do two equal infinities, because their difference is NaN.
    const auto near = [&](double a, double b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.XMin, expected.XMin) && near(actual.YMin, expected.YMin) && near(actual.XMax, expected.XMax) &&
        near(actual.YMax, expected.YMax)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the box is " << actual.XMin << ", " << actual.YMin << ", " << actual.XMax
                                       << ", " << actual.YMax;
}

}  // namespace oxar::test

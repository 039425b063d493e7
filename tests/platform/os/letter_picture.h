/*
 * Turns a string of letters into a bitmap and back, so that a test can state its pixels as text.
 * The constructor fills one pixel per letter, and Letters reads them through GetPixel by the same
 * colour table.
 */
#pragma once

#include <string>

#include "platform/os/gdi.h"

namespace oxar::test {

/// A bitmap in a memory device context, written and read as letters: "RG/BW" is red and green above blue and white.
class LetterPicture {
public:
    // Rows must be equally long and use only letters from kLetters. For "RG/BW" the width is 2 and
    // the height (5 + 1) / (2 + 1) = 2. At one bit per pixel there is no DIB section, so Bits
    // stays null.
    explicit LetterPicture(std::string_view letters, WORD bits_per_pixel = 32, bool top_down = true)
        : width_(static_cast<int>(letters.substr(0, letters.find('/')).size())),
          height_(static_cast<int>(letters.size() + 1) / (width_ + 1)),
          format_(TopDownDib(width_, top_down ? height_ : -height_, bits_per_pixel)),
          bitmap_(bits_per_pixel == 1 ? CreateBitmap(width_, height_, 1, 1, nullptr)
                                      : CreateDIBSection(nullptr, &format_, DIB_RGB_COLORS, &bits_, nullptr, 0)) {
        for (int place = 0; place < std::ssize(letters); ++place) {
            const int x = place % (width_ + 1);
            const int y = place / (width_ + 1);
            const RECT pixel{x, y, x + 1, y + 1};
            if (x < width_)
                FillRect(*this, &pixel, UniqueBrush(CreateSolidBrush(kColors[kLetters.find(letters[place])])).get());
        }
        // Drawing may be queued; it must be finished before Bits is read directly.
        GdiFlush();
    }

    operator HDC() const { return dc_.get(); }
    HBITMAP Bitmap() const { return bitmap_.get(); }
    BYTE* Bits() const { return static_cast<BYTE*>(bits_); }
    const BITMAPINFO* Format() const { return &format_; }

    std::string Letters() const {
        std::string letters;
        for (int y = 0; y < height_; ++y) {
            if (y > 0) letters += '/';
            for (int x = 0; x < width_; ++x) letters += LetterOf(GetPixel(*this, x, y));
        }
        return letters;
    }

private:
    static constexpr std::string_view kLetters = "KRGYBMCW";
    // Runs parallel to kLetters. A COLORREF keeps red in its lowest byte, so 0x0000FF is R.
    static constexpr COLORREF kColors[] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                           0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

    static char LetterOf(COLORREF color) {
        for (size_t i = 0; i < kLetters.size(); ++i) {
            if (kColors[i] == color) return kLetters[i];
        }
        return '?';
    }

    // The order matters: bits_ must be set to null before bitmap_ fills it, and the selection ends
    // before the context and the bitmap go.
    int width_, height_;
    BITMAPINFO format_;
    void* bits_ = nullptr;
    UniqueBitmap bitmap_;
    UniqueDc dc_{CreateCompatibleDC(nullptr)};
    ScopedSelection selection_{dc_.get(), bitmap_.get()};
};

}  // namespace oxar::test

#include "platform/vitra/kx_bitmap.h"

#include <utility>

namespace oxar {
namespace {

bool Copy(HDC dc, const RECT& target, HDC source, int32_t source_x, int32_t source_y, DWORD operation) {
    return ::BitBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source,
                    source_x, source_y, operation) != FALSE;
}

}  // namespace

bool KxBitmap::Create(int32_t width, int32_t height, int32_t bits_per_pixel, Edges edges) {
    Destroy();
    if (width < 1 || height < 1) return false;
    const auto depth = static_cast<WORD>(bits_per_pixel);
    const HiddenMargin margin = edges == Edges::Seamless ? HiddenMargin::Around(width, height, depth) : HiddenMargin{};
    const BITMAPINFO info = TopDownDib(margin.HeldWidth(width), margin.HeldHeight(height), depth);
    bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (!bitmap_) return false;
    width_ = width;
    height_ = height;
    bits_per_pixel_ = bits_per_pixel;
    margin_ = margin;
    return true;
}

void KxBitmap::Destroy() {
    UniqueBitmap(Detach()).reset();
}

HBITMAP KxBitmap::Detach() {
    ReleaseDC();
    bits_ = nullptr;
    width_ = height_ = bits_per_pixel_ = 0;
    margin_ = {};
    return bitmap_.release();
}

size_t KxBitmap::GetStride() const {
    const auto width = static_cast<size_t>(margin_.HeldWidth(width_));
    return (width * static_cast<size_t>(bits_per_pixel_) + 31) / 32 * 4;
}

std::span<BYTE> KxBitmap::GetBits() {
    GdiFlush();
    if (!bits_) return {};
    // A margin of whole bytes: its columns are a multiple of 8 wide.
    const size_t left = static_cast<size_t>(margin_.columns) * static_cast<size_t>(bits_per_pixel_) / 8;
    const size_t row_bytes = (static_cast<size_t>(width_) * static_cast<size_t>(bits_per_pixel_) + 7) / 8;
    const size_t start = static_cast<size_t>(margin_.rows) * GetStride() + left;
    return {static_cast<BYTE*>(bits_) + start, (static_cast<size_t>(height_) - 1) * GetStride() + row_bytes};
}

std::span<uint32_t> KxBitmap::GetPixels() {
    if (bits_per_pixel_ != 32) return {};
    const std::span<BYTE> bits = GetBits();
    return {reinterpret_cast<uint32_t*>(bits.data()), bits.size() / sizeof(uint32_t)};
}

HDC KxBitmap::CreateDCW() {
    if (dc_ || !bitmap_) return dc_.get();
    dc_.reset(CreateCompatibleDC(nullptr));
    displaced_ = SelectObject(dc_.get(), bitmap_.get());
    if (!displaced_ || !HideMargin(dc_.get(), margin_)) {
        if (displaced_) SelectObject(dc_.get(), std::exchange(displaced_, nullptr));
        dc_.reset();
    }
    return dc_.get();
}

void KxBitmap::ReleaseDC() {
    if (dc_) SelectObject(dc_.get(), std::exchange(displaced_, nullptr));
    dc_.reset();
}

bool KxBitmap::BitBlt(HDC dc, const RECT& target, int32_t source_x, int32_t source_y, DWORD operation) {
    return dc_ ? Copy(dc, target, dc_.get(), source_x, source_y, operation)
               : BitBltBitmap(dc, bitmap_.get(), &target, source_x + margin_.columns, source_y + margin_.rows,
                              operation);
}

bool KxBitmap::BitBltBitmap(HDC dc, HBITMAP bitmap, const RECT* target, int32_t source_x, int32_t source_y,
                            DWORD operation) {
    BITMAP description{};
    const UniqueDc source(CreateCompatibleDC(nullptr));
    if (!source || !GetObjectW(bitmap, sizeof description, &description)) return false;
    const ScopedSelection selection(source.get(), bitmap);
    const RECT whole{0, 0, description.bmWidth, description.bmHeight};
    return GetCurrentObject(source.get(), OBJ_BITMAP) == bitmap &&
           Copy(dc, target ? *target : whole, source.get(), source_x, source_y, operation);
}

}  // namespace oxar

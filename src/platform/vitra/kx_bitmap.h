/// An offscreen bitmap.
#pragma once

#include <span>

#include "platform/os/gdi.h"

namespace oxar {

/// Owns a bitmap, whose top row comes first, and a memory device context to draw on it.
class KxBitmap {
public:
    KxBitmap() = default;
    KxBitmap(const KxBitmap&) = delete;
    KxBitmap& operator=(const KxBitmap&) = delete;
    ~KxBitmap() { Destroy(); }

    /// Replaces the bitmap by one of 1, 24 or 32 bits per pixel, all zeros. After a failure there is none.
    bool Create(int32_t width, int32_t height, int32_t bits_per_pixel);
    void Destroy();
    /// Hands the bitmap over to the caller.
    [[nodiscard]] HBITMAP Detach();

    HBITMAP GetHandle() const { return bitmap_.get(); }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }

    /// The rows, each padded to a multiple of four bytes, with all drawing so far in them.
    std::span<BYTE> GetBits();
    /// The same for a 32-bit bitmap, as `GetWidth()` pixels to a row; empty for other depths.
    std::span<uint32_t> GetPixels();

    /// The device context of the bitmap, the same one until `ReleaseDC`; null when there is no bitmap.
    HDC CreateDCW();
    void ReleaseDC();

    /// Copies the bitmap, from the given corner on, into a rectangle of a device context.
    bool BitBlt(HDC dc, const RECT& target, int32_t source_x, int32_t source_y, DWORD operation);
    /// The same for any bitmap that no device context has selected. A null `target` is the bitmap's own size.
    static bool BitBltBitmap(HDC dc, HBITMAP bitmap, const RECT* target, int32_t source_x, int32_t source_y,
                             DWORD operation);

private:
    UniqueBitmap bitmap_;
    UniqueDc dc_;
    HGDIOBJ displaced_ = nullptr;
    void* bits_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bits_per_pixel_ = 0;
};

}  // namespace oxar

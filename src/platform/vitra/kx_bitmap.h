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

    enum class Edges {
        Plain,
        /// Drawing goes on past the sides into a hidden margin (see HiddenMargin), so that the bitmaps of pieces of
        /// one picture join as if it were drawn whole. Its device context has its origin at the top left of what shows.
        Seamless,
    };

    /// Replaces the bitmap by one of 1, 24 or 32 bits per pixel, all zeros. After a failure there is none.
    bool Create(int32_t width, int32_t height, int32_t bits_per_pixel, Edges edges = Edges::Plain);
    void Destroy();
    /// Hands the bitmap over to the caller, with its hidden margin if it has one.
    [[nodiscard]] HBITMAP Detach();

    HBITMAP GetHandle() const { return bitmap_.get(); }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }

    /// The rows of what shows, `GetStride()` bytes apart, with all drawing so far in them; from the first byte of the
    /// top row to the last byte of the bottom one.
    std::span<BYTE> GetBits();
    /// The same for a 32-bit bitmap, `GetRowLength()` pixels apart; empty for other depths.
    std::span<uint32_t> GetPixels();
    /// Each row padded to a multiple of four bytes, with the hidden margin.
    size_t GetStride() const;
    size_t GetRowLength() const { return GetStride() / sizeof(uint32_t); }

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
    HiddenMargin margin_{};
};

}  // namespace oxar

// The standard picture object, for bitmaps.

#include <algorithm>
#include <cmath>

#include "oxar/com/interface_list.h"
#include "oxar/com/ole.h"
#include "oxar/com/properties.h"
#include "platform/os/com/servers.h"
#include "platform/os/com/stream_bytes.h"
#include "platform/os/gdi.h"

namespace oxar::os {
namespace {

constexpr int32_t kStreamVersion = 1;
// A himetric unit is 0.01 mm, so an inch has 2540 of them; the 96 pixels per inch are fixed and
// not asked of any device.
constexpr double kHimetricPerPixel = 2540.0 / 96;

/// Heads the stream form; the 32-bit pixels follow, top row first.
struct PictureHeader {
    int32_t version;
    int32_t width;
    int32_t height;
};

LONG ToHimetric(LONG pixels) {
    return static_cast<LONG>(std::lround(pixels * kHimetricPerPixel));
}

// Undoes ToHimetric: 100 pixels give 2645.83, rounded to 2646, and 2646 gives 100.006, rounded to
// 100. Rounding costs at most half a unit, far less than the 26.46 units of a pixel.
int ToPixels(LONG himetric) {
    return static_cast<int>(std::lround(himetric / kHimetricPerPixel));
}

class Picture final : public CountedObject<IPicture, IPersistStream, Inherited<IPersist>> {
public:
    // Without ownership the caller must keep the bitmap alive for as long as the picture uses it.
    Picture(HBITMAP bitmap, bool owned) : bitmap_(bitmap), owned_bitmap_(owned ? bitmap : nullptr) {}

    HRESULT GetHandle(OLE_HANDLE* bitmap) override { return CopyOut(ToOleHandle(bitmap_), bitmap); }
    HRESULT GetWidth(LONG* width) override { return CopyOut(ToHimetric(Size().cx), width); }
    HRESULT GetHeight(LONG* height) override { return CopyOut(ToHimetric(Size().cy), height); }

    // Source coordinates are himetric and count upwards from the bottom edge, hence the flips. To
    // draw a bitmap 100 pixels high upright, pass source_y 2646 and source_height -2646: the top
    // becomes 100 - 100 = 0 and the height -(-100) = 100.
    HRESULT Render(HDC dc, LONG x, LONG y, LONG width, LONG height, LONG source_x, LONG source_y, LONG source_width,
                   LONG source_height, const RECT* /*metafile_bounds*/) override {
        if (!bitmap_) return S_OK;
        const UniqueDc source(CreateCompatibleDC(dc));
        // Declared after the DC, so it is destroyed first, while the DC still exists.
        const ScopedSelection selection(source.get(), bitmap_);
        const int mode = SetStretchBltMode(dc, HALFTONE);
        const BOOL drawn =
            StretchBlt(dc, x, y, width, height, source.get(), ToPixels(source_x), Size().cy - ToPixels(source_y),
                       ToPixels(source_width), -ToPixels(source_height), SRCCOPY);
        // The DC belongs to the caller, so its stretch mode is put back whether or not the drawing
        // worked.
        SetStretchBltMode(dc, mode);
        return drawn ? S_OK : E_INVALIDARG;
    }

    HRESULT GetClassID(CLSID* id) override { return CopyOut(CLSID_StdPicture, id); }
    HRESULT IsDirty() override { return S_FALSE; }

    HRESULT Load(IStream* stream) override {
        PictureHeader header{};
        OXAR_RETURN_IF_FAILED(ReadExactly(stream, &header, sizeof header));
        // One check covers both sides: neither may be negative or longer than kLongestSide.
        const auto [least, most] = std::minmax(header.width, header.height);
        if (header.version != kStreamVersion || least < 0 || most > kLongestSide) return E_FAIL;

        // Row by row, so that a corrupt size costs no memory.
        const auto row_length = static_cast<size_t>(header.width);
        std::vector<uint32_t> pixels;
        for (int32_t row = 0; row < header.height; ++row) {
            // The resize may move the pixels, so the address of the new row is worked out
            // afterwards.
            pixels.resize(pixels.size() + row_length);
            OXAR_RETURN_IF_FAILED(
                ReadExactly(stream, pixels.data() + pixels.size() - row_length, row_length * sizeof(uint32_t)));
        }
        // A side of 0 leaves no pixels and loads as an empty picture, with no bitmap at all.
        UniqueBitmap loaded(pixels.empty() ? nullptr : CreateBitmap(header.width, header.height, 1, 32, pixels.data()));
        if (!pixels.empty() && !loaded) return E_OUTOFMEMORY;
        // The handle is taken before the move empties `loaded`. Both members change only here,
        // after everything that can fail, so a failed load keeps the old picture.
        bitmap_ = loaded.get();
        owned_bitmap_ = std::move(loaded);
        return S_OK;
    }

    HRESULT Save(IStream* stream, BOOL /*clear_dirty*/) override {
        const SIZE size = Size();
        const PictureHeader header{kStreamVersion, size.cx, size.cy};
        std::vector<uint32_t> pixels(PixelCount());
        BITMAPINFO format = TopDownDib(size.cx, size.cy);
        // The pixels are fetched before anything is written, so a failure here leaves the stream
        // untouched. An empty picture skips this and is saved as a header with sides of 0.
        if (!pixels.empty() &&
            GetDIBits(nullptr, bitmap_, 0, static_cast<UINT>(size.cy), pixels.data(), &format, DIB_RGB_COLORS) == 0)
            return E_FAIL;
        OXAR_RETURN_IF_FAILED(WriteExactly(stream, &header, sizeof header));
        return WriteExactly(stream, pixels.data(), pixels.size() * sizeof(uint32_t));
    }

    HRESULT GetSizeMax(uint64_t* size) override {
        // A bitmap of 2 by 3 pixels takes 12 + 6 * 4 = 36 bytes.
        return CopyOut(uint64_t{sizeof(PictureHeader) + PixelCount() * sizeof(uint32_t)}, size);
    }

private:
    SIZE Size() const {
        // Starts zeroed, so that a picture without a bitmap measures 0 by 0 and the callers need
        // no check of their own.
        BITMAP description{};
        GetObjectW(bitmap_, sizeof description, &description);
        return {description.bmWidth, description.bmHeight};
    }

    size_t PixelCount() const {
        const SIZE size = Size();
        return static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy);
    }

    // The bitmap in use, owned or not; `owned_bitmap_` holds the same handle or nothing.
    HBITMAP bitmap_;
    UniqueBitmap owned_bitmap_;
};

}  // namespace

ComPtr<IUnknown> CreatePicture() {
    return Make<Picture>(nullptr, false)->AsUnknown();
}

}  // namespace oxar::os

HRESULT OleCreatePictureIndirect(const PICTDESC* description, REFIID iid, BOOL owns_handle, void** picture) {
    OXAR_CLEAR_OUT(picture);
    if (!description) return oxar::os::CreatePicture()->QueryInterface(iid, picture);
    if (description->picType != PICTYPE_BITMAP || GetObjectType(description->hbitmap) != OBJ_BITMAP)
        return E_INVALIDARG;
    // The picture lives on only through the reference that QueryInterface gives out. If that
    // fails, the picture goes, and an owned bitmap with it.
    return oxar::Make<oxar::os::Picture>(static_cast<HBITMAP>(description->hbitmap), owns_handle != FALSE)
        ->QueryInterface(iid, picture);
}

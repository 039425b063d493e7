/*
 * Keeps a bitmap's pixels in a 32-bit Cairo image and gives clients handles to create, copy,
 * describe and read it. A DIB section below 32 bits has its pixels twice, and `lent_` tells which
 * of the two counts. Outside a loan the packed rows do: `Image()` unpacks them afresh at each
 * call, so drawing must be followed by `Publish()` before the next `Image()`, or it is
 * overwritten. During a loan the image counts, until `EndLoan()` packs it a last time.
 */
#include "platform/os/graphics/bitmap.h"

#include <cstdlib>
#include <utility>

#include "platform/os/cairo_access.h"
#include "platform/os/graphics/device_context.h"
#include "platform/os/large_pages.h"

namespace oxar::os {
namespace {

// Weak, so that a loan keeps no bitmap alive. Each thread has its own list, so GdiFlush publishes
// just what its own thread has lent.
thread_local std::vector<std::weak_ptr<Bitmap>> loans;

/// A 32-bit DIB section's image is its client's memory, so it may have to run backwards.
Surface CreateImage(const RowLayout& rows, cairo_format_t format) {
    static const cairo_user_data_key_t kMemory{};
    auto* memory = static_cast<BYTE*>(rows.IsValid() ? std::calloc(rows.Size(), 1) : nullptr);
    if (!memory) return nullptr;
    PreferLargePages(memory, rows.Size());
    // With the bottom row first, Cairo gets the address of the top row, which is last in memory,
    // and a negative stride: with 3 rows of 16 bytes it starts at byte 32 and steps by -16.
    Surface image(Graphics().cairo_image_surface_create_for_data(
        memory + rows.Offset(0), format, rows.width, rows.height, rows.top_down ? rows.Stride() : -rows.Stride()));
    // Once attached, the memory is freed along with the surface's last reference. Attaching also
    // fails on the error surface that Cairo answers when it could not create the image, so one
    // check covers both.
    if (Graphics().cairo_surface_set_user_data(image.get(), &kMemory, memory, std::free) == CAIRO_STATUS_SUCCESS)
        return image;
    std::free(memory);
    return nullptr;
}

}  // namespace

std::shared_ptr<Bitmap> Bitmap::Create(const RowLayout& layout, Kind kind) {
    if (!layout.IsValid()) return nullptr;
    const bool has_alpha = layout.bits_per_pixel == 32;
    // Below 32 bits the client sees the packed rows and not this image, so the image runs from the
    // top whatever the layout says.
    Surface image = CreateImage({layout.width, layout.height, 32, layout.top_down || !has_alpha},
                                has_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24);
    return image ? std::make_shared<Bitmap>(layout, kind, std::move(image)) : nullptr;
}

// Takes a reference of its own, so the caller keeps the one it has. As a Device bitmap it has no
// client bits.
std::shared_ptr<Bitmap> Bitmap::Over(cairo_surface_t* image) {
    const RowLayout layout{Graphics().cairo_image_surface_get_width(image),
                           Graphics().cairo_image_surface_get_height(image)};
    return std::make_shared<Bitmap>(layout, Kind::Device, Surface(Graphics().cairo_surface_reference(image)));
}

// An empty `packed_` is how the other methods know that there is nothing to keep in step. It is
// never resized, so the address given to the client holds as long as the bitmap.
Bitmap::Bitmap(const RowLayout& layout, Kind kind, Surface image)
    : layout_(layout),
      kind_(kind),
      image_(std::move(image)),
      packed_(kind == Kind::DibSection && layout.bits_per_pixel < 32 ? layout.Size() : 0) {}

void* Bitmap::ClientBits() {
    if (kind_ != Kind::DibSection) return nullptr;
    // The client expects the lowest address, where a bottom-up section has its last row, `height -
    // 1`.
    if (packed_.empty()) return RowOf(image_.get(), layout_.top_down ? 0 : layout_.height - 1);
    if (lent_) Publish();
    return packed_.data();
}

cairo_surface_t* Bitmap::Image() {
    if (!packed_.empty() && !lent_) layout_.Unpack(packed_.data(), image_.get());
    return image_.get();
}

void Bitmap::Publish() {
    if (!packed_.empty()) layout_.Pack(image_.get(), packed_.data());
}

void Bitmap::Lend() {
    // A second call changes nothing, so a bitmap is listed once. `Image()` stops unpacking from
    // here on; call it before lending to take in what the client wrote.
    if (packed_.empty() || std::exchange(lent_, true)) return;
    std::erase_if(loans, [](const auto& loan) { return loan.expired(); });
    loans.push_back(weak_from_this());
}

void Bitmap::EndLoan() {
    if (!std::exchange(lent_, false)) return;
    Publish();
    // This clears the calling thread's list alone; `PublishLoans()` checks `lent_` for entries
    // that stay in another's.
    std::erase_if(loans, [this](const auto& loan) { return loan.lock().get() == this; });
}

void Bitmap::PublishLoans() {
    for (const auto& loan : loans) {
        if (const auto bitmap = loan.lock(); bitmap && bitmap->lent_) bitmap->Publish();
    }
}

Pixel Bitmap::PixelAt(int x, int y) {
    const Pixel pixel = packed_.empty() || lent_ ? RowOf(image_.get(), y)[x] : layout_.PixelAt(packed_.data(), x, y);
    // The image of a 1-bit bitmap can hold colours in between after drawing, so the answer is
    // rounded to black or white.
    return !IsMonochrome() ? pixel : IsLight(pixel) ? kWhite : kBlack;
}

}  // namespace oxar::os

using namespace oxar;
using namespace oxar::os;

namespace {

// In bytes: a 24-bit row of 3 pixels takes 10 bytes here, and 12 in a DIB, whose rows are aligned
// to 4.
constexpr int kDeviceRowAlignment = 2;

HBITMAP Open(std::shared_ptr<Bitmap> bitmap) {
    return static_cast<HBITMAP>(OpenHandle(std::move(bitmap)));
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    const RowLayout layout{width, height, static_cast<int>(planes * bits_per_pixel), true, kDeviceRowAlignment};
    const auto bitmap = Bitmap::Create(layout);
    if (bitmap && bits) layout.Unpack(bits, bitmap->Image());
    return Open(bitmap);
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT /*usage*/, void** bits, HANDLE section,
                         DWORD /*offset*/) {
    const auto bitmap = section ? nullptr : Bitmap::Create(RowLayout::Of(info), Bitmap::Kind::DibSection);
    if (bits) *bits = bitmap ? bitmap->ClientBits() : nullptr;
    return Open(bitmap);
}

HANDLE CopyImage(HANDLE bitmap, UINT type, int width, int height, UINT flags) {
    const auto source = Find<Bitmap>(bitmap);
    if (!source || type != IMAGE_BITMAP) return nullptr;
    const RowLayout& from = source->Layout();
    const bool dib = (flags & LR_CREATEDIBSECTION) != 0;
    const RowLayout to{width == 0 ? from.width : width, height == 0 ? from.height : height, from.bits_per_pixel, !dib,
                       dib ? RowLayout().alignment : kDeviceRowAlignment};
    const auto copy = Bitmap::Create(to, dib ? Bitmap::Kind::DibSection : Bitmap::Kind::Device);
    if (!copy) return nullptr;

    const Context cairo(Graphics().cairo_create(copy->Image()));
    Graphics().cairo_scale(cairo.get(), 1.0 * to.width / from.width, 1.0 * to.height / from.height);
    Graphics().cairo_set_source_surface(cairo.get(), source->Image(), 0, 0);
    // Without this, smoothing at the edges would mix in the transparency outside the source.
    Graphics().cairo_pattern_set_extend(Graphics().cairo_get_source(cairo.get()), CAIRO_EXTEND_PAD);
    Graphics().cairo_set_operator(cairo.get(), CAIRO_OPERATOR_SOURCE);
    Graphics().cairo_paint(cairo.get());
    // Needed for a DIB section below 32 bits, whose packed rows are still zeros.
    copy->Publish();
    return Open(copy);
}

int GetObjectW(HGDIOBJ object, int size, void* description) {
    const auto bitmap = Find<Bitmap>(object);
    if (!bitmap || !description || size < static_cast<int>(sizeof(BITMAP))) return 0;
    const RowLayout& layout = bitmap->Layout();
    const auto depth = static_cast<WORD>(layout.bits_per_pixel);
    const BITMAP plain{0, layout.width, layout.height, layout.Stride(), 1, depth, bitmap->ClientBits()};
    // A bitmap without client bits, or a `size` below the 104 bytes of a DIBSECTION, gets the
    // plain BITMAP. The result is the number of bytes written.
    if (!plain.bmBits || size < static_cast<int>(sizeof(DIBSECTION))) {
        *static_cast<BITMAP*>(description) = plain;
        return sizeof(BITMAP);
    }
    const BITMAPINFOHEADER header{
        sizeof header, layout.width, layout.height, 1, depth, BI_RGB, static_cast<DWORD>(layout.Size())};
    *static_cast<DIBSECTION*>(description) = {plain, header};
    return sizeof(DIBSECTION);
}

int GetDIBits(HDC /*dc*/, HBITMAP bitmap, UINT first_row, UINT rows, void* bits, BITMAPINFO* info, UINT /*usage*/) {
    const auto source = Find<Bitmap>(bitmap);
    const RowLayout layout = RowLayout::Of(info);
    // Copies whole bitmaps of the same size or nothing; `info` may differ in depth and row order,
    // which `Pack` converts.
    if (!source || !bits || !layout.IsValid() || first_row != 0 || rows < static_cast<UINT>(layout.height) ||
        layout.width != source->Layout().width || layout.height != source->Layout().height) {
        return 0;
    }
    layout.Pack(source->Image(), bits);
    return layout.height;
}

BOOL GdiFlush() {
    Bitmap::PublishLoans();
    return TRUE;
}

cairo_surface_t* oxar::CairoSurface(HBITMAP bitmap) {
    const auto found = Find<Bitmap>(bitmap);
    // The surface is borrowed: it lasts as long as the bitmap does, and the caller must not
    // destroy it.
    return found ? found->Image() : nullptr;
}

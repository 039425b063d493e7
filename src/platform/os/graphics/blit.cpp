// Copying, combining and filling pixels. Everything reaches its target through Cairo, and so obeys the clip.

#include <algorithm>
#include <functional>

#include "platform/os/graphics/device_context.h"
#include "platform/os/windows.h"

using namespace oxar;
using namespace oxar::os;

namespace {

/// A negative width or height runs to the left or upwards; where source and target differ in that, the copy mirrors.
struct Area {
    int x, y, width, height;

    // Puts the edges in order: x 10 with width -4 gives left 6 and right 10. The sums are made in
    // 64 bits, because x and width of 2,000,000,000 each would overflow an int before the clamp.
    RECT Bounds() const {
        // Far enough for any bitmap, and within Cairo's range.
        const auto limit = [](int64_t value) {
            return static_cast<LONG>(std::clamp<int64_t>(value, -(1 << 22), 1 << 22));
        };
        return {limit(int64_t{x} + std::min(width, 0)), limit(int64_t{y} + std::min(height, 0)),
                limit(int64_t{x} + std::max(width, 0)), limit(int64_t{y} + std::max(height, 0))};
    }
};

/// A new image of `part` of another, each pixel passed through `convert`.
template <class Convert>
Surface ConvertedCopy(cairo_surface_t* image, const RECT& part, Convert convert) {
    // `part` must lie inside the image, as the rows are read unchecked. When there is no memory
    // the result is an error surface and not null, which `SetSourceAndClip` finds later.
    Surface copy(
        Graphics().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, part.right - part.left, part.bottom - part.top));
    if (Graphics().cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS) return copy;
    const Pixel alpha = ImpliedAlpha(image);
    for (int y = part.top; y < part.bottom; ++y) {
        const Pixel* row = RowOf(image, y);
        std::transform(row + part.left, row + part.right, RowOf(copy.get(), y - part.top),
                       [&](Pixel pixel) { return convert(pixel | alpha); });
    }
    // The pixels were written past Cairo, which has to be told before it draws from the surface.
    Graphics().cairo_surface_mark_dirty(copy.get());
    return copy;
}

/// The colours become their opposites, and the alpha stays.
Pixel Invert(Pixel pixel) {
    // Colours are premultiplied, so the white of a pixel has its alpha in each channel, and no
    // channel exceeds it. 0x80402010 has the white 0x808080 and becomes 0x80406070.
    const Pixel white = (pixel >> 24) * 0x010101;
    return (pixel & kAlphaBits) | ((white - pixel) & ~kAlphaBits);
}

/// One transfer of pixels to a device context.
class Transfer {
public:
    // Call `TakeSource` first, then `MakeOpaque` if wanted, then `Apply` or `Compose`. The device
    // context and the source bitmap must outlive the transfer, since both may be used in place.
    Transfer(DeviceContext& dc, Area to, Area from) : dc_(dc), to_(to), from_(from) {}

    /// Takes the part of a bitmap that is to be copied, in the colours that the target needs. `background` is the
    /// colour that becomes a 1 in a 1-bit target.
    void TakeSource(Bitmap& bitmap, COLORREF background, bool invert) {
        const RECT whole{0, 0, bitmap.Layout().width, bitmap.Layout().height};
        const RECT wanted = from_.Bounds();
        // Leaves `source_` null when nothing is to be copied, which the later steps count as
        // success. It also keeps zero sizes away from the scale: an empty `from_` has no
        // intersection, so nothing is divided by its width or height.
        if (to_.width == 0 || to_.height == 0 || !IntersectRect(&part_, &whole, &wanted)) return;

        cairo_surface_t* image = bitmap.Image();
        const Bitmap* target = dc_.Target();
        const bool to_monochrome = target && target->IsMonochrome();
        // The 0s and 1s of a 1-bit source take the text and background colours of the target's
        // device context, whereas `background` comes from the caller and serves the opposite
        // direction, from colour to 1 bit.
        const Pixel zero = to_monochrome ? kBlack : ToPixel(dc_.state.text_color);
        const Pixel one = to_monochrome ? kWhite : ToPixel(dc_.state.background_color);
        const auto convert = [&](Pixel pixel) {
            if (bitmap.IsMonochrome()) {
                pixel = IsLight(pixel) ? one : zero;
            } else if (to_monochrome) {
                // An exact match: with a white background, white becomes 1 and the lightest grey
                // 0.
                pixel = ToColor(pixel) == background ? one : zero;
            }
            return invert ? Invert(pixel) : pixel;
        };
        // A surface without pixels keeps its sources until the page ends, so it needs a copy too.
        if (invert || bitmap.IsMonochrome() || to_monochrome || !target || target == &bitmap) {
            // When a bitmap is copied onto itself, the copy keeps overlapping areas from reading
            // pixels that were just overwritten.
            source_ = ConvertedCopy(image, part_, convert);
        } else {
            // A view without a copy: it starts at the first wanted pixel and keeps the stride of
            // the whole image, which is negative for a bottom-up one. It does not own the memory.
            source_.reset(Graphics().cairo_image_surface_create_for_data(
                reinterpret_cast<BYTE*>(RowOf(image, part_.top) + part_.left),
                Graphics().cairo_image_surface_get_format(image), part_.right - part_.left, part_.bottom - part_.top,
                Graphics().cairo_image_surface_get_stride(image)));
        }
    }

    BOOL Apply(DWORD operation) {
        const bool has_pixels = dc_.Target() != nullptr;
        switch (operation) {
            case SRCCOPY:
            // `TakeSource` has already inverted the pixels for NOTSRCCOPY, so its `invert` must
            // agree with the operation given here.
            case NOTSRCCOPY: return Compose(has_pixels ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
            // Pages have no bits to combine; these blend modes do the same for the black and white of masks.
            case SRCAND: return has_pixels ? Combine(std::bit_and<>()) : Compose(CAIRO_OPERATOR_DARKEN);
            case SRCPAINT: return has_pixels ? Combine(std::bit_or<>()) : Compose(CAIRO_OPERATOR_LIGHTEN);
            case SRCINVERT:
                // The exclusive or of two opaque alphas would be 0, so the alpha bits are put
                // back: 0xFFFFFFFF with 0xFF0000FF gives 0xFFFFFF00 and not 0x00FFFF00.
                return has_pixels ? Combine([](Pixel a, Pixel b) { return (a ^ b) | ((a | b) & kAlphaBits); })
                                  : Compose(CAIRO_OPERATOR_DIFFERENCE);
            default: return FALSE;
        }
    }

    BOOL Compose(cairo_operator_t how, double opacity = 1) {
        if (!source_) return TRUE;
        const Painting painting(dc_);
        if (!SetSourceAndClip(painting)) return FALSE;
        Graphics().cairo_set_operator(painting, how);
        Graphics().cairo_paint_with_alpha(painting, opacity);
        return painting.Succeeded();
    }

    /// Disregards the source's alpha.
    void MakeOpaque() {
        if (!source_) return;
        // The source already holds nothing but `part_`, so its own coordinates start at 0, 0.
        const RECT whole{0, 0, part_.right - part_.left, part_.bottom - part_.top};
        source_ = ConvertedCopy(source_.get(), whole, [](Pixel pixel) { return pixel | kAlphaBits; });
    }

private:
    /// Lays the source where it belongs, and clips to that.
    bool SetSourceAndClip(cairo_t* cairo) const {
        if (Graphics().cairo_surface_status(source_.get()) != CAIRO_STATUS_SUCCESS) return false;
        // Read from the last step to the first: from the source image to the offset within
        // `from_`, to the target's size, to its place. If `from_` starts at -2 with width 10, the
        // bitmap has pixels from 0 on. With a target at 100 of width 20, that first pixel lands at
        // 100 + 2 * 2 = 104. Differing signs of the widths make the scale negative, which mirrors.
        Graphics().cairo_translate(cairo, to_.x, to_.y);
        Graphics().cairo_scale(cairo, 1.0 * to_.width / from_.width, 1.0 * to_.height / from_.height);
        Graphics().cairo_translate(cairo, 1.0 * part_.left - from_.x, 1.0 * part_.top - from_.y);
        Graphics().cairo_rectangle(cairo, 0, 0, part_.right - part_.left, part_.bottom - part_.top);
        Graphics().cairo_clip(cairo);
        Graphics().cairo_set_source_surface(cairo, source_.get(), 0, 0);
        // Smoothing at the edges repeats the outermost pixels in place of mixing in transparency.
        // The pattern then has no end, so the clip above is what stops it.
        Graphics().cairo_pattern_set_extend(Graphics().cairo_get_source(cairo), CAIRO_EXTEND_PAD);
        Graphics().cairo_pattern_set_filter(Graphics().cairo_get_source(cairo), dc_.state.stretch_mode == HALFTONE
                                                                                    ? CAIRO_FILTER_GOOD
                                                                                    : CAIRO_FILTER_NEAREST);
        // Cairo fixed the clip and the source's place when they were set, so both stay. The caller
        // can then place things in the target's logical units, as `Combine` does with its result.
        Graphics().cairo_identity_matrix(cairo);
        return true;
    }

    /// Cairo has no bitwise operators, so the result is worked out aside and then copied in.
    template <class Operation>
    BOOL Combine(Operation operation) {
        if (!source_) return TRUE;
        const Painting painting(dc_);
        if (!SetSourceAndClip(painting)) return FALSE;
        // Taken after the source's own clip is set, so the work aside is no larger than what can
        // change.
        const RECT box = painting.ClipBox();
        if (IsRectEmpty(&box)) return TRUE;

        const Surface result(
            Graphics().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.right - box.left, box.bottom - box.top));
        const Context aside(Graphics().cairo_create(result.get()));
        // Moves the top left of the box to 0, 0 of the result; the source is then laid out as on
        // the target, so the pixels of both match one to one.
        Graphics().cairo_translate(aside.get(), -box.left, -box.top);
        SetSourceAndClip(aside.get());
        Graphics().cairo_paint(aside.get());
        if (Graphics().cairo_status(aside.get()) != CAIRO_STATUS_SUCCESS) return FALSE;

        cairo_surface_t* target = Graphics().cairo_get_target(painting);
        const Pixel alpha = ImpliedAlpha(target);
        // The box is in logical units, the rows in the device's.
        double origin_x = 0, origin_y = 0;
        // With an offset of 32, 16, the logical point 5, 0 is column 37 of row 16.
        Graphics().cairo_surface_get_device_offset(target, &origin_x, &origin_y);
        const auto left = box.left + static_cast<int>(origin_x);
        for (int y = box.top; y < box.bottom; ++y) {
            const Pixel* under = RowOf(target, y + static_cast<int>(origin_y));
            Pixel* over = RowOf(result.get(), y - box.top);
            // `a` is what the target holds and `b` the source's pixel. The result replaces the
            // source's pixels in place.
            std::transform(under + left, under + left + (box.right - box.left), over, over,
                           [&](Pixel a, Pixel b) { return operation(a | alpha, b); });
        }
        Graphics().cairo_surface_mark_dirty(result.get());
        Graphics().cairo_set_source_surface(painting, result.get(), box.left, box.top);
        Graphics().cairo_set_operator(painting, CAIRO_OPERATOR_SOURCE);
        // The box can be larger than a clip of several parts; painting through the target's
        // context leaves the pixels outside that clip alone.
        Graphics().cairo_paint(painting);
        return painting.Succeeded();
    }

    DeviceContext& dc_;
    Area to_, from_;
    RECT part_{};     ///< What the source really has of `from_`.
    Surface source_;  ///< Null when that is nothing.
};

/// The source's pixels, from its logical units.
Area SourceArea(const DeviceContext& source, int x, int y, int width, int height) {
    // Adding the viewport origin gives pixels of the bitmap: with an origin of 32, 16, the point
    // 0, 0 is read at 32, 16.
    return {x + source.state.origin.x, y + source.state.origin.y, width, height};
}

BOOL Fill(HDC dc, const RECT& rect, COLORREF color, cairo_operator_t how = CAIRO_OPERATOR_OVER) {
    const auto context = Find<DeviceContext>(dc);
    if (!context) return FALSE;
    const Painting painting(*context);
    RECT visible = painting.ClipBox();
    // Cutting the rectangle to the clip box keeps even huge coordinates within Cairo's range.
    // Without overlap the rectangle is empty, and the fill paints nothing.
    IntersectRect(&visible, &visible, &rect);
    painting.AddRectangle(visible);
    SetSourceColor(painting, color);
    Graphics().cairo_set_operator(painting, how);
    Graphics().cairo_fill(painting);
    return painting.Succeeded();
}

}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD operation) {
    const RECT rect = Area{x, y, width, height}.Bounds();
    switch (operation) {
        case BLACKNESS: return Fill(dc, rect, ToColor(kBlack));
        case WHITENESS: return Fill(dc, rect, ToColor(kWhite));
        // The difference from white is the opposite colour: a channel of 0x30 in an opaque pixel
        // becomes 0xCF.
        case DSTINVERT: return Fill(dc, rect, ToColor(kWhite), CAIRO_OPERATOR_DIFFERENCE);
        default: return FALSE;
    }
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD operation) {
    // Equal sizes make the scale 1, even when both are negative, so nothing is stretched or
    // mirrored.
    return StretchBlt(dc, x, y, width, height, source, source_x, source_y, width, height, operation);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int source_x, int source_y, int source_width,
                int source_height, DWORD operation) {
    // Comes before the handles are looked up, because these operations take no source and `source`
    // may be null.
    if (operation == BLACKNESS || operation == WHITENESS || operation == DSTINVERT)
        return PatBlt(dc, x, y, width, height, operation);
    const auto to = Find<DeviceContext>(dc);
    const auto from = Find<DeviceContext>(source);
    if (!to || !from || !from->Target()) return FALSE;
    Transfer transfer(*to, {x, y, width, height}, SourceArea(*from, source_x, source_y, source_width, source_height));
    // For a 1-bit target, the background colour of the source's device context decides which
    // pixels become 1.
    transfer.TakeSource(*from->Target(), from->state.background_color, operation == NOTSRCCOPY);
    return transfer.Apply(operation);
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int source_x, int source_y, int source_width,
                  int source_height, const void* bits, const BITMAPINFO* info, UINT /*usage*/, DWORD operation) {
    const auto to = Find<DeviceContext>(dc);
    const RowLayout layout = RowLayout::Of(info);
    // Even a 1-bit DIB has colours of its own.
    const auto bitmap = to && bits && layout.IsValid() ? Bitmap::Create({layout.width, layout.height}) : nullptr;
    if (!bitmap) return 0;
    layout.Unpack(bits, bitmap->Image());
    Transfer transfer(*to, {x, y, width, height},
                      {source_x, layout.height - source_y - source_height, source_width, source_height});
    transfer.TakeSource(*bitmap, ToColor(kWhite), operation == NOTSRCCOPY);
    // Success answers the height of the whole DIB, even when a part of it was drawn.
    return transfer.Apply(operation) ? layout.height : 0;
}

BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int source_x, int source_y, int source_width,
                int source_height, BLENDFUNCTION blend) {
    const auto to = Find<DeviceContext>(dc);
    const auto from = Find<DeviceContext>(source);
    // Negative sizes are refused, so blending never mirrors. Sizes of 0 pass, draw nothing and
    // succeed.
    if (!to || !from || !from->Target() || std::min({width, height, source_width, source_height}) < 0) return FALSE;
    Transfer transfer(*to, {x, y, width, height}, SourceArea(*from, source_x, source_y, source_width, source_height));
    transfer.TakeSource(*from->Target(), from->state.background_color, false);
    if ((blend.AlphaFormat & AC_SRC_ALPHA) == 0) transfer.MakeOpaque();
    // The constant alpha scales the source as a whole, on top of its own alpha: 255 leaves it as
    // it is, and 51 gives an opacity of 0.2.
    return transfer.Compose(CAIRO_OPERATOR_OVER, blend.SourceConstantAlpha / 255.0);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    const auto brush = std::make_shared<Brush>();
    brush->color = color;
    return static_cast<HBRUSH>(OpenHandle(brush));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    const auto found = Find<Brush>(brush);
    // Answers 1 or 0. A null `rect`, or a handle that is no brush, gives 0 and draws nothing.
    return found && rect && Fill(dc, *rect, found->color);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    const auto context = Find<DeviceContext>(dc);
    Bitmap* bitmap = context ? context->Target() : nullptr;
    if (bitmap) {
        x += context->state.origin.x;
        y += context->state.origin.y;
    }
    // Checked after the origin is added, against the whole bitmap and not the clip: with an origin
    // of 32, x -1 reads column 31. A device context without pixels answers CLR_INVALID.
    if (!bitmap || x < 0 || y < 0 || x >= bitmap->Layout().width || y >= bitmap->Layout().height) return CLR_INVALID;
    return ToColor(bitmap->PixelAt(x, y));
}

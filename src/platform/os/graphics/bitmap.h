#pragma once

#include <vector>

#include "platform/os/graphics/handle_table.h"
#include "platform/os/graphics/pixels.h"

namespace oxar::os {

/// Every bitmap is a Cairo image of 32-bit pixels. A DIB section of fewer bits also has the packed rows that its
/// client sees, and the two are brought into step around each use.
class Bitmap final : public HandleObject, public std::enable_shared_from_this<Bitmap> {
public:
    enum class Kind { Device, DibSection };

    /// All zeros; null for an invalid layout, or when there is no memory.
    static std::shared_ptr<Bitmap> Create(const RowLayout& layout, Kind kind = Kind::Device);
    static std::shared_ptr<Bitmap> Over(cairo_surface_t* image);

    Bitmap(const RowLayout& layout, Kind kind, Surface image);

    const RowLayout& Layout() const { return layout_; }
    bool IsMonochrome() const { return layout_.bits_per_pixel == 1; }
    /// Null unless this is a DIB section.
    void* ClientBits();

    /// The image, with what the client has written.
    cairo_surface_t* Image();
    /// Lets the client see what was drawn on the image.
    void Publish();
    /// From now on Cairo may draw at any time, so the image counts, and is published at every GdiFlush.
    void Lend();
    void EndLoan();
    static void PublishLoans();

    /// The coordinates must lie inside.
    Pixel PixelAt(int x, int y);

private:
    RowLayout layout_;
    Kind kind_;
    Surface image_;
    std::vector<BYTE> packed_;
    bool lent_ = false;
};

}  // namespace oxar::os

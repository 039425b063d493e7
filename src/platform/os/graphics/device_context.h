#pragma once

#include <vector>

#include "platform/os/cairo_access.h"
#include "platform/os/graphics/bitmap.h"
#include "platform/os/graphics/graphics_library.h"

namespace oxar::os {

using Context = UniqueHandle<cairo_t*, DestroyContext>;

/// The screen that nobody sees.
inline constexpr SIZE kScreenSize{1920, 1080};
inline constexpr int kScreenDpi = 96;

struct Brush final : HandleObject {
    COLORREF color = 0;
};

struct LogicalFont final : HandleObject {
    LOGFONTW description{};
};

/// What a new device context has selected. These cannot be deleted.
struct StockObjects {
    StockObjects();

    std::shared_ptr<Bitmap> bitmap;
    std::shared_ptr<LogicalFont> font;
};

/// Draws on a bitmap, or on a surface that has no pixels. One thread uses it at a time.
class DeviceContext : public HandleObject {
public:
    /// What SaveDC saves, beside the state of the Cairo context.
    struct State {
        std::shared_ptr<Bitmap> bitmap;
        std::shared_ptr<LogicalFont> font;
        COLORREF text_color = RGB(0, 0, 0);
        COLORREF background_color = RGB(255, 255, 255);
        int background_mode = OPAQUE;
        int stretch_mode = COLORONCOLOR;
        /// Where the logical origin lies on the device (SetViewportOrgEx).
        POINT origin{};
        /// What the selected bitmap holds around what shows (HideMargin).
        HiddenMargin margin{};
    };

    static DeviceDescription Screen(DeviceKind kind) { return {kind, kScreenSize.cx, kScreenSize.cy, kScreenDpi}; }

    explicit DeviceContext(DeviceDescription description);
    ~DeviceContext() override;

    /// Draws on `surface` from now on.
    void SetSurface(cairo_surface_t* surface);

    /// The bitmap that is drawn on; null for a surface without pixels.
    Bitmap* Target();
    /// The context on the present target. It outlasts another bitmap's selection while nothing is drawn on that, and
    /// every move of the viewport origin. A bitmap's context draws on a surface of its own over the bitmap's pixels,
    /// whose device offset is the viewport origin.
    cairo_t* Cairo();

    int Save();
    bool Restore(int level);

    /// The target's pixels, or the device's for a surface without them, in logical units.
    RECT Extent();
    /// Adds the part of a box, in logical units, that lies on the target to the bounds.
    void AddBounds(const RECT& box);
    /// While bounds are gathered, adds the whole target to them: whoever draws without saying where may draw anywhere.
    void NoteDrawnAnywhere();

    const DeviceDescription device;
    HWND window = nullptr;
    State state;
    /// What SetBoundsRect and GetBoundsRect see; they are not saved with the state.
    struct Bounds {
        bool gathered = false;
        RECT box{};
    } bounds;

private:
    struct Saved {
        State state;
        Context cairo;
    };

    Surface vector_surface_;
    /// Stands in for the screen, and for the stock bitmap, which all threads share.
    std::shared_ptr<Bitmap> scratch_;
    Context cairo_;
    std::vector<Saved> saved_;
};

/// One drawing call: a clean state in device pixels under the present clip, which is put back afterwards. One that
/// only measures draws nothing, so it does not widen the bounds that the device context gathers.
class Painting {
public:
    enum class Use { Drawing, Measuring };
    explicit Painting(DeviceContext& dc, Use use = Use::Drawing);
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;
    ~Painting();

    operator cairo_t*() const { return cairo_; }
    bool Succeeded() const { return Graphics().cairo_status(cairo_) == CAIRO_STATUS_SUCCESS; }

    void AddRectangle(const RECT& rect) const;
    /// The whole pixels around the clip.
    RECT ClipBox() const;

private:
    Bitmap* target_;
    cairo_t* cairo_;
};

}  // namespace oxar::os

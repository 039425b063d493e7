/*
 * Implements GDI-style device contexts on top of Cairo: handle functions look up a DeviceContext,
 * change its selected state or hand out its Cairo context. Target() decides which pixels are drawn
 * on, and Cairo() keeps one Cairo context on them, shifted by the viewport origin. Measuring and
 * drawing calls go through Painting, which brackets its work with a Cairo save and restore, while
 * clips are set outside it so that they last. Selection, colours, origin and margin live in State
 * and travel through SaveDC and RestoreDC together with the Cairo context; the gathered bounds do
 * not.
 */
#include "platform/os/graphics/device_context.h"

#include <cmath>

#include "platform/os/kernel/posix.h"
#include "platform/os/windows.h"

namespace oxar::os {

// Both objects get handles at once, because SelectObject hands the previous object's handle back
// and DeleteObject recognises the stock objects by theirs.
StockObjects::StockObjects() : bitmap(Bitmap::Create({1, 1, 1})), font(std::make_shared<LogicalFont>()) {
    font->description = {.lfHeight = -13, .lfWeight = FW_NORMAL};
    OpenHandle(bitmap);
    OpenHandle(font);
}

// The font is set from the start, so code that reads state.font needs no null check. The bitmap
// stays null until SetSurface or CreateCompatibleDC sets one.
DeviceContext::DeviceContext(DeviceDescription description) : device(std::move(description)) {
    state.font = Lasting<StockObjects>().font;
}

// Ends the loan that CairoContext may have begun on the selected bitmap. The stock bitmap is left
// out because Target() never returns it, so it is never lent.
DeviceContext::~DeviceContext() {
    if (state.bitmap && state.bitmap != Lasting<StockObjects>().bitmap) state.bitmap->EndLoan();
}

void DeviceContext::SetSurface(cairo_surface_t* surface) {
    constexpr double kPointsPerInch = 72;
    const cairo_surface_type_t type = Graphics().cairo_surface_get_type(surface);
    if (type == CAIRO_SURFACE_TYPE_PDF || type == CAIRO_SURFACE_TYPE_SVG) {
        // These surfaces measure in points, while callers draw in device pixels. At 96 dpi the
        // scale is 72 / 96 = 0.75, so 96 pixels cover 72 points, one inch.
        Graphics().cairo_surface_set_device_scale(surface, kPointsPerInch / device.dpi, kPointsPerInch / device.dpi);
    }
    // An image surface in another format, for which ImpliedAlpha gives 0, is handled like a vector
    // surface: it is drawn on directly and has no Bitmap.
    const bool has_pixels =
        type == CAIRO_SURFACE_TYPE_IMAGE &&
        (Graphics().cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 || ImpliedAlpha(surface) != 0);
    // Just one of the two members is set, and Target() relies on that to tell the cases apart. The
    // added reference belongs to this context, so the caller keeps its own.
    state.bitmap = has_pixels ? Bitmap::Over(surface) : nullptr;
    vector_surface_.reset(has_pixels ? nullptr : Graphics().cairo_surface_reference(surface));
}

// A context without a bitmap of its own, or with the stock one, draws on a private scratch bitmap,
// so contexts never write to the shared stock pixels. The pointer is borrowed from this context.
Bitmap* DeviceContext::Target() {
    if (vector_surface_) return nullptr;
    if (state.bitmap && state.bitmap != Lasting<StockObjects>().bitmap) return state.bitmap.get();
    // Created on first use and then kept. With the stock bitmap selected it is 1 by 1; with no
    // bitmap at all it has the size of the device.
    if (!scratch_)
        scratch_ = Bitmap::Create(state.bitmap ? state.bitmap->Layout() : RowLayout{device.width, device.height});
    return scratch_.get();
}

namespace {

/// Whether `view` is a surface of its own over the pixels of `image`.
bool IsViewOf(cairo_surface_t* view, cairo_surface_t* image) {
    // The image itself does not count as a view, since setting the origin on it would shift the
    // bitmap's own surface. The type is tested before the image getters, which only suit image
    // surfaces.
    return view != image && Graphics().cairo_surface_get_type(view) == CAIRO_SURFACE_TYPE_IMAGE &&
           Graphics().cairo_image_surface_get_data(view) == Graphics().cairo_image_surface_get_data(image) &&
           Graphics().cairo_image_surface_get_format(view) == Graphics().cairo_image_surface_get_format(image) &&
           Graphics().cairo_image_surface_get_width(view) == Graphics().cairo_image_surface_get_width(image) &&
           Graphics().cairo_image_surface_get_height(view) == Graphics().cairo_image_surface_get_height(image) &&
           Graphics().cairo_image_surface_get_stride(view) == Graphics().cairo_image_surface_get_stride(image);
}

}  // namespace

// Reuses the present Cairo context as long as it still draws on the target, because a new one
// would start without the clip. Otherwise it makes a new one, which is how a newly selected bitmap
// or surface takes effect.
cairo_t* DeviceContext::Cairo() {
    Bitmap* bitmap = Target();
    if (!bitmap) {
        if (!cairo_ || Graphics().cairo_get_target(cairo_.get()) != vector_surface_.get())
            cairo_.reset(Graphics().cairo_create(vector_surface_.get()));
        return cairo_.get();
    }
    cairo_surface_t* const image = bitmap->Image();
    if (cairo_ && IsViewOf(Graphics().cairo_get_target(cairo_.get()), image)) {
        // Cairo keeps the clip on the view's pixels, so it stays there when the origin moves, as it does in GDI, and
        // whoever restores the context's state lifts it again.
        cairo_surface_t* const view = Graphics().cairo_get_target(cairo_.get());
        // The offset is added to what is drawn: with origin (10, 5), logical (0, 0) lands on pixel
        // (10, 5).
        double x = 0, y = 0;
        Graphics().cairo_surface_get_device_offset(view, &x, &y);
        if (x != state.origin.x || y != state.origin.y)
            Graphics().cairo_surface_set_device_offset(view, state.origin.x, state.origin.y);
        return cairo_.get();
    }
    // A surface of its own shares the pixels, so the origin is the device context's and not the bitmap's.
    const Surface view(Graphics().cairo_image_surface_create_for_data(
        Graphics().cairo_image_surface_get_data(image), Graphics().cairo_image_surface_get_format(image),
        Graphics().cairo_image_surface_get_width(image), Graphics().cairo_image_surface_get_height(image),
        Graphics().cairo_image_surface_get_stride(image)));
    Graphics().cairo_surface_set_device_offset(view.get(), state.origin.x, state.origin.y);
    // The new context holds its own reference to the view, so the local one may go. The view does
    // not own the pixels, which still belong to the bitmap.
    cairo_.reset(Graphics().cairo_create(view.get()));
    return cairo_.get();
}

// Keeps a reference to the Cairo context beside the state, since selecting another bitmap may
// replace cairo_ before the restore. The result is the new depth, so the first save gives 1.
int DeviceContext::Save() {
    saved_.push_back({state, Context(Graphics().cairo_reference(Cairo()))});
    Graphics().cairo_save(saved_.back().cairo.get());
    return static_cast<int>(saved_.size());
}

// A positive level names a save, a negative one counts back from the latest. At depth 3, -1 leaves
// two saves and 1 leaves none; 0 and 4 fail and change nothing.
bool DeviceContext::Restore(int level) {
    const auto depth = static_cast<int>(saved_.size());
    const int remaining = level < 0 ? depth + level : level - 1;
    if (remaining < 0 || remaining >= depth) return false;
    // Each level is undone on the very Cairo context that was saved with it, so that every
    // cairo_save meets its own cairo_restore.
    for (; std::ssize(saved_) > remaining; saved_.pop_back()) {
        state = saved_.back().state;
        cairo_ = std::move(saved_.back().cairo);
        Graphics().cairo_restore(cairo_.get());
    }
    // Cairo does not keep a surface's device offset in its saved state, so cairo_restore alone
    // would leave the old one.
    Cairo();  // The view goes back to the restored origin.
    return true;
}

// Shifts by the negative origin to get logical units: a 100 by 50 bitmap with origin (10, 5) gives
// {-10, -5, 90, 45}.
RECT DeviceContext::Extent() {
    const Bitmap* bitmap = Target();
    RECT extent =
        bitmap ? RECT{0, 0, bitmap->Layout().width, bitmap->Layout().height} : RECT{0, 0, device.width, device.height};
    OffsetRect(&extent, -state.origin.x, -state.origin.y);
    return extent;
}

// A box wholly outside the target adds nothing. UnionRect ignores an empty rectangle, so the first
// box added becomes the bounds as it is.
void DeviceContext::AddBounds(const RECT& box) {
    const RECT extent = Extent();
    RECT within;
    if (IntersectRect(&within, &box, &extent)) UnionRect(&bounds.box, &bounds.box, &within);
}

void DeviceContext::NoteDrawnAnywhere() {
    if (bounds.gathered) AddBounds(Extent());
}

// The identity matrix drops a caller's transformation but not the surface's device offset, so
// coordinates still count from the viewport origin. The path is cleared because cairo_save does
// not set it aside, and leftovers would join the next shape.
Painting::Painting(DeviceContext& dc, Use use) : target_(dc.Target()), cairo_(dc.Cairo()) {
    if (use == Use::Drawing) dc.NoteDrawnAnywhere();
    Graphics().cairo_save(cairo_);
    Graphics().cairo_identity_matrix(cairo_);
    Graphics().cairo_new_path(cairo_);
    Graphics().cairo_set_operator(cairo_, CAIRO_OPERATOR_OVER);
    Graphics().cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_DEFAULT);
}

Painting::~Painting() {
    Graphics().cairo_restore(cairo_);
    // There is no bitmap to publish when the target is a vector surface.
    if (target_) target_->Publish();
}

void Painting::AddRectangle(const RECT& rect) const {
    // The subtraction is done in double, since the width of a rectangle from -2000000000 to
    // 2000000000 does not fit a LONG.
    Graphics().cairo_rectangle(cairo_, rect.left, rect.top, double(rect.right) - rect.left,
                               double(rect.bottom) - rect.top);
}

RECT Painting::ClipBox() const {
    // Cairo's coordinates have 24 whole bits; a surface without bounds reports more.
    constexpr double kFarthest = 1 << 22;
    // Limits the value to 4194304 either way before the cast, as converting a double that is out
    // of LONG's range is undefined.
    const auto whole = [&](double value) {
        return static_cast<LONG>(std::fmax(-kFarthest, std::fmin(value, kFarthest)));
    };
    double left = 0, top = 0, right = 0, bottom = 0;
    Graphics().cairo_clip_extents(cairo_, &left, &top, &right, &bottom);
    // Rounds outwards so that partly covered pixels count: a clip from 0.5 to 9.2 gives 0 to 10.
    return {whole(std::floor(left)), whole(std::floor(top)), whole(std::ceil(right)), whole(std::ceil(bottom))};
}

}  // namespace oxar::os

using namespace oxar;
using namespace oxar::os;

namespace {

/// Answers the former value, or `failure` for a bad handle.
template <class T>
T Exchange(HDC dc, T DeviceContext::State::*attribute, T value, T failure) {
    const auto context = Find<DeviceContext>(dc);
    return context ? std::exchange(context->state.*attribute, value) : failure;
}

// Intersects the present clip with the rectangle, or with everything but the rectangle, and
// returns the resulting region kind as GetClipBox does.
int NarrowClip(HDC dc, RECT rect, bool exclude) {
    RECT box{};
    // Zero means a bad handle, so the lookup below finds a context. An empty clip gives
    // NULLREGION, which is not zero, and goes on.
    if (GetClipBox(dc, &box) == 0) return 0;
    // Trimming to the clip box keeps the widths below within what an int and Cairo can hold.
    // Without overlap the rectangle becomes empty: intersecting then leaves nothing, excluding
    // leaves the clip as it was.
    IntersectRect(&rect, &rect, &box);

    // The clip must outlast this call, so the rest of the state is put back by hand.
    cairo_t* cairo = Find<DeviceContext>(dc)->Cairo();
    const cairo_fill_rule_t rule = Graphics().cairo_get_fill_rule(cairo);
    cairo_matrix_t matrix;
    Graphics().cairo_get_matrix(cairo, &matrix);
    Graphics().cairo_identity_matrix(cairo);
    Graphics().cairo_new_path(cairo);
    if (exclude) Graphics().cairo_rectangle(cairo, box.left, box.top, box.right - box.left, box.bottom - box.top);
    Graphics().cairo_rectangle(cairo, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Under the even-odd rule a point enclosed twice is outside. With a box of 0 to 100 and an
    // excluded span of 20 to 30, 25 lies in both rectangles and drops out, while 50 lies in one
    // and stays.
    Graphics().cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    // cairo_clip can only narrow the clip, and it also consumes the path. Widening it again takes
    // a RestoreDC to an earlier save.
    Graphics().cairo_clip(cairo);
    Graphics().cairo_set_fill_rule(cairo, rule);
    Graphics().cairo_set_matrix(cairo, &matrix);
    return GetClipBox(dc, &box);
}

}  // namespace

// The caller borrows the Cairo context and must not destroy it. The selected bitmap is lent
// meanwhile, until it is deselected or the device context goes.
cairo_t* oxar::CairoContext(HDC dc, DrawnBounds bounds) {
    const auto context = Find<DeviceContext>(dc);
    if (!context) return nullptr;
    cairo_t* cairo = context->Cairo();
    if (Bitmap* target = context->Target()) target->Lend();
    if (bounds == DrawnBounds::Anywhere) context->NoteDrawnAnywhere();
    return cairo;
}

// Gives the whole target and the part inside the margin, both in logical units. On a 104 by 56
// bitmap, HideMargin with 2 columns and 3 rows yields {-2, -3, 102, 53} and {0, 0, 100, 50}.
DeviceArea oxar::AreaOf(HDC dc) {
    const auto context = Find<DeviceContext>(dc);
    if (!context) return {};
    const RECT held = context->Extent();
    const HiddenMargin& margin = context->state.margin;
    return {
        held,
        {held.left + margin.columns, held.top + margin.rows, held.right - margin.columns, held.bottom - margin.rows}};
}

BOOL oxar::HideMargin(HDC dc, HiddenMargin margin) {
    const auto context = Find<DeviceContext>(dc);
    const Bitmap* const target = context ? context->Target() : nullptr;
    // Something must remain visible between the two sides: on a width of 104, 51 columns pass and
    // 52 do not.
    if (!target || margin.columns < 0 || margin.rows < 0 || 2 * margin.columns >= target->Layout().width ||
        2 * margin.rows >= target->Layout().height)
        return FALSE;
    context->state.margin = margin;
    // Moving the origin puts logical (0, 0) on the first pixel that shows.
    return SetViewportOrgEx(dc, margin.columns, margin.rows, nullptr);
}

HDC oxar::CreateSurfaceDC(cairo_surface_t* surface, DeviceDescription device) {
    // Cairo reports a failed creation through a surface in an error state, not through null. The
    // resolution must be positive because sizes are divided by it.
    if (!surface || Graphics().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || device.dpi <= 0) return nullptr;
    const auto context = std::make_shared<DeviceContext>(std::move(device));
    context->SetSurface(surface);
    return static_cast<HDC>(OpenHandle(context));
}

HDC CreateCompatibleDC(HDC dc) {
    const auto model = Find<DeviceContext>(dc);
    // A null handle asks for a context like the screen, while a handle that finds no device
    // context is an error.
    if (dc && !model) return nullptr;
    const auto context = std::make_shared<DeviceContext>(
        model ? DeviceDescription{DeviceKind::Memory, model->device.width, model->device.height, model->device.dpi}
              : DeviceContext::Screen(DeviceKind::Memory));
    context->state.bitmap = Lasting<StockObjects>().bitmap;
    return static_cast<HDC>(OpenHandle(context));
}

BOOL DeleteDC(HDC dc) {
    if (!Find<DeviceContext>(dc)) return FALSE;
    DropHandle(dc);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    const auto context = Find<DeviceContext>(dc);
    if (!context) return 0;
    const DeviceDescription& device = context->device;
    // 1920 pixels at 96 dpi make 508 millimetres.
    const auto millimetres = [&](int pixels) { return static_cast<int>(std::lround(pixels * 25.4 / device.dpi)); };
    const bool printer = device.kind == DeviceKind::Printer;
    switch (index) {
        case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
        case HORZSIZE: return millimetres(device.width);
        case VERTSIZE: return millimetres(device.height);
        case HORZRES: return device.width;
        case VERTRES: return device.height;
        case BITSPIXEL: return 32;
        case LOGPIXELSX:
        case LOGPIXELSY: return device.dpi;
        case PHYSICALWIDTH: return printer ? device.width : 0;
        case PHYSICALHEIGHT: return printer ? device.height : 0;
        default: return 0;  // Also the offsets of the printable area: printers print to the edge.
    }
}

int SaveDC(HDC dc) {
    const auto context = Find<DeviceContext>(dc);
    return context ? context->Save() : 0;
}

BOOL RestoreDC(HDC dc, int level) {
    const auto context = Find<DeviceContext>(dc);
    return context && context->Restore(level);
}

BOOL GdiComment(HDC dc, UINT size, const BYTE* data) {
    const auto context = Find<DeviceContext>(dc);
    // A context without a listener accepts the comment too; only a bad handle fails.
    if (context && context->device.on_comment) context->device.on_comment({data, size});
    return context != nullptr;
}

namespace {

// Combines two independent answers, whether the box holds anything and whether drawing is
// gathered.
UINT BoundsState(const DeviceContext::Bounds& bounds) {
    return (IsRectEmpty(&bounds.box) ? DCB_RESET : DCB_SET) | (bounds.gathered ? DCB_ENABLE : DCB_DISABLE);
}

}  // namespace

UINT SetBoundsRect(HDC dc, const RECT* rect, UINT flags) {
    const auto context = Find<DeviceContext>(dc);
    if (!context) return 0;
    DeviceContext::Bounds& bounds = context->bounds;
    const UINT before = BoundsState(bounds);
    // The order matters: clearing comes before adding, so DCB_RESET with DCB_ACCUMULATE replaces
    // the box by the given one. Adding works even while gathering is off, and DCB_DISABLE wins
    // over DCB_ENABLE.
    if ((flags & DCB_RESET) != 0) bounds.box = {};
    if ((flags & DCB_ACCUMULATE) != 0 && rect) context->AddBounds(*rect);
    if ((flags & DCB_ENABLE) != 0) bounds.gathered = true;
    if ((flags & DCB_DISABLE) != 0) bounds.gathered = false;
    return before;
}

UINT GetBoundsRect(HDC dc, RECT* rect, UINT flags) {
    const auto context = Find<DeviceContext>(dc);
    if (!context || !rect) return 0;
    DeviceContext::Bounds& bounds = context->bounds;
    // State and box are taken before the reset, so the caller learns what was gathered up to now.
    const UINT state = BoundsState(bounds);
    *rect = bounds.box;
    if ((flags & DCB_RESET) != 0) bounds.box = {};
    return state;
}

// Zero means that the handle is none of these kinds, and DeleteObject relies on it to refuse such
// handles.
DWORD GetObjectType(HGDIOBJ object) {
    if (const auto context = Find<DeviceContext>(object)) {
        const DeviceKind kind = context->device.kind;
        return kind == DeviceKind::Memory ? OBJ_MEMDC : kind == DeviceKind::Metafile ? OBJ_ENHMETADC : OBJ_DC;
    }
    if (Find<Bitmap>(object)) return OBJ_BITMAP;
    if (Find<Brush>(object)) return OBJ_BRUSH;
    return Find<LogicalFont>(object) ? OBJ_FONT : 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    const auto context = Find<DeviceContext>(dc);
    if (!context) return nullptr;
    if (auto bitmap = Find<Bitmap>(object)) {
        // A memory device context over a client's surface stays with that surface.
        // Such a surface has no handle to give back, by which the caller could put it back.
        if (context->device.kind != DeviceKind::Memory || !context->state.bitmap || !context->state.bitmap->handle)
            return nullptr;
        // The Cairo context is left alone here. Cairo() notices the other pixels at its next call
        // and makes a new one.
        const auto previous = std::exchange(context->state.bitmap, std::move(bitmap));
        // The margin described the bitmap that has just gone out.
        context->state.margin = {};
        if (previous != Lasting<StockObjects>().bitmap) previous->EndLoan();
        return previous->handle;
    }
    auto font = Find<LogicalFont>(object);
    // Anything that is neither bitmap nor font, such as a brush, gives null and leaves the
    // selection unchanged.
    return font ? std::exchange(context->state.font, std::move(font))->handle : nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    const auto context = Find<DeviceContext>(dc);
    if (!context) return nullptr;
    if (type == OBJ_BITMAP && context->state.bitmap) {
        // Whoever takes the bitmap may write its bits, past the bounds that drawing tells.
        context->NoteDrawnAnywhere();
        return context->state.bitmap->handle;
    }
    return type == OBJ_FONT ? context->state.font->handle : nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (GetObjectType(object) == 0) return FALSE;
    const auto& stock = Lasting<StockObjects>();
    // Stock objects report success but keep their handles. A selected object outlives its handle,
    // because the state holds a shared pointer to it.
    if (object != stock.bitmap->handle && object != stock.font->handle) DropHandle(object);
    return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return NarrowClip(dc, {left, top, right, bottom}, false);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    return NarrowClip(dc, {left, top, right, bottom}, true);
}

int GetClipBox(HDC dc, RECT* box) {
    const auto context = Find<DeviceContext>(dc);
    if (!context || !box) return 0;
    // Measuring keeps this query from widening the gathered bounds.
    const Painting painting(*context, Painting::Use::Measuring);
    *box = painting.ClipBox();
    if (IsRectEmpty(box)) return NULLREGION;
    const UniqueHandle<cairo_rectangle_list_t*, DestroyRectangles> parts(
        Graphics().cairo_copy_clip_rectangle_list(painting));
    // A clip that Cairo cannot express as rectangles comes back with a count of zero, so it counts
    // as complex as well.
    return parts->num_rectangles == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    const auto context = Find<DeviceContext>(dc);
    if (!context || !context->Target()) return FALSE;
    if (previous) *previous = context->state.origin;
    // The context's view follows the origin, and its clip stays on the same pixels.
    context->state.origin = {x, y};
    // Applied at once, so a Cairo context handed out earlier for this target draws from the new
    // origin too.
    context->Cairo();
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
    const auto context = Find<DeviceContext>(dc);
    if (!context || !origin) return FALSE;
    *origin = context->state.origin;
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    // Failure needs a value of its own, since 0 is the colour black.
    return Exchange(dc, &DeviceContext::State::text_color, color, CLR_INVALID);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    return Exchange(dc, &DeviceContext::State::background_color, color, CLR_INVALID);
}

int SetBkMode(HDC dc, int mode) {
    // No background mode has the value 0, so it can stand for failure.
    return Exchange(dc, &DeviceContext::State::background_mode, mode, 0);
}

int SetStretchBltMode(HDC dc, int mode) {
    return Exchange(dc, &DeviceContext::State::stretch_mode, mode, 0);
}

/*
 * Keeps pictures in bitmaps that are sized when they are opened, and stacks them from the bottom
 * up beside one composite. Adding, removing, moving and invalidating only change the list and the
 * dirty flags; drawing the pictures and laying them together is up to the caller. Flags are only
 * ever set here, so whoever redraws a cache must also mark it clean.
 */
#include "suite/display/screen_caches.h"

#include <algorithm>
#include <vector>

#include "platform/os/cairo_access.h"
#include "suite/display/canvas.h"

namespace oxar::suite {

OLE_HANDLE ScreenBitmap::Open(const WKSEnvelope& frame) {
    // Measured from the origin, not from the frame's left edge, so that device coordinates need no
    // shift: a frame from 10 to 110 gives a width of 110.
    const int32_t width = std::max(1, static_cast<int32_t>(frame.XMax));
    const int32_t height = std::max(1, static_cast<int32_t>(frame.YMax));
    // An unchanged size keeps the bitmap with its picture, so opening it again in the middle of a
    // drawing loses nothing.
    if (bitmap_.GetWidth() != width || bitmap_.GetHeight() != height) bitmap_.Create(width, height, 32);
    return ToOleHandle(bitmap_.CreateDCW());
}

cairo_t* ScreenBitmap::Cairo() {
    return CairoContext(bitmap_.CreateDCW());
}

void ScreenBitmap::Clear() {
    Canvas canvas(ToOleHandle(bitmap_.CreateDCW()), {});
    if (!canvas) return;
    // Painting transparency with the usual operator would change nothing; this one erases.
    cairo_set_operator(canvas.Cairo(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(canvas.Cairo());
}

void ScreenBitmap::Fill(OLE_COLOR color) {
    Canvas canvas(ToOleHandle(bitmap_.CreateDCW()), {});
    if (!canvas) return;
    canvas.SetColor(color);
    cairo_paint(canvas.Cairo());
}

void ScreenBitmap::PaintOn(OLE_HANDLE dc, const WKSEnvelope& target, const WKSEnvelope& source) {
    cairo_t* const own = Cairo();
    const Canvas canvas(dc, {});
    if (!own || !canvas || canvas.Cairo() == own) return;
    if (target.Width() * target.Height() == 0 || source.Width() * source.Height() == 0) return;

    cairo_t* const cairo = canvas.Cairo();
    // The path is laid down before the matrix changes, so the target stays in the caller's
    // coordinates. With a source from 0 to 100 and a target from 50 to 250, the scale is 2 and
    // source column 25 lands on 100.
    cairo_rectangle(cairo, target.XMin, target.YMin, target.Width(), target.Height());
    cairo_translate(cairo, target.XMin, target.YMin);
    cairo_scale(cairo, target.Width() / source.Width(), target.Height() / source.Height());
    cairo_set_source_surface(cairo, cairo_get_target(own), -source.XMin, -source.YMin);
    cairo_fill(cairo);
}

std::list<ScreenCache>::iterator ScreenCaches::Position(CacheId id) {
    return std::find_if(stack_.begin(), stack_.end(), [id](const ScreenCache& cache) { return cache.id == id; });
}

// The pointer outlives additions, moves and the removal of other caches, since a list never
// relocates its elements.
ScreenCache* ScreenCaches::Find(CacheId id) {
    if (id == kCompositeCache) return &composite_;
    const auto position = Position(id);
    return position == stack_.end() ? nullptr : &*position;
}

CacheId ScreenCaches::Add() {
    // The lowest free identifier, found without a search for each candidate: a map may hold thousands of layers.
    std::vector<CacheId> taken;
    taken.reserve(stack_.size());
    for (const ScreenCache& cache : stack_) taken.push_back(cache.id);
    std::sort(taken.begin(), taken.end());
    CacheId id = 0;
    // With 0, 1 and 3 taken, the candidate climbs to 2 and stops at 3. The sorting is needed
    // because MoveTo changes the order of the stack.
    for (const CacheId used : taken) {
        if (used > id) break;
        if (used == id) ++id;
    }
    if (id >= kUnassignedCache) return kNoCache;
    stack_.emplace_back(id);
    return id;
}

bool ScreenCaches::Remove(CacheId id) {
    const auto position = Position(id);
    if (position == stack_.end()) return false;
    stack_.erase(position);
    composite_.dirty = true;
    return true;
}

void ScreenCaches::RemoveAll() {
    stack_.clear();
    composite_.dirty = true;
}

bool ScreenCaches::MoveTo(CacheId id, int position) {
    const auto from = Position(id);
    if (from == stack_.end() || position < 0) return false;
    const ptrdiff_t target = std::min<ptrdiff_t>(position, std::ssize(stack_) - 1);
    const ptrdiff_t present = std::distance(stack_.begin(), from);
    if (target == present) return true;
    // Splicing inserts before an element while the moved one still holds its old place, hence the
    // extra step upwards. In A, B, C, moving A to 1 inserts before C and gives B, A, C.
    stack_.splice(std::next(stack_.begin(), target > present ? target + 1 : target), stack_, from);
    composite_.dirty = true;
    return true;
}

void ScreenCaches::Invalidate(CacheId id) {
    composite_.dirty = true;
    bool above = false;
    // In a stack of 0, 1, 2 where 2 is always dirty, invalidating 0 marks 0 and 2 but leaves 1
    // clean.
    for (ScreenCache& cache : stack_) {
        if (id == kAllCaches || cache.id == id || (above && (cache.flags & kCacheAlwaysDirty))) cache.dirty = true;
        above = above || cache.id == id;
    }
}

bool ScreenCaches::IsDirty(CacheId id) {
    const ScreenCache* const cache = Find(id);
    if (!cache || cache->dirty) return true;
    return cache == &composite_ &&
           std::any_of(stack_.begin(), stack_.end(), [](const ScreenCache& part) { return part.dirty; });
}

}  // namespace oxar::suite

/// The bitmaps in which a screen display keeps what was drawn.
#pragma once

#include <cairo.h>

#include <list>

#include "oxar/suite/display.h"
#include "platform/vitra/kx_bitmap.h"
#include "suite/display/viewport.h"

namespace oxar::suite {

/// A transparent picture in device coordinates. It takes no memory until it is drawn on.
class ScreenBitmap {
public:
    /// A device context that reaches to the far corner of the frame; 0 when memory is short.
    OLE_HANDLE Open(const WKSEnvelope& frame);
    void Discard() { bitmap_.Destroy(); }

    /// Makes it transparent.
    void Clear();
    void Fill(OLE_COLOR color);

    /// Lays a part of the picture over a device context, stretched to the target.
    void PaintOn(OLE_HANDLE dc, const WKSEnvelope& target, const WKSEnvelope& source);

private:
    cairo_t* Cairo();

    KxBitmap bitmap_;
};

struct ScreenCache {
    explicit ScreenCache(CacheId cache_id) : id(cache_id) {}

    CacheId id;
    bool dirty = true;
    int32_t flags = 0;
    ScreenBitmap picture;
};

/// The caches from the bottom up, and the composite in which they meet.
class ScreenCaches {
public:
    /// On top of the others, under the lowest identifier that is free; kNoCache when there is none.
    CacheId Add();
    bool Remove(CacheId id);
    void RemoveAll();
    bool MoveTo(CacheId id, int position);

    size_t Count() const { return stack_.size(); }
    /// Knows the composite too; null for anything else.
    ScreenCache* Find(CacheId id);
    ScreenCache& Composite() { return composite_; }

    /// Reaches the composite, and the always-dirty caches above.
    void Invalidate(CacheId id);
    /// The composite is dirty as long as any of its parts is.
    bool IsDirty(CacheId id);

private:
    std::list<ScreenCache>::iterator Position(CacheId id);

    std::list<ScreenCache> stack_;
    ScreenCache composite_{kCompositeCache};
};

}  // namespace oxar::suite

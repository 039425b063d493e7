/// The brackets of a drawing. Each is closed on every way out, also when a layer throws.
#pragma once

#include "oxar/com/properties.h"
#include "oxar/com/scope.h"
#include "oxar/suite/display.h"
#include "oxar/suite/layer_options.h"
#include "platform/lamina/gdi_comment_helper.h"
#include "platform/os/gdi.h"
#include "platform/quire/layer_search.h"

namespace oxar::carto {

/// The base of the brackets: they end once, where they began.
class Bracket {
public:
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;

protected:
    Bracket() = default;
    ~Bracket() = default;
};

/// Has a display draw on a device context, without a cache.
class [[nodiscard]] DrawingScope : Bracket {
public:
    DrawingScope(IDisplay* display, OLE_HANDLE dc) : display_(display) { display_->StartDrawing(dc, kNoCache); }
    ~DrawingScope() { display_->FinishDrawing(); }

private:
    IDisplay* display_;
};

/// Within a `DrawingScope`, goes on in another cache or on another device context.
inline void SwitchDrawing(IDisplay* display, OLE_HANDLE dc, CacheId cache) {
    display->FinishDrawing();
    display->StartDrawing(dc, cache);
}

inline CacheId OpenCacheOf(IScreenDisplay* screen) {
    CacheId open = kNoCache;
    screen->GetOpenCache(&open);
    return open;
}

/// Within a `DrawingScope`, completes the cache that is being drawn, if there is one.
inline void CloseOpenCache(IScreenDisplay* screen, OLE_HANDLE dc) {
    if (OpenCacheOf(screen) != kNoCache) SwitchDrawing(screen, dc, kNoCache);
}

inline OLE_HANDLE CompositeDeviceContext(IScreenDisplay* screen) {
    return Get(screen, &IScreenDisplay::GetCacheDeviceContext, kCompositeCache);
}

inline void CopyCache(IScreenDisplay* screen, CacheId cache, OLE_HANDLE dc) {
    screen->DrawCache(dc, cache, nullptr, nullptr);
}

inline bool IsMemoryDeviceContext(OLE_HANDLE dc) {
    return GetObjectType(FromOleHandle<HDC>(dc)) == OBJ_MEMDC;
}

/// Has a screen display put its composite cache together anew.
class [[nodiscard]] FullDrawScope : Bracket {
public:
    explicit FullDrawScope(IScreenDisplay* screen) : screen_(screen) { screen_->BeginFullDraw(); }
    ~FullDrawScope() { screen_->EndFullDraw(); }

private:
    IScreenDisplay* screen_;
};

/// Tells the host of a screen display that the map is at work on it.
class [[nodiscard]] BusyScope : Bracket {
public:
    explicit BusyScope(IScreenDisplay* screen) : activity_(As<IScreenDisplayActivity>(screen)) {
        if (activity_) activity_->SetBusy(VARIANT_TRUE);
    }
    ~BusyScope() {
        if (activity_) activity_->SetBusy(VARIANT_FALSE);
    }

private:
    ComPtr<IScreenDisplayActivity> activity_;
};

/// Marks a stretch of an output with a layer or a name, when comments are `wanted`.
class [[nodiscard]] GdiCommentScope : Bracket {
public:
    template <class... Subject>
    GdiCommentScope(bool wanted, IDisplay* display, const Subject&... subject) : display_(wanted ? display : nullptr) {
        if (display_) GdiCommentHelper::BeginLayer(display_, subject...);
    }
    ~GdiCommentScope() {
        if (display_) GdiCommentHelper::EndLayer(display_);
    }

private:
    IDisplay* display_;
};

/// Tells the layers that answer `IDrawNotices` when a drawing begins and ends. One that throws is passed over.
class [[nodiscard]] DrawNoticeScope : Bracket {
public:
    DrawNoticeScope(LayerList layers, ViewPhase phases, IDisplay* display, ITrackCancel* tracker)
        : layers_(std::move(layers)), phases_(phases), display_(display), tracker_(tracker) {
        Notify(&IDrawNotices::BeforeDraw);
    }
    ~DrawNoticeScope() { Notify(&IDrawNotices::AfterDraw); }

private:
    void Notify(decltype(&IDrawNotices::BeforeDraw) notice) const {
        for (const auto& layer : layers_) {
            const auto notices = layer.As<IDrawNotices>();
            if (notices) Guarded([&] { return (notices.Get()->*notice)(phases_, display_, tracker_); });
        }
    }

    LayerList layers_;
    ViewPhase phases_;
    IDisplay* display_;
    ITrackCancel* tracker_;
};

}  // namespace oxar::carto

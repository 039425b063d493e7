/*
 * Puts a view into a temporary state for as long as an object lives, and undoes it in the
 * destructor. HiddenWindowBinding activates an inactive view on an invisible window, first
 * deactivating a map that is active within a page layout. ScopedBandReduction sets one reduction
 * factor on a view and on the maps framed in it.
 */
#include "mapview/output_scopes.h"

#include "framework/module.h"
#include "oxar/carto/map.h"
#include "oxar/com/properties.h"
#include "oxar/suite/display.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/page_layout.h"

namespace oxar::carto {
namespace {

constexpr SIZE kHiddenWindowSize{640, 480};

/// The maps in the frames among a layout's or a container's elements, groups included.
std::vector<ComPtr<IActiveView>> FramedMaps(IUnknown* holder) {
    const auto frames = Get(As<IElementSearch>(holder), &IElementSearch::FindElements, IMapFrame::kIid, VARIANT_TRUE);
    if (frames) frames->Reset();
    std::vector<ComPtr<IActiveView>> maps;
    while (const auto frame = NextItem(frames)) {
        // A map shown by two frames is listed twice, which callers must allow for.
        if (auto map = Get(frame.As<IMapFrame>(), &IMapFrame::GetMap).As<IActiveView>()) maps.push_back(std::move(map));
    }
    return maps;
}

}  // namespace

ComPtr<IDisplayTransformation> ViewTransformation(IActiveView* view) {
    return Get(Get(view, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation);
}

HiddenWindowBinding::HiddenWindowBinding(IActiveView* view) : view_(view) {
    // For a view that is already active, window_ stays empty, and the destructor takes that as a
    // sign that there is nothing to undo.
    if (Get(view, &IActiveView::IsActive)) return;
    window_.reset(CreateWindowExW(0, u"STATIC", u"", WS_OVERLAPPEDWINDOW, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                  GetSystemMetrics(SM_CYVIRTUALSCREEN), kHiddenWindowSize.cx, kHiddenWindowSize.cy,
                                  nullptr, nullptr, ModuleHandle, nullptr));
    if (!window_) return;
    if (Supports<IPageLayout>(view)) DisplaceActiveMap();
    view->ActivateView(ToOleHandle(window_.get()));
}

void HiddenWindowBinding::DisplaceActiveMap() {
    for (const auto& map : FramedMaps(view_)) {
        if (!Get(map, &IActiveView::IsActive)) continue;
        displaced_map_ = map;
        // The window is read while the map is still active, because the destructor has to activate
        // the map on it again. Deactivations are counted: a map that needs two of them is
        // activated twice later.
        displaced_window_ = Get(Get(map, &IActiveView::GetScreenDisplay), &IScreenDisplay::GetWindow);
        while (Get(map, &IActiveView::IsActive) && SUCCEEDED(map->DeactivateView())) ++displaced_count_;
        return;
    }
}

HiddenWindowBinding::~HiddenWindowBinding() {
    // The view lets go of the window before it is destroyed, and the displaced map returns after
    // the view has given way.
    if (window_) view_->DeactivateView();
    window_.reset();
    for (; displaced_count_ > 0; --displaced_count_) displaced_map_->ActivateView(displaced_window_);
}

ScopedBandReduction::ScopedBandReduction(IActiveView* view, int32_t factor) {
    if (factor == 0) return;
    auto views = FramedMaps(Get(view, &IActiveView::GetGraphicsContainer));
    views.insert(views.begin(), view);
    for (const auto& each : views) {
        const auto reduction = ViewTransformation(each).As<IBandReduction>();
        if (!reduction) continue;
        // The value is noted before it is changed. For a map listed twice with reduction 1 and a
        // factor of 4, the entries hold 1 and then 4, so the earlier one must be restored last.
        former_.emplace_back(reduction, Get(reduction, &IBandReduction::GetBandReduction));
        reduction->SetBandReduction(factor);
    }
}

ScopedBandReduction::~ScopedBandReduction() {
    // Backwards, since two frames may show one map.
    for (; !former_.empty(); former_.pop_back()) former_.back().first->SetBandReduction(former_.back().second);
}

}  // namespace oxar::carto

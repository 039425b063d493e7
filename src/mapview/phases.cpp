// The phases below and above the geography: background, graphics and the selected features.

#include "map/layer_tree.h"
#include "map/map.h"
#include "mapview/draw_log.h"
#include "mapview/draw_scopes.h"
#include "platform/os/windows.h"

namespace oxar::carto {

namespace {

// DrawOverlays takes a negative index as all entries.
constexpr int32_t kAllOverlays = -1;

// SetCursor answers the cursor it replaces, which the destructor puts back, also when drawing
// throws.
class [[nodiscard]] WaitCursor : Bracket {
public:
    WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }

private:
    HCURSOR previous_;
};

}  // namespace

void Map::DrawBackground(IDisplay* display) {
    if (const auto background = frame_.background) {
        const auto frame = Get(display, &IDisplay::GetTransformation).As<ITransformationFrame>();
        const HRESULT drawn = background->Draw(display, Get(frame, &ITransformationFrame::GetFrameShape));
        // A background that fails to draw is passed over unless the map is set to stop on
        // failures.
        if (FAILED(drawn) && StopsOnLayerFailure()) throw DrawFailure();
    }
    FireAfterDraw(display, ViewPhase::Background);
    AutoBuildMapCache(display);
}

// Draws layer annotation, graphics, labels and overlays in that order, so later ones lie on top.
// The event for listeners comes last and is left out once the pass has stopped.
void Map::DrawAnnotationPhase(DrawPass& pass) {
    const SavedClip frame_clip(pass.display, frame_.admin_geometry);
    // When the display clip leaves nothing to draw, layers exempt from clipping may still show.
    // Without such layers the phase ends here, and no event is fired.
    const bool exempt_only = !ApplyDisplayClip(pass.display);
    if (exempt_only && !HasClipLayers()) return;

    DrawLayerAnnotation(pass, exempt_only);
    if (pass.go) DrawGraphicsLayers(pass);
    if (pass.go) DrawLabels(pass);

    // In a window of its own, the screen display floats the overlays above its caches.
    const bool part_of_picture = IsDisplayManaged() || draw_.guard == DrawGuard::Output;
    if (part_of_picture && !overlays_.suppressed && !dynamic_.on) DrawOverlays(pass.display, kAllOverlays);
    if (pass.go) FireAfterDraw(pass.display, ViewPhase::Graphics);
}

void Map::DrawLayerAnnotation(DrawPass& pass, bool exempt_only) {
    ForEachLayer(AllLayers(), pass, [&](int32_t index, ILayer* layer) {
        if (!IsLayerShownAtScale(layer, pass.scale) || (exempt_only && !IsClipLayer(layer))) return;
        // The lifted clip is held until the end of this round, so the next layer starts with the
        // normal clip again.
        const auto clip = LiftClipForExemptLayer(pass.display, layer);
        DrawLayer(index, layer, LayerPhase::Annotation, pass);
        pass.CheckContinue();
    });
}

// Draws the basic layer's own elements first and then its members, which lie above them. Going
// through the members one by one gives each its own scale test, clip and chance to stop.
void Map::DrawGraphicsLayers(DrawPass& pass) {
    const auto basic = graphics_.basic.As<ILayer>();
    if (!basic) return;
    const auto log = LogDrawStep(kGraphicsStep);
    const bool comments = WantsGdiComments(pass.display);

    // Being out of scale hides only the basic layer's own elements. The members below are tested
    // for themselves.
    if (const auto own = basic.As<IBasicGraphicsLayer>(); own && IsLayerShownAtScale(basic, pass.scale)) {
        const GdiCommentScope comment(comments, pass.display, basic.Get(), ViewPhase::Graphics);
        own->DrawOwnElements(LayerPhase::Annotation, pass.display, pass.tracker);
    }
    pass.CheckContinue();

    for (const auto& member : MembersOf(basic)) {
        if (!pass.go) return;
        if (IsLayerShownAtScale(member, pass.scale)) {
            const GdiCommentScope comment(comments, pass.display, member.Get(), ViewPhase::Graphics);
            // Exemption from the clip follows the top-level layer that the graphics belong to, not
            // the graphics layer itself.
            const auto clip = LiftClipForExemptLayer(pass.display, GetTopLevelLayer(member.As<IGraphicsLayer>()));
            member->Draw(LayerPhase::Annotation, pass.display, pass.tracker);
        }
        pass.CheckContinue();
    }
}

// An associated layer may lie deeper in the tree, and then the entry of `layers_` found for it is
// the answer. If none is found, the associated layer itself is returned.
ComPtr<ILayer> Map::GetTopLevelLayer(IGraphicsLayer* graphics) const {
    const auto associated = Get(graphics, &IGraphicsLayer::GetAssociatedLayer);
    const int32_t index = FindTopLevelLayerIndex(associated);
    return index < 0 ? associated : layers_[index];
}

void Map::DrawSelectionPhase(DrawPass& pass) {
    const SavedClip frame_clip(pass.display, frame_.admin_geometry);
    // Unlike in the annotation phase, no layer is exempt here: without a clip to draw in, the
    // phase ends and fires no event.
    if (!ApplyDisplayClip(pass.display)) return;
    {
        // The inner block ends before the event, so listeners run with the former cursor back in
        // place.
        const WaitCursor cursor;
        ForEachLayer(AllLayers(), pass, [&](int32_t index, ILayer* layer) {
            if (!IsLayerShownAtScale(layer, pass.scale)) return;
            DrawLayer(index, layer, LayerPhase::Selection, pass);
            pass.CheckContinue();
        });
        DrawBookmarksOnDisplay(pass);
    }
    if (pass.go) FireAfterDraw(pass.display, ViewPhase::GeoSelection);
}

void Map::DrawBookmarksOnDisplay(DrawPass& pass) {
    for (int32_t index = 0; index < bookmarks_.Count() && pass.go; ++index) {
        // Bookmarks that cannot draw are passed over, but the check for a stop still runs.
        if (const auto drawable = bookmarks_[index].As<IDrawableBookmark>()) drawable->Draw(pass.display);
        pass.CheckContinue();
    }
}

void Map::DrawClipBorder(IDisplay* display) {
    if (clip_.border && clip_.geometry) clip_.border->Draw(display, clip_.geometry);
}

}  // namespace oxar::carto

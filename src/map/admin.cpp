/// What the map's frame, its surrounds and its own helpers tell it and ask of it.

#include "map/map.h"
#include "oxar/suite/symbols.h"
#include "platform/quire/map_queries.h"

namespace oxar::carto {
namespace {

/// A background fills the map exactly: the frame around it draws the outline and keeps the gap.
void StripFrameDecoration(IBackground* background) {
    if (const auto symbolic = As<ISymbolBackground>(background)) {
        if (const auto fill = Get(symbolic, &ISymbolBackground::GetFillSymbol)) {
            fill->SetOutline(nullptr);
            symbolic->SetFillSymbol(fill);
        }
    }
    if (const auto offsets = As<IFrameOffsets>(background)) {
        offsets->SetGap(0);
        offsets->SetHorizontalOffset(0);
        offsets->SetVerticalOffset(0);
    }
}

}  // namespace

HRESULT Map::SetBackground(IBackground* background) {
    frame_.background = CloneOf(background);
    StripFrameDecoration(frame_.background);
    return S_OK;
}

HRESULT Map::GetBackground(IBackground** background) {
    return CloneOf(frame_.background).CopyTo(background);
}

HRESULT Map::SetAdminGeometry(IGeometry* geometry) {
    frame_.admin_geometry = CloneOf(geometry);
    if (frame_.admin_geometry) frame_.admin_geometry->SetSpatialReference(reference_.current);
    return S_OK;
}

HRESULT Map::FireForegroundNotice(OLE_HANDLE device_context) {
    const auto screen = display_.screen;
    if (!screen) return E_FAIL;
    screen->StartDrawing(device_context, kNoCache);
    FireEvent(this, &IActiveViewEvents::OnAfterDraw, screen, ViewPhase::Foreground);
    screen->FinishDrawing();
    return S_OK;
}

HRESULT Map::DrawNextGraphicSelection() {
    return Store(output_.draw_next_graphic_selection, true);
}

HRESULT Map::SkipNextForegroundNotice() {
    return Store(output_.skip_next_foreground_notice, true);
}

HRESULT Map::QueryHasGraphicsToDraw(VARIANT_BOOL* has_graphics) {
    return CopyOut(HasGraphicsToDraw(), has_graphics);
}

HRESULT Map::GetProjectedFullExtentOverride(IEnvelope** extent) {
    OXAR_CLEAR_OUT(extent);
    const auto copy = CloneOf(extents_.full_override);
    ChangeSpatialReference(copy, Get(copy, &IGeometry::GetSpatialReference), reference_.current);
    return copy.CopyTo(extent);
}

HRESULT Map::GetLastDrawSeconds(double* seconds) {
    return CopyOut(draw_.last_draw_seconds, seconds);
}

HRESULT Map::GetOverlayCount(int32_t* count) {
    return CopyOut(static_cast<int32_t>(overlays_.list.size()), count);
}

HRESULT Map::GetMapSwitch(VARIANT_BOOL* on) {
    return CopyOut(document_.map_switch, on);
}

HRESULT Map::SetMapSwitch(VARIANT_BOOL on) {
    return Store(document_.map_switch, on);
}

HRESULT Map::GetExtentRecordingSuppressed(VARIANT_BOOL* suppressed) {
    return CopyOut(extents_.recording_suppressed, suppressed);
}

HRESULT Map::SetExtentRecordingSuppressed(VARIANT_BOOL suppressed) {
    return Store(extents_.recording_suppressed, suppressed);
}

HRESULT Map::GetOutputTransformationSwitch(VARIANT_BOOL* on) {
    return CopyOut(output_.transformation_switch, on);
}

HRESULT Map::SetOutputTransformationSwitch(VARIANT_BOOL on) {
    return Store(output_.transformation_switch, on);
}

HRESULT Map::GetOutputSelections(VARIANT_BOOL* drawn) {
    return CopyOut(output_.draws_selections, drawn);
}

HRESULT Map::SetOutputSelections(VARIANT_BOOL drawn) {
    return Store(output_.draws_selections, drawn);
}

HRESULT Map::GetHideCredits(VARIANT_BOOL* hidden) {
    return CopyOut(overlays_.hide_credits, hidden);
}

HRESULT Map::SetHideCredits(VARIANT_BOOL hidden) {
    return Store(overlays_.hide_credits, hidden);
}

HRESULT Map::GetOverlaysSuppressed(VARIANT_BOOL* suppressed) {
    return CopyOut(overlays_.suppressed, suppressed);
}

HRESULT Map::SetOverlaysSuppressed(VARIANT_BOOL suppressed) {
    return Store(overlays_.suppressed, suppressed);
}

HRESULT Map::GetCreditsTextSwitch(VARIANT_BOOL* on) {
    return CopyOut(overlays_.credits_text_switch, on);
}

HRESULT Map::SetCreditsTextSwitch(VARIANT_BOOL on) {
    return Store(overlays_.credits_text_switch, on);
}

HRESULT Map::GetCreditsBlankSwitch(VARIANT_BOOL* on) {
    return CopyOut(overlays_.credits_blank_switch, on);
}

HRESULT Map::SetCreditsBlankSwitch(VARIANT_BOOL on) {
    return Store(overlays_.credits_blank_switch, on);
}

}  // namespace oxar::carto

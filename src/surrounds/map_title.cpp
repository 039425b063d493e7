/*
 * Draws the surround's name as text straight into the device context, without building any
 * elements, and stores nothing beyond what the base class stores.
 */
#include "surrounds/map_title.h"

#include "platform/os/gdi.h"
#include "resources/texts.h"

namespace oxar::carto {

MapTitle::MapTitle(IUnknown* outer) : MapSurround(outer) {
    name_ = LoadText(TextId::MapTitle);
}

void MapTitle::GetInitialSize(double& width, double& height) {
    constexpr double kWidthPerHeight = 0.75;
    height = kPointsPerInch;
    // The width is an estimate from the character count, not a measurement: a name of 8 characters
    // gets a box 6 times as wide as it is high.
    width = static_cast<double>(name_.size()) * height * kWidthPerHeight;
}

HRESULT MapTitle::Draw(IDisplay* display, ITrackCancel*, IEnvelope* bounds) {
    if (!display || !bounds) return E_INVALIDARG;
    return Guarded([&] {
        FireBeforeDraw(display);
        RECT rect = DeviceRectOf(display, bounds);
        const auto dc = FromOleHandle<HDC>(Get(display, &IDisplay::GetDeviceContext));
        DrawTextW(dc, name_.c_str(), static_cast<int>(name_.size()), &rect, DT_CENTER);
        FireAfterDraw(display);
        return S_OK;
    });
}

HRESULT MapTitle::Load(IStream* stream) {
    StreamReader in(stream);
    ReadAnyVersion(in);
    // Nothing follows the base's part, which matches what Save writes.
    ReadSurroundPart(in);
    return in.Result();
}

HRESULT MapTitle::Save(IStream* stream, BOOL clear_dirty) {
    StreamWriter out(stream, clear_dirty);
    WriteSurroundVersion(out, {1});
    WriteSurroundPart(out);
    return out.Result();
}

}  // namespace oxar::carto

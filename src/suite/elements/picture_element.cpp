/*
 * Draws a picture stretched to the element's extent, with the frame around it. Paint hands the
 * rendering to the frame as its content, so the picture lands between background and border.
 */
#include "suite/elements/picture_element.h"

#include <cmath>

#include "platform/os/handles.h"

namespace oxar::suite {

HRESULT PictureElement::Paint(IDisplay* display, ITrackCancel*) {
    if (Extent().IsEmpty()) return S_OK;
    return state_.frame.DrawAround(display, Geometry(), [&] { return RenderPicture(display); });
}

HRESULT PictureElement::RenderPicture(IDisplay* display) {
    constexpr double kFarthest = 1e9;  // What a device coordinate can hold.
    IPicture* const picture = state_.picture;
    const Viewport view = ViewportOf(display);
    const WKSEnvelope target = view.ToDevice(Extent());
    // Success, not failure, so that the border is still drawn when there is no picture or it is
    // out of view.
    if (!picture || !target.Intersects(view.Frame())) return S_OK;
    // Checked before rounding to LONG. Even the widest box allowed, 2e9, still fits in 32 bits.
    if (!WKSEnvelope{-kFarthest, -kFarthest, kFarthest, kFarthest}.Contains(target)) return S_OK;
    const OLE_HANDLE dc = Get(display, &IDisplay::GetDeviceContext);
    if (!dc) return E_UNEXPECTED;

    const auto pixels = [](double value) { return static_cast<LONG>(std::lround(value)); };
    const RECT area{pixels(target.XMin), pixels(target.YMin), pixels(target.XMax), pixels(target.YMax)};
    // A box from 10.2 to 10.4 rounds to 10 on both sides and leaves no pixels to fill.
    if (area.left == area.right || area.top == area.bottom) return S_OK;
    const LONG height = Get(picture, &IPicture::GetHeight);
    // The picture's own coordinates run upwards from the bottom, so the source starts at its full
    // height and goes down by a negative height. This keeps the picture upright.
    return picture->Render(FromOleHandle<HDC>(dc), area.left, area.top, area.right - area.left, area.bottom - area.top,
                           0, height, Get(picture, &IPicture::GetWidth), -height, nullptr);
}

}  // namespace oxar::suite

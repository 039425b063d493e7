/// Plain fills on a device context.
#pragma once

#include "platform/os/gdi.h"

namespace oxar {

inline void FillSolidRect(HDC dc, const RECT& rect, COLORREF color) {
    const UniqueBrush brush(CreateSolidBrush(color));
    FillRect(dc, &rect, brush.get());
}

/// Gives a picture its background.
inline void Clear(HDC dc, const RECT& rect, COLORREF color) {
    FillSolidRect(dc, rect, color);
}

}  // namespace oxar

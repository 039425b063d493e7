/// The bodies of a font property.
#pragma once

#include "oxar/com/ole.h"
#include "suite/symbols/looks.h"

namespace oxar::suite {

HRESULT CopyFontOut(const Typeface& typeface, double size, IFontDisp** out);

/// A size that went out with the font and comes back unchanged keeps the digits that a font cannot hold.
HRESULT StoreFont(Typeface& typeface, double& size, IUnknown* font);

}  // namespace oxar::suite

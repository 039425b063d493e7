/// The component's icons and logos, by their resource numbers.
#pragma once

#include "platform/os/gdi.h"

namespace oxar::carto {

enum class ImageId : uint32_t {
    // The surrounds' icons, which are opaque.
    AlternatingScaleBar = 5400,
    DoubleAlternatingScaleBar = 5401,
    HollowScaleBar = 5402,
    Magnifier = 5403,
    Legend = 5404,
    ScaleLine = 5406,
    SingleDivisionScaleBar = 5407,
    SteppedScaleLine = 5408,
    // The overlays' logos, which are partly transparent.
    ProviderLogo = 45605,
    CreditsNormal = 45607,
    CreditsHot = 45608,
    CreditsPressed = 45609,
};

/// A new 32-bit DIB section with the top row first; null for an unknown number. As in a PNG file, the colours are not
/// yet multiplied by their alpha.
UniqueBitmap LoadImageBitmap(ImageId id);

}  // namespace oxar::carto

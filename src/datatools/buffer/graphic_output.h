/// Buffers as graphic elements, and their colours.
#pragma once

#include <span>

#include "datatools/buffer/buffer_run.h"
#include "oxar/suite/symbols.h"

namespace oxar::carto {

/// Greens for graphics, browns for a feature class; null when the ramp cannot be made.
ComPtr<IColorRamp> MakeDefaultColorRamp(bool for_graphics);

/// A colour for each ring, or fewer when the ramp gives out. A single ring needs no ramp.
std::vector<OLE_COLOR> FillRingColors(size_t ring_count, IColorRamp* ramp);

/// Rings beyond the table get variations of its colours, and without a table random ones.
OLE_COLOR BufferRingColor(std::span<const OLE_COLOR> table, size_t ring);

/// A single ring goes into `target` itself, several into one member each for as long as there are members.
HRESULT StoreBufferGraphics(const BufferRun& run, ILayer* target, std::span<const OLE_COLOR> colors);

}  // namespace oxar::carto

/// A picture of a map with surrounds.
#pragma once

#include <vector>

#include "host/sheet_layout.h"
#include "oxar/carto/map.h"
#include "oxar/com/com_ptr.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/output.h"

namespace oxar::host {

/// The styles that --scale-bar takes.
std::vector<std::string> ScaleBarStyles();

class Sheet {
public:
    Sheet(SIZE pixels, int dpi, SurroundOptions options);

    /// The size that the map's window must have, for the surrounds to tell its true scale.
    SIZE MapPixels() const;

    /// The pixels at the map's edge that its frame covers, its line's blur among them.
    int FramePixels() const;

    /// Draws the map and its surrounds. A failure or a cancel leaves no file.
    HRESULT Export(IMap* map, IExporter* exporter, ITrackCancel* tracker) const;

private:
    class Painter;

    RECT ToPixels(const WKSEnvelope& box) const;

    SIZE pixels_;
    int dpi_;
    SurroundOptions options_;
    SheetLayout layout_;
};

}  // namespace oxar::host

/// What the steps of a drawing hand to each other.
#pragma once

#include <functional>

#include "mapview/output_parts.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/layers.h"

namespace oxar::carto {

/// One pass over the map: where it draws, at which scale, and whether it may go on.
struct DrawPass {
    IDisplay* display = nullptr;
    OLE_HANDLE dc = 0;
    ITrackCancel* tracker = nullptr;
    double scale = 0;
    VARIANT_BOOL go = VARIANT_TRUE;

    /// Asks the tracker, which may dispatch messages meanwhile. A pass that was stopped stays stopped.
    void CheckContinue() {
        if (IsCancelled(tracker)) go = VARIANT_FALSE;
    }
};

/// What an output is to draw, and where.
struct OutputRequest {
    ViewPhase phases = ViewPhase::All;
    ILayer* layer = nullptr;  ///< Limits the geography to its top-level layer.
    IDisplay* display = nullptr;
    OLE_HANDLE dc = 0;
    ITrackCancel* tracker = nullptr;
};

using LayerVisitor = std::function<void(int32_t index, ILayer* layer)>;

/// Thrown to end a drawing under the layer failure switch. The drawing's entry point catches it.
struct DrawFailure {};

/// Gives a display a clip geometry at the end of the scope. Without a display it does nothing.
class [[nodiscard]] SavedClip {
public:
    SavedClip() = default;
    SavedClip(IDisplay* display, ComPtr<IGeometry> clip) : display_(display), clip_(std::move(clip)) {}
    SavedClip(const SavedClip&) = delete;
    SavedClip& operator=(const SavedClip&) = delete;
    ~SavedClip() {
        if (display_) display_->SetClipGeometry(clip_);
    }

private:
    IDisplay* display_ = nullptr;
    ComPtr<IGeometry> clip_;
};

}  // namespace oxar::carto

/*
 * Passes drawing on to a real layer, counting the geography phase and letting a test step in
 * first.
 */
#include "support/watched_layer.h"

namespace oxar::test {

HRESULT WatchedLayer::Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) {
    if (phase == LayerPhase::Geography) {
        ++draws;
        // Anything but S_OK, even S_FALSE, skips the real drawing.
        if (const HRESULT before = before_drawing ? before_drawing(display, tracker) : S_OK; before != S_OK)
            return before;
    }
    return real_->Draw(phase, display, tracker);
}

HRESULT WatchedLayer::Notice(int32_t change) {
    open_notices += change;
    if (on_notice) on_notice();
    return S_OK;
}

}  // namespace oxar::test

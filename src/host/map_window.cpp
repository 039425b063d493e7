/*
 * Gives a map's view a window of the wanted pixel size to be active in, without showing it: the
 * style lacks WS_VISIBLE.
 */
#include "host/map_window.h"

#include "host/failure.h"
#include "oxar/carto/map.h"
#include "oxar/com/properties.h"
#include "oxar/suite/display.h"

namespace oxar::host {

MapWindow::MapWindow(IMap* map, SIZE pixels, double dpi)
    : view_(As<IActiveView>(map)),
      window_(CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, pixels.cx, pixels.cy, nullptr, nullptr, nullptr,
                              nullptr)) {
    Check(view_->ActivateView(ToOleHandle(window_.get())), "--size");
    TransformationOf(map)->SetResolution(dpi);
}

MapWindow::~MapWindow() {
    // Runs before the members are destroyed, so the view lets go while `window_` still exists.
    view_->DeactivateView();
}

ComPtr<IDisplayTransformation> TransformationOf(IMap* map) {
    return Get(Get(As<IActiveView>(map), &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation);
}

}  // namespace oxar::host

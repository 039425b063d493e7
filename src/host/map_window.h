#pragma once

#include "oxar/carto/active_view.h"
#include "oxar/com/com_ptr.h"
#include "oxar/suite/transformation.h"
#include "platform/os/windows.h"

namespace oxar::host {

/// Keeps a map active in an unseen window, so that its scale and extent are those of the picture to be made.
class MapWindow {
public:
    MapWindow(IMap* map, SIZE pixels, double dpi);
    MapWindow(const MapWindow&) = delete;
    MapWindow& operator=(const MapWindow&) = delete;
    ~MapWindow();

private:
    ComPtr<IActiveView> view_;
    UniqueWindow window_;
};

ComPtr<IDisplayTransformation> TransformationOf(IMap* map);

}  // namespace oxar::host

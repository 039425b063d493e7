// Comments in a device's output that tell where a layer begins and ends.
#pragma once

#include <string_view>

#include "oxar/suite/layers.h"

namespace oxar {

/// The comments are UTF-8: "BeginLayer " with the name, and "EndLayer". They nest.
class GdiCommentHelper {
public:
    static void BeginLayer(OLE_HANDLE dc, std::u16string_view name);
    static void BeginLayer(IDisplay* display, std::u16string_view name);
    static void BeginLayer(IDisplay* display, ILayer* layer, ViewPhase phase = ViewPhase::Geography);

    static void EndLayer(OLE_HANDLE dc);
    static void EndLayer(IDisplay* display);
};

}  // namespace oxar

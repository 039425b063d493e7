/*
 * Subscribes an event sink to the transformation of a map's screen display and ends that
 * subscription. The stored transformation doubles as the record of what is subscribed, so Connect
 * sets it and Disconnect clears it.
 */
#include "surrounds/followed_transformation.h"

#include "oxar/carto/active_view.h"
#include "oxar/carto/map.h"
#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"
#include "oxar/suite/display.h"

namespace oxar::carto {

ComPtr<IDisplayTransformation> ScreenTransformationOf(IMap* map) {
    return Get(Get(As<IActiveView>(map), &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation);
}

void FollowedTransformation::Connect(IMap* map, ITransformEvents* sink) {
    Disconnect();
    transformation_ = ScreenTransformationOf(map);
    if (!transformation_) return;
    // Disconnect keeps the helper, so following another map reuses it.
    if (!connector_) connector_ = Create<IConnectionHelper>(CLSID_TransformEventsHelper);
    if (connector_) connector_->AdviseSource(sink, ITransformEvents::kIid, transformation_);
}

void FollowedTransformation::Disconnect() {
    if (transformation_ && connector_) connector_->UnadviseSource(transformation_);
    transformation_.Reset();
}

}  // namespace oxar::carto

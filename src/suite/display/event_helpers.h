/// The connectors for the events of displays and transformations.
#pragma once

#include "framework/connection_helper.h"
#include "oxar/suite/display.h"

namespace oxar::suite {

// Takes display events as a listener does and hands each on through ForwardEvent with its
// arguments unchanged. Every override has to name its own event: DrawingStarted and
// DrawingFinished have the same signature, so a mix-up would compile and send the wrong one.
class DisplayEventsHelper final : public ConnectionHelper<IDisplayEvents> {
public:
    OXAR_CLASS(DisplayEventsHelper, CLSID_DisplayEventsHelper);
    using ConnectionHelper::ConnectionHelper;

    // What ForwardEvent returns goes back to the sender as the result of the event.
    HRESULT DrawingStarted(IDisplay* display) override {
        return ForwardEvent(&IDisplayEvents::DrawingStarted, display);
    }
    HRESULT DrawingFinished(IDisplay* display) override {
        return ForwardEvent(&IDisplayEvents::DrawingFinished, display);
    }
    // The area and the cache id are passed on unexamined, so a listener has to deal with whatever
    // the sender gave.
    HRESULT Invalidated(IDisplay* display, IGeometry* area, VARIANT_BOOL erase, CacheId id) override {
        return ForwardEvent(&IDisplayEvents::Invalidated, display, area, erase, id);
    }
    HRESULT Scrolled(IDisplay* display, int32_t dx, int32_t dy) override {
        return ForwardEvent(&IDisplayEvents::Scrolled, display, dx, dy);
    }
};

// Does the same for transformation events. Four of them take only the sender and the other two
// share a signature as well, so the compiler cannot catch a wrong member pointer here either.
class TransformEventsHelper final : public ConnectionHelper<ITransformEvents> {
public:
    OXAR_CLASS(TransformEventsHelper, CLSID_TransformEventsHelper);
    using ConnectionHelper::ConnectionHelper;

    HRESULT BoundsChanged(IDisplayTransformation* sender) override {
        return ForwardEvent(&ITransformEvents::BoundsChanged, sender);
    }
    HRESULT VisibleBoundsChanged(IDisplayTransformation* sender, VARIANT_BOOL size_changed) override {
        return ForwardEvent(&ITransformEvents::VisibleBoundsChanged, sender, size_changed);
    }
    HRESULT DeviceFrameChanged(IDisplayTransformation* sender, VARIANT_BOOL size_changed) override {
        return ForwardEvent(&ITransformEvents::DeviceFrameChanged, sender, size_changed);
    }
    HRESULT ResolutionChanged(IDisplayTransformation* sender) override {
        return ForwardEvent(&ITransformEvents::ResolutionChanged, sender);
    }
    HRESULT RotationChanged(IDisplayTransformation* sender) override {
        return ForwardEvent(&ITransformEvents::RotationChanged, sender);
    }
    HRESULT UnitsChanged(IDisplayTransformation* sender) override {
        return ForwardEvent(&ITransformEvents::UnitsChanged, sender);
    }
};

}  // namespace oxar::suite

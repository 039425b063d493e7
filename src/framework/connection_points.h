/// The source's side of events.
#pragma once

#include "framework/base_array.h"
#include "framework/unknown.h"
#include "oxar/com/connection_points.h"

namespace oxar {

class ConnectionPoint;

/// An event source's outgoing interfaces. A source derives from it, or aggregates one.
class ConnectionPointContainer : public Implements<Unknown, IConnectionPointContainer> {
public:
    OXAR_CLASS_NAME(ConnectionPointContainer);

    explicit ConnectionPointContainer(IUnknown* outer = nullptr);
    ~ConnectionPointContainer() override;

    /// Called once for each outgoing interface, when the source is built.
    void AddConnectionPoint(REFIID events);

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

private:
    BaseArray<ComPtr<ConnectionPoint>> points_;
};

/// The sinks that `source` has for an outgoing interface; null when there are none.
ComPtr<IEnumConnections> EnumerateSinks(IConnectionPointContainer* source, REFIID events);

/// Calls `notify(sink)` for each sink, in the order of advising. Sinks may advise, unadvise and fire again
/// meanwhile; one that throws does not keep the event from the others.
template <class Events, class Notify>
void ForEachSink(IConnectionPointContainer* source, Notify notify) {
    const auto sinks = EnumerateSinks(source, Events::kIid);
    if (!sinks) return;
    const ComPtr<IConnectionPointContainer> keep_alive = source;
    for (CONNECTDATA connection{}; sinks->Next(1, &connection, nullptr) == S_OK;) {
        const auto sink = ComPtr<Events>::Adopt(static_cast<Events*>(connection.pUnk));
        try {
            notify(sink.Get());
        } catch (...) {
            ResetFloatingPoint();
        }
    }
}

/// Fires one event: `FireEvent(this, &ISelectionEvents::SelectionChanged)`. The sinks' results are ignored.
template <class Events, class... Parameters, class... Args>
void FireEvent(IConnectionPointContainer* source, HRESULT (Events::*event)(Parameters...), const Args&... args) {
    ForEachSink<Events>(source, [&](Events* sink) { (sink->*event)(args...); });
}

}  // namespace oxar

/*
 * Connects an event source to a target through a forwarding object. AdviseSource registers the
 * forwarder's own event interface with the source and remembers the target, to which ForwardEvent
 * passes events on; UnadviseSource undoes both. One connection exists at a time, and a non-null
 * target_ marks it.
 */
#include "framework/connection_helper.h"

namespace oxar {

HRESULT ConnectionHelperBase::AdviseSource(IUnknown* target, REFIID events, IUnknown* source) {
    if (!target || !source) return E_POINTER;
    const auto container = As<IConnectionPointContainer>(source);
    if (target_ || !container) return E_UNEXPECTED;
    ComPtr<IConnectionPoint> point;
    OXAR_RETURN_IF_FAILED(container->FindConnectionPoint(events, point.Put()));

    // The source of any other interface would call past the end of this object's table.
    if (events != OwnEvents()) return E_NOINTERFACE;
    // Must precede Advise: a connection point queries its sink for the event interface, and
    // InternalQueryInterface withholds that interface until this flag is set.
    offers_events_ = true;
    ComPtr<IUnknown> target_events;
    if (FAILED(target->QueryInterface(events, target_events.PutVoid()))) return E_NOINTERFACE;

    OXAR_RETURN_IF_FAILED(point->Advise(GetEventInterface(), &cookie_));
    // Stored only after Advise has succeeded, so a failed attempt leaves the helper unconnected
    // and free to try again.
    target_ = target_events;
    source_ = source;
    return S_OK;
}

HRESULT ConnectionHelperBase::UnadviseSource(IUnknown* source) {
    if (!source) return E_POINTER;
    if (!target_) return E_UNEXPECTED;
    if (!SameObject(source, source_)) return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    OXAR_RETURN_IF_FAILED(source->QueryInterface(IConnectionPointContainer::kIid, container.PutVoid()));
    ComPtr<IConnectionPoint> point;
    OXAR_RETURN_IF_FAILED(container->FindConnectionPoint(OwnEvents(), point.Put()));

    // The point's reference may be the last one.
    const ComPtr<IUnknown> keep_alive = AsUnknown();
    point->Unadvise(std::exchange(cookie_, 0));
    target_ = source_ = nullptr;
    return S_OK;
}

HRESULT ConnectionHelperBase::GetTarget(IUnknown** target) {
    return As<IUnknown>(target_).CopyTo(target);
}

}  // namespace oxar

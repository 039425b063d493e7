/// A surround's identity, its binding to a map and its events.

#include "surrounds/map_surround.h"

namespace oxar::carto {

MapSurround::MapSurround(IUnknown* outer) : Implements(outer) {
    // The container gets the surround as its outer object, so both share one identity. `source` is
    // a plain view of it, while `container` adopts the first reference and keeps it alive.
    events_.source = new ConnectionPointContainer(AsUnknown());
    events_.container = ComPtr<IUnknown>::Adopt(events_.source->AsInnerUnknown());
    events_.source->AddConnectionPoint(IMapSurroundEvents::kIid);
}

MapSurround::~MapSurround() = default;

HRESULT MapSurround::InternalQueryInterface(REFIID iid, void** object) {
    // Answered from the inner object, which is where event clients connect.
    if (iid == IConnectionPointContainer::kIid) return events_.source->InternalQueryInterface(iid, object);
    return Implements::InternalQueryInterface(iid, object);
}

HRESULT MapSurround::SetName(BSTR name) {
    Store(name_, name);
    FireSurroundChanged();
    return S_OK;
}

HRESULT MapSurround::SetOption(VARIANT_BOOL on) {
    SetOptionValue(on);
    // Forced, so that it goes out even while events are suppressed or delayed.
    FireSurroundChanged(/*force=*/true, ChangeReason::Option);
    return S_OK;
}

HRESULT MapSurround::GetOptionText(BSTR* caption) {
    OXAR_CLEAR_OUT(caption);
    *caption = GetOptionCaption().Detach();
    return S_OK;
}

HRESULT MapSurround::SetMapAndReconnect(IMap* map) {
    // Has to come before the new map is stored, while `map_` still names the one to disconnect
    // from.
    DisconnectFromMap();
    map_ = map;
    ConnectToMap();
    return S_OK;
}

HRESULT MapSurround::ChangeMap(IMap* map) {
    // The same map again neither reconnects nor marks anything dirty.
    if (SameObject(map, BoundMap())) return S_OK;
    SetMapAndReconnect(map);
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT MapSurround::DetachReferences(IObjectArray** references) {
    OXAR_CLEAR_OUT(references);
    ComPtr<IObjectArray> array;
    OXAR_RETURN_IF_FAILED(Create(CLSID_ObjectArray, array));
    // The map goes in first, at index 0, where `ReattachReferences` looks for it; derived classes
    // add theirs after it. The array also holds the map once the surround has let go.
    OXAR_RETURN_IF_FAILED(array->Add(As<IUnknown>(BoundMap())));
    SetMapAndReconnect(nullptr);
    OnReferencesDetached(array);
    return array.CopyTo(references);
}

HRESULT MapSurround::ReattachReferences(IObjectArray* references) {
    if (!references) return E_INVALIDARG;
    SetMapAndReconnect(Get(references, &IObjectArray::GetItem, 0).As<IMap>());
    OnReferencesReattached(references);
    return S_OK;
}

void MapSurround::SetDirtyAndNotify(bool force, ChangeReason reason) {
    Invalidate();
    FireSurroundChanged(force, reason);
}

void MapSurround::FireSurroundChanged(bool force, ChangeReason reason) {
    // Force overrides suppression and delay, but not an update in progress.
    if (updating_ || (events_.suppress && !force)) return;
    if (events_.delay && !force) {
        events_.pending.changed = true;
        // Held changes merge into one, with the first reason other than `Contents`: Contents,
        // Option, Contents is delivered as Option.
        if (events_.pending.reason == ChangeReason::Contents) events_.pending.reason = reason;
        return;
    }
    // A listener may release the last outside reference during delivery.
    const ComPtr<IUnknown> keep_alive = AsUnknown();
    // The reason holds for the length of the delivery, which is when listeners can ask for it
    // through `GetChangeReason`; the previous value then returns, also after nested deliveries.
    const ScopedValue delivering(events_.reason, reason);
    DeliverSurroundChanged();
}

void MapSurround::DeliverSurroundChanged() {
    FireEvent(events_.source, &IMapSurroundEvents::OnSurroundChanged);
}

HRESULT MapSurround::GetChangeReason(uint32_t* reason) {
    return CopyOut(static_cast<uint32_t>(events_.reason), reason);
}

void MapSurround::FireBeforeDraw(IDisplay* display) {
    if (events_.suppress) return;
    if (events_.delay) {
        // Several held draws become one event, with the display of the latest.
        events_.pending.before_draw = true;
        events_.pending.display = display;
    } else {
        FireEvent(events_.source, &IMapSurroundEvents::OnBeforeDraw, display);
    }
}

void MapSurround::FireAfterDraw(IDisplay* display) {
    if (events_.suppress) return;
    if (events_.delay) {
        events_.pending.after_draw = true;
        events_.pending.display = display;
    } else {
        FireEvent(events_.source, &IMapSurroundEvents::OnAfterDraw, display);
    }
}

HRESULT MapSurround::DelayEvents(VARIANT_BOOL delay) {
    // Set before the replay below, or the held events would just be put off again.
    events_.delay = delay;
    if (delay) return S_OK;

    // Emptied before anything fires, so a listener that delays events anew starts from a clean
    // slate and nothing is delivered twice. The replay runs in a fixed order: change, before draw,
    // after draw.
    const PendingEvents pending = std::exchange(events_.pending, {});
    if (pending.changed) FireSurroundChanged(/*force=*/false, pending.reason);
    if (pending.before_draw) FireBeforeDraw(pending.display);
    if (pending.after_draw) FireAfterDraw(pending.display);
    return S_OK;
}

}  // namespace oxar::carto

/// The queue that the map's document events pass through. Every event is queued first, so that a sink can read
/// what it is being told about. It is delivered at once, or with the others when the delay ends.

#include "map/data_sources.h"
#include "map/map.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/page_layout.h"

namespace oxar::carto {
namespace {

// Relies on the order of the enumeration: a new contents event must be placed between these two
// ids to be counted.
bool IsContentsEvent(MapEventId id) {
    return id >= MapEventId::ContentsChanged && id <= MapEventId::LastContentsEvent;
}

// Depends on the enumeration's order in the same way. An id outside both ranges leads to no
// summary event in a flush.
bool IsSelectionEvent(MapEventId id) {
    return id >= MapEventId::SelectionChanged && id <= MapEventId::LastSelectionEvent;
}

// Only layers and tables that come, go or move have an event of their own. The other ids are
// covered by the summary events at the end of the flush.
void DeliverItemEvent(IConnectionPointContainer* map, const QueuedEvent& event) {
    const Variant item(event.argument.Get());
    switch (event.id) {
        case MapEventId::LayerAdded:
        case MapEventId::TableAdded: return FireEvent(map, &IActiveViewEvents::OnItemAdded, item);
        case MapEventId::LayerDeleted:
        case MapEventId::TableRemoved: return FireEvent(map, &IActiveViewEvents::OnItemDeleted, item);
        // A queued entry holds no position, so a delayed move is reported without one.
        case MapEventId::LayerMoved: return FireEvent(map, &IActiveViewEvents::OnItemReordered, item, kNoEventIndex);
        default: return;
    }
}

}  // namespace

// Starting a delay only sets the flag. Ending one delivers first and clears the flag afterwards. A
// call from a sink during the flush changes nothing and still returns S_OK.
HRESULT Map::FlushQueuedEvents(VARIANT_BOOL delay) {
    if (delay == events_.delay || events_.flushing) return S_OK;
    if (!delay) DeliverQueuedEvents();
    return Store(events_.delay, delay);
}

// Item events go out one by one in queue order, while selection and contents changes are summed up
// into at most one event each. A queue of LayerAdded and two SelectionChanged gives one
// OnItemAdded and one OnSelectionChanged.
void Map::DeliverQueuedEvents() {
    const ScopedValue flushing(events_.flushing, true);
    bool contents_changed = false;
    bool selection_changed = false;
    events_.more_pending = true;

    // The delay is still on, so what the sinks raise joins the queue and is delivered by this loop.
    for (int32_t index = 0; index < events_.queue.Count(); ++index) {
        // At the last entry nothing more is pending, unless an earlier entry was a selection
        // event, whose summary is still to come.
        if (index == events_.queue.Count() - 1 && !selection_changed) events_.more_pending = false;
        // A copy, not a reference: a sink may add to the queue, and growth can move its entries.
        const QueuedEvent event = events_.queue[index];
        contents_changed |= IsContentsEvent(event.id);
        selection_changed |= IsSelectionEvent(event.id);
        DeliverItemEvent(this, event);
    }
    if (selection_changed || contents_changed) events_.more_pending = false;
    if (selection_changed) FireEvent(this, &IActiveViewEvents::OnSelectionChanged);
    if (contents_changed) FireEvent(this, &IActiveViewEvents::OnContentsChanged);
    // Comes last, so that the sinks of the summary events can still read the queue.
    ClearMapEventQueue();
}

void Map::QueueMapEvent(MapEventId id, IUnknown* argument) {
    events_.queue.Add({id, argument});
}

void Map::ClearMapEventQueue() {
    events_.queue.ReleaseAndClear();
}

// During a delay the event just stays queued. Otherwise it is fired while its entry can still be
// read, and then the queue is emptied.
template <class Event, class... Args>
void Map::DeliverUnlessDelayed(Event event, const Args&... args) {
    if (events_.delay) return;
    FireEvent(this, event, args...);
    ClearMapEventQueue();
}

HRESULT Map::FireMapEvent(MapEventId id, VARIANT argument) {
    if (display_.view_active) {
        OrderLayerCaches();
        MarkDirtyLayerCaches();
        NotifyBlender();
    }
    time_.contents_changed = true;
    // Only an argument of type VT_UNKNOWN is kept; any other type is queued with a null argument.
    QueueMapEvent(id, argument.vt == VT_UNKNOWN ? argument.punkVal : nullptr);

    if (id == MapEventId::PageChanged && display_.page_index) {
        display_.page_index->MapChanged(VARIANT_FALSE);
        PassPageToLayers(display_.page_index);
    } else if (id == MapEventId::ContentsChanged || id == MapEventId::LayerVisibilityChanged) {
        BuildMapOverlayTexts(/*force=*/false);
    }
    // The change may be that a layer has found other data.
    for (ILayer* layer : CollectMatchingLayers(IDataLayer::kIid)) RegisterLayerWorkspaces(layer);
    // Runs after the registration above, so newly found workspaces are already connected when the
    // unused ones are dropped.
    PruneWorkspaceConnections(/*keep_used=*/true);

    // Without a delay, OnContentsChanged is fired whatever the id; the id's range matters only in
    // a flush.
    DeliverUnlessDelayed(&IActiveViewEvents::OnContentsChanged);
    return S_OK;
}

void Map::FireItemAddedEvent(MapEventId id, IUnknown* argument) {
    if (events_.suppressed) return;
    time_.contents_changed = true;
    QueueMapEvent(id, argument);
    DeliverUnlessDelayed(&IActiveViewEvents::OnItemAdded, Variant(argument));
}

// Unlike the item events, this ignores events_.suppressed and does not mark the time data as out
// of date.
void Map::FireSelectionEvent(MapEventId id, IUnknown* argument) {
    QueueMapEvent(id, argument);
    DeliverUnlessDelayed(&IActiveViewEvents::OnSelectionChanged);
}

void Map::QueueAndFlushMapEvent(MapEventId id, IUnknown* argument) {
    // Set before the test for suppression, so a silent deletion still makes has_data be worked out
    // again.
    time_.contents_changed = true;
    if (events_.suppressed) return;
    // Must be a named local: its scope has to span both queue calls, so that the deletion and the
    // selection change belong to one batch.
    const EventBatch batch(*this);
    QueueMapEvent(id, argument);
    // A departing layer takes its selected features with it.
    if (Supports<IFeatureSelection>(argument)) QueueMapEvent(MapEventId::FeatureSelectionChanged, argument);
}

HRESULT Map::NotifyItemAdded(IUnknown* item) {
    NotifyBlender();
    BuildMapOverlayTexts(/*force=*/false);
    FireItemAddedEvent(MapEventId::LayerAdded, item);
    return S_OK;
}

HRESULT Map::NotifyItemDeleted(IUnknown* item) {
    NotifyBlender();
    BuildMapOverlayTexts(/*force=*/false);
    QueueAndFlushMapEvent(MapEventId::LayerDeleted, item);
    return S_OK;
}

HRESULT Map::NotifyItemMoved(IUnknown* item, int32_t index) {
    NotifyBlender();
    if (events_.suppressed) return S_OK;
    time_.contents_changed = true;
    QueueMapEvent(MapEventId::LayerMoved, As<IUnknown>(item));
    // The index goes only to sinks told at once; the queued entry does not hold it.
    DeliverUnlessDelayed(&IActiveViewEvents::OnItemReordered, Variant(item), index);
    return S_OK;
}

// The three queue readers are of use during a delay or from within a sink, since the queue is
// emptied after delivery.
HRESULT Map::GetQueuedEventCount(int32_t* count) {
    return CopyOut(events_.queue.Count(), count);
}

HRESULT Map::GetQueuedEventId(int32_t index, MapEventId* id) {
    OXAR_CLEAR_OUT(id);
    if (!events_.queue.HasIndex(index)) return E_INVALIDARG;
    return CopyOut(events_.queue[index].id, id);
}

HRESULT Map::GetQueuedEventArgument(int32_t index, VARIANT* argument) {
    OXAR_CLEAR_OUT(argument);
    if (!events_.queue.HasIndex(index)) return E_INVALIDARG;
    // Detach hands the reference to the caller, who must clear the variant. An entry without an
    // argument leaves the result as it was cleared above.
    if (IUnknown* item = events_.queue[index].argument) *argument = Variant(item).Detach();
    return S_OK;
}

HRESULT Map::AreMoreEventsPending(VARIANT_BOOL* pending) {
    // With a single entry the answer is false whatever the flag says.
    return CopyOut(events_.queue.Count() > 1 && events_.more_pending, pending);
}

}  // namespace oxar::carto

/*
 * Keeps the sinks of an event source, grouped by outgoing interface, and hands them out for
 * firing. A container owns its points and finds one by interface id; the point stores sinks under
 * cookies, and its enumerators walk that same list by position. Enumerators and points share a
 * count of live enumerators: while it is above zero, Unadvise flags records instead of removing
 * them, and the last enumerator to go sweeps them out. The container's own enumerator works on a
 * copied list and needs no such care.
 */
#include "framework/connection_points.h"

namespace oxar {

/// One outgoing interface with its sinks. While it is being enumerated, a sink that leaves is only flagged, so that
/// the enumerations' positions stay true.
class ConnectionPoint final : public Implements<Unknown, IConnectionPoint> {
public:
    OXAR_CLASS_NAME(ConnectionPoint);

    // The container pointer is not counted, since the container owns its points and a counted one
    // would form a cycle. The container's destructor therefore calls ForgetContainer, after which
    // GetConnectionPointContainer returns E_UNEXPECTED.
    ConnectionPoint(IConnectionPointContainer* container, REFIID events) : container_(container), events_(events) {}
    /// A sink's destructor that calls back finds the list empty.
    ~ConnectionPoint() override { records_.ReleaseAndClear(); }

    REFIID Events() const { return events_; }
    void ForgetContainer() { container_ = nullptr; }

    HRESULT GetConnectionInterface(IID* iid) override { return CopyOut(events_, iid); }

    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
        OXAR_CLEAR_OUT(container);
        return container_ ? CopyOut(container_, container) : E_UNEXPECTED;
    }

    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
        OXAR_CLEAR_OUT(cookie);
        if (!sink) return E_POINTER;
        ComPtr<IUnknown> events;
        // The record keeps the pointer that this query returns, not the one passed in. ForEachSink
        // depends on that when it casts pUnk straight to the event interface.
        if (FAILED(sink->QueryInterface(events_, events.PutVoid()))) return CONNECT_E_CANNOTCONNECT;
        if (!records_.Add({events, next_cookie_})) return E_OUTOFMEMORY;
        *cookie = next_cookie_++;
        return S_OK;
    }

    HRESULT Unadvise(DWORD cookie) override {
        if (cookie == 0) return E_INVALIDARG;
        const int32_t index = records_.FindIndex([&](const Record& record) { return record.cookie == cookie; });
        if (index < 0) return CONNECT_E_NOCONNECTION;
        // Purging releases the sink, whose destructor may drop the last outside reference to this
        // point while the loop still uses records_.
        const ComPtr<ConnectionPoint> keep_alive = this;
        records_[index].removed = true;
        PurgeRemovedSinks();
        return S_OK;
    }

    HRESULT EnumConnections(IEnumConnections** connections) override;

private:
    class CEnumConnections_;

    struct Record {
        ComPtr<IUnknown> sink;  ///< Already the outgoing interface.
        DWORD cookie = 0;
        bool removed = false;
    };

    /// A sink's destructor may call back, so the search starts afresh after each removal.
    void PurgeRemovedSinks() {
        // The count is tested again on each turn because a sink released by RemoveAt may start an
        // enumeration that outlives the call; removal then has to wait for that enumerator's
        // destructor.
        while (live_enumerators_ == 0) {
            const int32_t index = records_.FindIndex([](const Record& record) { return record.removed; });
            if (index < 0) return;
            records_.RemoveAt(1, index);
        }
    }

    IConnectionPointContainer* container_;
    IID events_;
    // The first sink gets 100, the next 101. Zero is never a starting value, and Unadvise rejects
    // it as invalid.
    DWORD next_cookie_ = 100;
    BaseArray<Record> records_;
    // Clones count too. Records may be erased only at zero, as erasing one shifts those behind it
    // and an enumerator's position would then skip a sink.
    int32_t live_enumerators_ = 0;
};

/// Walks the live list, so it also reaches sinks that are advised on the way.
class ConnectionPoint::CEnumConnections_ final : public Implements<Unknown, IEnumConnections> {
public:
    OXAR_CLASS_NAME(EnumConnections);

    CEnumConnections_(ConnectionPoint* point, int32_t position) : point_(point), position_(position) {
        ++point_->live_enumerators_;
    }

    // The count drops first, or the purge would see this enumerator and do nothing. point_ is
    // released only after this body, so the point outlives its own purge.
    ~CEnumConnections_() override {
        --point_->live_enumerators_;
        point_->PurgeRemovedSinks();
    }

    // `fetched` may be null only for a count of at most one, where the result alone tells whether
    // a sink came. Flagged records are passed over without being counted: with cookies 100, 101
    // (flagged) and 102, Next(2) delivers 100 and 102, leaves the position at 3 and returns S_OK.
    HRESULT Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) override {
        if (!connections || (!fetched && count > 1)) return E_POINTER;
        ULONG delivered = 0;
        while (delivered < count && point_->records_.HasIndex(position_)) {
            const Record& record = point_->records_[position_++];
            // Copying the ComPtr adds a reference and Detach hands it to the caller, who must
            // release it; ForEachSink does so through Adopt.
            if (!record.removed) connections[delivered++] = {ComPtr(record.sink).Detach(), record.cookie};
        }
        if (fetched) *fetched = delivered;
        return delivered == count ? S_OK : S_FALSE;
    }

    // S_OK means that the position has come to rest on a sink. With three unflagged sinks, Skip(2)
    // from the start lands on the third, while Skip(3) runs to the end and returns S_FALSE.
    HRESULT Skip(ULONG count) override {
        while (count > 0) {
            if (position_ < point_->records_.Count()) ++position_;
            if (!point_->records_.HasIndex(position_)) return S_FALSE;
            if (!point_->records_[position_].removed) --count;
        }
        return S_OK;
    }

    HRESULT Reset() override { return Store(position_, 0); }

    HRESULT Clone(IEnumConnections** copy) override {
        return Guarded([&] { return Make<CEnumConnections_>(point_, position_).CopyTo(copy); });
    }

private:
    ComPtr<ConnectionPoint> point_;
    int32_t position_;
};

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
    OXAR_CLEAR_OUT(connections);
    // EnumerateSinks relies on this failure to give null for an interface without sinks, which
    // lets ForEachSink return at once.
    if (records_.IsEmpty()) return OLE_E_NOCONNECTION;
    return Guarded([&] { return Make<CEnumConnections_>(this, 0).CopyTo(connections); });
}

namespace {

/// Walks a snapshot of a container's points, and keeps the container alive.
class Enumerator final : public Implements<Unknown, IEnumConnectionPoints> {
public:
    OXAR_CLASS_NAME(ENUM_TYPE);

    Enumerator(IConnectionPointContainer* owner, BaseArray<ComPtr<ConnectionPoint>> points, int32_t position)
        : owner_(owner), points_(std::move(points)), position_(position) {}

    HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
        if (!points || !fetched) return E_POINTER;
        std::fill_n(points, count, nullptr);
        if (!points_.HasIndex(position_)) return S_FALSE;
        for (*fetched = 0; *fetched < count && points_.HasIndex(position_); ++*fetched) {
            points_[position_++].CopyTo(&points[*fetched]);
        }
        return S_OK;
    }

    HRESULT Skip(ULONG count) override {
        // The sum is taken in 64 bits so that a huge count cannot wrap. From position 1 with three
        // points, Skip(0xFFFFFFFF) reaches 4294967296 and is clamped to 3, which gives S_FALSE.
        position_ = static_cast<int32_t>(std::min<int64_t>(int64_t{position_} + count, points_.Count()));
        return points_.HasIndex(position_) ? S_OK : S_FALSE;
    }

    HRESULT Reset() override { return Store(position_, 0); }

    HRESULT Clone(IEnumConnectionPoints** copy) override {
        return Guarded([&] { return Make<Enumerator>(owner_, points_, position_).CopyTo(copy); });
    }

private:
    ComPtr<IConnectionPointContainer> owner_;
    BaseArray<ComPtr<ConnectionPoint>> points_;
    int32_t position_;
};

}  // namespace

ConnectionPointContainer::ConnectionPointContainer(IUnknown* outer) : Implements(outer) {}

ConnectionPointContainer::~ConnectionPointContainer() {
    // A client may still hold a point.
    for (const auto& point : points_) point->ForgetContainer();
    points_.ReleaseAndClear();
}

void ConnectionPointContainer::AddConnectionPoint(REFIID events) {
    // With no result to return, a failed Add is reported by throwing; the source being built must
    // expect that.
    if (!points_.Add(Make<ConnectionPoint>(this, events))) throw std::bad_alloc();
}

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** points) {
    OXAR_CLEAR_OUT(points);
    if (points_.IsEmpty()) return OLE_E_NOCONNECTION;
    return Guarded([&] { return Make<Enumerator>(this, points_, 0).CopyTo(points); });
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    OXAR_CLEAR_OUT(point);
    const int32_t index = points_.FindIndex([&](const auto& candidate) { return candidate->Events() == iid; });
    return index < 0 ? E_NOINTERFACE : points_[index].CopyTo(point);
}

ComPtr<IEnumConnections> EnumerateSinks(IConnectionPointContainer* source, REFIID events) {
    return Get(Get(source, &IConnectionPointContainer::FindConnectionPoint, events),
               &IConnectionPoint::EnumConnections);
}

}  // namespace oxar

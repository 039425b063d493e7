/// Objects that subscribe in a client's place.
#pragma once

#include "framework/unknown.h"
#include "oxar/com/connection_points.h"

namespace oxar {

/// What all event-forwarding objects share: the connection, in which neither source nor target is counted.
class ConnectionHelperBase : public Implements<Unknown, IConnectionHelper> {
public:
    using Implements::Implements;

    HRESULT AdviseSource(IUnknown* target, REFIID events, IUnknown* source) override;
    HRESULT UnadviseSource(IUnknown* source) override;
    HRESULT GetTarget(IUnknown** target) override;

protected:
    virtual REFIID OwnEvents() const = 0;
    virtual IUnknown* GetEventInterface() = 0;

    /// Whether the event interface is answered: only once a connection has been asked for.
    bool OffersEvents() const { return offers_events_; }
    /// The target's event interface; null while not connected.
    IUnknown* Target() const { return target_; }

private:
    IUnknown* target_ = nullptr;
    IUnknown* source_ = nullptr;
    DWORD cookie_ = 0;
    bool offers_events_ = false;
};

/// The base of a forwarder for one event interface. Each event's body is one line:
///
///     HRESULT ItemAdded(VARIANT item) override { return ForwardEvent(&IActiveViewEvents::ItemAdded, item); }
template <class Events>
class ConnectionHelper : public Implements<ConnectionHelperBase, Events> {
    using Base = Implements<ConnectionHelperBase, Events>;

public:
    using Base::Base;

    HRESULT InternalQueryInterface(REFIID iid, void** object) override {
        return this->OffersEvents() ? Base::InternalQueryInterface(iid, object)
                                    : ConnectionHelperBase::InternalQueryInterface(iid, object);
    }

protected:
    template <class Event, class... Args>
    HRESULT ForwardEvent(Event event, Args&&... args) {
        auto* target = static_cast<Events*>(this->Target());
        return target ? (target->*event)(std::forward<Args>(args)...) : S_OK;
    }

private:
    REFIID OwnEvents() const final { return Events::kIid; }
    IUnknown* GetEventInterface() final { return static_cast<Events*>(this); }
};

}  // namespace oxar

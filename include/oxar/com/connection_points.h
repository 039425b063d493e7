/// How a client subscribes to an object's events.
#pragma once

#include "oxar/com/unknown.h"

struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    OXAR_INTERFACE_ID("B196B287-BAB4-101A-B69C-00AA00341D07");

    virtual HRESULT Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) = 0;  // 3
    virtual HRESULT Skip(ULONG count) = 0;                                            // 4
    virtual HRESULT Reset() = 0;                                                      // 5
    virtual HRESULT Clone(IEnumConnections** copy) = 0;                               // 6
};

/// One outgoing interface of an event source, with its connected sinks.
struct IConnectionPoint : IUnknown {
    OXAR_INTERFACE_ID("B196B286-BAB4-101A-B69C-00AA00341D07");

    virtual HRESULT GetConnectionInterface(IID* iid) = 0;                                    // 3
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;  // 4
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;                               // 5
    virtual HRESULT Unadvise(DWORD cookie) = 0;                                              // 6
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;                     // 7
};

struct IEnumConnectionPoints : IUnknown {
    OXAR_INTERFACE_ID("B196B285-BAB4-101A-B69C-00AA00341D07");

    virtual HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) = 0;  // 3
    virtual HRESULT Skip(ULONG count) = 0;                                             // 4
    virtual HRESULT Reset() = 0;                                                       // 5
    virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;                           // 6
};

/// An event source.
struct IConnectionPointContainer : IUnknown {
    OXAR_INTERFACE_ID("B196B284-BAB4-101A-B69C-00AA00341D07");

    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;       // 3
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;  // 4
};

namespace oxar {

/// Subscribes in a target's place and passes the events on, so that neither source nor target keeps the other
/// alive. The target must unadvise before it or the source goes away.
struct IConnectionHelper : IUnknown {
    OXAR_INTERFACE_ID("DD94E2FF-873B-11D3-9F69-00C04F6BC61A");

    virtual HRESULT AdviseSource(IUnknown* target, REFIID events, IUnknown* source) = 0;  // 3
    virtual HRESULT UnadviseSource(IUnknown* source) = 0;                                 // 4
    virtual HRESULT GetTarget(IUnknown** target) = 0;                                     // 5
};

}  // namespace oxar

// Add-ins that offer something, such as a menu, for a place on a map.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

/// Its classes are in CATID_PointHandlers.
struct IPointHandler : IUnknown {
    OXAR_INTERFACE_ID("0C452012-84CB-11D2-AE68-080009EC732A");

    /// The lowest wins; from 100 on, a handler is never chosen.
    virtual HRESULT GetPriority(int32_t* priority) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 4);
    /// The subject is an enumeration of the elements at the place, or the map. Null when there is nothing to offer.
    virtual HRESULT OfferFor(IUnknown* subject, IUnknown** offer) = 0;  // 5
};

inline constexpr GUID CATID_PointHandlers = ParseGuid("0C452011-84CB-11D2-AE68-080009EC732A");

}  // namespace oxar

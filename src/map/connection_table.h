#pragma once

#include <vector>

#include "oxar/com/com_ptr.h"
#include "oxar/com/connection_points.h"

namespace oxar::carto {

/// The sources of one kind of event that the map listens to, each connected at most once. The connections go
/// through forwarding objects, so that no source keeps the map alive; the owner removes them before it goes away.
class ConnectionTable {
public:
    ConnectionTable(REFCLSID helper_class, REFIID events) : helper_class_(helper_class), events_(events) {}

    /// Does nothing for a source that is connected already.
    void Connect(IUnknown* source, IUnknown* sink);
    void Disconnect(IUnknown* source);
    bool Contains(IUnknown* source) const;

    /// The sources' identities, in the order of connecting.
    std::vector<ComPtr<IUnknown>> Sources() const;

private:
    struct Connection {
        ComPtr<IUnknown> source;
        ComPtr<IConnectionHelper> helper;
    };

    std::vector<Connection>::const_iterator Find(IUnknown* source) const;

    CLSID helper_class_;
    IID events_;
    std::vector<Connection> connections_;
};

}  // namespace oxar::carto

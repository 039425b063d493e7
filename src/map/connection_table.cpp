/*
 * Keeps one entry per event source, pairing the source's COM identity with the helper that
 * forwards its events to the sink. Connecting, disconnecting and membership tests all go through
 * Find, so they agree on what counts as the same source.
 */
#include "map/connection_table.h"

#include <algorithm>

#include "oxar/com/runtime.h"

namespace oxar::carto {

void ConnectionTable::Connect(IUnknown* source, IUnknown* sink) {
    if (!source || Contains(source)) return;
    const auto helper = Create<IConnectionHelper>(helper_class_);
    // The source is not listed without a helper, so a later Connect can try again.
    if (!helper) return;
    // A source without events is listed all the same: the owner may have other business with it.
    helper->AdviseSource(sink, events_, source);
    connections_.push_back({As<IUnknown>(source), helper});
}

void ConnectionTable::Disconnect(IUnknown* source) {
    const auto found = Find(source);
    if (found == connections_.end()) return;
    // These copies keep both objects alive once the entry is gone. Erasing first means that a call
    // back into the table during UnadviseSource no longer finds the source.
    const auto [helper, held_source] = std::pair(found->helper, found->source);
    connections_.erase(found);
    helper->UnadviseSource(held_source);
}

bool ConnectionTable::Contains(IUnknown* source) const {
    return Find(source) != connections_.end();
}

// Returns a copy, so a caller can disconnect sources while walking it.
std::vector<ComPtr<IUnknown>> ConnectionTable::Sources() const {
    std::vector<ComPtr<IUnknown>> sources;
    sources.reserve(connections_.size());
    for (const Connection& connection : connections_) sources.push_back(connection.source);
    return sources;
}

std::vector<ConnectionTable::Connection>::const_iterator ConnectionTable::Find(IUnknown* source) const {
    // COM gives one IUnknown pointer per object, whichever interface the caller holds, so
    // comparing these pointers compares objects.
    const auto identity = As<IUnknown>(source);
    return std::find_if(connections_.begin(), connections_.end(),
                        [&](const Connection& connection) { return connection.source.Get() == identity.Get(); });
}

}  // namespace oxar::carto

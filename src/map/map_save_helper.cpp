/*
 * Replaces the drawing levels of a map's symbols with one running numbering and later puts the old
 * levels back. Apply lets Record collect entries from the layer tree, switching off symbol levels
 * on the way, then fills and numbers them from last to first. Restore undoes this from the
 * remembered switches and levels, and does nothing unless Apply took effect.
 */
#include "map/map_save_helper.h"

#include <algorithm>
#include <optional>

#include "map/symbol_size.h"
#include "oxar/com/properties.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/renderers.h"
#include "platform/quire/layer_search.h"

namespace oxar::carto {
namespace {

using SymbolParts = std::vector<ComPtr<IUnknown>>;

// The result tells whether the symbol has this interface, not whether it has parts. A layered
// symbol without parts therefore yields an empty list in PartsOf, not nothing.
template <class MultiLayer>
bool AppendParts(IUnknown* symbol, SymbolParts& parts) {
    const auto layered = As<MultiLayer>(symbol);
    const int32_t count = Get(layered, &MultiLayer::GetLayerCount);
    for (int32_t index = 0; index < count; ++index) parts.emplace_back(Get(layered, &MultiLayer::GetLayer, index));
    return layered != nullptr;
}

/// Nothing for a symbol that is not made of parts.
std::optional<SymbolParts> PartsOf(IUnknown* symbol) {
    SymbolParts parts;
    bool parted = AppendParts<IMultiLayerMarkerSymbol>(symbol, parts);
    parted |= AppendParts<IMultiLayerLineSymbol>(symbol, parts);
    parted |= AppendParts<IMultiLayerFillSymbol>(symbol, parts);
    return parted ? std::optional(std::move(parts)) : std::nullopt;
}

}  // namespace

void MapSaveHelper::Apply() {
    // When the switch is already on, applied_ is not set here, so a second helper neither
    // renumbers the symbols nor restores them too early.
    if (!state_ || Get(state_, &IMapState::GetStateSwitch)) return;
    applied_ = true;
    shared_cache_ = Get(map_, &IMap::GetSharedCache);

    const int32_t count = Get(map_, &IMap::GetLayerCount);
    for (int32_t index = 0; index < count; ++index) Record(Get(map_, &IMap::GetLayer, index));
    int32_t next_level = 0;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        // Filling and numbering alternate. If two entries share a symbol at level 5, the later
        // entry notes 5 and renumbers it to 0, and the earlier one then notes 0. Restore writes 0
        // first and 5 last.
        entry->Fill(entry->layer);
        entry->Number(next_level);
    }

    state_->SetStateSwitch(VARIANT_TRUE);
    map_->SetSharedCache(ToVariantBool(
        std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.used_levels; })));
}

void MapSaveHelper::Record(ILayer* layer) {
    const auto levels = As<ISymbolLevelSwitch>(layer);
    if (!levels || (!Supports<ILegendInfo>(layer) && !Supports<IGroupLayer>(layer))) return;
    const bool uses_levels = Get(levels, &ISymbolLevelSwitch::GetUseSymbolLevels);
    if (uses_levels) SwitchOff(levels);

    const auto labelled = As<ILabelledLayer>(layer);
    // Such a layer gets no entry, but its switch is already off and noted for Restore.
    if (labelled && !Supports<ILevelRenderer>(Get(labelled, &ILabelledLayer::GetRenderer))) return;
    // A group that uses levels becomes a single entry, so its members share one numbering.
    if (uses_levels || !Supports<ILayerMembers>(layer)) {
        entries_.push_back({layer, uses_levels, {}});
        return;
    }
    const LayerList members = MembersOf(layer);
    // Members are recorded backwards and entries are numbered backwards, so members are numbered
    // in their own order.
    std::for_each(members.rbegin(), members.rend(), [this](ILayer* member) { Record(member); });
}

void MapSaveHelper::SwitchOff(ISymbolLevelSwitch* levels) {
    switched_off_.emplace_back(levels);
    levels->SetUseSymbolLevels(VARIANT_FALSE);
}

void MapSaveHelper::Restore() {
    if (!applied_) return;
    state_->SetStateSwitch(VARIANT_FALSE);
    map_->SetSharedCache(shared_cache_);
    for (ISymbolLevelSwitch* levels : switched_off_) levels->SetUseSymbolLevels(VARIANT_TRUE);
    // Against the order of numbering, so that a symbol which two layers share ends with its true level.
    for (const Entry& entry : entries_) {
        for (const auto& [level, symbol] : entry.symbols) symbol->SetLevel(level);
    }
}

void MapSaveHelper::Entry::Fill(ILayer* part) {
    if (Supports<IGroupLayer>(part) && Supports<ILayerMembers>(part)) {
        for (ILayer* member : MembersOf(part)) Fill(member);
    } else {
        for (ISymbol* symbol : LegendSymbols(part)) AddSymbol(symbol);
    }
}

void MapSaveHelper::Entry::AddSymbol(IUnknown* symbol) {
    const auto whole = As<IDrawingLevel>(symbol);
    if (!whole) return;
    const int32_t level = Get(whole, &IDrawingLevel::GetLevel);
    // A symbol at kAllDrawingLevels leaves the levels to its parts, so these are recorded in its
    // place.
    const auto parts = used_levels && level == kAllDrawingLevels ? PartsOf(symbol) : std::nullopt;
    if (!parts) {
        symbols.emplace(level, whole);
        return;
    }
    for (const auto& part : *parts) {
        if (const auto own = part.As<IDrawingLevel>()) symbols.emplace(Get(own, &IDrawingLevel::GetLevel), own);
    }
}

// Relies on equal levels being neighbours. Starting at 4, levels 0, 0, 3 become 4, 4, 5 if the
// entry used levels, otherwise 4, 5, 6.
void MapSaveHelper::Entry::Number(int32_t& next_level) const {
    std::optional<int32_t> previous;
    for (const auto& [level, symbol] : symbols) {
        const bool shares_level = used_levels && level == previous;
        symbol->SetLevel(shares_level ? next_level - 1 : next_level++);
        previous = level;
    }
}

}  // namespace oxar::carto

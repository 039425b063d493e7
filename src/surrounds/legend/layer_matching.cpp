/*
 * Compares layers and maps by what they show, so that a layer can be found again in a copy of its
 * map. LayersMatch descends from a layer's name and class to its legend groups, their classes and
 * the symbols, and stops at the first difference. MapsCorrespond is content with names and
 * classes, layer by layer. FindCounterpart prefers the layer itself and falls back on LayersMatch.
 */
#include "surrounds/legend/layer_matching.h"

#include <algorithm>

#include "oxar/carto/map.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_contents.h"
#include "oxar/com/persistence.h"
#include "oxar/com/properties.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/symbols.h"
#include "platform/lamina/legends.h"

namespace oxar::carto {
namespace {

/// All zeros for an object that is not persistent.
CLSID GetClassIdentifier(IUnknown* object) {
    return Get(As<IPersist>(object), &IPersist::GetClassID);
}

template <class Pointer, class Getter>
bool Agree(const Pointer& a, const Pointer& b, Getter getter) {
    return Get(a, getter) == Get(b, getter);
}

// Passing both ends makes std::equal give false for lists of unequal length, so a short list never
// matches the start of a longer one. Two empty lists match.
template <class List, class Match>
bool AllMatch(const List& a, const List& b, Match match) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), match);
}

bool SymbolsMatch(ISymbol* a, ISymbol* b) {
    return GetClassIdentifier(a) == GetClassIdentifier(b) && (SameObject(a, b) || EqualObjects(a, b));
}

bool LegendClassesMatch(ILegendClass* a, ILegendClass* b) {
    return GetClassIdentifier(a) == GetClassIdentifier(b) && Agree(a, b, &ILegendClass::GetLabel) &&
           Agree(a, b, &ILegendClass::GetDescription) &&
           SymbolsMatch(Get(a, &ILegendClass::GetSymbol), Get(b, &ILegendClass::GetSymbol));
}

bool LegendGroupsMatch(ILegendGroup* a, ILegendGroup* b) {
    return Agree(a, b, &ILegendGroup::GetHeading) && AllMatch(ClassesOfGroup(a), ClassesOfGroup(b), LegendClassesMatch);
}

// Class identifiers count only when both layers support IPersist; otherwise the name alone
// decides. LayersMatch compares the identifiers in either case.
bool LayersCorrespond(ILayer* a, ILayer* b) {
    const bool both_persist = Supports<IPersist>(a) && Supports<IPersist>(b);
    return Agree(a, b, &ILayer::GetName) && (!both_persist || GetClassIdentifier(a) == GetClassIdentifier(b));
}

}  // namespace

LayerList AllLayersOf(IMap* map) {
    const auto walk = Get(As<IBasemapLayerContainer>(map), &IBasemapLayerContainer::GetBasemapLayers,
                          MakeUid(ILayer::kIid), VARIANT_TRUE, VARIANT_TRUE);
    LayerList layers;
    while (auto layer = NextItem(walk)) layers.push_back(std::move(layer));
    return layers;
}

bool LayersMatch(ILayer* a, ILayer* b) {
    if (!Agree(a, b, &ILayer::GetName) || GetClassIdentifier(a) != GetClassIdentifier(b)) return false;
    const auto first = As<ILegendInfo>(a);
    const auto second = As<ILegendInfo>(b);
    // When either layer lacks legend information there is nothing further to compare, so name and
    // class have settled it.
    if (!first || !second) return true;
    return Agree(first, second, &ILegendInfo::GetSymbolsAreGraduated) &&
           AllMatch(LegendGroupsOf(a), LegendGroupsOf(b), LegendGroupsMatch);
}

bool MapsCorrespond(IMap* a, IMap* b) {
    // The cheap tests come first: the layers are gathered only when both maps exist and agree in
    // name and layer count.
    return a && b && Agree(a, b, &IMap::GetName) && Agree(a, b, &IMap::GetLayerCount) &&
           AllMatch(AllLayersOf(a), AllLayersOf(b), LayersCorrespond);
}

LayerList::const_iterator FindCounterpart(const LayerList& layers, ILayer* layer) {
    if (!layer) return layers.end();
    // The whole list is searched for the layer itself before any likeness counts. With two layers
    // alike at 0 and 1, and the layer itself at 1, a single combined pass would stop at 0.
    const auto own =
        std::find_if(layers.begin(), layers.end(), [&](ILayer* other) { return SameObject(layer, other); });
    if (own != layers.end()) return own;
    return std::find_if(layers.begin(), layers.end(), [&](ILayer* other) { return LayersMatch(layer, other); });
}

}  // namespace oxar::carto

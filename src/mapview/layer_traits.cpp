#include "mapview/layer_traits.h"

#include <algorithm>

#include "oxar/com/properties.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/renderers.h"
#include "platform/quire/layer_search.h"

namespace oxar::carto {

namespace {

template <class Predicate>
bool AnyMember(ILayer* group, Predicate holds) {
    const LayerList members = MembersOf(group);
    return std::any_of(members.begin(), members.end(), holds);
}

void CollectLevelIds(IUnknown* renderer, std::set<int32_t>& levels) {
    const auto level_renderer = As<ILevelRenderer>(renderer);
    if (!level_renderer) {
        levels.insert(kLevelOfPlainRenderers);
        return;
    }
    const Variant list = Get(level_renderer, &ILevelRenderer::GetLevels);
    if (list.vt != (VT_ARRAY | VT_I4) || !list.parray) return;

    LONG first = 0;
    LONG last = -1;
    void* data = nullptr;
    SafeArrayGetLBound(list.parray, 1, &first);
    SafeArrayGetUBound(list.parray, 1, &last);
    if (last < first || FAILED(SafeArrayAccessData(list.parray, &data))) return;
    const auto* const ids = static_cast<const int32_t*>(data);
    levels.insert(ids, ids + (int64_t{last} - first + 1));
    SafeArrayUnaccessData(list.parray);
}

}  // namespace

bool SupportsPhase(ILayer* layer, LayerPhase phase) {
    return HasPhase(static_cast<LayerPhase>(Get(layer, &ILayer::GetSupportedDrawPhases)), phase);
}

bool HasLayerDrawFlag(ILayer* layer) {
    return Get(UnwrapLayer(layer).As<ILabelledLayer>(), &ILabelledLayer::GetShowLabels);
}

bool HasLayerDrawFlagInTree(ILayer* layer) {
    return HasLayerDrawFlag(layer) || AnyMember(layer, [](ILayer* member) {
               return Get(member, &ILayer::GetVisible) && HasLayerDrawFlagInTree(member);
           });
}

bool HasLayerOptionTwo(ILayer* layer) {
    const auto renderer = Get(UnwrapLayer(layer).As<ILabelledLayer>(), &ILabelledLayer::GetRenderer);
    return Get(renderer, &IFeatureRenderer::RendersPhase, LayerPhase::Annotation) == VARIANT_TRUE;
}

LayerDrawKind GetLayerDrawKind(ILayer* layer) {
    const auto inner = UnwrapLayer(layer);
    if (const auto kind = inner.As<ILayerDrawKind>()) return Get(kind, &ILayerDrawKind::GetDrawKind);
    const bool graphics = Supports<IGraphicsLayer>(inner) || Supports<IGraphicsPhaseLayer>(inner);
    return graphics ? LayerDrawKind::Graphics : LayerDrawKind::Geography;
}

bool IsDrawKindLayerShown(ILayer* layer) {
    if (!Get(layer, &ILayer::GetVisible)) return false;
    const auto graphics = As<IGraphicsLayer>(layer);
    return !Get(graphics, &IGraphicsLayer::GetFollowsAssociatedLayer) ||
           Get(Get(graphics, &IGraphicsLayer::GetAssociatedLayer), &ILayer::GetVisible);
}

bool LayerHasSelectedFeatures(ILayer* layer) {
    const auto has_members = [](ISelectionSet* set) { return Get(set, &ISelectionSet::GetCount) > 0; };
    if (const auto features = As<IFeatureSelection>(layer))
        return has_members(Get(features, &IFeatureSelection::GetSelectionSet));
    return has_members(Get(As<ITableSelection>(layer), &ITableSelection::GetSelectionSet)) ||
           AnyMember(layer, LayerHasSelectedFeatures);
}

double SymbolSize(ISymbol* symbol, double fallback) {
    auto line = Get(As<IFillSymbol>(symbol), &IFillSymbol::GetOutline);
    if (!line) line = As<ILineSymbol>(symbol);
    if (line) return Get(line, &ILineSymbol::GetWidth);
    const auto marker = As<IMarkerSymbol>(symbol);
    return marker ? Get(marker, &IMarkerSymbol::GetSize) : fallback;
}

void CollectLayerLevels(std::set<int32_t>& levels, ILayer* layer) {
    if (Supports<ILayerMembers>(layer)) {
        for (const auto& member : MembersOf(layer)) CollectLayerLevels(levels, member);
    } else if (const auto features = As<ILabelledLayer>(layer)) {
        CollectLevelIds(Get(features, &ILabelledLayer::GetRenderer), levels);
    } else {
        levels.insert(kLevelOfPlainLayers);
    }
}

}  // namespace oxar::carto

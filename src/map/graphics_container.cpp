/// The map as a container of graphics. It holds no elements itself: they live in its graphics layers.

#include "framework/simple_enumerator.h"
#include "map/data_sources.h"
#include "map/layer_tree.h"
#include "map/map.h"
#include "oxar/suite/layer_options.h"

namespace oxar::carto {
namespace {

/// Gathers the elements at a point or in an envelope from the visible graphics layers of a tree.
struct ElementSearch {
    IGeometry* place;
    double tolerance;
    double scale;
    std::vector<ComPtr<IElement>> hits;

    void LocateElementsInLayer(ILayer* layer, bool is_basic = false) {
        if (Supports<IGraphicsLayer>(layer)) {
            if (IsLayerShownAtScale(layer, scale)) return SearchGraphicsLayer(As<IGraphicsContainer>(layer));
            if (!is_basic) return;
        }
        if (!is_basic && !Get(layer, &ILayer::GetVisible)) return;
        for (ILayer* member : MembersOf(layer)) LocateElementsInLayer(member);
    }

    void SearchGraphicsLayer(IGraphicsContainer* container) {
        const auto found = Supports<IPoint>(place)
                               ? Get(container, &IGraphicsContainer::LocateElements, place, tolerance)
                               : Get(container, &IGraphicsContainer::LocateElementsInEnvelope, place);
        if (found) found->Reset();
        while (auto element = NextItem(found)) hits.push_back(std::move(element));
    }
};

}  // namespace

IGraphicsLayer* Map::GetActiveGraphicsLayer() {
    if (!graphics_.active || !CanHoldGraphics(graphics_.active)) graphics_.active = graphics_.basic;
    return graphics_.active;
}

void Map::RegisterGraphicsLayer(IUnknown* layer, bool attach) {
    const auto graphics = As<IGraphicsLayer>(layer);
    if (!graphics) {
        for (ILayer* member : MembersOf(layer)) RegisterGraphicsLayer(member, attach);
        return;
    }
    graphics_.connectors.Connect(graphics, AsInnerUnknown());
    if (!attach) return;
    graphics->Attach(display_.screen);
    if (const auto map_aware = graphics.As<IMapAwareLayer>()) map_aware->SetMap(this);
}

void Map::UnregisterGraphicsLayer(IUnknown* layer, bool detach) {
    const auto graphics = As<IGraphicsLayer>(layer);
    if (!graphics) {
        for (ILayer* member : MembersOf(layer)) UnregisterGraphicsLayer(member, detach);
        return;
    }
    if (detach && graphics_.connectors.Contains(graphics)) {
        graphics->Detach();
        if (const auto map_aware = graphics.As<IMapAwareLayer>()) map_aware->SetMap(nullptr);
    }
    graphics_.connectors.Disconnect(graphics);
}

template <class Interface, class... Parameters, class... Args>
HRESULT Map::ForwardToGraphics(HRESULT (Interface::*method)(Parameters...), Args... args) {
    const auto active = As<Interface>(GetActiveGraphicsLayer());
    return active ? (active.Get()->*method)(args...) : E_FAIL;
}

HRESULT Map::SpreadOverGraphics(HRESULT (IGraphicsContainer::*method)(IElement*), IElement* element) {
    if (ForwardToGraphics(method, element) == S_OK) return S_OK;
    for (const auto& layer : CollectMatchingLayers(IGraphicsContainer::kIid, /*with_graphics=*/true)) {
        if ((layer.As<IGraphicsContainer>().Get()->*method)(element) == S_OK) return S_OK;
    }
    return E_FAIL;
}

HRESULT Map::LocateGraphicElements(IGeometry* geometry, double tolerance, IEnumElement** found) {
    OXAR_CLEAR_OUT(found);
    if (!geometry) return E_POINTER;
    if (!Supports<IPoint>(geometry) && !Supports<IEnvelope>(geometry)) return E_INVALIDARG;

    ElementSearch search{geometry, tolerance, MapScale(), {}};
    for (ILayer* layer : LayerList(layers_.rbegin(), layers_.rend())) search.LocateElementsInLayer(layer);
    search.LocateElementsInLayer(graphics_.basic.As<ILayer>(), /*is_basic=*/true);
    return search.hits.empty() ? S_OK : EnumerateSnapshot(search.hits, found, AsUnknown());
}

HRESULT Map::LocateElements(IGeometry* point, double tolerance, IEnumElement** found) {
    return LocateGraphicElements(point, tolerance, found);
}

HRESULT Map::LocateElementsInEnvelope(IGeometry* envelope, IEnumElement** found) {
    return LocateGraphicElements(envelope, 0, found);
}

HRESULT Map::DeleteElement(IElement* element) {
    return SpreadOverGraphics(&IGraphicsContainer::DeleteElement, element);
}

HRESULT Map::ElementChanged(IElement* element) {
    return SpreadOverGraphics(&IGraphicsContainer::ElementChanged, element);
}

HRESULT Map::MoveElementToGroup(IElement* element, IGroupElement* group) {
    if (!element || !group) return E_INVALIDARG;
    OXAR_RETURN_IF_FAILED(group->AddElement(element));
    DeleteElement(element);
    return S_OK;
}

HRESULT Map::MoveElementFromGroup(IGroupElement* group, IElement* element, int32_t position) {
    if (!element || !group) return E_INVALIDARG;
    OXAR_RETURN_IF_FAILED(AddElement(element, position));
    group->DeleteElement(element);
    return S_OK;
}

HRESULT Map::ReplaceElement(IElement* element, IElement* replacement) {
    IGraphicsLayer* active = GetActiveGraphicsLayer();
    if (active && !Supports<IGraphicsContainer2>(active)) return S_OK;
    return ForwardToGraphics(&IGraphicsContainer2::ReplaceElement, element, replacement);
}

HRESULT Map::GetSelectionBounds(IDisplay* display, IGeometry** bounds) {
    OXAR_CLEAR_OUT(bounds);
    const auto active = As<IGraphicsContainerSelect>(GetActiveGraphicsLayer());
    if (!active) return E_FAIL;
    const auto area = Get(active, &IGraphicsContainerSelect::GetSelectionBounds, display);
    if (area) area->SetSpatialReference(reference_.current);
    return area.CopyTo(bounds);
}

HRESULT Map::Next(IElement** element) {
    return ForwardToGraphics(&IGraphicsContainer::Next, element);
}

HRESULT Map::Reset() {
    return ForwardToGraphics(&IGraphicsContainer::Reset);
}

HRESULT Map::AddElement(IElement* element, int32_t position) {
    return ForwardToGraphics(&IGraphicsContainer::AddElement, element, position);
}

HRESULT Map::AddElements(IEnumElement* elements, int32_t position) {
    return ForwardToGraphics(&IGraphicsContainer::AddElements, elements, position);
}

HRESULT Map::DeleteAllElements() {
    return ForwardToGraphics(&IGraphicsContainer::DeleteAllElements);
}

HRESULT Map::GetElementAt(VARIANT position, IElement** element) {
    return ForwardToGraphics(&IGraphicsContainer::GetElementAt, position, element);
}

HRESULT Map::GetElementPosition(IElement* element, int32_t* position) {
    return ForwardToGraphics(&IGraphicsContainer::GetElementPosition, element, position);
}

HRESULT Map::DeleteElementAt(VARIANT position) {
    return ForwardToGraphics(&IGraphicsContainer::DeleteElementAt, position);
}

HRESULT Map::RaiseToTop(IElement* element) {
    return ForwardToGraphics(&IGraphicsContainer::RaiseToTop, element);
}

HRESULT Map::Raise(IElement* element) {
    return ForwardToGraphics(&IGraphicsContainer::Raise, element);
}

HRESULT Map::Lower(IElement* element) {
    return ForwardToGraphics(&IGraphicsContainer::Lower, element);
}

HRESULT Map::LowerToBottom(IElement* element) {
    return ForwardToGraphics(&IGraphicsContainer::LowerToBottom, element);
}

HRESULT Map::SelectElement(IElement* element) {
    return ForwardToGraphics(&IGraphicsContainerSelect::SelectElement, element);
}

HRESULT Map::SelectElements(IEnumElement* elements) {
    return ForwardToGraphics(&IGraphicsContainerSelect::SelectElements, elements);
}

HRESULT Map::SelectAllElements() {
    return ForwardToGraphics(&IGraphicsContainerSelect::SelectAllElements);
}

HRESULT Map::UnselectElement(IElement* element) {
    return ForwardToGraphics(&IGraphicsContainerSelect::UnselectElement, element);
}

HRESULT Map::UnselectElements(IEnumElement* elements) {
    return ForwardToGraphics(&IGraphicsContainerSelect::UnselectElements, elements);
}

HRESULT Map::UnselectAllElements() {
    return ForwardToGraphics(&IGraphicsContainerSelect::UnselectAllElements);
}

HRESULT Map::GetSelectedElements(IEnumElement** elements) {
    return ForwardToGraphics(&IGraphicsContainerSelect::GetSelectedElements, elements);
}

HRESULT Map::GetSelectedElementCount(int32_t* count) {
    return ForwardToGraphics(&IGraphicsContainerSelect::GetSelectedElementCount, count);
}

HRESULT Map::GetSelectedElement(int32_t index, IElement** element) {
    return ForwardToGraphics(&IGraphicsContainerSelect::GetSelectedElement, index, element);
}

HRESULT Map::GetSelectedElementPosition(int32_t index, int32_t* position) {
    return ForwardToGraphics(&IGraphicsContainerSelect::GetSelectedElementPosition, index, position);
}

HRESULT Map::IsElementSelected(IElement* element, VARIANT_BOOL* selected) {
    return ForwardToGraphics(&IGraphicsContainerSelect::IsElementSelected, element, selected);
}

HRESULT Map::GetPrimaryElement(IElement** element) {
    return ForwardToGraphics(&IGraphicsContainerSelect::GetPrimaryElement, element);
}

HRESULT Map::SetPrimaryElement(IElement* element) {
    return ForwardToGraphics(&IGraphicsContainerSelect::SetPrimaryElement, element);
}

}  // namespace oxar::carto

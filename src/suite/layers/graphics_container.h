/// The elements of a graphics layer, in drawing order, and which of them are selected.
#pragma once

#include <vector>

#include "oxar/suite/elements.h"
#include "oxar/suite/graphics.h"
#include "suite/layers/layer_base.h"

namespace oxar::suite {

using ElementList = std::vector<ComPtr<IElement>>;

/// The container half of a graphics layer. Elements are kept in the layer's spatial reference.
class GraphicsContainer
    : public Implements<LayerBase<>, IGraphicsContainer2, Inherited<IGraphicsContainer>, IGraphicsContainerSelect> {
public:
    explicit GraphicsContainer(IUnknown* outer);

    // IGraphicsContainer2
    HRESULT Next(IElement** element) override;
    HRESULT Reset() override { return Store(walk_, 0); }
    /// Refuses an element that is already held.
    HRESULT AddElement(IElement* element, int32_t position) override;
    HRESULT AddElements(IEnumElement* elements, int32_t position) override;
    HRESULT DeleteElement(IElement* element) override;
    HRESULT DeleteAllElements() override;
    HRESULT MoveElementToGroup(IElement* element, IGroupElement* group) override;
    HRESULT MoveElementFromGroup(IGroupElement* group, IElement* element, int32_t position) override;
    HRESULT LocateElements(IGeometry* point, double tolerance, IEnumElement** found) override;
    HRESULT LocateElementsInEnvelope(IGeometry* envelope, IEnumElement** found) override;
    HRESULT GetElementAt(VARIANT position, IElement** element) override;
    HRESULT ElementChanged(IElement* element) override;
    HRESULT GetElementPosition(IElement* element, int32_t* position) override;
    HRESULT DeleteElementAt(VARIANT position) override {
        return DeleteElement(Get(this, &GraphicsContainer::GetElementAt, position));
    }
    HRESULT RaiseToTop(IElement* element) override { return Shift(element, Count()); }
    HRESULT Raise(IElement* element) override { return Shift(element, 1); }
    HRESULT Lower(IElement* element) override { return Shift(element, -1); }
    HRESULT LowerToBottom(IElement* element) override { return Shift(element, -Count()); }
    HRESULT ReplaceElement(IElement* element, IElement* replacement) override;

    // IGraphicsContainerSelect. Elements that the container does not hold cannot be selected.
    HRESULT SelectElement(IElement* element) override;
    HRESULT SelectElements(IEnumElement* elements) override;
    HRESULT SelectAllElements() override { return Select(elements_); }
    HRESULT UnselectElement(IElement* element) override { return element ? Unselect({element}) : E_INVALIDARG; }
    HRESULT UnselectElements(IEnumElement* elements) override;
    HRESULT UnselectAllElements() override { return SetSelection({}); }
    HRESULT GetSelectedElements(IEnumElement** elements) override;
    HRESULT GetSelectedElementCount(int32_t* count) override {
        return CopyOut(static_cast<int32_t>(selected_.size()), count);
    }
    HRESULT GetSelectedElement(int32_t index, IElement** element) override;
    HRESULT GetSelectedElementPosition(int32_t index, int32_t* position) override;
    HRESULT IsElementSelected(IElement* element, VARIANT_BOOL* selected) override;
    HRESULT GetPrimaryElement(IElement** element) override {
        return CopyOut(selected_.empty() ? nullptr : selected_.back().Get(), element);
    }
    HRESULT SetPrimaryElement(IElement* element) override;
    HRESULT GetSelectionBounds(IDisplay* display, IGeometry** bounds) override;

    /// Makes `parent` (not counted; null for none) announce this container's selection changes too.
    void SetParent(GraphicsContainer* parent) { parent_ = parent; }

protected:
    /// Brings an element into the layer's spatial reference and onto its display.
    HRESULT Admit(IElement* element) const;

    ElementList elements_;
    ComPtr<IDisplay> display_;

private:
    int32_t Count() const { return static_cast<int32_t>(elements_.size()); }
    HRESULT Shift(IElement* element, int32_t steps);
    HRESULT Select(const ElementList& elements);
    HRESULT Unselect(const ElementList& elements);
    HRESULT SetSelection(ElementList selection);

    template <class Test>
    HRESULT Locate(Test test, IEnumElement** found);

    ElementList selected_;
    int32_t walk_ = 0;
    GraphicsContainer* parent_ = nullptr;
};

}  // namespace oxar::suite

/*
 * Keeps an ordered list of elements and a selection drawn from it, and answers edits, hit tests
 * and selection calls on both. AddElement passes an element through Admit, which projects and
 * activates it, before listing it. Insertions and deletions also move the cursor that Next reads
 * from, so a walk in progress neither repeats nor skips an element because of them. Selection
 * edits build a new list and give it to SetSelection, which stores it and fires events only if it
 * differs. Deleting an element also takes it out of the selection.
 */
#include "suite/layers/graphics_container.h"

#include <algorithm>
#include <unordered_set>

#include "framework/simple_enumerator.h"
#include "oxar/suite/geometry_operators.h"
#include "oxar/suite/selection.h"
#include "suite/elements/element.h"

namespace oxar::suite {
namespace {

// Lies below every valid index, so CopyItem refuses it like any other position out of range.
constexpr int32_t kNotHeld = -1;

/// An element has one IElement face, so its pointer tells its identity.
int32_t PositionIn(const ElementList& list, IElement* element) {
    // Null gives kNotHeld too, since AddElement does not let null into the list. Callers therefore
    // need no null check of their own.
    const auto found = std::find(list.begin(), list.end(), element);
    return found == list.end() ? kNotHeld : static_cast<int32_t>(found - list.begin());
}

HRESULT CopyItem(const ElementList& list, int32_t index, IElement** element) {
    OXAR_CLEAR_OUT(element);
    return index >= 0 && index < std::ssize(list) ? list[static_cast<size_t>(index)].CopyTo(element) : E_INVALIDARG;
}

ElementList ListOf(IEnumElement* elements) {
    ElementList list;
    // Starts from the beginning wherever the caller left the enumerator. Reading it all into a
    // list first means that later edits to the container cannot disturb the reading.
    elements->Reset();
    while (auto element = NextItem(elements)) list.push_back(std::move(element));
    return list;
}

// The set holds plain pointers, so it may be used only while something else keeps the elements
// alive.
std::unordered_set<IElement*> SetOf(const ElementList& list) {
    return {list.begin(), list.end()};
}

HRESULT ProjectElement(IElement* element, ISpatialReference* reference) {
    // A group is projected through its members, recursively, and its own geometry is not touched.
    // A failure stops the loop, and members already projected stay so.
    if (const auto members = Get(As<IGroupElement>(element), &IGroupElement::GetElements)) {
        while (const auto member = NextItem(members)) OXAR_RETURN_IF_FAILED(ProjectElement(member, reference));
        return S_OK;
    }
    const auto geometry = Get(element, &IElement::GetGeometry);
    if (!geometry || Get(geometry, &IGeometry::GetSpatialReference) == reference) return S_OK;
    OXAR_RETURN_IF_FAILED(geometry->Project(reference));
    // Hands the projected shape back, so that the element takes it even if GetGeometry gave out a
    // copy.
    return element->SetGeometry(geometry);
}

}  // namespace

GraphicsContainer::GraphicsContainer(IUnknown* outer) : Implements(outer) {
    AddConnectionPoint(ISelectionEvents::kIid);
}

// Either step is skipped while its reference or display is not set. Projection comes first, so
// that the element is activated with its final geometry.
HRESULT GraphicsContainer::Admit(IElement* element) const {
    if (draw_reference_) OXAR_RETURN_IF_FAILED(ProjectElement(element, draw_reference_));
    return display_ ? element->Activate(display_) : S_OK;
}

HRESULT GraphicsContainer::Next(IElement** element) {
    OXAR_CLEAR_OUT(element);
    return walk_ < Count() ? CopyItem(elements_, walk_++, element) : S_FALSE;
}

HRESULT GraphicsContainer::AddElement(IElement* element, int32_t position) {
    if (!element || PositionIn(elements_, element) != kNotHeld) return E_INVALIDARG;
    // Runs before the list changes, so an element that cannot be projected or activated is not
    // added.
    OXAR_RETURN_IF_FAILED(Admit(element));
    // A position out of range means the end: with 3 elements held, both -1 and 9 become 3.
    if (position < 0 || position > Count()) position = Count();
    return Guarded([&] {
        elements_.emplace(elements_.begin() + position, element);
        // Keeps the cursor on the same element. With the cursor at 2, an insertion at 0 moves the
        // element due next to 3, and the cursor follows. An insertion at 2 itself is what Next
        // returns.
        if (position < walk_) ++walk_;
        return S_OK;
    });
}

HRESULT GraphicsContainer::AddElements(IEnumElement* elements, int32_t position) {
    if (!elements) return E_INVALIDARG;
    return Guarded([&] {
        // Must be settled before the loop counts up. With 3 held, -1 becomes 3 and the elements go
        // to 3, 4 and 5; left at -1, the first would go to the end and the second to 0.
        if (position < 0 || position > Count()) position = Count();
        for (const auto& element : ListOf(elements)) OXAR_RETURN_IF_FAILED(AddElement(element, position++));
        return S_OK;
    });
}

HRESULT GraphicsContainer::DeleteElement(IElement* element) {
    const int32_t position = PositionIn(elements_, element);
    if (position == kNotHeld) return E_INVALIDARG;
    // The list may hold the last reference, and the element is still needed after the erase.
    const ComPtr<IElement> deleted = element;
    elements_.erase(elements_.begin() + position);
    if (position < walk_) --walk_;
    deleted->Deactivate();
    return Unselect({deleted});
}

HRESULT GraphicsContainer::DeleteAllElements() {
    // The list is emptied before any element is deactivated, so a call back into the container
    // finds no element half removed.
    for (const auto& element : std::exchange(elements_, {})) element->Deactivate();
    walk_ = 0;
    return UnselectAllElements();
}

HRESULT GraphicsContainer::MoveElementToGroup(IElement* element, IGroupElement* group) {
    if (!group || PositionIn(elements_, element) == kNotHeld) return E_INVALIDARG;
    // The group takes the element first, so if it refuses, the element stays in this container.
    OXAR_RETURN_IF_FAILED(group->AddElement(element));
    OXAR_RETURN_IF_FAILED(DeleteElement(element));
    const auto updatable = As<IGroupElementUpdate>(group);
    return updatable ? updatable->Update() : S_OK;
}

HRESULT GraphicsContainer::MoveElementFromGroup(IGroupElement* group, IElement* element, int32_t position) {
    if (!group || !element) return E_INVALIDARG;
    // Keeps the element alive between leaving the group and entering this container.
    const ComPtr<IElement> moved = element;
    OXAR_RETURN_IF_FAILED(group->DeleteElement(moved));
    return AddElement(moved, position);
}

// Collects hits in drawing order. With no hit the result is S_OK and `found` stays null, as the
// callers cleared it beforehand.
template <class Test>
HRESULT GraphicsContainer::Locate(Test test, IEnumElement** found) {
    return Guarded([&] {
        ElementList hits;
        std::copy_if(elements_.begin(), elements_.end(), std::back_inserter(hits), test);
        return hits.empty() ? S_OK : EnumerateSnapshot(hits, found);
    });
}

HRESULT GraphicsContainer::LocateElements(IGeometry* point, double tolerance, IEnumElement** found) {
    OXAR_CLEAR_OUT(found);
    if (!Supports<IPoint>(point)) return E_INVALIDARG;
    const WKSPoint place = CoordsOf(As<IPoint>(point));
    return Locate([&](IElement* element) { return Get(element, &IElement::HitTest, place.X, place.Y, tolerance); },
                  found);
}

HRESULT GraphicsContainer::LocateElementsInEnvelope(IGeometry* envelope, IEnumElement** found) {
    OXAR_CLEAR_OUT(found);
    if (!Supports<IEnvelope>(envelope)) return E_INVALIDARG;
    const auto meets = [&](IElement* element) {
        const auto shape = FootprintOn(element, display_);
        // The boxes are compared first, which spares most distant elements the costlier shape
        // test. Boxes can meet where shapes do not, as when an L-shaped footprint bends round the
        // envelope, so Disjoint has the last word.
        return BoundsOf(shape).Intersects(BoundsOf(envelope)) &&
               !Get(shape.As<IRelationalOperator>(), &IRelationalOperator::Disjoint, envelope);
    };
    return Locate(meets, found);
}

HRESULT GraphicsContainer::GetElementAt(VARIANT position, IElement** element) {
    const Variant index = Variant(position).ChangedTo(VT_I4);
    // A variant that does not convert to a whole number ends as kNotHeld and is refused with
    // E_INVALIDARG.
    return CopyItem(elements_, index.HasValue() ? index.lVal : kNotHeld, element);
}

HRESULT GraphicsContainer::ElementChanged(IElement* element) {
    // The change may have brought geometry in another spatial reference, so the element is
    // admitted again.
    return PositionIn(elements_, element) == kNotHeld ? E_INVALIDARG : Admit(element);
}

HRESULT GraphicsContainer::GetElementPosition(IElement* element, int32_t* position) {
    OXAR_RETURN_IF_FAILED(CopyOut(PositionIn(elements_, element), position));
    return *position == kNotHeld ? E_INVALIDARG : S_OK;
}

HRESULT GraphicsContainer::Shift(IElement* element, int32_t steps) {
    const int32_t position = PositionIn(elements_, element);
    if (position == kNotHeld) return E_INVALIDARG;
    const auto from = elements_.begin() + position;
    // Steps beyond either end stop there: with 5 elements, RaiseToTop from position 3 asks for 8
    // and gets 4.
    const auto to = elements_.begin() + std::clamp(position + steps, 0, Count() - 1);
    // Rotating moves one element and keeps the order of the rest: in A B C D, taking B from 1 to 3
    // gives A C D B.
    if (from < to) std::rotate(from, from + 1, to + 1);
    if (to < from) std::rotate(to, from, from + 1);
    return S_OK;
}

HRESULT GraphicsContainer::ReplaceElement(IElement* element, IElement* replacement) {
    const int32_t position = PositionIn(elements_, element);
    if (position == kNotHeld) return E_INVALIDARG;
    // The replacement takes the old position and pushes the old element one further, where it is
    // then deleted. A replacement that is already held is refused here, before anything changes.
    OXAR_RETURN_IF_FAILED(AddElement(replacement, position));
    return DeleteElement(element);
}

HRESULT GraphicsContainer::SetSelection(ElementList selection) {
    // The comparison includes order, because the last element is the primary one. A new primary
    // therefore counts as a change.
    if (selection == selected_) return S_OK;
    selected_ = std::move(selection);
    // A handler of the first event may detach or release the parent, so a counted reference is
    // taken before firing.
    const ComPtr<GraphicsContainer> parent = parent_;
    FireEvent(this, &ISelectionEvents::OnSelectionChanged);
    if (parent) FireEvent(parent, &ISelectionEvents::OnSelectionChanged);
    return S_OK;
}

HRESULT GraphicsContainer::Select(const ElementList& elements) {
    return Guarded([&] {
        auto unselected = SetOf(elements_);
        for (const auto& element : selected_) unselected.erase(element);
        ElementList selection = selected_;
        for (const auto& element : elements) {
            // Erasing both tests and marks the element, which drops strangers, duplicates and
            // those already selected. With A, B, C held and A selected, asking for C, C, A, X
            // gives A, C.
            if (unselected.erase(element) > 0) selection.push_back(element);
        }
        return SetSelection(std::move(selection));
    });
}

HRESULT GraphicsContainer::Unselect(const ElementList& elements) {
    return Guarded([&] {
        const auto unwanted = SetOf(elements);
        ElementList selection = selected_;
        // The rest keep their order, so if the primary element goes, the one before it that
        // remains takes its place.
        std::erase_if(selection, [&](IElement* element) { return unwanted.contains(element); });
        return SetSelection(std::move(selection));
    });
}

HRESULT GraphicsContainer::SelectElement(IElement* element) {
    return PositionIn(elements_, element) == kNotHeld ? E_INVALIDARG : Select({element});
}

HRESULT GraphicsContainer::SelectElements(IEnumElement* elements) {
    return elements ? Guarded([&] { return Select(ListOf(elements)); }) : E_INVALIDARG;
}

HRESULT GraphicsContainer::UnselectElements(IEnumElement* elements) {
    return elements ? Guarded([&] { return Unselect(ListOf(elements)); }) : E_INVALIDARG;
}

HRESULT GraphicsContainer::GetSelectedElements(IEnumElement** elements) {
    return EnumerateSnapshot(selected_, elements);
}

HRESULT GraphicsContainer::GetSelectedElement(int32_t index, IElement** element) {
    return CopyItem(selected_, index, element);
}

HRESULT GraphicsContainer::GetSelectedElementPosition(int32_t index, int32_t* position) {
    // A bad index yields a null element, which GetElementPosition then refuses.
    return GetElementPosition(Get(this, &GraphicsContainer::GetSelectedElement, index), position);
}

HRESULT GraphicsContainer::IsElementSelected(IElement* element, VARIANT_BOOL* selected) {
    return CopyOut(PositionIn(selected_, element) != kNotHeld, selected);
}

HRESULT GraphicsContainer::SetPrimaryElement(IElement* element) {
    if (PositionIn(elements_, element) == kNotHeld) return E_INVALIDARG;
    return Guarded([&] {
        ElementList selection = selected_;
        // Removed first so that it is not listed twice: making A primary in A, B, C gives B, C, A.
        // An element that was not selected becomes so.
        std::erase(selection, element);
        selection.emplace_back(element);
        return SetSelection(std::move(selection));
    });
}

HRESULT GraphicsContainer::GetSelectionBounds(IDisplay* display, IGeometry** bounds) {
    OXAR_CLEAR_OUT(bounds);
    if (!display) return E_INVALIDARG;
    WKSEnvelope area = WKSEnvelope::Empty();
    for (const auto& element : selected_) area.Union(SelectedBoundsOn(element, display));
    // An empty selection is no error: the call succeeds and `bounds` stays null.
    return area.IsEmpty() ? S_OK : MakeEnvelope(area, draw_reference_).CopyTo(bounds);
}

}  // namespace oxar::suite

/*
 * Lets a group act as one element by passing work on to its members. Transformations, activation,
 * drawing and hit tests go to each member in turn, while geometry and bounds are gathered from the
 * members on request. Setting a geometry is translated into a scaling and a move of the members.
 * Since these calls descend through nested groups, a group must never contain itself, which
 * AddElement ensures.
 */
#include "suite/elements/group_element.h"

#include <algorithm>

#include "framework/simple_enumerator.h"
#include "oxar/suite/cancel.h"

namespace oxar::suite {
namespace {

// Searches nested groups to any depth and compares by object identity, so it makes no difference
// which interface pointer is passed in.
bool IsOrHolds(IElement* element, IUnknown* wanted) {
    if (SameObject(element, wanted)) return true;
    const auto members = Get(As<IGroupElement>(element), &IGroupElement::GetElements);
    while (const auto member = NextItem(members)) {
        if (IsOrHolds(member, wanted)) return true;
    }
    return false;
}

}  // namespace

/// A group that leaves symbols alone makes its members do so too.
template <class Transform>
HRESULT GroupElement::TransformMembers(Transform transform) {
    for (const auto& member : state_.members) {
        // Null when the group transforms symbols; each member then follows its own setting.
        // Otherwise the member's flag is switched off for one call. A nested group passes this on
        // to its own members in the same way.
        const auto scaling = state_.transforms_symbol ? nullptr : As<IElementScaling>(member.Get());
        const VARIANT_BOOL former = Get(scaling, &IElementScaling::GetTransformsSymbol);
        if (scaling) scaling->SetTransformsSymbol(VARIANT_FALSE);
        // Runs at the end of each round, also when the transformation fails and the method returns
        // early, so a member's setting is not lost.
        const ScopeExit put_back([&] {
            if (scaling) scaling->SetTransformsSymbol(former);
        });
        // Members without ITransform2D are passed over. A failure ends the loop, and members
        // already transformed stay so.
        if (const auto shape = As<ITransform2D>(member.Get())) OXAR_RETURN_IF_FAILED(transform(*shape));
    }
    return S_OK;
}

HRESULT GroupElement::Move(double dx, double dy) {
    return TransformMembers([&](ITransform2D& member) { return member.Move(dx, dy); });
}

HRESULT GroupElement::Scale(IPoint* origin, double sx, double sy) {
    return TransformMembers([&](ITransform2D& member) { return member.Scale(origin, sx, sy); });
}

HRESULT GroupElement::Rotate(IPoint* origin, double radians) {
    return TransformMembers([&](ITransform2D& member) { return member.Rotate(origin, radians); });
}

HRESULT GroupElement::GetGeometry(IGeometry** geometry) {
    WKSEnvelope extent = WKSEnvelope::Empty();
    ComPtr<ISpatialReference> reference;
    for (const auto& member : state_.members) {
        const auto shape = Get(member.Get(), &IElement::GetGeometry);
        extent.Union(BoundsOf(shape));
        // The first member that has a spatial reference lends it to the rectangle.
        if (!reference) reference = Get(shape, &IGeometry::GetSpatialReference);
    }
    return MakeRectangle(extent, reference).CopyTo(geometry);
}

HRESULT GroupElement::SetGeometry(IGeometry* geometry) {
    const WKSEnvelope from = BoundsOf(Get(this, &GroupElement::GetGeometry));
    const WKSEnvelope to = BoundsOf(geometry);
    if (to.IsEmpty()) return E_INVALIDARG;
    if (from.IsEmpty()) return S_OK;
    // A group without width or height keeps its scale in that direction, as there is nothing to
    // divide by.
    const auto ratio = [](double wanted, double present) { return present > 0 ? wanted / present : 1; };
    // Makes TransformMembers leave symbols alone during both the scaling and the move; the former
    // value returns on every exit.
    const ScopedValue shapes_only(state_.transforms_symbol, false);
    OXAR_RETURN_IF_FAILED(
        Scale(MakePoint(from.Center()), ratio(to.Width(), from.Width()), ratio(to.Height(), from.Height())));
    // Scaling about the centre leaves the centre in place, so the move is just the difference of
    // centres. From 0..10 to 20..40 the factor is 2, which gives -5..15, and the move by 30 - 5 =
    // 25 gives 20..40.
    return Move(to.Center().X - from.Center().X, to.Center().Y - from.Center().Y);
}

// A null display deactivates, which is how Deactivate uses it. The group's own display is stored
// last, after all members have succeeded.
HRESULT GroupElement::Activate(IDisplay* display) {
    for (const auto& member : state_.members)
        OXAR_RETURN_IF_FAILED(display ? member->Activate(display) : member->Deactivate());
    return Element::Activate(display);
}

HRESULT GroupElement::GetElements(IEnumElement** elements) {
    std::vector<IElement*> members;
    for (const auto& member : state_.members) members.push_back(member.Get());
    return EnumerateSnapshot(members, elements);
}

HRESULT GroupElement::GetElement(int32_t index, IElement** element) {
    OXAR_CLEAR_OUT(element);
    if (index < 0 || index >= std::ssize(state_.members)) return E_INVALIDARG;
    return CopyOut(state_.members[static_cast<size_t>(index)].Get(), element);
}

HRESULT GroupElement::AddElement(IElement* element) {
    // Holding itself, directly or through a nested group, would make drawing and measuring recurse
    // without end.
    if (!Supports<IClone>(element) || IsOrHolds(element, AsUnknown())) return E_INVALIDARG;
    return Guarded([&] {
        state_.members.push_back(Owned<IElement>::Adopt(element));
        // A member that joins an active group has to be activated as well. It is already in the
        // list by then, even if activation fails.
        return ActiveDisplay() ? element->Activate(ActiveDisplay()) : S_OK;
    });
}

HRESULT GroupElement::DeleteElement(IElement* element) {
    const auto is_it = [&](const Owned<IElement>& member) { return SameObject(member.Get(), element); };
    // Removes every entry of the element, so one that was added twice is gone after one call.
    return std::erase_if(state_.members, is_it) > 0 ? S_OK : E_INVALIDARG;
}

WKSEnvelope GroupElement::Bounds(IDisplay* display) {
    WKSEnvelope bounds = WKSEnvelope::Empty();
    for (const auto& member : state_.members) bounds.Union(BoundsOn(member.Get(), display));
    return bounds;
}

HRESULT GroupElement::Paint(IDisplay* display, ITrackCancel* tracker) {
    // By position, since asking the tracker may run a message handler that changes the group.
    for (size_t i = 0; !IsCancelled(tracker) && i < state_.members.size(); ++i) {
        // Holds a reference of its own, so the member survives its drawing even if it is removed
        // from the group meanwhile.
        const ComPtr<IElement> member = state_.members[i].Get();
        OXAR_RETURN_IF_FAILED(member->Draw(display, tracker));
    }
    return S_OK;
}

// Asks the members themselves, so a point in the empty space between them does not hit the group.
bool GroupElement::IsNear(IPoint* point, double tolerance) {
    const WKSPoint place = CoordsOf(point);
    return std::any_of(state_.members.begin(), state_.members.end(), [&](const Owned<IElement>& member) {
        return Get(member.Get(), &IElement::HitTest, place.X, place.Y, tolerance);
    });
}

}  // namespace oxar::suite

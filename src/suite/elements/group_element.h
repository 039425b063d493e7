#pragma once

#include "suite/elements/element.h"

namespace oxar::suite {

/// A group's geometry is not stored; it is the rectangle around its members' geometries.
struct GroupPlacement : Placement {
    std::vector<Owned<IElement>> members;

    void Describe(auto& field) {
        Placement::Describe(field);
        field(u"Members", members);
    }
};

class GroupElement final
    : public Implements<ElementOf<GroupElement, GroupPlacement>, IGroupElementUpdate, Inherited<IGroupElement>> {
public:
    OXAR_CLASS(GroupElement, CLSID_GroupElement);
    using Implements::Implements;

    // IElement
    HRESULT GetGeometry(IGeometry** geometry) override;
    /// Moves and stretches the members, but not their symbols, to the bounds of the geometry.
    HRESULT SetGeometry(IGeometry* geometry) override;
    HRESULT Activate(IDisplay* display) override;
    HRESULT Deactivate() override { return Activate(nullptr); }

    // ITransform2D
    HRESULT Move(double dx, double dy) override;
    HRESULT Scale(IPoint* origin, double sx, double sy) override;
    HRESULT Rotate(IPoint* origin, double radians) override;

    // IGroupElementUpdate
    HRESULT GetElements(IEnumElement** elements) override;
    HRESULT GetElementCount(int32_t* count) override {
        return CopyOut(static_cast<int32_t>(state_.members.size()), count);
    }
    HRESULT GetElement(int32_t index, IElement** element) override;
    /// Refuses an element that is, or holds, this group.
    HRESULT AddElement(IElement* element) override;
    HRESULT DeleteElement(IElement* element) override;
    HRESULT ClearElements() override { return state_.members.clear(), S_OK; }
    /// Bounds are measured afresh each time, so only the members' display can have fallen behind.
    HRESULT Update() override { return ActiveDisplay() ? Activate(ActiveDisplay()) : S_OK; }

private:
    bool IsSizedByContent() const override { return true; }
    WKSEnvelope Bounds(IDisplay* display) override;
    HRESULT Paint(IDisplay* display, ITrackCancel* tracker) override;
    bool IsNear(IPoint* point, double tolerance) override;

    template <class Transform>
    HRESULT TransformMembers(Transform transform);
};

}  // namespace oxar::suite

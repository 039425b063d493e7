/// The display transformation.
#pragma once

#include <vector>

#include "framework/connection_points.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/transformation.h"
#include "suite/display/viewport.h"

namespace oxar::suite {

/// All that a transformation holds, so that one can be copied into another.
struct TransformationState {
    // Setters write here, but the mapping itself lives in a Viewport computed from this, so a
    // change has no effect on coordinates until the viewport is built again.
    ViewSettings view;
    WKSEnvelope bounds = WKSEnvelope::Empty();
    bool visible_follows_bounds = true;
    double waiting_scale = 0;  ///< Asked for while there were no units, bounds or frame to apply it to.
    // The viewport never reads this; it multiplies by `view.inches_per_unit`. A change of units
    // has to reach both, or the scale is worked out for the old unit.
    oxarUnits units = oxarUnknownUnits;
    ComPtr<ISpatialReference> reference;
    VARIANT_BOOL changing_reference = VARIANT_FALSE;

    ComPtr<IGeometry> frame_shape;
    VARIANT_BOOL use_frame_shape = VARIANT_FALSE;
    // A counted reference: the parent stays alive for as long as this state, or a copy of it,
    // holds it.
    ComPtr<IDisplayTransformation> parent;
    VARIANT_BOOL is_page = VARIANT_FALSE;
    // Starts at 1, and the setter refuses anything lower, so it can serve as a divisor.
    int32_t band_reduction = 1;

    std::vector<double> scales;
    int32_t snapping = 0;
    double stored_value = 200;
    VARIANT_BOOL stored_switch = VARIANT_FALSE;
};

/// How the classes of this server reach a transformation's values without a call for each.
struct ITransformationState : IUnknown {
    OXAR_INTERFACE_ID("9EBDDC5C-CBD8-47B5-9C9D-4D5FAF73B948");

    // Refers to the live values, not to a snapshot: later setter calls show through it, and it
    // must not outlive the object. Copy it to keep one moment's state.
    virtual const TransformationState& State() const = 0;
    virtual const Viewport& View() const = 0;
};

// Settings go into `state_`, and what follows from them is read from `viewport_`. The setters
// written inline just store a value, without a refit or an event of their own; a new setting that
// affects the mapping needs both.
class DisplayTransformation final
    : public Implements<ConnectionPointContainer, ITransformationState, IDisplayTransformation, ITransformationFrame,
                        IBandReduction, IScaleList, ITransformationSettings, ITransformationParent, IReferenceChange> {
public:
    OXAR_CLASS(DisplayTransformation, CLSID_DisplayTransformation);
    explicit DisplayTransformation(IUnknown* outer = nullptr);

    /// Takes over everything but the sinks, which hear of the new view.
    void CopyFrom(const ITransformationState& other);
    /// The device frame in map units.
    ComPtr<IGeometry> FrameOutline() const;

    const TransformationState& State() const override { return state_; }
    const Viewport& View() const override { return viewport_; }

    // IDisplayTransformation
    HRESULT SetBounds(IEnvelope* bounds) override;
    HRESULT GetBounds(IEnvelope** bounds) override { return HandOut(state_.bounds, bounds); }
    HRESULT SetVisibleBounds(IEnvelope* bounds) override;
    HRESULT GetVisibleBounds(IEnvelope** bounds) override { return HandOut(state_.view.visible, bounds); }
    HRESULT GetFittedBounds(IEnvelope** bounds) override { return HandOut(viewport_.FittedBounds(), bounds); }
    HRESULT GetOutputBounds(IEnvelope** bounds) override { return GetFittedBounds(bounds); }
    HRESULT SetDeviceFrame(const RECT* frame) override;
    HRESULT GetDeviceFrame(RECT* frame) override { return CopyOut(state_.view.frame, frame); }
    // Merely recorded: ViewSettings has no counterpart, so the mapping stays the same.
    HRESULT SetIsPage(VARIANT_BOOL is_page) override { return Store(state_.is_page, is_page); }
    HRESULT GetIsPage(VARIANT_BOOL* is_page) override { return CopyOut(state_.is_page, is_page); }
    HRESULT SetResolution(double dots_per_inch) override;
    // Answers with the resolution in effect, which a frame given in inches overrides. With a frame
    // of 1500 by 750 device units on 10 by 5 inches this is 150, while GetReferenceResolution
    // still gives the stored 96.
    HRESULT GetResolution(double* dots_per_inch) override { return CopyOut(viewport_.Resolution(), dots_per_inch); }
    HRESULT SetRotation(double degrees) override;
    HRESULT GetRotation(double* degrees) override { return CopyOut(state_.view.rotation, degrees); }
    HRESULT GetUnits(oxarUnits* units) override { return CopyOut(state_.units, units); }
    HRESULT SetUnits(oxarUnits units) override;
    HRESULT GetScale(double* scale) override;
    HRESULT SetScale(double scale) override;
    HRESULT GetReferenceScale(double* scale) override { return CopyOut(state_.view.reference_scale, scale); }
    HRESULT SetReferenceScale(double scale) override;
    // Replaces the reference alone; the bounds and the units keep their numbers.
    HRESULT SetSpatialReference(ISpatialReference* reference) override { return Store(state_.reference, reference); }
    HRESULT GetSpatialReference(ISpatialReference** reference) override { return state_.reference.CopyTo(reference); }
    HRESULT GetReferenceResolution(double* dots_per_inch) override {
        return CopyOut(state_.view.resolution, dots_per_inch);
    }
    HRESULT TransformRect(IEnvelope* envelope, RECT* rect, TransformOption option) override;
    HRESULT TransformPoints(WKSPoint* map, POINT* device, int32_t count, TransformOption option) override;
    // At 4 map units per point, 20 map units are 5 points. Under a reference scale with a known
    // scale, the zoom cancels out of MapPerPoint, so the same distance gives the same points at
    // any zoom.
    HRESULT ToPoints(double distance, double* points) override {
        return CopyOut(distance / viewport_.MapPerPoint(), points);
    }
    // The exact inverse of ToPoints, so both must go on using the same factor.
    HRESULT FromPoints(double points, double* distance) override {
        return CopyOut(points * viewport_.MapPerPoint(), distance);
    }

    // ITransformationFrame
    HRESULT SetFrameShape(IGeometry* shape) override;
    HRESULT GetFrameShape(IGeometry** shape) override;
    HRESULT SetUseFrameShape(VARIANT_BOOL use) override { return Store(state_.use_frame_shape, use); }
    HRESULT GetUseFrameShape(VARIANT_BOOL* use) override { return CopyOut(state_.use_frame_shape, use); }
    HRESULT SetFrameInches(IEnvelope* frame) override;

    // IBandReduction
    HRESULT GetBandReduction(int32_t* factor) override { return CopyOut(state_.band_reduction, factor); }
    HRESULT SetBandReduction(int32_t factor) override {
        return factor < 1 ? E_INVALIDARG : Store(state_.band_reduction, factor);
    }

    // IScaleList
    HRESULT GetSnapping(int32_t* mode) override { return CopyOut(state_.snapping, mode); }
    HRESULT SetSnapping(int32_t mode) override { return Store(state_.snapping, mode); }
    HRESULT GetScaleCount(int32_t* count) override {
        return CopyOut(static_cast<int32_t>(state_.scales.size()), count);
    }
    HRESULT GetScaleAt(int32_t index, double* scale) override;
    HRESULT AddScale(double scale) override;
    HRESULT RemoveAllScales() override { return Store(state_.scales, std::vector<double>()); }
    HRESULT LoadDefaultScales() override;

    // ITransformationSettings
    HRESULT GetStoredValue(double* value) override { return CopyOut(state_.stored_value, value); }
    HRESULT SetStoredValue(double value) override { return Store(state_.stored_value, value); }
    HRESULT GetStoredSwitch(VARIANT_BOOL* on) override { return CopyOut(state_.stored_switch, on); }
    HRESULT SetStoredSwitch(VARIANT_BOOL on) override { return Store(state_.stored_switch, on); }

    // ITransformationParent
    HRESULT SetParent(IDisplayTransformation* page) override {
        // A counted reference to itself would keep the object alive forever. Null passes the check
        // and leaves it without a parent.
        return page == this ? E_INVALIDARG : Store(state_.parent, page);
    }
    HRESULT GetParent(IDisplayTransformation** page) override { return state_.parent.CopyTo(page); }

    // IReferenceChange
    HRESULT SetChangingReference(VARIANT_BOOL changing) override { return Store(state_.changing_reference, changing); }
    HRESULT GetChangingReference(VARIANT_BOOL* changing) override {
        return CopyOut(state_.changing_reference, changing);
    }

private:
    // The box getters share this because the state keeps plain values while callers expect an
    // envelope object.
    HRESULT HandOut(const WKSEnvelope& box, IEnvelope** envelope) const;
    /// Brings the viewport up to date, and zooms to a waiting scale as soon as that is possible.
    void Refit();

    // Sinks may read the transformation from inside the event, so `state_` and `viewport_` must
    // both be up to date before this is called. The cast picks one of the many bases as the
    // sender, and the fixed S_OK lets a setter end by returning this call.
    template <class Event, class... Args>
    HRESULT Announce(Event event, Args... args) {
        FireEvent(this, event, static_cast<IDisplayTransformation*>(this), args...);
        return S_OK;
    }

    TransformationState state_;
    // Derived from `state_.view` and without setters of its own, so it is replaced as a whole. The
    // two agree from the start, as a default Viewport is built from default ViewSettings.
    Viewport viewport_;
};

}  // namespace oxar::suite

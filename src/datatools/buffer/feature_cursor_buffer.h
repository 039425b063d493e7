/*
 * Declares the COM object through which callers set up and start a buffer run, by way of four
 * interfaces. The setters record their values, and no buffer is computed until Buffer or
 * BufferToGraphics is called. An input spatial reference must have been set by then. Settings last
 * from one run to the next, so a later run needs only the changed ones.
 */
#pragma once

#include <algorithm>

#include "datatools/buffer/buffer_settings.h"
#include "framework/unknown.h"
#include "oxar/suite/symbols.h"

namespace oxar::carto {

// Naming the type is enough here, since the class holds only a pointer to it.
struct BufferRun;

/// The buffer tool. It holds the settings; the work is done by the steps of a `BufferRun`.
class FeatureCursorBuffer final : public Implements<Unknown, IFeatureCursorBuffer, IFeatureCursorBuffer2,
                                                    IBufferProcessingParameter, IBufferProcessingSymbology> {
public:
    OXAR_CLASS(FeatureCursorBuffer, CLSID_FeatureCursorBuffer);
    using Implements::Implements;

    // IFeatureCursorBuffer, IFeatureCursorBuffer2
    HRESULT PutInputCursor(IFeatureCursor* cursor) override;
    HRESULT PutInputGraphics(IUnknown* container, VARIANT_BOOL selected_only) override;
    // Either result pointer may be null when the caller does not need that answer.
    HRESULT PutInputGraphicsEx(IUnknown* container, VARIANT_BOOL selected_only, int32_t* count,
                               VARIANT_BOOL* has_polygon) override;
    HRESULT PutDissolve(VARIANT_BOOL dissolve) override { return Switch(settings_.dissolve, dissolve); }
    HRESULT SetBufferDistance(double distance) override;
    HRESULT SetDistanceField(BSTR field) override;
    HRESULT SetRings(int32_t count, double ring_distance) override;
    HRESULT SetUnits(oxarUnits map_units, oxarUnits distance_units) override;
    HRESULT PutSideOption(BufferSide side) override { return Store(settings_.side, side); }
    HRESULT PutCancelTracker(ITrackCancel* tracker) override;
    HRESULT PutInputSpatialReference(ISpatialReference* reference) override;
    HRESULT PutSourceSpatialReference(ISpatialReference* reference) override;
    HRESULT PutProcessingSpatialReference(ISpatialReference* reference) override;
    HRESULT PutOutputSpatialReference(ISpatialReference* reference) override;
    HRESULT PutDomainSpatialReference(ISpatialReference* reference) override;
    HRESULT GetResult(IUnknown** result) override;
    HRESULT Buffer(IName* output) override;
    HRESULT BufferToGraphics(ILayer* target) override;

    // IBufferProcessingParameter
    HRESULT PutDensifyBuffers(VARIANT_BOOL densify) override { return Switch(settings_.densify, densify); }
    HRESULT GetDensifyBuffers(VARIANT_BOOL* densify) override { return CopyOut(settings_.densify, densify); }
    HRESULT PutClipRings(VARIANT_BOOL clip) override { return Switch(settings_.clip_rings, clip); }
    HRESULT GetClipRings(VARIANT_BOOL* clip) override { return CopyOut(settings_.clip_rings, clip); }
    HRESULT PutOutputToGraphics(VARIANT_BOOL graphics) override { return Switch(output_to_graphics_, graphics); }
    HRESULT PutSourceFeatureClass(IFeatureClass* source) override;
    HRESULT PutProjectionOption(BufferProjection projection) override;
    HRESULT PutProjectionParameter(int32_t parameter) override;
    // Has an effect only while clip_rings is on as well; otherwise the side option is passed on
    // untouched.
    HRESULT PutApplySideOptionToRings(VARIANT_BOOL apply) override {
        return Switch(settings_.apply_side_to_rings, apply);
    }
    HRESULT PutAlwaysSimplify(VARIANT_BOOL simplify) override { return Switch(settings_.always_simplify, simplify); }

    // IBufferProcessingSymbology
    HRESULT PutColorRamp(IColorRamp* ramp) override { return ramp ? Store(color_ramp_, ramp) : E_INVALIDARG; }
    HRESULT GetColorRamp(IColorRamp** ramp) override;

    // A number that the tool keeps for its owner. No interface leads to it.
    HRESULT PutNonNegativeSetting(int32_t value) { return Store(non_negative_setting_, std::max(value, 0)); }
    HRESULT GetNonNegativeSetting(int32_t* value) const { return CopyOut(non_negative_setting_, value); }

private:
    // Only VARIANT_TRUE, which is -1, switches an option on. A plain 1 counts as off.
    static HRESULT Switch(bool& option, VARIANT_BOOL value) { return Store(option, value == VARIANT_TRUE); }

    HRESULT ValidateBufferInputs(IName* output);
    HRESULT BufferFeatures(IName* output);
    void EnsureDefaultColorRamp();

    // A run can rewrite the side, clip_rings and the ring distance in here, so GetClipRings may
    // return false after a run although PutClipRings had turned it on.
    BufferSettings settings_;
    // On from the start, so BufferToGraphics works without further setup.
    bool output_to_graphics_ = true;
    // Kept after the run, so Buffer with a null name can draw to the same layer again.
    ComPtr<ILayer> graphics_target_;
    // Null until a caller sets a ramp or the default is first needed.
    ComPtr<IColorRamp> color_ramp_;
    ComPtr<IFeatureClass> source_class_;
    // Never below zero: PutNonNegativeSetting stores -5 as 0.
    int32_t non_negative_setting_ = 0;
    // Not owned. It points into the stack frame of BufferFeatures and is null whenever no run is
    // active.
    const BufferRun* current_run_ = nullptr;
};

}  // namespace oxar::carto

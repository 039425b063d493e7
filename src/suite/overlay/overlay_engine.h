/*
 * Offers the overlay as a COM class whose six methods take the same arguments and keep no state
 * between calls. Each picks a union, an intersection or a clip and passes everything to `Run`,
 * which packs it into an `OverlayRequest` for `RunOverlay`. Which kinds of shape may be combined
 * is checked there, from the classes themselves and not from the method called.
 */
#pragma once

#include "framework/unknown.h"
#include "oxar/suite/overlay_engine.h"
#include "suite/overlay/overlay.h"

namespace oxar::suite {

/// One procedure serves all kinds of shape, so the methods differ only in the kind of overlay.
class OverlayEngine final : public Implements<Unknown, IOverlayEngineObject, IOverlayEngine> {
public:
    OXAR_CLASS(OverlayEngine, CLSID_OverlayEngine);
    using Implements::Implements;

    // Writes the common pieces with the values of both sides, then what is left of each input
    // feature, and at the end what is left of the overlay, with the other side's fields null. Both
    // sides must have shapes of the input's kind.
    HRESULT BothFields(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                       IFeatureClass* overlay, ISelectionSet* overlay_selection, IQueryFilter* overlay_filter,
                       IFeatureClass* output, int32_t steps, ITrackCancel* tracker, double tolerance,
                       const int32_t* field_map, int32_t field_map_count) override {
        return Run(OverlayKind::Union, input, input_selection, input_filter, overlay, overlay_selection, overlay_filter,
                   output, steps, tracker, tolerance, field_map, field_map_count);
    }

    // Writes one row for each pair with a common piece: a parcel across two soil areas gives two
    // rows. What lies outside the overlay is dropped.
    HRESULT BothFieldsOther(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                            IFeatureClass* overlay, ISelectionSet* overlay_selection, IQueryFilter* overlay_filter,
                            IFeatureClass* output, int32_t steps, ITrackCancel* tracker, double tolerance,
                            const int32_t* field_map, int32_t field_map_count) override {
        return Run(OverlayKind::Intersect, input, input_selection, input_filter, overlay, overlay_selection,
                   overlay_filter, output, steps, tracker, tolerance, field_map, field_map_count);
    }

    // Does the same as `BothFieldsOther`, so a change to one of them most likely belongs in both.
    HRESULT BothFieldsType3(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                            IFeatureClass* overlay, ISelectionSet* overlay_selection, IQueryFilter* overlay_filter,
                            IFeatureClass* output, int32_t steps, ITrackCancel* tracker, double tolerance,
                            const int32_t* field_map, int32_t field_map_count) override {
        return Run(OverlayKind::Intersect, input, input_selection, input_filter, overlay, overlay_selection,
                   overlay_filter, output, steps, tracker, tolerance, field_map, field_map_count);
    }

    // Uses the overlay only as a mask. The pieces of one input feature are joined again, so a
    // feature across two overlay areas still gives one row, and one that meets none gives no row.
    HRESULT InputFieldsType4(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                             IFeatureClass* overlay, ISelectionSet* overlay_selection, IQueryFilter* overlay_filter,
                             IFeatureClass* output, int32_t steps, ITrackCancel* tracker, double tolerance,
                             const int32_t* field_map, int32_t field_map_count) override {
        return Run(OverlayKind::Clip, input, input_selection, input_filter, overlay, overlay_selection, overlay_filter,
                   output, steps, tracker, tolerance, field_map, field_map_count);
    }

    // The same clip as `InputFieldsType4`. As the overlay's values are not written, a field map
    // here lists the input's fields alone.
    HRESULT InputFieldsType1or2(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                                IFeatureClass* overlay, ISelectionSet* overlay_selection, IQueryFilter* overlay_filter,
                                IFeatureClass* output, int32_t steps, ITrackCancel* tracker, double tolerance,
                                const int32_t* field_map, int32_t field_map_count) override {
        return Run(OverlayKind::Clip, input, input_selection, input_filter, overlay, overlay_selection, overlay_filter,
                   output, steps, tracker, tolerance, field_map, field_map_count);
    }

    // Also a clip; the overlay's shapes must have at least as many dimensions as the input's, so
    // lines can be clipped by polygons but not polygons by lines.
    HRESULT InputFieldsType3(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                             IFeatureClass* overlay, ISelectionSet* overlay_selection, IQueryFilter* overlay_filter,
                             IFeatureClass* output, int32_t steps, ITrackCancel* tracker, double tolerance,
                             const int32_t* field_map, int32_t field_map_count) override {
        return Run(OverlayKind::Clip, input, input_selection, input_filter, overlay, overlay_selection, overlay_filter,
                   output, steps, tracker, tolerance, field_map, field_map_count);
    }

private:
    // The pointers are only borrowed for the call, which runs the whole overlay before it returns.
    // Selections, filters and the field map may be null: without a map, fields are matched by
    // name. A tolerance of zero or less means no snapping.
    static HRESULT Run(OverlayKind kind, IFeatureClass* input, ISelectionSet* input_selection,
                       IQueryFilter* input_filter, IFeatureClass* overlay, ISelectionSet* overlay_selection,
                       IQueryFilter* overlay_filter, IFeatureClass* output, int32_t steps, ITrackCancel* tracker,
                       double tolerance, const int32_t* field_map, int32_t field_map_count) {
        // The values fill `OverlayRequest` in the order of its members. Both sides have the same
        // type, so swapping them would compile and silently exchange input and overlay.
        return RunOverlay({kind,
                           {input, input_selection, input_filter},
                           {overlay, overlay_selection, overlay_filter},
                           output,
                           steps,
                           tracker,
                           tolerance,
                           field_map,
                           field_map_count});
    }
};

}  // namespace oxar::suite

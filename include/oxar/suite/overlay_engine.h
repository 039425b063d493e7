// The geometric work of clipping, intersecting and uniting two feature classes.
#pragma once

#include <string_view>

#include "oxar/com/unknown.h"

namespace oxar {

struct IFeatureClass;
struct IQueryFilter;
struct ISelectionSet;
struct ITrackCancel;

/// After the name of a shape field, these name the fields that a store derives from its shapes.
inline constexpr std::u16string_view kDerivedFieldSuffixes[] = {u"_Area", u".Area", u"_Length", u".Len", u"_Len"};

/// The face for which an engine is created.
struct IOverlayEngineObject : IUnknown {
    OXAR_INTERFACE_ID("14CF88E1-C941-11D2-B755-0000F878098D");
};

/// Each method appends to `output`, in its spatial reference and in one transaction. Selections, filters and the
/// tracker may be null; a stop gives E_ABORT. Invalid shapes are repaired first. A positive `tolerance` is the cell
/// size of a grid that the results are snapped to.
///
/// `field_map` gives the output position, or -1, for each field of the input and then for each attribute of the
/// overlay; it may leave out the derived fields. Without a map, fields are matched by name.
struct IOverlayEngine : IUnknown {
    OXAR_INTERFACE_ID("F163A474-1C83-11D4-82D6-0080C7E20671");

    /// Unites two classes of one kind.
    virtual HRESULT BothFields(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                               IFeatureClass* overlay, ISelectionSet* overlay_selection, IQueryFilter* overlay_filter,
                               IFeatureClass* output, int32_t steps, ITrackCancel* tracker, double tolerance,
                               const int32_t* field_map, int32_t field_map_count) = 0;  // 3
    /// These two intersect: points or polygons, and lines.
    virtual HRESULT BothFieldsOther(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                                    IFeatureClass* overlay, ISelectionSet* overlay_selection,
                                    IQueryFilter* overlay_filter, IFeatureClass* output, int32_t steps,
                                    ITrackCancel* tracker, double tolerance, const int32_t* field_map,
                                    int32_t field_map_count) = 0;  // 4
    virtual HRESULT BothFieldsType3(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                                    IFeatureClass* overlay, ISelectionSet* overlay_selection,
                                    IQueryFilter* overlay_filter, IFeatureClass* output, int32_t steps,
                                    ITrackCancel* tracker, double tolerance, const int32_t* field_map,
                                    int32_t field_map_count) = 0;  // 5
    /// These three clip: polygons, points and lines.
    virtual HRESULT InputFieldsType4(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                                     IFeatureClass* overlay, ISelectionSet* overlay_selection,
                                     IQueryFilter* overlay_filter, IFeatureClass* output, int32_t steps,
                                     ITrackCancel* tracker, double tolerance, const int32_t* field_map,
                                     int32_t field_map_count) = 0;  // 6
    virtual HRESULT InputFieldsType1or2(IFeatureClass* input, ISelectionSet* input_selection,
                                        IQueryFilter* input_filter, IFeatureClass* overlay,
                                        ISelectionSet* overlay_selection, IQueryFilter* overlay_filter,
                                        IFeatureClass* output, int32_t steps, ITrackCancel* tracker, double tolerance,
                                        const int32_t* field_map, int32_t field_map_count) = 0;  // 7
    virtual HRESULT InputFieldsType3(IFeatureClass* input, ISelectionSet* input_selection, IQueryFilter* input_filter,
                                     IFeatureClass* overlay, ISelectionSet* overlay_selection,
                                     IQueryFilter* overlay_filter, IFeatureClass* output, int32_t steps,
                                     ITrackCancel* tracker, double tolerance, const int32_t* field_map,
                                     int32_t field_map_count) = 0;  // 8
};

inline constexpr CLSID CLSID_OverlayEngine = ParseGuid("14CF88E2-C941-11D2-B755-0000F878098D");

}  // namespace oxar

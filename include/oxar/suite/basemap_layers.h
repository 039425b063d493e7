// Basemap-kind layers: groups that the map draws through its blender.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"

namespace oxar {

struct IGeometry;
struct ILayer;
struct IMap;
struct IVariantList;

enum class BasemapChange : int32_t { MaskedLayerMovedIn = 0, MemberAdded = 2, MemberRemoved = 3, MemberMoved = 4 };

/// A basemap-kind layer.
struct IBasemapLayer : IUnknown {
    OXAR_INTERFACE_ID("F9D6AA98-5586-486F-8242-670AEDF7860E");

    virtual HRESULT NoteChange(ILayer* subject, BasemapChange change, IVariantList* details) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 4);
    /// The object that stands for a layer in the basemap layer's own tree.
    virtual HRESULT GetStoredCounterpart(ILayer* layer, ILayer** counterpart) = 0;     // 5
    virtual HRESULT GetMaskingCounterpart(ILayer* layer, IUnknown** counterpart) = 0;  // 6
    /// False keeps the layer out of the blender.
    virtual HRESULT GetBlended(VARIANT_BOOL* blended) = 0;  // 7
    virtual HRESULT SetBlended(VARIANT_BOOL blended) = 0;   // 8
    OXAR_UNUSED_SLOTS(9, 10);
    /// A setting of the map that affects the layer's picture has changed.
    virtual HRESULT NoteMapChange(IMap* map, VARIANT_BOOL redraw) = 0;  // 11
};

/// Ties a basemap-kind layer to its map.
struct IBasemapBinding : IUnknown {
    OXAR_INTERFACE_ID("C5BB0294-B918-483B-9459-3548BB2CDBCC");

    /// Null detaches. The reference is not counted.
    virtual HRESULT BindToMap(IMap* map, int32_t options) = 0;  // 3
    virtual HRESULT GetBoundMap(IMap** map) = 0;                // 4
    virtual HRESULT SetBlendClip(IGeometry* clip) = 0;          // 5
    virtual HRESULT GetBlendClip(IGeometry** clip) = 0;         // 6
    OXAR_UNUSED_SLOTS(7, 8);
    virtual HRESULT GetHoldUpdates(VARIANT_BOOL* hold) = 0;  // 9
    virtual HRESULT SetHoldUpdates(VARIANT_BOOL hold) = 0;   // 10
};

/// Marks a basemap-kind layer whose own masking is written into older documents too.
struct IBasemapKeepsMasking : IUnknown {
    OXAR_INTERFACE_ID("15D37A11-858B-4823-8DCE-16AE6C140B3D");
};

/// The property that holds, as VT_UNKNOWN, the layer to use in dynamic mode.
inline constexpr int32_t kDynamicSubstituteProperty = 5;

/// Numbered properties of a basemap-kind layer.
struct IBasemapSubstituteSource : IUnknown {
    OXAR_INTERFACE_ID("BB75DA81-8DFE-4122-A9C2-86F07C539AD5");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT GetBasemapProperty(int32_t number, VARIANT* value) = 0;  // 4
};

enum class WrapperKind : int32_t { Plain = 0, LabelsItself = 2 };

/// A layer that stands for another one inside a basemap-kind layer.
struct ILayerWrapper : IUnknown {
    OXAR_INTERFACE_ID("573411B2-F451-4DD9-AE6D-36EA6C9E77D3");

    virtual HRESULT GetInnerLayer(ILayer** layer) = 0;      // 3
    virtual HRESULT GetWrapperKind(WrapperKind* kind) = 0;  // 4
};

inline constexpr CLSID CLSID_BasemapLayer = ParseGuid("3AAB4B5F-1956-410C-BD0F-A59B34039902");

}  // namespace oxar

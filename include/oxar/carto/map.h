#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/units.h"

namespace oxar {

struct IBarrierCollection;
struct IBorder;
struct IEnumLayer;
struct IEnvelope;
struct IFeature;
struct IGeometry;
struct IGraphicsLayer;
struct ILabelEngineProperties;
struct ILayer;
struct IMapSurround;
struct IPoint;
struct ISelection;
struct ISelectionEnvironment;
struct ISpatialReference;
struct IUID;

inline constexpr CLSID CLSID_Map = ParseGuid("E6BDAA76-4D35-11D0-98BE-00805F7CED21");

/// A map document: a stack of layers in one coordinate system, with its graphics, selection and surrounds.
struct IMap : IUnknown {
    OXAR_INTERFACE_ID("E6BDAA75-4D35-11D0-98BE-00805F7CED21");

    virtual HRESULT GetName(BSTR* name) = 0;                // 3
    virtual HRESULT SetName(BSTR name) = 0;                 // 4
    virtual HRESULT GetDescription(BSTR* description) = 0;  // 5
    virtual HRESULT SetDescription(BSTR description) = 0;   // 6
    /// Fixes the full extent; null goes back to the extent of the layers.
    virtual HRESULT SetFullExtentOverride(IEnvelope* extent) = 0;  // 7

    virtual HRESULT GetLayerCount(int32_t* count) = 0;  // 8
    /// Index 0 is the top layer, which is drawn last.
    virtual HRESULT GetLayer(int32_t index, ILayer** layer) = 0;  // 9
    /// The layers that answer the interface named by `filter`; all of them when it is null.
    virtual HRESULT GetLayers(IUID* filter, VARIANT_BOOL recursive, IEnumLayer** layers) = 0;  // 10
    virtual HRESULT GetMapSurroundCount(int32_t* count) = 0;                                   // 11
    virtual HRESULT GetMapSurround(int32_t index, IMapSurround** surround) = 0;                // 12

    virtual HRESULT GetMapUnits(oxarUnits* units) = 0;                       // 13
    virtual HRESULT SetMapUnits(oxarUnits units) = 0;                        // 14
    virtual HRESULT GetDistanceUnits(oxarUnits* units) = 0;                  // 15
    virtual HRESULT SetDistanceUnits(oxarUnits units) = 0;                   // 16
    virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;  // 17
    /// Converts the map's extents and shapes and keeps its scale. E_UNEXPECTED while the reference is locked.
    virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;  // 18
    virtual HRESULT GetMapScale(double* scale) = 0;                         // 19
    virtual HRESULT SetMapScale(double scale) = 0;                          // 20
    virtual HRESULT GetReferenceScale(double* scale) = 0;                   // 21
    virtual HRESULT SetReferenceScale(double scale) = 0;                    // 22
    /// Whether the screen display shows the map as it will be output, in a frame on a page.
    virtual HRESULT GetOutputSwitch(VARIANT_BOOL* on) = 0;      // 23
    virtual HRESULT SetOutputSwitch(VARIANT_BOOL on) = 0;       // 24
    virtual HRESULT GetClipGeometry(IGeometry** geometry) = 0;  // 25
    virtual HRESULT SetClipGeometry(IGeometry* geometry) = 0;   // 26

    /// Puts the layer on top. The first layer brings its coordinate system and its extent.
    virtual HRESULT AddLayer(ILayer* layer) = 0;  // 27
    /// Appends the layers at the bottom in their order, or sorts each one in by its kind of shape.
    virtual HRESULT AddLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange) = 0;  // 28
    /// S_FALSE when the layer is not in the map or its group does not let it go.
    virtual HRESULT DeleteLayer(ILayer* layer) = 0;                  // 29
    virtual HRESULT MoveLayer(ILayer* layer, int32_t position) = 0;  // 30
    virtual HRESULT ClearLayers() = 0;                               // 31

    /// Adds a clone of `source`, or a new object of the class. A failure gives S_OK and a null surround.
    virtual HRESULT CreateMapSurround(IUID* class_id, IUnknown* source, IMapSurround** surround) = 0;  // 32
    virtual HRESULT AddMapSurround(IMapSurround* surround) = 0;                                        // 33
    virtual HRESULT DeleteMapSurround(IMapSurround* surround) = 0;                                     // 34
    virtual HRESULT ClearMapSurrounds() = 0;                                                           // 35

    /// In distance units. On a geographic map it is geodesic, and both points are projected in place.
    virtual HRESULT ComputeDistance(IPoint* from, IPoint* to, double* distance) = 0;  // 36

    virtual HRESULT GetBasicGraphicsLayer(IGraphicsLayer** layer) = 0;  // 37
    virtual HRESULT QueryActiveGraphicsLayer(ILayer** layer) = 0;       // 38
    virtual HRESULT SetActiveGraphicsLayer(ILayer* layer) = 0;          // 39
    virtual HRESULT GetClipBorder(IBorder** border) = 0;                // 40
    virtual HRESULT SetClipBorder(IBorder* border) = 0;                 // 41

    virtual HRESULT SelectFeature(ILayer* layer, IFeature* feature) = 0;  // 42
    virtual HRESULT GetSelectionCount(uint32_t* count) = 0;               // 43
    virtual HRESULT ClearSelection() = 0;                                 // 44
    virtual HRESULT GetFeatureSelection(ISelection** selection) = 0;      // 45
    virtual HRESULT SetFeatureSelection(ISelection* selection) = 0;       // 46
    virtual HRESULT SelectByShape(IGeometry* shape, ISelectionEnvironment* environment,
                                  VARIANT_BOOL just_one) = 0;  // 47

    /// True holds the map's events back; false delivers those held and ends the delay.
    virtual HRESULT FlushQueuedEvents(VARIANT_BOOL delay) = 0;  // 48
    /// The size of the map's frame on the page, in inches.
    virtual HRESULT SetFrameSize(double width, double height) = 0;                    // 49
    virtual HRESULT GetFrameSize(double* width, double* height) = 0;                  // 50
    virtual HRESULT GetBarriers(IEnvelope* area, IBarrierCollection** barriers) = 0;  // 51
    /// Whether all layers draw into one screen cache, as drawing by symbol level across layers needs.
    virtual HRESULT SetSharedCache(VARIANT_BOOL shared) = 0;   // 52
    virtual HRESULT GetSharedCache(VARIANT_BOOL* shared) = 0;  // 53
    /// A switch that the map only keeps and saves for its host.
    virtual HRESULT SetHostSwitch(VARIANT_BOOL on) = 0;                                 // 54
    virtual HRESULT GetHostSwitch(VARIANT_BOOL* on) = 0;                                // 55
    virtual HRESULT SetLabelEngineProperties(ILabelEngineProperties* properties) = 0;   // 56
    virtual HRESULT GetLabelEngineProperties(ILabelEngineProperties** properties) = 0;  // 57
    virtual HRESULT RecalcFullExtent() = 0;                                             // 58
    /// While true the map draws nothing; switching it off invalidates what was missed.
    virtual HRESULT SetNoDraw(VARIANT_BOOL no_draw) = 0;                // 59
    virtual HRESULT SetSpatialReferenceLock(VARIANT_BOOL locked) = 0;   // 60
    virtual HRESULT GetSpatialReferenceLock(VARIANT_BOOL* locked) = 0;  // 61
};

/// The part of `IMap` that does not depend on a flat view. Its operations are `IMap`'s.
struct IBasicMap : IUnknown {
    OXAR_INTERFACE_ID("B9D60C9E-121E-11D4-AB6C-0008C73FD50C");

    virtual HRESULT GetName(BSTR* name) = 0;                                                   // 3
    virtual HRESULT SetName(BSTR name) = 0;                                                    // 4
    virtual HRESULT GetDescription(BSTR* description) = 0;                                     // 5
    virtual HRESULT SetDescription(BSTR description) = 0;                                      // 6
    virtual HRESULT SetFullExtentOverride(IEnvelope* extent) = 0;                              // 7
    virtual HRESULT GetLayerCount(int32_t* count) = 0;                                         // 8
    virtual HRESULT GetLayer(int32_t index, ILayer** layer) = 0;                               // 9
    virtual HRESULT GetLayers(IUID* filter, VARIANT_BOOL recursive, IEnumLayer** layers) = 0;  // 10
    virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;                    // 11
    virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;                     // 12
    virtual HRESULT AddLayer(ILayer* layer) = 0;                                               // 13
    virtual HRESULT AddLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange) = 0;              // 14
    virtual HRESULT DeleteLayer(ILayer* layer) = 0;                                            // 15
    virtual HRESULT ClearLayers() = 0;                                                         // 16
    virtual HRESULT GetBasicGraphicsLayer(IGraphicsLayer** layer) = 0;                         // 17
    virtual HRESULT QueryActiveGraphicsLayer(ILayer** layer) = 0;                              // 18
    virtual HRESULT SetActiveGraphicsLayer(ILayer* layer) = 0;                                 // 19
    virtual HRESULT GetSelectionCount(uint32_t* count) = 0;                                    // 20
    virtual HRESULT ClearSelection() = 0;                                                      // 21
    virtual HRESULT GetFeatureSelection(ISelection** selection) = 0;                           // 22
    virtual HRESULT SetFeatureSelection(ISelection* selection) = 0;                            // 23
    virtual HRESULT SelectByShape(IGeometry* shape, ISelectionEnvironment* environment,
                                  VARIANT_BOOL just_one) = 0;  // 24
};

/// `IBasicMap` with a second text, which the map only keeps and saves.
struct IBasicMap2 : IUnknown {
    OXAR_INTERFACE_ID("47FA77FA-2F59-42B9-9048-7B139DA3FE26");

    virtual HRESULT GetSecondText(BSTR* text) = 0;                                             // 3
    virtual HRESULT SetSecondText(BSTR text) = 0;                                              // 4
    virtual HRESULT GetName(BSTR* name) = 0;                                                   // 5
    virtual HRESULT SetName(BSTR name) = 0;                                                    // 6
    virtual HRESULT GetDescription(BSTR* description) = 0;                                     // 7
    virtual HRESULT SetDescription(BSTR description) = 0;                                      // 8
    virtual HRESULT SetFullExtentOverride(IEnvelope* extent) = 0;                              // 9
    virtual HRESULT GetLayerCount(int32_t* count) = 0;                                         // 10
    virtual HRESULT GetLayer(int32_t index, ILayer** layer) = 0;                               // 11
    virtual HRESULT GetLayers(IUID* filter, VARIANT_BOOL recursive, IEnumLayer** layers) = 0;  // 12
    virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;                    // 13
    virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;                     // 14
    virtual HRESULT AddLayer(ILayer* layer) = 0;                                               // 15
    virtual HRESULT AddLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange) = 0;              // 16
    virtual HRESULT DeleteLayer(ILayer* layer) = 0;                                            // 17
    virtual HRESULT ClearLayers() = 0;                                                         // 18
    virtual HRESULT GetBasicGraphicsLayer(IGraphicsLayer** layer) = 0;                         // 19
    virtual HRESULT QueryActiveGraphicsLayer(ILayer** layer) = 0;                              // 20
    virtual HRESULT SetActiveGraphicsLayer(ILayer* layer) = 0;                                 // 21
    virtual HRESULT GetSelectionCount(uint32_t* count) = 0;                                    // 22
    virtual HRESULT ClearSelection() = 0;                                                      // 23
    virtual HRESULT GetFeatureSelection(ISelection** selection) = 0;                           // 24
    virtual HRESULT SetFeatureSelection(ISelection* selection) = 0;                            // 25
    virtual HRESULT SelectByShape(IGeometry* shape, ISelectionEnvironment* environment,
                                  VARIANT_BOOL just_one) = 0;  // 26
};

/// The map's layer list.
struct IMapLayers : IUnknown {
    OXAR_INTERFACE_ID("76DA57E7-6A92-4090-8CA9-F5D9ECA78353");

    virtual HRESULT GetLayerCount(int32_t* count) = 0;                                         // 3
    virtual HRESULT GetLayer(int32_t index, ILayer** layer) = 0;                               // 4
    virtual HRESULT GetLayers(IUID* filter, VARIANT_BOOL recursive, IEnumLayer** layers) = 0;  // 5
    virtual HRESULT AddLayer(ILayer* layer) = 0;                                               // 6
    virtual HRESULT AddLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange) = 0;              // 7
    virtual HRESULT DeleteLayer(ILayer* layer) = 0;                                            // 8
    virtual HRESULT MoveLayer(ILayer* layer, int32_t position) = 0;                            // 9
    virtual HRESULT ClearLayers() = 0;                                                         // 10
    /// Whether the layer and all the groups around it are visible at the map's scale.
    virtual HRESULT IsLayerShown(ILayer* layer, VARIANT_BOOL* shown) = 0;  // 11
};

/// Inserting layers at a position, also inside group layers. A position of -1 means the bottom.
struct IMapLayers2 : IMapLayers {
    OXAR_INTERFACE_ID("6CCD973C-5309-4166-9F50-07A371179F0E");

    virtual HRESULT InsertLayer(ILayer* layer, VARIANT_BOOL auto_arrange, int32_t position) = 0;        // 12
    virtual HRESULT InsertLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange, int32_t position) = 0;  // 13
    virtual HRESULT InsertLayerInGroup(ILayer* group, ILayer* layer, VARIANT_BOOL auto_arrange,
                                       int32_t position) = 0;  // 14
    virtual HRESULT InsertLayersInGroup(ILayer* group, IEnumLayer* layers, VARIANT_BOOL auto_arrange,
                                        int32_t position) = 0;  // 15
    /// Moves a layer with its masking. A null group stands for the top level.
    virtual HRESULT MoveLayerEx(ILayer* source_group, ILayer* target_group, ILayer* layer, int32_t position) = 0;  // 16
    /// `parents_shown` is false only when a group hides a layer that is itself visible.
    virtual HRESULT IsLayerShownWithParents(ILayer* layer, VARIANT_BOOL* shown, VARIANT_BOOL* parents_shown) = 0;  // 17
};

}  // namespace oxar

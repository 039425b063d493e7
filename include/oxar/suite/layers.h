// Layers: what a map draws. Feature layers and group layers.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/draw_phases.h"

namespace oxar {

struct IDisplay;
struct IEnvelope;
struct IFeature;
struct IFeatureClass;
struct IFeatureCursor;
struct IFeatureRenderer;
struct ILabelClassCollection;
struct IQueryFilter;
struct ISelectionSet;
struct ISpatialReference;
struct ISymbol;
struct ITrackCancel;
enum class ShapeKind : int32_t;

/// Anything a map can list and draw. A scale limit is a scale's denominator; 0 means no limit.
struct ILayer : IUnknown {
    OXAR_INTERFACE_ID("34C20002-4D3C-11D0-92D8-00805F7C28B0");

    virtual HRESULT GetName(BSTR* name) = 0;  // 3
    virtual HRESULT SetName(BSTR name) = 0;   // 4
    /// False while the layer cannot reach its data.
    virtual HRESULT GetValid(VARIANT_BOOL* valid) = 0;  // 5
    /// The layer's extent in the spatial reference it was last given; a copy, or null.
    virtual HRESULT GetAreaOfInterest(IEnvelope** area) = 0;  // 6
    /// The layer is hidden at larger scale numbers than this.
    virtual HRESULT GetUpperScaleLimit(double* scale) = 0;  // 7
    virtual HRESULT SetUpperScaleLimit(double scale) = 0;   // 8
    /// The layer is hidden at smaller scale numbers than this.
    virtual HRESULT GetLowerScaleLimit(double* scale) = 0;                             // 9
    virtual HRESULT SetLowerScaleLimit(double scale) = 0;                              // 10
    virtual HRESULT GetVisible(VARIANT_BOOL* visible) = 0;                             // 11
    virtual HRESULT SetVisible(VARIANT_BOOL visible) = 0;                              // 12
    virtual HRESULT GetShowTips(VARIANT_BOOL* show) = 0;                               // 13
    virtual HRESULT SetShowTips(VARIANT_BOOL show) = 0;                                // 14
    virtual HRESULT GetTipText(double x, double y, double tolerance, BSTR* text) = 0;  // 15
    /// Whether the layer asks for a screen cache of its own.
    virtual HRESULT GetCached(VARIANT_BOOL* cached) = 0;  // 16
    virtual HRESULT SetCached(VARIANT_BOOL cached) = 0;   // 17
    /// The LayerPhase bits in which the layer has something to draw.
    virtual HRESULT GetSupportedDrawPhases(int32_t* phases) = 0;  // 18
    /// The spatial reference to draw in; null leaves the choice to the display.
    virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;                 // 19
    virtual HRESULT Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) = 0;  // 20
};

/// A walk over layers. Next answers S_FALSE and null at the end.
struct IEnumLayer : IUnknown {
    OXAR_INTERFACE_ID("95D967B0-4EEA-11D0-98BE-00805F7CED21");

    virtual HRESULT Next(ILayer** layer) = 0;  // 3
    virtual HRESULT Reset() = 0;               // 4
};

/// A layer that shows the features of a feature class.
struct IFeatureLayer : ILayer {
    OXAR_INTERFACE_ID("40A9E885-5533-11D0-98BE-00805F7CED21");

    virtual HRESULT GetFeatureClass(IFeatureClass** feature_class) = 0;  // 21
    virtual HRESULT SetFeatureClass(IFeatureClass* feature_class) = 0;   // 22
    virtual HRESULT GetDisplayField(BSTR* field) = 0;                    // 23
    virtual HRESULT SetDisplayField(BSTR field) = 0;                     // 24
    /// Whether symbols grow and shrink with the map when it has a reference scale.
    virtual HRESULT GetScaleSymbols(VARIANT_BOOL* scale) = 0;     // 25
    virtual HRESULT SetScaleSymbols(VARIANT_BOOL scale) = 0;      // 26
    virtual HRESULT GetSelectable(VARIANT_BOOL* selectable) = 0;  // 27
    virtual HRESULT SetSelectable(VARIANT_BOOL selectable) = 0;   // 28
    /// Searches the features that pass the layer's definition query.
    virtual HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) = 0;  // 29
};

/// A feature layer with a renderer and label classes.
struct ILabelledLayer : IFeatureLayer {
    OXAR_INTERFACE_ID("E156D7E5-22AF-11D3-9F99-00C04F6BC78E");

    OXAR_UNUSED_SLOTS(30, 31);
    virtual HRESULT GetRenderer(IFeatureRenderer** renderer) = 0;  // 32
    virtual HRESULT SetRenderer(IFeatureRenderer* renderer) = 0;   // 33
    OXAR_UNUSED_SLOTS(34, 35);
    virtual HRESULT GetShowLabels(VARIANT_BOOL* show) = 0;  // 36
    virtual HRESULT SetShowLabels(VARIANT_BOOL show) = 0;   // 37
    /// The label classes that are tested against the map's label engine.
    virtual HRESULT GetEngineLabelClasses(ILabelClassCollection** classes) = 0;  // 38
    virtual HRESULT SetLabelEngineSettings(IUnknown* settings) = 0;              // 39
    /// The label classes that are drawn. A new layer has one, which shows the display field.
    virtual HRESULT GetLabelClasses(ILabelClassCollection** classes) = 0;  // 40
    virtual HRESULT SetLabelClasses(ILabelClassCollection* classes) = 0;   // 41
    OXAR_UNUSED_SLOTS(42, 44);
    /// The feature class to query: the joined one while a join is in force.
    virtual HRESULT GetDisplayFeatureClass(IFeatureClass** feature_class) = 0;  // 45
};

/// What restricts the features of a layer.
struct ILayerDefinition : IUnknown {
    OXAR_INTERFACE_ID("3E1608CF-FF34-11D1-ADF1-080009EC732A");

    /// The set of features to which the layer is confined, or null.
    virtual HRESULT GetDefinitionSelectionSet(ISelectionSet** set) = 0;  // 3
    virtual HRESULT GetDefinitionExpression(BSTR* where) = 0;            // 4
    virtual HRESULT SetDefinitionExpression(BSTR where) = 0;             // 5
};

/// Confines a feature layer to the shapes of one kind, so that data that mixes kinds can be shown as a layer for each.
struct IShapeKindFilter : IUnknown {
    OXAR_INTERFACE_ID("671DE3E3-BDC2-4C5E-8C57-1AB5FA55A500");

    /// None, the default, shows every feature as the feature class's type.
    virtual HRESULT GetShownKind(ShapeKind* kind) = 0;  // 3
    virtual HRESULT SetShownKind(ShapeKind kind) = 0;   // 4
};

/// How a query's result is combined with the current selection.
enum class SelectionMethod : int32_t { New = 0, Add = 1, Subtract = 2, Intersect = 3, Toggle = 4 };

/// The selected features of a layer.
struct IFeatureSelection : IUnknown {
    OXAR_INTERFACE_ID("9336A280-C9A3-11D1-847E-0000F875B9C6");

    virtual HRESULT GetSelectionSet(ISelectionSet** set) = 0;  // 3
    virtual HRESULT SetSelectionSet(ISelectionSet* set) = 0;   // 4
    OXAR_UNUSED_SLOTS(5, 12);
    virtual HRESULT GetSelectionSymbol(ISymbol** symbol) = 0;                                                 // 13
    virtual HRESULT SetSelectionSymbol(ISymbol* symbol) = 0;                                                  // 14
    virtual HRESULT AddFeature(IFeature* feature) = 0;                                                        // 15
    virtual HRESULT SelectFeatures(IQueryFilter* filter, SelectionMethod method, VARIANT_BOOL just_one) = 0;  // 16
    virtual HRESULT ClearSelection() = 0;                                                                     // 17
};

/// A layer made of other layers. Member 0 is the top one.
struct ILayerMembers : IUnknown {
    OXAR_INTERFACE_ID("BA119BC4-939A-11D2-A2F4-080009B6F22B");

    virtual HRESULT GetMemberCount(int32_t* count) = 0;            // 3
    virtual HRESULT GetMember(int32_t index, ILayer** layer) = 0;  // 4
};

/// A group whose members can be changed.
struct IGroupLayer : ILayer {
    OXAR_INTERFACE_ID("EDAD6644-1810-11D1-86AE-0000F8751720");

    virtual HRESULT AddMember(ILayer* layer) = 0;  // 21
    /// Also reaches the members of nested groups. E_INVALIDARG when the layer is not among them.
    virtual HRESULT DeleteMember(ILayer* layer) = 0;  // 22
    virtual HRESULT ClearMembers() = 0;               // 23
};

/// A group that can place a member at a position.
struct IGroupLayerInsertion : IGroupLayer {
    OXAR_INTERFACE_ID("05E43198-D643-41A6-B9EF-2A21A1B06975");

    OXAR_UNUSED_SLOTS(24, 25);
    /// A position outside the list appends.
    virtual HRESULT InsertMember(ILayer* layer, int32_t position) = 0;  // 26
    /// Puts a member before the one that stands at the position now.
    virtual HRESULT MoveMember(ILayer* layer, int32_t position) = 0;  // 27
};

/// Answered by layers and by the map.
struct IDisplayAdmin : IUnknown {
    OXAR_INTERFACE_ID("12E361F0-1907-11D3-80C7-0080C79F0371");

    /// True when the drawing depends on what lies beneath: it is output as pixels, and its cache is never clean.
    virtual HRESULT GetUsesFilter(VARIANT_BOOL* uses) = 0;  // 3
};

inline constexpr CLSID CLSID_FeatureLayer = ParseGuid("E663A651-8AAD-11D0-BEC7-00805F7C4268");
inline constexpr CLSID CLSID_GroupLayer = ParseGuid("EDAD6647-1810-11D1-86AE-0000F8751720");

}  // namespace oxar

// The optional faces of a layer. The map asks for each and does without it when it is not answered.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/draw_phases.h"

namespace oxar {

struct IDisplay;
struct IEnumLayer;
struct IEnvelope;
struct IMap;
struct IObjectArray;
struct IQueryFilter;
struct IScreenDisplay;
struct ITrackCancel;

/// Picture adjustments in percent; 0 leaves the picture as it is. Also answered by legend items.
struct ILayerEffects : IUnknown {
    OXAR_INTERFACE_ID("09998199-1FB8-11D3-AB4E-000000000000");

    virtual HRESULT GetEffectsEnabled(VARIANT_BOOL* enabled) = 0;  // 3
    virtual HRESULT SetEffectsEnabled(VARIANT_BOOL enabled) = 0;   // 4
    virtual HRESULT GetBrightness(int16_t* percent) = 0;           // 5
    virtual HRESULT SetBrightness(int16_t percent) = 0;            // 6
    virtual HRESULT SetTransparency(int16_t percent) = 0;          // 7
    virtual HRESULT GetTransparency(int16_t* percent) = 0;         // 8
    virtual HRESULT GetContrast(int16_t* percent) = 0;             // 9
    virtual HRESULT SetContrast(int16_t percent) = 0;              // 10
};

/// The two meanings of IDisplayAdmin's flag, told apart.
struct IDisplayAdmin2 : IUnknown {
    OXAR_INTERFACE_ID("D915EC07-7B4F-47FD-B59B-3252F3A3B610");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT GetNeedsRasterOutput(VARIANT_BOOL* needs) = 0;  // 4
    virtual HRESULT GetCacheAlwaysDirty(VARIANT_BOOL* dirty) = 0;   // 5
};

/// Marks a layer whose screen cache is never clean.
struct IAlwaysDirtyLayer : IUnknown {
    OXAR_INTERFACE_ID("4AEDC069-B599-424B-A374-49602ABAD308");
};

/// Marks a layer that is drawn in the graphics phase.
struct IGraphicsPhaseLayer : IUnknown {
    OXAR_INTERFACE_ID("0C22A4C7-DAFD-11D2-9F46-00C04F6BC78E");
};

enum class LayerDrawKind : int32_t { Geography = 1, Graphics = 2 };

/// The view phase that a layer belongs to.
struct ILayerDrawKind : IUnknown {
    OXAR_INTERFACE_ID("EEF01B2D-8FE1-4759-8B93-51EE22DED70A");

    virtual HRESULT GetDrawKind(LayerDrawKind* kind) = 0;  // 3
};

/// A layer that can begin its work before its turn to draw comes.
struct ILayerDrawHint : IUnknown {
    OXAR_INTERFACE_ID("2A2980C3-2EBA-473F-8C0E-BD8332607F02");

    virtual HRESULT GetDrawHint(VARIANT_BOOL* hint) = 0;                                         // 3
    virtual HRESULT SetDrawHint(VARIANT_BOOL hint) = 0;                                          // 4
    virtual HRESULT StartEarly(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) = 0;  // 5
};

/// A layer that wants to know when a draw of the whole map begins and ends.
struct IDrawNotices : IUnknown {
    OXAR_INTERFACE_ID("BE9DC638-BD42-4319-8254-9F23FB866DEB");

    virtual HRESULT BeforeDraw(ViewPhase phases, IDisplay* display, ITrackCancel* tracker) = 0;  // 3
    virtual HRESULT AfterDraw(ViewPhase phases, IDisplay* display, ITrackCancel* tracker) = 0;   // 4
};

/// A layer that wants the geography redrawn when the display transformation changes.
struct ILayerTransformRedraw : IUnknown {
    OXAR_INTERFACE_ID("DD2F2F55-CD5F-11D4-9BD1-00C04FA33299");

    virtual HRESULT GetRedrawOnTransform(VARIANT_BOOL* redraw) = 0;  // 3
};

/// A layer whose symbols reach beyond its shapes.
struct ILayerRefreshArea : IUnknown {
    OXAR_INTERFACE_ID("95E82D50-E720-48B5-808D-E45FA9CF1218");

    OXAR_UNUSED_SLOTS(3, 13);
    /// The geometry type of the layer's features, which label converters go by.
    virtual HRESULT GetLabelShapeType(int32_t* type) = 0;  // 14
    /// Widens an area in place so that it covers the symbols drawn for it.
    virtual HRESULT ExpandRegion(IScreenDisplay* display, IEnvelope* area) = 0;  // 15
};

/// The same widening for layers without features.
struct ILayerRefreshArea2 : IUnknown {
    OXAR_INTERFACE_ID("02CBDA2F-D2E8-4B28-AF9C-71CB096213E1");

    virtual HRESULT ExpandRefreshArea(IScreenDisplay* display, IEnvelope* area) = 0;  // 3
};

/// Objects attached to a layer.
struct ILayerExtensions : IUnknown {
    OXAR_INTERFACE_ID("BB6A78CA-9C28-4F75-899F-DFF65174082C");

    virtual HRESULT GetExtensionCount(int32_t* count) = 0;                  // 3
    virtual HRESULT GetExtension(int32_t index, IUnknown** extension) = 0;  // 4
};

/// An attached object that can draw anywhere in the view.
struct ILayerExtensionRedraw : IUnknown {
    OXAR_INTERFACE_ID("4BF024B4-561D-439D-AAD3-AC068F52108D");

    virtual HRESULT GetNeedsFullRedraw(VARIANT_BOOL* needs) = 0;  // 3
};

/// Where a layer goes when the map arranges it: lower keys lie above higher ones.
struct ILayerArrangeKey : IUnknown {
    OXAR_INTERFACE_ID("C0DC8820-E10F-4285-AAB1-6C6B685DBB84");

    virtual HRESULT GetArrangeKey(double* key) = 0;  // 3
};

/// Of a symbol, the level it is drawn at (-1: none). Of a layer, the level that its next draw covers (-1: all).
struct IDrawingLevel : IUnknown {
    OXAR_INTERFACE_ID("CEF72580-C1D9-11D2-9888-0080C7E04196");

    virtual HRESULT GetLevel(int32_t* level) = 0;  // 3
    virtual HRESULT SetLevel(int32_t level) = 0;   // 4
};

/// Whether a layer or group draws its symbols level by level.
struct ISymbolLevelSwitch : IUnknown {
    OXAR_INTERFACE_ID("7A3E4AC0-D4E0-4F56-97DF-709AB216DAA1");

    virtual HRESULT GetUseSymbolLevels(VARIANT_BOOL* use) = 0;  // 3
    virtual HRESULT SetUseSymbolLevels(VARIANT_BOOL use) = 0;   // 4
};

/// Tips that depend on the display.
struct ILayerTip : IUnknown {
    OXAR_INTERFACE_ID("A2B439EF-9912-4EDA-8877-2B30D7C39195");

    virtual HRESULT GetTipOnDisplay(IScreenDisplay* display, double x, double y, double tolerance,
                                    BSTR* text) = 0;  // 3
};

/// A layer that has its say in a selection query.
struct ILayerFilterAdjuster : IUnknown {
    OXAR_INTERFACE_ID("928B74F0-A666-4EFE-A756-EA1E3DAD6075");

    virtual HRESULT AdjustFilter(IQueryFilter* filter) = 0;  // 3
};

/// A layer that may keep its selection when the map clears selections.
struct ISelectionKeeping : IUnknown {
    OXAR_INTERFACE_ID("F8C89CC5-5D06-442F-B1FB-58E7B183E108");

    virtual HRESULT GetAllowsClearing(VARIANT_BOOL* allows) = 0;  // 3
};

/// A layer without which other layers make no sense.
struct IDependentLayers : IUnknown {
    OXAR_INTERFACE_ID("938E0E7D-CFE7-4030-ABD6-A5E540332482");

    virtual HRESULT GetDependentLayers(IEnumLayer* candidates, IObjectArray** dependents) = 0;  // 3
};

/// A layer that needs to know its map. It does not count the reference.
struct IMapAwareLayer : IUnknown {
    OXAR_INTERFACE_ID("6C2ACDE3-D213-4F9C-9317-A87F2431D681");

    virtual HRESULT SetMap(IMap* map) = 0;  // 3
};

/// Marks a layer that follows the current page of a page index.
struct IPageAwareLayer : IUnknown {
    OXAR_INTERFACE_ID("252C7E53-51D5-4EAD-B22B-DCBCAFA7E6FE");
};

/// How such a layer is told the page.
struct IPageReceiver : IUnknown {
    OXAR_INTERFACE_ID("252C7E54-51D5-4EAD-B22B-DCBCAFA7E6FE");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT SetPageName(BSTR name) = 0;  // 4
    OXAR_UNUSED_SLOTS(5, 5);
    virtual HRESULT SetPage(IUnknown* page) = 0;  // 6
};

/// A layer whose content comes from a service.
struct IServiceLayer : IUnknown {
    OXAR_INTERFACE_ID("3397EAED-AA6F-4E64-AA43-B83175ADB59E");

    virtual HRESULT GetService(IUnknown** service) = 0;  // 3
    /// The attribution that the service's provider asks for.
    virtual HRESULT GetCredits(BSTR* credits) = 0;  // 4
};

}  // namespace oxar

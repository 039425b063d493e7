// Renderers: what chooses the symbol of each feature of a layer.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"
#include "oxar/suite/draw_phases.h"

namespace oxar {

struct ISymbol;

/// Sorts features into classes by the value of one field. The classes are those of its legend group (ILegendInfo).
struct IFeatureRenderer : IUnknown {
    OXAR_INTERFACE_ID("40A9E884-5533-11D0-98BE-00805F7CED21");

    /// The field it goes by; empty when all features look alike.
    virtual HRESULT GetClassField(BSTR* field) = 0;  // 3
    /// The class of a feature with this value in that field; -1 when the feature is not drawn.
    virtual HRESULT Classify(BSTR value, int32_t* class_index) = 0;  // 4
    OXAR_UNUSED_SLOTS(5, 6);
    virtual HRESULT RendersPhase(LayerPhase phase, VARIANT_BOOL* renders) = 0;  // 7
};

/// Draws every feature with one symbol.
struct ISimpleRenderer : IUnknown {
    OXAR_INTERFACE_ID("F3435800-5779-11D0-98BF-00805F7CED21");

    virtual HRESULT GetSymbol(ISymbol** symbol) = 0;  // 3
    /// Takes a copy. Null draws nothing.
    virtual HRESULT SetSymbol(ISymbol* symbol) = 0;  // 4
    virtual HRESULT GetLabel(BSTR* label) = 0;       // 5
    virtual HRESULT SetLabel(BSTR label) = 0;        // 6
};

/// Draws each value of a field with a symbol of its own. Values are compared as text; a null value is the empty text.
struct IUniqueValueRenderer : IUnknown {
    OXAR_INTERFACE_ID("C057E959-BFB4-4BA0-86DD-936029891567");

    /// Also becomes the heading of the legend group.
    virtual HRESULT SetClassField(BSTR field) = 0;  // 3
    /// Adds a class, or gives the value's class a new label and symbol. A null label shows the value.
    virtual HRESULT AddValue(BSTR value, BSTR label, ISymbol* symbol) = 0;  // 4
    virtual HRESULT GetValueCount(int32_t* count) = 0;                      // 5
    virtual HRESULT GetValue(int32_t index, BSTR* value) = 0;               // 6
    /// The last class, for all other values. A null symbol leaves them undrawn.
    virtual HRESULT SetDefaultSymbol(BSTR label, ISymbol* symbol) = 0;  // 7
};

/// The levels that a layer's IDrawingLevel face is given beside those of its symbols.
inline constexpr int32_t kAllDrawingLevels = -1;
inline constexpr int32_t kLevelOfPlainRenderers = -2;
inline constexpr int32_t kLevelOfPlainLayers = -3;

/// A renderer whose symbols can be drawn level by level.
struct ILevelRenderer : IUnknown {
    OXAR_INTERFACE_ID("DC3D8097-C1ED-11D2-9F21-00C04F6BC709");

    OXAR_UNUSED_SLOTS(3, 3);
    /// The levels in use, ascending, as VT_ARRAY | VT_I4. Symbols without a level count as kLevelOfPlainRenderers.
    virtual HRESULT GetLevels(VARIANT* levels) = 0;  // 4
};

/// A renderer that knows how far the symbols of its selected features reach.
struct IRendererSymbolSize : IUnknown {
    OXAR_INTERFACE_ID("40D5B886-943F-4DD1-A2FA-DDE95D80F335");

    OXAR_UNUSED_SLOTS(3, 14);
    virtual HRESULT GetMaxSymbolSize(double* points) = 0;  // 15
};

inline constexpr CLSID CLSID_SimpleRenderer = ParseGuid("F3435801-5779-11D0-98BF-00805F7CED21");
inline constexpr CLSID CLSID_UniqueValueRenderer = ParseGuid("95A368E1-7031-42D9-B161-EEEF6ABDF3BF");

}  // namespace oxar

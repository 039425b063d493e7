/// Legend items, which turn a layer's classes into graphic elements, and the patches that show its symbols.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct IEnumElement;
struct IEnvelope;
struct IGeometry;
struct ILayer;
struct ILegendClassFormat;
struct ILegendFormat;
struct ITextSymbol;

/// One layer's part of a legend. It is saved with its layer.
struct ILegendItem : IUnknown {
    OXAR_INTERFACE_ID("52AA5BC0-CB21-11D0-87F9-080009EC732A");

    virtual HRESULT AcceptsLayer(ILayer* layer, VARIANT_BOOL* accepts) = 0;  // 3
    virtual HRESULT GetLayer(ILayer** layer) = 0;                            // 4
    virtual HRESULT SetLayer(ILayer* layer) = 0;                             // 5
    /// Whether the layer's name stands above the classes.
    virtual HRESULT GetShowsName(VARIANT_BOOL* shows) = 0;  // 6
    virtual HRESULT SetShowsName(VARIANT_BOOL shows) = 0;   // 7
    /// Symbols are copied both ways. A text whose symbol is null is left out.
    virtual HRESULT GetNameSymbol(ITextSymbol** symbol) = 0;     // 8
    virtual HRESULT SetNameSymbol(ITextSymbol* symbol) = 0;      // 9
    virtual HRESULT GetHeadingSymbol(ITextSymbol** symbol) = 0;  // 10
    virtual HRESULT SetHeadingSymbol(ITextSymbol* symbol) = 0;   // 11
    /// The format itself. It serves wherever a class's own format leaves the choice open.
    virtual HRESULT GetClassFormat(ILegendClassFormat** format) = 0;  // 12
    virtual HRESULT GetStartsColumn(VARIANT_BOOL* starts) = 0;        // 13
    virtual HRESULT SetStartsColumn(VARIANT_BOOL starts) = 0;         // 14
    /// Over how many columns the legend may spread the item.
    virtual HRESULT GetColumnCount(int16_t* count) = 0;  // 15
    virtual HRESULT SetColumnCount(int16_t count) = 0;   // 16
    /// Makes the elements anew, in one column, on a display whose page is in points.
    virtual HRESULT Rebuild(IDisplay* display, ILegendFormat* format) = 0;  // 17
    /// The elements of the last rebuild, from the top. A legend may break columns between any two, but keeps a bare
    /// text element, which is a heading, with what follows it.
    virtual HRESULT GetElements(IEnumElement** elements) = 0;  // 18
};

/// Exchanges an item's layer and changes nothing else.
struct ILegendItemAdmin : IUnknown {
    OXAR_INTERFACE_ID("F81C8A14-AF7F-4B72-8B0C-D8C5F1736776");

    virtual HRESULT RebindLayer(ILayer* layer) = 0;  // 3
};

/// An item that can put its patches on the right.
struct ILegendItemDirection : IUnknown {
    OXAR_INTERFACE_ID("7D23F970-D5A6-4C1C-8618-3CC7B5839EFA");

    virtual HRESULT SetRightToLeft(VARIANT_BOOL right_to_left) = 0;  // 3
};

/// An item that can show symbols at the size they have on the map.
struct ILegendItemScale : IUnknown {
    OXAR_INTERFACE_ID("1DC64B35-9613-4007-BEC5-3AD4F1B9DFB7");

    /// The reference scale over the map scale; 0 for the symbols' own sizes.
    virtual HRESULT SetScaleRatio(double ratio) = 0;  // 3
};

/// An item that depends on which features there are. The legend has them counted before each rebuild.
struct IDynamicLegendItem : IUnknown {
    OXAR_INTERFACE_ID("815E4B50-152A-4B7B-B3E8-4778C59DC699");

    virtual HRESULT GetHidesEmptyClasses(VARIANT_BOOL* hides) = 0;  // 3
    virtual HRESULT SetHidesEmptyClasses(VARIANT_BOOL hides) = 0;   // 4
    virtual HRESULT GetShowsCounts(VARIANT_BOOL* shows) = 0;        // 5
    virtual HRESULT SetShowsCounts(VARIANT_BOOL shows) = 0;         // 6
    /// Whether only the features in view are counted, and not those of the map's full extent.
    virtual HRESULT GetCountsInView(VARIANT_BOOL* in_view) = 0;  // 7
    virtual HRESULT SetCountsInView(VARIANT_BOOL in_view) = 0;   // 8
};

/// Marks an item whose elements must not be moved apart.
struct IRigidLegendItem : IUnknown {
    OXAR_INTERFACE_ID("3B09454E-C9D1-11D3-92FB-00600802E603");
};

/// Marks another kind of item whose elements must not be moved apart.
struct IRigidLegendItem2 : IUnknown {
    OXAR_INTERFACE_ID("3B09454D-C9D1-11D3-92FB-00600802E603");
};

/// The shape with which a legend shows a line symbol.
struct ILinePatch : IUnknown {
    OXAR_INTERFACE_ID("BEB4EDB6-E3B4-11D2-B868-00600802E603");

    virtual HRESULT CreateShape(IEnvelope* box, IGeometry** line) = 0;  // 3
};

/// The shape with which a legend shows a fill symbol.
struct IAreaPatch : IUnknown {
    OXAR_INTERFACE_ID("BEB4EDB7-E3B4-11D2-B868-00600802E603");

    virtual HRESULT CreateShape(IEnvelope* box, IGeometry** area) = 0;  // 3
};

/// A row for each class: its patch, its label and its description.
inline constexpr CLSID CLSID_DefaultLegendItem = ParseGuid("A9401A47-4649-11D1-880B-080009EC732A");
/// A level line.
inline constexpr CLSID CLSID_LinePatch = ParseGuid("2066267E-E3B8-11D2-B868-00600802E603");
/// A rectangle.
inline constexpr CLSID CLSID_AreaPatch = ParseGuid("2066267F-E3B8-11D2-B868-00600802E603");
/// The category of the classes that a legend tries for a layer.
inline constexpr GUID CATID_LegendItems = ParseGuid("4E91E86F-864C-11D1-880B-080009EC732A");

}  // namespace oxar

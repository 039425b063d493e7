/// The legend, which explains a map's symbols, and the format that says how it looks. Lengths are in points.
#pragma once

#include "oxar/carto/surround.h"

namespace oxar {

struct IAreaPatch;
struct ILayer;
struct ILegendItem;
struct ILinePatch;
struct ITextSymbol;

/// Decides only which factor scales the title gap: the legend always puts its title on top.
enum class TitlePosition : uint32_t { Above = 1, Below = 2, Beside = 3 };

/// The title symbol, gaps and patches of a legend. It copies the objects that it is given and hands out copies.
struct ILegendFormat : IUnknown {
    OXAR_INTERFACE_ID("52AA5BC1-CB21-11D0-87F9-080009EC732A");

    virtual HRESULT GetShowTitle(VARIANT_BOOL* show) = 0;           // 3
    virtual HRESULT SetShowTitle(VARIANT_BOOL show) = 0;            // 4
    virtual HRESULT GetTitleSymbol(ITextSymbol** symbol) = 0;       // 5
    virtual HRESULT SetTitleSymbol(ITextSymbol* symbol) = 0;        // 6
    virtual HRESULT GetTitlePosition(TitlePosition* position) = 0;  // 7
    virtual HRESULT SetTitlePosition(TitlePosition position) = 0;   // 8
    virtual HRESULT GetTitleGap(double* gap) = 0;                   // 9
    virtual HRESULT SetTitleGap(double gap) = 0;                    // 10
    /// Below each item.
    virtual HRESULT GetVerticalItemGap(double* gap) = 0;  // 11
    virtual HRESULT SetVerticalItemGap(double gap) = 0;   // 12
    /// Between columns.
    virtual HRESULT GetHorizontalItemGap(double* gap) = 0;     // 13
    virtual HRESULT SetHorizontalItemGap(double gap) = 0;      // 14
    virtual HRESULT GetGapBelowName(double* gap) = 0;          // 15
    virtual HRESULT SetGapBelowName(double gap) = 0;           // 16
    virtual HRESULT GetGapBelowHeading(double* gap) = 0;       // 17
    virtual HRESULT SetGapBelowHeading(double gap) = 0;        // 18
    virtual HRESULT GetGapBetweenGroups(double* gap) = 0;      // 19
    virtual HRESULT SetGapBetweenGroups(double gap) = 0;       // 20
    virtual HRESULT GetGapBeforeDescription(double* gap) = 0;  // 21
    virtual HRESULT SetGapBeforeDescription(double gap) = 0;   // 22
    virtual HRESULT GetGapBetweenRows(double* gap) = 0;        // 23
    virtual HRESULT SetGapBetweenRows(double gap) = 0;         // 24
    virtual HRESULT GetGapBeforeLabel(double* gap) = 0;        // 25
    virtual HRESULT SetGapBeforeLabel(double gap) = 0;         // 26
    /// A patch's sides must be above 0.
    virtual HRESULT GetPatchWidth(double* width) = 0;      // 27
    virtual HRESULT SetPatchWidth(double width) = 0;       // 28
    virtual HRESULT GetPatchHeight(double* height) = 0;    // 29
    virtual HRESULT SetPatchHeight(double height) = 0;     // 30
    virtual HRESULT GetAreaPatch(IAreaPatch** patch) = 0;  // 31
    virtual HRESULT SetAreaPatch(IAreaPatch* patch) = 0;   // 32
    virtual HRESULT GetLinePatch(ILinePatch** patch) = 0;  // 33
    virtual HRESULT SetLinePatch(ILinePatch* patch) = 0;   // 34
    /// Multiplies the horizontal lengths by `sx`, the vertical ones and the title's size by `sy`.
    virtual HRESULT ScaleBy(double sx, double sy) = 0;  // 35
};

/// A format with a fixed frame, in which the title wraps. The frame is fixed when either side is above 0.
struct ILegendFormat2 : ILegendFormat {
    OXAR_INTERFACE_ID("9189DA4D-05A6-4746-86B5-4D214B742147");

    virtual HRESULT GetFixedFrameWidth(double* width) = 0;    // 36
    virtual HRESULT SetFixedFrameWidth(double width) = 0;     // 37
    virtual HRESULT GetFixedFrameHeight(double* height) = 0;  // 38
    virtual HRESULT SetFixedFrameHeight(double height) = 0;   // 39
};

/// A switch that a format keeps for legend items.
struct ILegendLayout : IUnknown {
    OXAR_INTERFACE_ID("A7E5770D-EC6A-11D2-B86E-00600802E603");

    virtual HRESULT SetLayoutSwitch(VARIANT_BOOL on) = 0;   // 3
    virtual HRESULT GetLayoutSwitch(VARIANT_BOOL* on) = 0;  // 4
};

/// A title over a list of items, each of which stands for a layer. Giving it a map fills it from that map.
struct ILegend : IMapSurround {
    OXAR_INTERFACE_ID("3141F307-38E2-11D1-8809-080009EC732A");

    /// The format itself. After changing it, or an item, call `Invalidate`.
    virtual HRESULT GetFormat(ILegendFormat** format) = 0;            // 13
    virtual HRESULT SetFormat(ILegendFormat* format) = 0;             // 14
    virtual HRESULT GetTitle(BSTR* title) = 0;                        // 15
    virtual HRESULT SetTitle(BSTR title) = 0;                         // 16
    virtual HRESULT GetAddsNewLayers(VARIANT_BOOL* adds) = 0;         // 17
    virtual HRESULT SetAddsNewLayers(VARIANT_BOOL adds) = 0;          // 18
    virtual HRESULT GetFollowsLayerOrder(VARIANT_BOOL* follows) = 0;  // 19
    virtual HRESULT SetFollowsLayerOrder(VARIANT_BOOL follows) = 0;   // 20
    virtual HRESULT GetVisibleLayersOnly(VARIANT_BOOL* only) = 0;     // 21
    virtual HRESULT SetVisibleLayersOnly(VARIANT_BOOL only) = 0;      // 22
    virtual HRESULT GetFlowsLeftToRight(VARIANT_BOOL* flows) = 0;     // 23
    virtual HRESULT SetFlowsLeftToRight(VARIANT_BOOL flows) = 0;      // 24
    virtual HRESULT GetItemCount(int32_t* count) = 0;                 // 25
    virtual HRESULT GetItem(int32_t index, ILegendItem** item) = 0;   // 26
    virtual HRESULT AddItem(ILegendItem* item) = 0;                   // 27
    /// An index outside the list appends.
    virtual HRESULT InsertItem(int32_t index, ILegendItem* item) = 0;  // 28
    /// An index outside the list removes nothing.
    virtual HRESULT RemoveItem(int32_t index) = 0;  // 29
    virtual HRESULT ClearItems() = 0;               // 30
};

/// A legend that makes its own items and spreads them over columns.
struct ILegend2 : ILegend {
    OXAR_INTERFACE_ID("15ABE7F6-49E8-4012-BE72-D14E5A755ACE");

    /// An item that is bound to the layer but not yet in the list; null when no class of item accepts the layer.
    virtual HRESULT CreateItem(ILayer* layer, ILegendItem** item) = 0;  // 31
    /// Whether symbols are shown at the size that the map's reference scale gives them.
    virtual HRESULT GetUsesReferenceScale(VARIANT_BOOL* uses) = 0;  // 32
    virtual HRESULT SetUsesReferenceScale(VARIANT_BOOL uses) = 0;   // 33
    /// Sets the items' column requests so that they fill about this many columns of equal height.
    virtual HRESULT ArrangeColumns(int32_t count) = 0;  // 34
};

/// A legend that fits its frame by reflowing, then shrinking, then leaving out its last items.
struct ILegend3 : ILegend2 {
    OXAR_INTERFACE_ID("15ABE7F7-49E8-4012-BE72-D14E5A755ACE");

    virtual HRESULT GetFitsFrame(VARIANT_BOOL* fits) = 0;  // 35
    virtual HRESULT SetFitsFrame(VARIANT_BOOL fits) = 0;   // 36
    /// Turns the switch off for good when an item cannot reflow.
    virtual HRESULT GetReflowsColumns(VARIANT_BOOL* reflows) = 0;   // 37
    virtual HRESULT SetReflowsColumns(VARIANT_BOOL reflows) = 0;    // 38
    virtual HRESULT GetShrinksContents(VARIANT_BOOL* shrinks) = 0;  // 39
    virtual HRESULT SetShrinksContents(VARIANT_BOOL shrinks) = 0;   // 40
    virtual HRESULT GetMinimumFontSize(double* points) = 0;         // 41
    virtual HRESULT SetMinimumFontSize(double points) = 0;          // 42
    virtual HRESULT GetCanReflow(VARIANT_BOOL* can_reflow) = 0;     // 43
};

/// Mirrors a legend for scripts that are read from the right.
struct IReadingDirection : IUnknown {
    OXAR_INTERFACE_ID("B5B5E78F-AB9A-445C-8AF6-DAF9C3726D0C");

    virtual HRESULT GetRightToLeft(VARIANT_BOOL* right_to_left) = 0;  // 3
    virtual HRESULT SetRightToLeft(VARIANT_BOOL right_to_left) = 0;   // 4
};

inline constexpr CLSID CLSID_Legend = ParseGuid("7A3F91E4-B9E3-11D1-8756-0000F8751720");
inline constexpr CLSID CLSID_LegendFormat = ParseGuid("7A3F91E5-B9E3-11D1-8756-0000F8751720");

}  // namespace oxar

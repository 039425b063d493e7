/// Colours and the symbols that fills, lines, markers and text are drawn with.
///
/// Sizes are in points (1/72 inch), angles in degrees counter-clockwise. A symbol copies the colour,
/// font or outline that it is given and hands out copies: change the copy, then put it back.
#pragma once

#include "oxar/com/ole.h"

namespace oxar {

struct IDisplay;
struct IEnvelope;
struct IGeometry;
struct IPoint;

/// A colour, or the absence of one.
struct IColor : IUnknown {
    OXAR_INTERFACE_ID("20CD40B0-8F3D-11D0-8590-0800091A2A72");

    /// Takes 0x00BBGGRR, and makes a null colour a real one again.
    virtual HRESULT SetRgb(OLE_COLOR rgb) = 0;   // 3
    virtual HRESULT GetRgb(OLE_COLOR* rgb) = 0;  // 4
    /// Nothing is painted with a null colour.
    virtual HRESULT SetNullColor(VARIANT_BOOL is_null) = 0;   // 5
    virtual HRESULT GetNullColor(VARIANT_BOOL* is_null) = 0;  // 6
};

/// A colour given by its red, green and blue parts.
struct IRgbColor : IColor {
    OXAR_INTERFACE_ID("20CD40B1-8F3D-11D0-8590-0800091A2A72");
};

/// The space in which a ramp steps from one colour to the other.
enum class RampBlend : int32_t { Rgb = 0, Perceptual = 1 };

/// Evenly spaced colours between two ends, both included.
struct IColorRamp : IUnknown {
    OXAR_INTERFACE_ID("BEB87096-C0B4-11D0-8379-080009B996CC");

    virtual HRESULT GetSize(int32_t* count) = 0;  // 3
    virtual HRESULT SetSize(int32_t count) = 0;   // 4
    /// Computes the colours that GetColor hands out.
    virtual HRESULT CreateRamp(VARIANT_BOOL* created) = 0;        // 5
    virtual HRESULT GetColor(int32_t index, IColor** color) = 0;  // 6
    virtual HRESULT GetFromColor(IColor** color) = 0;             // 7
    virtual HRESULT SetFromColor(IColor* color) = 0;              // 8
    virtual HRESULT GetToColor(IColor** color) = 0;               // 9
    virtual HRESULT SetToColor(IColor* color) = 0;                // 10
    virtual HRESULT GetBlend(RampBlend* blend) = 0;               // 11
    virtual HRESULT SetBlend(RampBlend blend) = 0;                // 12
};

/// Any symbol: draws a geometry given in the display's map coordinates.
struct ISymbol : IUnknown {
    OXAR_INTERFACE_ID("F3435802-5779-11D0-98BF-00805F7CED21");

    /// The display must have started drawing. A line symbol strokes the rings of an area.
    virtual HRESULT Draw(IDisplay* display, IGeometry* geometry) = 0;  // 3
    /// Sets `bounds` to the area that Draw would cover.
    virtual HRESULT QueryBounds(IDisplay* display, IGeometry* geometry, IEnvelope* bounds) = 0;  // 4
};

/// A symbol for lines and outlines.
struct ILineSymbol : IUnknown {
    OXAR_INTERFACE_ID("E6BDAA7D-4D35-11D0-98BE-00805F7CED21");

    virtual HRESULT GetColor(IColor** color) = 0;  // 3
    virtual HRESULT SetColor(IColor* color) = 0;   // 4
    virtual HRESULT GetWidth(double* points) = 0;  // 5
    virtual HRESULT SetWidth(double points) = 0;   // 6
};

/// A solid line of one colour.
struct ISimpleLineSymbol : ILineSymbol {
    OXAR_INTERFACE_ID("A9360291-5828-11D0-98BF-00805F7CED21");
};

/// A line symbol made of other line symbols.
struct IMultiLayerLineSymbol : ILineSymbol {
    OXAR_INTERFACE_ID("7914E5DE-C892-11D0-8BB6-080009EE4E41");

    virtual HRESULT GetLayerCount(int32_t* count) = 0;                 // 7
    virtual HRESULT GetLayer(int32_t index, ILineSymbol** layer) = 0;  // 8
};

/// A symbol for areas.
struct IFillSymbol : IUnknown {
    OXAR_INTERFACE_ID("E6BDAA7E-4D35-11D0-98BE-00805F7CED21");

    virtual HRESULT GetColor(IColor** color) = 0;  // 3
    virtual HRESULT SetColor(IColor* color) = 0;   // 4
    /// Null when the fill has no outline.
    virtual HRESULT GetOutline(ILineSymbol** outline) = 0;  // 5
    virtual HRESULT SetOutline(ILineSymbol* outline) = 0;   // 6
};

enum class FillStyle : int32_t { Solid = 0, Hollow = 1 };

/// A fill of one colour.
struct ISimpleFillSymbol : IFillSymbol {
    OXAR_INTERFACE_ID("A9360292-5828-11D0-98BF-00805F7CED21");

    virtual HRESULT GetStyle(FillStyle* style) = 0;  // 7
    virtual HRESULT SetStyle(FillStyle style) = 0;   // 8
};

/// A stack of fills, layer 0 on top. Its colour and outline are those of the top layer.
struct IMultiLayerFillSymbol : IFillSymbol {
    OXAR_INTERFACE_ID("7914E5EC-C892-11D0-8BB6-080009EE4E41");

    virtual HRESULT GetLayerCount(int32_t* count) = 0;  // 7
    /// The layer itself, not a copy.
    virtual HRESULT GetLayer(int32_t index, IFillSymbol** layer) = 0;  // 8
    /// Puts a copy of a simple fill on top.
    virtual HRESULT AddLayer(IFillSymbol* layer) = 0;  // 9
};

/// A symbol for points.
struct IMarkerSymbol : IUnknown {
    OXAR_INTERFACE_ID("E6BDAA7C-4D35-11D0-98BE-00805F7CED21");

    virtual HRESULT GetSize(double* points) = 0;    // 3
    virtual HRESULT SetSize(double points) = 0;     // 4
    virtual HRESULT GetColor(IColor** color) = 0;   // 5
    virtual HRESULT SetColor(IColor* color) = 0;    // 6
    virtual HRESULT GetAngle(double* degrees) = 0;  // 7
    virtual HRESULT SetAngle(double degrees) = 0;   // 8
};

enum class MarkerStyle : int32_t { Circle = 0, Square = 1, Triangle = 2, Diamond = 3 };

/// A plain shape with an optional outline.
struct ISimpleMarkerSymbol : IMarkerSymbol {
    OXAR_INTERFACE_ID("A9360290-5828-11D0-98BF-00805F7CED21");

    virtual HRESULT GetStyle(MarkerStyle* style) = 0;         // 9
    virtual HRESULT SetStyle(MarkerStyle style) = 0;          // 10
    virtual HRESULT GetOutlined(VARIANT_BOOL* outlined) = 0;  // 11
    virtual HRESULT SetOutlined(VARIANT_BOOL outlined) = 0;   // 12
    /// A negative size stands for a hairline.
    virtual HRESULT GetOutlineSize(double* points) = 0;   // 13
    virtual HRESULT SetOutlineSize(double points) = 0;    // 14
    virtual HRESULT GetOutlineColor(IColor** color) = 0;  // 15
    virtual HRESULT SetOutlineColor(IColor* color) = 0;   // 16
};

/// One glyph of a font, centred on the point. The font "OXAR North" is built in.
struct ICharacterMarkerSymbol : IMarkerSymbol {
    OXAR_INTERFACE_ID("7914E5E7-C892-11D0-8BB6-080009EE4E41");

    virtual HRESULT GetFont(IFontDisp** font) = 0;          // 9
    virtual HRESULT SetFont(IFontDisp* font) = 0;           // 10
    virtual HRESULT GetCharacterIndex(int32_t* index) = 0;  // 11
    virtual HRESULT SetCharacterIndex(int32_t index) = 0;   // 12
};

/// A marker symbol made of other marker symbols.
struct IMultiLayerMarkerSymbol : IMarkerSymbol {
    OXAR_INTERFACE_ID("7914E5E4-C892-11D0-8BB6-080009EE4E41");

    OXAR_UNUSED_SLOTS(9, 12);
    virtual HRESULT GetLayerCount(int32_t* count) = 0;                   // 13
    virtual HRESULT GetLayer(int32_t index, IMarkerSymbol** layer) = 0;  // 14
};

/// Which part of a text lies at its anchor point.
enum class HorizontalAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
enum class VerticalAlignment : int32_t { Top = 0, Center = 1, Baseline = 2, Bottom = 3 };

/// A symbol for text. Its size and the size of its font are one value.
struct ITextSymbol : IUnknown {
    OXAR_INTERFACE_ID("A80B5E91-7F9C-11D0-9410-080009EEBECB");

    virtual HRESULT GetSize(double* points) = 0;                                 // 3
    virtual HRESULT SetSize(double points) = 0;                                  // 4
    virtual HRESULT GetColor(IColor** color) = 0;                                // 5
    virtual HRESULT SetColor(IColor* color) = 0;                                 // 6
    virtual HRESULT GetAngle(double* degrees) = 0;                               // 7
    virtual HRESULT SetAngle(double degrees) = 0;                                // 8
    virtual HRESULT GetFont(IFontDisp** font) = 0;                               // 9
    virtual HRESULT SetFont(IFontDisp* font) = 0;                                // 10
    virtual HRESULT GetHorizontalAlignment(HorizontalAlignment* alignment) = 0;  // 11
    virtual HRESULT SetHorizontalAlignment(HorizontalAlignment alignment) = 0;   // 12
    virtual HRESULT GetVerticalAlignment(VerticalAlignment* alignment) = 0;      // 13
    virtual HRESULT SetVerticalAlignment(VerticalAlignment alignment) = 0;       // 14
    virtual HRESULT GetRightToLeft(VARIANT_BOOL* right_to_left) = 0;             // 15
    virtual HRESULT SetRightToLeft(VARIANT_BOOL right_to_left) = 0;              // 16
    /// The text that ISymbol::Draw draws.
    virtual HRESULT GetText(BSTR* text) = 0;  // 17
    virtual HRESULT SetText(BSTR text) = 0;   // 18
    /// Draws `text` at a point, leaving the symbol's own text alone.
    virtual HRESULT DrawString(IDisplay* display, IPoint* anchor, BSTR text) = 0;  // 19
    /// The size of `text` in points, wrapped at `wrap_width` points unless that is 0.
    virtual HRESULT MeasureString(BSTR text, double wrap_width, double* width, double* height) = 0;  // 20
};

enum class MaskStyle : int32_t { None = 0, Halo = 1 };

/// The halo that sets a text off from what lies beneath it; white unless another colour is given.
struct ISymbolMask : IUnknown {
    OXAR_INTERFACE_ID("6A7EF984-6924-11D2-980D-0080C7E04196");

    virtual HRESULT GetMaskStyle(MaskStyle* style) = 0;  // 3
    virtual HRESULT SetMaskStyle(MaskStyle style) = 0;   // 4
    virtual HRESULT GetMaskSize(double* points) = 0;     // 5
    virtual HRESULT SetMaskSize(double points) = 0;      // 6
    virtual HRESULT GetMaskColor(IColor** color) = 0;    // 7
    virtual HRESULT SetMaskColor(IColor* color) = 0;     // 8
};

/// A layout switch that text symbols and text elements keep for their clients.
struct ITextLayoutSwitch : IUnknown {
    OXAR_INTERFACE_ID("086C95CB-4366-467F-B6A3-6F8A2B693F97");

    virtual HRESULT GetLayoutSwitch(VARIANT_BOOL* on) = 0;  // 3
    virtual HRESULT SetLayoutSwitch(VARIANT_BOOL on) = 0;   // 4
};

inline constexpr CLSID CLSID_RgbColor = ParseGuid("7EE9C496-D123-11D0-8383-080009B996CC");
inline constexpr CLSID CLSID_TwoColorRamp = ParseGuid("BEB8709B-C0B4-11D0-8379-080009B996CC");
inline constexpr CLSID CLSID_SimpleLineSymbol = ParseGuid("7914E5F9-C892-11D0-8BB6-080009EE4E41");
inline constexpr CLSID CLSID_SimpleFillSymbol = ParseGuid("7914E603-C892-11D0-8BB6-080009EE4E41");
inline constexpr CLSID CLSID_MultiLayerFillSymbol = ParseGuid("F73E7C0F-D48D-40B6-98A8-FAB02AD2D0B3");
inline constexpr CLSID CLSID_SimpleMarkerSymbol = ParseGuid("7914E5FE-C892-11D0-8BB6-080009EE4E41");
inline constexpr CLSID CLSID_CharacterMarkerSymbol = ParseGuid("7914E600-C892-11D0-8BB6-080009EE4E41");
inline constexpr CLSID CLSID_TextSymbol = ParseGuid("B65A3E74-2993-11D1-9A43-0080C7EC5C96");

}  // namespace oxar

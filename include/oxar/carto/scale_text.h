#pragma once

#include "oxar/carto/surround.h"
#include "oxar/suite/units.h"

namespace oxar {

struct INumberFormat;
struct ITextSymbol;

enum class ScaleTextStyle : int32_t {
    Absolute = 0,  ///< 1:24,000
    Relative = 1,  ///< 1 inch = 2.5 miles
};

/// A surround that writes the scale of its map as one line of text.
struct IScaleText : IMapSurround {
    OXAR_INTERFACE_ID("7A3F91F0-B9E3-11D1-8756-0000F8751720");

    /// The text as it was last measured or drawn.
    virtual HRESULT GetText(BSTR* text) = 0;              // 13
    virtual HRESULT SetSymbol(ITextSymbol* symbol) = 0;   // 14
    virtual HRESULT GetSymbol(ITextSymbol** symbol) = 0;  // 15
    /// Leaves the separator as it is.
    virtual HRESULT SetStyle(ScaleTextStyle style) = 0;   // 16
    virtual HRESULT GetStyle(ScaleTextStyle* style) = 0;  // 17
    /// Kept and saved for the host; it is no part of the scale text.
    virtual HRESULT SetFreeText(BSTR text) = 0;   // 18
    virtual HRESULT GetFreeText(BSTR* text) = 0;  // 19
    /// Setting units also resets their label. Unknown map units become the map's distance units.
    virtual HRESULT SetPageUnits(oxarUnits units) = 0;   // 20
    virtual HRESULT GetPageUnits(oxarUnits* units) = 0;  // 21
    virtual HRESULT SetMapUnits(oxarUnits units) = 0;    // 22
    virtual HRESULT GetMapUnits(oxarUnits* units) = 0;   // 23
    /// A new label shows from the next rebuild on.
    virtual HRESULT SetPageUnitLabel(BSTR label) = 0;   // 24
    virtual HRESULT GetPageUnitLabel(BSTR* label) = 0;  // 25
    virtual HRESULT SetMapUnitLabel(BSTR label) = 0;    // 26
    virtual HRESULT GetMapUnitLabel(BSTR* label) = 0;   // 27
    /// Copied both ways; null sets the default format.
    virtual HRESULT SetNumberFormat(INumberFormat* format) = 0;   // 28
    virtual HRESULT GetNumberFormat(INumberFormat** format) = 0;  // 29
};

/// A scale text with a choice of what stands between its two sides.
struct IScaleText2 : IScaleText {
    OXAR_INTERFACE_ID("A2FE2D0C-BD0E-452F-B903-C6A80FFC94E6");

    /// Shows from the next rebuild on.
    virtual HRESULT SetSeparator(BSTR separator) = 0;   // 30
    virtual HRESULT GetSeparator(BSTR* separator) = 0;  // 31
};

inline constexpr CLSID CLSID_ScaleText = ParseGuid("7A3F91DC-B9E3-11D1-8756-0000F8751720");

}  // namespace oxar

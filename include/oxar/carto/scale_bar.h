/// Scale bars: a ground distance drawn at the scale of a map.
///
/// Sizes are in points. A bar copies the symbols and formats that it is given, and hands out copies.
#pragma once

#include "oxar/carto/surround.h"
#include "oxar/suite/units.h"

namespace oxar {

struct IColor;
struct IFillSymbol;
struct ILineSymbol;
struct INumberFormat;
struct ITextSymbol;

/// Where the name of the units stands. At "ends" and "before and after" it stands twice.
enum oxarUnitLabelPosition : int32_t {
    oxarScaleBarAbove = 0,
    oxarScaleBarBeforeLabels = 1,
    oxarScaleBarAfterLabels = 2,
    oxarScaleBarBeforeBar = 3,
    oxarScaleBarAfterBar = 4,
    oxarScaleBarBelow = 5,
    oxarScaleBarAboveLeft = 6,
    oxarScaleBarAboveRight = 7,
    oxarScaleBarAboveEnds = 8,
    oxarScaleBarBeforeAndAfterLabels = 9,
    oxarScaleBarBeforeAndAfterBar = 10,
    oxarScaleBarBelowLeft = 11,
    oxarScaleBarBelowRight = 12,
    oxarScaleBarBelowEnds = 13,
};

/// Which places along a bar get a number, or a mark.
enum oxarLabelFrequency : int32_t {
    oxarScaleBarNone = 0,
    oxarScaleBarOne = 1,             ///< The whole length, in the middle. For marks, the same as the next.
    oxarScaleBarMajorDivisions = 2,  ///< The two ends and zero.
    oxarScaleBarDivisions = 3,
    oxarScaleBarDivisionsAndFirstMidpoint = 4,
    oxarScaleBarDivisionsAndFirstSubdivisions = 5,
    oxarScaleBarDivisionsAndSubdivisions = 6,
};

/// Where numbers or marks stand. Marks at the top or bottom lie inside the bar; numbers there lie outside.
enum oxarVerticalPosition : int32_t {
    oxarAbove = 0,
    oxarTop = 1,
    oxarOn = 2,
    oxarBottom = 3,
    oxarBelow = 4,
};

/// What a bar changes in order to fill the width that it is given.
enum oxarResizeHint : int32_t {
    oxarScaleBarFixed = 0,
    oxarScaleBarAutoDivision = 1,              ///< The length of a division.
    oxarScaleBarAutoDivisions = 2,             ///< The number of divisions.
    oxarScaleBarAutoDivisionAndDivisions = 3,  ///< The number and, when that gets too small or too large, the length.
};

/// What the scale bars of all styles have. They also answer IScaleMarks, IGraphicsComposite and IPropertySupport.
struct IScaleBar : IMapSurround {
    OXAR_INTERFACE_ID("1F6BFD2A-FD48-4F4D-A9E6-6B0BCF6E8C24");

    /// The ground length of one division, in the bar's units. While the bar has had to replace the value that was
    /// set, the getter still answers that value.
    virtual HRESULT GetDivision(double* length) = 0;  // 13
    virtual HRESULT SetDivision(double length) = 0;   // 14
    /// Those left of zero included.
    virtual HRESULT GetDivisions(int16_t* count) = 0;            // 15
    virtual HRESULT SetDivisions(int16_t count) = 0;             // 16
    virtual HRESULT GetDivisionsBeforeZero(int16_t* count) = 0;  // 17
    virtual HRESULT SetDivisionsBeforeZero(int16_t count) = 0;   // 18
    virtual HRESULT GetSubdivisions(int16_t* count) = 0;         // 19
    virtual HRESULT SetSubdivisions(int16_t count) = 0;          // 20
    /// Other units also replace the unit label by their name.
    virtual HRESULT GetUnits(oxarUnits* units) = 0;                             // 21
    virtual HRESULT SetUnits(oxarUnits units) = 0;                              // 22
    virtual HRESULT GetUnitLabel(BSTR* text) = 0;                               // 23
    virtual HRESULT SetUnitLabel(BSTR text) = 0;                                // 24
    virtual HRESULT GetUnitLabelPosition(oxarUnitLabelPosition* position) = 0;  // 25
    virtual HRESULT SetUnitLabelPosition(oxarUnitLabelPosition position) = 0;   // 26
    virtual HRESULT GetUnitLabelGap(double* points) = 0;                        // 27
    virtual HRESULT SetUnitLabelGap(double points) = 0;                         // 28
    virtual HRESULT GetUnitLabelSymbol(ITextSymbol** symbol) = 0;               // 29
    virtual HRESULT SetUnitLabelSymbol(ITextSymbol* symbol) = 0;                // 30
    virtual HRESULT GetLabelFrequency(oxarLabelFrequency* frequency) = 0;       // 31
    virtual HRESULT SetLabelFrequency(oxarLabelFrequency frequency) = 0;        // 32
    /// Setting null brings back the default format.
    virtual HRESULT GetNumberFormat(INumberFormat** format) = 0;           // 33
    virtual HRESULT SetNumberFormat(INumberFormat* format) = 0;            // 34
    virtual HRESULT GetLabelPosition(oxarVerticalPosition* position) = 0;  // 35
    virtual HRESULT SetLabelPosition(oxarVerticalPosition position) = 0;   // 36
    virtual HRESULT GetLabelGap(double* points) = 0;                       // 37
    virtual HRESULT SetLabelGap(double points) = 0;                        // 38
    virtual HRESULT GetLabelSymbol(ITextSymbol** symbol) = 0;              // 39
    virtual HRESULT SetLabelSymbol(ITextSymbol* symbol) = 0;               // 40
    virtual HRESULT GetBarColor(IColor** color) = 0;                       // 41
    virtual HRESULT SetBarColor(IColor* color) = 0;                        // 42
    virtual HRESULT GetBarHeight(double* points) = 0;                      // 43
    virtual HRESULT SetBarHeight(double points) = 0;                       // 44
    virtual HRESULT GetResizeHint(oxarResizeHint* hint) = 0;               // 45
    virtual HRESULT SetResizeHint(oxarResizeHint hint) = 0;                // 46
    /// Takes the map's distance units, and a round division that is about an inch long on the screen.
    virtual HRESULT SyncUnitsWithMap() = 0;  // 47
};

/// A scale bar that can write quarters and halves as single characters.
struct IScaleBar2 : IScaleBar {
    OXAR_INTERFACE_ID("6757658A-645C-4E10-8D43-98F5F5535B96");

    virtual HRESULT GetUseFractionCharacters(VARIANT_BOOL* use) = 0;  // 48
    virtual HRESULT SetUseFractionCharacters(VARIANT_BOOL use) = 0;   // 49
};

/// The tick marks of a scale bar.
struct IScaleMarks : IUnknown {
    OXAR_INTERFACE_ID("6DFAE8E7-ECAA-11D0-8682-0000F8751720");

    virtual HRESULT GetDivisionMarkSymbol(ILineSymbol** symbol) = 0;      // 3
    virtual HRESULT SetDivisionMarkSymbol(ILineSymbol* symbol) = 0;       // 4
    virtual HRESULT GetSubdivisionMarkSymbol(ILineSymbol** symbol) = 0;   // 5
    virtual HRESULT SetSubdivisionMarkSymbol(ILineSymbol* symbol) = 0;    // 6
    virtual HRESULT GetDivisionMarkHeight(double* points) = 0;            // 7
    virtual HRESULT SetDivisionMarkHeight(double points) = 0;             // 8
    virtual HRESULT GetSubdivisionMarkHeight(double* points) = 0;         // 9
    virtual HRESULT SetSubdivisionMarkHeight(double points) = 0;          // 10
    virtual HRESULT GetMarkPosition(oxarVerticalPosition* position) = 0;  // 11
    virtual HRESULT SetMarkPosition(oxarVerticalPosition position) = 0;   // 12
    virtual HRESULT GetMarkFrequency(oxarLabelFrequency* frequency) = 0;  // 13
    virtual HRESULT SetMarkFrequency(oxarLabelFrequency frequency) = 0;   // 14
};

/// A scale bar whose boxes take turns between two fills. The box height is the bar's height.
struct IDoubleFillScaleBar : IUnknown {
    OXAR_INTERFACE_ID("6DFAE8E5-ECAA-11D0-8682-0000F8751720");

    virtual HRESULT GetFillSymbol1(IFillSymbol** symbol) = 0;  // 3
    virtual HRESULT SetFillSymbol1(IFillSymbol* symbol) = 0;   // 4
    virtual HRESULT GetFillSymbol2(IFillSymbol** symbol) = 0;  // 5
    virtual HRESULT SetFillSymbol2(IFillSymbol* symbol) = 0;   // 6
    virtual HRESULT GetBoxHeight(double* points) = 0;          // 7
    virtual HRESULT SetBoxHeight(double points) = 0;           // 8
};

/// A scale bar of one box. The box height is the bar's height.
struct ISingleFillScaleBar : IUnknown {
    OXAR_INTERFACE_ID("6DFAE8E4-ECAA-11D0-8682-0000F8751720");

    virtual HRESULT GetFillSymbol(IFillSymbol** symbol) = 0;  // 3
    virtual HRESULT SetFillSymbol(IFillSymbol* symbol) = 0;   // 4
    virtual HRESULT GetBoxHeight(double* points) = 0;         // 5
    virtual HRESULT SetBoxHeight(double points) = 0;          // 6
};

/// A scale bar that is a line.
struct IScaleLine : IUnknown {
    OXAR_INTERFACE_ID("6DFAE8E3-ECAA-11D0-8682-0000F8751720");

    virtual HRESULT GetLineSymbol(ILineSymbol** symbol) = 0;  // 3
    virtual HRESULT SetLineSymbol(ILineSymbol* symbol) = 0;   // 4
};

/// A scale bar's XML holds a name that is none of its enumeration's.
inline constexpr HRESULT E_UNKNOWN_XML_NAME = static_cast<HRESULT>(0x80043066);

inline constexpr CLSID CLSID_AlternatingScaleBar = ParseGuid("6589F147-F7F7-11D2-B872-00600802E603");
inline constexpr CLSID CLSID_DoubleAlternatingScaleBar = ParseGuid("6589F148-F7F7-11D2-B872-00600802E603");
inline constexpr CLSID CLSID_HollowScaleBar = ParseGuid("6589F143-F7F7-11D2-B872-00600802E603");
inline constexpr CLSID CLSID_SingleDivisionScaleBar = ParseGuid("6589F146-F7F7-11D2-B872-00600802E603");
inline constexpr CLSID CLSID_ScaleLine = ParseGuid("6589F140-F7F7-11D2-B872-00600802E603");
inline constexpr CLSID CLSID_SteppedScaleLine = ParseGuid("6589F141-F7F7-11D2-B872-00600802E603");

/// The component category of the styles above.
inline constexpr GUID CATID_ScaleBars = ParseGuid("34DC96D1-186D-11D3-B8A3-00600802E603");

}  // namespace oxar

#pragma once

#include "oxar/carto/surround.h"

namespace oxar {

struct IColor;
struct IMarkerSymbol;
struct IPoint;

/// Which north an arrow shows.
enum class NorthAngleMode : int32_t {
    GridNorth = 0,  ///< The y axis of the map's coordinates.
    TrueNorth = 1,  ///< The meridian through the reference point.
};

/// A surround that shows where north lies on its map. Sizes are in points, angles in degrees anticlockwise.
struct INorthArrow : IMapSurround {
    OXAR_INTERFACE_ID("7A3F91F1-B9E3-11D1-8756-0000F8751720");

    virtual HRESULT GetColor(IColor** color) = 0;   // 13
    virtual HRESULT SetColor(IColor* color) = 0;    // 14
    virtual HRESULT GetSize(double* points) = 0;    // 15
    virtual HRESULT SetSize(double points) = 0;     // 16
    virtual HRESULT GetAngle(double* degrees) = 0;  // 17
    /// Subtracted from the angle that follows from the map.
    virtual HRESULT GetCalibrationAngle(double* degrees) = 0;  // 18
    virtual HRESULT SetCalibrationAngle(double degrees) = 0;   // 19
    /// Where true north is taken; null for the centre of the view. It counts from the next change of the angle on.
    virtual HRESULT GetReferencePoint(IPoint** point) = 0;  // 20
    virtual HRESULT SetReferencePoint(IPoint* point) = 0;   // 21
};

/// A north arrow with a choice of north.
struct INorthArrow2 : INorthArrow {
    OXAR_INTERFACE_ID("05270DA7-FB6C-40E6-B1E6-7EC2C02B628C");

    virtual HRESULT SetAngleMode(NorthAngleMode mode) = 0;   // 22
    virtual HRESULT GetAngleMode(NorthAngleMode* mode) = 0;  // 23
};

/// A north arrow that is drawn with a marker symbol.
struct IMarkerNorthArrow : IUnknown {
    OXAR_INTERFACE_ID("7A3F91F3-B9E3-11D1-8756-0000F8751720");

    virtual HRESULT GetMarkerSymbol(IMarkerSymbol** symbol) = 0;  // 3
    /// The symbol keeps its own angle until the arrow's next changes.
    virtual HRESULT SetMarkerSymbol(IMarkerSymbol* symbol) = 0;  // 4
};

inline constexpr CLSID CLSID_MarkerNorthArrow = ParseGuid("7A3F91DD-B9E3-11D1-8756-0000F8751720");

}  // namespace oxar

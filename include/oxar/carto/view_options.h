// What a map is clipped to, and what its extent follows.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/units.h"

namespace oxar {

struct IBorder;
struct IEnvelope;
struct IGeometry;
struct ILayer;
struct IMap;
struct IPageIndex;
struct ISet;

enum class ClipType : int32_t { None = 0, Custom = 1, MapShape = 2, PageShape = 3 };

enum class AutoExtentType : int32_t {
    None = 0,
    FixedScale = 1,
    FixedExtent = 2,
    SourceWithRatio = 3,        ///< the source map's extent, times the margin
    SourceWithDistance = 4,     ///< ... with a margin on the ground
    SourceWithFrameMargin = 5,  ///< ... with a margin on the page
    PageDriven = 6,             ///< someone else sets the extent; the map applies no rule
};

/// The shape that a map is clipped to.
struct IMapClipOptions : IUnknown {
    OXAR_INTERFACE_ID("49522374-EC8E-4C1A-BA3B-2A4CC963652C");

    virtual HRESULT GetClipType(ClipType* type) = 0;  // 3
    virtual HRESULT SetClipType(ClipType type) = 0;   // 4
    virtual HRESULT GetClipMap(IMap** map) = 0;       // 5
    /// E_INVALIDARG for the map itself.
    virtual HRESULT SetClipMap(IMap* map) = 0;  // 6
    /// Applies the clip type first, so type None drops the geometry.
    virtual HRESULT GetClipGeometry(IGeometry** geometry) = 0;  // 7
    /// A geometry turns type None into Custom.
    virtual HRESULT SetClipGeometry(IGeometry* geometry) = 0;  // 8
    virtual HRESULT GetClipBorder(IBorder** border) = 0;       // 9
    virtual HRESULT SetClipBorder(IBorder* border) = 0;        // 10
    /// The layers that are drawn unclipped. The set is copied both ways.
    virtual HRESULT GetClipExemptLayers(ISet** layers) = 0;    // 11
    virtual HRESULT SetClipExemptLayers(ISet* layers) = 0;     // 12
    virtual HRESULT SetClipOptionValue(VARIANT_BOOL on) = 0;   // 13
    virtual HRESULT GetClipOptionValue(VARIANT_BOOL* on) = 0;  // 14
};

/// A host's record of how a clip shape was made. The map stores and saves it, and reads none of it.
struct IClipShapeSettings : IUnknown {
    OXAR_INTERFACE_ID("7D4105D7-82FE-11D3-92CD-00600802E603");

    virtual HRESULT SetClipShapeKind(int16_t kind) = 0;              // 3
    virtual HRESULT GetClipShapeKind(int16_t* kind) = 0;             // 4
    virtual HRESULT SetClipShapeSource(IUnknown* source) = 0;        // 5
    virtual HRESULT GetClipShapeSource(IUnknown** source) = 0;       // 6
    virtual HRESULT SetClipShapeFilter(int16_t filter) = 0;          // 7
    virtual HRESULT GetClipShapeFilter(int16_t* filter) = 0;         // 8
    virtual HRESULT SetClipShapeEnvelope(IEnvelope* envelope) = 0;   // 9
    virtual HRESULT GetClipShapeEnvelope(IEnvelope** envelope) = 0;  // 10
    virtual HRESULT SetClipShapeUnits(int16_t units) = 0;            // 11
    virtual HRESULT GetClipShapeUnits(int16_t* units) = 0;           // 12
    virtual HRESULT SetClipShapeOption(int16_t option) = 0;          // 13
    virtual HRESULT GetClipShapeOption(int16_t* option) = 0;         // 14
};

/// A rule that sets a map's extent in place of the user's pans and zooms.
struct IMapAutoExtentOptions : IUnknown {
    OXAR_INTERFACE_ID("E5461B30-C74F-47F0-BDF3-65898AC2B622");

    virtual HRESULT GetAutoExtentType(AutoExtentType* type) = 0;  // 3
    /// Changing to a fixed scale or extent clears the extent history.
    virtual HRESULT SetAutoExtentType(AutoExtentType type) = 0;  // 4
    /// The map's present scale while none is stored.
    virtual HRESULT GetAutoExtentScale(double* scale) = 0;  // 5
    virtual HRESULT SetAutoExtentScale(double scale) = 0;   // 6
    /// The visible extent unless the type is FixedExtent.
    virtual HRESULT GetAutoExtentBounds(IEnvelope** extent) = 0;     // 7
    virtual HRESULT SetAutoExtentBounds(IEnvelope* extent) = 0;      // 8
    virtual HRESULT GetAutoExtentSourceMap(IMap** map) = 0;          // 9
    virtual HRESULT SetAutoExtentSourceMap(IMap* map) = 0;           // 10
    virtual HRESULT GetAutoExtentMargin(double* margin) = 0;         // 11
    virtual HRESULT SetAutoExtentMargin(double margin) = 0;          // 12
    virtual HRESULT GetAutoExtentMarginUnits(oxarUnits* units) = 0;  // 13
    virtual HRESULT SetAutoExtentMarginUnits(oxarUnits units) = 0;   // 14
    virtual HRESULT GetAutoExtentSourceLayer(ILayer** layer) = 0;    // 15
    /// A layer of this map whose features widen the source map's extent; E_INVALIDARG for any other.
    virtual HRESULT SetAutoExtentSourceLayer(ILayer* layer) = 0;  // 16
    virtual HRESULT IsZoomLocked(VARIANT_BOOL* locked) = 0;       // 17
    virtual HRESULT IsPanLocked(VARIANT_BOOL* locked) = 0;        // 18
};

/// A map that follows a series of pages.
struct IPageIndexClient : IUnknown {
    OXAR_INTERFACE_ID("19CE42E7-9A21-4699-B2A4-66586189D4A6");

    virtual HRESULT GetPageIndex(IPageIndex** pages) = 0;  // 3
    /// Kept without a reference: the page index puts null before it goes away.
    virtual HRESULT PutPageIndex(IPageIndex* pages) = 0;   // 4
    virtual HRESULT OnPageChanged(IPageIndex* pages) = 0;  // 5
};

}  // namespace oxar

// The base map blender, which shows basemap layers alone while the user navigates.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct ILayer;
struct IScreenDisplay;
struct ISpatialReference;
struct ITrackCancel;

/// Blends basemap layers into one image and keeps it. A `background` is a colour, or -1 for none.
struct IBaseMapBlender : IUnknown {
    OXAR_INTERFACE_ID("597C55F9-1B5C-45A8-B5ED-933EC9F5ED69");

    /// S_OK when the layers must be collected again, else S_FALSE. A non-zero `force` makes it so.
    virtual HRESULT NeedsCollection(int32_t force) = 0;  // 3
    virtual HRESULT EndCollection() = 0;                 // 4
    /// Layers are added from the bottom up.
    virtual HRESULT AddLayer(ILayer* layer) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 6);
    /// Forgets the layers and the image; also the notice that the map's layers or its clip changed.
    virtual HRESULT StartCollection() = 0;              // 7
    virtual HRESULT GetLayerCount(int32_t* count) = 0;  // 8
    OXAR_UNUSED_SLOTS(9, 11);
    virtual HRESULT DrawLayers(IDisplay* display, OLE_HANDLE dc, int32_t background, double scale,
                               ITrackCancel* tracker, VARIANT_BOOL keep_image, ISpatialReference* reference,
                               VARIANT_BOOL* go) = 0;  // 12
    /// S_FALSE when the layers must be drawn again, S_OK when the kept image can be presented.
    virtual HRESULT Prepare(IDisplay* display, OLE_HANDLE dc, int32_t background, double scale,
                            ISpatialReference* reference, VARIANT_BOOL* go) = 0;  // 13
    virtual HRESULT BeforeFullDraw(IDisplay* display) = 0;                        // 14
    /// Clears `go` when nothing is left for the map to draw.
    virtual HRESULT DrawFromState(IDisplay* display, OLE_HANDLE dc, int32_t background, double scale,
                                  ITrackCancel* tracker, ISpatialReference* reference, VARIANT_BOOL* go) = 0;  // 15
    virtual HRESULT AfterGeography(VARIANT_BOOL go) = 0;                                                       // 16
    virtual HRESULT AfterFullDraw(IDisplay* display) = 0;                                                      // 17
    virtual HRESULT PresentImage(IDisplay* display, OLE_HANDLE dc) = 0;                                        // 18
    virtual HRESULT Attach(IScreenDisplay* display) = 0;                                                       // 19
    virtual HRESULT Detach() = 0;                                                                              // 20
    /// Answers the result of the last blend.
    virtual HRESULT GetLastResult() = 0;  // 21
};

/// What the map tells the blender about a quick draw.
struct IBlenderQuickDraw : IUnknown {
    OXAR_INTERFACE_ID("C05D4160-464B-4EE6-B8D7-5EEDBACE6FD6");

    virtual HRESULT SetQuickDrawing(VARIANT_BOOL quick) = 0;  // 3
    /// The window's device context that now shows the kept image.
    virtual HRESULT SetTargetDeviceContext(OLE_HANDLE dc) = 0;  // 4
};

inline constexpr CLSID CLSID_BaseMapBlender = ParseGuid("2BF8060A-5806-48E1-9E14-F3140879DE86");

}  // namespace oxar

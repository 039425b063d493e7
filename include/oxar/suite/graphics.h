/// Graphics layers: layers that hold elements instead of data, and the containers that they are.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"
#include "oxar/suite/draw_phases.h"

namespace oxar {

struct IDisplay;
struct IElement;
struct IEnumElement;
struct IGeometry;
struct IGroupElement;
struct ILayer;
struct IScreenDisplay;
struct ITrackCancel;

/// The position that puts a new element above all others.
inline constexpr int32_t kOnTopOfElements = -1;

/// Elements in drawing order: position 0 is the bottom one.
struct IGraphicsContainer : IUnknown {
    OXAR_INTERFACE_ID("D09411D1-4BB4-11D1-B6CC-080009B996CC");

    /// S_FALSE and null at the end of the walk.
    virtual HRESULT Next(IElement** element) = 0;  // 3
    virtual HRESULT Reset() = 0;                   // 4
    /// A position that does not exist means on top.
    virtual HRESULT AddElement(IElement* element, int32_t position) = 0;        // 5
    virtual HRESULT AddElements(IEnumElement* elements, int32_t position) = 0;  // 6
    /// Fails for an element that the container does not hold.
    virtual HRESULT DeleteElement(IElement* element) = 0;                                                 // 7
    virtual HRESULT DeleteAllElements() = 0;                                                              // 8
    virtual HRESULT MoveElementToGroup(IElement* element, IGroupElement* group) = 0;                      // 9
    virtual HRESULT MoveElementFromGroup(IGroupElement* group, IElement* element, int32_t position) = 0;  // 10
    /// Both searches hand out null when they find nothing.
    virtual HRESULT LocateElements(IGeometry* point, double tolerance, IEnumElement** found) = 0;  // 11
    virtual HRESULT LocateElementsInEnvelope(IGeometry* envelope, IEnumElement** found) = 0;       // 12
    /// `position` is an integer.
    virtual HRESULT GetElementAt(VARIANT position, IElement** element) = 0;  // 13
    /// Takes note of a change to an element; fails for one that the container does not hold.
    virtual HRESULT ElementChanged(IElement* element) = 0;                         // 14
    virtual HRESULT GetElementPosition(IElement* element, int32_t* position) = 0;  // 15
    virtual HRESULT DeleteElementAt(VARIANT position) = 0;                         // 16
    virtual HRESULT RaiseToTop(IElement* element) = 0;                             // 17
    virtual HRESULT Raise(IElement* element) = 0;                                  // 18
    virtual HRESULT Lower(IElement* element) = 0;                                  // 19
    virtual HRESULT LowerToBottom(IElement* element) = 0;                          // 20
};

/// A container that can swap one element for another in place.
struct IGraphicsContainer2 : IGraphicsContainer {
    OXAR_INTERFACE_ID("B9D9D2EB-31BD-40CB-8497-6B6A68966B56");

    virtual HRESULT ReplaceElement(IElement* element, IElement* replacement) = 0;  // 21
};

/// The selected elements of a container, in the order in which they were selected.
struct IGraphicsContainerSelect : IUnknown {
    OXAR_INTERFACE_ID("D09411D2-4BB4-11D1-B6CC-080009B996CC");

    virtual HRESULT SelectElement(IElement* element) = 0;          // 3
    virtual HRESULT SelectElements(IEnumElement* elements) = 0;    // 4
    virtual HRESULT SelectAllElements() = 0;                       // 5
    virtual HRESULT UnselectElement(IElement* element) = 0;        // 6
    virtual HRESULT UnselectElements(IEnumElement* elements) = 0;  // 7
    virtual HRESULT UnselectAllElements() = 0;                     // 8
    /// A snapshot, which later changes of the selection leave alone.
    virtual HRESULT GetSelectedElements(IEnumElement** elements) = 0;           // 9
    virtual HRESULT GetSelectedElementCount(int32_t* count) = 0;                // 10
    virtual HRESULT GetSelectedElement(int32_t index, IElement** element) = 0;  // 11
    /// Where that selected element lies in the container.
    virtual HRESULT GetSelectedElementPosition(int32_t index, int32_t* position) = 0;  // 12
    virtual HRESULT IsElementSelected(IElement* element, VARIANT_BOOL* selected) = 0;  // 13
    /// The element selected last, or null.
    virtual HRESULT GetPrimaryElement(IElement** element) = 0;  // 14
    virtual HRESULT SetPrimaryElement(IElement* element) = 0;   // 15
    /// The area of the selected elements with their handles; null when none is selected.
    virtual HRESULT GetSelectionBounds(IDisplay* display, IGeometry** bounds) = 0;  // 16
};

/// A layer of elements. It also answers the three interfaces above and fires ISelectionEvents.
struct IGraphicsLayer : IUnknown {
    OXAR_INTERFACE_ID("34B2EF81-F4AC-11D1-A245-080009B6F22B");

    /// Activates the elements on the display; may be called again without a Detach between.
    virtual HRESULT Attach(IScreenDisplay* display) = 0;  // 3
    virtual HRESULT Detach() = 0;                         // 4
    /// Whether the layer is shown only while its associated layer is visible.
    virtual HRESULT GetFollowsAssociatedLayer(VARIANT_BOOL* follows) = 0;  // 5
    virtual HRESULT SetFollowsAssociatedLayer(VARIANT_BOOL follows) = 0;   // 6
    virtual HRESULT GetAssociatedLayer(ILayer** layer) = 0;                // 7
    virtual HRESULT SetAssociatedLayer(ILayer* layer) = 0;                 // 8
};

/// A map's own graphics layer, which has further graphics layers as members (ILayerMembers).
struct IBasicGraphicsLayer : IUnknown {
    OXAR_INTERFACE_ID("93E56956-347A-4A37-BAE3-46F5515270D1");

    OXAR_UNUSED_SLOTS(3, 11);
    /// Draws the layer's own elements and leaves its members to the caller.
    virtual HRESULT DrawOwnElements(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) = 0;  // 12
    /// Appends a new member; `associated` and `layer` may be null.
    virtual HRESULT AddGraphicsLayer(BSTR name, ILayer* associated, IGraphicsLayer** layer) = 0;  // 13
    OXAR_UNUSED_SLOTS(14, 14);
};

/// Marks a graphics layer that has something to draw even when its container is empty.
struct IAlwaysHasGraphics : IUnknown {
    OXAR_INTERFACE_ID("48E56B3F-EC3A-11D2-9F5C-00C04F6BC6A5");
};

inline constexpr CLSID CLSID_BasicGraphicsLayer = ParseGuid("9646BB83-9512-11D2-A2F6-080009B6F22B");
inline constexpr CLSID CLSID_GraphicsLayer = ParseGuid("78BAA335-FD23-4D35-9EDA-642CFFC6D13E");

}  // namespace oxar

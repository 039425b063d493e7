/// Graphic elements: a geometry with a symbol, placed on a map or a page; and the parts of frames.
///
/// An element copies the geometry and the symbol that it is given and hands out copies. Every element
/// also answers ITransform2D, IElementScaling, IBoundsProperties, IClone and IPersistStream.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/symbols.h"

namespace oxar {

struct IMap;
struct IPolygon;
struct ITrackCancel;

/// Tells which part of a display to redraw when an element has changed.
struct IElementRefreshArea : IUnknown {
    OXAR_INTERFACE_ID("344371CF-6249-4346-B1CE-B7961463F129");

    OXAR_UNUSED_SLOTS(3, 5);
    /// The element's bounds with room for its selection handles.
    virtual HRESULT GetAreaToRefresh(IDisplay* display, IGeometry** area) = 0;  // 6
};

/// Any graphic element.
struct IElement : IUnknown {
    OXAR_INTERFACE_ID("9B001319-9ED7-11D0-859E-0800091A2A72");

    virtual HRESULT GetGeometry(IGeometry** geometry) = 0;  // 3
    virtual HRESULT SetGeometry(IGeometry* geometry) = 0;   // 4
    /// Sets `bounds` to what the element covers on the display, its symbol included.
    virtual HRESULT QueryBounds(IDisplay* display, IEnvelope* bounds) = 0;   // 5
    virtual HRESULT QueryOutline(IDisplay* display, IPolygon* outline) = 0;  // 6
    virtual HRESULT GetRefreshArea(IElementRefreshArea** area) = 0;          // 7
    virtual HRESULT Draw(IDisplay* display, ITrackCancel* tracker) = 0;      // 8
    /// Symbols count at the size they have on the display that the element is active on.
    virtual HRESULT HitTest(double x, double y, double tolerance, VARIANT_BOOL* hit) = 0;  // 9
    virtual HRESULT Activate(IDisplay* display) = 0;                                       // 10
    virtual HRESULT Deactivate() = 0;                                                      // 11
};

/// A walk over elements.
struct IEnumElement : IUnknown {
    OXAR_INTERFACE_ID("DD94D769-836D-11D0-87EC-080009EC732A");

    /// S_FALSE and null at the end.
    virtual HRESULT Next(IElement** element) = 0;  // 3
    virtual HRESULT Reset() = 0;                   // 4
};

/// Whether scaling or rotating an element also resizes or turns its marker or text; on at first.
struct IElementScaling : IUnknown {
    OXAR_INTERFACE_ID("86F32B61-7667-11D2-A2D3-080009B6F22B");

    OXAR_UNUSED_SLOTS(3, 6);
    virtual HRESULT GetTransformsSymbol(VARIANT_BOOL* transforms) = 0;  // 7
    virtual HRESULT SetTransformsSymbol(VARIANT_BOOL transforms) = 0;   // 8
};

/// How the bounds of an element or surround behave.
struct IBoundsProperties : IUnknown {
    OXAR_INTERFACE_ID("7AD72C5D-EB8A-11D3-9314-00600802E603");

    /// Whether an editor should keep the proportions when it resizes the bounds.
    virtual HRESULT GetKeepsProportions(VARIANT_BOOL* keeps) = 0;  // 3
    virtual HRESULT SetKeepsProportions(VARIANT_BOOL keeps) = 0;   // 4
    /// Whether the size follows from the content, so that the outline shows it and the geometry does not.
    virtual HRESULT GetSizedByContent(VARIANT_BOOL* sized) = 0;  // 5
};

/// The nine places of a rectangle that something can be anchored to.
enum oxarAnchorPointEnum : int32_t {
    oxarAnchorTopLeft = 0,
    oxarAnchorTopCenter = 1,
    oxarAnchorTopRight = 2,
    oxarAnchorMiddleLeft = 3,
    oxarAnchorCenter = 4,
    oxarAnchorMiddleRight = 5,
    oxarAnchorBottomLeft = 6,
    oxarAnchorBottomCenter = 7,
    oxarAnchorBottomRight = 8,
};

/// Where an element wants to lie in the rectangle that it is placed in.
struct IElementAnchor : IUnknown {
    OXAR_INTERFACE_ID("7D019A0E-F450-48FE-8A78-A2F0CB8EF3A4");

    virtual HRESULT GetAnchor(oxarAnchorPointEnum* anchor) = 0;  // 3
    virtual HRESULT SetAnchor(oxarAnchorPointEnum anchor) = 0;   // 4
};

/// A marker at a point.
struct IMarkerElement : IUnknown {
    OXAR_INTERFACE_ID("530FD711-EF0C-11D0-83A0-080009B996CC");

    virtual HRESULT GetSymbol(IMarkerSymbol** symbol) = 0;  // 3
    virtual HRESULT SetSymbol(IMarkerSymbol* symbol) = 0;   // 4
};

/// A polyline.
struct ILineElement : IUnknown {
    OXAR_INTERFACE_ID("FF44A611-DCF6-11D0-838B-080009B996CC");

    virtual HRESULT GetSymbol(ILineSymbol** symbol) = 0;  // 3
    virtual HRESULT SetSymbol(ILineSymbol* symbol) = 0;   // 4
};

/// A polygon or rectangle.
struct IFillShapeElement : IUnknown {
    OXAR_INTERFACE_ID("3E150C0D-19F5-11D3-9F9E-00C04F6BC8DD");

    virtual HRESULT GetSymbol(IFillSymbol** symbol) = 0;  // 3
    virtual HRESULT SetSymbol(IFillSymbol* symbol) = 0;   // 4
};

/// Marks the fill-shape element that is a rectangle.
struct IRectangleElement : IUnknown {
    OXAR_INTERFACE_ID("3A9767C1-F253-11D0-83A4-080009B996CC");
};

/// A text at a point, or in a box.
struct ITextElement : IUnknown {
    OXAR_INTERFACE_ID("204034D2-F6EA-11D0-83AD-080009B996CC");

    /// The copy handed out carries the element's text; putting a symbol leaves the text alone.
    virtual HRESULT GetSymbol(ITextSymbol** symbol) = 0;  // 3
    virtual HRESULT SetSymbol(ITextSymbol* symbol) = 0;   // 4
    virtual HRESULT GetText(BSTR* text) = 0;              // 5
    virtual HRESULT SetText(BSTR text) = 0;               // 6
};

/// Marks the text element that wraps its text in a box, starting at the top.
struct IParagraphTextElement : IUnknown {
    OXAR_INTERFACE_ID("0FE52A7D-0C5A-464A-8325-3F9C7697486D");
};

/// The alignment of a text element's symbol, without taking the symbol out.
struct ITextAlignment : IUnknown {
    OXAR_INTERFACE_ID("9E65C825-858C-11D3-9FC6-00C04F6BC6A5");

    virtual HRESULT GetHorizontalAlignment(HorizontalAlignment* alignment) = 0;  // 3
    virtual HRESULT SetHorizontalAlignment(HorizontalAlignment alignment) = 0;   // 4
};

/// A picture stretched over a rectangle.
struct IPictureElement : IUnknown {
    OXAR_INTERFACE_ID("C0A341C2-CFE2-11D1-9140-0000F87808EE");

    virtual HRESULT GetPicture(IPicture** picture) = 0;  // 3
    virtual HRESULT SetPicture(IPicture* picture) = 0;   // 4
};

/// The bitmap behind a picture element.
struct IElementBitmap : IUnknown {
    OXAR_INTERFACE_ID("C0A341C4-CFE2-11D1-9140-0000F87808EE");

    /// 0 without a picture. The picture keeps the handle.
    virtual HRESULT GetBitmap(OLE_HANDLE* bitmap) = 0;  // 3
};

/// Elements that move and draw as one, the first at the bottom. It holds the members themselves.
struct IGroupElement : IUnknown {
    OXAR_INTERFACE_ID("803577D1-F8A3-11D0-83AF-080009B996CC");

    virtual HRESULT GetElements(IEnumElement** elements) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 4);
    virtual HRESULT GetElementCount(int32_t* count) = 0;                // 5
    virtual HRESULT GetElement(int32_t index, IElement** element) = 0;  // 6
    virtual HRESULT AddElement(IElement* element) = 0;                  // 7
    virtual HRESULT DeleteElement(IElement* element) = 0;               // 8
    /// Lets go of every member.
    virtual HRESULT ClearElements() = 0;  // 9
};

/// A group that can be told that its members were changed behind its back.
struct IGroupElementUpdate : IGroupElement {
    OXAR_INTERFACE_ID("980E4829-83F1-42DD-A1BD-1B30A1824DE2");

    virtual HRESULT Update() = 0;  // 10
};

/// The element of a page layout that shows a map.
struct IMapFrame : IUnknown {
    OXAR_INTERFACE_ID("9B00131B-9ED7-11D0-859E-0800091A2A72");

    virtual HRESULT GetMap(IMap** map) = 0;  // 3
};

/// What is drawn along the edge of a frame.
struct IBorder : IUnknown {
    OXAR_INTERFACE_ID("E4240307-DD41-11D2-B868-00600802E603");

    OXAR_UNUSED_SLOTS(3, 8);
    virtual HRESULT Draw(IDisplay* display, IGeometry* frame) = 0;  // 9
};

/// A border drawn with a line symbol.
struct ISymbolBorder : IBorder {
    OXAR_INTERFACE_ID("E4240308-DD41-11D2-B868-00600802E603");

    virtual HRESULT GetLineSymbol(ILineSymbol** symbol) = 0;  // 10
    virtual HRESULT SetLineSymbol(ILineSymbol* symbol) = 0;   // 11
};

/// What is drawn behind the content of a frame or a map.
struct IBackground : IUnknown {
    OXAR_INTERFACE_ID("E4240309-DD41-11D2-B868-00600802E603");

    OXAR_UNUSED_SLOTS(3, 8);
    virtual HRESULT Draw(IDisplay* display, IGeometry* frame) = 0;  // 9
};

/// A background drawn with a fill symbol.
struct ISymbolBackground : IBackground {
    OXAR_INTERFACE_ID("4FD8CBB7-E13B-11D2-B868-00600802E603");

    virtual HRESULT GetFillSymbol(IFillSymbol** symbol) = 0;  // 10
    virtual HRESULT SetFillSymbol(IFillSymbol* symbol) = 0;   // 11
};

/// How far a border or background is shifted from its frame and reaches beyond it, in points.
struct IFrameOffsets : IUnknown {
    OXAR_INTERFACE_ID("6A75A961-36FC-44A9-8BAF-30195DE20C58");

    OXAR_UNUSED_SLOTS(3, 6);
    virtual HRESULT GetHorizontalOffset(double* points) = 0;  // 7
    virtual HRESULT SetHorizontalOffset(double points) = 0;   // 8
    virtual HRESULT GetVerticalOffset(double* points) = 0;    // 9
    virtual HRESULT SetVerticalOffset(double points) = 0;     // 10
    virtual HRESULT GetGap(double* points) = 0;               // 11
    virtual HRESULT SetGap(double points) = 0;                // 12
};

/// The frame of an element. Each part may be null, and all are at first.
struct IElementFrame : IUnknown {
    OXAR_INTERFACE_ID("D1B1B855-5885-4D7F-A444-A02E3E1078C3");

    virtual HRESULT GetBorder(IBorder** border) = 0;              // 3
    virtual HRESULT SetBorder(IBorder* border) = 0;               // 4
    virtual HRESULT GetBackground(IBackground** background) = 0;  // 5
    virtual HRESULT SetBackground(IBackground* background) = 0;   // 6
    /// A second background, drawn first; its offsets make it a shadow.
    virtual HRESULT GetShadow(IBackground** shadow) = 0;  // 7
    virtual HRESULT SetShadow(IBackground* shadow) = 0;   // 8
};

inline constexpr CLSID CLSID_MarkerElement = ParseGuid("530FD712-EF0C-11D0-83A0-080009B996CC");
inline constexpr CLSID CLSID_LineElement = ParseGuid("8AB7FBE1-D871-11D0-8389-080009B996CC");
inline constexpr CLSID CLSID_PolygonElement = ParseGuid("3A9767C7-F253-11D0-83A4-080009B996CC");
inline constexpr CLSID CLSID_RectangleElement = ParseGuid("3A9767C2-F253-11D0-83A4-080009B996CC");
inline constexpr CLSID CLSID_TextElement = ParseGuid("204034D3-F6EA-11D0-83AD-080009B996CC");
inline constexpr CLSID CLSID_ParagraphTextElement = ParseGuid("C84598B1-C4BE-4203-9132-ADA2BE57F30C");
inline constexpr CLSID CLSID_PictureElement = ParseGuid("827B9A91-C067-11D2-9F22-00C04F6BC8DD");
inline constexpr CLSID CLSID_GroupElement = ParseGuid("803577D2-F8A3-11D0-83AF-080009B996CC");
inline constexpr CLSID CLSID_SymbolBorder = ParseGuid("115FA54C-B31E-4872-88E4-0F2C53A69AC1");
inline constexpr CLSID CLSID_SymbolBackground = ParseGuid("CE7A3C71-AAF7-427F-BF4E-80EC6190DB18");

}  // namespace oxar

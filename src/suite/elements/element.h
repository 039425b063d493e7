/// What all graphic elements share.
#pragma once

#include "oxar/suite/elements.h"
#include "oxar/suite/geometry_helpers.h"
#include "suite/symbols/property_target.h"
#include "suite/symbols/symbol_painter.h"
#include "suite/symbols/value_object.h"

namespace oxar::suite {

/// The side of the squares that mark a selected element, in points.
inline constexpr double kHandleSize = 5;

/// The part of its record that every element has.
struct Placement {
    Owned<IGeometry> geometry;
    oxarAnchorPointEnum anchor = oxarAnchorBottomLeft;
    bool transforms_symbol = true;
    bool keeps_proportions = false;

    void Describe(auto& field) {
        field(u"Geometry", geometry);
        field(u"Anchor", anchor, oxarAnchorBottomRight);
        field(u"TransformsSymbol", transforms_symbol);
        field(u"KeepsProportions", keeps_proportions);
    }
};

class Element : public Implements<KXClone, IElement, ITransform2D, IElementScaling, IBoundsProperties, IElementAnchor> {
public:
    using Implements::Implements;

    // IElement
    HRESULT GetGeometry(IGeometry** geometry) override { return Place().geometry.CopyTo(geometry); }
    /// An envelope is kept as a polygon, which can be turned.
    HRESULT SetGeometry(IGeometry* geometry) override;
    HRESULT QueryBounds(IDisplay* display, IEnvelope* bounds) final;
    HRESULT QueryOutline(IDisplay* display, IPolygon* outline) final;
    HRESULT GetRefreshArea(IElementRefreshArea** area) final;
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker) final;
    HRESULT HitTest(double x, double y, double tolerance, VARIANT_BOOL* hit) final;
    HRESULT Activate(IDisplay* display) override { return Store(display_, display); }
    HRESULT Deactivate() override { return Store(display_, nullptr); }

    // ITransform2D
    HRESULT Move(double dx, double dy) override;
    HRESULT Scale(IPoint* origin, double sx, double sy) override;
    HRESULT Rotate(IPoint* origin, double radians) override;

    // IElementScaling, IBoundsProperties, IElementAnchor
    HRESULT GetTransformsSymbol(VARIANT_BOOL* transforms) final {
        return CopyOut(Place().transforms_symbol, transforms);
    }
    HRESULT SetTransformsSymbol(VARIANT_BOOL transforms) final { return Store(Place().transforms_symbol, transforms); }
    HRESULT GetKeepsProportions(VARIANT_BOOL* keeps) final { return CopyOut(Place().keeps_proportions, keeps); }
    HRESULT SetKeepsProportions(VARIANT_BOOL keeps) final { return Store(Place().keeps_proportions, keeps); }
    HRESULT GetSizedByContent(VARIANT_BOOL* sized) final { return CopyOut(IsSizedByContent(), sized); }
    HRESULT GetAnchor(oxarAnchorPointEnum* anchor) final { return CopyOut(Place().anchor, anchor); }
    HRESULT SetAnchor(oxarAnchorPointEnum anchor) final {
        return StoreChoice(Place().anchor, anchor, oxarAnchorBottomRight);
    }

protected:
    virtual Placement& Place() = 0;
    virtual bool IsSizedByContent() const { return false; }

    /// What the element covers on a display, which is not null.
    virtual WKSEnvelope Bounds(IDisplay* display) = 0;
    /// One ring around the same.
    virtual Corners Outline(IDisplay* display);
    virtual HRESULT Paint(IDisplay* display, ITrackCancel* tracker) = 0;
    /// Whether a point lies within `tolerance` of what is drawn.
    virtual bool IsNear(IPoint* point, double tolerance);

    /// Follow a transformation of the geometry while the element transforms its symbol.
    virtual void ScaleSymbol(double /*factor*/) {}
    virtual void TurnSymbol(double /*degrees*/) {}

    IGeometry* Geometry() { return Place().geometry.Get(); }
    /// The bounds of the bare geometry.
    WKSEnvelope Extent();
    /// Null while the element is not active.
    IDisplay* ActiveDisplay() const { return display_; }

private:
    ComPtr<IDisplay> display_;
};

/// An element class with its record, which extends `Placement`.
template <class Class, class Record, class Base = Element>
class ElementOf : public ValueObject<Class, Record, Base> {
public:
    using ElementOf::ValueObject::ValueObject;

protected:
    Placement& Place() final { return this->state_; }
};

template <class SymbolFace>
struct SymbolPlacement : Placement {
    Owned<SymbolFace> symbol;

    void Describe(auto& field) {
        Placement::Describe(field);
        field(u"Symbol", symbol);
    }
};

/// An element with one symbol, which may be null. As a property, a symbol of that kind replaces it; anything else
/// is offered to it.
template <class Class, class Record, class SymbolFace, class... Faces>
class SymbolElement : public Implements<ElementOf<Class, Record, PropertyTarget<Element>>, Faces...> {
public:
    using SymbolElement::Implements::Implements;

    HRESULT GetSymbol(SymbolFace** symbol) override { return this->state_.symbol.CopyTo(symbol); }
    HRESULT SetSymbol(SymbolFace* symbol) override { return this->state_.symbol.Set(symbol); }

protected:
    /// The symbol itself, or null.
    SymbolFace* Symbol() const { return this->state_.symbol.Get(); }

    WKSEnvelope Bounds(IDisplay* display) override {
        return SymbolPainter(Symbol()).Bounds(ViewportOf(display), this->Geometry());
    }

    HRESULT Paint(IDisplay* display, ITrackCancel*) override {
        const auto symbol = As<ISymbol>(Symbol());
        return symbol && this->Geometry() ? symbol->Draw(display, this->Geometry()) : S_OK;
    }

private:
    ComPtr<IUnknown> CurrentLike(IUnknown* property) final {
        if (Supports<SymbolFace>(property)) return As<IUnknown>(CloneOf(Symbol()));
        return Get(As<IPropertySupport>(Symbol()), &IPropertySupport::GetCurrent, property);
    }

    HRESULT Take(IUnknown* property) final {
        if (const auto symbol = As<SymbolFace>(property)) return SetSymbol(symbol);
        return As<IPropertySupport>(Symbol())->Apply(property, nullptr);
    }
};

/// Empty for null, and for an element that cannot tell.
WKSEnvelope BoundsOn(IElement* element, IDisplay* display);

/// The same with room for the selection handles.
WKSEnvelope SelectedBoundsOn(IElement* element, IDisplay* display);

/// The shape that stands for an element in searches and as a barrier: its outline when its size follows from its
/// content and there is a display to measure on, else its geometry.
ComPtr<IGeometry> FootprintOn(IElement* element, IDisplay* display);

bool IsWithin(IGeometry* shape, IPoint* point, double distance);

}  // namespace oxar::suite

/// The mix-ins from which the styles of scale bar are put together: the marks, and one of three kinds of body.
///
/// A part answers one interface on behalf of its bar and has its own piece of the stream. Its symbols may be null.
#pragma once

#include "surrounds/scalebars/bar_elements.h"
#include "surrounds/scalebars/scale_bar.h"

namespace oxar::carto {

// Gives a part the means to change its fields and report it. The part keeps no dirty state itself;
// it reaches the surround it belongs to through Owner(), which the finished bar has to supply.
template <class Interface>
class ScaleBarPart : public Interface {
public:
    using Face = Interface;

protected:
    // Must not be called from the constructor of a part: the override belongs to a class that is
    // not yet constructed at that point, and the function is pure here.
    virtual MapSurround& Owner() = 0;

    // Stores first and notifies afterwards, so a listener that asks for the value gets the new
    // one. Both arguments must have the same type, since Value is deduced from each: the literal 7
    // for a double member does not compile, 7.0 does.
    template <class Value>
    HRESULT ChangeValue(Value& member, Value value, bool force = false) {
        member = std::move(value);
        Owner().SetDirtyAndNotify(force);
        return S_OK;
    }

    // Null is refused and leaves the member as it was. The part keeps a clone, so what the caller
    // later does to the symbol does not change the bar unnoticed.
    template <class Symbol>
    HRESULT ChangeSymbol(ComPtr<Symbol>& member, Symbol* symbol) {
        return symbol ? ChangeValue(member, CloneOf(symbol)) : E_INVALIDARG;
    }
};

// The tick marks of a bar: one look for marks between divisions, another for those inside them,
// and the position and frequency they share. Heights are in points.
class ScaleMarks : public ScaleBarPart<IScaleMarks> {
public:
    // Hands out a clone, as the other symbol getters here do. Changes to it count only after it is
    // passed to the setter, which also notifies.
    HRESULT GetDivisionMarkSymbol(ILineSymbol** symbol) override { return CloneOf(major_.symbol).CopyTo(symbol); }
    HRESULT SetDivisionMarkSymbol(ILineSymbol* symbol) override { return ChangeSymbol(major_.symbol, symbol); }
    HRESULT GetSubdivisionMarkSymbol(ILineSymbol** symbol) override { return CloneOf(minor_.symbol).CopyTo(symbol); }
    HRESULT SetSubdivisionMarkSymbol(ILineSymbol* symbol) override { return ChangeSymbol(minor_.symbol, symbol); }
    HRESULT GetDivisionMarkHeight(double* points) override { return CopyOut(major_.height, points); }
    HRESULT SetDivisionMarkHeight(double points) override { return ChangeValue(major_.height, points); }
    HRESULT GetSubdivisionMarkHeight(double* points) override { return CopyOut(minor_.height, points); }
    HRESULT SetSubdivisionMarkHeight(double points) override { return ChangeValue(minor_.height, points); }
    HRESULT GetMarkPosition(oxarVerticalPosition* position) override { return CopyOut(position_, position); }
    HRESULT SetMarkPosition(oxarVerticalPosition position) override { return ChangeValue(position_, position); }
    HRESULT GetMarkFrequency(oxarLabelFrequency* frequency) override { return CopyOut(frequency_, frequency); }
    HRESULT SetMarkFrequency(oxarLabelFrequency frequency) override { return ChangeValue(frequency_, frequency); }

protected:
    // ResetMarks assigns the fields directly and does not go through the setters, because these
    // call Owner(), which is not available during construction.
    ScaleMarks() { ResetMarks(); }

    /// The group of marks, or nothing when there are none: what every style starts its bar with.
    ElementList BuildMarkElements(const Graduation& graduation, double bar_height) const;
    // Assigns without notifying, so a derived constructor can call it. Symbols and heights stay,
    // and the marks return with them once SetMarkFrequency is given another value.
    void HideMarks() { frequency_ = oxarScaleBarNone; }
    void ScaleMarksBy(double factor);

    void ReadMarks(StreamReader& in);
    void WriteMarks(StreamWriter& out) const;
    uint32_t MarksSize() const;
    void ReadMarksXml(XmlReader& in);
    void WriteMarksXml(XmlWriter& out) const;
    void CopyMarks(IUnknown* source);

private:
    struct MarkLook {
        ComPtr<ILineSymbol> symbol;
        double height = 0;
    };

    /// Leaves the position alone.
    void ResetMarks();

    MarkLook major_;  ///< Between divisions.
    MarkLook minor_;  ///< Inside them.
    oxarVerticalPosition position_ = oxarAbove;
    // The value here is replaced at once by ResetMarks in the constructor, so a new bar shows
    // marks unless HideMarks is called.
    oxarLabelFrequency frequency_ = oxarScaleBarNone;
};

// The bodies. Each has the same protected members for `ScaleBarStyle` to call.

inline constexpr double kDefaultBarHeight = 10;

// A body drawn with two fills. The fills are created plain; StyleFills gives them their black and
// the chosen second style.
class DoubleFillScaleBar : public ScaleBarPart<IDoubleFillScaleBar> {
public:
    HRESULT GetFillSymbol1(IFillSymbol** symbol) override { return CloneOf(first_fill_).CopyTo(symbol); }
    HRESULT SetFillSymbol1(IFillSymbol* symbol) override { return ChangeSymbol(first_fill_, symbol); }
    HRESULT GetFillSymbol2(IFillSymbol** symbol) override { return CloneOf(second_fill_).CopyTo(symbol); }
    HRESULT SetFillSymbol2(IFillSymbol* symbol) override { return ChangeSymbol(second_fill_, symbol); }
    HRESULT GetBoxHeight(double* points) override { return CopyOut(height_, points); }
    HRESULT SetBoxHeight(double points) override {
        // Setting the height it already has does nothing: on a new bar 10 returns at once, while
        // 12 is stored and notified with force.
        return points == height_ ? S_OK : ChangeValue(height_, points, /*force=*/true);
    }

protected:
    // The pointer is borrowed and holds good only until the fill is replaced by a setter or a
    // read. The first fill speaks for the whole body.
    IFillSymbol* BodySymbol() const { return first_fill_; }
    void ReadBody(StreamReader& in);
    void WriteBody(StreamWriter& out) const;
    uint32_t BodySize() const;
    void ReadBodyXml(XmlReader& in);
    void WriteBodyXml(XmlWriter& out) const;
    void CopyBody(IUnknown* source);

    /// Makes the first fill solid black and gives the second that style, both with a black outline.
    void StyleFills(FillStyle second_style);
    // Borrowed like BodySymbol(), and null if that fill is null.
    IFillSymbol* Fill(bool first) const { return first ? first_fill_ : second_fill_; }

    double height_ = kDefaultBarHeight;
    // Two separate objects, so that styling one fill does not alter the other.
    ComPtr<IFillSymbol> first_fill_ = Create<IFillSymbol>(CLSID_SimpleFillSymbol);
    ComPtr<IFillSymbol> second_fill_ = Create<IFillSymbol>(CLSID_SimpleFillSymbol);
};

// A body with one fill for all its boxes. It has no counterpart to StyleFills, so a new one shows
// the fill symbol's own defaults.
class SingleFillScaleBar : public ScaleBarPart<ISingleFillScaleBar> {
public:
    HRESULT GetFillSymbol(IFillSymbol** symbol) override { return CloneOf(fill_).CopyTo(symbol); }
    HRESULT SetFillSymbol(IFillSymbol* symbol) override { return ChangeSymbol(fill_, symbol); }
    HRESULT GetBoxHeight(double* points) override { return CopyOut(height_, points); }
    HRESULT SetBoxHeight(double points) override { return ChangeValue(height_, points); }

protected:
    IFillSymbol* BodySymbol() const { return fill_; }
    void ReadBody(StreamReader& in);
    void WriteBody(StreamWriter& out) const;
    uint32_t BodySize() const;
    void ReadBodyXml(XmlReader& in);
    void WriteBodyXml(XmlWriter& out) const;
    void CopyBody(IUnknown* source);

    double height_ = kDefaultBarHeight;
    ComPtr<IFillSymbol> fill_ = Create<IFillSymbol>(CLSID_SimpleFillSymbol);
};

// A body made of a line, without any fill. Its piece of the stream carries the line symbol alone,
// so height_ is not restored by ReadBody.
class ScaleLineImpl : public ScaleBarPart<IScaleLine> {
public:
    HRESULT GetLineSymbol(ILineSymbol** symbol) override { return CloneOf(line_).CopyTo(symbol); }
    HRESULT SetLineSymbol(ILineSymbol* symbol) override { return ChangeSymbol(line_, symbol); }

protected:
    // Borrowed, and replaced whenever SetLineSymbol or ReadBody stores another symbol.
    ILineSymbol* BodySymbol() const { return line_; }
    void ReadBody(StreamReader& in);
    void WriteBody(StreamWriter& out) const;
    uint32_t BodySize() const;
    void CopyBody(IUnknown* source);

    /// Of the steps, in the style that has them.
    double height_ = 0;
    ComPtr<ILineSymbol> line_ = MakeBlackLineSymbol();
};

}  // namespace oxar::carto

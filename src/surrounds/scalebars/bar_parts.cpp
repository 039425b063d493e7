/*
 * Holds the defaults, storage and copying of the parts that make up a scale bar, and turns
 * graduation ticks into drawn marks. Each part reads and writes its own version number ahead of
 * its fields, so one part's layout can change without touching the others. Reading and writing go
 * straight to the fields, whereas copying from another bar goes through the public getters and
 * setters and so notifies the owner. The order of fields in each writer has to stay that of its
 * reader.
 */
#include "surrounds/scalebars/bar_parts.h"

namespace oxar::carto {
namespace {

constexpr int16_t kMarksVersion = 2;
constexpr int16_t kBodyVersion = 1;

// What each part's size estimate allows for its fields, apart from its symbols.
constexpr uint32_t kMarksFieldsSize = 64;
constexpr uint32_t kDoubleFillFieldsSize = 48;
constexpr uint32_t kSingleFillFieldsSize = 32;
constexpr uint32_t kLineFieldsSize = 24;

}  // namespace

void ScaleMarks::ResetMarks() {
    // Heights are in points. Each look gets a symbol of its own, so that recolouring one kind of
    // mark leaves the other as it is.
    major_ = {.symbol = MakeBlackLineSymbol(), .height = 7};
    minor_ = {.symbol = MakeBlackLineSymbol(), .height = 5};
    frequency_ = oxarScaleBarDivisionsAndFirstSubdivisions;
}

ElementList ScaleMarks::BuildMarkElements(const Graduation& graduation, double bar_height) const {
    ElementList marks;
    for (const Tick& tick : ComputeMarks(graduation, frequency_)) {
        // Ticks inside a division get the lower, minor look; those between divisions get the major
        // one.
        const MarkLook& look = tick.inside_division ? minor_ : major_;
        marks.push_back(MakeLineElement(MarkLine(tick.x, look.height, position_, bar_height), look.symbol));
    }
    // Five ticks give a list with one group of five lines. Without ticks the empty list itself is
    // returned, because MakeGroupElement would answer null and the caller would receive a null
    // entry.
    return marks.empty() ? marks : ElementList{MakeGroupElement(marks)};
}

// Affects the heights alone: a factor of 2 turns 7 and 5 into 14 and 10, while the line symbols
// keep their widths.
void ScaleMarks::ScaleMarksBy(double factor) {
    major_.height *= factor;
    minor_.height *= factor;
}

void ScaleMarks::ReadMarks(StreamReader& in) {
    // The first version could only turn the marks on or off.
    const bool has_switch = ReadVersionUpTo(in, kMarksVersion) < kMarksVersion;
    // The test on the left keeps the flag from being read out of a newer stream, which has none;
    // reading it there would shift all the fields that follow.
    const bool switched_on = has_switch && in.Get<VARIANT_BOOL>();
    in.Read(major_.symbol, minor_.symbol, major_.height, minor_.height, position_);
    // Version 2 ends with the frequency. Version 1 has no such field, so its flag, read ahead of
    // the symbols, is translated: on becomes divisions and first subdivisions, off becomes none.
    // After a failed read the frequency stays as it was.
    if (!has_switch) {
        in.Read(frequency_);
    } else if (in.Ok()) {
        frequency_ = switched_on ? oxarScaleBarDivisionsAndFirstSubdivisions : oxarScaleBarNone;
    }
}

// Writes the newest layout without exception, so the frequency goes last and no on/off flag is
// written.
void ScaleMarks::WriteMarks(StreamWriter& out) const {
    out.Write(kMarksVersion, major_.symbol, minor_.symbol, major_.height, minor_.height, position_, frequency_);
}

uint32_t ScaleMarks::MarksSize() const {
    return kMarksFieldsSize + SizeMaxOf(major_.symbol) + SizeMaxOf(minor_.symbol);
}

void ScaleMarks::ReadMarksXml(XmlReader& in) {
    // Starts from the defaults, so that symbols, heights and frequency from before the read do not
    // linger.
    ResetMarks();
    in.AnyObject(u"DivisionMarkSymbol", u"LineSymbol", major_.symbol);
    in.AnyObject(u"SubdivisionMarkSymbol", u"LineSymbol", minor_.symbol);
    in.Field(u"DivisionMarkHeight", major_.height);
    in.Field(u"SubdivisionMarkHeight", minor_.height);
    in.Field(u"MarkPosition", position_);
    in.Field(u"MarkFrequency", frequency_);
}

void ScaleMarks::WriteMarksXml(XmlWriter& out) const {
    out.Object(u"DivisionMarkSymbol", major_.symbol);
    out.Object(u"SubdivisionMarkSymbol", minor_.symbol);
    out.Field(u"DivisionMarkHeight", major_.height);
    out.Field(u"SubdivisionMarkHeight", minor_.height);
    out.Field(u"MarkPosition", position_);
    out.Field(u"MarkFrequency", frequency_);
}

// Works with any object that answers IScaleMarks, and does nothing for others. ChangeSymbol
// refuses null, so where the source has no symbol this bar keeps its own.
void ScaleMarks::CopyMarks(IUnknown* source) {
    const auto other = As<IScaleMarks>(source);
    if (!other) return;
    SetDivisionMarkSymbol(Get(other, &IScaleMarks::GetDivisionMarkSymbol));
    SetSubdivisionMarkSymbol(Get(other, &IScaleMarks::GetSubdivisionMarkSymbol));
    SetDivisionMarkHeight(Get(other, &IScaleMarks::GetDivisionMarkHeight));
    SetSubdivisionMarkHeight(Get(other, &IScaleMarks::GetSubdivisionMarkHeight));
    SetMarkPosition(Get(other, &IScaleMarks::GetMarkPosition));
    SetMarkFrequency(Get(other, &IScaleMarks::GetMarkFrequency));
}

// The second fill keeps its colour; only its style and its outline are set here.
void DoubleFillScaleBar::StyleFills(FillStyle second_style) {
    SetSymbolColor(first_fill_, kBlack);
    SetFillStyleAndBlackOutline(first_fill_, FillStyle::Solid);
    SetFillStyleAndBlackOutline(second_fill_, second_style);
}

void DoubleFillScaleBar::ReadBody(StreamReader& in) {
    ReadVersionUpTo(in, kBodyVersion);
    in.Read(height_, first_fill_, second_fill_);
}

void DoubleFillScaleBar::WriteBody(StreamWriter& out) const {
    out.Write(kBodyVersion, height_, first_fill_, second_fill_);
}

uint32_t DoubleFillScaleBar::BodySize() const {
    return kDoubleFillFieldsSize + SizeMaxOf(first_fill_) + SizeMaxOf(second_fill_);
}

void DoubleFillScaleBar::ReadBodyXml(XmlReader& in) {
    height_ = kDefaultBarHeight;
    // New symbols are made before styling, so the defaults do not depend on the fills the bar had
    // before.
    first_fill_ = Create<IFillSymbol>(CLSID_SimpleFillSymbol);
    second_fill_ = Create<IFillSymbol>(CLSID_SimpleFillSymbol);
    StyleFills(FillStyle::Hollow);

    in.Field(u"BarHeight", height_);
    in.AnyObject(u"FillSymbol1", u"FillSymbol", first_fill_);
    in.AnyObject(u"FillSymbol2", u"FillSymbol", second_fill_);
}

void DoubleFillScaleBar::WriteBodyXml(XmlWriter& out) const {
    out.Field(u"BarHeight", height_);
    out.AnyObject(u"FillSymbol1", first_fill_);
    out.AnyObject(u"FillSymbol2", second_fill_);
}

// As in CopyMarks, a fill that the source lacks leaves the present one in place.
void DoubleFillScaleBar::CopyBody(IUnknown* source) {
    const auto other = As<IDoubleFillScaleBar>(source);
    if (!other) return;
    SetFillSymbol1(Get(other, &IDoubleFillScaleBar::GetFillSymbol1));
    SetFillSymbol2(Get(other, &IDoubleFillScaleBar::GetFillSymbol2));
}

void SingleFillScaleBar::ReadBody(StreamReader& in) {
    ReadVersionUpTo(in, kBodyVersion);
    in.Read(height_, fill_);
}

void SingleFillScaleBar::WriteBody(StreamWriter& out) const {
    out.Write(kBodyVersion, height_, fill_);
}

// A fixed allowance for the plain fields, plus whatever the symbol reports as its own maximum.
uint32_t SingleFillScaleBar::BodySize() const {
    return kSingleFillFieldsSize + SizeMaxOf(fill_);
}

void SingleFillScaleBar::ReadBodyXml(XmlReader& in) {
    height_ = kDefaultBarHeight;
    fill_ = Create<IFillSymbol>(CLSID_SimpleFillSymbol);

    in.Field(u"BarHeight", height_);
    in.AnyObject(u"FillSymbol", u"FillSymbol", fill_);
}

void SingleFillScaleBar::WriteBodyXml(XmlWriter& out) const {
    out.Field(u"BarHeight", height_);
    out.AnyObject(u"FillSymbol", fill_);
}

void SingleFillScaleBar::CopyBody(IUnknown* source) {
    if (const auto other = As<ISingleFillScaleBar>(source))
        SetFillSymbol(Get(other, &ISingleFillScaleBar::GetFillSymbol));
}

// The line symbol is all that this body stores after its version.
void ScaleLineImpl::ReadBody(StreamReader& in) {
    ReadVersionUpTo(in, kBodyVersion);
    in.Read(line_);
}

void ScaleLineImpl::WriteBody(StreamWriter& out) const {
    out.Write(kBodyVersion, line_);
}

uint32_t ScaleLineImpl::BodySize() const {
    return kLineFieldsSize + SizeMaxOf(line_);
}

void ScaleLineImpl::CopyBody(IUnknown* source) {
    if (const auto other = As<IScaleLine>(source)) SetLineSymbol(Get(other, &IScaleLine::GetLineSymbol));
}

}  // namespace oxar::carto

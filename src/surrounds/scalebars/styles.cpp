/*
 * Turns a graduation into the marks, boxes and lines that make up a scale bar in each style. Every
 * constructor passes its name, icon and size share to the base and then applies its style's
 * defaults. The base runs those defaults again at the end of a copy from another style and, for
 * styles with an XML form, before reading XML. BuildBar only reads the resulting fills, line
 * symbol and height_; it starts with the mark elements and appends the shapes after them,
 * measuring from 0 at the left end.
 */
#include "surrounds/scalebars/styles.h"

#include "surrounds/scalebars/label_placement.h"

namespace oxar::carto {

AlternatingScaleBar::AlternatingScaleBar(IUnknown* outer)
    : AlternatingScaleBar(outer, TextId::AlternatingScaleBar, ImageId::AlternatingScaleBar) {}

AlternatingScaleBar::AlternatingScaleBar(IUnknown* outer, TextId name, ImageId icon)
    : XmlScaleBarStyle(outer, {.name = name, .icon = icon, .size = 968}, kClassName) {
    // While this constructor runs, even a HollowScaleBar is still an AlternatingScaleBar, so a
    // virtual call could not reach the derived defaults. HollowScaleBar therefore applies its own
    // once this constructor has returned.
    AlternatingScaleBar::ApplyStyleDefaults();
}

void AlternatingScaleBar::ApplyStyleDefaults() {
    EnsureSeveralDivisions();
    HideMarks();
    StyleFills(FillStyle::Hollow);
    EnsureBarHeight();
}

ElementList AlternatingScaleBar::BuildBar(const Graduation& graduation) const {
    ElementList bar = BuildMarkElements(graduation, height_);
    for (const Segment& segment : ComputeSegments(graduation))
        bar.push_back(MakeBoxElement({segment.left, 0}, {segment.right, height_}, Fill(segment.odd)));
    return bar;
}

HollowScaleBar::HollowScaleBar(IUnknown* outer)
    : AlternatingScaleBar(outer, TextId::HollowScaleBar, ImageId::HollowScaleBar) {
    ApplyStyleDefaults();
}

void HollowScaleBar::ApplyStyleDefaults() {
    // The colours are cleared last, so that nothing the shared defaults do to the two fills can
    // bring them back.
    AlternatingScaleBar::ApplyStyleDefaults();
    SetSymbolColor(first_fill_, std::nullopt);
    SetSymbolColor(second_fill_, std::nullopt);
}

ElementList HollowScaleBar::BuildBar(const Graduation& graduation) const {
    ElementList bar = AlternatingScaleBar::BuildBar(graduation);
    // The middle lines borrow the outline of the first fill. Without an outline the bar stays as
    // the base class built it.
    const auto outline = Get(first_fill_, &IFillSymbol::GetOutline);
    if (!outline) return bar;

    // With a height of 8 and an odd segment from 10 to 20, the line runs from (10, 4) to (20, 4).
    const double middle = height_ / 2;
    for (const Segment& segment : ComputeSegments(graduation)) {
        if (segment.odd) bar.push_back(MakeLineElement({{segment.left, middle}, {segment.right, middle}}, outline));
    }
    return bar;
}

DoubleAlternatingScaleBar::DoubleAlternatingScaleBar(IUnknown* outer)
    : ScaleBarStyle(
          outer, {.name = TextId::DoubleAlternatingScaleBar, .icon = ImageId::DoubleAlternatingScaleBar, .size = 952}) {
    ApplyStyleDefaults();
}

void DoubleAlternatingScaleBar::ApplyStyleDefaults() {
    EnsureSeveralDivisions();
    HideMarks();
    StyleFills(FillStyle::Solid);
    SetSymbolColor(second_fill_, kWhite);
    EnsureBarHeight();
}

ElementList DoubleAlternatingScaleBar::BuildBar(const Graduation& graduation) const {
    ElementList bar = BuildMarkElements(graduation, height_);
    const double middle = height_ / 2;
    for (const Segment& segment : ComputeSegments(graduation)) {
        // The two halves take opposite fills. At height 10 an odd segment gets Fill(true) from 0
        // to 5 and Fill(false) from 5 to 10, and its even neighbour gets the reverse.
        bar.push_back(MakeBoxElement({segment.left, 0}, {segment.right, middle}, Fill(segment.odd)));
        bar.push_back(MakeBoxElement({segment.left, middle}, {segment.right, height_}, Fill(!segment.odd)));
    }
    return bar;
}

SingleDivisionScaleBar::SingleDivisionScaleBar(IUnknown* outer)
    : XmlScaleBarStyle(outer,
                       {.name = TextId::SingleDivisionScaleBar, .icon = ImageId::SingleDivisionScaleBar, .size = 952},
                       kClassName) {
    ApplyStyleDefaults();
}

void SingleDivisionScaleBar::GetTextAlignment(int32_t& first, int32_t& second, int32_t& third) const {
    const auto codes = SingleDivisionAlignment(settings_.label_position, settings_.unit_label_position);
    if (!codes) return;
    first = (*codes)[0];
    second = (*codes)[1];
    third = (*codes)[2];
}

void SingleDivisionScaleBar::ApplyStyleDefaults() {
    // These are set outright, so a bar copied from a style with several divisions also ends up
    // with one.
    settings_.divisions.count = 1;
    settings_.divisions_before_zero = 0;
    settings_.subdivisions = 0;
    settings_.label_frequency = oxarScaleBarOne;
    HideMarks();
    SetFillStyleAndBlackOutline(fill_, FillStyle::Hollow);
    EnsureBarHeight();
}

ElementList SingleDivisionScaleBar::BuildBar(const Graduation& graduation) const {
    ElementList bar = BuildMarkElements(graduation, height_);
    // The width is that of one division, not graduation.Width(), so the box keeps to one division
    // even if the settings later ask for more.
    bar.push_back(MakeBoxElement({0, 0}, {graduation.division_width, height_}, fill_));
    return bar;
}

ScaleLine::ScaleLine(IUnknown* outer)
    : ScaleBarStyle(outer, {.name = TextId::ScaleLine, .icon = ImageId::ScaleLine, .size = 928}) {
    ApplyStyleDefaults();
}

void ScaleLine::ApplyStyleDefaults() {
    EnsureSeveralDivisions();
    SetSymbolColor(line_, kBlack);
}

ElementList ScaleLine::BuildBar(const Graduation& graduation) const {
    // The line lies at 0 and has no thickness to clear, so the marks are built for a bar without
    // height.
    ElementList bar = BuildMarkElements(graduation, /*bar_height=*/0);
    bar.push_back(MakeLineElement({{0, 0}, {graduation.Width(), 0}}, line_));
    return bar;
}

SteppedScaleLine::SteppedScaleLine(IUnknown* outer)
    : ScaleBarStyle(outer, {.name = TextId::SteppedScaleLine, .icon = ImageId::SteppedScaleLine, .size = 936}) {
    height_ = kDefaultBarHeight;
    ApplyStyleDefaults();
}

void SteppedScaleLine::ApplyStyleDefaults() {
    EnsureSeveralDivisions();
    SetSymbolColor(line_, kBlack);
    EnsureBarHeight();
}

ElementList SteppedScaleLine::BuildBar(const Graduation& graduation) const {
    ElementList bar = BuildMarkElements(graduation, /*bar_height=*/0);
    // The height shapes only the steps; the marks above are still built for a flat bar.
    bar.push_back(MakeLineElement(SteppedLine(ComputeSegments(graduation), height_), line_));
    return bar;
}

}  // namespace oxar::carto

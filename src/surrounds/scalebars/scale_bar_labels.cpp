/// The numbers along a scale bar, and the divisions that leave room for them.

#include <cmath>

#include "platform/kernos/units.h"
#include "surrounds/scalebars/bar_elements.h"
#include "surrounds/scalebars/scale_bar.h"

namespace oxar::carto {
namespace {

/// The length, in points, of a bar whose texts alone are wider than its bounds.
constexpr double kFallbackBarWidth = 72;
// Taken off the frame width together with the overhang: of 200 points with texts that stick out by
// 20, the bar gets 179.
constexpr double kSparePoints = 1;

// Exact comparison works because quarters have an exact binary form. Zero, negative and other
// fractions give an empty text, which tells the caller to write a plain decimal number.
std::u16string_view FractionCharacter(double fraction) {
    if (fraction == 0.25) return u"\u00BC";
    if (fraction == 0.5) return u"\u00BD";
    return fraction == 0.75 ? u"\u00BE" : u"";
}

/// Writes the numbers of one bar. They are never rounded, since a label must tell the truth about its place.
class LabelFormat {
public:
    // Sets the digits on the caller's own format object, not on a copy, so the former count is
    // kept for the destructor to put back. The members must stay declared in this order, since
    // each is initialised from the one before. A format that is not numeric is used as it is.
    LabelFormat(INumberFormat* format, bool fractions)
        : format_(format ? ComPtr(format) : MakeDefaultNumberFormat()),
          numeric_(format_.As<INumericFormat>()),
          former_digits_(Get(numeric_, &INumericFormat::GetDigits)),
          fractions_(fractions) {
        if (numeric_) numeric_->SetDigits(kAllDigits);
    }
    // A copy's destructor would put the digits back while the other object is still formatting.
    LabelFormat(const LabelFormat&) = delete;
    LabelFormat& operator=(const LabelFormat&) = delete;
    ~LabelFormat() {
        if (numeric_) numeric_->SetDigits(former_digits_);
    }

    // With fractions on, 2.5 becomes "2½" and 0.5 becomes "½" without a leading zero, while 3 has
    // no fraction and goes through the number format.
    std::u16string FormatLabelValue(double value) const {
        double whole = 0;
        const std::u16string_view fraction = fractions_ ? FractionCharacter(std::modf(value, &whole)) : u"";
        if (fraction.empty()) return Number(value);
        return (whole == 0 ? std::u16string() : Number(whole)).append(fraction);
    }

private:
    static constexpr int32_t kAllDigits = 15;

    std::u16string Number(double value) const { return Get(format_, &INumberFormat::ValueToString, value).Text(); }

    ComPtr<INumberFormat> format_;
    ComPtr<INumericFormat> numeric_;
    int32_t former_digits_;
    bool fractions_;
};

double MeasureTextWidth(std::u16string_view text, ITextSymbol* symbol, IDisplay* page) {
    const WKSEnvelope bounds = GetElementBounds(MakeTextElement(text, {}, symbol), page);
    return bounds.IsEmpty() ? 0 : bounds.Width();
}

}  // namespace

// The width is that of the current layout_, whatever divisions are passed. LayoutElements
// therefore stores it first; LabelOverhang runs earlier and may rely on the values of the ticks
// but not on their positions.
Graduation ScaleBar::GraduationOf(const Divisions& divisions) const {
    return {divisions.length, layout_.division_width, divisions.count, settings_.divisions_before_zero,
            settings_.subdivisions};
}

ComPtr<IElement> ScaleBar::BuildLabelElements(const Graduation& graduation) const {
    const std::vector<Tick> ticks = ComputeLabelValues(graduation, settings_.label_frequency);
    // Fraction characters are used for the whole bar or not at all, so "½" never stands beside a
    // decimal fraction.
    const LabelFormat format(settings_.number_format, use_fraction_characters_ && AreAllQuarters(ticks));
    ElementList labels;
    for (const Tick& tick : ticks)
        labels.push_back(MakeTextElement(format.FormatLabelValue(tick.value), {tick.x, 0}, settings_.label_symbol));
    return MakeGroupElement(labels);
}

double ScaleBar::LabelOverhang(IDisplay* page, double width, const Divisions& divisions) const {
    const oxarLabelFrequency frequency = settings_.label_frequency;
    const bool fractions = use_fraction_characters_ && frequency != oxarScaleBarNone &&
                           AreAllQuarters(ComputeLabelValues(GraduationOf(divisions), frequency));
    const LabelFormat format(settings_.number_format, fractions);
    const auto label_width = [&](int32_t count) {
        return MeasureTextWidth(format.FormatLabelValue(count * divisions.length), settings_.label_symbol, page);
    };

    // Numbers are centred on their ticks, so half of each end number sticks out. Three divisions
    // of 100 with one before zero end in 100 and 200; if those texts are 20 and 30 points wide,
    // the overhang is 25. A single label counts only by what exceeds the width.
    const int32_t before_zero = settings_.divisions_before_zero;
    const double of_numbers = frequency == oxarScaleBarOne
                                  ? std::max(0.0, label_width(divisions.count) - width)
                                  : (label_width(before_zero) + label_width(divisions.count - before_zero)) / 2;
    const double unit_width = MeasureTextWidth(settings_.unit_label, settings_.unit_label_symbol, page);
    return OverhangWithUnitLabel(of_numbers, settings_.unit_label_position, unit_width, settings_.unit_label_gap,
                                 width);
}

std::optional<double> ScaleBar::RecalculateDivisions(IDisplay* page, double width) {
    const double scale = MapScale();
    // On this way out the divisions stay as they were, and BuildElements falls back to a fixed
    // division width.
    if (!followed_.Get() || !IsUsableFactor(scale) || Get(BoundMap(), &IMap::GetMapUnits) == oxarUnknownUnits)
        return std::nullopt;

    const double map_width = VisibleMapWidth();
    // Turns paper length into ground length in the bar's units: 72 points are an inch, which at a
    // scale of 1:63360 stands for one mile.
    const auto room_of = [&](double points) {
        return BarRoom{points, ConvertUnits(points, oxarPoints, settings_.units) * scale, map_width,
                       decimal_separator_};
    };
    const auto estimate_overhang = [&](double bar_width) {
        return LabelOverhang(page, width,
                             EstimateDivisions(settings_.divisions, settings_.resize_hint, room_of(bar_width)));
    };

    // The labels depend on the bar's length, which depends on the room that they leave: two rounds come close enough.
    const double overhang = estimate_overhang(width - estimate_overhang(width));
    const double available = width - (overhang + kSparePoints);
    const bool has_room = std::isfinite(available) && available >= 0;
    // Written straight into the settings, not through Change, so that a layout does not announce
    // itself as an edit.
    settings_.divisions = FitDivisions(settings_.divisions, settings_.resize_hint, settings_.divisions_before_zero != 0,
                                       room_of(has_room ? available : kFallbackBarWidth));
    // The way back from ground to paper: a division of one mile at 1:63360 is 72 points wide.
    return ConvertUnits(settings_.divisions.length, settings_.units, oxarPoints) / scale;
}

}  // namespace oxar::carto

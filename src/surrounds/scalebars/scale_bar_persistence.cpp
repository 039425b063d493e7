/// The part of streams and XML that all styles of scale bar share.

#include "surrounds/scalebars/scale_bar.h"

namespace oxar::carto {
namespace {

// Each constant is the first version whose stream holds the field. A stream of version 4 has the
// number format, the resize hint and the held length, but neither of the two flags.
constexpr int16_t kVersionWithNumberFormat = 2;
constexpr int16_t kVersionWithResizeHint = 3;
constexpr int16_t kVersionWithHeldLength = 4;
constexpr int16_t kVersionWithAlignToZero = 5;
constexpr int16_t kVersionWithFractions = 6;

constexpr uint32_t kFieldsSize = 496;

}  // namespace

// The stream carries no field names, so the order here must match WriteScaleBarPart exactly; one
// field too many or too few shifts everything behind it. Fields that an older version lacks keep
// the value the bar already has.
void ScaleBar::ReadScaleBarPart(StreamReader& in) {
    ScaleBarSettings& bar = settings_;
    const int16_t version = ReadVersionUpTo(in, kVersionWithFractions);
    ReadSurroundPart(in);
    in.Read(bar.divisions.length, bar.divisions.count, bar.divisions_before_zero, bar.subdivisions, bar.units);
    in.Read(bar.unit_label, bar.unit_label_position, bar.unit_label_gap, bar.unit_label_symbol, bar.label_frequency);
    // The first version has a field here that was never used.
    if (version < kVersionWithNumberFormat) in.Get<int32_t>();
    // In the first version these follow the unused number, so that must be consumed before them.
    in.Read(bar.label_position, bar.label_gap, bar.label_symbol);
    if (version >= kVersionWithNumberFormat) in.Read(bar.number_format);
    if (version >= kVersionWithResizeHint) in.Read(bar.resize_hint);
    if (version >= kVersionWithHeldLength) in.Read(bar.divisions.held_length);
    if (version >= kVersionWithAlignToZero) in.Read(align_to_zero_);
    if (version >= kVersionWithFractions) in.Read(use_fraction_characters_);
}

void ScaleBar::WriteScaleBarPart(StreamWriter& out) {
    const ScaleBarSettings& bar = settings_;
    // The lowest version listed is 3, which is why the number format and the resize hint are
    // written below without a test. A lower entry would need one for each.
    const int16_t version = WriteSurroundVersion(out, {3, 3, 3, 3, 4, 6});
    WriteSurroundPart(out);
    out.Write(bar.divisions.length, bar.divisions.count, bar.divisions_before_zero, bar.subdivisions, bar.units);
    out.Write(bar.unit_label, bar.unit_label_position, bar.unit_label_gap, bar.unit_label_symbol, bar.label_frequency);
    out.Write(bar.label_position, bar.label_gap, bar.label_symbol, bar.number_format, bar.resize_hint);
    if (version >= kVersionWithHeldLength) out.Write(bar.divisions.held_length);
    // Both flags depend on version 6 because 5 is not among the versions written. Adding 5 to the
    // list would call for a separate test for the first flag, which the reader expects from 5 on.
    if (version >= kVersionWithFractions) out.Write(align_to_zero_, use_fraction_characters_);
}

uint32_t ScaleBar::ScaleBarPartSize() const {
    // Twice the count that the stream writes ahead of the label, which is its number of characters.
    const size_t label_length = settings_.unit_label.size();
    // The symbols are asked for their own sizes. A label such as "Miles" has five characters and
    // adds 10 bytes to the fixed part.
    return static_cast<uint32_t>(kSurroundPartSize + kFieldsSize + 2 * label_length) +
           SizeMaxOf(settings_.unit_label_symbol) + SizeMaxOf(settings_.label_symbol);
}

void ScaleBar::ReadScaleBarXml(XmlReader& in) {
    // Starting from the defaults means that a field missing from the XML ends up with its default,
    // not with what the bar had before. The two flags outside settings_ are not touched. This step
    // notifies; the reads below write directly into the settings.
    Change(settings_, ScaleBarSettings());

    ScaleBarSettings& bar = settings_;
    in.Field(u"Division", bar.divisions.length);
    in.Field(u"Divisions", bar.divisions.count);
    in.Field(u"DivisionsBeforeZero", bar.divisions_before_zero);
    in.Field(u"Subdivisions", bar.subdivisions);
    // Naming the units also sets the unit label, so this has to come before the label is read. A
    // document with units alone gets their name, and one with its own label keeps that.
    if (in.Field(u"Units", bar.units)) bar.ChangeUnits(bar.units);
    in.Field(u"UnitLabel", bar.unit_label);
    in.Field(u"UnitLabelPosition", bar.unit_label_position);
    in.Field(u"UnitLabelGap", bar.unit_label_gap);
    in.Object(u"UnitLabelSymbol", u"TextSymbol", bar.unit_label_symbol);
    in.Field(u"LabelFrequency", bar.label_frequency);
    in.Field(u"LabelPosition", bar.label_position);
    in.Field(u"LabelGap", bar.label_gap);
    in.Object(u"LabelSymbol", u"TextSymbol", bar.label_symbol);
    in.Object(u"NumberFormat", u"NumericFormat", bar.number_format);
    in.Field(u"ResizeHint", bar.resize_hint);
    // The name in the XML differs from the member's. Reader and writer must use the same one, or
    // the value is lost on the way.
    in.Field(u"LastDivision", bar.divisions.held_length);
    // A listener may have had the elements rebuilt for the defaults.
    Invalidate();
}

// No version is written, since the reader finds fields by name and falls back to defaults. A new
// setting therefore needs a line both here and in ReadScaleBarXml.
void ScaleBar::WriteScaleBarXml(XmlWriter& out) const {
    const ScaleBarSettings& bar = settings_;
    out.Field(u"Division", bar.divisions.length);
    out.Field(u"Divisions", bar.divisions.count);
    out.Field(u"DivisionsBeforeZero", bar.divisions_before_zero);
    out.Field(u"Subdivisions", bar.subdivisions);
    out.Field(u"Units", bar.units);
    out.Field(u"UnitLabel", bar.unit_label);
    out.Field(u"UnitLabelPosition", bar.unit_label_position);
    out.Field(u"UnitLabelGap", bar.unit_label_gap);
    out.Object(u"UnitLabelSymbol", bar.unit_label_symbol);
    out.Field(u"LabelFrequency", bar.label_frequency);
    out.Field(u"LabelPosition", bar.label_position);
    out.Field(u"LabelGap", bar.label_gap);
    out.Object(u"LabelSymbol", bar.label_symbol);
    out.Object(u"NumberFormat", bar.number_format);
    out.Field(u"ResizeHint", bar.resize_hint);
    out.Field(u"LastDivision", bar.divisions.held_length);
}

}  // namespace oxar::carto

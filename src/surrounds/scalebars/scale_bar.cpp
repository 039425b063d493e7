/// A scale bar's settings, and how it follows its map.

#include "surrounds/scalebars/scale_bar.h"

#include <cmath>

#include "platform/kernos/units.h"
#include "platform/os/modules.h"

namespace oxar::carto {
namespace {

char16_t UserDecimalSeparator() {
    // The preset dot stands if the call writes nothing. Of a longer separator, the first character
    // is used.
    WCHAR separator[3] = u".";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, static_cast<int>(std::size(separator)));
    return separator[0];
}

// Under these hints the count is worked out from the room, so SetResizeHint has to keep the user's
// count aside.
bool ChoosesCount(oxarResizeHint hint) {
    return hint == oxarScaleBarAutoDivisions || hint == oxarScaleBarAutoDivisionAndDivisions;
}

void ScaleTextSymbol(ITextSymbol* symbol, double factor) {
    if (symbol) symbol->SetSize(Get(symbol, &ITextSymbol::GetSize) * factor);
}

}  // namespace

ScaleBarSettings::ScaleBarSettings()
    : unit_label_symbol(Create<ITextSymbol>(CLSID_TextSymbol)),
      label_symbol(Create<ITextSymbol>(CLSID_TextSymbol)),
      number_format(MakeDefaultNumberFormat()) {
    // Sets the units to what they are already, to give the unit label its matching text.
    ChangeUnits(units);
}

// Replaces the unit label as well, so a label of the user's own has to be set after the units.
// Notifies nobody; SetUnits does that.
void ScaleBarSettings::ChangeUnits(oxarUnits new_units) {
    units = new_units;
    unit_label = AsString(units, /*capitalized=*/true, /*plural=*/true);
}

ScaleBar::ScaleBar(IUnknown* outer, TextId name, ImageId icon)
    : SurroundWith(outer), icon_(LoadImageBitmap(icon)), decimal_separator_(UserDecimalSeparator()) {
    name_ = LoadText(name);
}

HRESULT ScaleBar::Changed(ChangeReason reason) {
    SetDirtyAndNotify(/*force=*/false, reason);
    return S_OK;
}

HRESULT ScaleBar::GetDivision(double* length) {
    const Divisions& divisions = settings_.divisions;
    // While a fit has replaced the length, callers still see the one that the user set: 10, say,
    // when the bar is drawn with divisions of 140.
    return CopyOut(divisions.held_length != 0 ? divisions.held_length : divisions.length, length);
}

// The new length is now the user's own. It is saved for the return from an automatic hint, and the
// held one is dropped, since GetDivision would otherwise go on answering with it and the next fit
// would bring it back.
HRESULT ScaleBar::SetDivision(double length) {
    saved_divisions_.length = length;
    settings_.divisions.held_length = 0;
    return Change(settings_.divisions.length, length);
}

HRESULT ScaleBar::SetDivisions(int16_t count) {
    // SetResizeHint puts this count back when it leaves a hint that chooses the count.
    saved_divisions_.count = count;
    return Change(settings_.divisions.count, count);
}

HRESULT ScaleBar::SetDivisionsBeforeZero(int16_t count) {
    return Change(settings_.divisions_before_zero, std::max<int16_t>(count, 0));
}

HRESULT ScaleBar::SetUnits(oxarUnits units) {
    // Returning early also keeps a unit label that the user has changed, which ChangeUnits would
    // overwrite.
    if (units == settings_.units) return S_OK;
    settings_.ChangeUnits(units);
    return Changed();
}

HRESULT ScaleBar::SetUnitLabelPosition(oxarUnitLabelPosition position) {
    if (position == settings_.unit_label_position) return S_OK;
    return Change(settings_.unit_label_position, position, ChangeReason::Layout);
}

HRESULT ScaleBar::SetUnitLabelSymbol(ITextSymbol* symbol) {
    return Change(settings_.unit_label_symbol, CloneOf(symbol), ChangeReason::Layout);
}

HRESULT ScaleBar::SetNumberFormat(INumberFormat* format) {
    // Null brings back the default format, so the numbers are not left without one.
    return Change(settings_.number_format, format ? CloneOf(format) : MakeDefaultNumberFormat());
}

HRESULT ScaleBar::SetLabelPosition(oxarVerticalPosition position) {
    if (position == settings_.label_position) return S_OK;
    return Change(settings_.label_position, position, ChangeReason::Layout);
}

HRESULT ScaleBar::SetLabelSymbol(ITextSymbol* symbol) {
    return Change(settings_.label_symbol, CloneOf(symbol), ChangeReason::Layout);
}

HRESULT ScaleBar::SetBarColor(IColor* color) {
    PutBarColor(color);
    return Changed();
}

HRESULT ScaleBar::SetBarHeight(double points) {
    if (points == BarHeight()) return S_OK;
    PutBarHeight(points);
    return Changed(ChangeReason::Layout);
}

// Swaps what the former hint worked out for what the user set. Example: a fixed bar with divisions
// of 100 goes to oxarScaleBarAutoDivision, which saves the 100; fitting then makes the length 250,
// and going back to fixed restores 100.
HRESULT ScaleBar::SetResizeHint(oxarResizeHint hint) {
    const oxarResizeHint former = settings_.resize_hint;
    if (hint == former) return S_OK;

    Divisions& divisions = settings_.divisions;
    // Has to come before the saving below, which would otherwise store a fitted length as the
    // user's.
    if (divisions.held_length != 0) divisions.length = std::exchange(divisions.held_length, 0);
    // Saves only when leaving the fixed hint, because under an automatic one the current value may
    // be the result of a fit.
    if (former == oxarScaleBarFixed && hint == oxarScaleBarAutoDivision) saved_divisions_.length = divisions.length;
    if (former == oxarScaleBarFixed && ChoosesCount(hint)) saved_divisions_.count = divisions.count;
    // Puts back just the value that the former hint was free to change.
    if (former == oxarScaleBarAutoDivision) divisions.length = saved_divisions_.length;
    if (ChoosesCount(former)) divisions.count = saved_divisions_.count;
    return Change(settings_.resize_hint, hint, ChangeReason::Layout);
}

HRESULT ScaleBar::SetUseFractionCharacters(VARIANT_BOOL use) {
    return use == use_fraction_characters_ ? S_OK : Change(use_fraction_characters_, use);
}

// The result is in the bar's units, so these have to be set beforehand. It asks the bound map for
// its units, and SyncUnitsWithMap makes sure first that there is one.
double ScaleBar::VisibleMapWidth() const {
    const WKSEnvelope visible = BoundsOf(Get(followed_.Get(), &IDisplayTransformation::GetVisibleBounds));
    return ConvertUnits(visible.Width(), Get(BoundMap(), &IMap::GetMapUnits), settings_.units);
}

HRESULT ScaleBar::SyncUnitsWithMap() {
    if (!BoundMap()) {
        settings_.units = oxarPoints;
        // With no map to measure, a division is half an inch on the page.
        return Change(settings_.divisions.length, kPointsPerInch / 2);
    }

    // Comes first because VisibleMapWidth converts to these units.
    SetUnits(Get(BoundMap(), &IMap::GetDistanceUnits));
    const RECT frame = Get(followed_.Get(), &IDisplayTransformation::GetDeviceFrame);
    const double map_width = VisibleMapWidth();
    // An empty frame would mean dividing by zero. In that case, or when the width is not finite,
    // the length stays as it was.
    if (frame.right != frame.left && std::isfinite(map_width)) {
        const double resolution = Get(followed_.Get(), &IDisplayTransformation::GetResolution);
        // The ground length under one inch of the display: at 96 dots per inch, a frame 960 wide
        // that shows 50 units gives 5. The division starts out as a round number near it.
        const double one_inch = resolution * map_width / (frame.right - frame.left);
        settings_.divisions.length = NiceDivisionValue(one_inch, map_width, decimal_separator_);
    }
    return Changed();
}

HRESULT ScaleBar::OnMapScaleChanged() {
    const double scale = MapScale();
    // Returns without recording the scale, so the first usable one still counts as a change.
    if (scale == 0 || Get(followed_.Get(), &IDisplayTransformation::GetResolution) == 0) return S_OK;
    // Takes the map's units only while the bar has none, so units that were chosen are kept.
    if (settings_.units == oxarUnknownUnits) SetUnits(Get(BoundMap(), &IMap::GetDistanceUnits));
    return scale == known_scale_ ? S_OK : Change(known_scale_, scale);
}

// Gaps and bar height are always scaled, the text only on request. The height goes through
// PutBarHeight because SetBarHeight would call Changed; telling others about the new sizes is left
// to the caller.
void ScaleBar::ScaleSizesBy(double factor, bool scale_text) {
    if (scale_text) {
        ScaleTextSymbol(settings_.label_symbol, factor);
        ScaleTextSymbol(settings_.unit_label_symbol, factor);
    }
    settings_.unit_label_gap *= factor;
    settings_.label_gap *= factor;
    PutBarHeight(BarHeight() * factor);
}

// For bars that need at least two divisions. A single number for the whole bar does not go with
// that, so this frequency gives way to one that labels the boundaries.
void ScaleBar::EnsureSeveralDivisions() {
    settings_.divisions.count = std::max<int16_t>(settings_.divisions.count, 2);
    if (settings_.label_frequency == oxarScaleBarOne) settings_.label_frequency = oxarScaleBarDivisionsAndFirstMidpoint;
}

void ScaleBar::EnsureBarHeight() {
    constexpr double kHeightPerTextSize = 0.8;
    // Zero stands for a height not yet chosen, and any other is kept. Text of size 10 gives a bar
    // 8 high.
    if (BarHeight() == 0) PutBarHeight(kHeightPerTextSize * Get(settings_.label_symbol, &ITextSymbol::GetSize));
}

void ScaleBar::TakeWorkingStateOf(const MapSurround& original) {
    // What the user set travels with the copy, so that leaving an automatic hint brings back the same division.
    if (const auto* bar = dynamic_cast<const ScaleBar*>(&original)) saved_divisions_ = bar->saved_divisions_;
}

void ScaleBar::CopyFrom(IMapSurround* source) {
    MapSurround::CopyFrom(source);
    const auto other = As<IScaleBar>(source);
    // A source that is no scale bar passes on only what the base class copies.
    if (!other) return;
    // GetDivision answers with the user's length even while the source shows a fitted one, and the
    // setter also saves it, so the copy starts from the user's value.
    SetDivision(Get(other, &IScaleBar::GetDivision));
    SetDivisions(Get(other, &IScaleBar::GetDivisions));
    SetDivisionsBeforeZero(Get(other, &IScaleBar::GetDivisionsBeforeZero));
    SetSubdivisions(Get(other, &IScaleBar::GetSubdivisions));
    // Has to come before the unit label: a change of units resets the label's text, and the next
    // line then puts the source's text in its place.
    SetUnits(Get(other, &IScaleBar::GetUnits));
    SetUnitLabel(Get(other, &IScaleBar::GetUnitLabel));
    SetUnitLabelPosition(Get(other, &IScaleBar::GetUnitLabelPosition));
    SetUnitLabelGap(Get(other, &IScaleBar::GetUnitLabelGap));
    SetUnitLabelSymbol(Get(other, &IScaleBar::GetUnitLabelSymbol));
    SetLabelFrequency(Get(other, &IScaleBar::GetLabelFrequency));
    SetNumberFormat(Get(other, &IScaleBar::GetNumberFormat));
    SetLabelPosition(Get(other, &IScaleBar::GetLabelPosition));
    SetLabelGap(Get(other, &IScaleBar::GetLabelGap));
    SetLabelSymbol(Get(other, &IScaleBar::GetLabelSymbol));
    SetBarColor(Get(other, &IScaleBar::GetBarColor));
    SetBarHeight(Get(other, &IScaleBar::GetBarHeight));
}

}  // namespace oxar::carto

/*
 * Turns the scale of the followed map into one text and keeps that text placed, sized, drawn and
 * stored. Measuring and building both go through UpdateText, which writes the text, puts the
 * element back at the origin and reads its bounds; BuildElements then shifts it to the place asked
 * for. Setters and transformation events store what changed and notify, without rewriting the text
 * themselves. Loading restores the defaults before it reads, because older streams lack the
 * labels, the number format or the separator.
 */
#include "surrounds/scale_text.h"

#include "platform/kernos/settings.h"
#include "platform/kernos/units.h"
#include "resources/texts.h"

namespace oxar::carto {
namespace {

// From this version on the stream holds the whole text element, the unit labels and the number
// format; before it, a bare string and a symbol.
constexpr int16_t kVersionWithElement = 2;
constexpr int16_t kVersionWithSeparator = 3;

/// Stands in for the scale while there is no map, and is about as long as a real one.
constexpr double kPlaceholderScale = 999999.999999;

// Singular, because the label follows the number 1, as in "1 inch".
String PageUnitLabel(oxarUnits units) {
    return AsString(units, /*capitalized=*/false, /*plural=*/false);
}

// Plural, because the label follows the distance, as in "2.5 miles".
String MapUnitLabel(oxarUnits units) {
    return AsString(units, /*capitalized=*/false, /*plural=*/true);
}

String DefaultSeparator(ScaleTextStyle style) {
    return style == ScaleTextStyle::Absolute ? String(u":")
                                             : String::Format(u" %s ", LoadText(TextId::ScaleTextEquals));
}

/// What must precede a number to keep it in its place in the user's language.
String NumberMark() {
    return OXARLocale::IsRightToLeft() ? OXARLocale::GetLeftToRightMark() : String();
}

}  // namespace

ScaleText::ScaleText(IUnknown* outer) : SurroundWith(outer) {
    BuildTextSymbol();
}

// Runs from the constructor and again at the start of Load. The labels and the separator are
// derived from the units and the style as they stand at that moment.
void ScaleText::BuildTextSymbol() {
    name_ = LoadText(TextId::ScaleText);
    // Symbol() answers a copy, so the alignment takes effect only once the symbol is set back on
    // the element.
    if (const auto symbol = Symbol()) {
        symbol->SetVerticalAlignment(VerticalAlignment::Baseline);
        symbol->SetHorizontalAlignment(HorizontalAlignment::Left);
        text_->SetSymbol(symbol);
    }
    if (const auto element = text_.As<IElement>()) element->SetGeometry(MakePoint({0, 0}));
    ResetUnitLabels();
    SetNumberFormat(nullptr);
    separator_ = DefaultSeparator(style_);
}

void ScaleText::ResetUnitLabels() {
    page_unit_label_ = PageUnitLabel(page_units_);
    map_unit_label_ = MapUnitLabel(map_units_);
}

HRESULT ScaleText::SetSymbol(ITextSymbol* symbol) {
    if (!symbol) return E_INVALIDARG;
    if (text_) text_->SetSymbol(symbol);
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT ScaleText::SetStyle(ScaleTextStyle style) {
    // DefaultSeparator and UpdateText take whatever is not Absolute for relative, so other values
    // are refused here.
    if (style != ScaleTextStyle::Absolute && style != ScaleTextStyle::Relative) return E_INVALIDARG;
    style_ = style;
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT ScaleText::SetFreeText(BSTR text) {
    Store(free_text_, text);
    SetDirtyAndNotify();
    return S_OK;
}

// Replaces the label as well, so a label of the caller's own has to be set after the units.
HRESULT ScaleText::SetPageUnits(oxarUnits units) {
    page_units_ = units;
    page_unit_label_ = PageUnitLabel(units);
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT ScaleText::SetMapUnits(oxarUnits units) {
    map_units_ = units;
    map_unit_label_ = MapUnitLabel(units);
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT ScaleText::SetNumberFormat(INumberFormat* format) {
    number_format_ = format ? CloneOf(format) : MakeDefaultNumberFormat();
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT ScaleText::OnTransformChanged() {
    if (!BoundMap()) return S_OK;
    // Unknown units are settled by an event that finds a map: its distance units are taken,
    // together with their label. Once the units are known, later events leave them alone.
    if (map_units_ == oxarUnknownUnits) SetMapUnits(Get(BoundMap(), &IMap::GetDistanceUnits));
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT ScaleText::Applies(IUnknown* property, VARIANT_BOOL* applies) {
    const auto text = text_.As<IPropertySupport>();
    return text ? text->Applies(property, applies) : CopyOut(false, applies);
}

HRESULT ScaleText::GetCurrent(IUnknown* property, IUnknown** current) {
    const auto text = text_.As<IPropertySupport>();
    return text ? text->GetCurrent(property, current) : CopyOut(nullptr, current);
}

HRESULT ScaleText::Apply(IUnknown* property, IUnknown** previous) {
    if (const auto text = text_.As<IPropertySupport>()) text->Apply(property, previous);
    // The new symbol decides the size, whatever the page had asked for.
    requested_bounds_ = WKSEnvelope::Empty();
    SetDirtyAndNotify();
    return S_OK;
}

double ScaleText::Scale() const {
    return FollowsMap() ? Get(followed_.Get(), &IDisplayTransformation::GetScale) : kPlaceholderScale;
}

BString ScaleText::NumberText(double number) const {
    // The member can be null after Load, so the default format is made here when it is needed.
    return Get(number_format_ ? number_format_ : MakeDefaultNumberFormat(), &INumberFormat::ValueToString, number);
}

String ScaleText::AbsoluteScaleText() const {
    return String::Format(u"%s1%s%s", NumberMark(), separator_, NumberText(Scale()));
}

// Treats the scale as a length: one page unit on paper covers Scale() page units on the ground. At
// 1:158,400 with inches and miles, 158,400 inches pass through display and ground units and come
// out as 2.5 miles, which gives "1 inch = 2.5 miles".
String ScaleText::RelativeScaleText(IDisplay* display) const {
    const oxarUnits display_units = GetDisplayUnits(display);
    const oxarUnits ground_units = FollowsMap() ? Get(BoundMap(), &IMap::GetMapUnits) : oxarMiles;
    const double on_page = ConvertUnits(Scale(), page_units_, display_units);
    const double on_ground = ConvertUnits(on_page, display_units, ground_units);
    const BString distance = NumberText(ConvertUnits(on_ground, ground_units, map_units_));
    // The mark stands before both numbers, since the label and separator between them may be in a
    // right-to-left script.
    return String::Format(u"%s1 %s%s%s%s %s", NumberMark(), page_unit_label_, separator_, NumberMark(), distance,
                          map_unit_label_);
}

WKSEnvelope ScaleText::UpdateText(IDisplay* display) {
    const auto element = text_.As<IElement>();
    if (!element) return WKSEnvelope::Empty();
    text_->SetText(BString(style_ == ScaleTextStyle::Absolute ? AbsoluteScaleText() : RelativeScaleText(display)));
    // BuildElements moves this same element, so it has to return to the origin before it is
    // measured; otherwise the earlier move would show up in the bounds.
    element->SetGeometry(MakePoint({0, 0}));
    element->Activate(display);
    return GetElementBounds(element, display);
}

void ScaleText::GetInitialSize(double& width, double& height) {
    const WKSEnvelope box = UpdateText(MakeMeasuringDisplay());
    width = box.IsEmpty() ? 0 : box.Width();
    height = box.IsEmpty() ? 0 : box.Height();
}

void ScaleText::BuildElements(IDisplay* display, IEnvelope* bounds) {
    elements_.clear();
    const auto element = text_.As<IElement>();
    if (!element) return;
    const WKSEnvelope box = UpdateText(display);
    const WKSEnvelope place = BoundsOf(bounds);
    // The text's box need not start at the origin, so the shift is the difference between the two
    // minimum corners. A box starting at (0, -2) that is to stand at (10, 20) moves by 10 and 22.
    if (!box.IsEmpty() && !place.IsEmpty()) MoveElement(element, place.XMin - box.XMin, place.YMin - box.YMin);
    elements_.push_back(element);
}

void ScaleText::ResizeToBounds(const WKSEnvelope& from, oxarUnits from_units, const WKSEnvelope& to,
                               oxarUnits to_units) {
    // Only the height counts: going from 20 to 30 gives 1.5, whatever the width does. Heights in
    // different units cannot be compared, so such a call changes nothing.
    const double factor = to.Height() / from.Height();
    if (from_units != to_units || !IsUsableFactor(factor) || factor == 1) return;
    ScaleTextSizes(text_.As<IElement>(), factor);
    Invalidate();
}

HRESULT ScaleText::Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) {
    if (!display || !bounds) return E_INVALIDARG;
    return Guarded([&] {
        UpdateElements(display, bounds);
        FireBeforeDraw(display);
        if (const auto element = text_.As<IElement>()) element->Draw(display, tracker);
        FireAfterDraw(display);
        return S_OK;
    });
}

HRESULT ScaleText::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    BuildTextSymbol();

    StreamReader in(stream);
    const int16_t version = ReadVersionUpTo(in, kVersionWithSeparator);
    ReadSurroundPart(in);
    if (version >= kVersionWithElement) {
        in.Read(style_, free_text_, page_units_, map_units_);
        // A stream that yields no element leaves the present one in place, as measuring and
        // drawing do nothing without one.
        if (auto text = in.Get<ComPtr<ITextElement>>()) text_ = std::move(text);
        in.Read(page_unit_label_, map_unit_label_, number_format_);
    } else {
        ReadFirstVersion(in);
    }
    // Has to follow the reading of style_, on which the default depends. A stream of version 3
    // then replaces it with its own.
    separator_ = DefaultSeparator(style_);
    if (version >= kVersionWithSeparator) in.Read(separator_);
    return in.Result();
}

void ScaleText::ReadFirstVersion(StreamReader& in) {
    const auto text = in.Get<BString>();
    const auto symbol = in.Get<ComPtr<ITextSymbol>>();
    // After a failed read the element keeps the text and symbol it had.
    if (in.Ok() && text_) {
        text_->SetText(text);
        if (symbol) text_->SetSymbol(symbol);
    }
    in.Read(style_, free_text_, page_units_, map_units_);
    in.Get<int32_t>();  // No longer used.
    // This version stored no labels, so they are derived from the units just read.
    ResetUnitLabels();
}

HRESULT ScaleText::Save(IStream* stream, BOOL clear_dirty) {
    StreamWriter out(stream, clear_dirty);
    const int16_t version = out.WriteVersion({2, 2, 2, 3});
    WriteSurroundPart(out);
    // The order has to match the one in which Load reads from version 2 on.
    out.Write(style_, free_text_, page_units_, map_units_, text_, page_unit_label_, map_unit_label_, number_format_);
    if (version >= kVersionWithSeparator) out.Write(separator_);
    return out.Result();
}

HRESULT ScaleText::GetSizeMax(uint64_t* size) {
    constexpr uint64_t kOwnFieldsSize = 472;
    // The estimate is in bytes while size() counts characters, so 10 characters of two bytes each
    // add 20.
    return CopyOut(kSurroundPartSize + SizeMaxOf(text_) + kOwnFieldsSize + free_text_.size() * sizeof(WCHAR), size);
}

}  // namespace oxar::carto

/// Colours, fonts and sizes that are dropped on a scale bar.

#include "surrounds/scalebars/scale_bar.h"

namespace oxar::carto {
namespace {

ComPtr<IFont> FontOf(ITextSymbol* symbol) {
    return Get(symbol, &ITextSymbol::GetFont).As<IFont>();
}

/// Whether the font already has what a bold, italic, underline or name property asks for.
bool FontHas(IFont* font, IUnknown* property) {
    // Without a font nothing can agree, so Apply goes on and hands the property to the symbols.
    if (!font) return false;
    // Compares as truth values, because COM has two forms of true, -1 and 1, which would differ as
    // plain numbers.
    const auto agree = [](bool a, bool b) { return a == b; };
    if (const auto bold = As<IBoldProperty>(property))
        return agree(Get(bold, &IBoldProperty::GetValue), Get(font, &IFont::GetBold));
    if (const auto italic = As<IItalicProperty>(property))
        return agree(Get(italic, &IItalicProperty::GetValue), Get(font, &IFont::GetItalic));
    if (const auto underline = As<IUnderlineProperty>(property))
        return agree(Get(underline, &IUnderlineProperty::GetValue), Get(font, &IFont::GetUnderline));
    const auto name = As<IFontNameProperty>(property);
    return name && Get(name, &IFontNameProperty::GetValue) == Get(font, &IFont::GetName);
}

// Decides how Apply reports the change: for these properties a change of contents is enough, while
// others, such as a font name, go on to a change of layout.
bool LeavesSizeAlone(IUnknown* property) {
    return Supports<IColor>(property) || Supports<IColorProperty>(property) || Supports<IBoldProperty>(property) ||
           Supports<IItalicProperty>(property) || Supports<IUnderlineProperty>(property);
}

/// Answers the previous value.
ComPtr<IUnknown> ApplyTo(ITextSymbol* symbol, IUnknown* property) {
    return Get(As<IPropertySupport>(symbol), &IPropertySupport::Apply, property);
}

}  // namespace

HRESULT ScaleBar::Applies(IUnknown* property, VARIANT_BOOL* applies) {
    OXAR_CLEAR_OUT(applies);
    if (!property) return E_INVALIDARG;
    // The numbers' symbol alone decides; the unit label's is not asked. If it supports no
    // properties, the cleared result stands and the call still succeeds.
    const auto symbol = As<IPropertySupport>(settings_.label_symbol);
    return symbol ? symbol->Applies(property, applies) : S_OK;
}

HRESULT ScaleBar::GetCurrent(IUnknown* property, IUnknown** current) {
    OXAR_CLEAR_OUT(current);
    if (!property) return E_INVALIDARG;
    const auto symbol = As<IPropertySupport>(settings_.label_symbol);
    return symbol ? symbol->GetCurrent(property, current) : S_OK;
}

bool ScaleBar::IsEqualTo(IUnknown* property) {
    // A property that can be cloned is compared with the current one of the numbers only. For the
    // rest both fonts must already agree, so a difference in the unit label alone still leads to a
    // change.
    if (Supports<IClone>(property)) {
        const auto current = Get(this, &ScaleBar::GetCurrent, property);
        return SameObject(current, property) || EqualObjects(property, current);
    }
    return FontHas(FontOf(settings_.label_symbol), property) && FontHas(FontOf(settings_.unit_label_symbol), property);
}

HRESULT ScaleBar::Apply(IUnknown* property, IUnknown** previous) {
    if (previous) *previous = nullptr;
    if (!Get(this, &ScaleBar::CanApply, property)) return E_INVALIDARG;
    // Nothing is changed or announced here, and the previous value stays null.
    if (IsEqualTo(property)) return S_OK;

    // Has to be read before the property is applied, since the factor compares the sizes before
    // and after.
    const double former_size = Get(settings_.label_symbol, &ITextSymbol::GetSize);
    const auto of_unit_label = ApplyTo(settings_.unit_label_symbol, property);
    const auto of_labels = ApplyTo(settings_.label_symbol, property);
    // The caller gets one value for two symbols: that of the numbers if there is one, otherwise
    // that of the unit label.
    if (previous) (of_labels ? of_labels : of_unit_label).CopyTo(previous);

    // Text that goes from 10 to 15 points gives 1.5, and the gaps and the bar's height follow. The
    // text itself is left out, as the property has already resized it.
    const double factor = Get(settings_.label_symbol, &ITextSymbol::GetSize) / former_size;
    if (IsUsableFactor(factor)) ScaleSizesBy(factor, /*scale_text=*/false);
    if (LeavesSizeAlone(property)) return Changed();

    requested_bounds_ = WKSEnvelope::Empty();
    SetDirtyAndNotify(/*force=*/true, ChangeReason::Layout);
    return S_OK;
}

}  // namespace oxar::carto

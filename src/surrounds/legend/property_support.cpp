/// Applying a font, a colour or a text symbol to all the texts of a legend at once.

#include <cmath>

#include "platform/lamina/elements.h"
#include "surrounds/legend/item_texts.h"
#include "surrounds/legend/legend.h"

namespace oxar::carto {
namespace {

/// Which aspects of a text symbol a property changes: the bits of `TextSymbolMutant`, or everything.
using PropertyMask = int32_t;
using Aspect = TextSymbolMutant;
// All bits are set, so each test of a single aspect passes, while the comparison with `kSize`
// alone does not.
constexpr PropertyMask kEverything = -1;

ComPtr<IFont> FontOf(ITextSymbol* symbol) {
    return Get(symbol, &ITextSymbol::GetFont).As<IFont>();
}

double SizeOf(ITextSymbol* symbol) {
    return Get(symbol, &ITextSymbol::GetSize);
}

// Colour has no bit here, since a font carries none. Two fonts of one name, one bold at 10 points
// and one regular at 12, give `kBold | kSize`.
PropertyMask TextSymbolDifferences(IFont* a, IFont* b) {
    const auto bit_if_different = [&](auto getter, PropertyMask bit) {
        return Get(a, getter) != Get(b, getter) ? bit : 0;
    };
    return bit_if_different(&IFont::GetName, Aspect::kFontName) | bit_if_different(&IFont::GetBold, Aspect::kBold) |
           bit_if_different(&IFont::GetItalic, Aspect::kItalic) |
           bit_if_different(&IFont::GetUnderline, Aspect::kUnderline) |
           (FontSizeInPoints(a) != FontSizeInPoints(b) ? Aspect::kSize : 0);
}

/// A font or a symbol changes the ways in which it differs from the title.
PropertyMask MaskOf(IUnknown* property, ITextSymbol* title) {
    // A font equal to the title's gives 0, and `Apply` then changes nothing, even where items have
    // other fonts.
    if (const auto font = As<IFont>(property)) return TextSymbolDifferences(FontOf(title), font);
    if (const auto symbol = As<ITextSymbol>(property)) {
        PropertyMask differences = 0;
        // When the symbol does not pass as a variation of the title, it is to be taken over whole.
        return TextSymbolMutant::IsMutant(title, symbol, differences) ? differences : kEverything;
    }
    if (Supports<ITextSizeProperty>(property)) return Aspect::kSize;
    if (Supports<IFontNameProperty>(property)) return Aspect::kFontName;
    if (Supports<IBoldProperty>(property)) return Aspect::kBold;
    if (Supports<IItalicProperty>(property)) return Aspect::kItalic;
    if (Supports<IUnderlineProperty>(property)) return Aspect::kUnderline;
    if (Supports<IColor>(property) || Supports<IColorProperty>(property)) return Aspect::kColor;
    return 0;
}

/// A property on its way through the items' symbols. Sizes are not taken from it: they keep their proportion to the
/// title's, in whole points.
struct PropertyChange {
    // Not owned: the change lives on the stack of `Legend::Apply`, whose caller holds the
    // property.
    IUnknown* property;
    PropertyMask mask;
    // New title size over old, 1 when the size stays. `ApplyToTitle` computes it.
    double size_ratio;

    void ApplyToItem(ILegendItem* item) const {
        const auto format = Get(item, &ILegendItem::GetClassFormat);
        // Both sizes are read before the item's symbols change. With a label of 8 points and a
        // ratio of 1.5, the item's label becomes 12, and a class of 20 points is first set to 8
        // and then also becomes 12. Read afterwards, the 12 would be scaled again, to 18.
        const double label_size = SizeOf(Get(format, &ILegendClassFormat::GetLabelSymbol));
        const double description_size = SizeOf(Get(format, &ILegendClassFormat::GetDescriptionSymbol));
        ChangeItemSymbols(item, [&](ITextSymbol* symbol) { ApplyToSymbol(symbol); });

        // A change of size brings classes with sizes of their own into line with the item.
        const auto starting_from = [&](double size) {
            // The size is captured by value because the returned function outlives the parameter.
            return [this, size](ITextSymbol* symbol) {
                // A size of 0 gives nothing to start from, so the class's own size is scaled
                // instead.
                if ((mask & Aspect::kSize) && size > 0) symbol->SetSize(size);
                ApplyToSymbol(symbol);
            };
        };
        ChangeClassSymbols(item, starting_from(label_size), starting_from(description_size));
    }

    void ApplyToSymbol(ITextSymbol* symbol) const {
        // Taken before the branches below can alter the symbol. 9 points at a ratio of 1.5 make
        // 13.5, rounded to 14.
        const double new_size = std::round(SizeOf(symbol) * size_ratio);
        const auto font = As<IFont>(property);
        const auto model = As<ITextSymbol>(property);
        // A change of size alone never hands the property to the symbol, which would give all
        // texts one size and lose their proportions.
        if (mask == Aspect::kSize) {
            symbol->SetSize(new_size);
        } else if (font) {
            TakeStyle(symbol, font);
            if (mask & Aspect::kSize) symbol->SetSize(new_size);
        } else if (model && mask != kEverything) {
            if (mask & Aspect::kColor) symbol->SetColor(Get(model, &ITextSymbol::GetColor));
        } else if (const auto support = As<IPropertySupport>(symbol)) {
            // What the symbol had before is dropped; callers of `Legend::Apply` get the title's
            // previous value.
            ComPtr<IUnknown> previous;
            support->Apply(property, previous.Put());
            // A whole symbol brings its own size along, so the proportional one is set again after
            // it.
            if (model) symbol->SetSize(new_size);
        }
    }

    // Copies just the aspects in the mask: when the new font differs from the title's in name
    // alone, an italic label stays italic.
    void TakeStyle(ITextSymbol* symbol, IFont* from) const {
        const auto font = FontOf(symbol);
        if (!font) return;
        if (mask & Aspect::kFontName) font->SetName(Get(from, &IFont::GetName));
        if (mask & Aspect::kBold) font->SetBold(Get(from, &IFont::GetBold));
        if (mask & Aspect::kItalic) font->SetItalic(Get(from, &IFont::GetItalic));
        if (mask & Aspect::kUnderline) font->SetUnderline(Get(from, &IFont::GetUnderline));
        // Hands the font back, so that the change arrives even if the symbol gave out a copy.
        symbol->SetFont(font.As<IFontDisp>());
    }
};

/// Applies all but the size to the title, and answers by which factor the size would have changed.
double ApplyToTitle(ILegendFormat* format, ITextSymbol* title, IUnknown* property, IUnknown** previous) {
    const auto support = As<IPropertySupport>(title);
    if (!support) return 1;
    // Applying the property is how its effect on the size is found: a title going from 12 to 18
    // points answers 1.5. The old size is then put back, and `Legend::Apply` passes the factor to
    // the format's `ScaleBy`.
    const double old_size = SizeOf(title);
    support->Apply(property, previous);
    const double ratio = SizeOf(title) / old_size;
    title->SetSize(old_size);
    format->SetTitleSymbol(title);
    // A factor that cannot be used, as an old size of 0 would give, counts as no change of size.
    return IsUsableFactor(ratio) ? ratio : 1;
}

}  // namespace

// The title speaks for all the texts. If it has no property support, the answer is the cleared
// value, with success.
HRESULT Legend::Applies(IUnknown* property, VARIANT_BOOL* applies) {
    OXAR_CLEAR_OUT(applies);
    if (!property) return E_INVALIDARG;
    const auto title = Get(format_, &ILegendFormat::GetTitleSymbol).As<IPropertySupport>();
    return title ? title->Applies(property, applies) : S_OK;
}

HRESULT Legend::GetCurrent(IUnknown* property, IUnknown** current) {
    OXAR_CLEAR_OUT(current);
    if (!property) return E_INVALIDARG;
    const auto title = Get(format_, &ILegendFormat::GetTitleSymbol);
    // Asked for a text symbol, the legend answers with the title's whole symbol rather than one
    // property of it.
    if (Supports<ITextSymbol>(property)) return title.As<IUnknown>().CopyTo(current);
    const auto support = title.As<IPropertySupport>();
    return support ? support->GetCurrent(property, current) : S_OK;
}

HRESULT Legend::Apply(IUnknown* property, IUnknown** previous) {
    if (previous) *previous = nullptr;
    if (!Get(this, &Legend::CanApply, property)) return E_INVALIDARG;
    const auto title = Get(format_, &ILegendFormat::GetTitleSymbol);
    if (!title) return E_FAIL;

    return Guarded([&] {
        // Must come before `ApplyToTitle`: once the title has taken on a font, comparing the two
        // would find no difference and the items would be left out.
        const PropertyMask mask = MaskOf(property, title);
        if (mask == 0) return S_OK;

        // The title goes first because the items need its ratio.
        const PropertyChange change{property, mask, ApplyToTitle(format_, title, property, previous)};
        if (change.size_ratio != 1) format_->ScaleBy(change.size_ratio, change.size_ratio);
        for (ILegendItem* item : Items()) change.ApplyToItem(item);
        // Bounds asked for earlier were meant for the texts as they were, so they are forgotten.
        requested_bounds_ = WKSEnvelope::Empty();
        return Changed();
    });
}

}  // namespace oxar::carto

/// Objects that each stand for one aspect of a symbol.
#pragma once

#include "oxar/suite/property_support.h"
#include "suite/symbols/colors.h"

namespace oxar::suite {

/// `Value` is how the interface passes it, `Held` how it is kept.
template <class Interface, class Value, class Held = Value>
class PlainProperty : public Implements<Unknown, Interface> {
public:
    // The outer object comes first and the value second, the order in which MakeValue passes them.
    // With no value given, the property starts from Held's default, such as 0, false or an empty
    // string.
    explicit PlainProperty(IUnknown* outer = nullptr, Held value = {})
        : PlainProperty::Implements(outer), value_(std::move(value)) {}

    HRESULT GetValue(Value* value) override { return CopyOut(value_, value); }
    HRESULT SetValue(Value value) override { return Store(value_, value); }

private:
    Held value_;
};

struct TextSizeProperty final : PlainProperty<ITextSizeProperty, double> {
    OXAR_CLASS(TextSizeProperty, CLSID_TextSizeProperty);
    using PlainProperty::PlainProperty;
};

// Held as a string of its own, so the object does not depend on the lifetime of the BSTR passed to
// it.
struct FontNameProperty final : PlainProperty<IFontNameProperty, BSTR, std::u16string> {
    OXAR_CLASS(FontNameProperty, CLSID_FontNameProperty);
    using PlainProperty::PlainProperty;
};

// Held as bool, since VARIANT_BOOL spells true as -1; the conversion is left to CopyOut and Store.
struct BoldProperty final : PlainProperty<IBoldProperty, VARIANT_BOOL, bool> {
    OXAR_CLASS(BoldProperty, CLSID_BoldProperty);
    using PlainProperty::PlainProperty;
};

struct ItalicProperty final : PlainProperty<IItalicProperty, VARIANT_BOOL, bool> {
    OXAR_CLASS(ItalicProperty, CLSID_ItalicProperty);
    using PlainProperty::PlainProperty;
};

struct UnderlineProperty final : PlainProperty<IUnderlineProperty, VARIANT_BOOL, bool> {
    OXAR_CLASS(UnderlineProperty, CLSID_UnderlineProperty);
    using PlainProperty::PlainProperty;
};

// Not a PlainProperty, because the interface passes a colour as an object while the property keeps
// only a plain Color; each call converts between the two.
class ColorProperty final : public Implements<Unknown, IColorProperty> {
public:
    OXAR_CLASS(ColorProperty, CLSID_ColorProperty);
    explicit ColorProperty(IUnknown* outer = nullptr, Color color = {}) : Implements(outer), color_(color) {}

    HRESULT GetValue(IColor** color) override { return CopyColorOut(color_, color); }
    HRESULT SetValue(IColor* color) override { return StoreColor(color_, color); }

private:
    Color color_;
};

}  // namespace oxar::suite

/*
 * Holds the settings for writing numbers as text and a COM object that exposes them. The object
 * keeps one Notation as its state, its setters change that, and ValueToString hands it to
 * FormatNumber, which can also be called without any object.
 */
#pragma once

#include <string>

#include "oxar/suite/number_formats.h"
#include "suite/symbols/value_object.h"

namespace oxar::suite {

struct Notation {
    NumberRounding rounding = NumberRounding::Decimals;
    int32_t digits = 6;
    NumberAlignment alignment = NumberAlignment::Left;
    int32_t field_width = 0;
    bool group_thousands = false;

    // The third argument is the highest value the enum may have. Field order matters to a visitor
    // that ignores the names, so changing it changes what such a visitor stores.
    void Describe(auto& field) {
        field(u"Rounding", rounding, NumberRounding::SignificantDigits);
        field(u"Digits", digits);
        field(u"Alignment", alignment, NumberAlignment::Left);
        field(u"FieldWidth", field_width);
        field(u"GroupThousands", group_thousands);
    }
};

/// Rounds halves away from zero, and never shows the noise beyond a double's fifteen good digits.
std::string FormatNumber(double value, const Notation& notation);

class NumericFormat final : public Implements<XmlValueObject<NumericFormat, Notation>, INumberFormat, INumericFormat> {
public:
    OXAR_CLASS(NumericFormat, CLSID_NumericFormat);
    using Implements::Implements;

    HRESULT ValueToString(double value, BSTR* text) override;

    HRESULT SetRounding(NumberRounding rounding) override {
        return StoreChoice(state_.rounding, rounding, NumberRounding::SignificantDigits);
    }
    HRESULT GetRounding(NumberRounding* rounding) override { return CopyOut(state_.rounding, rounding); }
    // Only negatives are refused here; FormatNumber caps large counts at 400 and, for significant
    // digits, raises 0 to 1.
    HRESULT SetDigits(int32_t digits) override { return digits < 0 ? E_INVALIDARG : Store(state_.digits, digits); }
    HRESULT GetDigits(int32_t* digits) override { return CopyOut(state_.digits, digits); }
    HRESULT SetAlignment(NumberAlignment alignment) override {
        return StoreChoice(state_.alignment, alignment, NumberAlignment::Left);
    }
    HRESULT GetAlignment(NumberAlignment* alignment) override { return CopyOut(state_.alignment, alignment); }
    // FormatNumber limits the width to the range 0 to 255 when it is used, and it counts only with
    // right alignment.
    HRESULT SetFieldWidth(int32_t characters) override { return Store(state_.field_width, characters); }
    HRESULT GetFieldWidth(int32_t* characters) override { return CopyOut(state_.field_width, characters); }
    HRESULT SetGroupThousands(VARIANT_BOOL grouped) override { return Store(state_.group_thousands, grouped); }
    HRESULT GetGroupThousands(VARIANT_BOOL* grouped) override { return CopyOut(state_.group_thousands, grouped); }
};

}  // namespace oxar::suite

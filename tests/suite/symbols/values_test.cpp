/*
 * Checks symbols, colours, ramps, number formats and XML as plain values, mostly without drawing.
 * One set of sample objects feeds both the test of cloning and saving and the XML round trip, so a
 * new kind of object added there is covered by both. The other tests pin down copying on the way
 * in and out, exact text sizes, applying and undoing a single aspect, rounding, and the result
 * codes for bad input.
 */
#include <cmath>

#include "oxar/suite/layer_options.h"
#include "oxar/suite/number_formats.h"
#include "oxar/suite/property_support.h"
#include "oxar/suite/symbol_helpers.h"
#include "oxar/suite/xml.h"
#include "platform/kernos/xml.h"
#include "platform/lamina/elements.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

constexpr OLE_COLOR kRed = MakeRgb(255, 0, 0);
constexpr OLE_COLOR kBlue = MakeRgb(0, 0, 255);

ComPtr<IFont> FontOf(ITextSymbol* symbol) {
    return Get(symbol, &ITextSymbol::GetFont).As<IFont>();
}

// The values are picked to be easily lost: a size with more decimals than a font's currency value
// holds, and text with outer white space, accents, markup characters and a carriage return, which
// an XML parser turns into a line feed unless it is escaped.
ComPtr<ITextSymbol> FancyText() {
    auto text = MakeTextSymbol(kRed, 12.345678, 1.5);
    const auto font = FontOf(text);
    font->SetName(BString(u"Liberation Serif"));
    font->SetItalic(TRUE);
    text->SetFont(font.As<IFontDisp>());
    text->SetText(BString(u" <Zürich> & \"Genève\"\r\n"));
    text->SetAngle(30);
    text->SetVerticalAlignment(VerticalAlignment::Top);
    text.As<IDrawingLevel>()->SetLevel(3);
    return text;
}

ComPtr<IMultiLayerFillSymbol> StackedFill() {
    auto stack = Create<IMultiLayerFillSymbol>(CLSID_MultiLayerFillSymbol);
    stack->AddLayer(MakeFillSymbol(kRed));
    // This layer has an outline but no fill colour, so the absent colour has to survive a copy
    // too.
    stack->AddLayer(MakeFillSymbol(std::nullopt, kBlue, 2));
    return stack;
}

// Builds new objects on each call, so a test that changes one cannot affect another. The set
// includes a colour without a value and a stack that holds other symbols.
std::vector<ComPtr<IUnknown>> Samples() {
    const auto glyph = Create<ICharacterMarkerSymbol>(CLSID_CharacterMarkerSymbol);
    glyph->SetCharacterIndex(46);
    const auto format = Create<INumericFormat>(CLSID_NumericFormat);
    format->SetDigits(2);
    format->SetGroupThousands(VARIANT_TRUE);
    return {MakeColor(kRed),
            MakeColor(std::nullopt),
            MakeLineSymbol(kBlue, 0.1),
            MakeFillSymbol(kRed),
            MakeFillSymbol(kRed, kBlue, 3),
            MakeMarkerSymbol(kRed, 5, kBlue),
            glyph,
            FancyText(),
            format,
            StackedFill()};
}

ComPtr<IXMLData> DataFrom(std::u16string_view xml) {
    auto data = Create<IXMLData>(CLSID_XMLData);
    EXPECT_OK(data->LoadFromText(BString(xml)));
    return data;
}

TEST(Symbols, CloneSaveAndCompareAsValues) {
    for (const auto& sample : Samples()) ExpectBehavesAsValue(sample);
    // A colour cannot take over the state of a text symbol, since assignment needs the same class.
    EXPECT_RESULT(E_FAIL, MakeColor(kRed).As<IClone>()->Assign(FancyText().As<IClone>()));
}

TEST(Symbols, CopyWhatGoesInAndWhatComesOut) {
    const auto color = MakeColor(kRed);
    const auto outline = MakeLineSymbol(kRed, 2);
    const auto fill = MakeFillSymbol(kBlack);
    fill->SetColor(color);
    fill->SetOutline(outline);

    // The colour and outline handed in are changed afterwards, and so is a colour handed out. The
    // fill must keep red and a width of 2, which holds only if it copies in both directions.
    color->SetRgb(kBlue);
    outline->SetWidth(9);
    Get(fill, &IFillSymbol::GetColor)->SetRgb(kBlue);
    EXPECT_EQ(RgbOf(Get(fill, &IFillSymbol::GetColor)), kRed);
    EXPECT_EQ(Get(Get(fill, &IFillSymbol::GetOutline), &ILineSymbol::GetWidth), 2);
}

TEST(Symbols, FontCarriesTheTextSizeWithoutRoundingIt) {
    const auto text = FancyText();
    // FancyText has already passed its font through SetFont. A font counts its size in
    // ten-thousandths, so it carries 12.3457, and the symbol must still keep the exact 12.345678.
    EXPECT_EQ(Get(text, &ITextSymbol::GetSize), 12.345678);
    const auto font = FontOf(text);
    font->SetSize(ToFontSize(20));
    text->SetFont(font.As<IFontDisp>());
    // A font whose size really differs does replace the size of the text.
    EXPECT_EQ(Get(text, &ITextSymbol::GetSize), 20);
    EXPECT_RESULT(E_INVALIDARG, text->SetSize(std::nan("")));
    EXPECT_RESULT(E_INVALIDARG, text->SetHorizontalAlignment(HorizontalAlignment{7}));
}

TEST(PropertySupport, AppliesOneAspectAndHandsBackTheOldOne) {
    const auto bold = Create<IBoldProperty>(CLSID_BoldProperty);
    bold->SetValue(VARIANT_TRUE);
    const auto size = Create<ITextSizeProperty>(CLSID_TextSizeProperty);
    size->SetValue(30);
    const auto name = Create<IFontNameProperty>(CLSID_FontNameProperty);
    name->SetValue(BString(u"Liberation Mono"));
    const auto color = Create<IColorProperty>(CLSID_ColorProperty);
    color->SetValue(MakeColor(kBlue));
    // This font comes from an equal text and differs in the underline alone, so applying it must
    // change nothing else.
    const auto font = FontOf(FancyText());
    font->SetUnderline(TRUE);

    // The second value is the set of aspects that applying the first should change. The italic
    // property is left at its default, which turns italic off. The last text symbol shares red and
    // 12.345678 with the target, so colour and size do not count as differences.
    const std::pair<ComPtr<IUnknown>, int32_t> cases[] = {
        {bold, TextSymbolMutant::kBold},
        {size, TextSymbolMutant::kSize},
        {name, TextSymbolMutant::kFontName},
        {color, TextSymbolMutant::kColor},
        {font, TextSymbolMutant::kUnderline},
        {MakeColor(kBlue), TextSymbolMutant::kColor},
        {Create<IUnknown>(CLSID_ItalicProperty), TextSymbolMutant::kItalic},
        {MakeTextSymbol(kRed, 12.345678), TextSymbolMutant::kItalic | TextSymbolMutant::kFontName},
    };
    for (const auto& [property, expected] : cases) {
        const auto text = FancyText();
        ComPtr<IUnknown> previous;
        // Stops the test on failure, because the object handed back is needed for the undo below.
        ASSERT_OK(text.As<IPropertySupport>()->Apply(property, previous.Put()));
        int32_t differences = 0;
        // Compares with a newly built text, so the mask shows just what Apply changed.
        EXPECT_TRUE(TextSymbolMutant::IsMutant(FancyText(), text, differences));
        EXPECT_EQ(differences, expected);
        ASSERT_OK(text.As<IPropertySupport>()->Apply(previous, nullptr));
        EXPECT_TRUE(EqualObjects(text, FancyText())) << expected;
    }

    const auto line = MakeLineSymbol(kRed, 1).As<IPropertySupport>();
    // A line has no bold aspect: CanApply says so beforehand, and Apply refuses with an error.
    EXPECT_FALSE(Get(line, &IPropertySupport::CanApply, bold));
    EXPECT_RESULT(E_INVALIDARG, line->Apply(bold, nullptr));
}

TEST(ColorRamp, StepsEvenlyBetweenItsEnds) {
    const auto ramp = Create<IColorRamp>(CLSID_TwoColorRamp);
    // The ramp is shared between calls, so each call sets both ends, the blend and the size before
    // it creates the colours again.
    const auto steps = [&](OLE_COLOR from, OLE_COLOR to, RampBlend blend) {
        ramp->SetFromColor(MakeColor(from));
        ramp->SetToColor(MakeColor(to));
        ramp->SetBlend(blend);
        ramp->SetSize(3);
        EXPECT_TRUE(Get(ramp, &IColorRamp::CreateRamp));
        const auto at = [&](int32_t i) { return RgbOf(Get(ramp, &IColorRamp::GetColor, i)).value(); };
        return std::vector{at(0), at(1), at(2)};
    };
    // The middle of 255 and 0 is 127.5, which rounds up to 128.
    EXPECT_EQ(steps(kRed, kBlue, RampBlend::Rgb), (std::vector{kRed, MakeRgb(128, 0, 128), kBlue}));
    // A lightness of 50 is the grey #777777.
    EXPECT_EQ(steps(kBlack, kWhite, RampBlend::Perceptual), (std::vector{kBlack, MakeRgb(119, 119, 119), kWhite}));
    // The end colour must come back exactly, although the blend passes through another colour
    // space.
    EXPECT_EQ(steps(0x1280F0, 0xC04020, RampBlend::Perceptual).back(), 0xC04020U);
    // The ramp still has three colours from the last call, so index 3 is one past the end.
    EXPECT_EQ(Get(ramp, &IColorRamp::GetColor, 3), nullptr);
}

TEST(NumericFormat, RoundsGroupsAndHidesBinaryNoise) {
    constexpr auto kDecimals = NumberRounding::Decimals;
    // Halves round away from zero, and on the decimal spelling: 1.005 is stored slightly below
    // that value, yet gives 1.01. Trailing zeros are dropped, and a negative value that rounds to
    // zero loses its sign. 1e20 does not fit a 64-bit integer, and 123456 to two significant
    // digits is 120,000.
    const struct {
        double value;
        NumberRounding rounding;
        int32_t digits;
        const WCHAR* text;
    } cases[] = {
        {0, kDecimals, 2, u"0"},
        {24000, kDecimals, 2, u"24,000"},
        {-1234567.891, kDecimals, 2, u"-1,234,567.89"},
        {999.996, kDecimals, 2, u"1,000"},
        {2.5, kDecimals, 0, u"3"},
        {1.005, kDecimals, 2, u"1.01"},
        {0.005, kDecimals, 2, u"0.01"},
        {-0.0004, kDecimals, 2, u"0"},
        {0.1 + 0.2, kDecimals, 15, u"0.3"},
        {1100.1 * 3, kDecimals, 15, u"3,300.3"},
        {1e20, kDecimals, 0, u"100,000,000,000,000,000,000"},
        {123456, NumberRounding::SignificantDigits, 2, u"120,000"},
        {0.0012345, NumberRounding::SignificantDigits, 3, u"0.00123"},
    };
    const auto format = Create<INumericFormat>(CLSID_NumericFormat);
    const auto spell = [&](double value) {
        return Get(format.As<INumberFormat>(), &INumberFormat::ValueToString, value);
    };
    format->SetGroupThousands(VARIANT_TRUE);
    for (const auto& c : cases) {
        format->SetRounding(c.rounding);
        format->SetDigits(c.digits);
        EXPECT_EQ(spell(c.value), BString(c.text));
    }
    format->SetGroupThousands(VARIANT_FALSE);
    format->SetAlignment(NumberAlignment::Right);
    format->SetFieldWidth(6);
    // Four characters in a field of 6 get two spaces in front, and no comma, as grouping is now
    // off.
    EXPECT_EQ(spell(1230), BString(u"  1230"));
}

TEST(Xml, ObjectsComeBackEqualFromText) {
    auto samples = Samples();
    // Adds a null pointer, so that writing and reading no object is covered as well.
    samples.emplace_back();
    for (const auto& sample : samples) {
        ComPtr<IUnknown> written = sample;
        if (!Supports<IXMLSerialize>(sample)) {
            // Objects that cannot write themselves as XML go through a wrapper. The comparison
            // below is with the bare sample, so reading must take the wrapper off again.
            written = Create<IUnknown>(CLSID_XMLObjectWrapper);
            written.As<IXMLObjectWrapper>()->SetWrapped(sample);
        }
        const auto data = Create<IXMLData>(CLSID_XMLData);
        ASSERT_OK(data->WriteShort(BString(u"Before"), -4));
        ASSERT_OK(data->WriteObject(BString(u"Symbol"), written));

        const BString xml = Get(data, &IXMLData::SaveToText);
        const auto again = DataFrom(xml.View());
        ComPtr<IUnknown> read;
        // FillSymbol is passed for every sample, so the type recorded in the XML has to win over
        // the name given here.
        ASSERT_OK(again->ReadObject(Get(again, &IXMLData::Find, BString(u"Symbol")), BString(kXmlNamespace),
                                    BString(u"FillSymbol"), read.Put()));
        EXPECT_EQ(BytesOfObject(read), BytesOfObject(sample)) << ToUtf8(xml.View());
        // The element before the object must still read correctly after the object has been read.
        EXPECT_EQ(Get(again, &IXMLData::ReadShort, 0), -4);
    }
}

TEST(Xml, RefusesWhatItCannotReadOrWrite) {
    const auto data = DataFrom(
        u"<Bar><Count>70000</Count><Gap>3 pt</Gap><Odd type='Map'/><Fill><Style>9</Style></Fill>"
        u"<Line><Width> 2.5 </Width></Line></Bar>");
    int32_t index = 0;
    int16_t count = 0;
    double gap = 0;
    ComPtr<IUnknown> object;
    // Names are matched by case: the element is Count. Not finding one is S_FALSE, not an error.
    EXPECT_RESULT(S_FALSE, data->Find(BString(u"count"), &index));
    // 70000 is above 32767, the largest 16-bit value.
    EXPECT_RESULT(DISP_E_OVERFLOW, data->ReadShort(0, &count));
    EXPECT_RESULT(DISP_E_TYPEMISMATCH, data->ReadDouble(1, &gap));
    // The five elements have the indexes 0 to 4.
    EXPECT_RESULT(E_INVALIDARG, data->ReadDouble(5, &gap));
    EXPECT_RESULT(E_FAIL, data->ReadObject(2, nullptr, BString(u"FillSymbol"), object.Put()));
    // This element names no type, so it is read as the given FillSymbol and then fails on its
    // style of 9.
    EXPECT_RESULT(E_INVALIDARG, data->ReadObject(3, nullptr, BString(u"FillSymbol"), object.Put()));
    EXPECT_RESULT(E_INVALIDARG, data->WriteShort(BString(u"a><b"), 1));
    EXPECT_RESULT(E_INVALIDARG, data->LoadFromText(BString(u"<Bar><Cut>")));

    // Reading the old element here also shows that the failed load above left the earlier content
    // in place. Spaces around 2.5 are accepted, and a line without a colour is black.
    ASSERT_OK(data->ReadObject(4, nullptr, BString(u"LineSymbol"), object.Put()));
    EXPECT_TRUE(EqualObjects(object, MakeLineSymbol(kBlack, 2.5)));
}

}  // namespace
}  // namespace oxar::test

/*
 * Drives a scale text through its interfaces and checks what it writes, which changes raise an
 * event, how it fits its bounds and what survives its stream. Each test starts with a fresh
 * fixture, so units, style and map scale set in one do not reach the next. The usual path is a
 * setter on the text or the map, then a layout on the page, then the text or size read back. The
 * expected strings rest on a map at 1:10,000 until a test sets another scale.
 */
#include "oxar/carto/scale_text.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "oxar/com/scope.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/number_formats.h"
#include "oxar/suite/property_support.h"
#include "support/page_fixture.h"

namespace oxar::test {
namespace {

class ScaleTextTest : public PageTest {
protected:
    std::string Text() {
        NaturalBounds(text_, page_);
        return ToUtf8(Get(text_, &IScaleText::GetText).View());
    }
    double Size() const { return Get(Get(text_, &IScaleText::GetSymbol), &ITextSymbol::GetSize); }

    ComPtr<IScaleText2> text_ = Add<IScaleText2>(CLSID_ScaleText);
};

TEST_F(ScaleTextTest, WritesTheScaleAndFollowsAZoom) {
    // At 1:10,000 an inch covers 10,000 / 63,360 = 0.158 miles, shown with two decimals; at
    // 1:158,400 it is exactly 2.5.
    EXPECT_EQ(Text(), "1 inch = 0.16 miles");
    SurroundRecorder events(text_);
    map_->SetMapScale(158'400);
    EXPECT_EQ(events.Take(), Texts{"changed 0"});
    EXPECT_EQ(Text(), "1 inch = 2.5 miles");

    text_->SetPageUnits(oxarCentimeters);
    text_->SetMapUnits(oxarMeters);
    EXPECT_EQ(Text(), "1 centimeter = 1,584 meters");

    EXPECT_RESULT(E_INVALIDARG, text_->SetStyle(ScaleTextStyle{2}));
    text_->SetStyle(ScaleTextStyle::Absolute);
    EXPECT_EQ(Text(), "1 = 158,400");
    events.Take();
    text_->SetSeparator(BString(u":"));
    EXPECT_EQ(events.Take(), Texts{});
    const auto ungrouped = Get(text_, &IScaleText::GetNumberFormat);
    ungrouped.As<INumericFormat>()->SetGroupThousands(VARIANT_FALSE);
    text_->SetNumberFormat(ungrouped);
    EXPECT_EQ(Text(), "1:158400");

    map_->ClearMapSurrounds();
    // With the map's surrounds cleared, the text falls back from 1:158,400 to 1:1,000,000 and
    // keeps the separator and the ungrouped format set above.
    EXPECT_EQ(Text(), "1:1000000");
}

TEST_F(ScaleTextTest, NamesItsUnitsUntilToldOtherwiseAndKeepsWhatItIsToldThroughItsStream) {
    using T = IScaleText2;
    EXPECT_EQ(Get(text_, &T::GetStyle), ScaleTextStyle::Relative);
    EXPECT_EQ(Get(text_, &T::GetPageUnits), oxarInches);
    EXPECT_EQ(Get(text_, &T::GetMapUnits), oxarMiles);
    EXPECT_EQ(Get(text_, &T::GetPageUnitLabel), BString(u"inch"));
    EXPECT_EQ(Get(text_, &T::GetMapUnitLabel), BString(u"miles"));
    EXPECT_EQ(Get(text_, &T::GetSeparator), BString(u" = "));
    EXPECT_EQ(Get(text_, &T::GetFreeText), BString());

    SurroundRecorder events(text_);
    text_->SetPageUnits(oxarCentimeters);
    text_->SetMapUnits(oxarMeters);
    // One event for each unit; the label setters below raise none, though they do change the text.
    EXPECT_EQ(events.Take().size(), 2U);
    EXPECT_EQ(Get(text_, &T::GetPageUnitLabel), BString(u"centimeter"));
    EXPECT_EQ(Get(text_, &T::GetMapUnitLabel), BString(u"meters"));
    text_->SetPageUnitLabel(BString(u"cm"));
    text_->SetMapUnitLabel(BString(u"m"));
    EXPECT_EQ(events.Take(), Texts{});
    EXPECT_EQ(Get(text_, &T::GetPageUnits), oxarCentimeters);
    EXPECT_EQ(Text(), "1 cm = 100 m");
    text_->SetFreeText(BString(u"free"));
    EXPECT_EQ(events.Take().size(), 1U);

    const auto copy = Create<T>(CLSID_ScaleText);
    // The copy has had no map or page. Centimeters and meters differ from the inches and miles of
    // a new text, so they can only have come through the stream.
    ASSERT_OK(LoadBytes(copy, SaveBytes(text_)));
    EXPECT_EQ(Get(copy, &T::GetPageUnits), oxarCentimeters);
    EXPECT_EQ(Get(copy, &T::GetMapUnits), oxarMeters);
    EXPECT_EQ(Get(copy, &T::GetPageUnitLabel), BString(u"cm"));
    EXPECT_EQ(Get(copy, &T::GetMapUnitLabel), BString(u"m"));
    EXPECT_EQ(Get(copy, &T::GetFreeText), BString(u"free"));
    EXPECT_EQ(Get(copy, &T::GetStyle), ScaleTextStyle::Relative);
    for (const auto getter : {&IScaleText::GetPageUnitLabel, &IScaleText::GetMapUnitLabel, &IScaleText::GetFreeText})
        EXPECT_RESULT(E_POINTER, (text_.Get()->*getter)(nullptr));
    EXPECT_RESULT(E_POINTER, text_->GetSeparator(nullptr));
}

TEST_F(ScaleTextTest, FollowsAResizedWindowButNotANewResolution) {
    SurroundRecorder events(text_);
    const RECT wider{0, 0, 768, 192};
    EXPECT_OK(Screen()->SetDeviceFrame(&wider));
    EXPECT_EQ(events.Take(), Texts{"changed 0"});
    EXPECT_OK(Screen()->SetResolution(192));
    EXPECT_EQ(events.Take(), Texts{});
}

TEST_F(ScaleTextTest, KeepsItsNumbersInOrderInARightToLeftLanguage) {
    const char* former = std::getenv("LC_ALL");
    // LC_ALL belongs to the whole process and would reach later tests. Its value is copied because
    // setenv may invalidate the pointer from getenv, and the optional keeps an unset variable
    // apart from an empty one.
    const ScopeExit back([kept = former ? std::optional<std::string>(former) : std::nullopt] {
        kept ? setenv("LC_ALL", kept->c_str(), 1) : unsetenv("LC_ALL");
    });
    setenv("LC_ALL", "he_IL.UTF-8", 1);
    // U+200E, the left-to-right mark, is invisible but keeps neutral characters such as = and :
    // from being reordered in right-to-left text. A relative text carries one before each half, an
    // absolute one just at its start.
    constexpr std::string_view kMark = "\u200E";
    map_->SetMapScale(158'400);
    EXPECT_EQ(Text(), std::string(kMark) + "1 inch = " + std::string(kMark) + "2.5 miles");
    text_->SetStyle(ScaleTextStyle::Absolute);
    text_->SetSeparator(BString(u":"));
    EXPECT_EQ(Text(), std::string(kMark) + "1:158,400");
}

TEST_F(ScaleTextTest, TakesUnknownUnitsFromTheMap) {
    map_->SetDistanceUnits(oxarKilometers);
    text_->SetMapUnits(oxarUnknownUnits);
    map_->SetMapScale(1'000'000);
    // 1,000,000 inches are 25,400 meters; the kilometers come from the map's distance units.
    EXPECT_EQ(Text(), "1 inch = 25.4 kilometers");
}

TEST_F(ScaleTextTest, GrowsWithItsBoundsAndIsDrawnInThem) {
    const double size = Size();
    const WKSEnvelope natural = NaturalBounds(text_, page_);
    // The box is twice the natural height but just 10 wide. The height alone sets the size, so the
    // text comes out at twice its natural width.
    const WKSEnvelope placed = PlaceSurround(text_, page_, {50, 100, 60, 100 + 2 * natural.Height()});
    EXPECT_NEAR(Size(), 2 * size, 1e-6);
    EXPECT_TRUE(IsBox(placed, {50, 100, 50 + 2 * natural.Width(), 100 + 2 * natural.Height()}, 0.5));

    EXPECT_OK(text_->Draw(page_, nullptr, MakeEnvelope(placed)));
    KeepPicture(page_, "scale_text");
    EXPECT_TRUE(IsBox(page_.Ink(), placed, 5));

    const auto small = Create<ITextSizeProperty>(CLSID_TextSizeProperty);
    small->SetValue(6);
    // The fit comes before the size is applied: the later call must win, and the layout in
    // NaturalBounds must not bring back the fitted size.
    text_->FitToBounds(page_, MakeEnvelope({0, 0, 300, 90}), nullptr);
    EXPECT_OK(text_.As<IPropertySupport>()->Apply(small, nullptr));
    NaturalBounds(text_, page_);
    EXPECT_EQ(Size(), 6);
}

TEST_F(ScaleTextTest, HandsPropertiesToItsTextAndEstimatesItsSize) {
    const auto support = text_.As<IPropertySupport>();
    const auto size = Create<ITextSizeProperty>(CLSID_TextSizeProperty);
    EXPECT_TRUE(Get(support, &IPropertySupport::Applies, size));
    EXPECT_TRUE(Get(support, &IPropertySupport::CanApply, size));
    EXPECT_FALSE(Get(support, &IPropertySupport::Applies, Create<IUnknown>(CLSID_Point)));
    const auto current = Get(support, &IPropertySupport::GetCurrent, size).As<ITextSizeProperty>();
    ASSERT_TRUE(current);
    EXPECT_EQ(Get(current, &ITextSizeProperty::GetValue), Size());

    const auto element =
        Get(text_.As<IGraphicsComposite>(), &IGraphicsComposite::GetGraphics, page_, MakeEnvelope({0, 0, 100, 20}));
    const auto text = NextItem(element);
    ASSERT_TRUE(text);
    text_->SetFreeText(BString(u"free"));
    // The estimate builds on that of the text element, so the element is asked instead of a fixed
    // total being written here.
    EXPECT_EQ(Get(text_.As<IPersistStream>(), &IPersistStream::GetSizeMax),
              255 + Get(text.As<IPersistStream>(), &IPersistStream::GetSizeMax) + 472 + 8);
}

TEST_F(ScaleTextTest, ReadsOldAndIncompleteStreams) {
    // The fields must be written in the order the reader takes them. After a leading 1 the stream
    // carries the finished text; the one below, after a leading 2, has a text element and a number
    // format, both null.
    ASSERT_OK(LoadBytes(text_, WrittenBytes([](StreamWriter& out) {
                            WriteOldSurroundPart(out.Write(int16_t{1}));
                            out.Write(String(u"stale"), MakeTextSymbol(kBlack, 14), ScaleTextStyle::Relative, String(),
                                      oxarCentimeters, oxarKilometers, 0);
                        })));
    text_->SetMap(map_);
    // The saved text is not shown but written afresh from the units and the map: 10,000
    // centimeters are 0.1 kilometers.
    EXPECT_EQ(Text(), "1 centimeter = 0.1 kilometers");
    EXPECT_EQ(Size(), 14);

    ASSERT_OK(LoadBytes(text_, WrittenBytes([](StreamWriter& out) {
                            WriteOldSurroundPart(out.Write(int16_t{2}));
                            out.Write(ScaleTextStyle::Absolute, String(), oxarInches, oxarMiles, ComPtr<ITextElement>(),
                                      String(), String(), ComPtr<INumberFormat>());
                        })));
    text_->SetMap(map_);
    EXPECT_EQ(Text(), "1:10,000");
}

}  // namespace
}  // namespace oxar::test

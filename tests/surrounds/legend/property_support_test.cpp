/// Applying one property to all the texts of a legend.

#include "oxar/suite/property_support.h"
#include "platform/lamina/legends.h"
#include "support/legend_fixture.h"

namespace oxar::test {
namespace {

using Sizes = std::vector<double>;

class LegendProperties : public LegendTest {
protected:
    LegendProperties() {
        own_format_->SetLabelSymbol(MakeTextSymbol(kBlack, 7));
        // Only the second class gets this format. Its label has size 7, apart from the item's
        // common label size of 10.
        LegendClassesOf(AddClassified("land", 2))[1]->SetFormat(own_format_);
    }

    ComPtr<ITextSymbol> Title() const { return Get(Format(), &ILegendFormat::GetTitleSymbol); }
    static ComPtr<IFont> FontOf(ITextSymbol* symbol) { return Get(symbol, &ITextSymbol::GetFont).As<IFont>(); }

    /// Those of the title, the name, the heading, the labels and the label with a format of its own.
    std::vector<ComPtr<ITextSymbol>> Symbols() const {
        return {Title(), Get(Item(0), &ILegendItem::GetNameSymbol), Get(Item(0), &ILegendItem::GetHeadingSymbol),
                Get(Get(Item(0), &ILegendItem::GetClassFormat), &ILegendClassFormat::GetLabelSymbol),
                Get(own_format_, &ILegendClassFormat::GetLabelSymbol)};
    }

    Sizes ShownSizes() {
        Sizes sizes;
        for (const LegendLine& line : Lines()) sizes.push_back(line.text_size);
        return sizes;
    }

    ComPtr<ILegendClassFormat> own_format_ = Create<ILegendClassFormat>(CLSID_LegendClassFormat);
    ComPtr<IPropertySupport> support_ = legend_.As<IPropertySupport>();
};

TEST_F(LegendProperties, AFontChangesWhatDiffersFromTheTitleAndSizesKeepTheirProportions) {
    SurroundRecorder events(legend_);
    const auto font = FontOf(Title());
    // The font equals the title's, so there is no difference to apply and no event.
    EXPECT_OK(support_->Apply(font, nullptr));
    EXPECT_EQ(events.Take(), Texts{});

    font->SetSize(ToFontSize(17.5));
    font->SetUnderline(TRUE);
    EXPECT_OK(support_->Apply(font, nullptr));
    EXPECT_EQ(events.Take().size(), 1U);
    // The title grows by 17.5 / 14 = 1.25. The name goes from 12 to 15, and heading and labels
    // from 10 to 12.5, shown as 13. The label with its own format takes the common label size
    // instead of scaling its 7.
    EXPECT_EQ(ShownSizes(), (Sizes{17.5, 15, 13, 13, 13}));
    // The patch grows by the same factor: 24 * 1.25 = 30.
    EXPECT_EQ(Get(Format(), &ILegendFormat::GetPatchWidth), 30);
    for (ITextSymbol* symbol : Symbols()) EXPECT_TRUE(Get(FontOf(symbol), &IFont::GetUnderline));
    // Only what differs from the title's font is passed on. Underline was changed, but bold is the
    // same in both, so the label does not become bold.
    EXPECT_FALSE(Get(FontOf(Symbols().back()), &IFont::GetBold));
}

TEST_F(LegendProperties, AColourReachesEveryTextAndHandsBackTheTitles) {
    const auto title = Title();
    title->SetColor(MakeColor(kGreen));
    // The getter returned a copy, so the green title has to be put back to take effect.
    Format()->SetTitleSymbol(title);
    // The blue passed in only tells which kind of property is asked for; the answer is the title's
    // green.
    EXPECT_EQ(RgbOf(Get(support_, &IPropertySupport::GetCurrent, MakeColor(kBlue)).As<IColor>()), kGreen);

    EXPECT_EQ(RgbOf(Get(support_, &IPropertySupport::Apply, MakeColor(kBlue)).As<IColor>()), kGreen);
    for (ITextSymbol* symbol : Symbols()) EXPECT_EQ(RgbOf(Get(symbol, &ITextSymbol::GetColor)), kBlue);
    // A colour leaves all sizes alone, even the 7 of the label with its own format.
    EXPECT_EQ(ShownSizes(), (Sizes{14, 12, 10, 10, 7}));
}

TEST_F(LegendProperties, ASymbolLikeTheTitlesIsAppliedWholeButForItsSize) {
    EXPECT_OK(support_->Apply(Title(), nullptr));
    // Unlike a font equal to the title's, an equal symbol does change the other texts: all become
    // bold. Name, heading and labels keep their sizes, and the label of size 7 joins the others at
    // 10.
    for (ITextSymbol* symbol : Symbols()) EXPECT_TRUE(Get(FontOf(symbol), &IFont::GetBold));
    EXPECT_EQ(ShownSizes(), (Sizes{14, 12, 10, 10, 10}));
}

TEST_F(LegendProperties, RefusesOtherObjectsAndSurvivesSizesOfZero) {
    EXPECT_RESULT(E_INVALIDARG, support_->Apply(nullptr, nullptr));
    EXPECT_RESULT(E_INVALIDARG, support_->Apply(MakePoint({0, 0}), nullptr));

    const auto size = Create<ITextSizeProperty>(CLSID_TextSizeProperty);
    size->SetValue(28);
    // From a size of 0 no ratio to 28 can be formed, so the patch stays at 24 and the name at 12.
    // The missing heading symbol must not stop the call either.
    Format()->SetTitleSymbol(MakeTextSymbol(kBlack, 0));
    Item(0)->SetHeadingSymbol(nullptr);
    EXPECT_OK(support_->Apply(size, nullptr));
    EXPECT_EQ(Get(Format(), &ILegendFormat::GetPatchWidth), 24);
    EXPECT_EQ(Get(Symbols()[1], &ITextSymbol::GetSize), 12);
}

TEST_F(LegendProperties, ReachTheTitleAlsoWhenTheOldValueIsNotWanted) {
    // The null second argument means that the old value is not wanted; the title must be changed
    // all the same.
    EXPECT_OK(support_->Apply(MakeTextSymbol(kRed, 28), nullptr));
    EXPECT_EQ(Get(Title(), &ITextSymbol::GetSize), 28);
}

}  // namespace
}  // namespace oxar::test

#include "support/legend_fixture.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

using Lengths = std::vector<double>;

ComPtr<ILegendFormat2> NewFormat() {
    return Create<ILegendFormat2>(CLSID_LegendFormat);
}

/// The title's size, then the gaps and the patch's sides in the order of the stream.
Lengths LengthsOf(ILegendFormat* format) {
    using F = ILegendFormat;
    Lengths lengths{Get(Get(format, &F::GetTitleSymbol), &ITextSymbol::GetSize)};
    for (const auto getter : {&F::GetTitleGap, &F::GetVerticalItemGap, &F::GetHorizontalItemGap, &F::GetGapBelowName,
                              &F::GetGapBelowHeading, &F::GetGapBetweenGroups, &F::GetGapBeforeDescription,
                              &F::GetGapBetweenRows, &F::GetGapBeforeLabel, &F::GetPatchWidth, &F::GetPatchHeight})
        lengths.push_back(Get(format, getter));
    return lengths;
}

TEST(LegendFormat, ScalesEachLengthAlongItsOwnAxis) {
    const auto format = NewFormat();
    EXPECT_OK(format->ScaleBy(2, 0.5));
    EXPECT_EQ(LengthsOf(format), (Lengths{7, 4, 2.5, 10, 2.5, 2.5, 2.5, 10, 2.5, 10, 48, 6}));

    format->SetTitlePosition(TitlePosition::Beside);
    EXPECT_OK(format->ScaleBy(2, 0.5));
    EXPECT_EQ(Get(format, &ILegendFormat::GetTitleGap), 8);
}

TEST(LegendFormat, GuardsItsValues) {
    const auto format = NewFormat();
    EXPECT_RESULT(E_INVALIDARG, format->SetPatchWidth(0));
    EXPECT_RESULT(E_INVALIDARG, format->SetPatchHeight(-1));
    EXPECT_RESULT(E_INVALIDARG, format->SetFixedFrameWidth(-1));
    EXPECT_RESULT(E_INVALIDARG, format->SetTitleSymbol(nullptr));
    Get(format, &ILegendFormat::GetTitleSymbol)->SetSize(99);
    EXPECT_TRUE(EqualObjects(format, NewFormat()));

    EXPECT_OK(format->SetTitleSymbol(MakeTextSymbol(kBlack, 9)));
    EXPECT_EQ(Get(Get(format, &ILegendFormat::GetTitleSymbol), &ITextSymbol::GetVerticalAlignment),
              VerticalAlignment::Bottom);
}

TEST(LegendFormat, ReadsAndWritesBothStreamVersions) {
    const std::string old = WrittenBytes([](StreamWriter& out) {
        out.Write(int16_t{1}, VARIANT_FALSE, MakeTextSymbol(kBlack, 20), uint32_t{2});
        for (int length = 1; length <= 11; ++length) out.Write(static_cast<double>(length));
        out.Write(Create<IUnknown>(CLSID_AreaPatch), ComPtr<IUnknown>(), VARIANT_FALSE);
    });
    const auto format = NewFormat();
    format->SetFixedFrameWidth(50);
    ASSERT_OK(LoadBytes(format, old));
    EXPECT_EQ(LengthsOf(format), (Lengths{20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Get(format, &ILegendFormat2::GetFixedFrameWidth), 0);
    EXPECT_TRUE(SaveBytes(format, 4) == old);

    format->SetFixedFrameHeight(30);
    EXPECT_TRUE(SaveBytes(format) ==
                '\2' + old.substr(1) + WrittenBytes([](StreamWriter& out) { out.Write(0.0, 30.0); }));
    EXPECT_RESULT(E_FAIL, LoadBytes(format, '\3' + old.substr(1)));
    ExpectBehavesAsValue(format);
}

}  // namespace
}  // namespace oxar::test

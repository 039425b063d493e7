/*
 * Tests the legend format as a value: its lengths, symbols and patches, its scaling, its checks on
 * input and its stream. Most tests compare the format through one flat list of the title's size
 * and eleven lengths, so a setter, a scale factor or a stream field that hits the wrong length
 * shows up by position. Default formats serve as the reference where a refused call must leave
 * nothing behind.
 */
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

TEST(LegendFormat, KeepsWhatIsPutAndCopiesItsPatches) {
    using F = ILegendFormat;
    using Length = std::pair<HRESULT (F::*)(double*), HRESULT (F::*)(double)>;
    const auto format = NewFormat();
    const auto version_support = format.As<IDocumentVersionSupport>();
    const auto persist = format.As<IPersistStream>();
    const Length lengths[] = {
        {&F::GetTitleGap, &F::SetTitleGap},
        {&F::GetVerticalItemGap, &F::SetVerticalItemGap},
        {&F::GetHorizontalItemGap, &F::SetHorizontalItemGap},
        {&F::GetGapBelowName, &F::SetGapBelowName},
        {&F::GetGapBelowHeading, &F::SetGapBelowHeading},
        {&F::GetGapBetweenGroups, &F::SetGapBetweenGroups},
        {&F::GetGapBeforeDescription, &F::SetGapBeforeDescription},
        {&F::GetGapBetweenRows, &F::SetGapBetweenRows},
        {&F::GetGapBeforeLabel, &F::SetGapBeforeLabel},
        {&F::GetPatchWidth, &F::SetPatchWidth},
        {&F::GetPatchHeight, &F::SetPatchHeight},
    };
    // The lengths get 1.5, 2.5 and so on up to 11.5. All differ, so two mixed-up fields would
    // show, and all are exact in binary, so they can be compared with ==.
    double value = 1.5;
    for (const auto& [get, set] : lengths) {
        EXPECT_OK((format.Get()->*set)(value));
        value += 1;
    }
    // Each length reaches its own field only, and gaps may be negative.
    EXPECT_OK(format->SetGapBetweenRows(-2));
    // The 14 is the default title size, and -2 stands where the loop had put 8.5.
    EXPECT_EQ(LengthsOf(format), (Lengths{14, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, -2, 9.5, 10.5, 11.5}));
    for (const auto& [get, set] : lengths) EXPECT_RESULT(E_POINTER, (format.Get()->*get)(nullptr));

    EXPECT_OK(format->SetTitlePosition(TitlePosition{3}));
    EXPECT_EQ(Get(format, &F::GetTitlePosition), TitlePosition{3});
    EXPECT_OK(format->SetShowTitle(VARIANT_FALSE));
    EXPECT_EQ(Get(format, &F::GetShowTitle), VARIANT_FALSE);
    const auto layout = format.As<ILegendLayout>();
    EXPECT_EQ(Get(layout, &ILegendLayout::GetLayoutSwitch), VARIANT_TRUE);
    EXPECT_OK(layout->SetLayoutSwitch(VARIANT_FALSE));
    EXPECT_EQ(Get(layout, &ILegendLayout::GetLayoutSwitch), VARIANT_FALSE);
    // A nonzero value other than VARIANT_TRUE is accepted but reads back as VARIANT_TRUE.
    EXPECT_OK(layout->SetLayoutSwitch(7));
    EXPECT_EQ(Get(layout, &ILegendLayout::GetLayoutSwitch), VARIANT_TRUE);

    // The format hands out and keeps copies; a null patch leaves it without one.
    const auto area = Create<IAreaPatch>(CLSID_AreaPatch);
    const auto line = Create<ILinePatch>(CLSID_LinePatch);
    EXPECT_OK(format->SetAreaPatch(area));
    EXPECT_OK(format->SetLinePatch(line));
    const auto area_out = Get(format, &F::GetAreaPatch);
    const auto line_out = Get(format, &F::GetLinePatch);
    ASSERT_NE(area_out, nullptr);
    ASSERT_NE(line_out, nullptr);
    EXPECT_FALSE(SameObject(area_out, area));
    EXPECT_FALSE(SameObject(line_out, line));
    // Two reads give two objects, so a change to one that was handed out cannot reach the format.
    EXPECT_FALSE(SameObject(area_out, Get(format, &F::GetAreaPatch)));
    EXPECT_OK(format->SetAreaPatch(nullptr));
    EXPECT_OK(format->SetLinePatch(nullptr));
    EXPECT_EQ(Get(format, &F::GetAreaPatch), nullptr);
    EXPECT_EQ(Get(format, &F::GetLinePatch), nullptr);

    // Everything put survives a copy, and the format always counts as changed, even right after a save.
    const auto copy = NewFormat();
    ASSERT_OK(LoadBytes(copy, SaveBytes(format)));
    EXPECT_TRUE(EqualObjects(copy, format));
    EXPECT_EQ(Get(copy.As<ILegendLayout>(), &ILegendLayout::GetLayoutSwitch), VARIANT_TRUE);
    // The missing patch is written as such and stays missing after loading; it is not replaced by
    // a default.
    EXPECT_EQ(Get(copy, &F::GetAreaPatch), nullptr);
    EXPECT_RESULT(S_OK, persist->IsDirty());
    EXPECT_RESULT(S_OK, copy.As<IPersistStream>()->IsDirty());
    EXPECT_TRUE(Get(version_support, &IDocumentVersionSupport::IsSupportedAtVersion, 0));
    EXPECT_EQ(Get(version_support, &IDocumentVersionSupport::GetSubstituteForVersion, 0), nullptr);
}

TEST(LegendFormat, ScalesEachLengthAlongItsOwnAxis) {
    const auto format = NewFormat();
    EXPECT_OK(format->ScaleBy(2, 0.5));
    // Widths are doubled and heights halved: the patch goes from 24 by 12 to 48 by 6, and the
    // title's size from 14 to 7. The horizontal gaps, before descriptions and labels and between
    // items side by side, go from 5 to 10, the vertical ones from 5 to 2.5.
    EXPECT_EQ(LengthsOf(format), (Lengths{7, 4, 2.5, 10, 2.5, 2.5, 2.5, 10, 2.5, 10, 48, 6}));

    format->SetTitlePosition(TitlePosition::Beside);
    EXPECT_OK(format->ScaleBy(2, 0.5));
    // With the title beside the items its gap runs horizontally, so this time the 4 left by the
    // first scaling is doubled to 8, not halved.
    EXPECT_EQ(Get(format, &ILegendFormat::GetTitleGap), 8);
}

TEST(LegendFormat, GuardsItsValues) {
    const auto format = NewFormat();
    EXPECT_RESULT(E_INVALIDARG, format->SetPatchWidth(0));
    EXPECT_RESULT(E_INVALIDARG, format->SetPatchHeight(-1));
    EXPECT_RESULT(E_INVALIDARG, format->SetFixedFrameWidth(-1));
    EXPECT_RESULT(E_INVALIDARG, format->SetTitleSymbol(nullptr));
    // Changes only the copy that the getter returned.
    Get(format, &ILegendFormat::GetTitleSymbol)->SetSize(99);
    // Equality with a new format shows that neither the refused calls nor the change to the copy
    // left a trace.
    EXPECT_TRUE(EqualObjects(format, NewFormat()));

    EXPECT_OK(format->SetTitleSymbol(MakeTextSymbol(kBlack, 9)));
    // The format's title symbol is aligned to the bottom after it is put.
    EXPECT_EQ(Get(Get(format, &ILegendFormat::GetTitleSymbol), &ITextSymbol::GetVerticalAlignment),
              VerticalAlignment::Bottom);
}

TEST(LegendFormat, ReadsAndWritesBothStreamVersions) {
    const std::string old = WrittenBytes([](StreamWriter& out) {
        out.Write(int16_t{1}, VARIANT_FALSE, MakeTextSymbol(kBlack, 20), uint32_t{2});
        // The values 1 to 11 are written in the order in which LengthsOf reads them, so each value
        // names its position.
        for (int length = 1; length <= 11; ++length) out.Write(static_cast<double>(length));
        out.Write(Create<IUnknown>(CLSID_AreaPatch), ComPtr<IUnknown>(), VARIANT_FALSE);
    });
    const auto format = NewFormat();
    // Version 1 holds no fixed frame size, so loading it has to reset this width to 0 instead of
    // keeping 50.
    format->SetFixedFrameWidth(50);
    ASSERT_OK(LoadBytes(format, old));
    EXPECT_EQ(LengthsOf(format), (Lengths{20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Get(format, &ILegendFormat2::GetFixedFrameWidth), 0);
    // Saving for document version 4 must give the old stream byte for byte.
    EXPECT_TRUE(SaveBytes(format, 4) == old);

    format->SetFixedFrameHeight(30);
    // The current stream differs from the old one in two ways: its version number, whose low byte
    // comes first, is 2, and the fixed frame's width and height follow at the end.
    EXPECT_TRUE(SaveBytes(format) ==
                '\2' + old.substr(1) + WrittenBytes([](StreamWriter& out) { out.Write(0.0, 30.0); }));
    // A version above 2 is refused.
    EXPECT_RESULT(E_FAIL, LoadBytes(format, '\3' + old.substr(1)));
    ExpectBehavesAsValue(format);
}

}  // namespace
}  // namespace oxar::test

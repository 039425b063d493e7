/// A legend that must fit its frame.

#include "foreign_item.h"

namespace oxar::test {
namespace {

class LegendFitting : public LegendTest {
protected:
    LegendFitting() {
        AddClassified("soils", 6);
        AddClassified("rocks", 6);
        legend_->SetFitsFrame(VARIANT_TRUE);
    }

    /// Also checks that all lies inside the frame and that nothing overlaps.
    std::vector<LegendLine> FitInto(WKSEnvelope frame) {
        legend_->FitToBounds(page_, MakeEnvelope(frame), nullptr);
        const auto lines = Lines(frame);
        // The frame grows only after the lines were laid out in it, so this tolerance affects the
        // checks below and not the layout.
        frame.Expand(1, 1);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(frame.Contains(lines[i].box)) << lines[i].text;
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(lines[i].box.Intersects(lines[j].box)) << i << " meets " << j;
        }
        return lines;
    }

    bool Overflows() const { return Get(legend_.As<IMapSurroundOverflow>(), &IMapSurroundOverflow::GetOverflow); }

    // The title, then a name, a heading and six labels for each of the two layers: 1 + 2 * 8 = 17.
    // With one item dropped, 1 + 8 = 9 lines remain.
    static constexpr size_t kAllLines = 17;
};

TEST_F(LegendFitting, ReflowsThenShrinksThenDropsAndStartsAfreshEachTime) {
    auto lines = FitInto({10, 10, 390, 100});
    ASSERT_EQ(lines.size(), kAllLines);
    EXPECT_EQ(lines.back().text_size, 10);
    // The last line starts far right of the frame's left edge at its full size of 10, so columns
    // alone made the legend fit.
    EXPECT_GT(lines.back().box.XMin, 150);
    EXPECT_FALSE(Overflows());

    lines = FitInto({10, 10, 110, 110});
    ASSERT_EQ(lines.size(), kAllLines);
    EXPECT_LT(lines.back().text_size, 8);
    EXPECT_GT(lines.back().text_size, 4);
    EXPECT_FALSE(Overflows());

    // The square frame above needed text smaller than 8. With 8 as the limit, shrinking cannot go
    // that far, so the last item, "soils", is dropped whole.
    legend_->SetMinimumFontSize(8);
    lines = FitInto({10, 10, 90, 140});
    ASSERT_EQ(lines.size(), 9U);
    EXPECT_EQ(lines[1].text, "rocks");
    EXPECT_GE(lines.back().text_size, 8);
    EXPECT_TRUE(Overflows());

    EXPECT_EQ(FitInto(kFrame).size(), kAllLines);
    EXPECT_FALSE(Overflows());
    // Shrinking must not be written back to the format, or the next fit would start from reduced
    // sizes.
    EXPECT_EQ(Get(Format(), &ILegendFormat::GetPatchHeight), 12);
}

TEST_F(LegendFitting, DropsWholeItemsAlsoAfterOneWasHidden) {
    AddBox("towns");
    legend_->SetReflowsColumns(VARIANT_FALSE);
    legend_->SetShrinksContents(VARIANT_FALSE);
    EXPECT_EQ(FitInto({0, 0, 400, 400}).size(), kAllLines + 1);

    // Item 0 is "towns", the layer added last. Once hidden it takes no room, so "rocks" still fits
    // at height 200, and only the title at 60.
    Get(Item(0), &ILegendItem::GetLayer)->SetVisible(VARIANT_FALSE);
    EXPECT_EQ(FitInto({0, 0, 400, 200}).size(), 9U);
    EXPECT_EQ(FitInto({0, 0, 400, 60}).size(), 1U);
}

TEST_F(LegendFitting, DoesNotShrinkMarkersIntoEachOther) {
    // Item 1 is "soils". Shrinking is still on here, yet the item with the large markers is
    // dropped and 9 lines remain.
    Classify(Get(Item(1), &ILegendItem::GetLayer), 6, MakeMarkerSymbol(kBlue, 20).As<ISymbol>());
    legend_->SetReflowsColumns(VARIANT_FALSE);
    EXPECT_EQ(FitInto({0, 0, 400, 200}).size(), 9U);
}

TEST_F(LegendFitting, OnlyMovesForAFrameOfTheSameSize) {
    const WKSEnvelope before = FitInto({0, 0, 380, 90})[5].box;
    Format()->SetPatchWidth(5);  // It would show if the legend were built again.
    // Starts as true so that the call has to write false.
    VARIANT_BOOL changed = VARIANT_TRUE;
    EXPECT_OK(legend_->FitToBounds(page_, MakeEnvelope({10, 20, 390, 110}), &changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(IsBox(Lines()[5].box, {before.XMin + 10, before.YMin + 20, before.XMax + 10, before.YMax + 20}));
}

TEST_F(LegendFitting, StaysFiniteInFramesWithoutArea) {
    for (const bool fits : {true, false}) {
        legend_->SetFitsFrame(ToVariantBool(fits));
        for (const WKSEnvelope& frame :
             {WKSEnvelope{5, 5, 5, 5}, {5, 5, 200, 5}, {5, 5, 5.01, 200}, WKSEnvelope::Empty()}) {
            legend_->Invalidate();
            const auto lines = Lines(frame);
            // A fitting legend keeps just its title in a frame without area. An empty envelope
            // sets no limit, so all 17 lines stay.
            EXPECT_EQ(lines.size(), fits && !frame.IsEmpty() ? 1 : kAllLines);
            for (const LegendLine& line : lines)
                EXPECT_TRUE(line.box.Height() > 10 && line.box.Height() < 20) << line.text;
        }
    }
}

TEST_F(LegendFitting, StopsReflowingForARigidItem) {
    EXPECT_TRUE(Get(legend_, &ILegend3::GetCanReflow));
    legend_->AddItem(Make<ForeignItem<IRigidLegendItem>>(Get(Item(0), &ILegendItem::GetLayer)));
    // All lines share the left edge at 10, which means a single column.
    for (const LegendLine& line : FitInto({10, 10, 390, 200})) EXPECT_NEAR(line.box.XMin, 10, 0.1);

    EXPECT_FALSE(Get(legend_, &ILegend3::GetReflowsColumns));
    legend_->RemoveItem(2);
    // Adding the rigid item switched the property off for good; removing the item does not bring
    // it back.
    EXPECT_FALSE(Get(legend_, &ILegend3::GetReflowsColumns));
}

}  // namespace
}  // namespace oxar::test

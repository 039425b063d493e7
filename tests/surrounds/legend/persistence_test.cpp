/// The legend's stream and its copies, beyond what holds for every surround.

#include "support/faulty_stream.h"
#include "support/legend_fixture.h"

namespace oxar::test {
namespace {

class LegendStream : public LegendTest {
protected:
    /// With a null format, and a null item before a real one.
    static std::string HandWritten(int16_t version) {
        return WrittenBytes([&](StreamWriter& out) {
            out.Write(version);
            WriteOldSurroundPart(out);
            out.Write(ComPtr<IUnknown>(), u"Key");
            // Only version 1 has these two numbers. A reader that skips them in another version,
            // or fails to skip them here, would misread all that follows.
            if (version == 1) out.Write(1.5, 2.5);
            out.Write(VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, int16_t{77});
            out.Write(int32_t{2}, ComPtr<IUnknown>(), Create<IUnknown>(CLSID_DefaultLegendItem));
            // Versions 3, 4 and 5 each append to the fields of the one before; version 2 is the
            // common base.
            if (version >= 3) out.Write(VARIANT_TRUE);
            if (version >= 4) out.Write(VARIANT_TRUE);
            if (version >= 5) out.Write(VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE, 6.5);
        });
    }
};

TEST_F(LegendStream, IsReadInEveryVersion) {
    for (int16_t version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        const auto legend = Create<ILegend3>(CLSID_Legend);
        // Set beforehand so that a stream older than version 5 must restore the default of 4 and
        // not leave 9 in place.
        legend->SetMinimumFontSize(9);
        ASSERT_OK(LoadBytes(legend, HandWritten(version)));
        EXPECT_EQ(Get(legend, &ILegend::GetTitle).Text(), u"Key");
        // The stream holds a null format, for which the legend uses a default one with a patch
        // width of 24.
        EXPECT_EQ(Get(Get(legend, &ILegend::GetFormat), &ILegendFormat::GetPatchWidth), 24);
        EXPECT_FALSE(Get(legend, &ILegend::GetAddsNewLayers));
        EXPECT_TRUE(Get(legend, &ILegend::GetFollowsLayerOrder));
        // The null item is left out, and the real one after it is still read.
        EXPECT_EQ(ItemLayers(legend), Texts{"-"});
        // The flag added in version 3 means right to left, so the true in the stream turns this
        // property off. Older streams read from left to right.
        EXPECT_EQ(Get(legend, &ILegend::GetFlowsLeftToRight), ToVariantBool(version < 3));
        EXPECT_EQ(Get(legend, &ILegend2::GetUsesReferenceScale), ToVariantBool(version >= 4));
        EXPECT_EQ(Get(legend, &ILegend3::GetReflowsColumns), ToVariantBool(version < 5));
        EXPECT_EQ(Get(legend, &ILegend3::GetMinimumFontSize), version < 5 ? 4 : 6.5);
    }
}

TEST_F(LegendStream, EstimatesItsSizeFromItsPartsAndTitle) {
    const auto size_of = [](IUnknown* object) { return Get(As<IPersistStream>(object), &IPersistStream::GetSizeMax); };
    const auto format = Get(legend_, &ILegend::GetFormat);
    const auto title = Get(format, &ILegendFormat::GetTitleSymbol);
    const auto area = Get(format, &ILegendFormat::GetAreaPatch);
    const auto line = Get(format, &ILegendFormat::GetLinePatch);
    EXPECT_EQ(size_of(format), 256 + size_of(title) + size_of(area) + size_of(line));

    for (const char* name : {"a", "b", "c"}) AddClassified(name, 2);
    ASSERT_EQ(Get(legend_, &ILegend::GetItemCount), 3);
    uint64_t items = 0;
    for (int32_t index = 0; index < 3; ++index) items += size_of(Get(legend_, &ILegend::GetItem, index));
    EXPECT_EQ(Get(legend_, &ILegend::GetTitle), BString(u"Legend"));
    // The 12 is the title: "Legend" has six UTF-16 units of two bytes each. The format and the
    // items add their own estimates.
    EXPECT_EQ(size_of(legend_), 255 + 728 + 12 + size_of(format) + items);
}

TEST_F(LegendStream, LeavesAUsableLegendWhereverItIsCut) {
    const std::string bytes = HandWritten(5);
    for (size_t size = 0; size < bytes.size(); size += 3) {
        // The same legend goes through all the failed loads, so each one must leave it fit for the
        // next. Every length is shorter than the whole stream and has to fail.
        EXPECT_TRUE(FAILED(LoadBytes(legend_, bytes.substr(0, size)))) << size;
        legend_->Invalidate();
        // Only the title is left: a load that breaks off leaves no items behind.
        EXPECT_EQ(Shown().size(), 1U) << size;
    }
}

TEST_F(LegendStream, AnnouncesALoadOnceAtItsEnd) {
    AddBox("a");
    AddBox("b");
    const std::string bytes = SaveBytes(CloneOf(legend_));
    const auto legend = Create<ILegend>(CLSID_Legend);
    SurroundRecorder events(legend);
    ASSERT_OK(LoadBytes(legend, bytes));
    EXPECT_EQ(events.Take(), Texts{"changed 0"});
    EXPECT_EQ(ItemLayers(legend), (Texts{"b", "a"}));
}

TEST_F(LegendStream, CopiesKeepCustomisedItemsOnTheMapsOwnLayers) {
    const auto land = AddClassified("land", 2);
    AddBox("left out");
    // Takes "left out" from the list while its layer stays in the map. The copies must not add it
    // again just because the map has it.
    legend_->RemoveItem(0);
    Item(0)->SetColumnCount(2);
    const auto original = Item(0);

    const auto assigned = Create<ILegend3>(CLSID_Legend);
    EXPECT_OK(assigned.As<IClone>()->Assign(legend_.As<IClone>()));
    for (const auto& copy : {CloneOf(legend_), assigned}) {
        EXPECT_TRUE(EqualObjects(legend_, copy));
        ASSERT_EQ(ItemLayers(copy), Texts{"land"});
        const auto item = Get(copy, &ILegend::GetItem, 0);
        EXPECT_EQ(Get(item, &ILegendItem::GetColumnCount), 2);
        // The copy's item refers to the very layer in the map, not to a clone of it.
        EXPECT_TRUE(SameObject(Get(item, &ILegendItem::GetLayer), land));
        // The item itself is a copy, so this change makes the legends differ and leaves the
        // original at 2 columns.
        item->SetColumnCount(3);
        EXPECT_FALSE(EqualObjects(legend_, copy));
    }
    EXPECT_EQ(Item(0), original);

    // Both still follow the map, and a copy drops an item whose layer is not in it.
    AddBox("new");
    EXPECT_EQ(ItemLayers(assigned), (Texts{"new", "land"}));
    legend_->AddItem(Get(legend_, &ILegend2::CreateItem, Box("stranger")));
    EXPECT_EQ(ItemLayers(CloneOf(legend_)), (Texts{"new", "land"}));
}

TEST_F(LegendStream, ReportsEveryFailedWrite) {
    const auto legend = Create<ILegend>(CLSID_Legend);
    // The item makes the failures also fall within the part of the stream that holds the items.
    legend->AddItem(Create<ILegendItem>(CLSID_DefaultLegendItem));
    ExpectEveryFailedWriteIsReported(legend);
    ExpectEveryFailedWriteIsReported(Format());
}

}  // namespace
}  // namespace oxar::test

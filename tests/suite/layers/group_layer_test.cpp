/*
 * Stacks three bars of different length in a group and tells from three sampled colors which
 * member ends up on top, and where a mask has cut a hole. The fixture fills the group once; tests
 * then move, hide, mask or disconnect members and draw again. The same masking setup serves a
 * plain group and a basemap, and saved copies must draw like the group they came from.
 */
#include <gmock/gmock.h>

#include "oxar/com/errors.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/masking.h"
#include "platform/quire/layer_search.h"
#include "support/layer_fixtures.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

using testing::ElementsAre;

// The layers have names of one letter, so the result spells their order, such as "rgb".
std::string NamesOf(const LayerList& layers) {
    std::string names;
    for (const auto& layer : layers) names += ToUtf8(Get(layer, &ILayer::GetName).View());
    return names;
}

std::vector<OLE_COLOR> ColorsOf(ILayer* layer) {
    Sheet sheet;
    EXPECT_OK(layer->Draw(LayerPhase::Geography, sheet, nullptr));
    // All three bars cover the first point, green and blue the second, and blue alone the third.
    return {sheet.ColorAt(10, 10), sheet.ColorAt(30, 10), sheet.ColorAt(50, 10)};
}

/// From the top: a short red bar, a longer green one and a long blue one.
class GroupLayerTest : public testing::Test {
protected:
    GroupLayerTest() {
        for (const auto& layer : {red_, green_, blue_}) group_->AddMember(layer);
    }

    void MaskGreenByRed(IUnknown* owner) {
        const auto masks = Create<ISet>(CLSID_ObjectSet);
        masks->Add(red_);
        As<ILayerMasking>(owner)->put_MaskingLayers(green_, masks);
        As<ILayerMasking>(owner)->put_UseMasking(VARIANT_TRUE);
        // The masking layer itself is hidden, so that the hole shows the blue bar beneath and not
        // the red one.
        red_->SetVisible(VARIANT_FALSE);
    }

    ScratchWorkspace workspace_;
    ComPtr<ILabelledLayer> red_ = BoxLayer(workspace_, u"r", BoxWkt(0, 0, 20, 20), kRed);
    ComPtr<ILabelledLayer> green_ = BoxLayer(workspace_, u"g", BoxWkt(0, 0, 40, 20), kGreen);
    ComPtr<ILabelledLayer> blue_ = BoxLayer(workspace_, u"b", BoxWkt(0, 0, 60, 20), kBlue);
    ComPtr<IGroupLayerInsertion> group_ = Create<IGroupLayerInsertion>(CLSID_GroupLayer);
};

TEST_F(GroupLayerTest, DrawsTheMembersThatShowFromTheBottomUp) {
    EXPECT_THAT(ColorsOf(group_), ElementsAre(kRed, kGreen, kBlue));
    EXPECT_TRUE(IsBox(BoundsOf(Get(group_, &ILayer::GetAreaOfInterest)), {0, 0, 60, 20}));
    red_->SetVisible(VARIANT_FALSE);
    // At 1:1 a lower limit of 2 hides green, while an upper limit of 2 keeps blue.
    green_->SetLowerScaleLimit(2);  // The sheet is at 1:1.
    blue_->SetUpperScaleLimit(2);
    EXPECT_THAT(ColorsOf(group_), ElementsAre(kBlue, kBlue, kBlue));
}

TEST_F(GroupLayerTest, AFailingMemberIsNamedAndTheOthersStillDraw) {
    green_.As<IDataLayer2>()->Disconnect();
    Sheet sheet;
    EXPECT_RESULT(E_FAIL, group_->Draw(LayerPhase::Geography, sheet, nullptr));
    EXPECT_THAT(ToUtf8(ErrorText()), testing::StartsWith("g: "));
    // Red is above green and so draws after it: its color proves that drawing went on past the
    // failure.
    EXPECT_EQ(sheet.ColorAt(10, 10), kRed);
}

TEST_F(GroupLayerTest, MovesAMemberBeforeTheOneAtAPosition) {
    // Each move starts from the order the last one left, and positions count with red still in its
    // place. In "grb" position 3 is past the end, which gives "gbr"; in "rgb" position 1 is just
    // behind red itself, so nothing changes.
    for (const auto& [position, order] :
         {std::pair(2, "grb"), std::pair(3, "gbr"), std::pair(0, "rgb"), std::pair(1, "rgb")}) {
        EXPECT_OK(group_->MoveMember(red_, position));
        EXPECT_EQ(NamesOf(MembersOf(group_)), order);
    }
}

TEST_F(GroupLayerTest, NestsButNeverInItself) {
    const auto outer = Create<IGroupLayer>(CLSID_GroupLayer);
    outer->AddMember(group_);
    EXPECT_RESULT(E_INVALIDARG, group_->AddMember(outer));
    // Green sits in the inner group, so deleting reaches into nested groups. The second try finds
    // nothing and fails.
    EXPECT_OK(outer->DeleteMember(green_));
    EXPECT_RESULT(E_INVALIDARG, outer->DeleteMember(green_));

    blue_.As<IDataLayer2>()->Disconnect();
    const auto found = [&](bool recursive, bool only_valid) {
        LayerList layers;
        FindMatchingLayers(outer, IFeatureLayer::kIid, recursive, only_valid, layers);
        return NamesOf(layers);
    };
    EXPECT_EQ(found(true, false), "rb");
    EXPECT_EQ(found(true, true), "r");
    // The only direct member of the outer group is a group, not a feature layer.
    EXPECT_EQ(found(false, false), "");
}

TEST_F(GroupLayerTest, AMaskCutsAHoleIntoOneMemberOnly) {
    MaskGreenByRed(group_);
    EXPECT_THAT(ColorsOf(group_), ElementsAre(kBlue, kGreen, kBlue));
    const auto bytes = BytesOfObject(group_);
    EXPECT_THAT(ColorsOf(ObjectFromBytes(bytes).As<ILayer>()), ElementsAre(kBlue, kGreen, kBlue));
    EXPECT_EQ(BytesOfObject(ObjectFromBytes(bytes)), bytes);

    // Blue now draws after the masked green, so a clip left in place would cut the hole into blue
    // too.
    group_->MoveMember(blue_, 0);
    EXPECT_THAT(ColorsOf(group_), ElementsAre(kBlue, kBlue, kBlue)) << "the clip was not put back";
    blue_->SetVisible(VARIANT_FALSE);
    // A deleted member no longer masks, so green is whole again.
    group_->DeleteMember(red_);
    EXPECT_THAT(ColorsOf(group_), ElementsAre(kGreen, kGreen, kWhite));
}

TEST_F(GroupLayerTest, SymbolLevelsReachAcrossMembersAndConfineMasks) {
    const auto symbol =
        Get(Get(green_, &ILabelledLayer::GetRenderer).As<ISimpleRenderer>(), &ISimpleRenderer::GetSymbol);
    symbol.As<IDrawingLevel>()->SetLevel(1);
    group_.As<ISymbolLevelSwitch>()->SetUseSymbolLevels(VARIANT_TRUE);
    // Green's symbol is now on a higher level than red's, so it draws later and covers red at the
    // first point.
    EXPECT_THAT(ColorsOf(group_), ElementsAre(kGreen, kGreen, kBlue));

    MaskGreenByRed(group_);
    // The mask is now confined to level 2, but green draws at level 1 and stays whole until that
    // level is added as well.
    group_.As<ILevelMasking>()->AddMaskedLevel(green_, 2);
    EXPECT_THAT(ColorsOf(group_), ElementsAre(kGreen, kGreen, kBlue));
    group_.As<ILevelMasking>()->AddMaskedLevel(green_, 1);
    EXPECT_THAT(ColorsOf(group_), ElementsAre(kBlue, kGreen, kBlue));
}

TEST_F(GroupLayerTest, ABasemapBecomesAPlainGroupInOlderDocuments) {
    const auto basemap = Create<IGroupLayer>(CLSID_BasemapLayer);
    for (const auto& layer : {red_, green_, blue_}) basemap->AddMember(layer);
    MaskGreenByRed(basemap);
    // Version 3 must give a plain group and version 4 a basemap, and both keep the mask.
    for (const int32_t version : {3, 4}) {
        ComPtr<IMemoryStream> bytes;
        ComPtr<IObjectStream> document;
        ASSERT_OK(CreateMemoryStream({}, bytes.Put()));
        ASSERT_OK(CreateDocumentStream(bytes, version, u"", document.Put()));
        ASSERT_OK(SaveObject(basemap, document, FALSE));
        // Writing left the position at the end, and the same stream is read next.
        bytes->Seek(0, STREAM_SEEK_SET, nullptr);
        const auto loaded = StreamReader(document).Get<ComPtr<ILayer>>();
        EXPECT_EQ(Supports<IBasemapLayer>(loaded), version == 4);
        EXPECT_THAT(ColorsOf(loaded), ElementsAre(kBlue, kGreen, kBlue));
    }
}

}  // namespace
}  // namespace oxar::test

/*
 * Draws a feature layer onto small in-memory sheets and reads pixels back, so that most checks
 * compare the colors at fixed points or the box of the ink. The fixture builds one layer over four
 * plots and reaches the same object through several interfaces: what a test sets through one, such
 * as a definition query or a join, must show in what another draws, selects or counts. Other tests
 * build layers of their own for overlaps, projections and odd shapes. Saving to bytes and loading
 * back checks that the state survives.
 */
#include <gmock/gmock.h>

#include "oxar/com/errors.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/relationships.h"
#include "oxar/suite/time.h"
#include "support/files.h"
#include "support/layer_fixtures.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// Four plots in a row, each 20 wide.
class FeatureLayerTest : public testing::Test {
protected:
    // The rows get the ids 1 to 5 in this order, which the selection tests rely on. D has no use,
    // so it falls into no class of a renderer by use, and E has neither shape nor date, so drawing
    // and time extents have to step over it.
    static ComPtr<IFeatureClass> MakePlots(IWorkspace* workspace) {
        return MakeFeatureClass(workspace, u"plots", 0, {{u"use"}, {u"name"}, {u"built", FieldType::Date}},
                                {{BoxWkt(0, 0, 20, 20), "park", "A", "2020-01-01"},
                                 {BoxWkt(20, 0, 40, 20), "lake", "B", "2021-01-01"},
                                 {BoxWkt(40, 0, 60, 20), "park", "C", "2022-01-01"},
                                 {BoxWkt(60, 0, 80, 20), nullptr, "D", "2023-01-01"},
                                 {nullptr, "park", "E", nullptr}});
    }

    static std::vector<OLE_COLOR> PlotColors(ILayer* layer, LayerPhase phase = LayerPhase::Geography) {
        Sheet sheet;
        EXPECT_OK(layer->Draw(phase, sheet, nullptr));
        // One point from the middle of each plot, so the result reads as the colors of A, B, C and
        // D. White means that nothing was drawn there.
        return {sheet.ColorAt(10, 10), sheet.ColorAt(30, 10), sheet.ColorAt(50, 10), sheet.ColorAt(70, 10)};
    }

    // The layer keeps using the returned renderer: tests change it after this call and expect the
    // next draw to follow. Park is class 0 and lake class 1, which the legend checks count on.
    static ComPtr<IUniqueValueRenderer> ColorByUse(ILabelledLayer* layer) {
        auto renderer = Create<IUniqueValueRenderer>(CLSID_UniqueValueRenderer);
        renderer->SetClassField(BString(u"use"));
        renderer->AddValue(BString(u"park"), nullptr, Fill(kGreen));
        renderer->AddValue(BString(u"lake"), BString(u"Water"), Fill(kBlue));
        layer->SetRenderer(renderer.As<IFeatureRenderer>());
        return renderer;
    }

    std::vector<int32_t> Selected() { return SelectedIds(Get(selection_, &IFeatureSelection::GetSelectionSet)); }

    // The order of these members matters, as they are initialized from top to bottom: the layer
    // needs the workspace, and the last two are other interfaces of that layer.
    ScratchWorkspace workspace_;
    ComPtr<ILabelledLayer> layer_ = LayerOver(MakePlots(workspace_), Fill(kRed));
    ComPtr<IFeatureSelection> selection_ = layer_.As<IFeatureSelection>();
    ComPtr<ILayerDefinition> definition_ = layer_.As<ILayerDefinition>();
};

TEST_F(FeatureLayerTest, TakesItsNameAndDisplayFieldFromItsData) {
    EXPECT_EQ(Get(layer_, &ILayer::GetName), u"plots");
    EXPECT_EQ(Get(layer_, &IFeatureLayer::GetDisplayField), u"name");
    EXPECT_EQ(Get(layer_, &ILayer::GetTipText, 30.0, 10.0, 1.0), u"B");
    // The point lies 10 above the plots, far more than the tolerance of 1, and a miss gives a null
    // string.
    EXPECT_EQ(Get(layer_, &ILayer::GetTipText, 30.0, 30.0, 1.0), nullptr);
}

TEST_F(FeatureLayerTest, DrawsEachValueWithItsOwnSymbol) {
    const auto renderer = ColorByUse(layer_);
    // D has no use and there is no default symbol yet, so it stays undrawn.
    EXPECT_THAT(PlotColors(layer_), ElementsAre(kGreen, kBlue, kGreen, kWhite));

    renderer->SetDefaultSymbol(BString(u"Other"), Fill(kRed));
    EXPECT_THAT(PlotColors(layer_), ElementsAre(kGreen, kBlue, kGreen, kRed));

    // A later value goes before the default class, and a known one only changes its symbol.
    renderer->AddValue(BString(u""), nullptr, Fill(kBlack));
    renderer->AddValue(BString(u"park"), nullptr, Fill(kBlue));
    EXPECT_THAT(PlotColors(layer_), ElementsAre(kBlue, kBlue, kBlue, kBlack));
    const auto group = Get(layer_.As<ILegendInfo>(), &ILegendInfo::GetLegendGroup, 0);
    // Adding park again made no new class, which leaves park, lake, the later value and the
    // default: four, with the default at index 3.
    EXPECT_EQ(Get(group, &ILegendGroup::GetClassCount), 4);
    EXPECT_EQ(Get(Get(group, &ILegendGroup::GetClass, 3), &ILegendClass::GetLabel), u"Other");
}

TEST_F(FeatureLayerTest, DefinitionQueryRestrictsDrawingReadingDeletingAndTheSelection) {
    selection_->SelectFeatures(MakeQueryFilter(u"name IN ('A', 'B')"), SelectionMethod::New, VARIANT_FALSE);
    definition_->SetDefinitionExpression(BString(u"use = 'park'"));

    EXPECT_THAT(PlotColors(layer_), ElementsAre(kRed, kWhite, kRed, kWhite));
    // The selection held A and B before the definition was set, and B drops out because it is not
    // a park.
    EXPECT_THAT(Selected(), ElementsAre(1));
    const auto filter = MakeQueryFilter(u"name = 'B' OR name = 'C'");
    EXPECT_EQ(Dump(layer_, u"name", filter), "C");
    // The layer joins its definition to the caller's condition for the search, but must leave the
    // caller's filter as it was.
    EXPECT_EQ(Get(filter, &IQueryFilter::GetWhereClause), u"name = 'B' OR name = 'C'");

    // Even without a filter the delete stays within the definition: A, C and E go, while B and D
    // remain in the class itself.
    EXPECT_OK(layer_.As<ITable>()->DeleteSearchedRows(nullptr));
    EXPECT_EQ(Dump(Get(layer_, &IFeatureLayer::GetFeatureClass), u"name"), "B; D");
}

TEST_F(FeatureLayerTest, CombinesSelectionsAndDrawsThem) {
    // Each case starts from {1, 2} and applies {2, 3}, so 2 is the shared id. Toggle, for one,
    // drops 2 and adds 3, which leaves {1, 3}. It has to stay last, because the drawing check
    // below uses the selection it leaves behind.
    const std::vector<std::pair<SelectionMethod, std::vector<int32_t>>> cases = {
        {SelectionMethod::New, {2, 3}},    {SelectionMethod::Add, {1, 2, 3}}, {SelectionMethod::Subtract, {1}},
        {SelectionMethod::Intersect, {2}}, {SelectionMethod::Toggle, {1, 3}},
    };
    for (const auto& [method, ids] : cases) {
        selection_->SelectFeatures(MakeQueryFilter(u"name IN ('A', 'B')"), SelectionMethod::New, VARIANT_FALSE);
        EXPECT_OK(selection_->SelectFeatures(MakeQueryFilter(u"name IN ('B', 'C')"), method, VARIANT_FALSE));
        EXPECT_EQ(Selected(), ids);
    }
    selection_->SetSelectionSymbol(Fill(kBlue));
    EXPECT_THAT(PlotColors(layer_, LayerPhase::Selection), ElementsAre(kBlue, kWhite, kBlue, kWhite));

    // The last argument asks for a single feature, so one is selected although a null filter
    // matches all five rows.
    selection_->SelectFeatures(nullptr, SelectionMethod::New, VARIANT_TRUE);
    EXPECT_EQ(Selected().size(), 1U);
}

TEST_F(FeatureLayerTest, CountsTheFeaturesOfEachClassInAnArea) {
    ColorByUse(layer_);
    const auto counts = [&](DynamicLegendMode mode, const char* area) {
        EXPECT_OK(layer_.As<IDynamicLegendLayer>()->ComputeLegendCounts(mode, nullptr, ShapeFromWkt(area), nullptr));
        const auto group = Get(layer_.As<ILegendInfo>(), &ILegendInfo::GetLegendGroup, 0);
        const auto count = [&](int index) {
            return Get(Get(group, &ILegendGroup::GetClass, index), &ILegendClass::GetFeatureCount);
        };
        return std::pair(count(0), count(1));
    };
    // The area touches all four plots: A and C are parks, B is the lake, and D belongs to no
    // class. Presence reports 1 however many there are, so the two parks count as 1 there.
    EXPECT_EQ(counts(DynamicLegendMode::Counts, "POLYGON ((1 1, 1 9, 79 9, 79 1, 1 1))"), std::pair(2, 1));
    EXPECT_EQ(counts(DynamicLegendMode::Presence, "POLYGON ((1 1, 1 9, 79 9, 79 1, 1 1))"), std::pair(1, 1));
    // Only this triangle's bounding box meets the other plots.
    EXPECT_EQ(counts(DynamicLegendMode::Counts, "POLYGON ((1 15, 1 90, 90 90, 1 15))"), std::pair(1, 0));
}

TEST_F(FeatureLayerTest, ShowsOnlyTheRowsOfTheDisplaysTime) {
    layer_.As<ITimeTableDefinition>()->put_StartTimeFieldName(BString(u"built"));
    layer_.As<ITimeData2>()->put_UseTime(VARIANT_TRUE);
    const auto time = Get(layer_.As<ITimeData2>(), &ITimeData::GetFullTimeExtent);
    // Times are day numbers counted from 30 December 1899. The row without a date does not pull
    // the start down.
    EXPECT_EQ(Get(time, &ITimeValue::GetStartTime), 43831);  // 1 January 2020
    EXPECT_EQ(Get(time, &ITimeValue::GetEndTime), 44927);    // 1 January 2023

    // The window now begins exactly on B's date and ends exactly on C's, so each relation below
    // shows whether an end belongs to it.
    time->SetTimes(44197, 44562);  // The first days of 2021 and 2022.
    const auto draw = [&](oxarTimeRelation relation) {
        Sheet sheet;
        // The time is set on the display and not on the layer, so each draw gets a new sheet with
        // a filter of its own.
        const auto clock = As<IDisplayTimeFilter>(static_cast<IDisplay*>(sheet));
        clock->SetTimeValue(time);
        clock->SetTimeRelation(relation);
        EXPECT_OK(layer_->Draw(LayerPhase::Geography, sheet, nullptr));
        return sheet.Ink();
    };
    EXPECT_TRUE(IsBox(draw(oxarTimeIncludesBothEnds), {20, 0, 60, 20}));
    EXPECT_TRUE(IsBox(draw(oxarTimeExcludesStart), {40, 0, 60, 20}));
    EXPECT_TRUE(IsBox(draw(oxarTimeExcludesEnd), {20, 0, 40, 20}));
    // Cumulative drawing drops the start of the window: A from 2020 shows as well, while D from
    // 2023 is still too late.
    layer_.As<ITimeDataDisplay>()->put_TimeDataCumulative(VARIANT_TRUE);
    EXPECT_TRUE(IsBox(draw(oxarTimeIncludesBothEnds), {0, 0, 60, 20}));
}

TEST_F(FeatureLayerTest, DrawsAndSelectsByTheFieldsOfAJoin) {
    // Only A and D have an owner, so B and C find no partner in the join and must come out white
    // and unselected.
    const auto owners = MakeTable(workspace_, u"owners", {{u"plot"}, {u"owner"}}, {{"A", "city"}, {"D", "city"}});
    const auto relationship =
        Get(Create<IRelationshipClassFactory>(CLSID_RelationshipClassFactory), &IRelationshipClassFactory::Create,
            BString(u"owned"), Get(layer_, &IFeatureLayer::GetFeatureClass).As<IObjectClass>(), BString(u"name"),
            owners.As<IObjectClass>(), BString(u"plot"), nullptr, nullptr, RelationshipKind::OneToOne);
    ASSERT_OK(layer_.As<IDisplayRelationshipClass>()->DisplayRelationshipClass(relationship, 0));
    const auto renderer = ColorByUse(layer_);
    // The class field and the query below name a column that exists only in the joined table.
    renderer->SetClassField(BString(u"owner"));
    renderer->AddValue(BString(u"city"), nullptr, Fill(kRed));
    selection_->SetSelectionSymbol(Fill(kBlue));
    selection_->SelectFeatures(MakeQueryFilter(u"owner = 'city'"), SelectionMethod::New, VARIANT_FALSE);

    // The checks run on a loaded copy, so the join, the renderer, the selection and its symbol
    // must all come through the stream.
    const auto loaded = ObjectFromBytes(BytesOfObject(layer_)).As<ILayer>();
    EXPECT_THAT(PlotColors(loaded), ElementsAre(kRed, kWhite, kWhite, kRed));
    EXPECT_THAT(PlotColors(loaded, LayerPhase::Selection), ElementsAre(kBlue, kWhite, kWhite, kBlue));
}

TEST_F(FeatureLayerTest, IsSeeThroughAsOnePicture) {
    const auto overlapping = LayerOver(
        MakeFeatureClass(workspace_, u"two", 0, {}, {{BoxWkt(0, 0, 40, 20)}, {BoxWkt(20, 0, 60, 20)}}), Fill(kBlack));
    EXPECT_RESULT(E_INVALIDARG, overlapping.As<ILayerEffects>()->SetTransparency(101));
    EXPECT_OK(overlapping.As<ILayerEffects>()->SetTransparency(60));
    // Black at 60 percent transparency over white gives 255 * 0.6 = 153. If each feature were
    // blended on its own, the overlap at x = 30 would be darker, about 153 * 0.6 = 92.
    const OLE_COLOR grey = MakeRgb(153, 153, 153);
    EXPECT_THAT(PlotColors(overlapping), ElementsAre(grey, grey, grey, kWhite));
    EXPECT_TRUE(Get(overlapping.As<IDisplayAdmin2>(), &IDisplayAdmin2::GetNeedsRasterOutput));
}

TEST_F(FeatureLayerTest, SymbolLevelsOverruleTheOrderOfTheFeatures) {
    const auto layer = LayerOver(MakeFeatureClass(workspace_, u"two", 0, {{u"use"}},
                                                  {{BoxWkt(0, 0, 40, 20), "park"}, {BoxWkt(20, 0, 60, 20), "lake"}}));
    ColorByUse(layer);
    const auto park = Get(Get(layer.As<ILegendInfo>(), &ILegendInfo::GetLegendGroup, 0), &ILegendGroup::GetClass, 0);
    // The level is set on the symbol that the renderer holds. By itself it changes nothing: the
    // lake, the later feature, still covers the overlap at x = 30 until levels are switched on.
    Get(park, &ILegendClass::GetSymbol).As<IDrawingLevel>()->SetLevel(3);
    EXPECT_THAT(PlotColors(layer), ElementsAre(kGreen, kBlue, kBlue, kWhite));

    layer.As<ISymbolLevelSwitch>()->SetUseSymbolLevels(VARIANT_TRUE);
    // Level 3 draws after the lake's symbol, which was given no level, so the park now wins the
    // overlap.
    EXPECT_THAT(PlotColors(layer), ElementsAre(kGreen, kGreen, kBlue, kWhite));
    // With a level of its own the layer draws only the symbols of that level. The park at level 3
    // is left out and the lake remains.
    layer.As<IDrawingLevel>()->SetLevel(kLevelOfPlainRenderers);
    EXPECT_THAT(PlotColors(layer), ElementsAre(kWhite, kBlue, kBlue, kWhite));
}

TEST_F(FeatureLayerTest, AMarkerJustOutsideTheViewStillShows) {
    Sheet sheet;
    // The point is 5 to the left of the sheet, but its marker reaches 10 to each side. A search by
    // the sheet's exact area would miss the feature.
    const auto layer = LayerOver(MakeFeatureClass(workspace_, u"dots", 0, {}, {{"POINT (-5 50)"}}),
                                 MakeMarkerSymbol(kRed, 20).As<ISymbol>());
    layer->Draw(LayerPhase::Geography, sheet, nullptr);
    EXPECT_EQ(sheet.ColorAt(2, 50), kRed);
}

/// The box of the pixels that are not white; empty when there are none.
RECT InkOf(KxBitmap& bitmap) {
    // The box starts inside out, so the first pixel found sets all four sides.
    RECT ink{bitmap.GetWidth(), bitmap.GetHeight(), 0, 0};
    const auto pixels = bitmap.GetPixels();
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == 0xFFFFFFFF) continue;
        const auto x = static_cast<LONG>(i % static_cast<size_t>(bitmap.GetWidth()));
        const auto y = static_cast<LONG>(i / static_cast<size_t>(bitmap.GetWidth()));
        // Right and bottom lie one past the last pixel, as usual for a RECT: a single pixel at (3,
        // 2) gives {3, 2, 4, 3}.
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
    }
    return ink.right > ink.left ? ink : RECT{};
}

// Thick lines with their joins, antialiased edges and outlines lie within the bounds that the drawing tells the device
// context, which stay near the ink; markers and see-through layers count as drawing anywhere.
TEST_F(FeatureLayerTest, TellsTheDeviceContextWhereItsDrawingReaches) {
    const struct {
        const char* name;
        std::string wkt;
        ComPtr<ISymbol> symbol;
        // A slack of 0 suits the polygon out of sight: ink and bounds must both be empty.
        double slack;  ///< How far the bounds may lie outside the ink, in pixels; negative for the whole bitmap.
        int32_t transparency = 0;
    } cases[] = {
        {"a thick line that turns sharply", "LINESTRING (10.2 10.7, 50.4 80.3, 60.6 15.1, 90.5 14.9)",
         MakeLineSymbol(kBlue, 9.5).As<ISymbol>(), 9.5 / 2 + 2},
        {"a thick line that reaches in from outside", "LINESTRING (-6 -50, -6 150)",
         MakeLineSymbol(kBlue, 15).As<ISymbol>(), 2},
        {"an outlined polygon", "POLYGON ((20.3 30.6, 70.2 35.1, 45.5 62.7, 20.3 30.6))",
         MakeFillSymbol(kGreen, kBlue, 4.3).As<ISymbol>(), 4.3 / 2 + 2},
        {"a polygon out of sight", BoxWkt(200, 200, 300, 300), Fill(kRed), 0},
        {"a marker", "POINT (50.5 50.5)", MakeMarkerSymbol(kRed, 6).As<ISymbol>(), -1},
        {"a see-through polygon", BoxWkt(40, 40, 60, 60), Fill(kRed), -1, 50},
    };
    for (const auto& [name, wkt, symbol, slack, transparency] : cases) {
        SCOPED_TRACE(name);
        Sheet sheet;
        const HDC dc = sheet.Bitmap().CreateDCW();
        // This clears the bounds collected so far and starts collecting. It has to come before the
        // draw, since the context does not record what was drawn earlier.
        ASSERT_NE(SetBoundsRect(dc, nullptr, DCB_ENABLE | DCB_RESET), 0U);
        // Every case names its class "shapes", so each gets a workspace of its own.
        const ScratchWorkspace workspace;
        const auto layer = LayerOver(MakeFeatureClass(workspace, u"shapes", 0, {}, {{wkt}}), symbol);
        ASSERT_OK(layer.As<ILayerEffects>()->SetTransparency(transparency));
        ASSERT_OK(layer->Draw(LayerPhase::Geography, sheet, nullptr));

        RECT bounds{};
        // The flag 0 reads the bounds without clearing them.
        const UINT state = GetBoundsRect(dc, &bounds, 0);
        const RECT ink = InkOf(sheet.Bitmap());
        // For these cases the bounds must be the whole sheet of 100 by 100, so comparing them with
        // the ink would mean nothing.
        if (slack < 0) {
            EXPECT_EQ(state, DCB_SET | DCB_ENABLE);
            EXPECT_TRUE(bounds.left == 0 && bounds.top == 0 && bounds.right == 100 && bounds.bottom == 100);
            continue;
        }
        EXPECT_EQ(state, (ink.right > ink.left ? DCB_SET : DCB_RESET) | DCB_ENABLE);
        // Ink outside the bounds would be lost to a caller that copies only the reported part. The
        // check after this one guards the other side, since bounds that cover everything would
        // pass here.
        EXPECT_TRUE(bounds.left <= ink.left && bounds.top <= ink.top && ink.right <= bounds.right &&
                    ink.bottom <= bounds.bottom)
            << "the ink " << ink.left << ", " << ink.top << ", " << ink.right << ", " << ink.bottom
            << " leaves the bounds " << bounds.left << ", " << bounds.top << ", " << bounds.right << ", "
            << bounds.bottom;
        const auto near = [&](LONG a, LONG b) { return std::abs(a - b) <= slack; };
        EXPECT_TRUE(near(bounds.left, ink.left) && near(bounds.top, ink.top) && near(bounds.right, ink.right) &&
                    near(bounds.bottom, ink.bottom))
            << "the bounds " << bounds.left << ", " << bounds.top << ", " << bounds.right << ", " << bounds.bottom;
    }
}

TEST_F(FeatureLayerTest, ACancelledDrawIsNoFailure) {
    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    // Cancelling before the draw starts makes the outcome certain: success is reported and no ink
    // appears.
    tracker->SetCancelled();
    Sheet sheet;
    EXPECT_OK(layer_->Draw(LayerPhase::Geography, sheet, tracker));
    EXPECT_TRUE(sheet.Ink().IsEmpty());
}

TEST_F(FeatureLayerTest, AFailedDrawNamesItsCause) {
    const auto failure = [&] {
        // The error text is read right after the failing draw, before another call can replace it.
        EXPECT_TRUE(FAILED(layer_->Draw(LayerPhase::Geography, Sheet(), nullptr)));
        return ToUtf8(ErrorText());
    };
    definition_->SetDefinitionExpression(BString(u"height > 3"));
    EXPECT_THAT(failure(), HasSubstr("height"));
    // The bad definition is cleared so that the next failure can only come from the renderer.
    definition_->SetDefinitionExpression(nullptr);
    ColorByUse(layer_)->SetClassField(BString(u"depth"));
    EXPECT_THAT(failure(), HasSubstr("depth"));
    // The renderer still names the unknown field, yet the error has to name the missing data, so
    // that is what must be reported first.
    layer_.As<IDataLayer2>()->Disconnect();
    EXPECT_THAT(failure(), HasSubstr("plots"));
}

TEST_F(FeatureLayerTest, LoadsBackEqualAndRefusesAnyPartOfItsStream) {
    ColorByUse(layer_);
    definition_->SetDefinitionExpression(BString(u"name <> 'A'"));
    selection_->SelectFeatures(MakeQueryFilter(u"name = 'C'"), SelectionMethod::New, VARIANT_FALSE);
    layer_->SetUpperScaleLimit(5000);

    const auto bytes = BytesOfObject(layer_);
    const auto loaded = ObjectFromBytes(bytes).As<ILayer>();
    // A is left out by the definition and D has no class, so both are white.
    EXPECT_THAT(PlotColors(loaded), ElementsAre(kWhite, kBlue, kGreen, kWhite));
    EXPECT_EQ(Get(loaded, &ILayer::GetUpperScaleLimit), 5000);
    EXPECT_THAT(SelectedIds(Get(loaded.As<ITableSelection>(), &ITableSelection::GetSelectionSet)), ElementsAre(3));
    // Saving the loaded layer gives the same bytes again, which also covers state that no check
    // here reads.
    EXPECT_EQ(BytesOfObject(loaded), bytes);
    // Every seventh length from 0 up is tried. Each cut stream must give no object at all, rather
    // than a layer with half its state.
    for (size_t size = 0; size < bytes.size(); size += 7)
        ASSERT_EQ(ObjectFromBytes(std::span(bytes).first(size)), nullptr);
}

TEST_F(FeatureLayerTest, OutlivesItsDataAndFindsItAgainByAHint) {
    const TempFolder folder;
    std::vector<BYTE> bytes;
    {
        // The block lets go of the layer before the rename, because Windows can refuse to rename a
        // file that is still open.
        const auto layer = LayerOver(MakePlots(ScratchWorkspace(folder / "old.gpkg")));
        ColorByUse(layer);
        bytes = BytesOfObject(layer);
    }
    std::filesystem::rename(folder / "old.gpkg", folder / "new.gpkg");
    const auto loaded = ObjectFromBytes(bytes).As<ILayer>();
    EXPECT_FALSE(Get(loaded, &ILayer::GetValid));
    // A layer that cannot find its data must still save everything it knew, or opening and saving
    // a document would lose the link.
    EXPECT_EQ(BytesOfObject(loaded), bytes);

    const auto hint = Create<IWorkspaceName>(CLSID_WorkspaceName);
    hint->SetPath(BString((folder / "new.gpkg").u16string()));
    // The hint supplies only the new path; which class to open comes from what the layer had
    // stored.
    EXPECT_TRUE(Get(loaded.As<IDataLayer>(), &IDataLayer::Connect, hint.As<IName>()));
    EXPECT_THAT(PlotColors(loaded), ElementsAre(kGreen, kBlue, kGreen, kWhite));
}

TEST_F(FeatureLayerTest, ProjectsItsFeaturesOnTheFly) {
    // In web mercator, 10 degrees east is 1,113,195 m and 60 degrees north 8,399,738 m.
    const auto layer =
        LayerOver(MakeFeatureClass(workspace_, u"strip", 4326, {}, {{BoxWkt(10, 0, 20, 60)}}), Fill(kRed));
    const auto mercator = MakeSpatialReference(3857);
    layer->SetSpatialReference(mercator);
    Sheet sheet;
    // The sheet shows 10,000,000 m on 100 pixels, so a pixel is 100,000 m and the strip's east
    // side at 2,226,390 m falls at 22.3.
    ShowArea(sheet, {0, 0, 1e7, 1e7}, mercator);
    EXPECT_OK(layer->Draw(LayerPhase::Geography, sheet, nullptr));
    EXPECT_TRUE(IsBox(sheet.Ink(), {11.1, 0, 22.3, 84}, 1));
    EXPECT_TRUE(IsBox(BoundsOf(Get(layer, &ILayer::GetAreaOfInterest)), {1113195, 0, 2226390, 8399738}, 1));
}

TEST_F(FeatureLayerTest, ASystemThatItsDataCannotReachFailsTheDrawAndTheWrite) {
    const auto features = MakeFeatureClass(workspace_, u"strip", 4326, {}, {{BoxWkt(10, 0, 20, 60)}});
    const auto unsupported = MakeSpatialReference(2218);
    Sheet sheet;
    ShowArea(sheet, {0, 0, 1e7, 1e7}, unsupported);
    EXPECT_RESULT(E_FAIL, LayerOver(features)->Draw(LayerPhase::Geography, sheet, nullptr));
    EXPECT_THAT(ToUtf8(ErrorText()), HasSubstr("not supported"));

    const auto table = features.As<ITable>();
    const auto row = Get(table, &ITable::CreateRowBuffer);
    // Setting the shape succeeds, as nothing is converted yet. The failure comes with the insert,
    // which must leave the table with its one row.
    EXPECT_OK(row.As<IFeature>()->SetShape(ShapeFromWkt(BoxWkt(0, 0, 9, 9), unsupported)));
    Variant id;
    EXPECT_RESULT(E_FAIL, Get(table, &ITable::Insert, VARIANT_FALSE)->InsertRow(row, &id));
    EXPECT_EQ(Get(table, &ITable::GetRowCount, nullptr), 1);
}

TEST_F(FeatureLayerTest, DrawsPastNullEmptyAndInvalidShapes) {
    const TempFolder folder;
    // The first feature has no comma before it, and each one added in the loop brings its own.
    std::string features = R"({"type":"Feature","properties":{},"geometry":null})";
    for (const std::string rings : {"[]", "[[]]", "[[[5,5]]]", "[[[5,5],[5,5],[5,5],[5,5]]]",
                                    "[[[0,0],[20,20],[20,0],[0,20],[0,0]]]",  // Crosses itself.
                                    "[[[40,0],[40,20],[60,20],[60,0]]]",      // Is not closed.
                                    "[[[70,0],[70,20],[80,20],[80,0],[70,0]]]"}) {
        features += R"(,{"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":)" + rings + "}}";
    }
    WriteBytes(folder / "odd.geojson", R"({"type":"FeatureCollection","features":[)" + features + "]}");
    ComPtr<IFeatureClass> odd;
    ASSERT_OK(OpenFeatureClass((folder / "odd.geojson").u16string(), {}, odd));

    // The second system is the first in metres, with its seam through the shape that crosses itself.
    const auto factory = Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory);
    constexpr double kDegree = 111319.49;
    // In the second view longitude 5 is the seam, as -175 + 180 = 5. Longitude 17 becomes 17 + 175
    // - 360 = -168, which is 17 to the right of the view's left edge at -185, so the same sample
    // points serve both views.
    const std::pair<const WCHAR*, WKSEnvelope> views[] = {
        {u"EPSG:4326", {0, 0, 100, 100}},
        {u"+proj=eqc +datum=WGS84 +lon_0=-175", {-185 * kDegree, 0, -85 * kDegree, 100 * kDegree}}};
    for (const auto& [system, area] : views) {
        Sheet sheet;
        ShowArea(sheet, area, Get(factory, &ISpatialReferenceFactory::CreateFromText, BString(system)));
        EXPECT_OK(LayerOver(odd, Fill(kRed))->Draw(LayerPhase::Geography, sheet, nullptr));
        // The shape that crosses itself is two triangles meeting at (10, 10). The sample at x = 17
        // lies well inside the right one, which the second view still shows; what lies west of
        // longitude 5 falls outside that view.
        EXPECT_THAT(
            (std::vector{sheet.ColorAt(17, 10), sheet.ColorAt(30, 10), sheet.ColorAt(50, 10), sheet.ColorAt(75, 10)}),
            ElementsAre(kRed, kWhite, kRed, kRed));
    }
}

}  // namespace
}  // namespace oxar::test

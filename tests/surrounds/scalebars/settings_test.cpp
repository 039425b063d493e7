/// A scale bar's settings, its notices, and what it takes from its map and from other bars.

#include "oxar/suite/property_support.h"
#include "scale_bar_fixture.h"

namespace oxar::test {
namespace {

// Compares the classes registered under the category with the fixture's list, in both directions.
TEST(ScaleBars, AreTheMembersOfTheirCategory) {
    const auto classes = Get(Create<ICatInformation>(CLSID_StdComponentCategoriesMgr),
                             &ICatInformation::EnumClassesOfCategories, 1u, &CATID_ScaleBars, 0u, nullptr);
    ASSERT_TRUE(classes);
    // Has room for more than the six expected, so up to four surplus classes would be seen as
    // well.
    CLSID found[10];
    ULONG count = 0;
    // The result is not checked, since an enumerator returns S_FALSE when it yields fewer items
    // than asked for. The count tells how many came.
    classes->Next(std::size(found), found, &count);
    // The order of registration does not matter, but different lengths make this false.
    EXPECT_TRUE(std::is_permutation(found, found + count, std::begin(kScaleBarStyles), std::end(kScaleBarStyles)));
}

TEST_F(ScaleBarTest, AnnouncesChangesWithTheirReason) {
    const auto bar = AddBar();
    SurroundRecorder events(bar);
    // Sets one value twice. The second call shows whether a setter stays quiet when nothing
    // changes: the label gap is announced both times, the units once.
    const auto twice = [&](auto setter, auto value) {
        (bar->*setter)(value);
        (bar->*setter)(value);
        return events.Take();
    };
    EXPECT_EQ(twice(&IScaleBar::SetLabelGap, 4.0), (Texts{"changed 0", "changed 0"}));
    EXPECT_EQ(twice(&IScaleBar::SetLabelSymbol, nullptr), (Texts{"changed 1", "changed 1"}));
    EXPECT_EQ(twice(&IScaleBar::SetUnits, oxarFeet), Texts{"changed 0"});
    EXPECT_EQ(twice(&IScaleBar::SetLabelPosition, oxarBelow), Texts{"changed 1"});
    EXPECT_EQ(twice(&IScaleBar::SetBarHeight, 4.0), Texts{"changed 1"});

    bar.As<IMapSurroundAdmin>()->SetSuppressEvents(VARIANT_TRUE);
    bar.As<IScaleMarks>()->SetDivisionMarkHeight(2);
    // The bar height was set to 4 above, so this is no change and stays quiet. The 5 that follows
    // is one, and it is announced despite the suppression.
    bar.As<IDoubleFillScaleBar>()->SetBoxHeight(4);
    bar.As<IDoubleFillScaleBar>()->SetBoxHeight(5);
    EXPECT_EQ(events.Take(), Texts{"changed 0"}) << "only a new box height passes suppression";
}

TEST_F(ScaleBarTest, EachBodyKeepsCopiesOfItsSymbolsAndTellsItsBar) {
    const auto single = AddBar(CLSID_SingleDivisionScaleBar);
    const auto box = single.As<ISingleFillScaleBar>();
    SurroundRecorder events(single);
    box->SetBoxHeight(Get(box, &ISingleFillScaleBar::GetBoxHeight));
    EXPECT_EQ(events.Take(), Texts{"changed 0"}) << "even the same height is a change";
    box->SetBoxHeight(6);
    // Box height and bar height are one value seen through two interfaces.
    EXPECT_EQ(Get(single, &IScaleBar::GetBarHeight), 6);

    const auto red = MakeFillSymbol(MakeRgb(200, 0, 0));
    EXPECT_OK(box->SetFillSymbol(red));
    EXPECT_RESULT(E_INVALIDARG, box->SetFillSymbol(nullptr));
    // The body holds a copy, so a later change to the caller's symbol does not reach the bar
    // unannounced.
    const auto held = Get(box, &ISingleFillScaleBar::GetFillSymbol);
    EXPECT_FALSE(SameObject(held, red));
    EXPECT_EQ(RgbOf(Get(single, &IScaleBar::GetBarColor)), MakeRgb(200, 0, 0));
    // One notice for the height of 6 and one for the red symbol. The refused null symbol adds
    // none.
    EXPECT_EQ(events.Take(), (Texts{"changed 0", "changed 0"}));

    const auto line = AddBar(CLSID_ScaleLine).As<IScaleLine>();
    const auto blue = MakeLineSymbol(MakeRgb(0, 0, 200), 2);
    EXPECT_OK(line->SetLineSymbol(blue));
    EXPECT_RESULT(E_INVALIDARG, line->SetLineSymbol(nullptr));
    EXPECT_FALSE(SameObject(Get(line, &IScaleLine::GetLineSymbol), blue));
    EXPECT_EQ(Get(Get(line, &IScaleLine::GetLineSymbol), &ILineSymbol::GetWidth), 2);

    const auto fills = AddBar().As<IDoubleFillScaleBar>();
    fills->SetBoxHeight(7);
    EXPECT_EQ(Get(fills, &IDoubleFillScaleBar::GetBoxHeight), 7);
    EXPECT_EQ(Get(AddBar(), &IScaleBar2::GetUseFractionCharacters), VARIANT_FALSE);
}

TEST_F(ScaleBarTest, OnlyNoticesThatCanChangeTheScaleAreFollowed) {
    const auto bar = AddBar();
    // The notices are sent by hand, which tests the reaction to each kind without changing the
    // map.
    const auto sink = bar.As<ITransformEvents>();
    SurroundRecorder events(bar);
    EXPECT_OK(sink->ResolutionChanged(Screen()));
    EXPECT_OK(sink->RotationChanged(Screen()));
    EXPECT_EQ(events.Take(), Texts{});
    // No scale is known to the bar yet, so the current one counts as new. The units notice after
    // it finds the same scale and is dropped.
    EXPECT_OK(sink->DeviceFrameChanged(Screen(), VARIANT_TRUE));
    EXPECT_EQ(events.Take(), Texts{"changed 0"}) << "the first scale that the bar hears of";
    EXPECT_OK(sink->UnitsChanged(Screen()));
    EXPECT_EQ(events.Take(), Texts{}) << "the same scale again";
}

TEST_F(ScaleBarTest, FollowsTheScaleOfItsOwnMapOnly) {
    const auto bar = AddBar();
    // Lays out the bar before recording begins, so that what this first layout takes from the map
    // is not counted.
    Graphics(bar);
    SurroundRecorder events(bar);
    // Rotating there and back leaves the scale as it was, so no notice may come.
    Screen()->SetRotation(30);
    Screen()->SetRotation(0);
    EXPECT_EQ(events.Take(), Texts{});
    map_->SetMapScale(20'000);
    EXPECT_EQ(events.Take(), Texts{"changed 0"});

    // With unknown units the bar takes those of the map when the scale changes, which is why the
    // scale is set after the map's units.
    bar->SetUnits(oxarUnknownUnits);
    map_->SetDistanceUnits(oxarYards);
    map_->SetMapScale(30'000);
    EXPECT_EQ(Get(bar, &IScaleBar::GetUnitLabel), u"Yards");

    bar->SetMap(nullptr);
    // Discards the notices up to here, including any from taking the map away, so the check sees
    // only the next scale change.
    events.Take();
    map_->SetMapScale(40'000);
    EXPECT_EQ(events.Take(), Texts{});
}

TEST_F(ScaleBarTest, TakesItsUnitsAndAnInchOfGroundFromTheMap) {
    // Without a map the bar still gets usable values instead of a failure.
    const auto bar = Create<IScaleBar>(CLSID_ScaleLine);
    ASSERT_OK(bar->SyncUnitsWithMap());
    EXPECT_EQ(Get(bar, &IScaleBar::GetUnits), oxarPoints);
    EXPECT_EQ(Get(bar, &IScaleBar::GetUnitLabel), u"Miles");
    EXPECT_EQ(Get(bar, &IScaleBar::GetDivision), 36);

    const auto frameless = Create<IMap>(CLSID_Map);
    bar->SetMap(frameless);
    ASSERT_OK(bar->SyncUnitsWithMap());
    // A map that has only just been created gives the same division as no map.
    EXPECT_EQ(Get(bar, &IScaleBar::GetDivision), 36);

    bar->SetMap(map_);
    map_->SetDistanceUnits(oxarKilometers);
    ASSERT_OK(bar->SyncUnitsWithMap());
    EXPECT_EQ(Get(bar, &IScaleBar::GetUnitLabel), u"Kilometers");
    // An inch of 0.0254 metres that covers 254 metres means a scale of 1 to 10,000. The 0.254
    // kilometres are rounded to 0.25.
    EXPECT_EQ(Get(bar, &IScaleBar::GetDivision), 0.25) << "an inch is 254 metres";
}

TEST_F(ScaleBarTest, LeavingAnAutomaticHintBringsBackWhatWasSet) {
    for (const auto hint :
         {oxarScaleBarAutoDivision, oxarScaleBarAutoDivisions, oxarScaleBarAutoDivisionAndDivisions}) {
        const auto bar = AddBar();
        // The division and the count are set while the hint is fixed, so they are the values to
        // return to.
        bar->SetResizeHint(oxarScaleBarFixed);
        bar->SetDivision(12.5);
        bar->SetDivisions(3);
        const Texts fixed = TextsOf(Graphics(bar).at(1));

        bar->SetResizeHint(hint);
        EXPECT_NE(TextsOf(Graphics(bar).at(1)), fixed);
        // Only oxarScaleBarAutoDivision makes the getter report a calculated division. Under the
        // other two hints it still answers 12.5, although the numbers drawn have changed.
        EXPECT_EQ(Get(bar, &IScaleBar::GetDivision) == 12.5, hint != oxarScaleBarAutoDivision);
        bar->SetResizeHint(oxarScaleBarFixed);
        // Compares the drawn numbers, so both the division and the count must have come back.
        EXPECT_EQ(TextsOf(Graphics(bar).at(1)), fixed);
    }
}

TEST_F(ScaleBarTest, ACopyBringsBackTheSameDivisionAsItsOriginal) {
    for (const CLSID& style : kScaleBarStyles) {
        const auto bar = AddBar(style);
        bar->SetResizeHint(oxarScaleBarFixed);
        bar->SetDivision(12.5);
        bar->SetResizeHint(oxarScaleBarAutoDivision);
        Graphics(bar);  // the width chooses another division
        // A precondition: if the automatic division happened to be 12.5, the checks below would
        // prove nothing.
        ASSERT_NE(Get(bar, &IScaleBar::GetDivision), 12.5);

        const auto clone = CloneOf(bar);
        const auto assigned = AddBar(style);
        ASSERT_OK(assigned.As<IClone>()->Assign(bar.As<IClone>()));
        // The chosen division hides the one set earlier, so a copy has to carry both. The original
        // comes last, to show that copying took nothing from it.
        for (IScaleBar2* copy : {clone.Get(), assigned.Get(), bar.Get()}) {
            copy->SetResizeHint(oxarScaleBarFixed);
            EXPECT_EQ(Get(copy, &IScaleBar::GetDivision), 12.5);
        }
    }
}

// Between different styles, Assign hands on the map, the unit label, the marks' heights and the
// like, while hint, bar height and colour remain those of the receiving style.
TEST_F(ScaleBarTest, TakesAnotherStylesSettingsAndKeepsItsOwnLook) {
    const auto source = AddBar(CLSID_ScaleLine);
    source->SetUnitLabel(BString(u"m"));
    source->SetDivisions(5);
    source->SetBarColor(MakeColor(MakeRgb(255, 0, 0)));
    source->SetLabelSymbol(MakeTextSymbol(kBlack, 20));
    source->SetResizeHint(oxarScaleBarFixed);
    source.As<IScaleMarks>()->SetDivisionMarkHeight(2);

    const auto boxes = Create<IScaleBar>(CLSID_DoubleAlternatingScaleBar);
    ASSERT_OK(boxes.As<IClone>()->Assign(source.As<IClone>()));
    // This bar was created without a map, so it can only have got it from the source.
    EXPECT_TRUE(SameObject(Get(boxes, &IScaleBar::GetMap), map_));
    EXPECT_EQ(Get(boxes, &IScaleBar::GetUnitLabel), u"m");
    EXPECT_EQ(Get(boxes, &IScaleBar::GetDivisions), 5);
    EXPECT_EQ(Get(boxes, &IScaleBar::GetResizeHint), oxarScaleBarAutoDivision);
    EXPECT_EQ(Get(boxes, &IScaleBar::GetBarHeight), 16) << "a line has no height to hand on";
    EXPECT_EQ(RgbOf(Get(boxes, &IScaleBar::GetBarColor)), kBlack);
    EXPECT_EQ(Get(boxes.As<IScaleMarks>(), &IScaleMarks::GetDivisionMarkHeight), 2);
    EXPECT_EQ(Get(boxes.As<IScaleMarks>(), &IScaleMarks::GetMarkFrequency), oxarScaleBarNone);

    const auto single = Create<IScaleBar>(CLSID_SingleDivisionScaleBar);
    ASSERT_OK(single.As<IClone>()->Assign(boxes.As<IClone>()));
    // A single division bar holds to 1, although the source has 5.
    EXPECT_EQ(Get(single, &IScaleBar::GetDivisions), 1);
    ASSERT_OK(source.As<IClone>()->Assign(single.As<IClone>()));
    // The line had 5 and the single bar has 1, yet the result is 2: coming from a single division
    // bar, the line uses its own count.
    EXPECT_EQ(Get(source, &IScaleBar::GetDivisions), 2);
    EXPECT_EQ(Get(source, &IScaleBar::GetLabelFrequency), oxarScaleBarDivisionsAndFirstMidpoint);
    EXPECT_EQ(Get(source, &IScaleBar::GetBarHeight), 0);
}

TEST_F(ScaleBarTest, ADroppedPropertyReachesBothTextsAndASizeScalesTheRest) {
    const auto bar = AddBar();
    const auto target = bar.As<IPropertySupport>();
    SurroundRecorder events(bar);

    const auto bold = Create<IBoldProperty>(CLSID_BoldProperty);
    bold->SetValue(VARIANT_TRUE);
    ASSERT_OK(target->Apply(bold, nullptr));
    // The second time the text is bold already, so the two calls give one notice.
    ASSERT_OK(target->Apply(bold, nullptr));
    EXPECT_EQ(events.Take(), Texts{"changed 0"});

    const auto size = Create<ITextSizeProperty>(CLSID_TextSizeProperty);
    size->SetValue(15);
    // The property handed in says which kind is wanted; the answer is an object of that kind with
    // the present value.
    const auto current = Get(target, &IPropertySupport::GetCurrent, bold).As<IBoldProperty>();
    EXPECT_EQ(Get(current, &IBoldProperty::GetValue), VARIANT_TRUE);
    ComPtr<IUnknown> nothing;
    EXPECT_RESULT(E_INVALIDARG, target->GetCurrent(nullptr, nothing.Put()));
    const auto previous = Get(target, &IPropertySupport::Apply, size).As<ITextSizeProperty>();
    EXPECT_EQ(Get(previous, &ITextSizeProperty::GetValue), 10);
    EXPECT_EQ(events.Take(), Texts{"changed 1"});
    EXPECT_EQ(Get(Get(bar, &IScaleBar::GetUnitLabelSymbol), &ITextSymbol::GetSize), 15);
    // The size goes from 10 to 15, a factor of 1.5, and the bar height grows by it to 15.
    EXPECT_EQ(Get(bar, &IScaleBar::GetBarHeight), 15);
    // A map is not a text property and is refused.
    EXPECT_RESULT(E_INVALIDARG, target->Apply(map_, nullptr));

    // The factor would be 15 / 0, so the height must be left alone.
    bar->SetLabelSymbol(MakeTextSymbol(kBlack, 0));
    ASSERT_OK(target->Apply(size, nullptr));
    EXPECT_EQ(Get(bar, &IScaleBar::GetBarHeight), 15) << "no factor leads from a size of 0";
}

}  // namespace
}  // namespace oxar::test

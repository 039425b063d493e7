/*
 * Tests label placement by painting on a small Sheet and looking at the bounds of the ink. The
 * fixture holds the label classes and barriers of a pass; AddClass makes a layer over rows of
 * shape and name, and Ink sorts the classes, runs a new engine and returns what was painted. Tests
 * change classes between calls and compare where the ink went. The tests of pieces keep one engine
 * of their own instead, since what it remembers from one call to the next is what they check.
 */
#include <gmock/gmock.h>

#include "oxar/com/errors.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/transformation.h"
#include "support/layer_fixtures.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

class LabelEngineTest : public testing::Test {
protected:
    /// Adds the one class of a new layer to the pass.
    ComPtr<ILabelClass> AddClass(std::u16string_view name, const Rows& rows) {
        auto label_class = Create<ILabelClass>(CLSID_LabelClass);
        label_class->SetLayer(LayerOver(MakeFeatureClass(workspace_, name, 0, {{u"name"}}, rows)));
        label_class->SetSymbol(MakeTextSymbol(kBlack, 10));
        classes_->Add(label_class);
        return label_class;
    }

    static ComPtr<IUnknown> PlacementOf(ILabelClass* label_class) {
        return Get(As<ILabelClassPlacement>(label_class), &ILabelClassPlacement::GetPlacement);
    }

    WKSEnvelope Ink(HRESULT expected = S_OK) {
        Sheet sheet;
        // Sorting comes first because tests change the order of classes between calls, and the
        // collection would otherwise keep the sequence in which they were added.
        classes_->Sort();
        EXPECT_RESULT(
            expected,
            Create<ILabelEngine>(CLSID_LabelEngine)->PlaceLabels(sheet, classes_, barriers_, nullptr, nullptr));
        return sheet.Ink();
    }

    ScratchWorkspace workspace_;
    ComPtr<ILabelClassCollection> classes_ = Create<ILabelClassCollection>(CLSID_LabelClassCollection);
    ComPtr<IBarrierCollection> barriers_ = Create<IBarrierCollection>(CLSID_BarrierCollection);
};

TEST_F(LabelEngineTest, TheBiggerFeatureAndTheEarlierClassWinAPlace) {
    // Strips of which only one can be labelled; "I" is narrow and "MMM" wide.
    const auto lower = AddClass(u"lower", {{BoxWkt(46, 46, 54, 54), "I"}, {BoxWkt(40, 45, 60, 55), "MMM"}});
    // The width tells which label won: more than 20 can only be the wide text, less than 5 only
    // the narrow one. Here the larger box wins although its row comes second.
    EXPECT_GT(Ink().Width(), 20);
    EXPECT_NEAR(Ink().Center().X, 50, 1.5);
    EXPECT_NEAR(Ink().Center().Y, 50, 1.5);

    const auto upper = AddClass(u"upper", {{BoxWkt(46, 46, 54, 54), "I"}});
    // The new class was added last but gets the lower order number, so its small feature must now
    // beat the larger one of the other class.
    lower->SetOrder(2);
    upper->SetOrder(1);
    EXPECT_LT(Ink().Width(), 5);
    // The clause leaves out the class's only row. A feature that is not drawn must not hold the
    // place, so the wide text returns.
    upper->SetWhereClause(BString(u"name <> 'I'"));
    EXPECT_GT(Ink().Width(), 20);
}

TEST_F(LabelEngineTest, KeepsClearOfBarriersAndOfBarrierClasses) {
    AddClass(u"towns", {{"POINT (50 50)", "Town"}});
    // With nothing in the way, the label of a point goes to its upper right.
    EXPECT_GT(Ink().XMin, 50);
    EXPECT_GT(Ink().YMin, 50);

    const auto lake = Create<IGeometryCollection>(CLSID_GeometryCollector);
    // The lake covers all heights from x = 55 on, so both places on the right are blocked and the
    // label moves to the upper left.
    lake->AddGeometry(ShapeFromWkt(BoxWkt(55, 0, 100, 100)), nullptr, nullptr);
    barriers_->Add(lake, 1);
    EXPECT_LT(Ink().XMax, 50);
    EXPECT_GT(Ink().YMin, 50);

    const auto road = PlacementOf(AddClass(u"roads", {{"LINESTRING (0 56, 100 56)", "Unlabelled"}}));
    // The road gets no label of its own but still blocks. Its line at y = 56 runs through both
    // upper places, which leaves only those below the point.
    road.As<ILabelPlacement>()->SetPlaceLabels(VARIANT_FALSE);
    road.As<ILabelBarrierSettings>()->SetIsBarrier(VARIANT_TRUE);
    EXPECT_LT(Ink().YMax, 50);
}

TEST_F(LabelEngineTest, TextRunsAlongARisingLine) {
    AddClass(u"roads", {{"LINESTRING (0 0, 100 100)", "MMMMMMM"}});
    Sheet sheet;
    Create<ILabelEngine>(CLSID_LabelEngine)->PlaceLabels(sheet, classes_, nullptr, nullptr, nullptr);
    for (int x = 0; x < 100; ++x) {
        // The line is the diagonal, so the pixels with y up to x lie on or under it and must all
        // be white.
        for (int y = 0; y <= x; ++y) ASSERT_EQ(sheet.ColorAt(x, y), kWhite) << "ink below the line";
    }
    // Level text of this size would be far lower, so the height shows that the text was turned. It
    // also rules out a blank sheet, which would pass the loop above.
    EXPECT_GT(sheet.Ink().Height(), 40);
}

TEST_F(LabelEngineTest, AnUnknownFieldIsReportedAndCostsOnlyItsClass) {
    // The expression names a field that the class does not have. The pass returns the error but
    // must go on to the next class.
    AddClass(u"bad", {{"POINT (20 20)", "Bad"}})->SetExpression(BString(u"title"));
    // Only the first row can be labelled: the second has no text and the third no shape. Both are
    // passed over without an error, and no ink may show for them.
    AddClass(u"good", {{"POINT (50 50)", "Good"}, {"POINT (20 80)", nullptr}, {nullptr, "Nowhere"}});
    const WKSEnvelope ink = Ink(E_INVALIDARG);
    EXPECT_THAT(ToUtf8(ErrorText()), testing::HasSubstr("title"));
    EXPECT_TRUE((WKSEnvelope{50, 50, 85, 65}.Contains(ink)));
}

// A picture drawn in two pieces, 0 to 100 and 100 to 200 across, whose frame shape names the whole picture.
TEST_F(LabelEngineTest, PiecesOfAPicturePaintTheLabelsOfTheWholeAndAKeepingEngineReadsTheDataOnce) {
    // The box reaches from 60 to 140, so its label must cross the seam at 100 between the pieces.
    const auto label_class = AddClass(u"wide", {{BoxWkt(60, 30, 140, 70), "MMMMMMMM"}});
    const auto engine = Create<ILabelEngine>(CLSID_LabelEngine);
    const auto ink_of_piece = [&](double left) {
        Sheet sheet;
        const auto transformation = sheet.Transformation();
        transformation->SetBounds(MakeEnvelope({0, 0, 200, 100}));
        transformation->SetVisibleBounds(MakeEnvelope({left, 0, left + 100, 100}));
        const auto frame = As<ITransformationFrame>(transformation);
        // The visible bounds are those of the piece, and the frame shape is the whole picture.
        // Placing by the visible bounds alone would centre a separate label in each half.
        frame->SetFrameShape(MakeRectangle({0, 0, 200, 100}));
        frame->SetUseFrameShape(VARIANT_TRUE);
        EXPECT_OK(engine->PlaceLabels(sheet, classes_, nullptr, nullptr, nullptr));
        WKSEnvelope ink = sheet.Ink();
        // Ink is measured from the sheet's own left edge, so it is moved back to its place in the
        // picture. Empty bounds are left alone so that they can still be recognised as empty.
        if (!ink.IsEmpty()) ink = {ink.XMin + left, ink.YMin, ink.XMax + left, ink.YMax};
        return ink;
    };
    const auto expect_one_label_across_the_middle = [&] {
        const WKSEnvelope left = ink_of_piece(0);
        const WKSEnvelope right = ink_of_piece(100);
        ASSERT_FALSE(left.IsEmpty());
        ASSERT_FALSE(right.IsEmpty());
        // Both halves must reach the seam, and their outer ends must lie evenly about 100. Two
        // separate labels, one in each piece, would fail this.
        EXPECT_GT(left.XMax, 99);
        EXPECT_LT(right.XMin, 101);
        EXPECT_NEAR((left.XMin + right.XMax) / 2, 100, 1.5);
        EXPECT_NEAR(left.Center().Y, right.Center().Y, 0.5);
    };
    expect_one_label_across_the_middle();

    // What the first piece placed serves the second, whatever the data says meanwhile.
    const auto keeping = engine.As<ILabelPlacementKeeping>();
    ASSERT_TRUE(keeping);
    EXPECT_OK(keeping->SetKeepPlacements(VARIANT_TRUE));
    // The engine places and remembers the label now, before the clause below leaves the class
    // without rows.
    EXPECT_FALSE(ink_of_piece(0).IsEmpty());
    label_class->SetWhereClause(BString(u"name = 'none'"));
    expect_one_label_across_the_middle();

    // Turned off, the engine forgets, and reads the data again.
    EXPECT_OK(keeping->SetKeepPlacements(VARIANT_FALSE));
    // No row matches the clause, so a label here could only come from a placement that should have
    // been forgotten.
    EXPECT_TRUE(ink_of_piece(100).IsEmpty());
}

// Under a reference scale the size of a point follows the scale, which the bounds of each piece of a picture give a
// little apart, as those of the render blocks of a tile cache's level do. A kept placement serves all the pieces, and
// not a picture under another reference scale.
TEST_F(LabelEngineTest, AKeptPlacementUnderAReferenceScaleServesPiecesWhoseScalesDifferByRounding) {
    constexpr double kLeft = -20037508.342789244, kPixel = 2445.98490512564;  // where a level starts, and its pixel
    // Turns pixels across and down into map coordinates as WKT text, so that the feature can be
    // given in pixels, here from 60 to 140 across.
    const auto point = [&](double across, double down) {
        return std::to_string(kLeft + across * kPixel) + " " + std::to_string(down * kPixel);
    };
    const auto label_class =
        AddClass(u"wide", {{"POLYGON((" + point(60, 30) + ", " + point(140, 30) + ", " + point(140, 70) + ", " +
                                point(60, 70) + ", " + point(60, 30) + "))",
                            "MMMMMMMM"}});
    const auto engine = Create<ILabelEngine>(CLSID_LabelEngine);
    ASSERT_OK(engine.As<ILabelPlacementKeeping>()->SetKeepPlacements(VARIANT_TRUE));
    const WKSEnvelope whole{kLeft, 0, kLeft + 400 * kPixel, 100 * kPixel};
    double reference = 0;  // a little below the scale, once the first piece gives it
    // A piece of 100 pixels a side from `left` pixels across.
    const auto ink_of_piece = [&](double left, double times_reference) {
        Sheet sheet;
        const auto transformation = sheet.Transformation();
        transformation->SetBounds(MakeEnvelope(whole));
        transformation->SetVisibleBounds(
            MakeEnvelope({kLeft + left * kPixel, 0, kLeft + (left + 100) * kPixel, 100 * kPixel}));
        // Taken from the first piece only. If each piece set its own, the reference would change
        // with the rounding, and the test could not tell that apart from a change of the reference
        // scale.
        if (reference == 0) reference = Get(transformation, &IDisplayTransformation::GetScale) * 0.9;
        transformation->SetReferenceScale(reference * times_reference);
        const auto frame = As<ITransformationFrame>(transformation);
        frame->SetFrameShape(MakeRectangle(whole));
        frame->SetUseFrameShape(VARIANT_TRUE);
        EXPECT_OK(engine->PlaceLabels(sheet, classes_, nullptr, nullptr, nullptr));
        return sheet.Ink();
    };
    ASSERT_FALSE(ink_of_piece(0, 1).IsEmpty());
    // From here on no row can be read, so any ink must come from the kept placement.
    label_class->SetWhereClause(BString(u"name = 'none'"));
    // The scale is worked out from the piece's bounds, and at these offsets their subtraction
    // rounds differently. Each piece still overlaps the feature, so each must show part of the
    // label.
    for (const double left : {13, 29, 41, 57, 71, 89, 97, 100, 0}) {
        SCOPED_TRACE(left);
        EXPECT_FALSE(ink_of_piece(left, 1).IsEmpty());
    }
    // A reference scale that differs by one percent is another picture and no matter of rounding.
    // The engine must place again, and finds no rows.
    EXPECT_TRUE(ink_of_piece(100, 1.01).IsEmpty());
}

TEST_F(LabelEngineTest, ClassesAndPropertiesPersist) {
    // The class has no rows, since only its settings are compared. The scale limit gives it a
    // value that saving and cloning must keep.
    AddClass(u"towns", {})->SetUpperScaleLimit(25000);
    ExpectBehavesAsValue(classes_);
    const auto properties = Create<ILabelEngineSettings>(CLSID_LabelEngineProperties);
    properties->SetLabelSpacing(5);
    ExpectBehavesAsValue(properties);
}

}  // namespace
}  // namespace oxar::test

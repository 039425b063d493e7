/*
 * Places labels for hand-made points, lines and areas in a frame of 400 by 400 and checks where
 * they land, or that none is given. Sizes come from a fixed letter measure, so expected positions
 * can be worked out by hand. A placer remembers its labels, markers and barriers, so a case that
 * needs a blank start takes a new placer or a copy.
 */
#include "suite/labeling/label_placer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace oxar::suite {
namespace {

constexpr WKSEnvelope kFrame = {0, 0, 400, 400};

/// Letters of 6 by 10.
LabelSize Measure(std::u16string_view text) {
    const size_t end = text.find(u'\n');
    if (end == text.npos) return {6.0 * text.size(), 10};
    // The break itself has no width: "Isle of\nApples" has lines of 7 and 14 - 7 - 1 = 6 letters
    // and measures 42 by 20.
    return {6.0 * std::max(end, text.size() - end - 1), 20};
}

Shape ShapeThrough(GeometryType type, const std::vector<WKSPoint>& points) {
    return Shape::FromPoints(type, points);
}

std::optional<PlacedLabel> PlaceAlone(const Shape& shape, const std::u16string& text) {
    return LabelPlacer(kFrame, 2).Place(shape, text, Measure, 3);
}

TEST(LabelPlacer, CrowdedLabelsNeverOverlapNorLeaveTheFrame) {
    LabelPlacer placer(kFrame, 2);
    std::mt19937 random(1);
    std::vector<WKSEnvelope> placed;
    for (int count = 0; count < 1000; ++count) {
        const WKSPoint point = {static_cast<double>(random() % 400), static_cast<double>(random() % 400)};
        const auto label = placer.Place(Shape::FromPoint(point), u"Town", Measure, 3);
        if (!label) continue;
        const WKSEnvelope box = label->box.Bounds();
        EXPECT_TRUE(kFrame.Contains(box));
        EXPECT_FALSE(box.Contains(point));
        for (const WKSEnvelope& other : placed) ASSERT_FALSE(box.Intersects(other));
        placed.push_back(box);
    }
    // A placer that refused every label would pass the loop above, so the count needs a floor.
    EXPECT_GT(placed.size(), 200U);
}

TEST(LabelPlacer, APointsLabelYieldsToMarkersAndNeverCoversABarrier) {
    const Shape town = Shape::FromPoint({200, 200});
    const auto corner = [&](const LabelPlacer& placer) {
        // The trial runs on a copy, so its label takes no room in the placer that the later steps
        // extend. Y grows downwards, hence N for the smaller Y.
        const auto label = LabelPlacer(placer).Place(town, u"Town", Measure, 3);
        return !label ? "none"
                      : std::string(label->box.center.Y < 200 ? "N" : "S") + (label->box.center.X < 200 ? "W" : "E");
    };
    LabelPlacer placer(kFrame, 2);
    EXPECT_EQ(corner(placer), "NE");
    placer.AddMarkers(Shape::FromPoint({215, 194}), 3);
    EXPECT_EQ(corner(placer), "SE");
    placer.AddBarrier(ShapeThrough(GeometryType::Polyline, {{220, 0}, {220, 400}}), 0);
    EXPECT_EQ(corner(placer), "NW");
    placer.AddBarrier(Shape::FromRectangle({100, 100, 300, 300}), 0);
    EXPECT_EQ(corner(placer), "none");
}

TEST(LabelPlacer, ALinesLabelReadsUprightBesideAStraightVisibleStretch) {
    // Drawn from right to left, and mostly outside the frame.
    const auto label = PlaceAlone(ShapeThrough(GeometryType::Polyline, {{4000, 4000}, {0, 0}}), u"River");
    ASSERT_TRUE(label);
    EXPECT_NEAR(label->box.axis.X, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(label->box.axis.Y, std::sqrt(0.5), 1e-9);
    // The visible stretch has its middle at (200, 200), and a step off the line at right angles
    // keeps X + Y at 400. The check below measures that step, in which 5 is half the letter
    // height.
    EXPECT_NEAR(label->box.center.X + label->box.center.Y, 400, 1e-6);
    EXPECT_NEAR((label->box.center.X - label->box.center.Y) * std::sqrt(0.5), 3 + 1 + 5, 1e-6);

    std::vector<WKSPoint> zigzag;
    // Each leg is about 18 long, while the text needs 60.
    for (int step = 0; step < 30; ++step) zigzag.push_back({10.0 * step, 200.0 + 15 * (step % 2)});
    EXPECT_FALSE(PlaceAlone(ShapeThrough(GeometryType::Polyline, zigzag), u"Long river"));
    EXPECT_FALSE(PlaceAlone(ShapeThrough(GeometryType::Polyline, {{100, 100}, {120, 100}}), u"Long river"));
}

TEST(LabelPlacer, ThePiecesOfARoadShareOneLabel) {
    LabelPlacer placer(kFrame, 2);
    const auto piece = [](double x) { return ShapeThrough(GeometryType::Polyline, {{x, 200}, {x + 80, 200}}); };
    EXPECT_TRUE(placer.Place(piece(0), u"Main", Measure, 1));
    EXPECT_FALSE(placer.Place(piece(80), u"Main", Measure, 1));
    // Another text still fits here, so the refusal above came from the repeated name and not from
    // a lack of room.
    EXPECT_TRUE(placer.Place(piece(80), u"High", Measure, 1));
}

TEST(LabelPlacer, AnAreasLabelLiesInsideItsLargestVisiblePart) {
    // A ring with a thick right side, an islet, and a continent that barely shows.
    Shape country = Shape::FromRectangle({100, 100, 300, 300});
    country.AddPartsOf(Shape::FromRectangle({110, 110, 220, 290}));
    country.AddPartsOf(Shape::FromRectangle({10, 10, 70, 50}));
    // The frame shows only 400 by 15 of this part, less than the ring's right side of 80 by 200,
    // though its full size is far larger.
    country.AddPartsOf(Shape::FromRectangle({0, 385, 9000, 9000}));
    const auto label = PlaceAlone(country, u"Atoll");
    ASSERT_TRUE(label);
    // The extra parentheses keep the commas in the braces from splitting the macro's argument.
    EXPECT_TRUE((WKSEnvelope{220, 100, 300, 300}.Contains(label->box.Bounds())));
}

TEST(LabelPlacer, AnAreasLabelIsBrokenOrDroppedToFit) {
    const auto text_in = [](double width, double height) {
        const auto label = PlaceAlone(Shape::FromRectangle({100, 100, 100 + width, 100 + height}), u"Isle of Apples");
        return label ? label->text : u"";
    };
    EXPECT_EQ(text_in(100, 100), u"Isle of Apples");
    EXPECT_EQ(text_in(50, 100), u"Isle of\nApples");
    EXPECT_EQ(text_in(10, 10), u"");
    EXPECT_EQ(text_in(100, 0), u"");
}

}  // namespace
}  // namespace oxar::suite

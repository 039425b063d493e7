#include "suite/labeling/label_placer.h"

#include <algorithm>
#include <cmath>

namespace oxar::suite {
namespace {

/// A label belongs to an area when this much of it lies inside. Its box is half empty, so it may overhang a lot.
constexpr double kLeastFit = 0.35;
/// Two lines are used when they bring this much more of the label inside.
constexpr double kGainOfTwoLines = 0.08;
/// A road or river comes in many pieces; its name is repeated no closer than this, in label heights.
constexpr double kLeastRepeatDistance = 20;

/// The text broken at the blank nearest its middle; nothing when it has none, or has lines already.
std::optional<std::u16string> InTwoLines(std::u16string text) {
    if (text.find(u'\n') != text.npos) return {};
    const size_t middle = text.size() / 2;
    const size_t before = text.rfind(u' ', middle);
    const size_t after = text.find(u' ', middle);
    if (before == text.npos && after == text.npos) return {};
    const bool take_after = before == text.npos || (after != text.npos && after - middle < middle - before);
    text[take_after ? after : before] = u'\n';
    return text;
}

std::optional<PlacedLabel> Labelled(const std::optional<Candidate>& place, const std::u16string& text) {
    return place ? std::optional(PlacedLabel{text, place->box}) : std::nullopt;
}

}  // namespace

std::optional<PlacedLabel> LabelPlacer::Place(const Shape& shape, const std::u16string& text, const Measure& measure,
                                              double reach) {
    if (text.find_first_not_of(u" \t\r\n") == text.npos || !shape.Bounds().Intersects(frame_)) return {};
    auto label = shape.Kind() == ShapeKind::Areas   ? InArea(shape, text, measure)
                 : shape.Kind() == ShapeKind::Lines ? AlongLine(shape, text, measure(text), reach)
                                                    : AtPoint(shape, text, measure(text), reach);
    if (label) labels_.Add(label->box.Widened(spacing_));
    return label;
}

std::optional<Candidate> LabelPlacer::FirstFree(const std::vector<Candidate>& places) const {
    for (const Candidate& place : places) {
        if (frame_.Contains(place.box.Bounds()) && !labels_.Block(place.box) && !barriers_.Block(place.box))
            return place;
    }
    return {};
}

std::optional<PlacedLabel> LabelPlacer::AtPoint(const Shape& points, const std::u16string& text, LabelSize size,
                                                double reach) const {
    for (const WKSPoint point : points.Points()) {
        if (!frame_.Contains(point)) continue;
        auto places = PlacesAroundPoint(point, size, reach + spacing_ / 2);
        std::stable_partition(places.begin(), places.end(),
                              [&](const Candidate& place) { return !markers_.Block(place.box); });
        if (const auto place = FirstFree(places)) return Labelled(place, text);
    }
    return {};
}

std::optional<PlacedLabel> LabelPlacer::AlongLine(const Shape& line, const std::u16string& text, LabelSize size,
                                                  double reach) {
    auto& earlier = line_labels_[text];
    auto places = PlacesAlongLine(line, frame_, size, reach + spacing_ / 2);
    std::erase_if(places, [&](const Candidate& place) {
        return std::any_of(earlier.begin(), earlier.end(), [&](WKSPoint other) {
            return std::hypot(other.X - place.box.center.X, other.Y - place.box.center.Y) <
                   kLeastRepeatDistance * size.height;
        });
    });
    const auto place = FirstFree(places);
    if (place) earlier.push_back(place->box.center);
    return Labelled(place, text);
}

std::optional<PlacedLabel> LabelPlacer::InArea(const Shape& polygon, const std::u16string& text,
                                               const Measure& measure) const {
    // Most areas of a small-scale map are far too small; they are not even measured.
    const double least_side = measure(u"m").width * kLeastFit;
    if (polygon.Bounds().Width() < least_side || polygon.Bounds().Height() < least_side) return {};

    const AreaPlaces area(polygon, frame_);
    const auto one_line = FirstFree(area.For(measure(text), kLeastFit));
    const auto broken = InTwoLines(text);
    if (!broken || (one_line && one_line->fit > 1 - kGainOfTwoLines)) return Labelled(one_line, text);

    const auto two_lines = FirstFree(area.For(measure(*broken), kLeastFit));
    const bool better = two_lines && (!one_line || two_lines->fit > one_line->fit + kGainOfTwoLines);
    return better ? Labelled(two_lines, *broken) : Labelled(one_line, text);
}

}  // namespace oxar::suite

/// Finds room for labels one after the other; whoever comes first keeps the place. Everything is in device units.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "suite/labeling/candidates.h"

namespace oxar::suite {

struct PlacedLabel {
    std::u16string text;  ///< An area's label may have been broken into two lines.
    Box box;
};

class LabelPlacer {
public:
    using Measure = std::function<LabelSize(std::u16string_view text)>;

    /// Labels stay wholly inside the frame, and `spacing` apart from each other.
    LabelPlacer(const WKSEnvelope& frame, double spacing)
        : frame_(frame), spacing_(spacing), barriers_(frame), markers_(frame), labels_(frame) {}

    /// No label will cover the shape.
    void AddBarrier(const Shape& shape, double reach) { barriers_.Add(shape, reach); }
    /// A point's label will cover these points only when it has no other place.
    void AddMarkers(const Shape& points, double reach) { markers_.Add(points, reach); }

    /// Places the label of a shape whose symbol reaches `reach`; nothing when there is no room for it.
    std::optional<PlacedLabel> Place(const Shape& shape, const std::u16string& text, const Measure& measure,
                                     double reach);

private:
    std::optional<Candidate> FirstFree(const std::vector<Candidate>& places) const;
    std::optional<PlacedLabel> AtPoint(const Shape& points, const std::u16string& text, LabelSize size,
                                       double reach) const;
    std::optional<PlacedLabel> AlongLine(const Shape& line, const std::u16string& text, LabelSize size, double reach);
    std::optional<PlacedLabel> InArea(const Shape& polygon, const std::u16string& text, const Measure& measure) const;

    WKSEnvelope frame_;
    double spacing_;
    Obstacles barriers_;
    Obstacles markers_;
    Obstacles labels_;
    std::unordered_map<std::u16string, std::vector<WKSPoint>> line_labels_;
};

}  // namespace oxar::suite

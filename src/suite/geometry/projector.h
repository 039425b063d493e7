/// Projection of shapes from one spatial reference to another.
#pragma once

#include <memory>

#include "suite/geometry/shape.h"

namespace oxar::suite {

/// Carries coordinates between two references. It is cheap to make, since each thread keeps its PROJ objects, and
/// must be used on the thread that made it. Where no way leads from one system to the other, results are empty.
class Projector {
public:
    /// Changes nothing.
    Projector() = default;
    /// Without a `transformation` between the two datums, the process-wide set's is used, else PROJ's own choice.
    Projector(ISpatialReference* from, ISpatialReference* to, IGeographicTransformation* transformation = nullptr);

    /// True when the systems are equal, or either is missing or unknown.
    bool IsIdentity() const { return !route_; }
    /// A failure, with error text, when no way leads from one system to the other.
    HRESULT CheckRoute() const;

    /// Cuts the shape to what the target can show, and splits it where the target's map has its seam.
    void Project(Shape& shape) const;
    /// The bounds of all that the rectangle covers.
    WKSEnvelope Project(const WKSEnvelope& box) const;
    /// NaN when the target cannot show the point.
    WKSPoint Project(WKSPoint point) const;

private:
    class Route;
    std::shared_ptr<const Route> route_;
};

}  // namespace oxar::suite

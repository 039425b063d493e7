/// Turns map coordinates into the fewest device vertices that give the same picture.
#pragma once

#include <span>
#include <vector>

#include "suite/display/viewport.h"

namespace oxar::suite {

enum class PathKind { Line, Ring };

/// Keeps its buffers from path to path.
class PathBuilder {
public:
    /// The device vertices of a line or ring, valid until the next call; none when it cannot show.
    ///
    /// Inside `box` the picture is kept, except that a vertex within `tolerance` of the one before is dropped.
    /// Outside it, runs of vertices are cut short, and nothing is left so far away that it would overflow the
    /// fixed-point numbers of a rasteriser. Vertices that are not finite are passed over.
    std::span<const WKSPoint> Build(std::span<const WKSPoint> points, PathKind kind, const Viewport& viewport,
                                    const WKSEnvelope& box, double tolerance);

private:
    void CutToBox(PathKind kind, const WKSEnvelope& box);

    std::vector<WKSPoint> path_;
    std::vector<WKSPoint> scratch_;
};

}  // namespace oxar::suite

#pragma once

#include "oxar/com/com_ptr.h"
#include "oxar/com/connection_points.h"
#include "oxar/suite/transformation.h"

namespace oxar {
struct IMap;
}

namespace oxar::carto {

/// The transformation of the map's screen display; null when there is no map or it has none.
ComPtr<IDisplayTransformation> ScreenTransformationOf(IMap* map);

/// A surround's subscription to the transformation of its map's screen display. It does not keep the surround alive.
class FollowedTransformation {
public:
    FollowedTransformation() = default;
    FollowedTransformation(const FollowedTransformation&) = delete;
    FollowedTransformation& operator=(const FollowedTransformation&) = delete;
    ~FollowedTransformation() { Disconnect(); }

    /// Ends the earlier subscription; a null map starts no new one.
    void Connect(IMap* map, ITransformEvents* sink);
    void Disconnect();

    /// Null while none is followed.
    IDisplayTransformation* Get() const { return transformation_; }

private:
    ComPtr<IConnectionHelper> connector_;
    ComPtr<IDisplayTransformation> transformation_;
};

}  // namespace oxar::carto

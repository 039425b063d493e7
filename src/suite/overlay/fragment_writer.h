#pragma once

#include <vector>

#include "suite/geometry/shape.h"
#include "suite/overlay/overlay.h"

namespace oxar::suite {

/// Inserts the pieces of an overlay with the values of the features that they come from. Failures are thrown.
class FragmentWriter {
public:
    explicit FragmentWriter(const OverlayRequest& request);

    /// Either row may be null, which leaves its fields null. An empty piece is not written.
    void Write(Shape piece, IRow* input_row, IRow* overlay_row);
    void Flush();

private:
    struct FieldMove {
        bool from_overlay;
        int32_t from;
        int32_t to;
    };

    std::vector<FieldMove> moves_;
    ComPtr<ISpatialReference> reference_;
    ComPtr<IFeatureBuffer> buffer_;
    ComPtr<IFeatureCursor> cursor_;
};

}  // namespace oxar::suite

/// A frame shape for the length of a scope.
#pragma once

#include "oxar/com/properties.h"
#include "oxar/suite/transformation.h"

namespace oxar {

/// Gives a transformation a frame shape, over which labels are placed, and puts back what it had at the end. A null
/// shape changes nothing.
class [[nodiscard]] FrameShapeScope {
public:
    FrameShapeScope(IDisplayTransformation* transformation, IGeometry* shape)
        : frame_(shape ? As<ITransformationFrame>(transformation) : nullptr),
          former_use_(Get(frame_, &ITransformationFrame::GetUseFrameShape)),
          former_(former_use_ ? Get(frame_, &ITransformationFrame::GetFrameShape) : nullptr) {
        if (!frame_) return;
        frame_->SetFrameShape(shape);
        frame_->SetUseFrameShape(VARIANT_TRUE);
    }
    FrameShapeScope(const FrameShapeScope&) = delete;
    FrameShapeScope& operator=(const FrameShapeScope&) = delete;
    ~FrameShapeScope() {
        if (!frame_) return;
        frame_->SetFrameShape(former_);
        frame_->SetUseFrameShape(former_use_);
    }

    /// Whether the shape was given.
    bool Holds() const { return frame_ != nullptr; }

private:
    ComPtr<ITransformationFrame> frame_;
    VARIANT_BOOL former_use_;
    ComPtr<IGeometry> former_;
};

}  // namespace oxar

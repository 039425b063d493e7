#pragma once

#include <gmock/gmock.h>

#include <numbers>

#include "oxar/carto/buffer_tool.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/geometry_helpers.h"
#include "support/data_fixtures.h"
#include "support/testing.h"

namespace oxar::test {

inline constexpr int32_t kUtm = 32633, kDegrees = 4326, kUnknown = 0;
inline constexpr const char* kSquare = "POLYGON ((0 0, 0 100, 100 100, 100 0, 0 0))";

constexpr double Disc(double radius) {
    return std::numbers::pi * radius * radius;
}

/// The area of `kSquare` grown by a distance, or shrunk by a negative one.
constexpr double Square(double distance = 0) {
    return distance < 0 ? (100 + 2 * distance) * (100 + 2 * distance) : 100 * 100 + 400 * distance + Disc(distance);
}

inline double AreaOf(IGeometry* shape) {
    return Get(As<IArea>(shape), &IArea::GetArea);
}

MATCHER(NearlyEqual, "") {
    // The polygon of a circle falls short of it by 0.05%.
    return std::abs(std::get<0>(arg) - std::get<1>(arg)) <= 0.002 * std::abs(std::get<1>(arg));
}

inline auto AreNear(std::vector<double> values) {
    return testing::Pointwise(NearlyEqual(), std::move(values));
}

/// A tool, and a workspace for its inputs and outputs.
class BufferTest : public testing::Test {
protected:
    /// Each row is a shape and a value for the field "d". The shapes are buffered in their own system.
    void UseInput(const Rows& rows, int32_t epsg = kUtm, FieldType type = FieldType::Double) {
        input_ = MakeFeatureClass(workspace_, NewName(), epsg, {{u"d", type}}, rows);
        const auto reference = Get(input_.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference);
        tool_->PutInputSpatialReference(reference);
        tool_->PutProcessingSpatialReference(reference);
        tool_->PutOutputSpatialReference(reference);
    }

    void UseShapes(std::initializer_list<const char*> shapes, int32_t epsg = kUtm) {
        Rows rows;
        for (const char* shape : shapes) rows.push_back({shape, nullptr});
        UseInput(rows, epsg);
    }

    ComPtr<IFeatureCursor> InputCursor() const {
        return Get(input_, &IFeatureClass::SearchFeatures, nullptr, VARIANT_TRUE);
    }

    ComPtr<IName> NewOutput() {
        output_ = MakeDatasetName(CLSID_FeatureClassName, workspace_.Path(), NewName()).As<IName>();
        return output_;
    }

    /// Buffers the input from its start, by default into a new class.
    HRESULT Buffer(IName* output = nullptr) {
        tool_->PutInputCursor(InputCursor());
        return tool_->Buffer(output ? output : NewOutput().Get());
    }

    /// Null when it was not created.
    ComPtr<IFeatureClass> Output() const { return Get(output_, &IName::Open).As<IFeatureClass>(); }

    std::vector<ComPtr<IGeometry>> Shapes() const {
        std::vector<ComPtr<IGeometry>> shapes;
        const auto cursor = Get(Output(), &IFeatureClass::SearchFeatures, nullptr, VARIANT_FALSE);
        while (const auto feature = Get(cursor, &IFeatureCursor::NextFeature))
            shapes.push_back(Get(feature, &IFeature::GetShapeCopy));
        return shapes;
    }

    /// Of the output's shapes, in their own system or else in `reference`.
    std::vector<double> Areas(ISpatialReference* reference = nullptr) const {
        std::vector<double> areas;
        for (const auto& shape : Shapes()) {
            shape->Project(reference);
            areas.push_back(AreaOf(shape));
        }
        return areas;
    }

    const ScratchWorkspace workspace_;
    const ComPtr<IFeatureCursorBuffer2> tool_ = Create<IFeatureCursorBuffer2>(CLSID_FeatureCursorBuffer);
    const ComPtr<IBufferProcessingParameter> options_ = tool_.As<IBufferProcessingParameter>();
    ComPtr<IFeatureClass> input_;
    ComPtr<IName> output_;

private:
    std::u16string NewName() { return ToUtf16("class" + std::to_string(++names_)); }

    int names_ = 0;
};

}  // namespace oxar::test

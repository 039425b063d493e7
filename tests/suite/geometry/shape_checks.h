/*
 * Gives geometry tests short ways to measure a shape and to compare points and boxes within a
 * tolerance. The box comparison goes through the point comparison, once for each of two opposite
 * corners, and a mismatch is noted without ending the test.
 */
#pragma once

#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "support/testing.h"

namespace oxar::test {

inline double Area(IUnknown* shape) {
    return Get(As<IArea>(shape), &IArea::GetArea);
}

inline int32_t PartCount(IUnknown* shape) {
    return Get(As<IPartCollection>(shape), &IPartCollection::GetPartCount);
}

inline void ExpectNear(WKSPoint actual, WKSPoint expected, double tolerance) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

inline void ExpectNear(const WKSEnvelope& actual, const WKSEnvelope& expected, double tolerance) {
    ExpectNear(WKSPoint{actual.XMin, actual.YMin}, {expected.XMin, expected.YMin}, tolerance);
    ExpectNear(WKSPoint{actual.XMax, actual.YMax}, {expected.XMax, expected.YMax}, tolerance);
}

/// One polygon with a square ring about the origin for each half width.
inline ComPtr<IGeometry> NestedSquares(std::initializer_list<double> half_widths) {
    const auto polygon = Create<IGeometryCollection>(CLSID_Polygon);
    // The squares become rings of one polygon, in the given order: {2, 1} gives sides of 4 and 2.
    for (const double half : half_widths) {
        EXPECT_OK(polygon->AddGeometryCollection(MakeRectangle({-half, -half, half, half}).As<IGeometryCollection>()));
    }
    return polygon.As<IGeometry>();
}

}  // namespace oxar::test

/*
 * Times a spatial index over random points: building it, finding the nearest feature and finding
 * the features that meet a box. IndexedPoints attaches the points to the index but leaves it
 * unbuilt until Build is called, so the two query benchmarks call that before their timed loops.
 * The generator that placed the points then supplies the query places, which change from pass to
 * pass yet follow the same sequence in each run.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "oxar/carto/feature_index.h"
#include "oxar/suite/geometry_helpers.h"
#include "support/data_fixtures.h"

namespace oxar::test {
namespace {

/// Scattered points, about one to a square unit however many there are, so that a query finds as many in each size.
class IndexedPoints {
public:
    explicit IndexedPoints(int64_t count) : coordinate_(0, std::sqrt(static_cast<double>(count))) {
        Rows rows;
        for (int64_t i = 0; i < count; ++i) {
            const WKSPoint place = AnyPlace();
            rows.push_back({"POINT (" + std::to_string(place.X) + ' ' + std::to_string(place.Y) + ')'});
        }
        index_->SetFeatureClass(MakeFeatureClass(workspace_, u"points", 0, {}, rows));
    }

    // X is drawn before Y, since a braced list is evaluated from left to right.
    WKSPoint AnyPlace() { return {coordinate_(random_), coordinate_(random_)}; }

    ComPtr<IIndexQuery2> Build() {
        index_->BuildIndex(nullptr, nullptr);
        return index_.As<IIndexQuery2>();
    }

private:
    std::mt19937 random_{1};
    std::uniform_real_distribution<double> coordinate_;
    ScratchWorkspace workspace_;
    ComPtr<IFeatureIndex> index_ = Create<IFeatureIndex>(CLSID_FeatureIndex);
};

void IndexBuild(benchmark::State& state) {
    IndexedPoints points(state.range(0));
    for (auto _ : state) points.Build();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void IndexNearest(benchmark::State& state) {
    IndexedPoints points(state.range(0));
    const auto query = points.Build();
    for (auto _ : state) {
        int32_t id = 0;
        double distance = 0;
        if (query->NearestFeature(MakePoint(points.AnyPlace()), &id, &distance) != S_OK)
            state.SkipWithError("nothing is nearest");
    }
}

/// About 16 features meet each box.
void IndexIntersect(benchmark::State& state) {
    // Near an edge part of the box lies beyond the points: around a corner only 2 by 2 units
    // remain, so about 4 features.
    IndexedPoints points(state.range(0));
    const auto query = points.Build();
    for (auto _ : state) {
        const auto [x, y] = points.AnyPlace();
        Variant ids;
        if (FAILED(query->IntersectedFeatureIds(MakeRectangle({x - 2, y - 2, x + 2, y + 2}), ids.Put())))
            state.SkipWithError("the query failed");
    }
}

BENCHMARK(IndexBuild)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond);
// The fixed count of passes spares the library its trial runs, each of which would make the points
// and build the index again.
BENCHMARK(IndexNearest)->RangeMultiplier(10)->Range(1'000, 100'000)->Iterations(2'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(IndexIntersect)->RangeMultiplier(10)->Range(1'000, 100'000)->Iterations(2'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oxar::test

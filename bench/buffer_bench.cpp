/*
 * Times how long it takes to buffer a scatter of points and dissolve the result into a feature
 * class. The points and the tool are set up outside the timed loop, from a fixed seed, so the
 * input is the same in each run. Each pass hands the tool a new cursor and a new place for its
 * output.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "oxar/carto/buffer_tool.h"
#include "support/data_fixtures.h"

namespace oxar::test {
namespace {

/// Buffers and dissolves random points, one to the hectare. At 30 m they form small groups; at 80 m nearly all merge
/// into one polygon full of holes.
void DissolvedBuffers(benchmark::State& state) {
    constexpr int32_t kUtm = 32633;
    const auto count = state.range(0);
    std::mt19937 random(1);
    // The square's side grows with the root of the count: 10,000 points get 10,000 m by 10,000 m,
    // which is 10,000 hectares.
    std::uniform_real_distribution<double> coordinate(0, 100 * std::sqrt(count));
    const auto next = [&] { return std::to_string(coordinate(random)); };
    Rows rows;
    for (int64_t i = 0; i < count; ++i) rows.push_back({"POINT (" + next() + " " + next() + ")"});
    const ScratchWorkspace workspace;
    const auto points = MakeFeatureClass(workspace, u"points", kUtm, {}, rows);
    const auto reference = Get(points.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference);

    const auto tool = Create<IFeatureCursorBuffer2>(CLSID_FeatureCursorBuffer);
    tool->PutInputSpatialReference(reference);
    tool->PutProcessingSpatialReference(reference);
    tool->PutOutputSpatialReference(reference);
    tool->SetBufferDistance(static_cast<double>(state.range(1)));
    tool->PutDissolve(VARIANT_TRUE);
    for (auto _ : state) {
        // A new workspace for each pass keeps the name "buffers" free; its construction and
        // destruction fall within the measured time.
        const ScratchWorkspace results;
        const auto output = MakeDatasetName(CLSID_FeatureClassName, results.Path(), u"buffers").As<IName>();
        tool->PutInputCursor(Get(points, &IFeatureClass::SearchFeatures, nullptr, VARIANT_TRUE));
        // Success codes other than S_OK count as failures too.
        if (tool->Buffer(output) != S_OK) state.SkipWithError("the run failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(DissolvedBuffers)
    ->ArgNames({"features", "metres"})
    ->ArgsProduct({{1'000, 10'000, 100'000}, {30, 80}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oxar::test

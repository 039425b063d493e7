/// Laying out a legend of many classes, and fitting it into a frame.
#include <benchmark/benchmark.h>

#include "support/legend_fixture.h"

namespace oxar::test {
namespace {

void BuildLegend(benchmark::State& state, bool fits_frame) {
    const ScratchWorkspace workspace;
    const auto layer = MakeBoxLayer(workspace, "land");
    Classify(layer, static_cast<int>(state.range()));
    const auto map = Create<IMap>(CLSID_Map);
    map->AddLayer(layer);
    const auto legend = Create<ILegend3>(CLSID_Legend);
    map->AddMapSurround(legend);
    legend->SetFitsFrame(ToVariantBool(fits_frame));
    legend->SetMinimumFontSize(0);

    // Ten classes already need shrinking here, so every size takes the same, longest way.
    const Sheet page;
    const auto frame = MakeEnvelope({0, 0, 100, 100});
    const auto taken = MakeEnvelope();
    for ([[maybe_unused]] auto pass : state) {
        legend->Invalidate();
        legend->QueryBounds(page, frame, taken);
    }
    state.SetItemsProcessed(state.iterations() * state.range());
}

void LegendLayout(benchmark::State& state) {
    BuildLegend(state, /*fits_frame=*/false);
}

void LegendFitting(benchmark::State& state) {
    BuildLegend(state, /*fits_frame=*/true);
}

BENCHMARK(LegendLayout)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK(LegendFitting)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oxar::test

/// Adding, saving and loading many layers.
#include <benchmark/benchmark.h>

#include "support/map_fixture.h"

namespace oxar::test {
namespace {

/// Feature layers, each over a class of its own, side by side so that every one of them widens the map.
class ManyLayers {
public:
    explicit ManyLayers(int64_t count) {
        for (int64_t index = 0; index < count; ++index) {
            const double left = 1000.0 * static_cast<double>(index);
            layers_.push_back(MakeBoxLayer(workspace_, "layer" + std::to_string(index), {left, 0, left + 1000, 1000}));
        }
    }

    ComPtr<IMap> AddOneByOne() const {
        auto map = Create<IMap>(CLSID_Map);
        for (ILayer* layer : layers_) map->AddLayer(layer);
        return map;
    }

private:
    ScratchWorkspace workspace_;
    std::vector<ComPtr<ILayer>> layers_;
};

void MapAddLayers(benchmark::State& state) {
    const ManyLayers layers(state.range());
    for ([[maybe_unused]] auto pass : state) layers.AddOneByOne();
}

void MapSave(benchmark::State& state) {
    const ManyLayers layers(state.range());
    const auto map = layers.AddOneByOne();
    for ([[maybe_unused]] auto pass : state) SaveBytes(map);
}

void MapLoad(benchmark::State& state) {
    const ManyLayers layers(state.range());
    const std::string bytes = SaveBytes(layers.AddOneByOne());
    for ([[maybe_unused]] auto pass : state) {
        const auto map = Create<IMap>(CLSID_Map);
        if (FAILED(LoadBytes(map, bytes)) || Get(map, &IMap::GetLayerCount) != state.range())
            state.SkipWithError("the map did not load");
    }
}

void TenToAThousand(benchmark::internal::Benchmark* run) {
    run->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(MapAddLayers)->Apply(TenToAThousand);
BENCHMARK(MapSave)->Apply(TenToAThousand);
BENCHMARK(MapLoad)->Apply(TenToAThousand);

}  // namespace
}  // namespace oxar::test

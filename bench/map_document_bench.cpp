/// Adding, saving and loading many layers.
#include <benchmark/benchmark.h>

#include "support/map_fixture.h"

namespace oxar::test {
namespace {

/// Feature layers over a few classes that lie side by side. Creating a class for each would take far longer than
/// what is measured.
class ManyLayers {
public:
    // The first 25 layers get a box class of their own and the later ones share those in turn:
    // layer 27 uses the class of layer 2, and with 1,000 layers each class serves 40.
    explicit ManyLayers(int64_t count) {
        constexpr int64_t kClasses = 25;
        for (int64_t index = 0; index < count; ++index) {
            const std::string name = "layer" + std::to_string(index);
            const double left = 1000.0 * static_cast<double>(index);
            if (index < kClasses) {
                layers_.push_back(MakeBoxLayer(workspace_, name, {left, 0, left + 1000, 1000}));
            } else {
                // The index is at least 25 here, so the layer it borrows from is already in the
                // list.
                const auto model = layers_[index % kClasses].As<IFeatureLayer>();
                layers_.push_back(MakeFeatureLayer(name, Get(model, &IFeatureLayer::GetFeatureClass)));
            }
        }
    }

    ComPtr<IMap> AddOneByOne() const {
        auto map = Create<IMap>(CLSID_Map);
        for (ILayer* layer : layers_) map->AddLayer(layer);
        return map;
    }

private:
    // Declared before the layers, and so destroyed after them.
    ScratchWorkspace workspace_;
    std::vector<ComPtr<ILayer>> layers_;
};

void MapAddLayers(benchmark::State& state) {
    const ManyLayers layers(state.range());
    // The map is dropped at once, so its release is timed along with the adding.
    for ([[maybe_unused]] auto pass : state) layers.AddOneByOne();
}

void MapSave(benchmark::State& state) {
    const ManyLayers layers(state.range());
    const auto map = layers.AddOneByOne();
    for ([[maybe_unused]] auto pass : state) SaveBytes(map);
}

void MapLoad(benchmark::State& state) {
    const ManyLayers layers(state.range());
    // The layers, and with them the workspace, stay alive until the loop has ended.
    const std::string bytes = SaveBytes(layers.AddOneByOne());
    for ([[maybe_unused]] auto pass : state) {
        const auto map = Create<IMap>(CLSID_Map);
        // The layers are counted as well, so that a load which reports success but loses some does
        // not pass for a fast one.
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

// What the screen caches save: a full draw of the sample map, against repainting it with clean caches.

#include <benchmark/benchmark.h>

#include <chrono>

#include "oxar/carto/dynamic_map.h"
#include "oxar/suite/display.h"
#include "oxar/suite/dynamic_display.h"
#include "platform/os/windows.h"
#include "support/data_fixtures.h"
#include "support/map_fixture.h"

namespace oxar::test {
namespace {

/// The labelled countries in a window.
class MapWindow {
public:
    MapWindow() {
        const auto countries = MakeFeatureLayer("countries", OpenCountries());
        countries.As<ILabelledLayer>()->SetShowLabels(VARIANT_TRUE);
        view_.As<IMap>()->AddLayer(countries);
        view_->ActivateView(ToOleHandle(window_.get()));
        view_->SetExtent(Get(view_, &IActiveView::GetFullExtent));
        Paint();
    }
    ~MapWindow() { view_->DeactivateView(); }

    void Invalidate() { view_->RefreshAll(); }
    IActiveView* View() const { return view_; }

    /// Answers the seconds it took.
    double Paint() {
        const auto start = std::chrono::steady_clock::now();
        const HDC dc = GetDC(window_.get());
        view_->Draw(ToOleHandle(dc), nullptr);
        ReleaseDC(window_.get(), dc);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    UniqueWindow window_{
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 1280, 720, nullptr, nullptr, nullptr, nullptr)};
    ComPtr<IActiveView> view_ = Create<IActiveView>(CLSID_Map);
};

void FullDraw(benchmark::State& state) {
    MapWindow window;
    for ([[maybe_unused]] auto round : state) {
        window.Invalidate();
        window.Paint();
    }
}
BENCHMARK(FullDraw)->Unit(benchmark::kMillisecond);

/// Should stay under 5 percent of a full draw.
void CleanCacheRedraw(benchmark::State& state) {
    MapWindow window;
    window.Invalidate();
    const double full_draw = window.Paint();
    double redraws = 0;
    for ([[maybe_unused]] auto round : state) redraws += window.Paint();
    state.counters["percent_of_full_draw"] =
        benchmark::Counter(100 * redraws / full_draw, benchmark::Counter::kAvgIterations);
}
BENCHMARK(CleanCacheRedraw)->Unit(benchmark::kMillisecond);

/// In dynamic mode each frame draws the map anew, so it costs about a full draw.
void DynamicFrame(benchmark::State& state) {
    MapWindow window;
    const auto dynamic = As<IDynamicMap>(window.View());
    dynamic->SetDynamicMode(VARIANT_TRUE);
    const auto frames =
        Get(As<IDynamicMapAdmin>(window.View()), &IDynamicMapAdmin::GetDynamicDisplay).As<IDynamicFrames>();
    for ([[maybe_unused]] auto round : state) frames->DrawFrame();
    dynamic->SetDynamicMode(VARIANT_FALSE);
}
BENCHMARK(DynamicFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oxar::test

/// Encoding one tile of a real map.
#include <benchmark/benchmark.h>

#include "oxar/suite/image_codec.h"
#include "platform/vitra/kx_bitmap.h"
#include "support/data_fixtures.h"
#include "support/map_fixture.h"

namespace oxar::test {
namespace {

// Draws the map into the bitmap once, before the timed loop, so that only Encode is measured. Each
// format gets the same picture, which makes the times and the byte counts comparable.
void EncodeTile(benchmark::State& state, ImageFormat format, bool exact_palette = false) {
    constexpr RECT kTile{0, 0, 256, 256};
    KxBitmap bitmap;
    bitmap.Create(kTile.right, kTile.bottom, 32);
    const auto map = Create<IMap>(CLSID_Map);
    map->AddLayer(MakeFeatureLayer("countries", OpenCountries()));
    // The extent is 25 by 25 degrees, square like the tile, so the two have the same proportions.
    map.As<IActiveView>()->Output(ToOleHandle(bitmap.CreateDCW()), 96, &kTile, MakeEnvelope({-5, 35, 20, 60}), nullptr);

    const auto codec = Create<IImageCodec>(CLSID_ImageCodec);
    const ImagePixels image{bitmap.GetPixels().data(), kTile.right, kTile.bottom, kTile.right,
                            PixelAlpha::Premultiplied};
    const ImageEncoding encoding{.format = format, .exact_palette = exact_palette};
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    for ([[maybe_unused]] const auto step : state) codec->Encode(&image, &encoding, &bytes, &size);
    // A plain counter, neither a rate nor an average: the size that the last pass left behind.
    state.counters["bytes"] = size;
}

BENCHMARK_CAPTURE(EncodeTile, png8, ImageFormat::Png8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodeTile, png24, ImageFormat::Png24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodeTile, png32, ImageFormat::Png32)->Unit(benchmark::kMicrosecond);
// The trailing true sets exact_palette; the captures without it take the default, false.
BENCHMARK_CAPTURE(EncodeTile, png32_exact_palette, ImageFormat::Png32, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodeTile, jpeg, ImageFormat::Jpeg)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oxar::test

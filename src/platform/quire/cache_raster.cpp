/*
 * Serves a tile cache as a raster by sampling: the centre of each requested pixel is turned into a
 * tile and a pixel within it. One level is chosen for the whole request, and the area is walked
 * row by row from the top, so that only one row of tiles has to stay decoded. Points outside the
 * current extent and tiles that are missing or of an unexpected size give 0. A tile that is there
 * but cannot be read does not stop the walk; the call fails after the buffer has been filled.
 */
#include "platform/quire/cache_raster.h"

#include <cmath>
#include <map>

#include "oxar/com/interface_list.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/quire/tile_image.h"
#include "platform/quire/tile_store.h"

namespace oxar {
namespace {

/// Looks up the pixels of one level, row after row, keeping one row of tiles decoded.
class LevelPixels {
public:
    LevelPixels(const TileStore& store, int32_t level, const TileGrid& grid)
        : store_(store), level_(level), grid_(grid) {}

    uint32_t At(WKSPoint point) {
        const double x = (point.X - grid_.origin.X) / grid_.resolution;
        const double y = (grid_.origin.Y - point.Y) / grid_.resolution;
        // Left of or above the origin there are no tiles, and a negative remainder could not be
        // cast to an index below.
        if (x < 0 || y < 0) return 0;
        const TileRange place = grid_.RangeOfCorners({point.X, point.Y, point.X, point.Y});
        const TileImage& tile = TileAt(place.first_row, place.first_column);
        if (tile.width != grid_.tile_width || tile.height != grid_.tile_height) return 0;
        // The remainders are the place within the tile, with y counted downwards. With tiles of
        // 256 pixels, x = 600.4 and y = 10.9 give column 88 and row 10, hence index 10 * 256 + 88
        // = 2648.
        return tile.pixels[static_cast<size_t>(std::fmod(y, tile.height)) * tile.width +
                           static_cast<size_t>(std::fmod(x, tile.width))];
    }

    /// The failure of a tile that is there but cannot be read.
    HRESULT Result() const { return result_; }

private:
    // The reference returned holds only until a tile of another row is asked for, as that clears
    // the map.
    const TileImage& TileAt(int32_t row, int32_t column) {
        if (std::exchange(row_, row) != row) tiles_.clear();
        // The entry is made before the read and stays when the read fails, so a missing tile is
        // tried once for a run of pixels in its row and not for each pixel.
        const auto [entry, is_new] = tiles_.try_emplace(column);
        if (is_new) {
            HRESULT read = bytes_ ? store_.Read({level_, row, column}, bytes_) : E_FAIL;
            if (SUCCEEDED(read)) read = entry->second.Decode(bytes_);
            // E_PENDING is left out, as a missing tile is no failure.
            if (FAILED(read) && read != E_PENDING) result_ = read;
        }
        return entry->second;
    }

    const TileStore& store_;
    int32_t level_;
    TileGrid grid_;
    ComPtr<IMemoryBlobStream> bytes_ = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    int32_t row_ = -1;
    std::map<int32_t, TileImage> tiles_;
    HRESULT result_ = S_OK;
};

class CacheRaster final : public CountedObject<IRaster, IRasterProperties> {
public:
    CacheRaster(const String& folder, TileLayout layout, const WKSEnvelope& extent, ISpatialReference* reference)
        : layout_(std::move(layout)), store_(folder, layout_), whole_(extent), extent_(extent), reference_(reference) {}

    HRESULT ReadPixels(IEnvelope* area, int32_t width, int32_t height, uint32_t* pixels) override {
        const WKSEnvelope box = BoundsOf(area);
        if (!pixels) return E_POINTER;
        if (width < 1 || height < 1 || box.IsEmpty()) return E_INVALIDARG;
        // The resolution asked for is taken from the width alone: 1000 map units over 500 pixels
        // look for the level nearest to 2.
        const int32_t level = layout_.NearestLevel(&TileLayout::Level::resolution, box.Width() / width);
        LevelPixels source(store_, level, layout_.Grid(level));
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                // Half a pixel is added to sample at centres: for a box from 0 to 100 and 10
                // columns, column 0 looks at 5.
                const WKSPoint centre{box.XMin + (column + 0.5) * box.Width() / width,
                                      box.YMax - (row + 0.5) * box.Height() / height};
                *pixels++ = extent_.Contains(centre) ? source.At(centre) : 0;
            }
        }
        return source.Result();
    }

    HRESULT GetExtent(IEnvelope** extent) override { return MakeEnvelope(extent_, reference_).CopyTo(extent); }
    HRESULT SetExtent(IEnvelope* extent) override {
        // Starts from the full extent each time, so a later call can widen what an earlier one
        // narrowed, and null restores the whole.
        extent_ = whole_;
        if (extent) extent_.Intersect(BoundsOf(extent));
        return S_OK;
    }
    HRESULT GetSpatialReference(ISpatialReference** reference) override { return reference_.CopyTo(reference); }

private:
    // Must stay declared before the store, which is built from this member; the constructor's
    // parameter has been moved from by then.
    TileLayout layout_;
    TileStore store_;
    WKSEnvelope whole_;
    WKSEnvelope extent_;
    ComPtr<ISpatialReference> reference_;
};

}  // namespace

ComPtr<IRaster> MakeCacheRaster(const String& layer_folder, const TileLayout& layout, const WKSEnvelope& extent,
                                ISpatialReference* reference) {
    return Make<CacheRaster>(layer_folder, layout, extent, reference);
}

}  // namespace oxar

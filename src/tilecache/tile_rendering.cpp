// Drawing tiles, one alone or a render block at a time, and storing them.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "oxar/carto/active_view.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_cache.h"
#include "oxar/com/errors.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/frame_shape_scope.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/symbol_helpers.h"
#include "oxar/suite/transformation.h"
#include "platform/os/modules.h"
#include "platform/os/windows.h"
#include "tilecache/byte_sinks.h"
#include "tilecache/map_cooker.h"
#include "tilecache/tile_pixels.h"

namespace oxar::carto {
namespace {

constexpr int32_t kColorDepth = 32;
constexpr int32_t kMaskDepth = 1;
constexpr CacheId kFirstCache = 0;

/// The suite's drawing tells the device context the bounds of all that it draws. On Windows a layer may draw past GDI
/// (straight into the bitmap's bits, or through another graphics library), which GDI's gathered bounds do not see, so
/// there every tile of a block is read.
#ifdef _WIN32
constexpr bool kDrawingTellsItsBounds = false;
#else
constexpr bool kDrawingTellsItsBounds = true;
#endif

/// A tile comes out the same whichever block, or none, it is drawn in, so tiles and blocks are drawn seamless.
HRESULT EnsureSize(KxBitmap& bitmap, SIZE size, int32_t depth, KxBitmap::Edges edges = KxBitmap::Edges::Plain) {
    // A bitmap that already has the size is kept with its old pixels, so whoever needs a clean one
    // must fill it. Depth and edges are not compared, so one bitmap has to be asked for with the
    // same pair each time.
    if ((bitmap.GetWidth() == size.cx && bitmap.GetHeight() == size.cy) ||
        bitmap.Create(size.cx, size.cy, depth, edges))
        return S_OK;
    return ReportError(E_FAIL, String::Format(u"cannot make a bitmap of %d x %d pixels", size.cx, size.cy));
}

void Fill(KxBitmap& bitmap, OLE_COLOR color) {
    const auto pixels = bitmap.GetPixels();
    const auto first_row = pixels.first(bitmap.GetWidth());
    std::fill(first_row.begin(), first_row.end(), BackgroundPixel(color));
    for (size_t at = bitmap.GetRowLength(); at < pixels.size(); at += bitmap.GetRowLength())
        std::copy(first_row.begin(), first_row.end(), &pixels[at]);
}

/// A layer may throw its result code.
template <class Drawing>
HRESULT GuardedDrawing(Drawing drawing) {
    // A throw ends here as a result code, so what the callers do after drawing, such as putting
    // the map's extent back, still happens. Anything thrown but an HRESULT becomes E_FAIL.
    try {
        return drawing();
    } catch (const HRESULT code) {
        ResetFloatingPoint();
        return code;
    } catch (...) {
        ResetFloatingPoint();
        return E_FAIL;
    }
}

HRESULT DrawLayer(ILayer* layer, IDisplay* display, OLE_HANDLE dc, IEnvelope* bounds, ITrackCancel* tracker) {
    const auto transformation = Get(display, &IDisplay::GetTransformation);
    if (!transformation) return E_FAIL;
    OXAR_RETURN_IF_FAILED(transformation->SetVisibleBounds(bounds));
    OXAR_RETURN_IF_FAILED(display->StartDrawing(dc, kFirstCache));
    // Set up only once StartDrawing has succeeded, so a start that failed is not finished, while a
    // layer that throws still has its drawing ended.
    const ScopeExit finish([&] { display->FinishDrawing(); });
    return layer->Draw(LayerPhase::Geography, display, tracker);
}

/// Tiles are north up, however the map's view is turned.
HRESULT DrawMap(IActiveView* view, OLE_HANDLE dc, int32_t dpi, const RECT& frame, IEnvelope* bounds, IGeometry* whole,
                ITrackCancel* tracker) {
    const auto transformation = Get(Get(view, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation);
    const double rotation = Get(transformation, &IDisplayTransformation::GetRotation);
    if (rotation != 0) transformation->SetRotation(0);
    const ScopeExit turn_back([&] {
        if (rotation != 0) transformation->SetRotation(rotation);
    });
    view->SetExtent(bounds);
    // While a picture is drawn in pieces, its frame shape gives the whole picture, over which the labels are placed.
    const FrameShapeScope whole_frame(transformation, whole);
    // The output clears the tracker, and would lose a stop that came before it.
    return IsCancelled(tracker) ? E_ABORT : view->Output(dc, dpi, &frame, bounds, tracker);
}

// The caller has to free the array. The pixels are taken as one run, so they must come without
// gaps between rows.
HRESULT CopyToArray(std::span<const uint32_t> pixels, SAFEARRAY** array) {
    *array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(pixels.size_bytes()));
    if (!*array) return E_OUTOFMEMORY;
    std::memcpy((*array)->pvData, pixels.data(), pixels.size_bytes());
    return S_OK;
}

}  // namespace

void MapCooker::SetCacheDrawing(IMap* map, bool on) {
    if (const auto cached = As<ICachedMap>(map)) cached->SetLayerFailureSwitch(ToVariantBool(on));
}

SIZE MapCooker::RenderSize() const {
    const TileSpan block = RenderBlock();
    return {block.columns * layout_.tile_width * Oversampling(), block.rows * layout_.tile_height * Oversampling()};
}

void MapCooker::PrepareMap(IMap* map) {
    if (const auto cached = As<ICachedMap>(map)) cached->SetBandSize({RenderSize().cx, RenderSize().cy});
    SetCacheDrawing(map, true);
}

void MapCooker::ReadBackground(IMap* map) {
    const auto background = Get(As<IMapAdmin2>(map), &IMapAdmin2::GetBackground).As<ISymbolBackground>();
    const auto color = RgbOf(Get(Get(background, &ISymbolBackground::GetFillSymbol), &IFillSymbol::GetColor));
    if (color) SetTileBackground(*color);
}

HRESULT MapCooker::PrepareLayer(IMap* map, ILayer* layer) {
    OXAR_RETURN_IF_FAILED(VerifyConnected());
    // A null layer stands for the whole map. It is accepted while there is no layer cache yet or
    // when the single one there belongs to the whole map; with two or more it is refused with
    // E_FAIL.
    const bool only_whole_map =
        layer_caches_.empty() || (layer_caches_.size() == 1 && !FindLayerCacheName(nullptr).empty());
    if (!layer && !only_whole_map) return E_FAIL;
    OXAR_RETURN_IF_FAILED(SelectLayerCache(layer));
    ReadBackground(map);
    return S_OK;
}

HRESULT MapCooker::PrepareBitmaps(bool render) {
    const SIZE tile{layout_.tile_width, layout_.tile_height};
    OXAR_RETURN_IF_FAILED(EnsureSize(tile_bitmap_, tile, kColorDepth));
    OXAR_RETURN_IF_FAILED(EnsureSize(mask_bitmap_, tile, kMaskDepth));
    for (const TileKind kind : {TileKind::Usual, TileKind::Opaque})
        Writer(kind).SetImageDimensions(tile.cx, tile.cy, 0);
    if (!render) return S_OK;
    const SIZE drawn = RenderSize();
    // Compared before EnsureSize, after which the sizes agree. A new bitmap holds no background
    // yet, even if its block has as many tiles as before, so the flags are dropped and
    // FillRenderBlock fills it whole.
    if (render_bitmap_.GetWidth() != drawn.cx || render_bitmap_.GetHeight() != drawn.cy) background_tiles_.clear();
    OXAR_RETURN_IF_FAILED(EnsureSize(render_bitmap_, drawn, kColorDepth, KxBitmap::Edges::Seamless));
    FillRenderBlock();
    return S_OK;
}

/// Filling is a full pass over a large block, and most tiles of a map are often bare background; those are passed by.
void MapCooker::FillRenderBlock() {
    const TileSpan block = RenderBlock();
    const auto columns = static_cast<size_t>(block.columns);
    const auto rows = static_cast<size_t>(block.rows);
    const uint32_t background = BackgroundPixel(background_);
    // Flags set by WriteTile say which tiles still hold the colour of the last filling. With
    // another colour, or another number of tiles, they say nothing, and every tile is filled.
    const bool recoloured = std::exchange(filled_with_, background) != background;
    if (background_tiles_.size() != columns * rows || recoloured) background_tiles_.assign(columns * rows, false);
    const auto pixels = render_bitmap_.GetPixels();
    const auto width = static_cast<size_t>(render_bitmap_.GetWidth());
    const size_t row_length = render_bitmap_.GetRowLength();
    const size_t tile_width = static_cast<size_t>(layout_.tile_width) * Oversampling();
    const size_t tile_height = static_cast<size_t>(layout_.tile_height) * Oversampling();
    // The first row is filled once and copied, which goes faster than filling.
    const auto first_row = pixels.first(width);
    std::fill(first_row.begin(), first_row.end(), background);
    const auto fill_rows = [&](size_t first, size_t end, std::span<const std::pair<size_t, size_t>> spans) {
        // Row 0 is the source of the copies and is left out.
        for (size_t row = std::max<size_t>(first, 1); row < end; ++row) {
            // A span may be empty at the end of the last row, where no pixel follows it.
            for (const auto& [left, right] : spans)
                std::memcpy(pixels.data() + row * row_length + left, first_row.data() + left,
                            (right - left) * sizeof first_row[0]);
        }
    };
    const std::pair<size_t, size_t> whole_row{0, width};
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t row = 0; row < rows; ++row) {
        // Gathers the stretches of this row of tiles that need filling. With four tiles of 256
        // pixels and the second flagged, they are 0 to 256 and 512 to 1024; neighbouring flagged
        // tiles add no stretch between them. A flagged last tile leaves 1024 to 1024, which is
        // empty.
        spans.clear();
        size_t left = 0;
        for (size_t column = 0; column < columns; ++column) {
            if (!background_tiles_[row * columns + column]) continue;
            const size_t start = column * tile_width;
            if (left < start) spans.emplace_back(left, start);
            left = start + tile_width;
        }
        spans.emplace_back(left, width);
        const size_t top = row * tile_height;
        fill_rows(top, top + tile_height, spans);
    }
    // What is drawn next may cover any of them.
    std::fill(background_tiles_.begin(), background_tiles_.end(), false);
}

/// The frame is set up for every operation, so none draws in the frame that another left.
HRESULT MapCooker::SetUpFrame(IDisplay* display, SIZE size, int32_t dpi) {
    if (!display) return E_INVALIDARG;
    if (!tile_display_) return E_FAIL;
    OXAR_RETURN_IF_FAILED(tile_display_->SetTransformation(Get(display, &IDisplay::GetTransformation)));
    const auto transformation = Get(tile_display_, &IDisplay::GetTransformation);
    if (!transformation) return E_FAIL;
    const RECT frame{0, 0, size.cx, size.cy};
    transformation->SetRotation(0);
    transformation->SetDeviceFrame(&frame);
    transformation->SetBounds(MakeEnvelope(TilingExtent(), CacheReference()));
    return transformation->SetResolution(dpi);
}

HRESULT MapCooker::SetUpTileFrame(IDisplay* display) {
    return SetUpFrame(display, {layout_.tile_width, layout_.tile_height}, layout_.dpi);
}

HRESULT MapCooker::SetUpLevelFrame(IDisplay* display) {
    // A drawn block is known by rows and columns but not by level, so it has to be forgotten here.
    // Otherwise a tile of the new level with the same numbers would be cut from the old level's
    // picture.
    drawn_block_ = {};
    // Resolution grows with the pixels, so symbols keep their share of the tile: 96 dpi with an
    // oversampling of 2 is drawn at 192.
    return SetUpFrame(display, RenderSize(), layout_.dpi * Oversampling());
}

/// Leaves a map's extent on `bounds`. A drawing that was stopped reports success, so the
/// tracker is asked afterwards.
HRESULT MapCooker::Draw(const Subject& subject, KxBitmap& bitmap, int32_t level, const WKSEnvelope& bounds, int32_t dpi,
                        RECT* reached) {
    const auto view = As<IActiveView>(subject.map);
    const auto envelope = MakeEnvelope(bounds, CacheReference());
    const auto whole = MakeRectangle(LabelFrame(level), CacheReference());
    const OLE_HANDLE dc = ToOleHandle(bitmap.CreateDCW());
    const ScopeExit release([&] { bitmap.ReleaseDC(); });
    if (!dc || !envelope || (!view && !subject.layer)) return E_FAIL;

    const HDC device = FromOleHandle<HDC>(dc);
    // The gathered bounds are emptied before drawing, so afterwards they tell of this drawing
    // alone. A result of 0 means that gathering could not be turned on.
    const bool gathers =
        reached && kDrawingTellsItsBounds && SetBoundsRect(device, nullptr, DCB_ENABLE | DCB_RESET) != 0;
    const HRESULT drawn = GuardedDrawing([&] {
        // A layer goes before a map. It is drawn through the cooker's own display, whose frame
        // SetUpFrame has prepared, while a map draws through its own.
        if (subject.layer) return DrawLayer(subject.layer, tile_display_, dc, envelope, subject.tracker);
        return DrawMap(view, dc, dpi, {0, 0, bitmap.GetWidth(), bitmap.GetHeight()}, envelope, whole, subject.tracker);
    });
    // Where the reach is not known, the whole bitmap counts as reached, so that ExtractTile reads
    // the tiles instead of taking drawn ones for bare background.
    if (reached && (!gathers || GetBoundsRect(device, reached, 0) == 0))
        *reached = {0, 0, bitmap.GetWidth(), bitmap.GetHeight()};
    // A stop turns success into E_ABORT, which keeps a half-drawn block from being stored; a
    // drawing that failed keeps its own code.
    return SUCCEEDED(drawn) && IsCancelled(subject.tracker) ? E_ABORT : drawn;
}

// Draws the block around the tile unless it is the one in hand. Besides the pixels it leaves
// drawn_block_ and reached_, on which WriteTile and ExtractTile rely.
HRESULT MapCooker::DrawRenderBlock(const Subject& subject, TileAddress tile) {
    const TileRange block = TileRange::BlockAt(tile.row, tile.column, RenderBlock());
    if (drawn_block_.Contains(tile.row, tile.column)) return S_OK;
    // Cleared before the bitmap is refilled: if anything fails from here on, no tile is cut from a
    // block that is not there.
    drawn_block_ = {};
    OXAR_RETURN_IF_FAILED(PrepareBitmaps(true));

    const auto view = subject.layer ? nullptr : As<IActiveView>(subject.map);
    const auto former_extent = Get(view, &IActiveView::GetExtent);
    const HRESULT drawn = Draw(subject, render_bitmap_, tile.level, layout_.Grid(tile.level).BoundsOf(block),
                               layout_.dpi * Oversampling(), &reached_);
    if (former_extent) view->SetExtent(former_extent);
    // S_FALSE leaves no drawn block either, so the next tile draws it again.
    if (drawn == S_OK) drawn_block_ = block;
    return drawn;
}

// Without antialiasing the view points straight into the block, whose rows may be longer than the
// tile's. With it, the tile is averaged into tile_bitmap_, which the next tile overwrites, so
// write one view out before asking for another.
MapCooker::TileView MapCooker::ExtractTile(int32_t column_in_block, int32_t row_in_block) {
    const size_t block_width = render_bitmap_.GetRowLength();
    // Example without oversampling, for tiles of 256 pixels and rows of 2048: column 2 and row 1
    // give left 512 and top 256, so the corner lies at pixel 256 * 2048 + 512 = 524,800.
    const size_t left = static_cast<size_t>(column_in_block) * layout_.tile_width * Oversampling();
    const size_t top = static_cast<size_t>(row_in_block) * layout_.tile_height * Oversampling();
    const auto corner = render_bitmap_.GetPixels().subspan(top * block_width + left);
    // The view ends with the last pixel of the tile. A full last row would run past the end of the
    // bitmap for a bottom tile that is not in the first column.
    TileView view{corner.first((layout_.tile_height - 1) * block_width + layout_.tile_width), block_width};
    // The block was all background before it was drawn on, so a tile that no drawing reached still is.
    const RECT shown{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + layout_.tile_width),
                     static_cast<LONG>(top + layout_.tile_height)};
    RECT common;
    view.untouched = !layout_.antialiasing && !IntersectRect(&common, &shown, &reached_);
    if (view.untouched) return view;
    if (layout_.antialiasing) {
        AverageTile(corner, block_width, tile_bitmap_.GetPixels(), layout_.tile_width);
        view = {tile_bitmap_.GetPixels(), static_cast<size_t>(layout_.tile_width)};
    }

    const auto shows_background = [&] {
        for (size_t start = 0; start < view.pixels.size(); start += view.row_length) {
            const auto row = view.pixels.subspan(start, layout_.tile_width);
            if (std::find(row.begin(), row.end(), BackgroundPixel(background_)) != row.end()) return true;
        }
        return false;
    };
    // In a mixed cache one pixel of exactly the background colour is enough to keep a tile in the
    // usual kind.
    if (layout_.IsMixed() && !shows_background()) view.kind = TileKind::Opaque;
    return view;
}

// More than a question: a damaged file is deleted here, so that the path can take a new tile.
bool MapCooker::KeepsTileFile(const String& path) {
    if (!CacheUtils::TileFileExists(path)) return false;
    if (CacheUtils::IsWholeTileFile(path)) return true;
    // Should another writer replace it meanwhile, its claim keeps us off.
    DeleteFileW(path.c_str());
    replaces_damage_ = true;
    return false;
}

// Answers S_FALSE when the tile is there already, another cooker has it, or the drawing gave
// nothing to store. For files the claim comes before the drawing, so no drawing is spent on a tile
// that another has taken.
HRESULT MapCooker::WriteTile(const Subject& subject, TileAddress tile, uint32_t& byte_count) {
    const ScopedValue writing(writing_, true);
    byte_count = 0;
    replaces_damage_ = false;
    const TileStore store = CurrentStore();
    // A compact cache has no file for a single tile, so its path stays empty and the claim is
    // never taken.
    const FileSystemPath path = layout_.IsCompact() ? FileSystemPath() : store.TileFile(tile, true);
    TileClaim claim(path);
    if (!layout_.IsCompact()) {
        // A mixed cache may hold a tile under either of two names. The opaque one is looked for
        // before the claim, and again after it, since another cooker may have stored it in
        // between.
        const auto is_opaque = [&] { return layout_.IsMixed() && KeepsTileFile(store.OpaqueTileFile(tile)); };
        if (is_opaque()) return S_FALSE;
        HRESULT taken = claim.Take();
        // S_FALSE means that something stood at the path. If KeepsTileFile finds it whole, the
        // tile is left; if it was damaged and is now deleted, the claim is tried once more.
        if (taken == S_FALSE && !KeepsTileFile(path)) taken = claim.Take();
        if (taken == E_PENDING) left_to_others_ = true;
        if (taken == E_PENDING || taken == S_FALSE || is_opaque()) return S_FALSE;
        OXAR_RETURN_IF_FAILED(taken);
    }
    if (const HRESULT drawn = DrawRenderBlock(subject, tile); drawn != S_OK) return drawn;

    const int32_t column = tile.column - drawn_block_.first_column;
    const int32_t row = tile.row - drawn_block_.first_row;
    const TileView view = ExtractTile(column, row);
    // The claim was taken on the usual path, before the kind was known; an opaque tile is
    // published from it under the opaque name.
    const HRESULT written =
        layout_.IsCompact()
            ? WriteToBundle(view, tile, byte_count)
            : WriteToFile(view, claim, view.kind == TileKind::Opaque ? store.OpaqueTileFile(tile) : path, byte_count);
    // A tile drawn larger was read from its own bitmap, which tells nothing of the block.
    const size_t at = static_cast<size_t>(row) * RenderBlock().columns + static_cast<size_t>(column);
    // The writer learns while writing whether a tile has one colour. If that is the colour of the
    // filling, the tile is still bare and the next FillRenderBlock passes it by, so this test has
    // to follow the writing.
    if (SUCCEEDED(written) && Oversampling() == 1 && at < background_tiles_.size() &&
        Writer(view.kind).LastSolidPixel() == filled_with_)
        background_tiles_[at] = true;
    return written;
}

HRESULT MapCooker::WriteView(const TileView& view, ImageIODataAccess& sink) {
    ImageIO& writer = Writer(view.kind);
    return view.untouched ? writer.WriteSolid(view.pixels, view.row_length, sink)
                          : writer.Write(view.pixels, view.row_length, sink);
}

HRESULT MapCooker::WriteToBundle(const TileView& view, TileAddress tile, uint32_t& byte_count) {
    StreamIODataAccess sink(tile_stream_);
    if (FAILED(WriteView(view, sink))) return E_FAIL;
    sink.GetSize(&byte_count);
    return bundle_.InsertTile(tile.row, tile.column, tile_stream_);
}

HRESULT MapCooker::WriteToFile(const TileView& view, TileClaim& claim, const String& path, uint32_t& byte_count) {
    // The encoding goes into the claim's draft, and the tile gets its name only by Publish, so a
    // failed encoding leaves nothing half-written under that name.
    FileIODataAccess sink(claim.Draft());
    if (FAILED(WriteView(view, sink))) {
        ReportFileError(u"write", path, GetLastError());
        return E_FAIL;
    }
    sink.GetSize(&byte_count);
    return claim.Publish(path);
}

// E_PENDING covers several cases that cook nothing: no cache is open, the tile is there already,
// or another cooker is at it. S_FALSE means that the scheme lacks the level or that the drawing
// answered so.
HRESULT MapCooker::CookTile(IMap* map, ILayer* layer, IDisplay* display, int32_t level, int32_t row, int32_t column,
                            oxarMapCacheUpdateMode mode, ITrackCancel* tracker, SAFEARRAY** pixels) {
    if (pixels) *pixels = nullptr;
    if (path_.empty()) return E_PENDING;
    if (!layout_.HasLevel(level)) return S_FALSE;
    if (!map && !layer) return E_INVALIDARG;
    return Guarded([&] {
        OXAR_RETURN_IF_FAILED(PrepareLayer(map, layer));
        if (!layout_.HasLevel(level)) return S_FALSE;  // the scheme was read afresh
        if (layout_.IsCompact()) return ReportError(E_FAIL, u"single tiles can be cooked only into an exploded cache");
        OXAR_RETURN_IF_FAILED(SetUpTileFrame(display));

        const TileAddress tile{level, std::max(row, 0), std::max(column, 0)};
        const TileStore store = CurrentStore();
        const FileSystemPath found = store.FindTileFile(tile);
        // A damaged tile, like an empty one, counts as missing.
        const bool replaces =
            mode == oxarMapCacheRebuildTiles || (!found.empty() && !CacheUtils::IsWholeTileFile(found));
        if (!replaces && !found.empty()) {
            if (pixels) GetTile(layer, tile.level, tile.row, tile.column, pixels);
            return E_PENDING;
        }

        // A killed cooker leaves its lock file beside a tile or a draft; a lock file alone is a mark to keep off.
        const FileSystemPath path = store.TileFile(tile, true);
        const String lock_path = path + u".lock";
        TileClaim claim(path);
        const bool has_company = FileStat(path).Exists() || FileStat(claim.Draft().GetPath()).Exists();
        if (has_company ? CacheLock::IsHeld(lock_path) : FileStat(lock_path).Exists()) return E_PENDING;
        // Deleted only past the lock test, so a tile that another cooker is working on is not
        // removed.
        if (replaces) DeleteFileW(found.c_str());

        // S_FALSE is turned into E_PENDING, because from this method S_FALSE would say that the
        // level is missing.
        if (const HRESULT taken = claim.Take(); taken != S_OK) return taken == S_FALSE ? E_PENDING : taken;
        // Lives until the lambda returns, so the lock is held through drawing, storing and
        // copying.
        CacheLock lock;
        OXAR_RETURN_IF_FAILED(lock.Acquire(lock_path));
        return CookClaimedTile(map ? Subject{map} : Subject{nullptr, layer, tracker}, tile, claim, pixels);
    });
}

HRESULT MapCooker::CookClaimedTile(const Subject& subject, TileAddress tile, TileClaim& claim, SAFEARRAY** pixels) {
    OXAR_RETURN_IF_FAILED(PrepareBitmaps(false));
    OXAR_RETURN_IF_FAILED(
        EnsureSize(lone_bitmap_, {layout_.tile_width, layout_.tile_height}, kColorDepth, KxBitmap::Edges::Seamless));
    // EnsureSize may have kept the bitmap with the last tile's pixels.
    Fill(lone_bitmap_, background_);
    const WKSEnvelope bounds = layout_.Grid(tile.level).BoundsOf({tile.column, tile.row, tile.column, tile.row});
    HRESULT result = Draw(subject, lone_bitmap_, tile.level, bounds, layout_.dpi);
    // A drawing that answers S_FALSE stores nothing, but its pixels are still handed out.
    if (SUCCEEDED(result)) {
        const auto drawn = lone_bitmap_.GetPixels();
        const auto tile_pixels = tile_bitmap_.GetPixels();
        const auto width = static_cast<size_t>(layout_.tile_width);
        const size_t drawn_width = lone_bitmap_.GetRowLength();
        // Rows are copied one at a time because those of lone_bitmap_ may be longer than the tile,
        // while tile_bitmap_ must hold the tile without gaps for CopyToArray.
        for (size_t row = 0; row < static_cast<size_t>(layout_.tile_height); ++row)
            std::copy_n(&drawn[row * drawn_width], width, &tile_pixels[row * width]);
    }
    if (uint32_t byte_count = 0; result == S_OK)
        result = WriteToFile({tile_bitmap_.GetPixels(), static_cast<size_t>(layout_.tile_width)}, claim,
                             CurrentStore().TileFile(tile), byte_count);
    OXAR_RETURN_IF_FAILED(result);
    // Comes after the storing, so a tile that could not be written gives no pixels.
    if (pixels) OXAR_RETURN_IF_FAILED(CopyToArray(tile_bitmap_.GetPixels(), pixels));
    return result;
}

}  // namespace oxar::carto

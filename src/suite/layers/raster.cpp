/*
 * Reads map areas of a raster file as 32-bit pixels through GDAL. EnsureOpen opens the stored
 * dataset on first need and lays a virtual four-band byte view over it, from which the extent is
 * also taken. ReadPixels warps that view into an in-memory dataset of the requested size and box,
 * then clears what lies outside the limit. The open file is shared state: a new path or a load
 * drops it, and the methods that use its reference or extent call EnsureOpen first.
 */
#include "suite/layers/raster.h"

#include <cpl_string.h>
#include <gdal.h>
#include <gdal_utils.h>

#include <array>

#include "oxar/com/errors.h"
#include "oxar/com/scope.h"
#include "oxar/suite/geometry_helpers.h"
#include "suite/geodatabase/gdal_support.h"
#include "suite/geodatabase/source.h"
#include "suite/geometry/reference_access.h"

namespace oxar::suite {
namespace {

struct DatasetCloser {
    void operator()(void* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

/// The command line of one of GDAL's utilities.
class Arguments {
public:
    template <class... Values>
    void Add(const Values&... values) {
        (AddOne(values), ...);
    }
    char** List() { return list_.List(); }

private:
    void AddOne(const std::string& text) { list_.AddString(text.c_str()); }
    // Integers come here too. Seventeen digits bring a double back from text unchanged, so extents
    // lose nothing on the way through the command line.
    void AddOne(double number) { list_.AddString(CPLSPrintf("%.17g", number)); }

    CPLStringList list_;
};

const char* NameOf(Resampling method) {
    return method == Resampling::Cubic ? "cubic" : method == Resampling::Bilinear ? "bilinear" : "near";
}

void ChooseColorBands(GDALDatasetH file, Arguments& arguments) {
    // A palette turns band 1 into four bands by itself, so neither the mask nor any stretching is
    // added.
    if (GDALGetRasterColorTable(GDALGetRasterBand(file, 1))) return arguments.Add("-b", 1, "-expand", "rgba");
    constexpr int kColors = 3;
    for (int color = 1; color <= kColors; ++color) {
        // A file with one or two bands repeats band 1 three times, which gives grey.
        const int number = GDALGetRasterCount(file) >= kColors ? color : 1;
        arguments.Add("-b", number);
        GDALRasterBandH band = GDALGetRasterBand(file, number);
        std::array<double, 2> range = {0, 255};
        if (GDALGetRasterDataType(band) == GDT_Byte) continue;
        // TRUE permits an approximate range from overviews or a sample, which spares reading all
        // of a large file.
        GDALComputeRasterMinMax(band, TRUE, range.data());
        // The output band number picks the scale, so a grey band used three times gets three equal
        // ones. A band that holds just the value 7 gets the range 7 to 7.000000001, which avoids a
        // width of zero.
        arguments.Add("-scale_" + std::to_string(color), range[0], std::max(range[1], range[0] + 1e-9), 0, 255);
    }
    // The mask of the first band becomes the fourth band, alpha.
    arguments.Add("-b", "mask");
}

/// A view of any raster as red, green, blue and alpha bytes. A picture without a place lies at the origin.
Dataset ColorViewOf(GDALDatasetH file) {
    Arguments arguments;
    // Missing data is already in the mask. A nodata value kept on the bands would be compared with
    // the stretched bytes, where it no longer means the same.
    arguments.Add("-of", "VRT", "-ot", "Byte", "-a_nodata", "none", "-colorinterp", "red,green,blue,alpha");
    ChooseColorBands(file, arguments);
    if (std::array<double, 6> place{}; GDALGetGeoTransform(file, place.data()) != CE_None) {
        // A picture of 400 by 300 pixels gets the upper left corner (0, 300) and the lower right
        // (400, 0): one unit to a pixel, with the first row on top.
        arguments.Add("-a_ullr", 0, GDALGetRasterYSize(file), GDALGetRasterXSize(file), 0);
    }
    GDALTranslateOptions* options = GDALTranslateOptionsNew(arguments.List(), nullptr);
    const ScopeExit free_options([&] { GDALTranslateOptionsFree(options); });
    return Dataset(options ? GDALTranslate("", file, options, nullptr) : nullptr);
}

// All four corners are united because a geotransform may rotate the raster or let its rows run
// upwards, so two corners need not be the lowest and highest.
WKSEnvelope ExtentOf(GDALDatasetH dataset) {
    std::array<double, 6> place{};
    GDALGetGeoTransform(dataset, place.data());
    WKSEnvelope extent = WKSEnvelope::Empty();
    for (const int column : {0, GDALGetRasterXSize(dataset)}) {
        for (const int row : {0, GDALGetRasterYSize(dataset)}) {
            WKSPoint corner;
            GDALApplyGeoTransform(place.data(), column, row, &corner.X, &corner.Y);
            extent.Union(corner);
        }
    }
    return extent;
}

/// Makes the pixels transparent whose centres lie outside `kept`.
void KeepInside(const WKSEnvelope& kept, const WKSEnvelope& box, int32_t width, int32_t height, uint32_t* pixels) {
    for (int32_t row = 0; row < height; ++row) {
        // Rows run down from the top: with YMax 100, a height of 100 and 10 rows, row 0 has its
        // centre at 95.
        const double y = box.YMax - (row + 0.5) * box.Height() / height;
        for (int32_t column = 0; column < width; ++column, ++pixels) {
            if (!kept.Contains(WKSPoint{box.XMin + (column + 0.5) * box.Width() / width, y})) *pixels = 0;
        }
    }
}

}  // namespace

struct Raster::File {
    Dataset stored;
    Dataset colors;  ///< Refers to `stored`, so it is closed first.
    ComPtr<ISpatialReference> reference;
    WKSEnvelope extent;
};

Raster::Raster(IUnknown* outer) : PlainObject(outer) {}
// Defined here, where File is complete, as the unique_ptr must be able to delete it.
Raster::~Raster() = default;

// Opens at once, so that a bad path is reported to the caller. The path stays set after a failure,
// and the next method that needs the file tries again.
HRESULT Raster::Open(std::u16string_view path) {
    // Held as a name of data holds it, so that it does not depend on the working folder.
    path_ = ToUtf16(data::Source(ToUtf8(path)).path);
    file_.reset();
    return EnsureOpen();
}

HRESULT Raster::Save(IStream* stream, BOOL clear_dirty) {
    // The path takes its document form just for this call; opening the file relies on the full
    // one.
    const ScopedValue stored(path_, ToUtf16(data::PathInDocument(ToUtf8(path_), KxStreamGetDocumentFolder(stream))));
    return PlainObject::Save(stream, clear_dirty);
}

HRESULT Raster::Load(IStream* stream) {
    OXAR_RETURN_IF_FAILED(PlainObject::Load(stream));
    path_ = ToUtf16(data::PathFromDocument(ToUtf8(path_), KxStreamGetDocumentFolder(stream)));
    return S_OK;
}

// Drops the file of the former path without opening the new one, so a missing raster does not make
// this step fail.
HRESULT Raster::Loaded() {
    file_.reset();
    return S_OK;
}

HRESULT Raster::EnsureOpen() {
    if (file_) return S_OK;
    StartGdal();
    const GdalMessages messages;
    const std::string path = ToUtf8(path_);
    // Filled as a local and moved to file_ at the very end, so a failure on the way leaves file_
    // null and not half set.
    auto file = std::make_unique<File>();
    file->stored.reset(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr, nullptr));
    // A dataset without bands, such as a container that just lists others, gets no view and counts
    // as a failure below.
    if (file->stored && GDALGetRasterCount(file->stored.get()) > 0) file->colors = ColorViewOf(file->stored.get());
    if (!file->colors) return ReportError(E_FAIL, messages.Explain("cannot open the raster " + path));

    const std::string_view system = GDALGetProjectionRef(file->stored.get());
    if (!system.empty()) file->reference = ReferenceFromText(system);
    // Reached when the file names no system and also when its text gives no reference.
    if (!file->reference) file->reference = Create<ISpatialReference>(CLSID_UnknownSystem);
    // Taken from the view, since the stored dataset of a picture without a place has no
    // geotransform of its own.
    file->extent = ExtentOf(file->colors.get());
    file_ = std::move(file);
    return S_OK;
}

HRESULT Raster::GetSpatialReference(ISpatialReference** reference) {
    OXAR_CLEAR_OUT(reference);
    OXAR_RETURN_IF_FAILED(EnsureOpen());
    return file_->reference.CopyTo(reference);
}

HRESULT Raster::GetExtent(IEnvelope** extent) {
    OXAR_CLEAR_OUT(extent);
    OXAR_RETURN_IF_FAILED(EnsureOpen());
    WKSEnvelope bounds = file_->extent;
    // An empty limit means no limit. A file from 0 to 100 with a limit from 50 to 150 reports 50
    // to 100.
    if (!limit_.IsEmpty()) bounds.Intersect(limit_);
    return MakeEnvelope(bounds, file_->reference).CopyTo(extent);
}

HRESULT Raster::SetExtent(IEnvelope* extent) {
    OXAR_RETURN_IF_FAILED(EnsureOpen());
    // The file's reference must be known before projecting, hence the open above. A clone is
    // projected so that the caller's envelope stays as it is.
    const auto own = CloneOf(extent);
    if (own) own->Project(file_->reference);
    return Store(limit_, BoundsOf(own));
}

// Fills `pixels`, which must have room for width * height values, row by row from the top. The
// area's own reference decides the system of the result.
HRESULT Raster::ReadPixels(IEnvelope* area, int32_t width, int32_t height, uint32_t* pixels) {
    if (!area || !pixels) return E_POINTER;
    const WKSEnvelope box = BoundsOf(area);
    if (width <= 0 || height <= 0 || box.IsEmpty()) return E_INVALIDARG;
    OXAR_RETURN_IF_FAILED(EnsureOpen());

    const auto target = Get(area, &IGeometry::GetSpatialReference);
    Arguments arguments;
    // Size and extent are both fixed, so the warped dataset matches the buffer pixel for pixel and
    // the read below does no resampling.
    arguments.Add("-of", "MEM", "-r", NameOf(resampling_), "-ts", width, height);
    arguments.Add("-te", box.XMin, box.YMin, box.XMax, box.YMax);
    // With either system unknown no target is given, and the numbers of the area are taken as
    // coordinates of the file.
    if (const std::string system = WktOf(target); !system.empty() && !WktOf(file_->reference).empty()) {
        arguments.Add("-t_srs", system);
    }

    const GdalMessages messages;
    // PROJ takes some points beyond the edge of the world back to places on it, whose pixels would then be drawn
    // outside the world; a point that does not come back to itself is left out.
    const std::string former_check = CPLGetThreadLocalConfigOption("CHECK_WITH_INVERT_PROJ", "");
    CPLSetThreadLocalConfigOption("CHECK_WITH_INVERT_PROJ", "YES");
    const ScopeExit restore_check([&] {
        // Null unsets the option, which is how it was if no former value was found. The setting
        // belongs to the thread and would otherwise affect later transformations on it.
        CPLSetThreadLocalConfigOption("CHECK_WITH_INVERT_PROJ", former_check.empty() ? nullptr : former_check.c_str());
    });
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(arguments.List(), nullptr);
    const ScopeExit free_options([&] { GDALWarpAppOptionsFree(options); });
    GDALDatasetH source = file_->colors.get();
    const Dataset warped(options ? GDALWarp("", nullptr, 1, &source, options, nullptr) : nullptr);

    // The bands in the order of a pixel's bytes, lowest first.
    std::array<int, 4> bands = {3, 2, 1, 4};
    // As a GSpacing it makes the line spacing a 64-bit product. The band spacing of 1 puts the
    // four bytes of a pixel side by side.
    constexpr GSpacing kPixelSize = sizeof(uint32_t);
    if (!warped ||
        GDALDatasetRasterIOEx(warped.get(), GF_Read, 0, 0, width, height, pixels, width, height, GDT_Byte, bands.size(),
                              bands.data(), kPixelSize, kPixelSize * width, 1, nullptr) != CE_None) {
        return ReportError(E_FAIL, messages.Explain("cannot read the raster " + ToUtf8(path_)));
    }

    if (const auto limit = limit_.IsEmpty() ? nullptr : MakeEnvelope(limit_, file_->reference)) {
        // The limit is in the file's reference but the pixels are in the area's, so its bounds are
        // compared there.
        limit->Project(target);
        KeepInside(BoundsOf(limit), box, width, height, pixels);
    }
    return S_OK;
}

}  // namespace oxar::suite

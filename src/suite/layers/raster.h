/// A raster file, read through GDAL.
#pragma once

#include <memory>

#include "oxar/suite/raster.h"
#include "oxar/suite/spatial_reference.h"
#include "suite/layers/plain_object.h"

namespace oxar::suite {

/// It is saved as its path, and opens the file when it is first needed. Three or more bands are red, green and
/// blue; a single band is grey or has a palette; values that are not bytes are stretched over their range.
class Raster final : public PlainObject<Raster, IRaster, IRasterProperties, IRasterResampling, IRasterFile> {
public:
    OXAR_CLASS(Raster, CLSID_Raster);
    explicit Raster(IUnknown* outer = nullptr);
    ~Raster() override;

    HRESULT Open(std::u16string_view path);

    /// A file in the document's folder or below is saved by its path from there, as the names of data are.
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT Load(IStream* stream) override;

    HRESULT ReadPixels(IEnvelope* area, int32_t width, int32_t height, uint32_t* pixels) override;
    HRESULT GetExtent(IEnvelope** extent) override;
    HRESULT SetExtent(IEnvelope* extent) override;
    HRESULT GetSpatialReference(ISpatialReference** reference) override;
    HRESULT GetResampling(Resampling* method) override { return CopyOut(resampling_, method); }
    HRESULT SetResampling(Resampling method) override { return Store(resampling_, method); }
    HRESULT GetPath(BSTR* path) override { return CopyOut(path_, path); }

    void Describe(auto& fields) { fields(path_, limit_, resampling_); }

private:
    struct File;

    HRESULT Loaded() override;
    HRESULT EnsureOpen();

    std::u16string path_;
    WKSEnvelope limit_ = WKSEnvelope::Empty();  ///< In the file's own reference.
    Resampling resampling_ = Resampling::Bilinear;
    std::unique_ptr<File> file_;
};

}  // namespace oxar::suite

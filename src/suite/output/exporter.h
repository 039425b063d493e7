/// The exporters.
#pragma once

#include "framework/unknown.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/output.h"
#include "oxar/suite/transformation.h"
#include "suite/display/viewport.h"
#include "suite/output/output_document.h"

namespace oxar::suite {

// Holds the settings and the running document for every format. Bounds and resolution are read
// when the export starts, and later changes wait for the next one. The file name is needed at the
// start but read again on saving, so a change in between decides where the file goes.
class Exporter : public Implements<Unknown, IExporter, Inherited<IOutputFile>, IExportMapExtent, IExportMapRotation,
                                   IBandReduction> {
public:
    Exporter(IUnknown* outer, DocumentFormat format) : Implements(outer), format_(format) {}

    // IExporter
    HRESULT GetFileName(BSTR* path) override { return CopyOut(path_, path); }
    // An empty name is accepted here and refused by StartExporting.
    HRESULT SetFileName(BSTR path) override { return Store(path_, path); }
    // Returns a new envelope each time; changing it does not change the exporter.
    HRESULT GetPixelBounds(IEnvelope** bounds) override;
    HRESULT SetPixelBounds(IEnvelope* bounds) override;
    HRESULT GetResolution(double* dots_per_inch) override { return CopyOut(dots_per_inch_, dots_per_inch); }
    HRESULT SetResolution(double dots_per_inch) override;
    HRESULT StartExporting(OLE_HANDLE* dc) override;
    HRESULT FinishExporting() override;
    // Drops a running export without saving it. The settings stay, so another can be started.
    HRESULT Cleanup() override { return Store(document_, nullptr); }

    // IExportMapExtent and IExportMapRotation
    HRESULT GetMapExtent(IEnvelope** extent) override { return CloneOf(map_extent_).CopyTo(extent); }
    HRESULT SetMapExtent(IEnvelope* extent) override { return Store(map_extent_, CloneOf(extent)); }
    HRESULT GetMapRotation(double* degrees) override { return CopyOut(map_rotation_, degrees); }
    HRESULT SetMapRotation(double degrees) override { return Store(map_rotation_, degrees); }

    // IBandReduction
    HRESULT GetBandReduction(int32_t* factor) override { return CopyOut(band_reduction_, factor); }
    HRESULT SetBandReduction(int32_t factor) override {
        // The factor is at least 1, which is also the default.
        return factor < 1 ? E_INVALIDARG : Store(band_reduction_, factor);
    }

private:
    DocumentFormat format_;
    String path_;
    // Starts out empty, which gives the page a rectangle of zeros until bounds are set.
    WKSEnvelope pixel_bounds_ = WKSEnvelope::Empty();
    double dots_per_inch_ = kScreenDotsPerInch;
    ComPtr<IEnvelope> map_extent_;
    double map_rotation_ = 0;
    int32_t band_reduction_ = 1;
    // Set from a successful StartExporting until FinishExporting or Cleanup.
    std::unique_ptr<OutputDocument> document_;
};

// The exporters differ only in their class ID and in the format they pass on, which decides the
// kind of device and of file.
class PngExporter final : public Exporter {
public:
    OXAR_CLASS(PngExporter, CLSID_PngExporter);
    explicit PngExporter(IUnknown* outer) : Exporter(outer, DocumentFormat::Png) {}
};

class JpegExporter final : public Exporter {
public:
    OXAR_CLASS(JpegExporter, CLSID_JpegExporter);
    explicit JpegExporter(IUnknown* outer) : Exporter(outer, DocumentFormat::Jpeg) {}
};

class PdfExporter final : public Exporter {
public:
    OXAR_CLASS(PdfExporter, CLSID_PdfExporter);
    explicit PdfExporter(IUnknown* outer) : Exporter(outer, DocumentFormat::Pdf) {}
};

class SvgExporter final : public Exporter {
public:
    OXAR_CLASS(SvgExporter, CLSID_SvgExporter);
    explicit SvgExporter(IUnknown* outer) : Exporter(outer, DocumentFormat::Svg) {}
};

}  // namespace oxar::suite

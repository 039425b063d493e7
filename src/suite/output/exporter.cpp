/*
 * Runs an export from its settings to the saved file. StartExporting opens a document and gives
 * out the device context to draw on; FinishExporting closes the page and saves it. A held document
 * marks a running export, so the two calls must alternate, with Cleanup as the way to give up.
 */
#include "suite/output/exporter.h"

#include <cmath>

#include "oxar/com/errors.h"
#include "oxar/suite/geometry_helpers.h"

namespace oxar::suite {
namespace {

/// What Cairo's fixed-point coordinates can reach, with room to spare.
constexpr double kFarthestPixel = 1 << 22;
constexpr double kHighestResolution = 100'000;

// Includes pixels that are only partly covered: 0.2 to 10.1 becomes 0 to 11. An empty box gives a
// rectangle of zeros.
RECT RoundOutward(const WKSEnvelope& box) {
    if (box.IsEmpty()) return {};
    return {static_cast<LONG>(std::floor(box.XMin)), static_cast<LONG>(std::floor(box.YMin)),
            static_cast<LONG>(std::ceil(box.XMax)), static_cast<LONG>(std::ceil(box.YMax))};
}

}  // namespace

HRESULT Exporter::GetPixelBounds(IEnvelope** bounds) {
    return MakeEnvelope(pixel_bounds_).CopyTo(bounds);
}

HRESULT Exporter::SetPixelBounds(IEnvelope* bounds) {
    if (!bounds) return E_INVALIDARG;
    const WKSEnvelope box = BoundsOf(bounds);
    constexpr WKSEnvelope kReach{-kFarthestPixel, -kFarthestPixel, kFarthestPixel, kFarthestPixel};
    // An empty box may be stored. The limit of 4194304 either way also keeps the casts in
    // RoundOutward within range.
    if (!box.IsEmpty() && !kReach.Contains(box)) return ReportError(E_INVALIDARG, u"The picture is too large.");
    return Store(pixel_bounds_, box);
}

HRESULT Exporter::SetResolution(double dots_per_inch) {
    // Written so that NaN fails both comparisons and is refused.
    return dots_per_inch >= 1 && dots_per_inch <= kHighestResolution ? Store(dots_per_inch_, dots_per_inch)
                                                                     : E_INVALIDARG;
}

HRESULT Exporter::StartExporting(OLE_HANDLE* dc) {
    OXAR_CLEAR_OUT(dc);
    if (document_) return E_UNEXPECTED;
    if (path_.empty()) return ReportError(E_INVALIDARG, u"The export has no file name.");
    return Guarded([&] {
        // Held locally until the page has started, so a failure leaves no export running.
        auto document = std::make_unique<OutputDocument>(format_);
        OXAR_RETURN_IF_FAILED(document->StartPage(RoundOutward(pixel_bounds_), dots_per_inch_,
                                                  IsVector(format_) ? DeviceKind::Metafile : DeviceKind::Memory, dc));
        return Store(document_, std::move(document));
    });
}

HRESULT Exporter::FinishExporting() {
    // Taken out first: whether or not the rest succeeds, the exporter is ready for a new start.
    const auto document = std::move(document_);
    if (!document) return E_UNEXPECTED;
    OXAR_RETURN_IF_FAILED(document->FinishPage());
    return Guarded([&] { return document->Save(path_); });
}

}  // namespace oxar::suite

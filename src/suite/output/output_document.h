/// A picture or document that is being drawn.
#pragma once

#include <memory>
#include <string>

#include "platform/kernos/string.h"
#include "platform/os/cairo_access.h"

namespace oxar::suite {

enum class DocumentFormat { Png, Jpeg, Pdf, Svg };

constexpr bool IsVector(DocumentFormat format) {
    return format == DocumentFormat::Pdf || format == DocumentFormat::Svg;
}

/// It is kept in memory until it is complete, so a failure or a cancel never touches the file.
class OutputDocument {
public:
    explicit OutputDocument(DocumentFormat format) : format_(format) {}
    OutputDocument(const OutputDocument&) = delete;
    OutputDocument& operator=(const OutputDocument&) = delete;

    /// A white page that shows the given pixels of its device context. Only a PDF document has more than one.
    HRESULT StartPage(const RECT& pixels, double dots_per_inch, DeviceKind kind, OLE_HANDLE* dc);
    HRESULT FinishPage();
    bool HasOpenPage() const { return dc_ != nullptr; }

    HRESULT Save(const String& path);

private:
    using UniqueSurface = UniqueHandle<cairo_surface_t*, cairo_surface_destroy>;

    cairo_surface_t* CreateSurface();
    HRESULT SaveImage(const String& path);

    DocumentFormat format_;
    RECT pixels_{};
    HiddenMargin margin_{};  ///< Around an image, which is cropped to the pixels when it is saved.
    double dots_per_inch_ = 0;
    std::string written_;  // Before the surface, which writes to it even as it is destroyed.
    UniqueSurface surface_;
    UniqueDc dc_;
};

}  // namespace oxar::suite

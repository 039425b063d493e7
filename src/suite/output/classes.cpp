/*
 * Lists the creatable classes for output, from the codec and the exporters to pages, printing and
 * logging, for the module's object map.
 */
#include "framework/object_map.h"
#include "suite/output/exporter.h"
#include "suite/output/image_codec.h"
#include "suite/output/log_settings.h"
#include "suite/output/output_options.h"
#include "suite/output/page_index.h"
#include "suite/output/pdf_printer.h"

namespace oxar::suite {

// A class left out here does not reach the map.
ObjectMapEntries OutputClasses() {
    return {Entry<ImageCodec>(),  Entry<PngExporter>(),   Entry<JpegExporter>(),   Entry<PdfExporter>(),
            Entry<SvgExporter>(), Entry<PdfPrinter>(),    Entry<Paper>(),          Entry<Page>(),
            Entry<PageIndex>(),   Entry<OutputOptions>(), Entry<MapFrameWriter>(), Entry<LogSettings>()};
}

}  // namespace oxar::suite

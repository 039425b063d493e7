/// Creates a map, adds a layer and exports it: export_map DATA PICTURE.png
#include <oxar/carto/active_view.h>
#include <oxar/carto/map.h>
#include <oxar/carto/print_and_export.h>
#include <oxar/suite/data_helpers.h>
#include <oxar/suite/layers.h>
#include <oxar/suite/output.h>

#include <iostream>

using namespace oxar;

// Each step hands its result to the next: the feature class goes into a layer, the layer into a
// map, and the map, taken as a view, to the exporter. A failed step inside the macro ends the
// function with its HRESULT, before any later object is made.
HRESULT ExportMap(const char* data, const char* picture) {
    ComPtr<IFeatureClass> features;
    OXAR_RETURN_IF_FAILED(OpenFeatureClass(ToUtf16(data), {}, features));
    const auto layer = Create<IFeatureLayer>(CLSID_FeatureLayer);
    OXAR_RETURN_IF_FAILED(layer->SetFeatureClass(features));

    const auto map = Create<IMap>(CLSID_Map);
    OXAR_RETURN_IF_FAILED(map->AddLayer(layer));

    const auto exporter = Create<IExporter>(CLSID_PngExporter);
    exporter->SetFileName(BString(ToUtf16(picture)));
    const double dpi = 192;
    return Create<IPrintAndExport>(CLSID_PrintAndExport)
        ->Export(map.As<IActiveView>(), exporter, nullptr, dpi, nullptr);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: export_map DATA PICTURE.png\n";
        // 2 stands for a wrong call, 1 for a failed export.
        return 2;
    }
    if (SUCCEEDED(ExportMap(argv[1], argv[2]))) return 0;
    std::cerr << ToUtf8(ErrorText()) << '\n';
    return 1;
}

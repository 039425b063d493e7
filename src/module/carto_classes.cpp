/*
 * Gathers the classes that outside callers can create into one table, which the component's
 * exports use for handing out class factories, for registration and for describing classes. A new
 * class needs its header among these includes and an entry in the table.
 */
#include "module/carto_classes.h"

#include "datatools/basic_geoprocessor.h"
#include "datatools/buffer/feature_cursor_buffer.h"
#include "datatools/change_database_version.h"
#include "datatools/feature_find_data.h"
#include "datatools/feature_index.h"
#include "framework/track_cancel.h"
#include "map/bookmarks.h"
#include "map/event_helpers.h"
#include "map/map.h"
#include "mapview/invalid_area.h"
#include "mapview/print_and_export.h"
#include "surrounds/image_inset.h"
#include "surrounds/legacy_scalebar.h"
#include "surrounds/legend/legend.h"
#include "surrounds/legend/legend_format.h"
#include "surrounds/map_inset.h"
#include "surrounds/map_title.h"
#include "surrounds/marker_north_arrow.h"
#include "surrounds/overview.h"
#include "surrounds/scale_text.h"
#include "surrounds/scalebars/styles.h"
#include "tables/standalone_table.h"
#include "tilecache/cache_exporter.h"
#include "tilecache/conversion_job.h"
#include "tilecache/exporter_job.h"
#include "tilecache/map_cooker.h"
#include "tilecache/multithreaded_cooker.h"
#include "tilecache/storage_convertor.h"
#include "tilecache/tiles_table.h"

namespace oxar::carto {

// Runs while the library's static objects are being built, since exports.cpp initializes its
// constant object map with the result. That map is declared before the object that sets
// ModuleHandle and ResourceModule, so nothing done here may count on either of them, or on static
// objects of other source files. Six scale bar styles also carry the CATID_ScaleBars category;
// Scalebar and ScaleText are listed without it. The sequence of entries matters, so moving one
// changes the order of lookup and registration.
ObjectMapEntries BuildObjectMap() {
    return {
        Entry<Map>(),
        Entry<MapInset>(),
        Entry<ImageInset>(),
        Entry<Scalebar>(),
        Entry<AlternatingScaleBar>(CATID_ScaleBars),
        Entry<DoubleAlternatingScaleBar>(CATID_ScaleBars),
        Entry<HollowScaleBar>(CATID_ScaleBars),
        Entry<SingleDivisionScaleBar>(CATID_ScaleBars),
        Entry<ScaleLine>(CATID_ScaleBars),
        Entry<SteppedScaleLine>(CATID_ScaleBars),
        Entry<ScaleText>(),
        Entry<MarkerNorthArrow>(),
        Entry<Overview>(),
        Entry<MapTitle>(),
        Entry<Legend>(),
        Entry<LegendFormat>(),
        Entry<AOIBookmark>(),
        Entry<FeatureBookmark>(),
        Entry<FeatureCursorBuffer>(),
        Entry<FeatureIndex>(),
        Entry<ActiveViewEventsHelper>(),
        Entry<MapEventsHelper>(),
        Entry<MapEvents2Helper>(),
        Entry<MapEvents3Helper>(),
        Entry<DynamicMapEventsHelper>(),
        Entry<StandaloneTable>(),
        Entry<BasicGeoprocessor>(),
        Entry<FeatureFindData>(),
        Entry<InvalidArea>(),
        Entry<MapCooker>(),
        Entry<MapCacheStorageFormatConvertor>(),
        Entry<MapCacheExporter>(),
        Entry<MapCacheExporterJob>(),
        Entry<TilesTable>(),
        Entry<ConvertCacheStorageFormatJob>(),
        Entry<TrackCancel>(),
        Entry<ChangeDatabaseVersion>(),
        Entry<PrintAndExport>(),
        Entry<MultithreadedMapCooker>(),
    };
}

}  // namespace oxar::carto

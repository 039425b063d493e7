/*
 * Gathers the object map entries of the layer, raster, renderer, legend and time classes into one
 * list, returned by value.
 */
#include "suite/module/classes.h"

#include "suite/layers/feature_layer.h"
#include "suite/layers/graphics_layer.h"
#include "suite/layers/group_layer.h"
#include "suite/layers/raster.h"
#include "suite/layers/raster_layer.h"
#include "suite/layers/renderers.h"
#include "suite/layers/time_values.h"

namespace oxar::suite {

// A class added here also needs its header above, since `Entry` takes the type itself as its
// template argument.
ObjectMapEntries LayerClasses() {
    return {
        Entry<FeatureLayer>(),       Entry<GroupLayer>(),          Entry<BasemapLayer>(), Entry<GraphicsLayer>(),
        Entry<BasicGraphicsLayer>(), Entry<RasterLayer>(),         Entry<Raster>(),       Entry<RasterRenderer>(),
        Entry<SimpleRenderer>(),     Entry<UniqueValueRenderer>(), Entry<LegendGroup>(),  Entry<LegendClass>(),
        Entry<LegendClassFormat>(),  Entry<TimeReference>(),       Entry<TimeInstant>(),  Entry<TimeExtent>(),
    };
}

}  // namespace oxar::suite

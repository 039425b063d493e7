/// The columns of a CSV file that its points are read from, by their names in any case, the first found first.
#pragma once

namespace oxar {

inline constexpr const char* kCsvXColumns = "x,lon,long,lng,longitude,easting";
inline constexpr const char* kCsvYColumns = "y,lat,latitude,northing";
/// A column of WKT or GeoJSON.
inline constexpr const char* kCsvShapeColumns = "wkt,geojson,geometry,geom,the_geom,wkb_geometry";

}  // namespace oxar

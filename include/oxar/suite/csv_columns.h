/// The columns of a CSV file that its points are read from, by their names in any case, the first found first.
#pragma once

namespace oxar {

inline constexpr const char* kCsvXColumns = "x,lon,long,lng,longitude,easting";
inline constexpr const char* kCsvYColumns = "y,lat,latitude,northing";
/// Those of them that hold longitudes and latitudes, which are on WGS 84 unless a .prj file says otherwise.
inline constexpr const char* kCsvLongitudeColumns = "lon,long,lng,longitude";
inline constexpr const char* kCsvLatitudeColumns = "lat,latitude";
/// A column of WKT or GeoJSON.
inline constexpr const char* kCsvShapeColumns = "wkt,geojson,geometry,geom,the_geom,wkb_geometry";

}  // namespace oxar

# Third-party libraries. Only src/platform/os, src/suite and src/host may link them.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(cairo REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(pango REQUIRED IMPORTED_TARGET pangocairo fontconfig)
pkg_check_modules(geos REQUIRED IMPORTED_TARGET geos)
pkg_check_modules(proj REQUIRED IMPORTED_TARGET proj)
pkg_check_modules(gdal REQUIRED IMPORTED_TARGET gdal)
pkg_check_modules(deflate REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(png REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(jpeg REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(pugixml REQUIRED IMPORTED_TARGET pugixml)
find_package(CLI11 REQUIRED)

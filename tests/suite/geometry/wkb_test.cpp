/*
 * Checks the reading and writing of well-known binary against GEOS. Text is parsed and encoded by
 * GEOS, read into a Shape by ReadWkb, and written back by WriteWkb for a comparison byte by byte.
 */
#include "suite/geometry/wkb.h"

#include "suite/geometry/geos.h"
#include "support/testing.h"

namespace oxar::suite {
namespace {

GeosPtr Parse(const char* wkt) {
    GEOSWKTReader* reader = GEOSWKTReader_create_r(GeosContext());
    GeosPtr geometry(GEOSWKTReader_read_r(GeosContext(), reader, wkt));
    GEOSWKTReader_destroy_r(GeosContext(), reader);
    return geometry;
}

/// As GEOS writes it.
std::vector<uint8_t> Wkb(const char* wkt, int byte_order = GEOS_WKB_NDR, int flavor = GEOS_WKB_ISO) {
    GEOSWKBWriter* writer = GEOSWKBWriter_create_r(GeosContext());
    GEOSWKBWriter_setOutputDimension_r(GeosContext(), writer, 3);
    GEOSWKBWriter_setByteOrder_r(GeosContext(), writer, byte_order);
    GEOSWKBWriter_setFlavor_r(GeosContext(), writer, flavor);
    size_t size = 0;
    unsigned char* bytes = GEOSWKBWriter_write_r(GeosContext(), writer, Parse(wkt).get(), &size);
    std::vector<uint8_t> copy(bytes, bytes + size);
    GEOSFree_r(GeosContext(), bytes);
    GEOSWKBWriter_destroy_r(GeosContext(), writer);
    return copy;
}

constexpr char kIslandInHole[] = "MULTIPOLYGON(((0 0,9 0,9 9,0 9,0 0),(1 1,8 1,8 8,1 8,1 1)),((2 2,3 2,3 3,2 2)))";

TEST(Wkb, ReadsEveryDialectAndWritesWhatGeosWrites) {
    const std::pair<const char*, const char*> cases[] = {
        {"POINT Z(1 2 3)", "POINT(1 2)"},
        {"MULTIPOINT(1 2,3 4)", "MULTIPOINT(1 2,3 4)"},
        {"LINESTRING Z(1 2 9,3 4 9)", "MULTILINESTRING((1 2,3 4))"},
        {"POLYGON EMPTY", "MULTIPOLYGON EMPTY"},
        {kIslandInHole, kIslandInHole},
        {"GEOMETRYCOLLECTION(POINT(0 0),LINESTRING(1 2,3 4),POINT(5 5))", "MULTILINESTRING((1 2,3 4))"},
    };
    for (const auto& [given, expected] : cases) {
        // Little-endian ISO, then big-endian extended bytes.
        for (const auto& bytes : {Wkb(given), Wkb(given, GEOS_WKB_XDR, GEOS_WKB_EXTENDED)}) {
            Shape shape;
            EXPECT_TRUE(ReadWkb(bytes, shape)) << given;
            // The output is in one form whatever came in: without Z, with lines and polygons as
            // multi types, and with only the lines of a mixed collection.
            EXPECT_EQ(WriteWkb(shape), Wkb(expected)) << given;
        }
    }
}

TEST(Wkb, RefusesTruncatedBytes) {
    const std::vector<uint8_t> bytes = Wkb(kIslandInHole);
    // Tries each proper prefix, from no bytes to one short of the whole. A polygon read before the
    // cut must not remain in the shape.
    for (size_t size = 0; size < bytes.size(); ++size) {
        Shape shape;
        EXPECT_FALSE(ReadWkb(std::span(bytes).first(size), shape)) << size;
        EXPECT_TRUE(shape.IsEmpty());
    }
}

}  // namespace
}  // namespace oxar::suite

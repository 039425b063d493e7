#include <sstream>

#include "host/host_test.h"

namespace oxar::test {
namespace {

using testing::HasSubstr;

class Draw : public HostTest {
protected:
    /// "R G B " as GDAL reads them.
    std::string ColorAt(const std::string& file, int x, int y) const {
        return Shell("gdallocationinfo -valonly -b 1 -b 2 -b 3 " + file + ' ' + std::to_string(x) + ' ' +
                     std::to_string(y) + " | tr '\\n' ' '")
            .output;
    }

    /// The pixels of a picture as GDAL reads them.
    struct Picture {
        int width = 0;
        int height = 0;
        std::string samples;  // red, green and blue of each pixel, row by row

        /// How dark the pixels of a box are, all told: 255 for each black pixel.
        double Ink(int left, int top, int right, int bottom) const {
            double ink = 0;
            for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
                for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
                    const auto* pixel = reinterpret_cast<const unsigned char*>(&samples[3 * (size_t(y) * width + x)]);
                    ink += 255 - (pixel[0] + pixel[1] + pixel[2]) / 3.0;
                }
            }
            return ink;
        }
    };

    Picture PictureOf(const std::string& file) const {
        Shell("gdal_translate -q -b 1 -b 2 -b 3 -of PNM " + file + " pixels.ppm");
        const std::string ppm = ReadBytes(folder_ / "pixels.ppm");
        std::istringstream header(ppm);
        std::string magic;
        Picture picture;
        int depth = 0;
        header >> magic >> picture.width >> picture.height >> depth;
        EXPECT_EQ(magic, "P6") << file;
        picture.samples = ppm.substr(ppm.size() - size_t{3} * picture.width * picture.height);
        return picture;
    }
};

// One pixel for each degree: Brazil is at (130, 100), Australia at (315, 115), the Pacific at (30, 90).
const std::string kWorld =
    "draw countries.gpkg --size 360x180 --extent=-180,-90,180,90 --fill '#c86432' --stroke none ";

TEST_F(Draw, PutsTheLandWhereItIs) {
    Succeeds(kWorld + "-o a.png");
    EXPECT_EQ(ColorAt("a.png", 130, 100), "200 100 50 ");
    EXPECT_EQ(ColorAt("a.png", 30, 90), "255 255 255 ");

    Succeeds(kWorld + "-o a.png --rotation 180 --where \"name = 'Brazil'\"");
    EXPECT_EQ(ColorAt("a.png", 360 - 130, 180 - 100), "200 100 50 ");
    EXPECT_EQ(ColorAt("a.png", 360 - 315, 180 - 115), "255 255 255 ");

    Succeeds(kWorld + "-o b.png --select=-51,-11,-49,-9");
    Succeeds(kWorld + "-o a.png");
    EXPECT_NE(ReadBytes(folder_ / "a.png"), ReadBytes(folder_ / "b.png"));
}

// A raster takes the picture to bands, which must land on the picture with what is drawn over them, in either kind of
// image, with surrounds or without, and in one band or in many.
TEST_F(Draw, PutsTheLandOverARaster) {
    ASSERT_EQ(Shell("gdal_create -of GTiff -outsize 36 18 -bands 3 -burn 0 -burn 0 -burn 255 -ot Byte "
                    "-a_srs EPSG:4326 -a_ullr -180 90 180 -90 sea.tif")
                  .exit_code,
              0);
    for (const char* name : {"a.png", "a.jpg"}) {
        Succeeds(kWorld + "sea.tif -o " + name);
        EXPECT_EQ(ColorAt(name, 130, 100), "200 100 50 ") << name;
        EXPECT_THAT(ColorAt(name, 30, 90), testing::MatchesRegex("0 0 25[0-5] ")) << name;  // JPEG may be off by one
    }
    Succeeds(kWorld + "sea.tif --title Sea -o a.png");
    EXPECT_EQ(ColorAt("a.png", 30, 120), "0 0 255 ");
    // One pixel for each tenth of a degree.
    Succeeds(
        "draw countries.gpkg sea.tif --size 3600x1800 --extent=-180,-90,180,90 --fill '#c86432' --stroke none "
        "-o a.png");
    EXPECT_EQ(ColorAt("a.png", 1300, 1000), "200 100 50 ");
    EXPECT_EQ(ColorAt("a.png", 300, 900), "0 0 255 ");
    EXPECT_EQ(ColorAt("a.png", 1800, 1750), "200 100 50 ") << "Antarctica, in a low band";
    // Beyond the rounded sides of an equal-area world lies no place, so nothing of the raster, whose box has its
    // corners there.
    Succeeds("draw sea.tif --crs EPSG:8857 --size 400x200 -o equal.png");
    EXPECT_EQ(ColorAt("equal.png", 200, 100), "0 0 255 ");
    for (const auto& [x, y] : {std::pair{2, 2}, {397, 2}, {2, 197}, {397, 197}})
        EXPECT_EQ(ColorAt("equal.png", x, y), "255 255 255 ") << x << ',' << y;
}

// Without --extent a picture shows all of its data with room for the symbols: a marker or an outline at the data's
// edge is whole, not cut by the frame.
TEST_F(Draw, LeavesRoomForTheSymbolsAtTheDatasEdges) {
    // A point at each of two corners of the data, and one well inside, each in a quarter of the picture of its own.
    WriteBytes(folder_ / "points.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [0, 0]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [10, 10]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [2.5, 7.5]}}]})");
    for (const std::string size : {"--size 200x200", "--size 300x120", "--dpi 300"}) {
        Succeeds("draw points.geojson -o points.png --fill '#000000' " + size);
        const Picture picture = PictureOf("points.png");
        const int x = picture.width / 2;
        const int y = picture.height / 2;
        const double inside = picture.Ink(0, 0, x, y);
        ASSERT_GT(inside, 0) << size;
        EXPECT_NEAR(picture.Ink(0, y, x, picture.height) / inside, 1, 0.05) << size << ": lower left";
        EXPECT_NEAR(picture.Ink(x, 0, picture.width, y) / inside, 1, 0.05) << size << ": upper right";
    }

    // Each side of the square's outline, one pixel wide, is as dark as a whole black pixel where it crosses the middle
    // of the picture.
    WriteBytes(folder_ / "square.geojson", R"({"type": "Feature", "properties": {}, "geometry": {"type": "Polygon",
        "coordinates": [[[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]]]}})");
    for (const std::string size : {"200x200", "300x100"}) {
        Succeeds("draw square.geojson -o square.png --fill none --stroke '#000000' --size " + size);
        const Picture picture = PictureOf("square.png");
        const int x = picture.width / 2;
        const int y = picture.height / 2;
        const std::pair<std::string, double> sides[] = {
            {"left", picture.Ink(0, y, x, y + 1)},
            {"right", picture.Ink(x, y, picture.width, y + 1)},
            {"top", picture.Ink(x, 0, x + 1, y)},
            {"bottom", picture.Ink(x, y, x + 1, picture.height)},
        };
        for (const auto& [side, ink] : sides) EXPECT_NEAR(ink, 255, 20) << size << ": " << side;
    }
    // An extent that is given is the picture's, to its edges.
    Succeeds("draw square.geojson -o square.png --fill none --stroke '#000000' --size 200x200 --extent 0,0,10,10");
    EXPECT_NEAR(PictureOf("square.png").Ink(0, 100, 100, 101), 255.0 / 2, 20);
}

// A square with a point at two of its corners, the square first in the file: the room is the points', and a frame
// drawn about the map has room of its own, so the points are whole and touch neither the picture's edge nor the frame.
TEST_F(Draw, LeavesRoomForTheLargestSymbolOfEveryKindAndTheFrame) {
    WriteBytes(folder_ / "mixed.csv",
               "wkt,n\n\"POLYGON ((0 0,10 0,10 10,0 10,0 0))\",1\n\"POINT (0 0)\",2\n\"POINT (10 10)\",3\n");
    for (const std::string surrounds : {"", " --title Square", " --legend"}) {
        for (const std::string size : {"600x400", "400x600", "500x500"}) {
            Succeeds("draw mixed.csv -o mixed.png --size " + size + surrounds);
            const Picture picture = PictureOf("mixed.png");
            const auto white = [&](int x, int y) {
                const auto* pixel =
                    reinterpret_cast<const unsigned char*>(&picture.samples[3 * (size_t(y) * picture.width + x)]);
                return pixel[0] >= 250 && pixel[1] >= 250 && pixel[2] >= 250;
            };
            // The pixels that are not white, one after another from (x, y) on.
            const auto run = [&](int x, int y, int dx, int dy) {
                int count = 0;
                for (; x >= 0 && y >= 0 && x < picture.width && y < picture.height && !white(x, y); x += dx, y += dy)
                    ++count;
                return count;
            };
            // The frame's lower and left lines, or the picture's edges; from them inward only the frame may be ink
            // before a white pixel, as it is where the square's outline alone is near.
            int bottom = picture.height - 1;
            int left = 0;
            if (!surrounds.empty()) {
                while (bottom > 0 && white(picture.width / 2 - 40, bottom)) --bottom;
                while (left < picture.width - 1 && white(left, bottom - picture.height / 4)) ++left;
            }
            const int frame_below = surrounds.empty() ? 0 : run(picture.width / 2 - 40, bottom, 0, -1);
            const int frame_beside = surrounds.empty() ? 0 : run(left, bottom - picture.height / 4, 1, 0);
            for (int along = 3; along < 60; ++along) {
                EXPECT_EQ(run(left + along, bottom, 0, -1), frame_below) << size << surrounds << ": below, " << along;
                EXPECT_EQ(run(left, bottom - along, 1, 0), frame_beside) << size << surrounds << ": beside, " << along;
            }
        }
    }
}

// In SVG the title and the north arrow's letter are text, which a reader finds and a viewer draws where the PNG of
// the same map has them.
TEST_F(Draw, WritesTheTitleAndTheArrowsLetterAsText) {
    const std::string sheet = "draw countries.gpkg --size 600x400 --title 'Wide & <World>' --north-arrow -o ";
    Succeeds(sheet + "a.svg");
    Succeeds(sheet + "a.png");
    const std::string texts =
        Shell(
            "python3 -c \"import xml.etree.ElementTree as tree\n"
            "for text in tree.parse('a.svg').iter('{http://www.w3.org/2000/svg}text'): print(''.join(text.itertext()))"
            "\"")
            .output;
    EXPECT_EQ(texts, "Wide & <World>\nN\n");

    // Cell by cell, the viewer's picture holds about as much ink as the PNG.
    ASSERT_EQ(Shell("rsvg-convert -b white -d 96 -p 96 a.svg -o viewed.png").exit_code, 0);
    const Picture png = PictureOf("a.png");
    const Picture viewed = PictureOf("viewed.png");
    ASSERT_EQ(viewed.width, png.width);
    ASSERT_EQ(viewed.height, png.height);
    constexpr int kCell = 20;
    for (int top = 0; top < png.height; top += kCell) {
        for (int left = 0; left < png.width; left += kCell) {
            const double drawn = png.Ink(left, top, left + kCell, top + kCell);
            const double seen = viewed.Ink(left, top, left + kCell, top + kCell);
            EXPECT_NEAR(seen, drawn, 0.25 * std::max(seen, drawn) + 3 * 255) << "the cell at " << left << ',' << top;
        }
    }
}

// A picture drawn in pieces, as tiles are, must join without seams: each piece equals its part of the whole, pixel for
// pixel, whether the pieces lie side by side or one above the other. GDAL reads the pixels.
TEST_F(Draw, PiecesOfAPictureAreItsParts) {
    const std::string style = "draw countries.gpkg --fill '#88cc88' --stroke '#203040' ";
    const auto pixels = [&](const std::string& file, const std::string& window) {
        Shell("gdal_translate -q -of ENVI " + window + ' ' + file + " pixels.raw");
        return ReadBytes(folder_ / "pixels.raw");
    };
    struct Piece {
        std::string extent;
        std::string window;  // within the whole
    };
    struct Case {
        std::string size;
        std::string extent;
        std::vector<Piece> pieces;
    };
    for (const Case& c : {Case{"512x256", "-20,30,20,50", {{"-20,30,0,50", "0 0"}, {"0,30,20,50", "256 0"}}},
                          Case{"256x512", "-10,10,10,50", {{"-10,30,10,50", "0 0"}, {"-10,10,10,30", "0 256"}}}}) {
        SCOPED_TRACE(c.size);
        Succeeds(style + "-o whole.png --size " + c.size + " --extent=" + c.extent);
        for (const Piece& piece : c.pieces) {
            Succeeds(style + "-o piece.png --size 256x256 --extent=" + piece.extent);
            EXPECT_TRUE(pixels("piece.png", "") == pixels("whole.png", "-srcwin " + piece.window + " 256 256"))
                << piece.extent;
        }
    }
}

TEST_F(Draw, WritesEachFormatWithTextAsText) {
    for (const auto& [name, driver] : {std::pair{"a.jpg", "JPEG"}, {"a.png", "PNG"}}) {
        Succeeds(std::string("draw countries.gpkg#countries --size 300x200 -o ") + name);
        EXPECT_THAT(Shell(std::string("gdalinfo ") + name).output,
                    testing::AllOf(HasSubstr(driver), HasSubstr("Size is 300, 200")));
    }
    Succeeds("draw countries.gpkg --crs EPSG:8857 --label name -o a.pdf");
    EXPECT_THAT(Shell("pdftotext a.pdf -").output, HasSubstr("Brazil"));
    EXPECT_THAT(Shell("pdfimages -list a.pdf | wc -l").output, "2\n");
    Succeeds("draw countries.gpkg --label name -o a.svg");
    EXPECT_THAT(ReadBytes(folder_ / "a.svg"), HasSubstr("Brazil"));
    // Characters that XML cannot hold become spaces in the text, so that a reader still takes the picture.
    WriteBytes(folder_ / "odd.geojson", R"({"type": "Feature", "properties": {"name": "Bell\u0007 <&> end\ufffe\uffff"},
        "geometry": {"type": "Point", "coordinates": [10, 50]}})");
    Succeeds("draw odd.geojson --label name --legend --color-by name -o odd.svg");
    EXPECT_THAT(ReadBytes(folder_ / "odd.svg"), HasSubstr(">Bell  &lt;&amp;&gt; end  </text>"));
    EXPECT_EQ(Shell("rsvg-convert odd.svg -o odd.png 2>&1; echo $?").output, "0\n");
}

// --size takes sides up to 32767 pixels, which a picture has with the margins that it hides or without.
TEST_F(Draw, DrawsPicturesOfTheLargestSize) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"--size 32767x40", "a.png", "32767, 40"},
        {"--size 40x32767", "a.jpg", "40, 32767"},
        {"--size 32767x200 --title Wide", "b.png", "32767, 200"},
        {"--size 400x32767 --legend", "b.jpg", "400, 32767"},
    };
    for (const auto& [arguments, file, size] : cases) {
        Succeeds(std::string("draw countries.gpkg ").append(arguments).append(" -o ").append(file));
        EXPECT_THAT(Shell("gdalinfo " + file).output, HasSubstr("Size is " + size)) << arguments;
    }
    ExpectRefusal("draw countries.gpkg --size 32768x40 -o c.png", 2, "--size");
}

TEST_F(Draw, SurroundsTellWhatIsInViewAndAtWhichScale) {
    // 1,000 km across a map that is 500 points wide, between the margins and the column of 192 points.
    const std::string sheet =
        "draw countries.gpkg --dpi 72 --size 692x500 --crs EPSG:3035 --extent 3500000,2700000,4500000,2800000 "
        "--color-by region --title Alps --legend --north-arrow --scale-text --overview --magnifier 4000000,2750000 ";
    for (const char* style :
         {"alternating", "double-alternating", "hollow", "single-division", "line", "stepped-line"}) {
        Succeeds(sheet + "-o a.pdf --scale-bar " + style);
        const std::string text = Shell("pdftotext a.pdf -").output;
        EXPECT_THAT(text, testing::AllOf(HasSubstr("Alps"), HasSubstr("Western Europe"), HasSubstr("km"),
                                         HasSubstr("1:5,670,000"), testing::Not(HasSubstr("Polynesia"))))
            << style;
    }
    ExpectRefusal("draw countries.gpkg -o b.png --size 200x100 --legend", 2, "--size");
    // Without --size the map has its 1600 pixels, which at a high --dpi leave the surrounds no room.
    ExpectRefusal("draw countries.gpkg -o b.png --dpi 2400 --title Alps", 2,
                  "--size is not given, and at --dpi 2400 the map's 1600 pixels are too few for the surrounds; a "
                  "larger --size gives them room");
    // A legend that cannot hold its classes leaves out the last, here all of them.
    ExpectRefusal("draw countries.gpkg -o b.png --size 800x600 --color-by name --legend", 1,
                  "--legend: the classes do not fit beside the map; a larger --size gives them room");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "b.png"));
    ExpectRefusal("draw countries.gpkg -o b.png --scale-bar wavy", 2, "--scale-bar");
}

// A picture may be data too, which its own drawing must not replace.
TEST_F(Draw, NeverWritesThePictureOverItsData) {
    ASSERT_EQ(Shell("gdal_create -of GTiff -outsize 36 18 -bands 3 -burn 0 -burn 0 -burn 255 -ot Byte "
                    "-a_srs EPSG:4326 -a_ullr -180 90 180 -90 sea.tif && gdal_translate -q sea.tif sea.png")
                  .exit_code,
              0);
    const std::string sea = ReadBytes(folder_ / "sea.png");
    Succeeds("draw countries.gpkg sea.png --size 36x18 --save sea.oxm -o a.png");
    for (const char* arguments : {"sea.png -o sea.png", "countries.gpkg sea.png -o ./sea.png", "sea.oxm -o sea.png"})
        ExpectRefusal(std::string("draw ") + arguments + " --size 36x18", 1,
                      "sea.png is also an input of the command, so it cannot be the output");
    EXPECT_TRUE(ReadBytes(folder_ / "sea.png") == sea);
    // The map that is drawn may be saved again over itself.
    Succeeds("draw sea.oxm --size 36x18 --save sea.oxm -o b.png");
    EXPECT_TRUE(ReadBytes(folder_ / "a.png") == ReadBytes(folder_ / "b.png"));
}

// A surround that cannot tell what it is for is refused, not drawn wrong or cut.
TEST_F(Draw, SurroundsRefuseWhatTheyCannotShow) {
    ASSERT_EQ(Shell("ogr2ogr -a_srs None nowhere.gpkg countries.gpkg").exit_code, 0);
    const std::string wide_title(300, 'W');
    const std::pair<std::string, std::string> cases[] = {
        {"nowhere.gpkg --scale-bar line", "--scale-bar: the map has no known units"},
        {"nowhere.gpkg --scale-text", "--scale-text: the map has no known units"},
        {"nowhere.gpkg --north-arrow", "--north-arrow: the map has no coordinate system, so north is not known"},
        {"countries.gpkg --title " + wide_title,
         "--title: the title is wider than the map; a larger --size or a shorter title gives it room"},
        {"countries.gpkg --title \"$(printf 'One\\nTwo')\"", "--title: the title takes more than one line"},
    };
    for (const auto& [arguments, cause] : cases) ExpectRefusal("draw -o a.png --size 800x500 " + arguments, 1, cause);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "a.png"));
    // What is near the limits still shows.
    Succeeds("draw nowhere.gpkg --crs EPSG:4326 --size 800x500 --scale-text --north-arrow -o a.pdf");
    EXPECT_THAT(Shell("pdftotext a.pdf -").output, testing::AllOf(HasSubstr("1:"), testing::Not(HasSubstr("1:0\n"))));
    Succeeds("draw countries.gpkg --size 800x500 --title " + std::string(20, 'W') + " -o a.pdf");
    // At the lowest --dpi the strip above the map is a few pixels high, and one line of title still fits it.
    for (const char* dpi : {"10", "20"}) {
        Succeeds(std::string("draw countries.gpkg --dpi ") + dpi + " --title Alps -o a.pdf");
        EXPECT_THAT(Shell("pdftotext a.pdf -").output, HasSubstr("Alps")) << dpi;
        ExpectRefusal(std::string("draw countries.gpkg -o b.png --dpi ") + dpi + " --title \"$(printf 'One\\nTwo')\"",
                      1, "--title: the title takes more than one line");
    }
}

// On a map turned a quarter, a point shows where it lies on the turned map, not where it would lie unturned.
TEST_F(Draw, TheMagnifierOfATurnedMapEnlargesWhatShows) {
    // Two black squares, at the top and the foot of the turned map.
    WriteBytes(folder_ / "two.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {}, "geometry": {"type": "Polygon",
            "coordinates": [[[80, -5], [90, -5], [90, 5], [80, 5], [80, -5]]]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Polygon",
            "coordinates": [[[-90, -5], [-80, -5], [-80, 5], [-90, 5], [-90, -5]]]}}]})");
    const std::string turned = "draw two.geojson --rotation 90 --size 600x800 --fill '#000000' --stroke none ";
    Succeeds(turned + "--magnifier 85,0 -o a.png");
    EXPECT_EQ(ColorAt("a.png", 480, 680), "0 0 0 ") << "the middle of the magnifier, at the foot of the column";
    ExpectRefusal(turned + "--magnifier 0,60 -o b.png", 1, "--magnifier: 0,60 lies outside the map");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "b.png"));
}

// A folder where the picture or the saved map would go is refused before either is written.
TEST_F(Draw, RefusesAFolderInThePlaceOfAnOutput) {
    std::filesystem::create_directory(folder_ / "map.png");
    std::filesystem::create_directory(folder_ / "taken.oxm");
    ExpectRefusal("draw countries.gpkg --size 20x10 -o map.png --save new.oxm", 1, "cannot write map.png: ");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "new.oxm"));
    ExpectRefusal("draw countries.gpkg --size 20x10 -o new.png --save taken.oxm", 1, "cannot write taken.oxm: ");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "new.png"));
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "map.png"));
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "taken.oxm"));
}

TEST_F(Draw, ASavedMapDrawsTheSamePixels) {
    Succeeds(
        "draw countries.gpkg --crs EPSG:8857 --rotation 15 --color-by map_color --label name "
        "--select=-5e6,-2e6,-4e6,-1e6 --save a.oxm -o first.png");
    Succeeds("draw a.oxm -o second.png");
    EXPECT_TRUE(ReadBytes(folder_ / "first.png") == ReadBytes(folder_ / "second.png"));
}

// Coordinates of a file that does not say what they are are drawn as the map's, which a user has to hear of.
TEST_F(Draw, SaysWhichDataIsTakenToBeInTheMapsCoordinates) {
    ASSERT_EQ(Shell("ogr2ogr -a_srs None -nln spain nowhere.gpkg countries.gpkg -where \"name = 'Spain'\"").exit_code,
              0);
    EXPECT_EQ(Succeeds("draw nowhere.gpkg --size 20x10 -o a.png"), "");
    EXPECT_EQ(Succeeds("draw nowhere.gpkg --size 20x10 -o a.png --crs EPSG:3857"),
              "nowhere.gpkg has no coordinate system: its coordinates are taken as those of EPSG:3857\n");
    EXPECT_EQ(Succeeds("draw countries.gpkg ./nowhere.gpkg --size 20x10 -o a.png"),
              "./nowhere.gpkg has no coordinate system: its coordinates are taken as those of EPSG:4326\n");
    // A raster too is named as it was given.
    ASSERT_EQ(Shell("gdal_create -of PNG -outsize 36 18 -bands 3 -ot Byte plain.png").exit_code, 0);
    EXPECT_EQ(Succeeds("draw countries.gpkg ./plain.png --size 20x10 -o a.png"),
              "./plain.png has no coordinate system: its coordinates are taken as those of EPSG:4326\n");
}

// A layer that cannot be drawn is told of the source that it comes from, not of the output; a note on other data, such
// as one without a coordinate system, waits for a success, so the failure stays one line.
TEST_F(Draw, AFailureToDrawALayerNamesItsSource) {
    Succeeds("draw countries.gpkg --color-by map_color --size 20x10 --save colored.oxm -o colored.png");
    ASSERT_EQ(Shell("ogr2ogr -a_srs None -nln spain nowhere.gpkg countries.gpkg -where \"name = 'Spain'\" && "
                    "ogr2ogr plain.gpkg countries.gpkg -nln countries -sql 'SELECT geom, name FROM countries' && "
                    "mv plain.gpkg countries.gpkg")
                  .exit_code,
              0);
    const std::string lost = "oxarmap: colored.oxm: layer countries: \"countries\" has no field \"map_color\"\n";
    // A build says how many tiles it visits on standard output, before it draws them.
    for (const std::string command :
         {"draw colored.oxm -o b.png", "draw colored.oxm nowhere.gpkg -o b.svg",
          "cache build colored.oxm -o c --levels 0 2>&1 >/dev/null",
          "cache build colored.oxm nowhere.gpkg -o c --levels 0-1 --jobs 2 2>&1 >/dev/null"}) {
        const CommandResult result = Oxarmap(command);
        EXPECT_EQ(result.exit_code, 1) << command;
        EXPECT_EQ(result.output, lost) << command;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "b.png"));
}

TEST_F(Draw, AFailureIsOneLineAndLeavesTheOutputAlone) {
    Succeeds("draw countries.gpkg --size 20x10 --save a.oxm -o a.png");
    const std::string picture = ReadBytes(folder_ / "a.png");
    WriteBytes(folder_ / "cut.oxm", ReadBytes(folder_ / "a.oxm").substr(0, 500));

    const std::tuple<std::string, int, std::string> cases[] = {
        {"missing.gpkg", 1, "missing.gpkg"},
        {"countries.gpkg#rivers", 1, "rivers"},
        {"cut.oxm", 1, "cut.oxm"},
        {"countries.gpkg --label height", 1, "height"},
        {"countries.gpkg --color-by height", 1, "height"},
        {"countries.gpkg --label geom", 1, "--label: geom of countries holds shapes, not values"},
        {"countries.gpkg --color-by geom", 1, "--color-by: geom of countries holds shapes, not values"},
        {"countries.gpkg --crs EPSG:1", 1, "--crs"},
        // A word is looked up among the names of systems, and "foo" is part of "Amersfoort".
        {"countries.gpkg --crs foo", 1, "--crs: 'foo' names no coordinate system; the nearest name is Amersfoort"},
        {"countries.gpkg --crs EPSG:5773", 1, "--crs: EPSG:5773 is EGM96 height, which has no map coordinates"},
        {"countries.gpkg --crs EPSG:4978", 1, "--crs: EPSG:4978 is WGS 84, which has no map coordinates"},
        {"countries.gpkg --where 'name = = 1'", 1, "--where"},
        {"countries.gpkg --fill red", 2, "--fill"},
        {"countries.gpkg --size 0x5", 2, "--size"},
        {"countries.gpkg --extent 3,2,1", 2, "--extent"},
        {"countries.gpkg --rotation nan", 2, "--rotation"},
        {"countries.gpkg --size 800x600 --magnifier 500,50", 1, "--magnifier: 500,50 lies outside the map"},
        // Options that leave nothing to draw.
        {"countries.gpkg --where \"name = 'Atlantis'\"", 1,
         "--where: no feature of countries.gpkg meets name = 'Atlantis'"},
        {"countries.gpkg --extent 1000,1000,2000,2000", 1, "--extent: 1000,1000,2000,2000 shows none of the data"},
        {"countries.gpkg --rotation 45 --extent 200,-10,210,10", 1, "--extent: 200,-10,210,10 shows none of the data"},
        {"countries.gpkg --select 1000,1000,2000,2000", 1, "--select: no feature meets 1000,1000,2000,2000"},
        {"countries.gpkg countries.gpkg#countries --where \"name = 'Brazil'\" --extent 0,40,20,60", 1,
         "--extent: 0,40,20,60 shows no feature of countries that meets name = 'Brazil'"},
        {"countries.gpkg --where \"name = 'Brazil'\" --crs EPSG:3035 --extent 3500000,2700000,4500000,2800000", 1,
         "--extent: 3500000,2700000,4500000,2800000 shows no feature of countries that meets name = 'Brazil'"},
        {"countries.gpkg --colour", 2, "--colour"},
    };
    for (const auto& [arguments, code, cause] : cases) ExpectRefusal("draw -o a.png " + arguments, code, cause);
    // An extent or box that meets the data, even by its corner when the map is turned, is drawn.
    Succeeds("draw countries.gpkg --size 20x10 -o part.png --extent 170,60,200,80 --select 175,60,200,80");
    Succeeds("draw countries.gpkg --size 20x10 -o part.png --rotation 45 --extent 181,-85,184,-75");
    Succeeds("draw countries.gpkg --size 20x10 -o part.png --crs EPSG:3857 --extent 0,0,1e6,1e6");
    Succeeds(
        "draw countries.gpkg --size 20x10 -o part.png --crs EPSG:3035 --extent 3500000,2700000,4500000,2800000 "
        "--where \"name = 'Switzerland'\"");
    for (const char* name : {"'wgs 84'", "WGS84", "'WGS 84 / Pseudo-Mercator'"})
        Succeeds("draw countries.gpkg --size 20x10 -o named.png --crs " + std::string(name));
    // Features without a shape, which --where may meet alone, draw nothing.
    WriteBytes(folder_ / "shapeless.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"n": "a"}, "geometry": null},
        {"type": "Feature", "properties": {"n": "b"}, "geometry": {"type": "Polygon", "coordinates": []}},
        {"type": "Feature", "properties": {"n": "c"}, "geometry": {"type": "Polygon",
            "coordinates": [[[7, 46.6], [7, 46.9], [12, 46.9], [12, 46.6], [7, 46.6]]]}}]})");
    ExpectRefusal("draw shapeless.geojson -o a.png --where \"n IN ('a', 'b')\"", 1,
                  "--where: no feature of shapeless.geojson that meets n IN ('a', 'b') has a shape");
    Succeeds("draw shapeless.geojson -o shaped.png --size 20x10 --where \"n IN ('a', 'c')\"");
    ExpectRefusal("draw countries.gpkg -o nowhere/a.png", 1, "nowhere/a.png");
    ExpectRefusal("draw countries.gpkg -o a.gif", 2, "a.gif");
    // A saved map under another name would not be read as one, and could take the place of the data or the picture.
    const std::string data = ReadBytes(folder_ / "countries.gpkg");
    ExpectRefusal("draw countries.gpkg -o b.png --save countries.gpkg", 2,
                  "--save takes a .oxm file, not 'countries.gpkg'");
    ExpectRefusal("draw countries.gpkg -o b.png --save b.png", 2, "--save takes a .oxm file, not 'b.png'");
    EXPECT_TRUE(ReadBytes(folder_ / "countries.gpkg") == data);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "b.png"));
    std::filesystem::remove(folder_ / "countries.gpkg");
    ExpectRefusal("draw a.oxm -o a.png", 1, "countries");
    EXPECT_TRUE(ReadBytes(folder_ / "a.png") == picture);
}

}  // namespace
}  // namespace oxar::test

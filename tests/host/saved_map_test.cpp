// The saved map's file: the frame that tells a whole file from a damaged one, and the paths of its data.
#include <cstring>

#include "host/host_test.h"
#include "oxar/carto/map.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/object_stream.h"
#include "oxar/suite/relationships.h"
#include "oxar/suite/symbol_helpers.h"

namespace oxar::test {
namespace {

namespace fs = std::filesystem;

/// CRC-32 as zlib and PNG compute it, bit by bit.
uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

template <class Number>
Number ReadNumber(std::string_view bytes, size_t at) {
    Number number = 0;
    for (size_t i = 0; i < sizeof(Number); ++i) {
        number |= static_cast<Number>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return number;
}

template <class Number>
void AppendNumber(std::string& bytes, Number number) {
    for (size_t i = 0; i < sizeof(Number); ++i) bytes.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
}

/// The parts of a saved map's file: "\x89OXM\r\n\x1a\n", the form (1), the number of layers and the length of the
/// map's stream, then the stream and the CRC-32 of all that comes before it; numbers are little-endian.
struct MapFile {
    static constexpr std::string_view kMagic = "\x89OXM\r\n\x1a\n";
    static constexpr size_t kHeader = 24;

    MapFile() = default;

    explicit MapFile(const std::string& file) {
        EXPECT_TRUE(file.starts_with(kMagic));
        EXPECT_GE(file.size(), kHeader + 4);
        if (!file.starts_with(kMagic) || file.size() < kHeader + 4) return;
        EXPECT_EQ(ReadNumber<uint32_t>(file, 8), 1u);
        EXPECT_EQ(ReadNumber<uint64_t>(file, 16), file.size() - kHeader - 4);
        EXPECT_EQ(ReadNumber<uint32_t>(file, file.size() - 4),
                  Crc32(std::string_view(file).substr(0, file.size() - 4)));
        layers = ReadNumber<uint32_t>(file, 12);
        stream = file.substr(kHeader, file.size() - kHeader - 4);
    }

    std::string Sealed() const {
        std::string file(kMagic);
        AppendNumber<uint32_t>(file, 1);
        AppendNumber(file, layers);
        AppendNumber<uint64_t>(file, stream.size());
        file += stream;
        AppendNumber(file, Crc32(file));
        return file;
    }

    uint32_t layers = 0;
    std::string stream;
};

/// Makes the saved layers of a class unknown to the program, as a layer from a newer program would be; gives how
/// many there were.
size_t MakeLayersUnknown(std::string& stream) {
    const std::string_view id(reinterpret_cast<const char*>(&CLSID_FeatureLayer), sizeof CLSID_FeatureLayer);
    size_t found = 0;
    for (size_t at = stream.find(id); at != std::string::npos; at = stream.find(id, at + 1), ++found) {
        stream[at + id.size() - 1] = static_cast<char>(stream[at + id.size() - 1] ^ 0x5A);
    }
    return found;
}

using SavedMap = HostTest;

// Every command reads the features that the map's top layer shows, and no others.
TEST_F(SavedMap, GivesTheRowsThatItsTopLayerShows) {
    Succeeds("draw countries.gpkg --size 20x10 -o a.png --where \"region = 'South America'\" --save a.oxm");
    const std::string shown = Succeeds("table countries.gpkg --where \"region = 'South America'\"");
    ASSERT_THAT(shown, testing::HasSubstr("Brazil"));
    EXPECT_EQ(Succeeds("table a.oxm"), shown);
    EXPECT_EQ(Succeeds("table a.oxm --where \"name LIKE 'B%'\""),
              Succeeds("table countries.gpkg --where \"region = 'South America' AND name LIKE 'B%'\""));
}

// --where on a saved map draws those of the features that its top layer shows, as the table of the map gives them.
TEST_F(SavedMap, WhereNarrowsWhatItsTopLayerShows) {
    Succeeds("draw countries.gpkg --size 20x10 -o a.png --where \"region = 'South America'\" --save a.oxm");
    const std::string view = " --extent -90,-60,-30,15 --size 60x75 --label name";
    Succeeds("draw a.oxm --where \"name LIKE 'B%'\" -o narrowed.png --save narrowed.oxm" + view);
    Succeeds("draw countries.gpkg --where \"region = 'South America' AND name LIKE 'B%'\" -o both.png" + view);
    EXPECT_TRUE(ReadBytes(folder_ / "narrowed.png") == ReadBytes(folder_ / "both.png"));
    const std::string rows = Succeeds("table countries.gpkg --where \"region = 'South America' AND name LIKE 'B%'\"");
    ASSERT_THAT(rows, testing::HasSubstr("Brazil"));
    EXPECT_THAT(rows, testing::Not(testing::HasSubstr("Belgium")));
    EXPECT_EQ(Succeeds("table narrowed.oxm"), rows);
    ExpectRefusal("draw a.oxm --where \"region = 'Europe'\" -o e.png", 1,
                  "--where: no feature of layer countries of a.oxm meets region = 'Europe'");
}

// A map whose clause its data no longer meets would be drawn without that layer, and blank when it stood alone.
TEST_F(SavedMap, WhoseClauseItsDataNoLongerMeetsIsRefused) {
    ASSERT_EQ(Shell("mkdir data && cp countries.gpkg data/").exit_code, 0);
    Succeeds("draw data/countries.gpkg --size 40x20 -o a.png --where \"region = 'South America'\" --save a.oxm");
    for (const char* change : {"-where \"region <> 'South America'\"",
                               "-dialect sqlite -sql \"SELECT name, region, CASE WHEN region = 'South America' THEN "
                               "NULL ELSE geom END AS geom FROM countries\""}) {
        ASSERT_EQ(Shell("ogr2ogr -overwrite -nln countries -nlt MULTIPOLYGON data/countries.gpkg countries.gpkg " +
                        std::string(change))
                      .exit_code,
                  0);
        for (const char* command : {"draw a.oxm -o b.png --size 40x20", "cache build a.oxm -o tiles --levels 0-1"}) {
            ExpectRefusal(command, 1,
                          "a.oxm: layer countries shows no feature: none with a shape meets region = 'South America'");
        }
    }
    EXPECT_FALSE(fs::exists(folder_ / "b.png"));
    EXPECT_FALSE(fs::exists(folder_ / "tiles/_alllayers"));
}

// The labels of a field that the data has lost would be left out without a word, as the colours of one are not.
TEST_F(SavedMap, WhoseDataLostAFieldIsRefused) {
    ASSERT_EQ(Shell("mkdir data && cp countries.gpkg data/").exit_code, 0);
    Succeeds("draw data/countries.gpkg --size 40x20 --color-by map_color --label name -o a.png --save a.oxm");
    const struct {
        const char* kept;
        const char* cause;
    } cases[] = {
        {"map_color,region", "a.oxm: layer countries labels its features by name, which its data does not have"},
        {"name,region", "\"countries\" has no field \"map_color\""},
    };
    for (const auto& [kept, cause] : cases) {
        ASSERT_EQ(Shell("ogr2ogr -overwrite data/countries.gpkg countries.gpkg -select " + std::string(kept)).exit_code,
                  0);
        ExpectRefusal("draw a.oxm -o b.png --size 40x20", 1, cause);
    }
    EXPECT_FALSE(fs::exists(folder_ / "b.png"));
}

// Areas drawn with a fill, or with only an outline, leave out points that replace them; a marker still draws areas
// and lines, in their middles.
TEST_F(SavedMap, WhoseDataNowHoldsPointsIsRefusedUnlessItsSymbolsDrawThem) {
    ASSERT_EQ(Shell("mkdir data && cp countries.gpkg data/ && ogr2ogr points.gpkg countries.gpkg -nln countries "
                    "-dialect sqlite -sql 'SELECT name, map_color, ST_PointOnSurface(geom) AS geom FROM countries'")
                  .exit_code,
              0);
    Succeeds("draw data/countries.gpkg --size 40x20 --color-by map_color -o a.png --save filled.oxm");
    Succeeds("draw data/countries.gpkg --size 40x20 --fill none -o a.png --save outlined.oxm");
    Succeeds("draw points.gpkg --size 40x20 -o a.png --save marked.oxm");
    ASSERT_EQ(Shell("cp points.gpkg data/countries.gpkg && cp countries.gpkg points.gpkg").exit_code, 0);
    for (const char* map : {"filled.oxm", "outlined.oxm"}) {
        for (const std::string& command : {"draw " + std::string(map) + " -o b.png --size 40x20",
                                           "cache build " + std::string(map) + " -o tiles --levels 0-1"}) {
            ExpectRefusal(command, 1,
                          std::string(map) +
                              ": layer countries has symbols for areas or lines, which draw none of the points "
                              "that its data holds");
        }
    }
    EXPECT_FALSE(fs::exists(folder_ / "b.png"));
    EXPECT_FALSE(fs::exists(folder_ / "tiles/_alllayers"));
    Succeeds("draw marked.oxm -o b.png --size 40x20");
    EXPECT_THAT(Succeeds("table filled.oxm"), testing::HasSubstr("Brazil"));
}

/// How a saved map of the countries labels them.
struct Labelling {
    std::u16string field;
    /// What labels a class that names no field.
    std::u16string display_field;
    bool shown = true;
    bool placed = true;
    bool barrier = false;
    /// Joins a table whose "title" of each country is its name.
    bool joined = false;
};

/// Saves, as the program does, a map of the countries that `labelling` labels.
void SaveCountries(const fs::path& folder, const std::string& file, const Labelling& labelling) {
    ComPtr<IFeatureClass> countries;
    ASSERT_OK(OpenFeatureClass(ToUtf16((folder / "countries.gpkg").string()), u"countries", countries));
    const auto layer = Create<ILabelledLayer>(CLSID_FeatureLayer);
    ASSERT_OK(layer->SetFeatureClass(countries));
    layer->SetName(BString(u"countries"));
    layer->SetDisplayField(BString(labelling.display_field));
    if (labelling.joined) {
        ComPtr<ITable> notes;
        ASSERT_OK(OpenTable(ToUtf16((folder / "notes.csv").string()), u"", notes));
        const auto join =
            Get(Create<IRelationshipClassFactory>(CLSID_RelationshipClassFactory), &IRelationshipClassFactory::Create,
                BString(u"notes"), countries.As<IObjectClass>(), BString(u"name"), notes.As<IObjectClass>(),
                BString(u"country"), nullptr, nullptr, RelationshipKind::OneToMany);
        ASSERT_OK(layer.As<IDisplayRelationshipClass>()->DisplayRelationshipClass(join, kJoinKeepAllRows));
    }
    const auto label_class = Create<ILabelClass>(CLSID_LabelClass);
    label_class->SetExpression(BString(labelling.field));
    label_class->SetSymbol(MakeTextSymbol(kBlack, 9));
    label_class->SetShowLabels(ToVariantBool(labelling.shown));
    const auto placement = Get(label_class.As<ILabelClassPlacement>(), &ILabelClassPlacement::GetPlacement);
    placement.As<ILabelPlacement>()->SetPlaceLabels(ToVariantBool(labelling.placed));
    placement.As<ILabelBarrierSettings>()->SetIsBarrier(ToVariantBool(labelling.barrier));
    const auto classes = Create<ILabelClassCollection>(CLSID_LabelClassCollection);
    classes->Add(label_class);
    layer->SetLabelClasses(classes);
    layer->SetShowLabels(VARIANT_TRUE);
    const auto map = Create<IMap>(CLSID_Map);
    ASSERT_OK(map->AddLayer(layer));

    const auto bytes = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    const auto document = Create<IObjectStream>(CLSID_ObjectStream);
    document->SetStream(bytes);
    document->SetDocumentFolder(BString(ToUtf16(folder.string())));
    ASSERT_OK(document->SaveObject(map));
    const BYTE* data = nullptr;
    uint32_t size = 0;
    ASSERT_OK(bytes->GetBytes(&data, &size));
    MapFile saved;
    saved.layers = 1;
    saved.stream.assign(reinterpret_cast<const char*>(data), size);
    WriteBytes(folder / file, saved.Sealed());
}

// A map is refused for its labels only when they would be left out: a class that places none, or one that names a
// field of a joined table by its bare name, has all the labels it asks for.
TEST_F(SavedMap, IsRefusedForItsLabelsOnlyWhenTheyWouldBeLeftOut) {
    ASSERT_EQ(Shell("ogr2ogr -f CSV notes.csv countries.gpkg -sql 'SELECT name AS country, name AS title FROM "
                    "countries'")
                  .exit_code,
              0);
    const auto picture = [&](const std::string& name, const Labelling& labelling) {
        SaveCountries(folder_.Path(), name + ".oxm", labelling);
        Succeeds("draw " + name + ".oxm --size 360x180 -o " + name + ".png");
        return ReadBytes(folder_ / (name + ".png"));
    };
    const std::string unlabelled = picture("unlabelled", {.field = u"name", .shown = false});
    const std::string labelled = picture("labelled", {.field = u"name"});
    ASSERT_FALSE(labelled == unlabelled);

    EXPECT_TRUE(picture("unplaced", {.field = u"gone", .placed = false}) == unlabelled);
    EXPECT_TRUE(picture("barrier", {.field = u"gone", .placed = false, .barrier = true}) == unlabelled);
    EXPECT_TRUE(picture("hidden", {.field = u"gone", .shown = false}) == unlabelled);
    EXPECT_TRUE(picture("joined", {.field = u"title", .joined = true}) == labelled);
    EXPECT_TRUE(picture("qualified", {.field = u"notes.title", .joined = true}) == labelled);
    EXPECT_TRUE(picture("displayed", {.display_field = u"title", .joined = true}) == labelled);

    for (const auto& [name, labelling] : {std::pair<std::string, Labelling>{"gone", {.field = u"gone"}},
                                          {"gone_joined", {.field = u"gone", .joined = true}},
                                          {"unjoined", {.field = u"title"}},
                                          {"gone_displayed", {.display_field = u"gone"}}}) {
        SaveCountries(folder_.Path(), name + ".oxm", labelling);
        ExpectRefusal("draw " + name + ".oxm -o " + name + ".png", 1,
                      name + ".oxm: layer countries labels its features by " +
                          ToUtf8(labelling.field + labelling.display_field) + ", which its data does not have");
        EXPECT_FALSE(fs::exists(folder_ / (name + ".png")));
    }
}

TEST_F(SavedMap, ThatLostLayersIsRefusedWithTheirNumber) {
    Succeeds("draw countries.gpkg --size 40x20 -o a.png --save one.oxm");
    Succeeds("draw countries.gpkg countries.gpkg --size 40x20 -o a.png --save two.oxm");
    MapFile two(ReadBytes(folder_ / "two.oxm"));
    EXPECT_EQ(two.layers, 2u);

    // The second layer stands last in the stream. The file is sealed again, as a program would write it that saved
    // a layer that this one cannot make.
    const size_t second = two.stream.rfind(
        std::string_view(reinterpret_cast<const char*>(&CLSID_FeatureLayer), sizeof CLSID_FeatureLayer));
    ASSERT_NE(second, std::string::npos);
    two.stream[second + 15] = static_cast<char>(two.stream[second + 15] ^ 0x5A);
    WriteBytes(folder_ / "lost.oxm", two.Sealed());
    for (const char* reader : {"draw lost.oxm -o b.png", "table lost.oxm"}) {
        ExpectRefusal(reader, 1, "lost.oxm: 1 of 2 saved layers could not be read");
    }

    // A file from before the frame cannot tell how many layers it had, but one that lost them all is refused.
    MapFile one(ReadBytes(folder_ / "one.oxm"));
    ASSERT_EQ(MakeLayersUnknown(one.stream), 1u);
    WriteBytes(folder_ / "old.oxm", one.stream);
    ExpectRefusal("draw old.oxm -o b.png", 1, "old.oxm is damaged: none of its layers could be read");
    EXPECT_FALSE(fs::exists(folder_ / "b.png"));
}

TEST_F(SavedMap, FromBeforeTheFrameStillDrawsTheSamePixels) {
    Succeeds("draw countries.gpkg --crs EPSG:8857 --color-by map_color --label name -o a.png --save a.oxm");
    WriteBytes(folder_ / "old.oxm", MapFile(ReadBytes(folder_ / "a.oxm")).stream);
    Succeeds("draw a.oxm -o framed.png --save framed.oxm");
    Succeeds("draw old.oxm -o old.png --save again.oxm");
    EXPECT_TRUE(ReadBytes(folder_ / "framed.png") == ReadBytes(folder_ / "old.png"));
    EXPECT_TRUE(ReadBytes(folder_ / "framed.oxm") == ReadBytes(folder_ / "again.oxm"));
}

TEST_F(SavedMap, MovesWithTheDataInItsFolder) {
    fs::create_directories(folder_ / "maps/data");
    fs::copy_file(folder_ / "countries.gpkg", folder_ / "maps/near.gpkg");
    fs::copy_file(folder_ / "countries.gpkg", folder_ / "maps/data/below.gpkg");
    // Names that would read as a driver's prefix, or as a workspace in memory.
    fs::copy_file(folder_ / "countries.gpkg", folder_ / "maps/ab:c.gpkg");
    fs::copy_file(folder_ / "countries.gpkg", folder_ / "maps/memory:d.gpkg");
    Shell(
        "gdal_rasterize -q -burn 200 -ot Byte -ts 90 45 -te -180 -90 180 90 -l countries countries.gpkg "
        "maps/data/land.tif");
    ASSERT_TRUE(fs::exists(folder_ / "maps/data/land.tif"));
    const std::string sources =
        "maps/near.gpkg maps/data/below.gpkg maps/ab:c.gpkg maps/memory:d.gpkg maps/data/land.tif countries.gpkg";
    Succeeds("draw " + sources + " --size 90x45 --fill none -o before.png --save maps/world.oxm");

    // Deeper than before, so that a path from the map to data outside its folder would no longer lead there.
    fs::create_directories(folder_ / "moved/further");
    fs::rename(folder_ / "maps", folder_ / "moved/further/maps");
    Succeeds("draw moved/further/maps/world.oxm --size 90x45 -o after.png");
    EXPECT_TRUE(ReadBytes(folder_ / "before.png") == ReadBytes(folder_ / "after.png"));

    // Each missing source is named by the path that was tried.
    const fs::path moved = folder_ / "moved/further/maps";
    for (const fs::path& source : {moved / "data/below.gpkg", moved / "ab:c.gpkg", moved / "memory:d.gpkg",
                                   moved / "data/land.tif", folder_ / "countries.gpkg"}) {
        fs::rename(source, folder_ / "aside");
        ExpectRefusal("draw moved/further/maps/world.oxm -o c.png", 1, source.string());
        fs::rename(folder_ / "aside", source);
    }
    EXPECT_FALSE(fs::exists(folder_ / "c.png"));
}

}  // namespace
}  // namespace oxar::test

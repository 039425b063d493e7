/*
 * Feeds arbitrary bytes to the readers of maps, scale bar XML, cache jobs, cache configurations,
 * tile bundles and display expressions, and then uses what they produced. Each target supplies its
 * own sound seeds; its Run loads an input, saves, draws or evaluates the result, and answers
 * whether the input was accepted. Targets maps names to factories, so a target and its scratch
 * data come into being only when its factory is called. One target serves many inputs, so Run
 * recreates or overwrites what an earlier input touched.
 */
#include "targets.h"

#include <algorithm>

#include "oxar/carto/bookmarks.h"
#include "oxar/carto/cache_jobs.h"
#include "oxar/carto/insets.h"
#include "oxar/carto/legend.h"
#include "oxar/carto/map_contents.h"
#include "oxar/carto/north_arrow.h"
#include "oxar/carto/overview.h"
#include "oxar/carto/scale_bar.h"
#include "oxar/carto/scale_text.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/carto/tile_cache.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/expressions.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/xml.h"
#include "platform/kernos/streams.h"
#include "platform/quire/cache_utils.h"
#include "support/data_fixtures.h"
#include "support/files.h"
#include "support/map_fixture.h"
#include "support/sheet.h"

namespace oxar::fuzz {
namespace {

using namespace test;

// Puts an object through its writer, into memory that is thrown away. Callers do this even after a
// failed load, so writers meet half-loaded objects too; the outcome of the save does not count.
void SaveAgain(IUnknown* object) {
    ComPtr<IMemoryStream> stream;
    CreateMemoryStream({}, stream.Put());
    SaveObject(object, stream, FALSE);
}

/// A scale bar is laid out in time linear in its 16-bit division count, and soundly at any count; past this many
/// divisions a run would spend seconds building elements that no pixel shows.
constexpr int16_t kMostDivisionsDrawn = 256;

// A null surround is passed over, and so is a scale bar of 257 divisions, while one of 256 is
// still drawn. The rectangle leaves a margin of 2 on each side of the 64 by 64 page.
void DrawSurround(IMapSurround* surround) {
    if (!surround || Get(As<IScaleBar>(surround), &IScaleBar::GetDivisions) > kMostDivisionsDrawn) return;
    const Sheet page(64, 64);
    surround->Draw(page, nullptr, MakeEnvelope({2, 2, 62, 62}));
}

class MapStream final : public Target {
    static constexpr CLSID kSurrounds[] = {CLSID_Legend,
                                           CLSID_AlternatingScaleBar,
                                           CLSID_SingleDivisionScaleBar,
                                           CLSID_ScaleLine,
                                           CLSID_MarkerNorthArrow,
                                           CLSID_ScaleText,
                                           CLSID_Overview,
                                           CLSID_MapInset};

    // Answers ten streams: the map without surrounds in the oldest version, one map for each of
    // the eight surrounds, and one that holds all eight. The group, clip shape, bookmark and table
    // give the reader more kinds of content to go through.
    std::vector<std::string> Seeds() override {
        const auto map = Create<IMap>(CLSID_Map);
        map->AddLayer(MakeLayer(CLSID_GroupLayer, "group", {MakeFeatureLayer("land", land_)}));
        const auto parks = MakeFeatureLayer("parks", land_);
        map->AddLayer(parks);
        map->SetClipGeometry(MakeRectangle({0, 0, 50, 50}));
        map.As<IMapBookmarks>()->AddBookmark(Create<ISpatialBookmark>(CLSID_AOIBookmark));
        const auto table = Create<IStandaloneTable>(CLSID_StandaloneTable);
        table->SetTable(land_.As<ITable>());
        map.As<IStandaloneTableCollection>()->AddStandaloneTable(table);

        std::vector<std::string> seeds{SaveBytes(map, kOldestDocumentVersion)};
        for (const CLSID& id : kSurrounds) {
            // Without this each seed would also hold the surrounds of the ones before it.
            map->ClearMapSurrounds();
            Get(map, &IMap::CreateMapSurround, MakeUid(id), nullptr);
            seeds.push_back(SaveBytes(map));
        }
        // All of them at once, over a layer that is labelled.
        map->ClearMapSurrounds();
        for (const CLSID& id : kSurrounds) Get(map, &IMap::CreateMapSurround, MakeUid(id), nullptr);
        parks.As<ILabelledLayer>()->SetShowLabels(VARIANT_TRUE);
        seeds.push_back(SaveBytes(map));
        return seeds;
    }

    bool Run(std::string_view input) override {
        const auto map = Create<IMap>(CLSID_Map);
        const bool loaded = SUCCEEDED(LoadBytes(map, input));
        SaveAgain(map);
        if (!loaded) return false;
        Sheet sheet(64, 64);
        const RECT frame{0, 0, 64, 64};
        map.As<IActiveView>()->Output(ToOleHandle(sheet.Bitmap().CreateDCW()), 72, &frame, nullptr, nullptr);
        // A stream can name one surround many times over, at a few bytes each.
        const int32_t drawn = std::min<int32_t>(Get(map, &IMap::GetMapSurroundCount), std::size(kSurrounds));
        // Draws at most eight surrounds, as many as there are kinds: of a stream with 1,000 only
        // the first eight are drawn.
        for (int32_t i = 0; i < drawn; ++i) DrawSurround(Get(map, &IMap::GetMapSurround, i));
        return true;
    }

    ScratchWorkspace workspace_;
    ComPtr<IFeatureClass> land_ =
        MakeFeatureClass(workspace_, u"land", kWebMercator, {{u"name"}}, {{"POLYGON ((0 0, 0 90, 90 0, 0 0))", "a"}});
};

class ScaleBarXml final : public Target {
    static constexpr CLSID kStyles[] = {CLSID_AlternatingScaleBar, CLSID_HollowScaleBar, CLSID_SingleDivisionScaleBar};

    std::vector<std::string> Seeds() override {
        std::vector<std::string> seeds;
        for (const CLSID& id : kStyles) {
            const auto data = Create<IXMLData>(CLSID_XMLData);
            Create<IXMLSerialize>(id)->WriteXml(data);
            seeds.push_back(ToUtf8(Get(data, &IXMLData::SaveToText).View()));
        }
        return seeds;
    }

    bool Run(std::string_view input) override {
        const auto data = Create<IXMLData>(CLSID_XMLData);
        if (FAILED(data->LoadFromText(BString(ToUtf16(input))))) return false;
        // The input's length picks the style: 100 bytes give 100 % 3 = 1, the hollow scale bar. A
        // seed may thus be read by another style than the one that wrote it, and the replay test
        // still expects it to be accepted.
        const auto bar = Create<IXMLSerialize>(kStyles[input.size() % std::size(kStyles)]);
        const bool read = SUCCEEDED(bar->ReadXml(data));
        bar->WriteXml(Create<IXMLData>(CLSID_XMLData));
        DrawSurround(bar.As<IMapSurround>());
        return read;
    }
};

class JobStream final : public Target {
    std::vector<std::string> Seeds() override {
        const auto exporting = Create<IMapCacheExporterJob>(CLSID_MapCacheExporterJob);
        exporting->SetCacheName(BString(u"Layers"));
        exporting->SetAreaEnvelope(MakeEnvelope({0, 0, 9, 9}, MakeSpatialReference(kWebMercator)));
        exporting->SetAreaGeometry(MakeRectangle({0, 0, 9, 9}));
        return {SaveBytes(exporting), SaveBytes(Create<IUnknown>(CLSID_ConvertCacheStorageFormatJob))};
    }

    bool Run(std::string_view input) override {
        bool loaded = false;
        for (const CLSID& id : {CLSID_MapCacheExporterJob, CLSID_ConvertCacheStorageFormatJob}) {
            const auto job = Create<IUnknown>(id);
            // Both kinds are tried on every input, as |= does not stop at the first success; one
            // that loads is enough for acceptance.
            loaded |= SUCCEEDED(LoadBytes(job, input));
            SaveAgain(job);
        }
        return loaded;
    }
};

class CacheConfiguration final : public Target {
    std::vector<std::string> Seeds() override { return {ReadBytes(SourceFile("fuzz/corpus/configuration/sound.xml"))}; }

    bool Run(std::string_view input) override {
        // The reader takes a path, so the input goes through a file, which the write at the end
        // overwrites and the next run replaces.
        WriteBytes(file_, input);
        CacheDescription description;
        if (FAILED(CacheUtils::ReadCacheConfiguration(file_.u16string(), description))) return false;
        int32_t count = 0;
        CacheUtils::EstimateCacheTileCount(description.scheme, MakeEnvelope({-1e7, -1e7, 1e7, 1e7}), nullptr, &count);
        CacheUtils::WriteCacheConfiguration(file_.u16string(), description);
        return true;
    }

    TempFolder folder_;
    std::filesystem::path file_ = folder_ / "conf.xml";
};

class BundleFile final : public Target {
    static constexpr int32_t kLast = 3;

    std::vector<std::string> Seeds() override {
        const auto bundle = Create<ITilesTable>(CLSID_TilesTable);
        bundle->Create(path_, nullptr, 0, kLast, 0, kLast);
        // Rows 0 to 2 get a tile and row 3 stays empty, so Run, which reads rows 0 to 3, meets
        // both stored and absent tiles in the seed.
        for (int32_t row = 0; row < kLast; ++row) bundle->PutTile(row, 1, Tile());
        bundle->Close();
        return {ReadBytes(file_)};
    }

    bool Run(std::string_view input) override {
        WriteBytes(file_, input);
        const auto bundle = Create<ITilesTable>(CLSID_TilesTable);
        if (FAILED(bundle->Open(path_, 0, 0, VARIANT_FALSE))) return false;
        // Reading comes before the changes below, so that it sees the input as it came.
        for (int32_t row = 0; row <= kLast; ++row) Get(bundle, &ITilesTable::GetTile, row, 1);
        bundle->PutTile(kLast, kLast, Tile());
        bundle->DeleteTile(nullptr, 0, 0, 1);
        return true;
    }

    static ComPtr<IMemoryBlobStream> Tile() {
        auto tile = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
        tile->Write("a tile", 6, nullptr);
        return tile;
    }

    TempFolder folder_;
    BString path_{folder_.Path().u16string()};
    // Create and Open are given only the folder, so this name must be the one the bundle gets
    // there for a first row and column of 0.
    std::filesystem::path file_ = folder_ / "0_0.bundle";
};

class DisplayExpression final : public Target {
    // The first seed is a single expression; the second is a function of two statements whose
    // result is the value assigned to FindLabel. For the one town Share comes to -700,000 * 2.5 =
    // -1,750,000.
    std::vector<std::string> Seeds() override {
        return {R"~(Upper([name]) & " (""" & Round([people] / 1000, 1) & Trim(" thousand) "))~",
                R"~(Share = -[people] * (2 + 0.5); FindLabel = [name] & ": " & Round(Share, 0))~"};
    }

    bool Run(std::string_view input) override {
        const BString text(ToUtf16(input));
        const auto parser = Get(Create<IDisplayExpression>(CLSID_DisplayExpression), &IDisplayExpression::GetParser);
        auto compiled = Get(parser, &IExpressionParser::CompileSimple, 0, text);
        // Tried only when the text does not compile as a simple expression.
        if (!compiled) compiled = Get(parser, &IExpressionParser::CompileFunction, text, BString(u"FindLabel"));
        const auto row = Get(towns_, &ITable::GetRow, 1);
        // Text that compiles but evaluates to nothing counts as rejected.
        return !Get(compiled.As<ICompiledExpression>(), &ICompiledExpression::Evaluate, row, nullptr).IsEmpty();
    }

    ScratchWorkspace workspace_;
    ComPtr<ITable> towns_ =
        MakeTable(workspace_, u"towns", {{u"name"}, {u"people", FieldType::Integer}}, {{"Oslo", 700000}});
};

template <class Kind>
std::unique_ptr<Target> MakeTarget() {
    return std::make_unique<Kind>();
}

}  // namespace

const std::map<std::string, std::function<std::unique_ptr<Target>()>>& Targets() {
    // Built on the first call and kept, so the reference stays valid. The fuzzer and the replay
    // test find targets only here, so a new one needs an entry.
    static const std::map<std::string, std::function<std::unique_ptr<Target>()>> targets = {
        {"bundle", MakeTarget<BundleFile>},
        {"configuration", MakeTarget<CacheConfiguration>},
        {"expression", MakeTarget<DisplayExpression>},
        {"job", MakeTarget<JobStream>},
        {"map", MakeTarget<MapStream>},
        {"scale_bar", MakeTarget<ScaleBarXml>},
    };
    return targets;
}

}  // namespace oxar::fuzz

#include <thread>

#include "data_testing.h"
#include "oxar/com/connection_points.h"
#include "oxar/suite/basics.h"
#include "platform/kernos/streams.h"

namespace oxar::test {
namespace {

std::string SavedBytes(IUnknown* name, std::u16string_view folder = {}) {
    const auto stream = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    ComPtr<IObjectStream> document;
    CreateDocumentStream(stream, kNewestDocumentVersion, folder, document.Put());
    EXPECT_OK(SaveObject(name, document, 0));
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    stream->GetBytes(&bytes, &size);
    return {bytes, bytes + size};
}

ComPtr<IName> LoadName(const std::string& bytes, std::u16string_view folder = {}) {
    const auto stream = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    stream->LoadBytes(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    ComPtr<IObjectStream> document;
    CreateDocumentStream(stream, kNewestDocumentVersion, folder, document.Put());
    return StreamReader(document.As<IStream>()).Get<ComPtr<IName>>();
}

class Listener final : public CountedObject<IWorkspaceEvents2, Inherited<IWorkspaceEvents>, IObjectClassSchemaEvents> {
public:
    std::string heard;

    HRESULT OnDatasetCreated(IDataset* dataset) override { return Note("created", Get(dataset, &IDataset::GetName)); }
    HRESULT OnDatasetRenamed(IDataset*, BSTR, BSTR name) override { return Note("renamed", name); }
    HRESULT OnDatasetDeleted(IDataset* dataset) override { return Note("deleted", Get(dataset, &IDataset::GetName)); }
    HRESULT OnDatasetChanged(IDataset* dataset) override { return Note("changed", Get(dataset, &IDataset::GetName)); }
    HRESULT OnFieldAdded(BSTR name) override { return Note("added", name); }
    HRESULT OnFieldDeleted(BSTR name) override { return Note("dropped", name); }
    HRESULT OnSchemaChanged() override { return Note("schema", nullptr); }

private:
    HRESULT Note(const std::string& what, BSTR name) {
        return Store(heard, heard + what + ' ' + ToUtf8(View(name)) + "; ");
    }
};

TEST(Workspace, ASourceHasOneIdentityUntilItsFileIsReplaced) {
    const TempFolder folder;
    const ScratchWorkspace workspace(folder / "a.gpkg");
    const auto towns = MakeTowns(workspace);
    std::filesystem::create_symlink(folder / "a.gpkg", folder / "link.gpkg");
    ComPtr<ITable> again;
    for (const char* path : {"./a.gpkg", "link.gpkg"}) {
        ASSERT_OK(OpenTable((folder / path).u16string(), u"TOWNS", again));
        EXPECT_EQ(again, towns);
    }
    EXPECT_EQ(Get(towns.As<IDataset>(), &IDataset::GetWorkspace), workspace.Get());

    std::filesystem::rename(folder / "a.gpkg", folder / "moved.gpkg");
    EXPECT_TRUE(FAILED(OpenTable(workspace.Path(), u"towns", again)));
    EXPECT_NE(ScratchWorkspace(folder / "a.gpkg").Get(), workspace.Get());
}

TEST(Workspace, EachThreadHasItsOwnConnectionEvenToMemory) {
    const ScratchWorkspace workspace;
    const auto towns = MakeTowns(workspace);
    const auto name = Get(As<IDataset>(workspace.Get()), &IDataset::GetName);
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            const auto own =
                Get(Create<IWorkspaceFactory>(CLSID_MemoryWorkspaceFactory), &IWorkspaceFactory::Open, name, 0U);
            ASSERT_TRUE(own);
            EXPECT_NE(own, workspace.Get());
            const auto table = Get(own.As<IFeatureWorkspace>(), &IFeatureWorkspace::OpenTable, BString(u"towns"));
            for (int k = 0; k < 50; ++k) EXPECT_EQ(Dump(table, u"fid", FilterBy(MakeEnvelope({5, 58, 6, 61}))), "2; 5");
        });
    }
}

TEST(Workspace, TellsListenersOfEachChangeOnce) {
    const ScratchWorkspace workspace;
    const auto listener = Make<Listener>();
    const auto connect = [&](REFCLSID helper_class, REFIID events, IUnknown* source) {
        auto helper = Create<IConnectionHelper>(helper_class);
        EXPECT_OK(helper->AdviseSource(listener->AsUnknown(), events, source));
        return helper;
    };
    const auto first = connect(CLSID_WorkspaceEventsHelper, IWorkspaceEvents::kIid, workspace.Get());
    const auto second = connect(CLSID_WorkspaceEvents2Helper, IWorkspaceEvents2::kIid, workspace.Get());
    const auto towns = MakeTowns(workspace);
    const auto third = connect(CLSID_SchemaEventsHelper, IObjectClassSchemaEvents::kIid, towns);

    const auto reading = Get(towns, &ITable::Search, nullptr, VARIANT_TRUE);
    Get(reading, &ICursor::NextRow);
    ASSERT_OK(towns->AddField(MakeField(u"mayor", FieldType::String)));
    ASSERT_OK(towns->DeleteField(MakeField(u"region", FieldType::String)));
    EXPECT_EQ(Dump(towns, u"name,people,mayor", MakeQueryFilter(u"fid = 1")), "Oslo,700,null");
    ASSERT_OK(towns.As<IDataset>()->Delete());
    EXPECT_EQ(listener->heard,
              "created towns; added mayor; changed towns; dropped region; changed towns; deleted towns; ");

    EXPECT_EQ(DumpCursor(reading, u"region"), "W; N; null; W");
    ComPtr<ICursor> cursor;
    EXPECT_THAT(FailureOf(towns->Search(nullptr, VARIANT_TRUE, cursor.Put())), HasSubstr("deleted"));
    EXPECT_NE(MakeTowns(workspace), towns);
    first->UnadviseSource(workspace.Get());
    second->UnadviseSource(workspace.Get());
    third->UnadviseSource(towns);
}

TEST(Workspace, TheCacheServesItsAreaUntilItIsEmptiedOrWrittenTo) {
    const TempFolder folder;
    const ScratchWorkspace workspace(folder / "a.gpkg");
    const auto towns = MakeTowns(workspace);
    const auto cache = As<IWorkspaceCache>(workspace.Get());
    const auto names = Create<INameList>(CLSID_NameList);
    names->Add(BString(u"of another workspace"));
    names->Add(BString(u"towns"));
    const auto fill = [&](ITrackCancel* tracker) {
        EXPECT_OK(cache.As<IWorkspaceCacheFill>()->FillCache(0, MakeEnvelope({5, 60, 6, 61}), names, 2, tracker));
        return Get(cache, &IWorkspaceCache::IsCacheValid);
    };
    EXPECT_FALSE(fill(CancelledTracker()));
    EXPECT_TRUE(fill(nullptr));

    ASSERT_EQ(
        RunCommand("ogrinfo -q " + (folder / "a.gpkg").string() + " -sql 'UPDATE towns SET people = 1'").exit_code, 0);
    const auto inside = FilterBy(MakeEnvelope({4.6, 59.6, 6.4, 61.4}));
    EXPECT_EQ(Dump(towns, u"name,people", inside), "Bergen,290");
    EXPECT_EQ(Dump(towns, u"name,people", FilterBy(MakeEnvelope({5, 58, 6, 61}))), "Bergen,1; Stavanger,1");
    cache->EmptyCache();
    EXPECT_EQ(Dump(towns, u"name,people", inside), "Bergen,1");

    EXPECT_TRUE(fill(nullptr));
    ASSERT_OK(towns->DeleteSearchedRows(inside));
    EXPECT_FALSE(Get(cache, &IWorkspaceCache::IsCacheValid));
    EXPECT_EQ(Dump(towns, u"name", inside), "");
}

TEST(Names, LoadBackEqualAndOpen) {
    const auto countries = OpenCountries();
    const auto name = Get(countries.As<IDataset>(), &IDataset::GetFullName);
    const std::string bytes = SavedBytes(name);
    const auto loaded = LoadName(bytes);
    EXPECT_EQ(SavedBytes(loaded), bytes);
    EXPECT_TRUE(Supports<IFeatureClassName>(loaded));
    EXPECT_TRUE(SameObject(Get(loaded, &IName::Open), countries));
    for (size_t size = 0; size < bytes.size(); size += 7) EXPECT_FALSE(LoadName(bytes.substr(0, size)));

    const std::string relative =
        SavedBytes(MakeDatasetName(CLSID_FeatureClassName, u"../data/countries.gpkg", u"countries"));
    EXPECT_EQ(SavedBytes(LoadName(relative, SourceFile("tests").u16string())), bytes);
}

std::u16string SavedPath(std::u16string_view path, std::u16string_view folder) {
    const auto saved = LoadName(SavedBytes(MakeDatasetName(CLSID_TableName, path, u"t"), folder));
    return Get(Get(saved.As<IDatasetName>(), &IDatasetName::GetWorkspaceName), &IWorkspaceName::GetPath).Text();
}

TEST(Names, OfDataInTheDocumentsFolderAreSavedRelativeToIt) {
    const TempFolder folder;
    const std::filesystem::path maps = folder / "maps";
    std::filesystem::create_directories(maps / "data");
    std::filesystem::create_directory_symlink(maps, folder / "link");
    const auto in = [](const std::filesystem::path& path) { return path.u16string(); };
    const struct {
        std::u16string path;
        std::u16string saved;
    } cases[] = {
        {in(maps / "a.gpkg"), u"a.gpkg"},
        {in(maps / "data/b.gpkg"), u"data/b.gpkg"},
        {in(maps / "data"), u"data"},
        {in(folder / "link/data/b.gpkg"), u"data/b.gpkg"},
        {in(maps / "data/../c.gpkg"), u"c.gpkg"},
        {in(folder / "a.gpkg"), in(folder / "a.gpkg")},
        {in(folder / "maps2/a.gpkg"), in(folder / "maps2/a.gpkg")},
        {u"relative/a.gpkg", u"relative/a.gpkg"},
        {u"/vsizip/" + in(maps / "a.zip"), u"/vsizip/" + in(maps / "a.zip")},
        {u"memory:scratch", u"memory:scratch"},
    };
    for (const auto& [path, saved] : cases) EXPECT_EQ(SavedPath(path, in(maps)), saved) << ToUtf8(path);
    EXPECT_EQ(SavedPath(in(maps / "a.gpkg"), u""), in(maps / "a.gpkg"));

    // Read back in the document's folder, wherever that is.
    const auto loaded =
        LoadName(SavedBytes(MakeDatasetName(CLSID_TableName, in(maps / "data"), u"t"), in(maps)), in(folder / "moved"));
    EXPECT_EQ(Get(Get(loaded.As<IDatasetName>(), &IDatasetName::GetWorkspaceName), &IWorkspaceName::GetPath),
              in(folder / "moved/data"));
}

TEST(Names, NeverSaveAPassword) {
    const struct {
        const char16_t* path;
        const char16_t* saved;
    } cases[] = {
        {u"PG:host=h password=hunter2 user=u", u"PG:host=h user=u"},
        {u"PG:user=u PASSWORD = 'hunter \\'2' port=1", u"PG:user=u port=1"},
        {u"ODBC:server=h;PWD={hunter;2};uid=u", u"ODBC:server=h;uid=u"},
        {u"ODBC:u/hunter2@source", u"ODBC:u@source"},
        {u"/vsicurl/https://u:hunter2@example.org/a.gpkg", u"/vsicurl/https://u@example.org/a.gpkg"},
        {u"https://example.org:8080/a?password=hunter2&f=1", u"https://example.org:8080/a?f=1"},
        {u"/data/password=no/a.gpkg", u"/data/password=no/a.gpkg"},
    };
    for (const auto& [path, saved] : cases) {
        const auto loaded = LoadName(SavedBytes(MakeDatasetName(CLSID_TableName, path, u"t")));
        const auto workspace = Get(loaded.As<IDatasetName>(), &IDatasetName::GetWorkspaceName);
        EXPECT_EQ(Get(workspace, &IWorkspaceName::GetPath), saved);
    }
}

}  // namespace
}  // namespace oxar::test

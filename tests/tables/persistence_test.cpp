/// The table's stream, and documents whose data is away.
#include "oxar/carto/map_contents.h"
#include "oxar/com/scope.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/selection_environment.h"
#include "oxar/suite/time.h"
#include "oxar/suite/workspaces.h"
#include "platform/kernos/streams.h"
#include "support/extended_objects.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "tables/table_fixture.h"

namespace oxar::test {
namespace {

namespace fs = std::filesystem;

class TableStream : public TableTest {
protected:
    /// A stream as a program of that version writes it; `ids` are the count and the items of the selection.
    std::string Handwritten(int16_t version, const Ids& ids = {0}, IUnknown* source = nullptr) {
        const auto stream = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
        StreamWriter out(stream);
        const ComPtr<IUnknown> none;
        const auto info = Create<IFieldInfo>(CLSID_FieldInfo);
        info->SetAlias(Text("Size"));
        // The 2 counts the pairs of field name and info that follow. The last string is the
        // display field, which is why row 2 later shows as its area, "20".
        out.Write(version, source ? source : NameOfDataset(parcels_).Get(), 2, String(u"area"), info, String(u"gone"),
                  info, String(u"area"));
        // The 1 is the number of relates, followed by their names.
        if (version >= 2) out.Write(1, NameOfDataset(Relate(owners_, "town", towns_, "id")));
        // The ids go out as raw 32-bit numbers, the count first. The default {0} is an empty
        // selection, and {1, 2} is one id, the 2. They end a version 3 stream, so the tests of
        // damaged ids use that version.
        if (version >= 3) out.Write(none).WriteBytes(ids.data(), ids.size() * sizeof ids[0]);
        // These lines follow the layout of the stream and not the order of the versions: the join
        // type stands before the join it belongs to. Swapping them would break versions 5 and up.
        if (version >= 5) out.Write(kJoinMatchingRows);
        if (version >= 4) out.Write(NameOfDataset(Relate(parcels_, "owner", owners_, "id")));
        if (version >= 6) out.Write(String(u"Old"));
        if (version == 7) out.Write(String(u"dropped"));
        if (version >= 9) out.Write(String(u"area > 15"));
        if (version >= 10) out.Write(0);
        if (version >= 11) out.Write(String(u"general"), none);
        // Versions 11 and 12 alone carry this list, with a 16-bit count. A reader has to step over
        // it, as the tests expect no extension from it.
        if (version == 11 || version == 12) out.Write(int16_t{1}, MakeUid(CLSID_Map), none);
        std::string written = BytesOf(stream);
        // The time parts come after everything above and exist as finished bytes, so the stream is
        // turned into a string first and the rest is appended to that.
        if (version >= 12) written += TimePartsOfANewTable();
        if (version >= 14) {
            const auto extensions = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
            // Version 14 counts its extensions with a full integer, unlike the 16-bit count in
            // versions 11 and 12.
            StreamWriter(extensions).Write(1, MakeUid(CLSID_Map));
            written += BytesOf(extensions);
        }
        return written;
    }

    static std::string BytesOf(IMemoryBlobStream* stream) {
        const BYTE* bytes = nullptr;
        uint32_t size = 0;
        stream->GetBytes(&bytes, &size);
        // Copies the bytes, so the result does not depend on the stream staying alive.
        return std::string(bytes, bytes + size);
    }

    /// What version 13 adds to version 10, less the general property and the display expression.
    static std::string TimePartsOfANewTable() {
        const auto table = Create<IStandaloneTable>(CLSID_StandaloneTable);
        const auto stream = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
        StreamWriter(stream).Write(String(), ComPtr<IUnknown>());
        // Document 4 gets version 13 and document 3 gets version 10. Cutting off the length of the
        // shorter save, and then that of an empty string and a null object, leaves the time parts.
        // This holds because a new table has an empty general property and no display expression,
        // and because both versions begin with parts of equal length.
        return SaveBytes(table, 4).substr(SaveBytes(table, 3).size() + Get(stream, &IMemoryBlobStream::GetSize));
    }

    static ComPtr<IName> NameOfDataset(IUnknown* dataset) { return Get(As<IDataset>(dataset), &IDataset::GetFullName); }

    HRESULT LoadAnew(const std::string& bytes) {
        // A new table makes sure that nothing seen after the load is left over from an earlier
        // one.
        table_ = Create<IStandaloneTable>(CLSID_StandaloneTable);
        return LoadBytes(table_, bytes);
    }

    // Gives the table something in each optional part of the stream. The join comes first, since
    // the names below, such as "parcels.sold", are those of the joined table, and the earlier
    // expression is stored under the join's relationship class. The definition query precedes the
    // selection, so rows 2, 3 and 4 get selected.
    void Furnish() {
        ASSERT_OK(JoinOwners());
        AddRelate(Relate(owners_, "town", towns_, "id"));
        Define("area > 15");
        Select("");
        Face<IPrevDefExpressionImpl>()->SavePrevDefExpression(Ask(&IDisplayRelationshipClass::GetJoinRelationshipClass),
                                                              Text("before"));
        Face<ITableGeneralPropertiesImpl>()->SetGeneralProperty(Text("general"));
        Ask(&IDisplayString::GetDisplayExpression)->SetExpression(Text("[owners.name]"));
        Face<ITimeData>()->put_UseTime(VARIANT_TRUE);
        Face<ITimeTableDefinition>()->put_StartTimeFieldName(Text("parcels.sold"));
        Face<ITimeDimensionDefinition>()->put_TimeDimensionName(Text("t"));
        Face<ITimeDataDisplay>()->put_TimeOffset(2);
        Face<ITableExtensions>()->AddExtension(MakeUid(CLSID_Map));
    }
};

TEST_F(TableStream, EachDocumentVersionGetsWhatItCanHold) {
    Furnish();
    const auto original = table_;
    // The stream version expected for each document version, so it needs one entry for every value
    // up to `kNewestDocumentVersion`.
    const char versions[] = {9, 9, 9, 10, 13, 14};
    for (int32_t document = 0; document <= kNewestDocumentVersion; ++document) {
        SCOPED_TRACE(document);
        const std::string bytes = SaveBytes(original, document);
        // The version is a 16-bit number with its low byte first, so for these small values the
        // first byte is enough.
        EXPECT_EQ(bytes[0], versions[document]);
        ASSERT_OK(LoadAnew(bytes));
        // Saving what was loaded must give the same bytes, which also covers parts that the checks
        // below do not name.
        EXPECT_EQ(SaveBytes(table_, document), bytes);
        EXPECT_EQ(Dump(table_, u"parcels.name,owners.name"), "A,Bo; b,Ann; c,null");
        EXPECT_EQ(Selected(), (Ids{2, 3, 4}));

        const auto join = Ask(&IDisplayRelationshipClass::GetJoinRelationshipClass);
        EXPECT_EQ(Ask(&IPrevDefExpressionImpl::GetPrevDefExpression, join) == u"before", document >= 3);
        // Older documents cannot hold the display expression, so row 2 falls back to its name "A"
        // in place of the joined "Bo".
        EXPECT_EQ(DisplayString(2), document >= 4 ? u"Bo" : u"A");
        EXPECT_EQ(Ask(&ITimeDataDisplay::get_TimeOffset), document >= 4 ? 2 : 0);
        EXPECT_EQ(Ask(&ITimeDimensionDefinition::get_MultiDimensional) && Ask(&ITimeData::get_UseTime), document >= 4);
        EXPECT_EQ(Ask(&ITableExtensions::GetExtensionCount), document >= 5);
    }
}

TEST_F(TableStream, EveryVersionLoadsFromBytesAssembledByHand) {
    for (int16_t version = 1; version <= 14; ++version) {
        SCOPED_TRACE(version);
        ASSERT_OK(LoadAnew(Handwritten(version, {1, 2})));
        EXPECT_EQ(DisplayString(2), u"20");
        if (version < 4) {
            EXPECT_EQ(AliasOf("area"), u"Size");
            EXPECT_EQ(Get(Ask(&IOrderedLayerFields::GetFieldInfoSet), &IFieldInfoSet::GetCount), 5);
        }
        EXPECT_EQ(OpenRelates().size(), version >= 2);
        EXPECT_EQ(Selected().size(), version >= 3);
        EXPECT_EQ(Shown() != parcels_, version >= 4);
        // From version 5 the join drops "c", which has no owner, and leaves 3 of 4 rows. From
        // version 9 the definition query also removes "a", leaving 2. In version 4 the join has no
        // type and keeps all rows.
        EXPECT_EQ(Ask(&ITable::GetRowCount, nullptr), version >= 9 ? 2 : version >= 5 ? 3 : 4);
        EXPECT_EQ(NameOf(table_), version >= 6 ? "Old" : "parcels");
        EXPECT_EQ(Ask(&ITableGeneralPropertiesImpl::GetGeneralProperty) == u"general", version >= 11);
        EXPECT_EQ(Ask(&ITableExtensions::GetExtensionCount), version >= 14);
    }
    // A version above the newest one is refused, not read as far as it is understood.
    EXPECT_RESULT(E_FAIL, LoadAnew(Handwritten(15)));
}

TEST_F(TableStream, SelectedIdsAreStoredAsRuns) {
    // The first number counts the ids, and a negative number ends a run begun by the number before
    // it. So 5, -8 is 5 to 8, 10, -11 is 10 and 11, and 20 stands alone: 4 + 2 + 1 = 7.
    const Ids items = {7, 5, -8, 10, -11, 20};
    const std::string item_bytes(reinterpret_cast<const char*>(items.data()), items.size() * sizeof items[0]);
    ASSERT_OK(LoadAnew(Handwritten(3, items)));
    EXPECT_EQ(Selected(), (Ids{5, 6, 7, 8, 10, 11, 20}));
    // The table writes the same runs back. The ids survive although the parcels have just the rows
    // 1 to 4.
    EXPECT_NE(SaveBytes(table_).find(item_bytes), std::string::npos);

    const auto setting = Create<ISelectionPersistenceSetting>(CLSID_SelectionEnvironment);
    // The setting is made on an object of its own and still governs how the table saves, so it is
    // shared state. It has to be switched back on, or later saves would lose their selections.
    setting->SetSaveSelections(VARIANT_FALSE);
    EXPECT_EQ(SaveBytes(table_).find(item_bytes), std::string::npos);
    setting->SetSaveSelections(VARIANT_TRUE);

    // In turn: a run that ends where it starts, one that ends before its start, one of five ids
    // where three are announced, an end without a start, and an end whose sign cannot be turned in
    // 32 bits.
    for (const Ids& corrupt : {Ids{3, 5, -5, 6, 7}, Ids{3, 5, -2}, Ids{3, 5, -9}, Ids{2, -1}, Ids{9, 0, INT32_MIN}}) {
        EXPECT_RESULT(E_FAIL, LoadAnew(Handwritten(3, corrupt))) << corrupt.back();
    }
    // The count promises far more ids than the stream holds. The load has to fail at the end of
    // the stream.
    EXPECT_TRUE(FAILED(LoadAnew(Handwritten(3, {INT32_MAX, 1}))));

    // A dozen bytes that name two thousand million ids select the rows among them, and no more.
    ASSERT_OK(LoadAnew(Handwritten(3, {2000000000, 0, -1999999999})));
    EXPECT_EQ(Selected(), (Ids{1, 2, 3, 4}));
    // The run from 3 to 1000002 holds exactly 1000000 ids, as announced, and the table has rows 3
    // and 4 among them.
    ASSERT_OK(LoadAnew(Handwritten(3, {1000000, 3, -1000002})));
    EXPECT_EQ(Selected(), (Ids{3, 4}));
    // Runs out of order, side by side and apart.
    ASSERT_OK(LoadAnew(Handwritten(3, {999999999, 4, -1000000000, 2, 1})));
    EXPECT_EQ(Selected(), (Ids{1, 2, 4}));
}

TEST_F(TableStream, ACutStreamFailsAndChangesNothing) {
    const std::string before = SaveBytes(table_);
    Furnish();
    const std::string streams[] = {SaveBytes(table_, 3), SaveBytes(table_, 4), SaveBytes(table_)};
    // Puts the table back to its plain state, so that whatever a failed load leaves behind shows
    // up in the comparison at the end.
    ASSERT_OK(LoadBytes(table_, before));
    // `size` is not reset between streams. Each stream is cut only at lengths that the one before
    // did not reach, so the streams must stand in order of growing length, or the later ones would
    // go untested.
    for (size_t size = 0; const std::string& bytes : streams) {
        for (; size < bytes.size(); ++size) ASSERT_TRUE(FAILED(LoadBytes(table_, bytes.substr(0, size)))) << size;
    }
    EXPECT_EQ(SaveBytes(table_), before);
    EXPECT_EQ(Shown(), parcels_);
}

TEST_F(TableStream, EveryFailedWriteIsReported) {
    // A table with its optional parts filled in makes the save go through many more writes that
    // can fail.
    Furnish();
    ExpectEveryFailedWriteIsReported(table_);
}

TEST_F(TableStream, ASourceThatIsNoTableLeavesTheTableUnboundAndItsJoinPending) {
    const auto workspace_name = Get(NameOfDataset(parcels_).As<IDatasetName>(), &IDatasetName::GetWorkspaceName);
    // The name of a workspace stands where the name of a table belongs. The load still succeeds,
    // and the definition query and the join that follow must be read and kept.
    ASSERT_OK(LoadAnew(Handwritten(9, {0}, workspace_name)));
    EXPECT_EQ(Ask(&ITableDefinition::GetDefinitionQuery), u"area > 15");
    EXPECT_FALSE(Ask(&IDisplayRelationshipClass::GetJoinRelationshipClass));
    // The join is remembered by name although no relationship class could be opened for it.
    EXPECT_TRUE(Ask(&IDataSourceHelperJoins::HasJoins));

    // Starts as true, so that the check below proves that a failed `Connect` clears it.
    VARIANT_BOOL connected = VARIANT_TRUE;
    EXPECT_RESULT(E_FAIL, Face<IDataLayer>()->Connect(nullptr, &connected));
    EXPECT_FALSE(connected);
}

TEST_F(TableStream, NoPasswordIsSaved) {
    ASSERT_OK(LoadAnew(Handwritten(1, {}, MakeDatasetName(CLSID_TableName, u"nowhere.gpkg", u"t"))));
    const auto name = Ask(&IDataLayer::GetDataSourceName).As<IDatasetName>();
    Get(name, &IDatasetName::GetWorkspaceName)->SetPath(Text("PG:host=db user=me password=secret"));
    std::string saved = SaveBytes(table_);
    // Text is stored in 16-bit characters. Without its zero bytes, plain ASCII text can be
    // searched for directly.
    std::erase(saved, '\0');
    // Finding the host shows that the path was really saved, without which the missing password
    // would prove nothing.
    EXPECT_NE(saved.find("host=db"), std::string::npos);
    EXPECT_EQ(saved.find("secret"), std::string::npos);
}

/// A table whose workspace keeps its logins in connection files, as databases on a server do.
class ConnectionFileTable final : public Extended<IDataset> {
public:
    ConnectionFileTable(ITable* table, ComPtr<IPropertySet> properties)
        : Extended(CLSID_StandaloneTable), workspace_(Make<Workspace>(std::move(properties))) {
        Real<IStandaloneTable>()->SetTable(table);
    }

    HRESULT GetName(BSTR* name) override { return Real<IDataset>()->GetName(name); }
    HRESULT GetFullName(IName** name) override { return Real<IDataset>()->GetFullName(name); }
    HRESULT GetSecondName(BSTR* name) override { return Real<IDataset>()->GetSecondName(name); }
    HRESULT GetDatasetType(DatasetType* type) override { return Real<IDataset>()->GetDatasetType(type); }
    // The one answer that differs from the real table's: the workspace with the connection file.
    // The other queries are passed on.
    HRESULT GetWorkspace(IWorkspace** workspace) override { return workspace_.CopyTo(workspace); }
    HRESULT Delete() override { return E_NOTIMPL; }

    std::vector<std::u16string> FilesRead() const { return workspace_->factory->files; }

private:
    struct Factory final : CountedObject<IWorkspaceFactory> {
        explicit Factory(ComPtr<IPropertySet> set) : properties(std::move(set)) {}
        HRESULT Open(BSTR, OLE_HANDLE, IWorkspace**) override { return E_NOTIMPL; }
        HRESULT Create(BSTR, IWorkspace**) override { return E_NOTIMPL; }
        HRESULT ReadConnectionProperties(BSTR path, IPropertySet** read) override {
            // Each read is logged, so a test can tell how often the table opened the connection
            // file.
            files.emplace_back(View(path));
            return properties.CopyTo(read);
        }

        ComPtr<IPropertySet> properties;
        std::vector<std::u16string> files;
    };
    struct Workspace final : CountedObject<IWorkspace, IConnectionFileWorkspace> {
        explicit Workspace(ComPtr<IPropertySet> properties) : factory(Make<Factory>(std::move(properties))) {}
        HRESULT GetWorkspaceFactory(IWorkspaceFactory** made_by) override { return factory.CopyTo(made_by); }
        HRESULT IsFolder(VARIANT_BOOL* folder) override { return CopyOut(false, folder); }
        HRESULT GetPath(BSTR* path) override { return CopyOut(u"server.conn", path); }
        HRESULT GetTableNames(INameList**) override { return E_NOTIMPL; }

        ComPtr<Factory> factory;
    };

    ComPtr<Workspace> workspace_;
};

TEST_F(TableStream, AConnectionFileWithoutItsLoginMarksTheSourceAsNeedingOne) {
    const auto needs_login = [&](std::initializer_list<const char16_t*> logins) {
        const auto properties = Create<IPropertySet>(CLSID_PropertySet);
        // Every key gets the value "secret", so the search below covers the user name as well as
        // the password.
        for (const char16_t* key : logins) properties->SetProperty(BString(key), Variant(u"secret"));
        const auto source = Make<ConnectionFileTable>(parcels_, properties);
        table_ = Create<IStandaloneTable>(CLSID_StandaloneTable);
        EXPECT_OK(table_->SetTable(As<ITable>(source)));
        std::string saved = SaveBytes(table_);
        std::erase(saved, '\0');
        EXPECT_EQ(saved.find("secret"), std::string::npos);
        // Setting the table and saving it may read the connection file once between them. The
        // count is taken before the name is asked for again.
        EXPECT_EQ(source->FilesRead().size(), 1U);
        const auto workspace =
            Get(Ask(&IDataLayer::GetDataSourceName).As<IDatasetName>(), &IDatasetName::GetWorkspaceName);
        return Get(workspace.As<IWorkspaceNameCredentials>(), &IWorkspaceNameCredentials::GetNeedsCredentials);
    };
    // A login is complete with both a user and a password. If either is missing, the saved name
    // asks for credentials.
    EXPECT_FALSE(needs_login({u"USER", u"PASSWORD"}));
    EXPECT_TRUE(needs_login({u"USER"}));
    EXPECT_TRUE(needs_login({u"PASSWORD"}));
    EXPECT_TRUE(needs_login({}));
}

/// A saved map whose one table is joined and related to others of its GeoPackage.
class TableDocument : public TableTestBase {
protected:
    // Builds the data and the map, saves the map and lets everything go. The locals end with the
    // constructor and `table_` is reset, so no object made here still holds the GeoPackage when a
    // test renames its folder.
    TableDocument() {
        fs::create_directory(folder_ / "here");
        const ScratchWorkspace workspace(File("here"));
        const auto parcels = MakeParcels(workspace);
        const auto map = Create<ITableCollection>(CLSID_Map);
        EXPECT_OK(map->AddTable(parcels));
        table_ = TableOf(map);
        EXPECT_OK(Join(Relate(parcels, "owner", MakeOwners(workspace), "id"), kJoinMatchingRows));
        // This relate starts at the joined table, as "owners.town" is a field of the join. It can
        // be opened again only after the join has been restored.
        EXPECT_OK(AddRelate(Relate(Shown(), "owners.town", MakeTowns(workspace), "id")));
        InfoOf("owners.name")->SetAlias(Text("Owner"));
        saved_ = SaveBytes(map);
        table_.Reset();
    }

    fs::path File(const char* subfolder) const { return folder_ / subfolder / "land.gpkg"; }
    static ComPtr<IStandaloneTable> TableOf(IUnknown* map) {
        return Get(As<IStandaloneTableCollection>(map), &IStandaloneTableCollection::GetStandaloneTable, 0);
    }

    ComPtr<IMap> Open(const std::string& bytes) {
        auto map = Create<IMap>(CLSID_Map);
        EXPECT_OK(LoadBytes(map, bytes));
        table_ = TableOf(map);
        return map;
    }

    void ExpectWhole() {
        // The assertion leaves this helper but not the test that called it. The checks below need
        // a connected table.
        ASSERT_TRUE(Ask(&IStandaloneTable::IsValid));
        // The join keeps matching rows only, so "c" is missing. A fourth row here would mean that
        // the join or its type was lost.
        EXPECT_EQ(Dump(table_, u"parcels.name,owners.name"), "a,Ann; A,Bo; b,Ann");
        EXPECT_EQ(AliasOf("owners.name"), u"Owner");
        EXPECT_EQ(OpenRelates().size(), 1U);
        EXPECT_EQ(Ask(&IDataSourceHelperRelates::GetRelateNameCount), 1);
    }

    TempFolder folder_;
    std::string saved_;
};

TEST_F(TableDocument, LosesNothingWhileItsDataIsAwayAndReconnects) {
    Open(saved_);
    ExpectWhole();
    const std::string table_bytes = SaveBytes(table_);
    // Lets go of the data before its folder is renamed.
    table_.Reset();

    fs::rename(folder_ / "here", folder_ / "away");
    // Opens and saves the map without its data and then opens the result, so whatever the first
    // load could not resolve must pass through a second save.
    Open(SaveBytes(Open(saved_)));
    EXPECT_FALSE(Ask(&IStandaloneTable::IsValid));
    EXPECT_FALSE(Ask(&IDataLayer::Connect, nullptr));
    EXPECT_OK(LoadBytes(table_, SaveBytes(table_)));
    // The save made without data must equal, byte for byte, the one made with it.
    EXPECT_EQ(SaveBytes(table_), table_bytes);

    fs::rename(folder_ / "away", folder_ / "here");
    EXPECT_TRUE(Ask(&IDataLayer::Connect, nullptr));
    ExpectWhole();
}

TEST_F(TableDocument, AHintLeadsToMovedDataAndAWrongOneChangesNoName) {
    fs::rename(folder_ / "here", folder_ / "away");
    Open(saved_);
    const auto hint = [&](const char* subfolder) {
        // The hint's table name is "any", which no table here has. The hint is about the place,
        // and the table keeps its own name.
        return MakeDatasetName(CLSID_TableName, File(subfolder).u16string(), u"any").As<IName>();
    };
    const std::string before = SaveBytes(table_);
    EXPECT_FALSE(Ask(&IDataLayer::Connect, hint("wrong")));
    // A failed attempt must not leave the wrong folder in the source name, or the next save would
    // carry it.
    EXPECT_EQ(SaveBytes(table_), before);
    EXPECT_TRUE(Ask(&IDataLayer::Connect, hint("away")));
    // A single hint for the source must also bring back the owners and the relate, which lay in
    // the same moved file.
    ExpectWhole();
}

TEST_F(TableDocument, DataIsFoundUnderItsOwnFoldersOnTheHintsDrive) {
    // Here a drive is a folder in the working directory.
    const ScopeExit go_back([former = fs::current_path()] { fs::current_path(former); });
    fs::create_directory(folder_ / "D:");
    fs::current_path(folder_ / ".");
    Open(saved_);
    // Releases the file, which the open table still holds, before its folder is moved.
    Face<IDataLayer2>()->Disconnect();
    fs::rename("here", "D:/here");
    const auto workspace = Get(Ask(&IDataLayer::GetDataSourceName).As<IDatasetName>(), &IDatasetName::GetWorkspaceName);
    workspace->SetPath(Text("C:/here/land.gpkg"));

    // No file lies at the hint's path. Its drive "D:" is combined with the source's own
    // "here/land.gpkg", which gives "D:/here/land.gpkg", where the data now is.
    EXPECT_TRUE(Ask(&IDataLayer::Connect, MakeDatasetName(CLSID_TableName, u"D:/other/sea.gpkg", u"any").As<IName>()));
    // The names are unqualified and "c" is back, so the table is expected to return without its
    // join.
    EXPECT_EQ(Dump(table_, u"name"), "a; A; b; c");
}

TEST_F(TableDocument, WithARelativeBaseItMovesWithItsData) {
    Open(saved_);
    // Looks up the join each time, because the relationship class after the load is another
    // object. The expression must be found under the new one.
    const auto expression_before_join = [&] {
        return Ask(&IPrevDefExpressionImpl::GetPrevDefExpression,
                   Ask(&IDisplayRelationshipClass::GetJoinRelationshipClass));
    };
    Face<IPrevDefExpressionImpl>()->SavePrevDefExpression(Ask(&IDisplayRelationshipClass::GetJoinRelationshipClass),
                                                          Text("area > 15"));
    const std::string absolute = SaveBytes(table_);
    Face<IDataLayer>()->SetRelativeBase(BString((folder_ / "here").u16string()));
    const std::string relative = SaveBytes(table_);
    Face<IDataLayer>()->SetRelativeBase(nullptr);
    // Clearing the base brings back the absolute paths, so the setting affects how names are
    // written and not the names themselves.
    EXPECT_EQ(SaveBytes(table_), absolute);

    // Replacing the table releases the data, which has to happen before the rename below.
    table_ = Create<IStandaloneTable>(CLSID_StandaloneTable);
    fs::rename(folder_ / "here", folder_ / "away");
    ComPtr<IMemoryStream> bytes;
    ComPtr<IObjectStream> document;
    CreateMemoryStream({reinterpret_cast<const BYTE*>(relative.data()), relative.size()}, bytes.Put());
    // The document now lies in "away", and relative names are resolved against that folder. The
    // join and the relate must follow as well, which `ExpectWhole` checks.
    CreateDocumentStream(bytes, kNewestDocumentVersion, (folder_ / "away").u16string(), document.Put());
    ASSERT_OK(Face<IPersistStream>()->Load(document));
    ExpectWhole();
    EXPECT_EQ(expression_before_join(), u"area > 15");
}

}  // namespace
}  // namespace oxar::test

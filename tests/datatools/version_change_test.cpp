#include "oxar/carto/version_change.h"

#include "oxar/carto/map_contents.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/com/scope.h"
#include "oxar/suite/compound_datasets.h"
#include "oxar/suite/versions.h"
#include "support/files.h"
#include "tool_test.h"

namespace oxar::test {
namespace {

/// "WORKSPACE/DATASET", or "none".
std::string PlaceOf(IUnknown* dataset) {
    return dataset ? NameOf(Get(As<IDataset>(dataset), &IDataset::GetWorkspace)) + '/' + NameOf(dataset) : "none";
}

class ChangeListener final : public CountedObject<IMapEvents, IMapEvents2> {
public:
    HRESULT OnFeatureClassChanged(IUnknown* former, IUnknown* current) override {
        return Note("features", former, current);
    }
    HRESULT OnClassChanged(IUnknown* former, IUnknown* current) override { return Note("table", former, current); }
    HRESULT OnVersionChanged(IUnknown* former, IUnknown* current) override { return Note("version", former, current); }
    HRESULT OnActiveGraphicsLayerChanged(IGraphicsLayer*, IGraphicsLayer*) override { return S_OK; }

    Texts heard;

private:
    HRESULT Note(const std::string& kind, IUnknown* former, IUnknown* current) {
        heard.push_back(kind + ' ' + PlaceOf(former) + " > " + PlaceOf(current));
        return S_OK;
    }
};

/// Adds interfaces to a real group layer, as the layer of another component would have them.
template <class... Interfaces>
class ForeignLayer : public InterfaceList<Interfaces...> {
public:
    ForeignLayer() { CoCreateInstance(CLSID_GroupLayer, AsUnknown(), CLSCTX_ALL, IUnknown::kIid, inner_.PutVoid()); }
    virtual ~ForeignLayer() = default;

    IUnknown* AsUnknown() { return static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(this); }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = iid == IUnknown::kIid ? AsUnknown() : this->FindInterface(iid);
        if (!*object) return inner_->QueryInterface(iid, object);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        if (--count_ > 0) return count_;
        count_ = 1;  // the inner object may still call back
        delete this;
        return 0;
    }

private:
    ULONG count_ = 1;
    ComPtr<IUnknown> inner_;
};

/// Reports one pair, or none without a table.
template <class Marker, class Changer>
class MovingLayer final : public ForeignLayer<Marker, Changer, IResettableLayer> {
public:
    explicit MovingLayer(IUnknown* table) : table_(table) {}

    HRESULT ChangeVersion(IWorkspace*, IWorkspace*, IPairListEdit* changes) override {
        if (!table_) return S_OK;
        changes->Add(nullptr, table_);
        return changes->Add(table_, nullptr);
    }
    HRESULT ResetState(int32_t state) override { return Store(reset_to, state); }

    int32_t reset_to = -1;

private:
    ComPtr<IUnknown> table_;
};

class VersionChangeTest : public MapTest {
protected:
    VersionChangeTest() {
        for (const IID& events : {IMapEvents::kIid, IMapEvents2::kIid}) {
            DWORD cookie = 0;
            EXPECT_OK(Get(Face<IConnectionPointContainer>(), &IConnectionPointContainer::FindConnectionPoint, events)
                          ->Advise(listener_->AsUnknown(), &cookie));
        }
    }

    HRESULT Execute() { return tool_->Execute(old_.Get(), new_.Get(), Face<IBasicMap>(), changed_.Put()); }

    static ComPtr<IFeatureClass> Roads(IWorkspace* workspace, const char* surface,
                                       std::u16string_view name = u"roads") {
        return MakeFeatureClass(workspace, name, kWebMercator, {{u"key"}, {u"surface"}},
                                {{"LINESTRING (0 0,1 1)", "a", surface}});
    }
    static ComPtr<ITable> Owners(IWorkspace* workspace, const char* owner, std::u16string_view name = u"owners") {
        return MakeTable(workspace, name, {{u"key"}, {u"owner"}}, {{"a", owner}});
    }

    TempFolder folder_;
    ScratchWorkspace old_{folder_ / "old.gpkg"};
    ScratchWorkspace new_{folder_ / "new.gpkg"};
    ComPtr<ChangeListener> listener_ = Make<ChangeListener>();
    ComPtr<IChangeDatabaseVersion> tool_ = Create<IChangeDatabaseVersion>(CLSID_ChangeDatabaseVersion);
    ComPtr<ISet> changed_;
};

TEST_F(VersionChangeTest, RepointsLayersAndTablesAndTellsListeners) {
    const auto roads = MakeFeatureLayer("roads", Roads(old_, "gravel"));
    const auto tracks = MakeFeatureLayer("tracks", Roads(old_, "mud", u"tracks"));
    const auto elsewhere = AddBox("elsewhere");
    map_->AddLayer(MakeLayer(CLSID_GroupLayer, "ways", {roads, tracks}));
    const auto table = Create<IStandaloneTable>(CLSID_StandaloneTable);
    ASSERT_TRUE(table);
    table->SetTable(Owners(old_, "Kim"));
    Face<IStandaloneTableCollection>()->AddStandaloneTable(table);
    Roads(new_, "tar");
    Owners(new_, "Lee");
    Select(elsewhere.As<ITable>(), u"fid = 1");
    EventRecorder events(map_);

    ASSERT_OK(Execute());
    EXPECT_EQ(Dump(roads, u"surface"), "tar");
    EXPECT_EQ(Dump(table, u"owner"), "Lee");
    EXPECT_FALSE(Get(tracks, &ILayer::GetValid));
    Texts heard = listener_->heard;
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard,
              (Texts{"features old/roads > new/roads", "features old/tracks > none", "table old/owners > new/owners"}));
    EXPECT_EQ(Get(changed_, &ISet::GetCount), 2);
    EXPECT_TRUE(Get(changed_, &ISet::Contains, roads));
    EXPECT_EQ(
        Get(Get(elsewhere.As<IFeatureSelection>(), &IFeatureSelection::GetSelectionSet), &ISelectionSet::GetCount), 0);
    EXPECT_EQ(events.Take().back(), "contents");
}

TEST_F(VersionChangeTest, JoinsFollow) {
    const auto old_roads = Roads(old_, "gravel");
    const auto old_owners = Owners(old_, "Kim");
    const auto roads = MakeFeatureLayer("roads", old_roads);
    Join(roads, old_roads, old_owners, u"key");
    map_->AddLayer(roads);
    const auto table = Create<IStandaloneTable>(CLSID_StandaloneTable);
    ASSERT_TRUE(table);
    table->SetTable(old_owners);
    Join(table, old_owners, old_roads, u"key");
    Face<IStandaloneTableCollection>()->AddStandaloneTable(table);
    Roads(new_, "tar");
    Owners(new_, "Lee");

    ASSERT_OK(Execute());
    EXPECT_EQ(Dump(roads, u"roads.surface,owners.owner"), "tar,Lee");
    EXPECT_EQ(Dump(table, u"roads.surface,owners.owner"), "tar,Lee");
}

TEST_F(VersionChangeTest, LayersThatMoveThemselvesGoFromTheBottomUp) {
    using Early = MovingLayer<ISelfChangingLayer, ILayerVersionChange>;
    using Late = MovingLayer<ILateChangingLayer, ILateLayerVersionChange>;
    const auto idle = Make<Early>(nullptr);
    for (const auto& layer :
         {Make<Late>(Owners(old_, "", u"late")).As<ILayer>(), Make<Early>(Owners(old_, "", u"lower")).As<ILayer>(),
          idle.As<ILayer>(), Make<Early>(Owners(old_, "", u"upper")).As<ILayer>()}) {
        ASSERT_OK(Face<IMapLayers2>()->InsertLayer(layer, VARIANT_FALSE, 0));
    }
    ASSERT_OK(Execute());
    EXPECT_EQ(listener_->heard, (Texts{"table old/lower > none", "table old/upper > none", "table old/late > none"}));
    EXPECT_EQ(Get(changed_, &ISet::GetCount), 3);
    EXPECT_EQ(idle->reset_to, 0);
}

TEST_F(VersionChangeTest, RefusesMissingArguments) {
    const auto map = Face<IBasicMap>();
    EXPECT_RESULT(E_UNEXPECTED, tool_->Execute(map, new_.Get(), map, changed_.Put()));
    EXPECT_RESULT(E_UNEXPECTED, tool_->Execute(old_.Get(), nullptr, map, changed_.Put()));
    EXPECT_RESULT(E_UNEXPECTED, tool_->Execute(old_.Get(), new_.Get(), nullptr, changed_.Put()));
    EXPECT_RESULT(E_UNEXPECTED, tool_->Execute(old_.Get(), new_.Get(), map, nullptr));
}

}  // namespace
}  // namespace oxar::test

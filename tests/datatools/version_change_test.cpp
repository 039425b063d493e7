/*
 * Checks that the version change tool moves a map's contents from an old workspace to a new one
 * and tells the map's listeners. The fixture makes two scratch databases and connects a listener
 * to the map; a test fills the databases, runs Execute and compares what the layers show, what was
 * heard and what the changed set holds. Small classes play the layers, datasets and workspace of
 * another component: the layers wrap a real group layer, and the workspace passes on to a real one
 * what it does not answer itself. Old and new data must be in place before Execute, which finds
 * the successors by name.
 */
#include "oxar/carto/version_change.h"

#include <map>

#include "oxar/carto/map_contents.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/com/scope.h"
#include "oxar/suite/compound_datasets.h"
#include "oxar/suite/versions.h"
#include "support/files.h"
#include "tool_test.h"

namespace oxar::test {
namespace {

using Objects = std::vector<ComPtr<IUnknown>>;

/// "WORKSPACE/DATASET", or "none".
std::string PlaceOf(IUnknown* dataset) {
    // A table "roads" in old.gpkg gives "old/roads". Null is a regular input, because a change
    // without a successor is announced with null, as in "features old/tracks > none".
    return dataset ? NameOf(Get(As<IDataset>(dataset), &IDataset::GetWorkspace)) + '/' + NameOf(dataset) : "none";
}

// Turns a change into one line of text, kind first. One object takes both event interfaces, so the
// lines from both land in a single list in order of arrival.
class ChangeListener final : public CountedObject<IMapEvents, IMapEvents2> {
public:
    HRESULT OnFeatureClassChanged(IUnknown* former, IUnknown* current) override {
        return Note("features", former, current);
    }
    HRESULT OnClassChanged(IUnknown* former, IUnknown* current) override { return Note("table", former, current); }
    HRESULT OnVersionChanged(IUnknown* former, IUnknown* current) override { return Note("version", former, current); }
    // Leaves no line, so that a change of graphics layer cannot disturb the expected texts.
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
    // This is COM aggregation: the group layer gets this object as its outer unknown, and COM then
    // requires that IUnknown be the interface asked for. Member initialisers run before the
    // constructor body, so count_ is already 1 when the inner object calls back.
    ForeignLayer() { CoCreateInstance(CLSID_GroupLayer, AsUnknown(), CLSCTX_ALL, IUnknown::kIid, inner_.PutVoid()); }
    virtual ~ForeignLayer() = default;

    // The cast names the first listed interface, because with several of them a plain conversion
    // to IUnknown would be ambiguous. It also yields the same pointer on every call, which COM
    // needs to compare identities.
    IUnknown* AsUnknown() { return static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(this); }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = iid == IUnknown::kIid ? AsUnknown() : this->FindInterface(iid);
        // An interface that is not in the list, such as ILayer, comes from the group layer. That
        // call counts its own reference, hence the return before AddRef.
        if (!*object) return inner_->QueryInterface(iid, object);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        // Should the inner object take and drop a reference during the teardown, the count runs 1,
        // 2, 1. Left at 0 it would run 0, 1, 0 and delete this object a second time.
        if (--count_ > 0) return count_;
        count_ = 1;  // the inner object may still call back
        delete this;
        return 0;
    }

private:
    ULONG count_ = 1;
    // Declared after count_ and therefore destroyed before it, so calls back from the dying inner
    // object still find the count.
    ComPtr<IUnknown> inner_;
};

/// Reports one pair, or none without a table.
template <class Marker, class Changer>
class MovingLayer final : public ForeignLayer<Marker, Changer, IResettableLayer> {
public:
    explicit MovingLayer(IUnknown* table) : table_(table) {}

    // Without a table the call succeeds and adds nothing. Otherwise the first pair has no former
    // side and the second no current one; the test below expects just the second to be heard, as
    // "table old/lower > none".
    HRESULT ChangeVersion(IWorkspace*, IWorkspace*, IPairListEdit* changes) override {
        if (!table_) return S_OK;
        changes->Add(nullptr, table_);
        return changes->Add(table_, nullptr);
    }
    HRESULT ResetState(int32_t state) override { return Store(reset_to, state); }

    // Starts at -1 so that a reset to state 0 can be told from no reset.
    int32_t reset_to = -1;

private:
    ComPtr<IUnknown> table_;
};

/// A layer that shows a dataset of another component.
template <class Face, class Dataset>
class DatasetLayer final : public ForeignLayer<Face> {
public:
    explicit DatasetLayer(IUnknown* shown) : dataset(As<Dataset>(shown)) {}

    HRESULT GetDataset(Dataset** shown) override { return CopyOut(dataset.Get(), shown); }
    HRESULT SetDataset(Dataset* shown) override { return Store(dataset, shown); }

    // Open to the tests, which compare the object held before and after a run; SetDataset replaces
    // it.
    ComPtr<Dataset> dataset;
};
using CompoundLayer = DatasetLayer<ICompoundDatasetLayer, IUnknown>;
using NestedLayer = DatasetLayer<INestedDatasetLayer, INestedDataset>;

/// A dataset of another component in a workspace, with companion tables: the first four are those of a compound
/// dataset, the first three those of a nested one.
class ForeignDataset final : public CountedObject<IDataset, IMainCompanion, ICodedCompanions, IFirstCompanion,
                                                  ISecondCompanion, IThirdCompanion, IDatasetParent, INestedDataset> {
public:
    ForeignDataset(std::u16string name, IWorkspace* workspace, Objects companions = {}, IDataset* parent = nullptr)
        : name_(std::move(name)), workspace_(workspace), companions_(std::move(companions)), parent_(parent) {}

    HRESULT GetName(BSTR* name) override { return CopyOut(name_, name); }
    HRESULT GetWorkspace(IWorkspace** workspace) override { return CopyOut(workspace_.Get(), workspace); }
    // Null for a dataset that lies directly in its workspace, such as "net"; "web" and "stray"
    // name "land" here.
    HRESULT GetFeatureDataset(IDataset** parent) override { return CopyOut(parent_.Get(), parent); }
    HRESULT GetMainCompanion(IUnknown** companion) override { return Companion(0, companion); }
    // Codes count from 1 and the list from 0, so code 2 gives companions_[1]. Code 0 would wrap to
    // the largest size_t, which Companion treats like any index past the end.
    HRESULT GetCompanion(CompanionCode code, IUnknown** companion) override {
        return Companion(static_cast<size_t>(code) - 1, companion);
    }
    HRESULT GetFirstCompanion(IUnknown** companion) override { return Companion(0, companion); }
    HRESULT GetSecondCompanion(IUnknown** companion) override { return Companion(1, companion); }
    HRESULT GetThirdCompanion(IUnknown** companion) override { return Companion(2, companion); }

    HRESULT GetFullName(IName**) override { return E_NOTIMPL; }
    HRESULT GetSecondName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDatasetType(DatasetType*) override { return E_NOTIMPL; }
    HRESULT Delete() override { return E_NOTIMPL; }

private:
    // An index past the end hands out null instead of reading beyond the list; a dataset made
    // without companions relies on that.
    HRESULT Companion(size_t index, IUnknown** companion) const {
        return CopyOut(index < companions_.size() ? companions_[index].Get() : nullptr, companion);
    }

    std::u16string name_;
    ComPtr<IWorkspace> workspace_;
    Objects companions_;
    ComPtr<IDataset> parent_;
};

/// A real workspace that also holds datasets of another component, directly or in its one feature dataset "land".
class ForeignWorkspace final : public CountedObject<ICompoundDatasetWorkspace, IFeatureWorkspace, IFeatureDataset,
                                                    IDatasetContainers, IDatasetContainer> {
public:
    explicit ForeignWorkspace(IWorkspace* real) : real_(real), tables_(As<IFeatureWorkspace>(real)) {}

    // Own interfaces win, so the dataset lookups below are used in place of the real ones. The
    // rest goes to the real workspace, and a pointer obtained that way belongs to that object, not
    // to this one.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return CountedObject::QueryInterface(iid, object) == S_OK ? S_OK : real_->QueryInterface(iid, object);
    }

    HRESULT OpenCompoundDataset(BSTR name, IUnknown** dataset) override { return Find(name, dataset); }
    // The workspace hands out itself as its feature dataset, so a nested dataset is looked up in
    // the same map as a compound one. A name other than "land" fails.
    HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) override {
        return View(name) == u"land" ? CopyOut(this, dataset) : E_FAIL;
    }
    HRESULT GetContainer(ContainedType, IUnknown** container) override {
        // The cast picks one interface, since this class reaches IUnknown along several paths.
        return CopyOut(static_cast<IDatasetContainer*>(this), container);
    }
    HRESULT OpenDataset(ContainedType, BSTR name, IUnknown** dataset) override { return Find(name, dataset); }

    HRESULT OpenTable(BSTR name, ITable** table) override { return tables_->OpenTable(name, table); }
    HRESULT OpenFeatureClass(BSTR name, IFeatureClass** features) override {
        return tables_->OpenFeatureClass(name, features);
    }
    HRESULT OpenRelationshipClass(BSTR name, IRelationshipClass** relationship) override {
        return tables_->OpenRelationshipClass(name, relationship);
    }
    HRESULT CreateTable(BSTR, IFields*, IUID*, IUID*, BSTR, ITable**) override { return E_NOTIMPL; }
    HRESULT CreateFeatureClass(BSTR, IFields*, IUID*, IUID*, FeatureType, BSTR, BSTR, IFeatureClass**) override {
        return E_NOTIMPL;
    }

    // Filled by the test before Execute. A name left out here is a dataset that the new version
    // lacks.
    std::map<std::u16string, ComPtr<IUnknown>> datasets;

private:
    HRESULT Find(BSTR name, IUnknown** dataset) const {
        const auto found = datasets.find(std::u16string(View(name)));
        return found == datasets.end() ? E_FAIL : CopyOut(found->second.Get(), dataset);
    }

    ComPtr<IWorkspace> real_;
    ComPtr<IFeatureWorkspace> tables_;
};

// Gives a test an empty map with a listener, an old and a new workspace, and the tool. The same
// key "a" in the rows of Roads and Owners lets a join between them find its partner, and the
// varying text shows which database a row came from.
class VersionChangeTest : public MapTest {
protected:
    VersionChangeTest() {
        // The two event interfaces have separate connection points, so the listener must be
        // connected to both. The cookies are dropped, as no test disconnects it.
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

    // The folder comes first because the workspaces are created inside it; destruction runs the
    // other way, so they go before the folder does.
    TempFolder folder_;
    ScratchWorkspace old_{folder_ / "old.gpkg"};
    ScratchWorkspace new_{folder_ / "new.gpkg"};
    ComPtr<ChangeListener> listener_ = Make<ChangeListener>();
    ComPtr<IChangeDatabaseVersion> tool_ = Create<IChangeDatabaseVersion>(CLSID_ChangeDatabaseVersion);
    ComPtr<ISet> changed_;
};

// Covers the three outcomes for ordinary data: "roads" and "owners" have a successor, "tracks" has
// none and its layer turns invalid, and "elsewhere" comes from outside the old workspace. Two of
// the layers sit in a group, which shows that the tool looks inside groups.
TEST_F(VersionChangeTest, RepointsLayersAndTablesAndTellsListeners) {
    const auto old_roads = Roads(old_, "gravel");
    const auto roads = MakeFeatureLayer("roads", old_roads);
    const auto tracks = MakeFeatureLayer("tracks", Roads(old_, "mud", u"tracks"));
    const auto also_roads = MakeFeatureLayer("also roads", old_roads);
    const auto elsewhere = AddBox("elsewhere");
    map_->AddLayer(MakeLayer(CLSID_GroupLayer, "ways", {roads, tracks}));
    map_->AddLayer(also_roads);
    const auto table = Create<IStandaloneTable>(CLSID_StandaloneTable);
    ASSERT_TRUE(table);
    table->SetTable(Owners(old_, "Kim"));
    Face<IStandaloneTableCollection>()->AddStandaloneTable(table);
    Roads(new_, "tar");
    Owners(new_, "Lee");
    // This layer is not moved, yet its selection is expected to be empty after the run.
    Select(elsewhere.As<ITable>(), u"fid = 1");
    EventRecorder events(map_);

    ASSERT_OK(Execute());
    EXPECT_EQ(Dump(roads, u"surface"), "tar");
    EXPECT_EQ(Dump(also_roads, u"surface"), "tar");
    EXPECT_EQ(Dump(table, u"owner"), "Lee");
    EXPECT_FALSE(Get(tracks, &ILayer::GetValid));
    // Sorted, so the test does not depend on the order of the changes. "roads" appears twice
    // because two layers show it: changes are told per layer, not per feature class.
    Texts heard = listener_->heard;
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (Texts{"features old/roads > new/roads", "features old/roads > new/roads",
                            "features old/tracks > none", "table old/owners > new/owners"}));
    EXPECT_EQ(Get(changed_, &ISet::GetCount), 3);
    EXPECT_TRUE(Get(changed_, &ISet::Contains, roads));
    EXPECT_TRUE(Get(changed_, &ISet::Contains, also_roads));
    EXPECT_EQ(
        Get(Get(elsewhere.As<IFeatureSelection>(), &IFeatureSelection::GetSelectionSet), &ISelectionSet::GetCount), 0);
    EXPECT_EQ(events.Take().back(), "contents");
}

// The layer joins owners to roads and the table joins roads to owners. If just the base table
// moved, the layer would read "tar,Kim"; if just the joined one moved, "gravel,Lee". "tar,Lee"
// needs both sides.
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

// Layers that carry out the change themselves are asked in two passes, early ones first, and
// within the early pass from the bottom of the map to the top.
TEST_F(VersionChangeTest, LayersThatMoveThemselvesGoFromTheBottomUp) {
    using Early = MovingLayer<ISelfChangingLayer, ILayerVersionChange>;
    using Late = MovingLayer<ILateChangingLayer, ILateLayerVersionChange>;
    const auto idle = Make<Early>(nullptr);
    for (const auto& layer :
         {Make<Late>(Owners(old_, "", u"late")).As<ILayer>(), Make<Early>(Owners(old_, "", u"lower")).As<ILayer>(),
          idle.As<ILayer>(), Make<Early>(Owners(old_, "", u"upper")).As<ILayer>()}) {
        // Inserting at position 0 puts the newest layer on top, so the map reads upper, idle,
        // lower, late from the top. "late" is lowest and still heard last, which shows the
        // separate pass.
        ASSERT_OK(Face<IMapLayers2>()->InsertLayer(layer, VARIANT_FALSE, 0));
    }
    ASSERT_OK(Execute());
    EXPECT_EQ(listener_->heard, (Texts{"table old/lower > none", "table old/upper > none", "table old/late > none"}));
    // Three of the four layers count: `idle` reported no pair, but it is still reset to state 0.
    EXPECT_EQ(Get(changed_, &ISet::GetCount), 3);
    EXPECT_EQ(idle->reset_to, 0);
}

// Five layers cover the cases: `net` and `web` have a successor, `lost` and `stray` have none, and
// `moved` already shows the new workspace. Layers without a successor keep their dataset and
// announce nothing, unlike an ordinary feature layer, which loses its data.
TEST_F(VersionChangeTest, DatasetsOfOtherComponentsMoveWithTheirCompanions) {
    const auto companions = [&](IWorkspace* workspace, std::u16string_view dataset) {
        const std::u16string prefix = std::u16string(dataset) + u"_";
        // For "net" this makes the feature class net_1 and the tables net_2 to net_4, so a
        // listener's line tells which companion it is about.
        return Objects{Roads(workspace, "", prefix + u"1"), Owners(workspace, "", prefix + u"2"),
                       Owners(workspace, "", prefix + u"3"), Owners(workspace, "", prefix + u"4")};
    };
    const auto in_old = [&](std::u16string_view dataset) { return companions(old_, dataset); };
    const auto land = Make<ForeignDataset>(u"land", old_);
    const auto net = Make<CompoundLayer>(Make<ForeignDataset>(u"net", old_, in_old(u"net"))->AsUnknown());
    const auto lost = Make<CompoundLayer>(Make<ForeignDataset>(u"lost", old_, in_old(u"lost"))->AsUnknown());
    // Its name "net" does have an entry in the new workspace, so a match by name alone would
    // replace this dataset. What must hold it back is that it does not come from the old
    // workspace.
    const auto moved = Make<CompoundLayer>(Make<ForeignDataset>(u"net", new_)->AsUnknown());
    const auto web = Make<NestedLayer>(Make<ForeignDataset>(u"web", old_, in_old(u"web"), land)->AsUnknown());
    const auto stray = Make<NestedLayer>(Make<ForeignDataset>(u"stray", old_, in_old(u"stray"), land)->AsUnknown());
    for (const auto& layer :
         {net.As<ILayer>(), lost.As<ILayer>(), moved.As<ILayer>(), web.As<ILayer>(), stray.As<ILayer>()}) {
        map_->AddLayer(layer);
    }
    const auto place = Make<ForeignWorkspace>(new_);
    const auto new_net = Make<ForeignDataset>(u"net", new_, companions(new_, u"net"));
    const auto new_web = Make<ForeignDataset>(u"web", new_, companions(new_, u"web"));
    place->datasets = {{u"net", new_net->AsUnknown()}, {u"web", new_web->AsUnknown()}};
    // These hold references, so the former objects stay alive and their addresses cannot be reused
    // by a new object that would then compare equal.
    const auto formerly_moved = moved->dataset;
    const auto formerly_lost = lost->dataset;
    const auto formerly_stray = stray->dataset;

    ASSERT_OK(tool_->Execute(old_.Get(), place->AsUnknown(), Face<IBasicMap>(), changed_.Put()));
    EXPECT_TRUE(SameObject(net->dataset, new_net->AsUnknown()));
    EXPECT_TRUE(SameObject(web->dataset, new_web->AsUnknown()));
    EXPECT_EQ(moved->dataset, formerly_moved);
    EXPECT_EQ(lost->dataset, formerly_lost);
    EXPECT_EQ(stray->dataset, formerly_stray);
    // The order counts here: companions 1 to 4 for the compound dataset, then 1 to 3 for the
    // nested one. web_4 exists on both sides but is not heard, since a nested dataset has three
    // companions.
    EXPECT_EQ(listener_->heard,
              (Texts{"features old/net_1 > new/net_1", "table old/net_2 > new/net_2", "table old/net_3 > new/net_3",
                     "table old/net_4 > new/net_4", "features old/web_1 > new/web_1", "table old/web_2 > new/web_2",
                     "table old/web_3 > new/web_3"}));
    EXPECT_EQ(Get(changed_, &ISet::GetCount), 2);
    EXPECT_TRUE(Get(changed_, &ISet::Contains, net.As<ILayer>()));
    EXPECT_TRUE(Get(changed_, &ISet::Contains, web.As<ILayer>()));
}

TEST_F(VersionChangeTest, RefusesMissingArguments) {
    const auto map = Face<IBasicMap>();
    // The map stands where the old workspace belongs: an object of the wrong kind is refused with
    // the same code as null.
    EXPECT_RESULT(E_UNEXPECTED, tool_->Execute(map, new_.Get(), map, changed_.Put()));
    EXPECT_RESULT(E_UNEXPECTED, tool_->Execute(old_.Get(), nullptr, map, changed_.Put()));
    EXPECT_RESULT(E_UNEXPECTED, tool_->Execute(old_.Get(), new_.Get(), nullptr, changed_.Put()));
    EXPECT_RESULT(E_UNEXPECTED, tool_->Execute(old_.Get(), new_.Get(), map, nullptr));
}

}  // namespace
}  // namespace oxar::test

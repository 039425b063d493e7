/// What the map does for kinds of layer that only other components make.

#include "arrangements.h"
#include "oxar/carto/dynamic_map.h"
#include "oxar/carto/map_contents.h"
#include "oxar/com/ole.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/relationships.h"
#include "oxar/suite/renderers.h"
#include "platform/os/windows.h"
#include "stand_ins.h"

namespace oxar::test {
namespace {

/// Goes by the name of its layer with a star.
struct Wrapper final : Extended<ILayerWrapper> {
    // Takes the layer's name once, with a star added, so a later renaming of the layer does not
    // show. As the wrapper is built over a group layer, LayerTree prints it with brackets, as in
    // "a*()".
    explicit Wrapper(ILayer* layer) : Extended(CLSID_GroupLayer), inner(layer) {
        As<ILayer>(this)->SetName(BString(ToUtf16(NameOf(layer) + "*")));
    }
    HRESULT GetInnerLayer(ILayer** layer) override { return inner.CopyTo(layer); }
    HRESULT GetWrapperKind(WrapperKind* kind) override { return CopyOut(WrapperKind::Plain, kind); }

    ComPtr<ILayer> inner;
};

/// A basemap layer that holds wrappers, and writes down each change as "GROUP CODE LAYER [POSITION] [held]".
struct WrappingBasemap final : Extended<IBasemapLayer, IBasemapSubstituteSource> {
    // The fixed name is what the tests see in layer trees and events, whatever the basemap holds.
    WrappingBasemap() : Extended(CLSID_BasemapLayer) { Layer()->SetName(BString(u"base")); }

    ComPtr<IGroupLayer> Layer() { return As<IGroupLayer>(AsUnknown()); }
    // Gives the same wrapper each time for the same name, so tests can pass Wrap(b) to the map and
    // mean the object that the basemap already holds. The names must therefore be unique within a
    // test. A wrapper is returned as it is, which prevents a name such as "a**".
    ComPtr<ILayer> Wrap(ILayer* layer) {
        if (Supports<ILayerWrapper>(layer)) return layer;
        auto& wrapper = wrappers[NameOf(layer)];
        if (!wrapper) wrapper = Make<Wrapper>(layer).As<ILayer>();
        return wrapper;
    }
    bool IsHeld() { return Get(Layer().As<IBasemapBinding>(), &IBasemapBinding::GetHoldUpdates); }

    // Builds one line from the subject, the code, the details and the hold state. For example,
    // moving b* to position 0 of g* while updates are held gives "g* 4 b* 0 held". A detail that
    // is not a VT_I4 is read as an object, so no other kind may be passed.
    HRESULT NoteChange(ILayer* subject, BasemapChange change, IVariantList* details) override {
        std::string text = NameOf(subject) + " " + std::to_string(static_cast<int>(change));
        for (int32_t index = 0; index < Get(details, &IVariantList::GetCount); ++index) {
            const Variant detail = Get(details, &IVariantList::GetItem, index);
            text += " " + (detail.vt == VT_I4 ? std::to_string(detail.lVal) : NameOf(detail.punkVal));
        }
        changes.push_back(text + (IsHeld() ? " held" : ""));
        return S_OK;
    }
    HRESULT NoteMapChange(IMap*, VARIANT_BOOL) override { return Store(map_changes, map_changes + 1); }
    // The map asks here which object stands for a layer inside the basemap. Answering with the
    // cached wrapper keeps one identity for storing and for masking.
    HRESULT GetStoredCounterpart(ILayer* layer, ILayer** stored) override { return Wrap(layer).CopyTo(stored); }
    HRESULT GetMaskingCounterpart(ILayer* layer, IUnknown** stored) override { return Wrap(layer).CopyTo(stored); }
    HRESULT GetBlended(VARIANT_BOOL* blended) override { return CopyOut(false, blended); }
    HRESULT SetBlended(VARIANT_BOOL) override { return E_NOTIMPL; }
    // Detach passes the content on to the caller. Without it the temporary Variant would release
    // the substitute as it goes out of scope. Numbers other than 5 give a null object.
    HRESULT GetBasemapProperty(int32_t number, VARIANT* value) override {
        *value = Variant(number == 5 ? substitute.Get() : nullptr).Detach();
        return S_OK;
    }

    std::map<std::string, ComPtr<ILayer>> wrappers;
    ComPtr<IUnknown> substitute;
    Texts changes;
    int map_changes = 0;
};

// A feature layer that answers the map's questions on dependent layers, annotation and
// relationships with whatever a test has put into its fields.
struct ForeignFeatureLayer final : Extended<IDependentLayers, IAnnotationLayerState, IRelationshipClassCollection> {
    // Takes over the model's feature class and nothing else, so both layers share their data while
    // other settings of the model are left behind.
    explicit ForeignFeatureLayer(ILayer* model) : Extended(CLSID_FeatureLayer) {
        Layer()->SetFeatureClass(Get(As<IFeatureLayer>(model), &IFeatureLayer::GetFeatureClass));
    }

    ComPtr<ILabelledLayer> Layer() { return As<ILabelledLayer>(AsUnknown()); }
    ComPtr<IDataset> Dataset() { return Get(Layer(), &IFeatureLayer::GetFeatureClass).As<IDataset>(); }

    HRESULT GetDependentLayers(IEnumLayer*, IObjectArray** found) override { return dependents.CopyTo(found); }
    HRESULT SetAnnotationDirty(VARIANT_BOOL dirty) override { return Store(annotation_dirty, dirty); }
    HRESULT GetRelationshipClasses(IEnumRelationshipClass** found) override { return relationships.CopyTo(found); }
    // Ignores the class and role asked for and hands out the same enumerator as the listing does,
    // so all callers share one read position.
    HRESULT FindRelationshipClasses(IObjectClass*, RelationshipRole, IEnumRelationshipClass** found) override {
        return relationships.CopyTo(found);
    }

    ComPtr<IObjectArray> dependents = Create<IObjectArray>(CLSID_ObjectArray);
    ComPtr<IEnumRelationshipClass> relationships;
    bool annotation_dirty = false;
};

using ForeignLayers = MapTest;

// The tests name plain layers, while the basemap holds their wrappers, so the map has to translate
// in both directions. A layer is wrapped on its way in and comes out as itself, which is why the
// final tree shows "a" without a star.
TEST_F(ForeignLayers, ABasemapHoldsWrappersAndHearsOfChangesInsideThem) {
    const auto layers = Face<IMapLayers2>();
    const auto basemap = Make<WrappingBasemap>();
    const auto a = Box("a"), b = Box("b"), group = Group("g");
    // The group goes in already wrapped, because AddMember is called on the basemap itself and the
    // map has no chance to wrap it.
    basemap->Layer()->AddMember(basemap->Wrap(group));
    map_->AddLayer(basemap->Layer());
    map_->AddLayer(b);

    EXPECT_OK(layers->InsertLayerInGroup(group, a, VARIANT_FALSE, -1));
    // A null source stands for the top level of the map. The basemap hears this move as an
    // addition with the same code 2 as the insertion before it.
    EXPECT_OK(layers->MoveLayerEx(nullptr, group, b, -1));
    EXPECT_EQ(LayerTree(map_), "base(g*(a*() b*()))");
    EXPECT_TRUE(Get(layers, &IMapLayers::IsLayerShown, a));

    // Here the layers are given by their wrappers, which must work as well as giving the layers
    // themselves. The move within one group is noted once with code 4, while updates are held, and
    // leaving the group is noted with code 3.
    EXPECT_OK(layers->MoveLayerEx(group, group, basemap->Wrap(b), 0));
    EXPECT_OK(layers->MoveLayerEx(group, nullptr, basemap->Wrap(a), 0));
    EXPECT_EQ(LayerTree(map_), "a base(g*(b*()))");
    EXPECT_EQ(basemap->changes, (Texts{"g* 2 a*", "g* 2 b*", "g* 4 b* 0 held", "g* 3 a*"}));
    // The hold that was seen during the move must be gone afterwards.
    EXPECT_FALSE(basemap->IsHeld());

    EXPECT_OK(map_->DeleteLayer(group));
    EXPECT_EQ(LayerTree(map_), "a base()");
}

TEST_F(ForeignLayers, ABasemapHearsOfANewReferenceScaleOnce) {
    const auto basemap = Make<WrappingBasemap>();
    map_->AddLayer(Group("g", {basemap->Layer()}));
    map_->SetReferenceScale(1000);
    // Created after the first change of scale, so it records the second, which sets the same value
    // again. The basemap sits inside a group and must still be told, but once.
    EventRecorder events(map_);
    map_->SetReferenceScale(1000);
    EXPECT_EQ(basemap->map_changes, 1);
    EXPECT_EQ(events.Take(), Texts{"contents"}) << "the map's contents are said to change all the same";
    EXPECT_EQ(Get(map_, &IMap::GetReferenceScale), 1000);
}

TEST_F(ForeignLayers, InDynamicModeABasemapGivesWayToItsSubstitute) {
    // Makes a basemap whose substitute is a box layer with the given name. The name in the tree
    // thus tells which basemap was replaced, as the basemaps themselves are all called "base".
    const auto basemap_for = [&](const std::string& substitute) {
        const auto basemap = Make<WrappingBasemap>();
        basemap->substitute = Box(substitute);
        return basemap->Layer();
    };
    const UniqueWindow window(CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr));
    // In the map before dynamic mode starts, so it is replaced by the switch, whereas the later
    // ones are replaced as they are added.
    map_->AddLayer(basemap_for("early"));
    ASSERT_OK(view_->ActivateView(ToOleHandle(window.get())));
    ASSERT_OK(Face<IDynamicMap>()->SetDynamicMode(VARIANT_TRUE));

    EventRecorder events(map_);
    map_->AddLayer(basemap_for("one"));
    // Layers added together go below, and a basemap inside a group is replaced too. The event for
    // "many" still names the basemap, unlike the one for "one", which names the substitute.
    map_->AddLayers(Sequence({basemap_for("many"), Group("g", {basemap_for("inner"), Box("last")})}), VARIANT_FALSE);
    EXPECT_EQ(LayerTree(map_), "one early many g(inner last)");
    // How often the contents are reported does not matter here, so those entries are dropped.
    Texts added = events.Take();
    std::erase(added, "contents");
    EXPECT_EQ(added, (Texts{"added one", "added base", "added g"}));
    // The view must let go of the window before the window is destroyed at the end of the test.
    view_->DeactivateView();
}

TEST_F(ForeignLayers, DependentLayersLeaveBeforeTheLayerWhoseDataIsDeleted) {
    const auto roads = Make<ForeignFeatureLayer>(Box("roads"));
    // The dependent layer is an ordinary layer of the map with data of its own. It has to leave
    // because roads names it, not because its own data was deleted.
    roads->dependents->Add(AddBox("signs"));
    map_->AddLayer(roads->Layer());
    AddBox("rivers");

    EventRecorder events(map_);
    ASSERT_OK(roads->Dataset()->Delete());
    // Each removal is followed by its own change of selection, and the dependent layer comes
    // first.
    EXPECT_EQ(events.Take(), (Texts{"deleted signs", "selection", "deleted roads", "selection"}));
    EXPECT_EQ(LayerTree(map_), "rivers");
}

TEST_F(ForeignLayers, AnnotationFollowsItsContainer) {
    struct Renderer final : Extended<IAnnotationTarget> {
        Renderer() : Extended(CLSID_SimpleRenderer) {}
        HRESULT SetTarget(IUnknown* container) override { return Store(target, container); }
        HRESULT GetTarget(IUnknown** container) override { return target.CopyTo(container); }
        ComPtr<IUnknown> target;
    };
    // Refuses to give a name, type or workspace, so the map can match a container only by its
    // identity.
    struct Container final : CountedObject<IDataset, IAnnotationContainer> {
        HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
        HRESULT GetFullName(IName**) override { return E_NOTIMPL; }
        HRESULT GetSecondName(BSTR*) override { return E_NOTIMPL; }
        HRESULT GetDatasetType(DatasetType*) override { return E_NOTIMPL; }
        HRESULT GetWorkspace(IWorkspace**) override { return E_NOTIMPL; }
        HRESULT Delete() override { return E_NOTIMPL; }
    };
    const auto container = Make<Container>();
    const auto renderer = Make<Renderer>();
    renderer->target = container->AsUnknown();
    const auto names = Make<ForeignFeatureLayer>(Box("names"));
    names->Layer()->SetRenderer(renderer.As<IFeatureRenderer>());
    map_->AddLayer(names->Layer());
    EventRecorder events(map_);

    // Another container of the same kind must affect neither the layer nor the sinks.
    Face<IWorkspaceEvents2>()->OnDatasetDeleted(Make<Container>());
    EXPECT_EQ(events.Take(), Texts{});
    Face<IWorkspaceEvents2>()->OnDatasetChanged(container);
    // Resets the flag while reading it, so that the check after the deletion proves that the
    // deletion set it again.
    EXPECT_TRUE(std::exchange(names->annotation_dirty, false));
    Face<IWorkspaceEvents2>()->OnDatasetDeleted(container);
    EXPECT_TRUE(names->annotation_dirty);
    // A deleted container must not stay the renderer's target, whereas a change leaves the target
    // in place.
    EXPECT_EQ(renderer->target, nullptr);
    EXPECT_EQ(events.Take(), (Texts{"contents", "contents"}));
}

TEST_F(ForeignLayers, RelationshipsAreListedFromTheTopLevelButFoundAtAnyDepth) {
    // Starts out as already read and gives its item once after each Reset. Since the layer hands
    // out this same object for every question, a reader that skips Reset finds nothing.
    struct OneRelationship final : CountedObject<IEnumRelationshipClass> {
        HRESULT Next(IRelationshipClass** next) override {
            return std::exchange(read, true) ? S_FALSE : item.CopyTo(next);
        }
        HRESULT Reset() override { return Store(read, false); }
        ComPtr<IRelationshipClass> item;
        bool read = true;
    };
    const auto owners = MakeTable(workspace_, u"owners", {{u"name"}}, {}).As<IObjectClass>();
    const auto offered = Make<OneRelationship>();
    const BString key(u"name");
    // The same table and the same text are used throughout, because the test compares the
    // relationship by identity and does not look at what it relates.
    ASSERT_OK(Create<IRelationshipClassFactory>(CLSID_RelationshipClassFactory)
                  ->Create(key, owners, key, owners, key, key, key, RelationshipKind::OneToOne, offered->item.Put()));
    const auto layer = Make<ForeignFeatureLayer>(Box("parcels"));
    layer->relationships = offered;
    const auto all = Face<IRelationshipClassCollection>();

    map_->AddLayer(Group("g", {layer->Layer()}));
    // With the layer inside a group the list from the top level is null, although the search in
    // the next step finds the relationship there.
    EXPECT_EQ(Get(all, &IRelationshipClassCollection::GetRelationshipClasses), nullptr);
    EXPECT_EQ(NextItem(Get(all, &IRelationshipClassCollection::FindRelationshipClasses, owners, RelationshipRole::Any)),
              offered->item);
    // The layer is now at the top level as well as in the group, so listing finds it too.
    map_->AddLayer(layer->Layer());
    EXPECT_EQ(NextItem(Get(all, &IRelationshipClassCollection::GetRelationshipClasses)), offered->item);
}

TEST_F(ForeignLayers, LabelClassesAreConvertedForAnotherEngine) {
    struct Properties final : CountedObject<ILabelEngineProperties> {
        HRESULT GetEngineSettings(IUnknown** settings) override { return CopyOut(AsUnknown(), settings); }
    };
    // Accepts any label classes and returns the same collection each time, so that finding this
    // collection in the layer proves that a conversion took place.
    struct Converter final : CountedObject<ILabelConverter> {
        HRESULT CanConvert(ILabelClassCollection*, IUnknown*, VARIANT_BOOL* can) override { return CopyOut(true, can); }
        HRESULT Convert(int32_t, IDisplayTransformation*, ILabelClassCollection*, ILabelClassCollection*, IUnknown*,
                        ILabelClassCollection** converted) override {
            return result.CopyTo(converted);
        }
        ComPtr<ILabelClassCollection> result = Create<ILabelClassCollection>(CLSID_LabelClassCollection);
    };
    constexpr CLSID kConverter = ParseGuid("11111111-2222-3333-4444-666666666666");
    const auto converter = Make<Converter>();
    // Makes the made-up class id yield the converter. The category registered below is what lets
    // the map come across that id.
    const ReplacedClass installed(kConverter, [&] { return converter; });
    const auto categories = Create<ICatRegister>(CLSID_StdComponentCategoriesMgr);
    categories->RegisterClassImplCategories(kConverter, 1, &CATID_LabelConverters);

    const auto layer = Box("towns").As<ILabelledLayer>();
    map_->AddLayer(Group("g", {layer}));
    EXPECT_NE(Get(layer, &ILabelledLayer::GetLabelClasses), converter->result) << "they suit our own engine";
    // Changing the engine must reach layers that are already in the map, also those within groups.
    map_->SetLabelEngineProperties(Make<Properties>());
    EXPECT_EQ(Get(layer, &ILabelledLayer::GetLabelClasses), converter->result);
    // The properties implement the settings call alone and offer no engine, and the map reports
    // that as a failure.
    EXPECT_RESULT(E_FAIL, Face<IMapOverposter>()->GetLabelEngine(ComPtr<ILabelEngine>().Put()));
    // The registration does not end with the objects of this test, so it is undone by hand.
    categories->UnRegisterClassImplCategories(kConverter, 1, &CATID_LabelConverters);
}

}  // namespace
}  // namespace oxar::test

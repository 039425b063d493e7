/*
 * Exercises a map through its view interfaces: nested activation, tips, the choice of a point
 * handler, clearing, the domain layer, kept settings and the extent on a page. The tests work on
 * the fixture's `map_` and `view_`, two interfaces of one object, and get further ones with
 * `Face`. Where tips or handlers are looked up, `AddThreeLayers` and then `Activate` come first;
 * 200 by 100 map units then fill 200 by 100 pixels. A `Handler` registers itself when made, and
 * its test must unregister it.
 */
#include <array>

#include "oxar/carto/tile_cache.h"
#include "oxar/com/ole.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/point_handlers.h"
#include "oxar/suite/selection.h"
#include "oxar/suite/time.h"
#include "view_fixture.h"

namespace oxar::test {
namespace {

/// A point handler that offers itself for elements or for the map. It is its own class factory.
class Handler final : public CountedObject<IPointHandler, IClassFactory> {
public:
    // Each handler gets an identifier of its own, so several can be registered at once. The class
    // object is registered before the category lists the identifier, so a class found through the
    // category can already be created.
    Handler(int32_t priority, bool for_elements) : priority_(priority), for_elements_(for_elements) {
        CoCreateGuid(&id_);
        CoRegisterClassObject(id_, AsUnknown(), CLSCTX_ALL, REGCLS_MULTIPLEUSE, &cookie_);
        Categories()->RegisterClassImplCategories(id_, 1, &CATID_PointHandlers);
    }

    // Undoes the constructor in reverse order, so the category never lists a class whose factory
    // is gone. No destructor does this: without the call, the handler would stay registered for
    // later tests.
    void Unregister() {
        Categories()->UnRegisterClassImplCategories(id_, 1, &CATID_PointHandlers);
        CoRevokeClassObject(cookie_);
    }

    HRESULT GetPriority(int32_t* priority) override { return CopyOut(priority_, priority); }
    // A handler for elements offers itself if the subject enumerates at least one element, the
    // other kind if the subject is a map. A null offer declines.
    HRESULT OfferFor(IUnknown* subject, IUnknown** offer) override {
        const bool has_element = NextItem(As<IEnumElement>(subject)) != nullptr;
        // Thrown before `offer` is written, so the caller gets neither a result nor an offer from
        // this handler.
        if (throws) throw std::runtime_error("a faulty add-in");
        return CopyOut((for_elements_ ? has_element : Supports<IMap>(subject)) ? AsUnknown() : nullptr, offer);
    }
    // Hands out this very object instead of a new one. That lets a test compare the picked handler
    // by identity and change `throws` after registration.
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override { return QueryInterface(iid, object); }
    HRESULT LockServer(BOOL) override { return S_OK; }

    bool throws = false;

private:
    static ComPtr<ICatRegister> Categories() { return Create<ICatRegister>(CLSID_StdComponentCategoriesMgr); }

    int32_t priority_;
    bool for_elements_;
    CLSID id_{};
    DWORD cookie_ = 0;
};

class View : public ViewTest {};

TEST_F(View, ActivationsNestAndBringTheExtentBack) {
    AddThreeLayers();
    const auto cache = [&] {
        return Get(view_, &IActiveView::GetPhaseCacheId, ViewPhase::Geography, static_cast<ILayer*>(layers_[0]));
    };
    // Deactivating a view that is not active succeeds and must not count below zero, or the
    // `Activate` that follows would not make the view active.
    EXPECT_OK(view_->DeactivateView());
    Activate();
    view_->SetExtent(MakeEnvelope({50, 0, 150, 50}));
    // A second activation, without a window. The one deactivation after it only undoes this level,
    // so the view stays active and keeps its caches.
    view_->ActivateView(0);
    view_->DeactivateView();
    EXPECT_TRUE(Get(view_, &IActiveView::IsActive));
    EXPECT_GE(cache(), 0);

    // Balances the first activation. Only now do the caches and the display's window go.
    view_->DeactivateView();
    EXPECT_FALSE(Get(view_, &IActiveView::IsActive));
    EXPECT_EQ(cache(), kNoCache);
    EXPECT_EQ(Get(Screen(), &IScreenDisplay::GetWindow), 0U);
    // The extent 50 to 150 covers 200 pixels, so pixel 70 lies at x = 50 + 70 / 2 = 85 and pixel
    // 90 at y = 45, where green shows.
    EXPECT_EQ(DrawScreen().At(70, 90), kGreen) << "an inactive view draws without caches";

    // Moves the display while the view is inactive. Activating must bring back the extent from
    // before the deactivation, not this one.
    Transformation()->SetVisibleBounds(MakeEnvelope(kWindowExtent));
    view_->ActivateView(ToOleHandle(window_.get()));
    EXPECT_TRUE(SameBounds(Extent(), {50, 0, 150, 50}));
}

TEST_F(View, TipComesFromTheTopmostLayerThatHasOne) {
    AddThreeLayers();
    Activate();
    const auto tip = [&](double x) { return Get(view_, &IActiveView::GetTipText, x, 50.0); };
    // Red and green both cover x = 60, but layers show no tips until told to.
    EXPECT_EQ(tip(60), nullptr);
    for (const auto& layer : layers_) layer->SetShowTips(VARIANT_TRUE);
    EXPECT_EQ(tip(60), u"red");
    // The tolerance is 200 / 200 = 1 map unit: 70.5 still reaches red from just outside its edge,
    // while 72 is too far away and finds green.
    EXPECT_EQ(tip(70.5), u"red") << "within a 200th of the view's width";
    EXPECT_EQ(tip(72), u"green");
    layers_[0]->SetVisible(VARIANT_FALSE);
    EXPECT_EQ(tip(60), u"green");
}

TEST_F(View, PickPrefersAnOfferForElementsAndThenTheLowestPriority) {
    AddThreeLayers();
    Activate();
    const auto element = Create<IElement>(CLSID_RectangleElement);
    // Covers x = 80 to 140 at the height of the picks, so a pick at 100 hits the element and one
    // at 10 misses it.
    element->SetGeometry(MakeEnvelope({80, 40, 140, 60}));
    Face<IGraphicsContainer>()->AddElement(element, kOnTopOfElements);
    const auto pick = [&](double x) { return Get(view_, &IActiveView::PickHandlerAtPoint, x, 50.0); };

    std::vector handlers{Make<Handler>(100, false)};
    // This handler does offer itself for the map, yet one with a priority of 100 is not picked,
    // even without a rival.
    EXPECT_FALSE(pick(10));
    handlers.insert(handlers.end(), {Make<Handler>(20, false), Make<Handler>(10, false), Make<Handler>(90, true)});
    // No element lies at x = 10, so only the handlers for the map compete, and 10 beats 20.
    EXPECT_TRUE(SameObject(pick(10), handlers[2]->AsUnknown()));
    // On the element, the offer with priority 90 wins over the map handler with 10: the kind of
    // offer counts before the number.
    EXPECT_TRUE(SameObject(pick(100), handlers[3]->AsUnknown()));

    // With the two best candidates throwing, the pick must survive both exceptions and fall back
    // to the handler with priority 20.
    handlers[2]->throws = handlers[3]->throws = true;
    EXPECT_TRUE(SameObject(pick(100), handlers[1]->AsUnknown()));
    for (const auto& handler : handlers) handler->Unregister();
}

TEST_F(View, ClearingLeavesAnEmptyMap) {
    AddThreeLayers();
    Activate();
    DrawScreen();
    map_->SetDescription(BString(u"Parks"));
    // Made after the layers and the description are set, so it hears only what `ClearView` raises:
    // one event for the whole map and none for each layer.
    EventRecorder events(map_);
    EXPECT_OK(view_->ClearView());

    EXPECT_EQ(events.Take(), Texts{"cleared"});
    EXPECT_EQ(LayerTree(map_), "");
    EXPECT_FALSE(Get(map_, &IMap::GetSpatialReference));
    EXPECT_TRUE(Get(map_, &IMap::GetDescription).IsEmpty());
    EXPECT_EQ(Get(Get(view_, &IActiveView::GetExtentHistory), &IExtentStack::GetCount), 0);
    view_->RefreshAll();
    EXPECT_EQ(DrawScreen().Differences(Picture()), 0);

    map_->AddLayer(Boxes("again", kRed, {kWindowExtent}));
    // Drops the events of adding the layer, so that the next `Take` shows only those of the call
    // below.
    events.Take();
    EXPECT_OK(Face<IActiveViewAdmin>()->ClearLayersAndNotify());
    EXPECT_EQ(LayerTree(map_), "");
    EXPECT_EQ(events.Take(), Texts{}) << "only the layers go";
}

TEST_F(View, DomainLayerIsKeptAlive) {
    const auto admin = Face<IMapAdmin4>();
    // The temporary layer is the test's only reference. The name read below shows that the map
    // holds one of its own.
    EXPECT_OK(admin->SetDomainSourceLayer(Boxes("domain", kRed, {kWindowExtent})));
    ILayer* held = nullptr;
    EXPECT_OK(admin->GetDomainSourceLayer(&held));
    EXPECT_EQ(NameOf(held), "domain");

    // A layer without data is accepted without an error but replaces the earlier one with nothing,
    // and the getter then overwrites `held` with null.
    EXPECT_OK(admin->SetDomainSourceLayer(Create<ILayer>(CLSID_FeatureLayer)));
    admin->GetDomainSourceLayer(&held);
    EXPECT_EQ(held, nullptr) << "a layer without data has no domain";
}

TEST_F(View, ADomainLayerLendsItsDomainOnceItIsInTheMap) {
    const auto layer = Boxes("domain", kRed, {kWindowExtent});
    const auto domain_of = [](ISpatialReference* reference) {
        std::array<double, 4> domain{};
        EXPECT_OK(reference->GetDomain(&domain[0], &domain[1], &domain[2], &domain[3]));
        return domain;
    };
    const std::array<double, 4> lent{-5e6, 5e6, -4e6, 4e6};
    const auto own = Get(layer.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference);
    own->SetDomain(lent[0], lent[1], lent[2], lent[3]);
    // Makes sure that `own` is the reference the layer itself uses. Were it a copy, the checks
    // below would prove nothing.
    ASSERT_EQ(domain_of(Get(layer.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference)), lent);

    // Gives the map a reference of its own first, so that its domain differs from the lent one
    // until the layer is added.
    map_->SetSpatialReference(MakeSpatialReference(kWebMercator));
    Face<IMapAdmin4>()->SetDomainSourceLayer(layer);
    Get(view_, &IActiveView::GetFullExtent);  // the layer is not in the map yet
    EXPECT_NE(domain_of(Get(map_, &IMap::GetSpatialReference)), lent);
    map_->AddLayer(layer);
    EXPECT_EQ(domain_of(Get(map_, &IMap::GetSpatialReference)), lent);
}

TEST_F(View, ManagerAndViewSettingsAreKeptAsGiven) {
    const auto manager = Face<IViewManager>();
    const auto own_elements = Get(manager, &IViewManager::GetCurrentElementSelection);
    const auto elements = Create<ISelection>(CLSID_ElementSelection);
    EXPECT_OK(manager->SetCurrentElementSelection(elements));
    EXPECT_TRUE(SameObject(Get(manager, &IViewManager::GetCurrentElementSelection), elements));
    // Null does not leave the map without an element selection; it brings back the map's own.
    EXPECT_OK(manager->SetCurrentElementSelection(nullptr));
    EXPECT_TRUE(SameObject(Get(manager, &IViewManager::GetCurrentElementSelection), own_elements));

    EXPECT_FALSE(Get(manager, &IViewManager::GetPerLayerNotices));
    manager->SetPerLayerNotices(VARIANT_TRUE);
    EXPECT_TRUE(Get(manager, &IViewManager::GetPerLayerNotices));
    EXPECT_FALSE(Get(manager, &IViewManager::GetHostViewSwitch));
    manager->SetHostViewSwitch(VARIANT_TRUE);
    EXPECT_TRUE(Get(manager, &IViewManager::GetHostViewSwitch));
    EXPECT_FALSE(Get(manager, &IViewManager::GetUsesPageUnits));

    // Only the six single phases have a flag.
    for (const uint32_t phase : {0u, 1u, 2u, 3u, 4u, 8u, 16u, 32u, 64u, 255u}) {
        EXPECT_OK(manager->SetPhaseFlag(static_cast<ViewPhase>(phase), VARIANT_TRUE));
        // `phase & (phase - 1)` is zero for a single bit: 8 & 7 = 0, but 3 & 2 = 2. Zero passes
        // that test too and needs its own check. Setting any other value succeeds without effect:
        // 255 still reads false after all six flags were set.
        const bool single = phase != 0 && phase <= 32 && (phase & (phase - 1)) == 0;
        EXPECT_EQ(Get(manager, &IViewManager::GetPhaseFlag, static_cast<ViewPhase>(phase)), ToVariantBool(single))
            << phase;
    }
    EXPECT_RESULT(E_POINTER, manager->GetPhaseFlag(ViewPhase::Geography, nullptr));

    EXPECT_TRUE(SameObject(Get(view_, &IActiveView::GetMap), map_));
    EXPECT_TRUE(SameObject(Get(view_, &IActiveView::GetMapAtPoint, static_cast<IPoint*>(nullptr)), map_));
    EXPECT_TRUE(Get(view_, &IActiveView::GetWorksOnMap));
    EXPECT_FALSE(Get(view_, &IActiveView::GetShowPageAids));
    EXPECT_TRUE(Get(view_, &IActiveView::GetShowGraphicSelection));
    view_->SetShowGraphicSelection(VARIANT_FALSE);
    EXPECT_FALSE(Get(view_, &IActiveView::GetShowGraphicSelection));
    EXPECT_RESULT(E_NOTIMPL, view_->SetMap(map_));
    EXPECT_RESULT(E_NOTIMPL, view_->SetWorksOnMap(VARIANT_FALSE));
    EXPECT_RESULT(E_NOTIMPL, view_->SetShowPageAids(VARIANT_TRUE));
    EXPECT_OK(view_->BeforeContentsChange());
    EXPECT_OK(view_->AfterContentsChange());

    const auto cached = Face<ICachedMap>();
    EXPECT_EQ(Get(cached, &ICachedMap::GetBandSize), BandSize{});
    cached->SetBandSize({640, 480});
    EXPECT_EQ(Get(cached, &ICachedMap::GetBandSize), (BandSize{640, 480}));
    EXPECT_EQ(Get(cached, &ICachedMap::GetBaseMapDrawingSwitch), 0);
    cached->SetBaseMapDrawingSwitch(-1);
    EXPECT_EQ(Get(cached, &ICachedMap::GetBaseMapDrawingSwitch), -1);
    EXPECT_FALSE(Get(cached, &ICachedMap::GetCachedMapDrawer));

    const auto admin = Face<IActiveViewAdmin>();
    EXPECT_EQ(Get(admin, &IActiveViewAdmin::GetViewMode), 0);
    EXPECT_RESULT(E_NOTIMPL, admin->SetViewMode(1));
    EXPECT_FALSE(Get(admin, &IActiveViewAdmin::GetViewAdminObject));
    admin->SetViewAdminObject(elements);
    EXPECT_TRUE(SameObject(Get(admin, &IActiveViewAdmin::GetViewAdminObject), elements));
}

TEST_F(View, AReplacedSelectionDoesNotKeepPointingToADestroyedMap) {
    const auto elements = Create<IElementSelectionBinding>(CLSID_ElementSelection);
    const auto container = [&] { return Get(elements, &IElementSelectionBinding::GetGraphicsContainer); };
    view_->SetWatchedViewObject(elements.As<ISelection>());
    Activate();
    // The element selection given above is therefore no longer current when the map goes, and must
    // be released from it all the same.
    map_->ClearSelection();  // makes the feature selection the current one
    view_->DeactivateView();
    EXPECT_TRUE(SameObject(container(), map_));

    // Both pointers hold the same map, so it is destroyed only once both are gone.
    view_.Reset();
    map_.Reset();
    EXPECT_FALSE(container());
}

TEST_F(View, ScrollBarsAreAUserSettingThatAPageOverrules) {
    const auto screen_shows = [&] { return Get(Screen(), &IScreenDisplay::GetShowScrollBars); };
    EXPECT_OK(view_->SetShowScrollBars(VARIANT_FALSE));
    // Asks a newly created map, which shows that the setting is shared and not stored in the one
    // view.
    EXPECT_EQ(Get(Create<IActiveView>(CLSID_Map), &IActiveView::GetShowScrollBars), VARIANT_FALSE);
    EXPECT_OK(view_->SetShowScrollBars(VARIANT_TRUE));
    EXPECT_EQ(Get(Create<IActiveView>(CLSID_Map), &IActiveView::GetShowScrollBars), VARIANT_TRUE);
    EXPECT_TRUE(screen_shows());

    map_->SetOutputSwitch(VARIANT_TRUE);
    view_->ActivateView(ToOleHandle(window_.get()));
    EXPECT_FALSE(screen_shows());
}

TEST_F(View, OnAPageTheExtentTakesTheProportionsOfTheFrame) {
    AddThreeLayers();
    Activate();
    EXPECT_EQ(Get(Face<IActiveViewAdmin>(), &IActiveViewAdmin::GetOutputFrame), kWindowFrame);
    map_->SetOutputSwitch(VARIANT_TRUE);
    EXPECT_OK(Face<IMapState>()->SetFrameGeometry(MakeEnvelope({0, 0, 4, 1}), oxarInches));
    view_->SetExtent(MakeEnvelope({0, 0, 100, 100}));
    // The frame is 4 to 1. The height of 100 stays and the width becomes 400 around the centre x =
    // 50, which gives 50 - 200 = -150 to 50 + 200 = 250.
    EXPECT_TRUE(SameBounds(Extent(), {-150, 0, 250, 100}));
}

TEST_F(View, PrintAndExportDatesGoToTheirOwnSetters) {
    // Records only the type of each date, as the value would depend on the clock.
    struct Dates final : CountedObject<IDocumentDates> {
        HRESULT SetPrintDate(VARIANT date) override { return Store(printed, date.vt); }
        HRESULT SetExportDate(VARIANT date) override { return Store(exported, date.vt); }
        VARTYPE printed = VT_EMPTY, exported = VT_EMPTY;
    };
    const auto admin = Face<IActiveViewAdmin>();
    const auto dates = Make<Dates>();
    // Without an object to receive the date, the call still succeeds.
    EXPECT_OK(admin->NoteExportDate());
    admin->SetViewAdminObject(dates);
    admin->NotePrintDate();
    EXPECT_EQ(dates->printed, VT_DATE);
    EXPECT_EQ(dates->exported, VT_EMPTY);
    admin->NoteExportDate();
    EXPECT_EQ(dates->exported, VT_DATE);
}

}  // namespace
}  // namespace oxar::test

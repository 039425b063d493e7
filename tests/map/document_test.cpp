/*
 * Exercises a map object through its COM interfaces: what it holds and releases, how it derives
 * units, extents and scale, which events it raises, and how it behaves when settings or helper
 * objects are missing. The fixture supplies the map and its active view, and Face asks that same
 * map for another interface, so a value is often written through one interface and read back
 * through another. Within a test the steps build on each other, because layers, units and extents
 * left by one step are the starting point of the next. Event recorders are attached after the
 * setup they should not report. Tests that change the registry or replace a class do so before
 * they create the map concerned.
 */
#include <array>
#include <functional>

#include "arrangements.h"
#include "oxar/carto/bookmarks.h"
#include "oxar/carto/dynamic_map.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_contents.h"
#include "oxar/com/scope.h"
#include "oxar/suite/display.h"
#include "oxar/suite/dynamic_display.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/selection.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/kernos/settings.h"
#include "platform/os/gdi.h"
#include "platform/os/registry.h"
#include "platform/os/windows.h"
#include "stand_ins.h"

namespace oxar::test {
namespace {

using MapDocument = MapTest;

// Every identifier must lead back to the same COM object, not merely succeed, because callers move
// between these interfaces and expect shared state and one identity.
TEST_F(MapDocument, AnswersEachOfItsInterfacesAsOneObject) {
    // The size is written out, so it has to change together with the list. A size larger than the
    // list would leave null pointers at the end, which the string concatenation below cannot take.
    constexpr std::array<const char*, 61> kInterfaces = {
        "E6BDAA75-4D35-11D0-98BE-00805F7CED21", "56A9F55D-76C7-4527-A1A1-2AF3D0F7AB87",
        "B9D60C9E-121E-11D4-AB6C-0008C73FD50C", "47FA77FA-2F59-42B9-9048-7B139DA3FE26",
        "E34551DB-EEE2-11D2-B86F-00600802E603", "016C393A-7751-40E1-B6E9-F6B454A4493A",
        "14EDDF51-9D91-4C9C-89C1-F862381E0FDE", "900F7083-22AE-42B4-A00C-1776E316A910",
        "BBC3FFD1-F1F0-44AA-859C-B11D81399049", "5F78435A-7443-4195-BEB2-CAEFA63433D8",
        "DD94D76B-836D-11D0-87EC-080009EC732A", "29D89512-AC82-4ECD-B566-6AB28FFAD548",
        "DD94D76C-836D-11D0-87EC-080009EC732A", "D09411D1-4BB4-11D1-B6CC-080009B996CC",
        "B9D9D2EB-31BD-40CB-8497-6B6A68966B56", "00000109-0000-0000-C000-000000000046",
        "0000010C-0000-0000-C000-000000000046", "C9E7A782-3DDC-411F-8A66-908C579F123D",
        "07E11311-D615-11D1-A21B-080009B6F22B", "E6BDB001-4D35-11D0-98BE-00805F7CED21",
        "E6BDB003-4D35-11D0-98BE-00805F7CED21", "EE53528F-41C9-11D1-880A-080009EC732A",
        "DEC80B31-B4BA-48B2-84E1-9B80119F405E", "D09411D2-4BB4-11D1-B6CC-080009B996CC",
        "7D931EAB-D31F-11D2-9F40-00C04F6BC78E", "3C2ACEAA-E3DC-11D3-A096-00C04F6BC626",
        "12E361F0-1907-11D3-80C7-0080C79F0371", "7D4105D7-82FE-11D3-92CD-00600802E603",
        "741D6114-FB6B-11D3-ADF5-00C04FA33A15", "24420050-03FE-11D4-9FE9-00C04F6BC78E",
        "2C616E2F-B074-4119-868A-CAA5115F5961", "77AF76B1-B80A-DED2-331B-CB3F50E50F2A",
        "76DA57E7-6A92-4090-8CA9-F5D9ECA78353", "6CCD973C-5309-4166-9F50-07A371179F0E",
        "49522374-EC8E-4C1A-BA3B-2A4CC963652C", "E5461B30-C74F-47F0-BDF3-65898AC2B622",
        "536427DA-5354-491D-AE92-ABEBAA8BB05B", "A4B202D6-363F-455D-A581-C323834DF4F7",
        "B72E62E2-ACFA-49E7-9001-72AAE8288403", "81DAA966-901F-4C1F-A517-0C4FFACE34CA",
        "7CF1A834-DCA5-40DF-9FA0-544FA3B09EFF", "6E57310F-C58D-4E49-B106-E52FCB51C55A",
        "A608F94A-369C-45A0-AA38-F5367601DDED", "BE202904-9C7F-4D51-80B2-DBC960224E7F",
        "A9576191-0885-4CEC-B6C5-2A55B5CCE229", "92191B6F-D881-4829-8B75-CE846970F67B",
        "2EFC468C-D5FA-45BF-A9F4-DEF9CA0B5678", "54493C85-095F-49E7-BBD2-7A772BADD10A",
        "95A94E10-7011-4F18-B290-63CA49341A19", "19CE42E7-9A21-4699-B2A4-66586189D4A6",
        "3D17B0FD-D00F-47A9-B0AC-A4B6BE908B4A", "13128D3D-02D6-406D-A4A9-B4EDD8E5CF8C",
        "DA10C1C4-09A3-11D4-9FAA-00C04F6BDF0C", "AA21C2D4-12A3-D1D4-901A-80305F60DFCA",
        "59843B86-1C1A-46AA-9B29-456C820FC471", "54BC9B6F-3A81-48D0-A07C-52238B28DC7A",
        "9EE1AF38-6ADD-4FC3-B124-56A20E027DE9", "51D8AC4D-D2C5-4F89-87C8-09D8D23360A6",
        "ED8D27B6-C5C0-4CCF-B189-35F2F7A3F4AD", "BE14E630-1139-44FA-970B-0E35179628F2",
        "B52367CF-3B14-444D-B4FA-06A984D6ED15"};
    for (const char* text : kInterfaces) {
        IID iid{};
        // CLSIDFromString accepts the registry form only, hence the added braces. ASSERT stops
        // here because a failed parse would leave an all-zero identifier and make the following
        // checks meaningless.
        ASSERT_OK(CLSIDFromString(ToUtf16(std::string("{") + text + "}").c_str(), &iid));
        ComPtr<IUnknown> face;
        EXPECT_OK(map_->QueryInterface(iid, face.PutVoid())) << text;
        EXPECT_TRUE(SameObject(face, map_)) << text;
    }
    // A negative check: an object that said yes to every identifier would pass the loop above, but
    // it would fail here.
    EXPECT_FALSE(Supports<ILayer>(map_));
    EXPECT_EQ(Get(Face<IPersist>(), &IPersist::GetClassID), CLSID_Map);
}

TEST_F(MapDocument, NewMapsAreNumberedAndReadyForGraphics) {
    // Drops the first three characters of the name and reads the rest as a number; std::stoi
    // throws if no digits follow. The map is a temporary that is gone when the lambda returns, so
    // the next number must go up by one even though the earlier map no longer exists.
    const auto number = [] { return std::stoi(ToUtf8(Get(Create<IMap>(CLSID_Map), &IMap::GetName).View()).substr(3)); };
    const int first = number();
    EXPECT_EQ(number(), first + 1);
    EXPECT_EQ(ActiveLayerName(map_), "<Default>");
}

TEST_F(MapDocument, ReleasesWhatItHoldsOnceWhenItGoes) {
    // Release returns the count that remains, so an AddRef and Release pair reads the current
    // count without changing it.
    const auto count = [](IUnknown* object) {
        object->AddRef();
        return object->Release();
    };
    const ComPtr<IUnknown> layer = Box("land"), graphics = Graphics("notes");
    const ComPtr<IUnknown> surround = Make<WatchedSurround>();
    const ComPtr<IUnknown> bookmark = Create<IAOIBookmark>(CLSID_AOIBookmark);
    const ComPtr<IUnknown> table = NamedTable(u"table", MakeTable(workspace_, u"rows", {{u"name"}}, {}));
    // The vector takes references of its own. It is filled before the first counting, so those
    // references appear in both readings and cancel out.
    const std::vector<ComPtr<IUnknown>> held{layer, graphics, surround, bookmark, table};
    std::vector<ULONG> before;
    for (IUnknown* object : held) before.push_back(count(object));
    {
        // The inner block ends the map's life before the second counting; the map variable must
        // hold the last reference for that to work.
        const auto map = Create<IMap>(CLSID_Map);
        // The same layer is passed twice on purpose. Whatever the map does with the duplicate, it
        // has to give back exactly as many references as it took.
        map->AddLayers(Sequence({layer.As<ILayer>(), graphics.As<ILayer>(), layer.As<ILayer>()}), VARIANT_FALSE);
        map->AddMapSurround(surround.As<IMapSurround>());
        map.As<IMapBookmarks>()->AddBookmark(bookmark.As<ISpatialBookmark>());
        map.As<IStandaloneTableCollection>()->AddStandaloneTable(table.As<IStandaloneTable>());
    }
    for (size_t index = 0; index < held.size(); ++index) EXPECT_EQ(count(held[index]), before[index]) << index;
    // The surround must not go on naming a map that has been destroyed. Had it held a counted
    // reference instead, the map would have stayed alive and the counts above would differ.
    EXPECT_EQ(Get(surround.As<IMapSurround>(), &IMapSurround::GetMap), nullptr);
}

// The map is reached only through queries on an outer object here, so its methods must work when
// the identity seen by callers is not its own.
TEST_F(MapDocument, WorksInsideAnotherObject) {
    const auto outer = Make<Without>(CLSID_Map, std::vector<IID>{});
    EXPECT_OK(outer.As<IMap>()->AddLayer(Box("a")));
    EXPECT_EQ(LayerTree(outer.As<IMap>()), "a");
}

TEST_F(MapDocument, TheFirstLayerBringsItsSystemAndExtentAndLaterOnesOnlyWidenTheFullExtent) {
    AddBox("west", {0, 0, 10, 10}, kLongitudeLatitude);
    EXPECT_EQ(Get(Get(map_, &IMap::GetSpatialReference), &ISpatialReference::GetFactoryCode), kLongitudeLatitude);
    EXPECT_EQ(Get(map_, &IMap::GetMapUnits), oxarDecimalDegrees);
    EXPECT_EQ(Get(map_, &IMap::GetDistanceUnits), oxarDecimalDegrees);
    // The extent is the layer's box with 5 percent of its size added on each side: 10 * 0.05 =
    // 0.5, giving -0.5 to 10.5.
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetExtent), {-0.5, -0.5, 10.5, 10.5}));

    // 20 to 30 degrees east, 0 to 10 degrees north.
    AddBox("east", {2226389.816, 0, 3339584.724, 1118889.975}, kWebMercator);
    // The new layer is converted to the map's degrees and joined to the first, 0 to 30 by 0 to 10.
    // The margin is taken from this bare union, 30 * 0.05 = 1.5 and 10 * 0.05 = 0.5; adding it to
    // the already widened extent would give other numbers. The visible extent on the next line
    // stays where the first layer put it.
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetFullExtent), {-1.5, -0.5, 31.5, 10.5}));
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetExtent), {-0.5, -0.5, 10.5, 10.5}));
}

TEST_F(MapDocument, AMapWithoutASystemTakesOneFromALayerThatComesInsideAGroup) {
    const auto group = Group("g");
    map_->AddLayer(group);
    // An empty group brings no system, so the map still has none. The rest of the test means
    // nothing otherwise, hence ASSERT.
    ASSERT_EQ(Get(map_, &IMap::GetSpatialReference), nullptr);
    // The layer enters below the top level, yet it must have the same effect as a first layer
    // added directly: system, units and full extent all come from it.
    map_.As<IMapLayers2>()->InsertLayerInGroup(group, Box("inside", {0, 0, 10, 10}, kLongitudeLatitude), VARIANT_FALSE,
                                               0);
    EXPECT_EQ(Get(Get(map_, &IMap::GetSpatialReference), &ISpatialReference::GetFactoryCode), kLongitudeLatitude);
    EXPECT_EQ(Get(map_, &IMap::GetMapUnits), oxarDecimalDegrees);
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetFullExtent), {-0.5, -0.5, 10.5, 10.5}));
}

TEST_F(MapDocument, UnitsOfAnUnknownSystemAreGuessedFromTheCoordinates) {
    // With no system to ask, the numbers decide. An x of -500 cannot be a longitude, so the units
    // stay unknown, while the second map's box of 0 to 10 by 0 to 5 fits within degrees.
    AddBox("wide", {-500, 0, 10, 5}, 0);
    EXPECT_EQ(Get(map_, &IMap::GetDistanceUnits), oxarUnknownUnits);
    const auto other = Create<IMap>(CLSID_Map);
    other->AddLayer(Box("small", {0, 0, 10, 5}, 0));
    EXPECT_EQ(Get(other, &IMap::GetDistanceUnits), oxarDecimalDegrees);
}

// Graphics drawn before there are layers are moved from the old full extent into the first layer's
// box, with one scale for both axes so that shapes are not distorted.
TEST_F(MapDocument, GraphicsFollowOntoTheFirstLayerUnlessThatHasNoArea) {
    view_->SetFullExtent(MakeEnvelope({0, 0, 100, 50}));
    const auto marker = AddMarker(map_, {100, 0});
    const auto group = Create<IGroupElement>(CLSID_GroupElement);
    // Members join the group before the group joins the map, so they are moved as part of it and
    // not as elements of the map itself.
    const auto member = [&](WKSPoint place) {
        auto element = Create<IElement>(CLSID_MarkerElement);
        element->SetGeometry(MakePoint(place));
        group->AddElement(element);
        return element;
    };
    const auto corner = member({0, 0});
    const auto middle = member({50, 25});
    Face<IGraphicsContainer>()->AddElement(group.As<IElement>(), kOnTopOfElements);
    AddBox("square", {0, 0, 10, 10});
    // The old extent is 100 by 50 and the new box 10 by 10. The smaller ratio wins: min(10 / 100,
    // 10 / 50) = 0.1. Centre (50, 25) goes to centre (5, 5), so (100, 0) becomes (5 + 50 * 0.1, 5
    // - 25 * 0.1) = (10, 2.5). The target is the bare box, since the widened one would give a
    // ratio of 0.11.
    EXPECT_TRUE(SameBounds(Get(marker, &IElement::GetGeometry), {10, 2.5, 10, 2.5}));
    EXPECT_TRUE(SameBounds(Get(corner, &IElement::GetGeometry), {0, 2.5, 0, 2.5}));
    EXPECT_TRUE(SameBounds(Get(middle, &IElement::GetGeometry), {5, 5, 5, 5}));
    // The group's geometry spans its two moved members. It also shows that they moved only once: a
    // second pass would take the corner's y from 2.5 to 2.75.
    EXPECT_TRUE(SameBounds(Get(group.As<IElement>(), &IElement::GetGeometry), {0, 2.5, 5, 5}));

    // Emptying the map makes the point layer a first layer again. Its box has no width or height
    // to scale by, so the marker has to stay where it was.
    map_->ClearLayers();
    map_->AddLayer(
        MakeFeatureLayer("point", MakeFeatureClass(workspace_, u"point", kWebMercator, {}, {{"POINT (5 5)"}})));
    EXPECT_TRUE(SameBounds(Get(marker, &IElement::GetGeometry), {10, 2.5, 10, 2.5}));
    // A lone point still needs an extent with some size. The result reaches 0.11 to each side of
    // 5, which is what 0.1 on each side followed by the usual 5 percent of 0.2 comes to.
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetFullExtent), {4.89, 4.89, 5.11, 5.11}));
}

TEST_F(MapDocument, TheDomainSourceLayerMayLeaveBeforeTheMap) {
    AddBox("stays");
    Face<IMapAdmin4>()->SetDomainSourceLayer(AddBox("leaves"));
    map_->DeleteLayer(Get(map_, &IMap::GetLayer, 0));
    EXPECT_OK(map_->RecalcFullExtent());

    // The getter adds no reference for its caller, so a plain pointer receives the layer. A ComPtr
    // would release a reference it had never been given.
    ILayer* uncounted = nullptr;
    Face<IMapAdmin4>()->GetDomainSourceLayer(&uncounted);
    EXPECT_EQ(NameOf(uncounted), "leaves");
    // Deleting a single layer left the domain source in place; clearing the map is what resets it
    // to null.
    map_->ClearLayers();
    Face<IMapAdmin4>()->GetDomainSourceLayer(&uncounted);
    EXPECT_EQ(uncounted, nullptr);
}

// Changing the system must carry the layer extents, clip geometry, graphics and visible extent
// over together, or they would no longer line up. The scale is read beforehand, with a frame set,
// so that it can be compared.
TEST_F(MapDocument, ANewSystemConvertsWhatTheMapHoldsAndKeepsItsScale) {
    SetFrame(400, 400);
    AddBox("a", {0, 0, 10, 10}, kLongitudeLatitude);
    const auto degrees = Get(map_, &IMap::GetSpatialReference);
    map_->SetClipGeometry(MakeRectangle({0, 0, 10, 10}, degrees));
    const auto marker = AddMarker(map_, {10, 10});
    const double scale = Get(map_, &IMap::GetMapScale);
    EventRecorder events(map_);

    const auto mercator = MakeSpatialReference(kWebMercator);
    ASSERT_OK(map_->SetSpatialReference(mercator));
    // Ten degrees of longitude and ten of latitude in metres. They differ because Mercator
    // stretches distances away from the equator.
    constexpr double kX = 1113194.908;
    constexpr double kY = 1118889.975;
    EXPECT_EQ(events.Take(), Texts{"reference"});
    EXPECT_NE(Get(map_, &IMap::GetSpatialReference), mercator) << "the map keeps a copy";
    EXPECT_EQ(Get(map_, &IMap::GetMapUnits), oxarMeters);
    // The map units follow the new system, but the distance units were already set by the first
    // layer and are left alone.
    EXPECT_EQ(Get(map_, &IMap::GetDistanceUnits), oxarDecimalDegrees);
    EXPECT_NEAR(Get(map_, &IMap::GetMapScale), scale, 1e-3);
    // The full extent is worked out afresh from the projected layer with its 5 percent margin, not
    // by projecting the old widened extent. Since Mercator is not linear in latitude, the two
    // differ in y.
    EXPECT_TRUE(
        SameBounds(Get(view_, &IActiveView::GetFullExtent), {-0.05 * kX, -0.05 * kY, 1.05 * kX, 1.05 * kY}, 0.01));
    EXPECT_NEAR(BoundsOf(Get(view_, &IActiveView::GetExtent)).Center().X, kX / 2, 0.01);
    EXPECT_TRUE(SameBounds(Get(map_, &IMap::GetClipGeometry), {0, 0, kX, kY}, 0.01));
    EXPECT_TRUE(SameBounds(Get(marker, &IElement::GetGeometry), {kX, kY, kX, kY}, 0.01));

    // An equal system succeeds without doing anything, even though it is a different object. The
    // locked map then refuses a real change, and the empty event list below covers both calls.
    EXPECT_OK(map_->SetSpatialReference(CloneOf(Get(map_, &IMap::GetSpatialReference))));
    map_->SetSpatialReferenceLock(VARIANT_TRUE);
    EXPECT_RESULT(E_UNEXPECTED, map_->SetSpatialReference(degrees));
    EXPECT_EQ(events.Take(), Texts{});
}

TEST_F(MapDocument, WithoutASystemDegreesAreAssumedOnlyWhileTheDisplayShowsLessThanTwoWorlds) {
    // The recorder lives for one call only, so each result lists just the events of that removal.
    const auto drop_system = [&] {
        EventRecorder events(map_);
        EXPECT_OK(map_->SetSpatialReference(nullptr));
        EXPECT_EQ(Get(map_, &IMap::GetSpatialReference), nullptr);
        return events.Take();
    };

    AddBox("wide", {0, 0, 1000, 1000});
    ASSERT_EQ(Get(map_, &IMap::GetMapUnits), oxarMeters);
    // The display shows at least 1100 units across, more than twice 360, so the coordinates cannot
    // be taken for degrees and the metres stay. The small box further down gives 11 units and is
    // read as degrees.
    EXPECT_EQ(drop_system(), Texts{"reference"});
    EXPECT_EQ(Get(map_, &IMap::GetMapUnits), oxarMeters);
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetFullExtent), {-50, -50, 1050, 1050}));
    EXPECT_EQ(drop_system(), Texts{}) << "nothing to change";

    map_->ClearLayers();
    AddBox("small", {0, 0, 10, 10});
    // Distance units are filled in only where they are unknown, and the first layer has already
    // set them, so they are cleared to let the next removal show its effect.
    map_->SetDistanceUnits(oxarUnknownUnits);
    EXPECT_EQ(drop_system(), Texts{"reference"});
    EXPECT_EQ(Get(map_, &IMap::GetMapUnits), oxarDecimalDegrees);
    EXPECT_EQ(Get(map_, &IMap::GetDistanceUnits), oxarDecimalDegrees);

    // A known geographic system sets the distance units only where there are none.
    map_->SetDistanceUnits(oxarKilometers);
    // Passing through a metric system first changes the map units to metres, so the degrees
    // checked below must come from the second call and are not left over from the step before.
    EXPECT_OK(map_->SetSpatialReference(MakeSpatialReference(kWebMercator)));
    EXPECT_OK(map_->SetSpatialReference(MakeSpatialReference(kLongitudeLatitude)));
    EXPECT_EQ(Get(map_, &IMap::GetMapUnits), oxarDecimalDegrees);
    EXPECT_EQ(Get(map_, &IMap::GetDistanceUnits), oxarKilometers);
}

TEST_F(MapDocument, AFailedComparisonLeavesTheOldSystem) {
    // A system that can be neither compared nor copied. Only IsEqual gives a distinctive error, so
    // seeing that code come back proves that the comparison was what stopped the change.
    struct Incomparable final : CountedObject<ISpatialReference, IClone> {
        HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_ACCESSDENIED; }
        HRESULT Clone(IClone**) override { return E_NOTIMPL; }
        HRESULT Assign(IClone*) override { return E_NOTIMPL; }
        HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
        HRESULT GetFactoryCode(int32_t*) override { return E_NOTIMPL; }
        HRESULT GetWellKnownText(BSTR*) override { return E_NOTIMPL; }
        HRESULT HasXYPrecision(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT HasHeightPrecision(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT HasMeasurePrecision(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT SetHeightPrecision(double, double) override { return E_NOTIMPL; }
        HRESULT GetDomain(double*, double*, double*, double*) override { return E_NOTIMPL; }
        HRESULT SetDomain(double, double, double, double) override { return E_NOTIMPL; }
    };
    const ComPtr<ISpatialReference> old = Make<Incomparable>();
    // Works because the map has no earlier system to compare with. As Clone fails, the map keeps
    // the given object itself, which is why the last check may compare pointers, unlike the test
    // above where a copy is kept.
    ASSERT_OK(map_->SetSpatialReference(old));
    EXPECT_RESULT(E_ACCESSDENIED, map_->SetSpatialReference(MakeSpatialReference(kWebMercator)));
    EXPECT_EQ(Get(map_, &IMap::GetSpatialReference), old);
}

TEST_F(MapDocument, MeasuresOnTheSpheroidOnlyInDegrees) {
    // The points are read in the map's own units, so the same pair means 90 degrees of latitude in
    // one system and 90 metres in the other.
    const auto distance = [&] { return Get(map_, &IMap::ComputeDistance, MakePoint({0, 0}), MakePoint({0, 90})); };
    map_->SetDistanceUnits(oxarKilometers);
    map_->SetSpatialReference(MakeSpatialReference(kLongitudeLatitude));
    EXPECT_NEAR(distance(), 10001.965729, 1e-5);  // A quarter meridian.
    map_->SetSpatialReference(MakeSpatialReference(kWebMercator));
    // Flat distance: 90 metres are 0.09 kilometres, with no correction for the spheroid.
    EXPECT_DOUBLE_EQ(distance(), 0.09);
}

TEST_F(MapDocument, EachSwitchStartsAsDocumentedAndKeepsItsOwnValue) {
    struct Switch {
        const char* name;
        VARIANT_BOOL initial;
        std::function<VARIANT_BOOL()> get;
        std::function<void(VARIANT_BOOL)> set;
    };
    // Hides the differing interface types behind two plain functions, so that switches from three
    // interfaces fit in one list. Both lambdas copy the interface pointer and so keep it valid for
    // as long as the entry exists.
    const auto entry = [](const char* name, VARIANT_BOOL initial, auto face, auto getter, auto setter) {
        return Switch{name, initial, [=] { return Get(face, getter); }, [=](VARIANT_BOOL on) { (face->*setter)(on); }};
    };
    const auto map = map_;
    const auto hidden = Face<IMapPrivate>();
    const auto admin = Face<IMapAdmin4>();
    const std::vector<Switch> switches = {
        entry("shared cache", VARIANT_FALSE, map, &IMap::GetSharedCache, &IMap::SetSharedCache),
        entry("host switch", VARIANT_TRUE, map, &IMap::GetHostSwitch, &IMap::SetHostSwitch),
        entry("reference lock", VARIANT_FALSE, map, &IMap::GetSpatialReferenceLock, &IMap::SetSpatialReferenceLock),
        entry("unrecorded extents", VARIANT_FALSE, hidden, &IMapPrivate::GetExtentRecordingSuppressed,
              &IMapPrivate::SetExtentRecordingSuppressed),
        entry("output transformation", VARIANT_TRUE, hidden, &IMapPrivate::GetOutputTransformationSwitch,
              &IMapPrivate::SetOutputTransformationSwitch),
        entry("output selections", VARIANT_TRUE, hidden, &IMapPrivate::GetOutputSelections,
              &IMapPrivate::SetOutputSelections),
        entry("hidden credits", VARIANT_FALSE, hidden, &IMapPrivate::GetHideCredits, &IMapPrivate::SetHideCredits),
        entry("suppressed overlays", VARIANT_FALSE, hidden, &IMapPrivate::GetOverlaysSuppressed,
              &IMapPrivate::SetOverlaysSuppressed),
        entry("credits text", VARIANT_FALSE, hidden, &IMapPrivate::GetCreditsTextSwitch,
              &IMapPrivate::SetCreditsTextSwitch),
        entry("blank credits", VARIANT_FALSE, hidden, &IMapPrivate::GetCreditsBlankSwitch,
              &IMapPrivate::SetCreditsBlankSwitch),
        entry("map switch", VARIANT_TRUE, admin, &IMapAdmin4::GetMapSwitch, &IMapAdmin4::SetMapSwitch),
    };
    for (const Switch& each : switches) EXPECT_EQ(each.get(), each.initial) << each.name;
    for (const Switch& changed : switches) {
        // The opposite is written as an exact VARIANT value, since the comparison below is with
        // the stored initial value and not with a truth value.
        changed.set(changed.initial ? VARIANT_FALSE : VARIANT_TRUE);
        for (const Switch& each : switches) {
            // Exactly one switch may differ from its start, the one just changed. Comparing
            // addresses identifies it, which works because both loops take references into the
            // same vector.
            EXPECT_EQ(each.get() != each.initial, &each == &changed) << changed.name << " changes " << each.name;
        }
        // Puts the switch back so that the next round again starts with all of them at their
        // initial values.
        changed.set(changed.initial);
    }
    EXPECT_EQ(Get(hidden, &IMapPrivate::GetLastDrawSeconds), 0.0);
    EXPECT_RESULT(E_POINTER, hidden->GetLastDrawSeconds(nullptr));
}

TEST_F(MapDocument, KeepsACopyOfItsBackgroundWithoutOutlineOrGap) {
    const auto given = Create<ISymbolBackground>(CLSID_SymbolBackground);
    given->SetFillSymbol(MakeFillSymbol(MakeRgb(1, 2, 3), kBlack));
    given.As<IFrameOffsets>()->SetGap(5);
    // Set through one interface and read through another; both must reach the same stored
    // background.
    Face<IMapAdmin>()->SetBackground(given);

    const auto kept = Get(Face<IMapAdmin2>(), &IMapAdmin2::GetBackground);
    const auto fill = Get(kept.As<ISymbolBackground>(), &ISymbolBackground::GetFillSymbol);
    EXPECT_EQ(RgbOf(Get(fill, &IFillSymbol::GetColor)), MakeRgb(1, 2, 3));
    EXPECT_EQ(Get(fill, &IFillSymbol::GetOutline), nullptr);
    EXPECT_EQ(Get(kept.As<IFrameOffsets>(), &IFrameOffsets::GetGap), 0);
    // The outline and gap are removed from the map's copy only. The caller's object still has its
    // gap of 5.
    EXPECT_EQ(Get(given.As<IFrameOffsets>(), &IFrameOffsets::GetGap), 5);
    EXPECT_NE(Get(Face<IMapAdmin2>(), &IMapAdmin2::GetBackground), kept) << "each reading is a copy";

    EXPECT_OK(Face<IMapAdmin2>()->SetBackground(nullptr));
    EXPECT_EQ(Get(Face<IMapAdmin2>(), &IMapAdmin2::GetBackground), nullptr);
    EXPECT_RESULT(E_POINTER, Face<IMapAdmin2>()->GetBackground(nullptr));
}

TEST_F(MapDocument, TheForegroundNoticeReachesEachViewSinkOnce) {
    EventRecorder events(map_);
    EventRecorder second(map_);
    const UniqueDc dc(CreateCompatibleDC(nullptr));
    const OLE_HANDLE handle = ToOleHandle(dc.get());
    // The same notice is offered by three interfaces. Each call must reach a sink once, so three
    // calls give three entries per recorder, not more when several interfaces lead to the same
    // sinks.
    EXPECT_OK(Face<IMapAdmin>()->FireForegroundNotice(handle));
    EXPECT_OK(Face<IMapAdmin3>()->FireForegroundNotice(handle));
    EXPECT_OK(Face<IMapEventSource>()->FireForegroundNotice(handle));
    EXPECT_EQ(events.TakeDrawing(), (Texts{"drew 32", "drew 32", "drew 32"}));
    EXPECT_EQ(second.TakeDrawing(), (Texts{"drew 32", "drew 32", "drew 32"}));
    EXPECT_EQ(events.Take(), Texts{});
    EXPECT_EQ(Get(Get(view_, &IActiveView::GetScreenDisplay), &IDisplay::GetDeviceContext), 0U)
        << "the display has finished drawing";
}

TEST_F(MapDocument, RestoresTheViewThatWasSavedWhileItIsHeld) {
    const auto state = Face<IMapState>();
    SetFrame(200, 100);
    AddBox("a");
    // Frame and extents all have a ratio of 2 to 1, so the view has no need to adjust them and the
    // bounds can be compared exactly.
    view_->SetExtent(MakeEnvelope({0, 0, 200, 100}));
    const auto wander_and_restore = [&] {
        view_->SetExtent(MakeEnvelope({500, 500, 900, 700}));
        state->RestoreViewState();
        return Get(view_, &IActiveView::GetExtent);
    };

    state->SaveViewState();
    state->SetViewStateHold(VARIANT_TRUE);
    EXPECT_TRUE(SameBounds(wander_and_restore(), {0, 0, 200, 100}));
    state->SetViewStateHold(VARIANT_FALSE);
    // With the hold released, restoring does nothing and the view stays where it wandered,
    // although a saved state had existed.
    EXPECT_TRUE(SameBounds(wander_and_restore(), {500, 500, 900, 700}));
}

TEST_F(MapDocument, AFrameOnAPageGivesTheSizeInInches) {
    const auto state = Face<IMapState>();
    // A missing frame is refused when the units are unknown, but the last step of this test shows
    // that it is accepted with real units; it then clears the frame and still records the units.
    EXPECT_RESULT(E_INVALIDARG, state->SetFrameGeometry(nullptr, oxarUnknownUnits));
    map_->SetOutputSwitch(VARIANT_TRUE);
    EXPECT_OK(state->SetFrameGeometry(MakeRectangle({10, 10, 264, 137}), oxarMillimeters));
    double width = 0;
    double height = 0;
    map_->GetFrameSize(&width, &height);
    // Only the size of the frame counts, not its position: (264 - 10) / 25.4 = 10 inches and (137
    // - 10) / 25.4 = 5 inches.
    EXPECT_NEAR(width, 10, 1e-9);
    EXPECT_NEAR(height, 5, 1e-9);

    const auto frame = MakeRectangle({0, 0, 4, 3});
    EXPECT_OK(state->SetFrameGeometry(frame, oxarInches));
    map_->GetFrameSize(&width, &height);
    EXPECT_EQ(std::pair(width, height), std::pair(4.0, 3.0));
    ComPtr<IGeometry> kept;
    auto units = oxarUnknownUnits;
    EXPECT_OK(state->GetFrameGeometry(kept.Put(), &units));
    // The map hands out an equal rectangle but not the caller's object, so later edits to that
    // object cannot reach the map's frame.
    EXPECT_TRUE(kept != frame && SameBounds(kept, {0, 0, 4, 3}));
    EXPECT_EQ(units, oxarInches);
    EXPECT_RESULT(E_POINTER, state->GetFrameGeometry(nullptr, &units));
    EXPECT_RESULT(E_POINTER, state->GetFrameGeometry(kept.Put(), nullptr));

    EXPECT_OK(state->SetFrameGeometry(nullptr, oxarMillimeters));
    EXPECT_OK(state->GetFrameGeometry(kept.Put(), &units));
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(units, oxarMillimeters);
}

TEST_F(MapDocument, LabelEngineAndPropertiesFindEachOther) {
    const auto overposter = Face<IMapOverposter>();
    const auto properties = Get(map_, &IMap::GetLabelEngineProperties);
    ASSERT_NE(properties, nullptr);
    EXPECT_RESULT(E_INVALIDARG, overposter->SetLabelEngine(nullptr));

    const auto engine = Create<ILabelEngine>(CLSID_LabelEngine);
    EXPECT_OK(overposter->SetLabelEngine(engine));
    EXPECT_EQ(Get(overposter, &IMapOverposter::GetLabelEngine), engine);
    // The link works in one direction at a time: setting an engine leaves the properties alone,
    // whereas setting properties below makes the map look for an engine that fits them, replacing
    // the one set here.
    EXPECT_EQ(Get(map_, &IMap::GetLabelEngineProperties), properties);

    const auto others = Create<ILabelEngineProperties>(CLSID_LabelEngineProperties);
    EXPECT_OK(map_->SetLabelEngineProperties(others));
    const auto found = Get(overposter, &IMapOverposter::GetLabelEngine);
    EXPECT_TRUE(found && found != engine);
    EXPECT_EQ(Get(map_, &IMap::GetLabelEngineProperties), others);

    // No engine claims properties whose class cannot be told.
    map_->SetLabelEngineProperties(
        Make<Without>(CLSID_LabelEngineProperties, std::vector{IPersistStream::kIid}).As<ILabelEngineProperties>());
    // Hiding IPersistStream takes away the means of reading the class, so the search for an engine
    // ends in an error instead of falling back to the earlier one.
    EXPECT_RESULT(E_FAIL, overposter->GetLabelEngine(ComPtr<ILabelEngine>().Put()));
}

TEST_F(MapDocument, StaysUsableWhenItsOwnObjectsCannotBeCreated) {
    const auto layer = AddBox("a");
    // Saved from an intact map, before classes start to fail, so that loading is tested on good
    // data.
    const std::string saved = SaveBytes(map_);
    for (const CLSID& missing :
         {CLSID_ScreenDisplay, CLSID_BasicGraphicsLayer, CLSID_LabelEngine, CLSID_Envelope,
          CLSID_GeographicTransformationSet, CLSID_ElementSelection, CLSID_SelectionEventsConnector}) {
        // The class is missing only while the map is being built, because the replacement ends
        // with the lambda. Later steps therefore test a map that lacks one part while new objects
        // can be created again.
        const auto map = [&] {
            const ReplacedClass broken(missing, [] { return nullptr; });
            return Create<IMap>(CLSID_Map);
        }();

        EXPECT_OK(map->AddLayer(layer));
        EXPECT_OK(map->AddLayers(Sequence({Graphics("notes")}), VARIANT_FALSE));
        // Index 1 is valid because the map holds two layers by now, the box and the graphics
        // layer.
        EXPECT_OK(map->MoveLayer(layer, 1));
        EXPECT_OK(map->DeleteLayer(layer));
        // Loading needs the screen display and fails without it; the other missing parts must not
        // stop it. Clearing the map and its bookmarks afterwards has to work in both cases.
        EXPECT_RESULT(missing == CLSID_ScreenDisplay ? E_FAIL : S_OK, LoadBytes(map, saved));
        map->ClearLayers();
        EXPECT_OK(map.As<IMapBookmarks>()->RemoveAllBookmarks());
    }
}

TEST_F(MapDocument, TheNavigatorOfDynamicModeFollowsTheUsersSettings) {
    constexpr const WCHAR* kSettings = u"SOFTWARE\\OXAR\\DynamicDisplay";
    // Declared first so that the key is removed however the test ends.
    const ScopeExit forget([&] { RegDeleteKeyW(HKEY_CURRENT_USER, kSettings); });
    // A hidden window that is never shown; it only supplies the handle the view is activated on.
    // It outlives the maps made below.
    const UniqueWindow window(
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr));
    const auto land = Box("land");
    const auto navigator_with = [&](std::initializer_list<std::pair<const WCHAR*, int32_t>> values) {
        // Starts from an empty key, so values from the previous call cannot leak into this one.
        // The settings are written before the map is created, in time for whenever it reads them.
        RegDeleteKeyW(HKEY_CURRENT_USER, kSettings);
        for (const auto& [name, value] : values) WriteRegInt(kSettings, name, value);
        const auto map = Create<IMap>(CLSID_Map);
        map->AddLayer(land);
        const auto view = map.As<IActiveView>();
        EXPECT_OK(view->ActivateView(ToOleHandle(window.get())));
        EXPECT_OK(map.As<IDynamicMap>()->SetDynamicMode(VARIANT_TRUE));
        const auto navigator = Get(map.As<IMapNavigatorAdmin>(), &IMapNavigatorAdmin::GetNavigator).As<INavigator>();
        // Both answers are read while the view is still active and dynamic mode is on, before the
        // deactivation that follows.
        const std::pair answer{Get(Get(navigator, &INavigator::GetSettings), &INavigatorSettings::GetVisible),
                               Get(navigator, &INavigator::GetPlacement)};
        view->DeactivateView();
        return answer;
    };
    EXPECT_EQ(navigator_with({}), std::pair(VARIANT_FALSE, 7));
    // The stored 5 comes back as VARIANT_TRUE, so the setting is treated as a yes or no and not
    // passed through. The last case shows that placement is read even when the navigator is
    // hidden.
    EXPECT_EQ(navigator_with({{u"ShowNavigator", 5}}), std::pair(VARIANT_TRUE, 7));
    EXPECT_EQ(navigator_with({{u"ShowNavigator", 0}, {u"NavigatorPlacement", 3}}), std::pair(VARIANT_FALSE, 3));
}

TEST_F(MapDocument, TheUserMayChooseAnotherDefaultLabelEngine) {
    const auto chosen = Create<ILabelEngine>(CLSID_LabelEngine);
    // The factory returns the same object at each call, so comparing pointers is enough to tell
    // that the setting was followed.
    const ReplacedClass other_engine(ParseGuid("11111111-2222-3333-4444-555555555555"), [&] { return chosen; });
    CRegKey settings;
    settings.Create(HKEY_CURRENT_USER, u"SOFTWARE\\OXAR\\Pentar\\Settings");
    const auto engine_with = [&](const WCHAR* setting) {
        // Written before the map is created on the next line. That map is a temporary, and the
        // engine survives it through the reference returned here.
        settings.SetValue(u"DefaultLabelEngine", String(setting));
        return Get(Create<IMapOverposter>(CLSID_Map), &IMapOverposter::GetLabelEngine);
    };

    EXPECT_EQ(engine_with(u"{11111111-2222-3333-4444-555555555555}"), chosen);
    // A class that is not registered and text that is no class identifier must not leave the map
    // without an engine; it falls back to one of its own.
    for (const WCHAR* useless : {u"{99999999-2222-3333-4444-555555555555}", u"nonsense", u""}) {
        const auto engine = engine_with(useless);
        EXPECT_TRUE(engine && engine != chosen);
    }
}

}  // namespace
}  // namespace oxar::test

/// What holds for the stream and the copies of every kind of surround.

#include <array>
#include <cstring>

#include "oxar/carto/insets.h"
#include "oxar/carto/legend.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/north_arrow.h"
#include "oxar/carto/overview.h"
#include "oxar/carto/scale_bar.h"
#include "oxar/carto/scale_text.h"
#include "oxar/suite/legend_items.h"
#include "support/page_fixture.h"

namespace oxar::test {
namespace {

// One row of the table that drives the tests below: the class to create, what its stream must look
// like, and how to give it settings that differ from a new object's.
struct SurroundKind {
    const char* name;
    CLSID id;
    /// The stream's version for each document version.
    std::array<int16_t, kNewestDocumentVersion + 1> versions;
    // Tells whether a stream whose version is one above the current one is refused with E_FAIL or
    // loaded as if it were current.
    bool refuses_newer_streams;
    /// Changes what the stream holds, beyond the name.
    void (*customize)(IMapSurround*) = [](IMapSurround*) {};
};

// GoogleTest finds this overload through the namespace of the type and prints the name when a test
// fails; without it the parameter would appear as raw bytes.
void PrintTo(const SurroundKind& kind, std::ostream* out) {
    *out << kind.name;
}

void CustomizeArrow(IMapSurround* surround) {
    const auto arrow = As<INorthArrow>(surround);
    arrow->SetSize(30);
    arrow->SetReferencePoint(MakePoint({5, 6}));
    arrow->SetCalibrationAngle(12);
}

void CustomizeScaleText(IMapSurround* surround) {
    const auto text = As<IScaleText2>(surround);
    text->SetMapUnits(oxarKilometers);
    text->SetMapUnitLabel(BString(u"km"));
    text->SetSeparator(BString(u" is "));
    text->SetFreeText(BString(u"note"));
}

// RenderPicture fails without a map, so this must run on a surround that has already been added to
// one with a layer.
void CustomizeOverview(IMapSurround* surround) {
    const auto overview = As<IOverview2>(surround);
    overview->SetBackgroundColor(MakeColor(MakeRgb(1, 2, 3)));
    overview->SetLabelSymbol(MakeTextSymbol(kBlack, 7));
    EXPECT_OK(overview->RenderPicture(4, 4));
}

void CustomizeInset(IMapSurround* surround) {
    const auto inset = As<IMapInset2>(surround);
    inset->PutFrameRect(0, 0, 100, 50);
    inset->PutSourceExtent(MakeEnvelope({0, 0, 100, 80}));
    inset->PutLimitExtent(MakeEnvelope({-500, -500, 500, 500}));
    inset->PutReferenceScale(5000);
    inset->PutLive(VARIANT_FALSE);
}

// The legend must already have an item, since the last line changes item 0. EverySurround provides
// it by adding a layer before the surround.
void CustomizeLegend(IMapSurround* surround) {
    const auto legend = As<ILegend3>(surround);
    legend->SetTitle(BString(u"Key"));
    legend->SetFlowsLeftToRight(VARIANT_FALSE);
    legend->SetUsesReferenceScale(VARIANT_TRUE);
    legend->SetFitsFrame(VARIANT_TRUE);
    Get(legend, &ILegend::GetFormat)->SetPatchWidth(30);
    Get(legend, &ILegend::GetItem, 0)->SetColumnCount(2);
}

// The versions are indexed by document version. The scale text, for example, writes stream version
// 2 for documents 0 to 2 and version 3 from document 3 on; the legend goes from 3 to 4 at document
// 1 and to 5 at document 5.
const SurroundKind kKinds[] = {
    {"Title", CLSID_MapTitle, {1, 1, 1, 1, 1, 1}, false},
    {"LegacyScalebar", CLSID_LegacyScalebar, {1, 1, 1, 1, 1, 1}, true},
    {"NorthArrow", CLSID_MarkerNorthArrow, {2, 2, 2, 2, 2, 2}, false, CustomizeArrow},
    {"AlternatingScaleBar", CLSID_AlternatingScaleBar, {1, 1, 1, 1, 1, 1}, true},
    {"DoubleAlternatingScaleBar", CLSID_DoubleAlternatingScaleBar, {1, 1, 1, 1, 1, 1}, true},
    {"HollowScaleBar", CLSID_HollowScaleBar, {1, 1, 1, 1, 1, 1}, true},
    {"SingleDivisionScaleBar", CLSID_SingleDivisionScaleBar, {1, 1, 1, 1, 1, 1}, true},
    {"ScaleLine", CLSID_ScaleLine, {1, 1, 1, 1, 1, 1}, true},
    {"SteppedScaleLine", CLSID_SteppedScaleLine, {1, 1, 1, 1, 1, 1}, true},
    {"ScaleText", CLSID_ScaleText, {2, 2, 2, 3, 3, 3}, true, CustomizeScaleText},
    {"Legend", CLSID_Legend, {3, 4, 4, 4, 4, 5}, true, CustomizeLegend},
    {"Overview", CLSID_Overview, {1, 2, 2, 2, 2, 2}, true, CustomizeOverview},
    {"Magnifier", CLSID_MapInset, {1, 1, 2, 2, 2, 2}, false, CustomizeInset},
    {"ImageInset", CLSID_ImageInset, {1, 1, 2, 2, 2, 2}, false, CustomizeInset},
};

// The version is the first two bytes of every stream. The bytes must number at least two, and
// copying them avoids reading through a misaligned pointer.
int16_t VersionOf(const std::string& bytes) {
    int16_t version = 0;
    std::memcpy(&version, bytes.data(), sizeof version);
    return version;
}

class EverySurround : public PageTest, public testing::WithParamInterface<SurroundKind> {
protected:
    // The layer comes before the surround, and customize comes last, because some of those
    // functions need a map, a layer or a legend item to work on.
    EverySurround() {
        AddBox("land");
        surround_ = Add(GetParam().id);
        surround_->SetName(BString(u"mine"));
        GetParam().customize(surround_);
    }

    // A new surround of the same class, with default settings and outside any map.
    static ComPtr<IMapSurround> Fresh() { return Create<IMapSurround>(GetParam().id); }

    /// The surround's stream without the map in it.
    static std::string OwnBytes(IMapSurround* surround, int32_t document_version = kNewestDocumentVersion) {
        const auto admin = As<IMapSurroundAdmin>(surround);
        // This reference keeps the map alive while the surround is detached, so that it can be put
        // back afterwards. SetMap would not do for the detour: given null, it makes an overview
        // give up its chosen layer, and saving would then change the surround.
        const auto map = Get(surround, &IMapSurround::GetMap);
        admin->SetMapAndReconnect(nullptr);
        std::string bytes = SaveBytes(surround, document_version);
        admin->SetMapAndReconnect(map);
        return bytes;
    }

    bool IsBound(IMapSurround* surround) const { return SameObject(Get(surround, &IMapSurround::GetMap), map_); }

    ComPtr<IMapSurround> surround_;
};

TEST_P(EverySurround, TravelsWithItsMapInEveryDocumentVersion) {
    // Otherwise the oldest documents number the levels of the layers' symbols, which some surrounds' streams hold.
    Face<IMapState>()->SetStateSwitch(VARIANT_TRUE);
    // Each round saves the surround alone and then the whole map. The surround that comes back
    // inside the loaded map must be bound to that map and must write the same bytes as the
    // original.
    for (int32_t version = kOldestDocumentVersion; version <= kNewestDocumentVersion; ++version) {
        SCOPED_TRACE(version);
        const std::string own = OwnBytes(surround_, version);
        EXPECT_EQ(VersionOf(own), GetParam().versions[static_cast<size_t>(version)]);

        const auto map = Create<IMap>(CLSID_Map);
        ASSERT_OK(LoadBytes(map, SaveBytes(map_, version)));
        ASSERT_EQ(Get(map, &IMap::GetMapSurroundCount), 1);
        const auto loaded = Get(map, &IMap::GetMapSurround, 0);
        EXPECT_TRUE(SameObject(Get(loaded, &IMapSurround::GetMap), map));
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary streams.
        EXPECT_TRUE(OwnBytes(loaded, version) == own);
    }
}

TEST_P(EverySurround, CopiesShareTheMapAndLeaveTheOriginalAlone) {
    const std::string before = OwnBytes(surround_);
    const auto clone = CloneOf(surround_);
    const auto assigned = Fresh();
    // A new surround must differ from the customized one at first, or the equality after Assign
    // would prove nothing.
    EXPECT_FALSE(EqualObjects(assigned, surround_));
    ASSERT_OK(assigned.As<IClone>()->Assign(surround_.As<IClone>()));
    // Assigning an object to itself must not clear it before its values are read; the loop
    // therefore checks the original along with the copies.
    ASSERT_OK(surround_.As<IClone>()->Assign(surround_.As<IClone>()));

    for (IMapSurround* copy : {clone.Get(), assigned.Get(), surround_.Get()}) {
        EXPECT_TRUE(EqualObjects(copy, surround_));
        EXPECT_TRUE(EqualObjects(surround_, copy));
        EXPECT_TRUE(IsBound(copy));
        EXPECT_TRUE(OwnBytes(copy) == before);
    }

    // The name belongs to the clone alone, and a different map is enough to make two otherwise
    // equal surrounds differ.
    clone->SetName(BString(u"yours"));
    EXPECT_FALSE(EqualObjects(clone, surround_));
    const auto other_map = Create<IMap>(CLSID_Map);
    assigned.As<IMapSurroundAdmin>()->SetMapAndReconnect(other_map);
    EXPECT_FALSE(EqualObjects(assigned, surround_));
}

TEST_P(EverySurround, TakesADestroyedMapForNoMap) {
    const auto clone = CloneOf(surround_);
    const auto loaded = Fresh();
    ASSERT_OK(LoadBytes(loaded, SaveBytes(surround_)));
    // The display is held on its own so that it outlives the map. Its events can then still be
    // fired at surrounds whose map is gone.
    const auto screen = Screen();
    // Both members refer to the same map object, so both have to be released before it is
    // destroyed. The surrounds do not keep it alive, which is why GetMap returns null below.
    view_.Reset();
    map_.Reset();

    screen->SetRotation(10);
    screen->SetScale(500);
    for (IMapSurround* orphan : {clone.Get(), loaded.Get()}) {
        EXPECT_EQ(Get(orphan, &IMapSurround::GetMap), nullptr);
        EXPECT_EQ(Get(orphan, &IMapSurround::GetName), BString(u"mine"));
        // The result is not checked, as the point is only that drawing without a map returns and
        // leaves the surround fit to be cloned and compared.
        orphan->Draw(page_, nullptr, MakeEnvelope({0, 0, 100, 100}));
        EXPECT_TRUE(EqualObjects(CloneOf(orphan), orphan));
    }
}

TEST_P(EverySurround, RefusesCutStreamsAndStaysUsable) {
    std::string bytes = OwnBytes(surround_);
    const auto target = Fresh();
    // Every length short of the full stream must be refused. The same target is used throughout,
    // so each load also has to cope with whatever the failed one before it left behind.
    for (size_t size = 0; size < bytes.size(); ++size) {
        ASSERT_TRUE(FAILED(LoadBytes(target, std::string_view(bytes).substr(0, size))))
            << "loaded from " << size << " bytes";
        // Drawing after each cut would take long and show no more.
        if (size % 32 == 0) target->Draw(page_, nullptr, MakeEnvelope({0, 0, 100, 100}));
    }
    EXPECT_RESULT(E_FAIL, LoadBytes(target, ""));
    EXPECT_RESULT(E_POINTER, target.As<IPersistStream>()->Load(nullptr));

    // Raises the low byte of the version by one, for instance from 1 to 2, and leaves the rest
    // intact. Kinds that do not check for newer versions can therefore still read it.
    ++bytes[0];
    EXPECT_RESULT(GetParam().refuses_newer_streams ? E_FAIL : S_OK, LoadBytes(target, bytes));
}

TEST_P(EverySurround, SurvivesBoundsWithoutASize) {
    const WKSEnvelope natural = NaturalBounds(surround_, page_);
    // The first box is a single point and the second is empty. Scaling to either could leave a
    // size of zero or a value that is not a number, from which the surround could not grow back.
    for (const WKSEnvelope& box : {WKSEnvelope{10, 10, 10, 10}, WKSEnvelope::Empty()}) {
        PlaceSurround(surround_, page_, box);
        surround_->Draw(page_, nullptr, MakeEnvelope(box));
    }
    // Asking for the natural box again must bring the height back to within a point. The width
    // only has to be finite.
    const WKSEnvelope after = PlaceSurround(surround_, page_, natural);
    EXPECT_NEAR(after.Height(), natural.Height(), 1);
    EXPECT_TRUE(std::isfinite(after.Width()));
    EXPECT_RESULT(E_INVALIDARG, surround_->Draw(nullptr, nullptr, MakeEnvelope(natural)));
    EXPECT_RESULT(E_INVALIDARG, surround_->Draw(page_, nullptr, nullptr));
}

// GoogleTest allows only letters, digits and underscores in these names and requires them to be
// unique, so the names in the table have no spaces.
INSTANTIATE_TEST_SUITE_P(Surrounds, EverySurround, testing::ValuesIn(kKinds),
                         [](const auto& kind) { return kind.param.name; });

}  // namespace
}  // namespace oxar::test

/// The behaviour that surrounds inherit, seen through the simplest of them.

#include "oxar/carto/insets.h"
#include "oxar/carto/legend.h"
#include "oxar/carto/north_arrow.h"
#include "oxar/carto/overview.h"
#include "oxar/carto/scale_bar.h"
#include "oxar/carto/scale_text.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/dynamic_text.h"
#include "oxar/suite/elements.h"
#include "support/page_fixture.h"

namespace oxar::test {
namespace {

// A marker north arrow stands in for the other kinds here. admin_ and events_ are both initialised
// from arrow_, so arrow_ has to stay declared before them. The recorder is attached after the
// arrow has joined the map, so it holds nothing that adding the arrow may have raised.
class SurroundTest : public PageTest {
protected:
    void Rename() { arrow_->SetName(BString(u"renamed")); }
    void Draw() { EXPECT_OK(arrow_->Draw(page_, nullptr, MakeEnvelope({0, 0, 100, 100}))); }

    ComPtr<INorthArrow> arrow_ = Add<INorthArrow>(CLSID_MarkerNorthArrow);
    ComPtr<IMapSurroundAdmin> admin_ = arrow_.As<IMapSurroundAdmin>();
    SurroundRecorder events_{arrow_};
};

// Two drawings and two renamings come out as three entries, because a delay keeps at most one
// pending event of each sort. The order is that of the release and not of the calls: "changed 0"
// comes first although a drawing was asked for before the first renaming.
TEST_F(SurroundTest, DelayedEventsArriveOnceAndInOrder) {
    arrow_->DelayEvents(VARIANT_TRUE);
    Draw();
    Rename();
    Draw();
    Rename();
    EXPECT_EQ(events_.Take(), Texts{});
    arrow_->DelayEvents(VARIANT_FALSE);
    EXPECT_EQ(events_.Take(), (Texts{"changed 0", "before", "after"}));
    // A second release finds nothing pending, which shows that the first one cleared what it sent.
    arrow_->DelayEvents(VARIANT_FALSE);
    EXPECT_EQ(events_.Take(), Texts{});
}

// Three changes during the delay give one event. Its reason is 1, which the first SetLabelGap
// supplied; the later calls neither replace it nor add an event. The bar needs a recorder of its
// own, since events_ listens to the arrow alone.
TEST_F(SurroundTest, ADelayedEventKeepsTheFirstReasonThatWasGiven) {
    const auto bar = Add<IScaleBar>(CLSID_AlternatingScaleBar);
    SurroundRecorder events(bar);
    bar->DelayEvents(VARIANT_TRUE);
    bar->SetLabelGap(5);
    bar->SetLabelPosition(oxarBelow);
    bar->SetLabelGap(6);
    bar->DelayEvents(VARIANT_FALSE);
    EXPECT_EQ(events.Take(), Texts{"changed 1"});
}

// Delay and suppression are both on when the option is set, and still "changed 2" arrives at once.
// The renaming and the drawing before it stay silent.
TEST_F(SurroundTest, SuppressionDropsAllButForcedEvents) {
    arrow_->DelayEvents(VARIANT_TRUE);
    Rename();
    admin_->SetSuppressEvents(VARIANT_TRUE);
    Draw();
    admin_->SetOption(VARIANT_TRUE);
    EXPECT_EQ(events_.Take(), Texts{"changed 2"});
    // The forced event passes its reason 2 straight to the listener; the reason that can be read
    // back remains 0.
    EXPECT_EQ(Get(admin_, &IMapSurroundAdmin::GetChangeReason), 0U);

    // The delay ends while suppression is still on, so the pending renaming is dropped and not
    // kept for later. The second round of delay and release, now without suppression, would bring
    // out anything that had survived.
    arrow_->DelayEvents(VARIANT_FALSE);
    Rename();
    admin_->SetSuppressEvents(VARIANT_FALSE);
    arrow_->DelayEvents(VARIANT_TRUE);
    arrow_->DelayEvents(VARIANT_FALSE);
    EXPECT_EQ(events_.Take(), Texts{});
}

// A request counts as new only if some side differs enough from the present box. Sides that are
// off by 0.05 and 0.09 points leave things as they are, while one that is off by 0.2 is taken as a
// change.
TEST_F(SurroundTest, RequestsMoveResizeOrAreTooSmallToCount) {
    const WKSEnvelope natural = NaturalBounds(arrow_, page_);
    const double width = natural.Width();
    EXPECT_TRUE(IsBox(natural, {0, 0, width, 72}));

    // Starting from true proves that FitToBounds writes the flag even when nothing changed.
    VARIANT_BOOL changed = VARIANT_TRUE;
    EXPECT_OK(arrow_->FitToBounds(page_, MakeEnvelope({0.05, 0, width, 72.09}), &changed));
    EXPECT_FALSE(changed);
    EXPECT_OK(arrow_->FitToBounds(page_, MakeEnvelope({0, 0, width, 72.2}), &changed));
    EXPECT_TRUE(changed);

    // The first request is 72 points high, from 60 to 132, and so only moves the arrow. The second
    // allows a factor of 144 / 72 = 2 in height and more in width, so the arrow doubles and leaves
    // the rest of the 300 points empty on the right.
    EXPECT_TRUE(IsBox(PlaceSurround(arrow_, page_, {50, 60, 50 + width, 132}), {50, 60, 50 + width, 132}));
    // The smaller factor counts, and the spare room lies away from the anchor.
    EXPECT_TRUE(IsBox(PlaceSurround(arrow_, page_, {0, 0, 300, 144}), {0, 0, 2 * width, 144}));
    // The width allows no enlargement, so the height stays 72 within the 200 on offer. Anchored at
    // the top, the box then starts at 200 - 72 = 128.
    admin_->SetAnchorPoint(oxarAnchorTopRight);
    EXPECT_TRUE(IsBox(PlaceSurround(arrow_, page_, {0, 0, width, 200}), {0, 128, width, 200}));
    EXPECT_EQ(events_.Take(), Texts{}) << "changes during an update are nobody's business";
}

// The tolerance applies to each side and not to the width as a whole. If the lost 0.12 points
// counted, the arrow would be scaled below 72; instead it keeps its full size and takes over only
// the new left edge, ending at width + 0.06.
TEST_F(SurroundTest, ARequestWhoseSidesAllStayWithinTheToleranceOnlyMoves) {
    const double width = NaturalBounds(arrow_, page_).Width();
    const auto fresh = Add<INorthArrow>(CLSID_MarkerNorthArrow);
    VARIANT_BOOL changed = VARIANT_FALSE;
    // Narrower by 0.12 points, but no side moves by more than 0.06.
    ASSERT_OK(fresh->FitToBounds(page_, MakeEnvelope({0.06, 0, width - 0.06, 72}), &changed));
    ASSERT_TRUE(changed);

    const auto taken = MakeEnvelope();
    // The box passed here starts at 0, yet the answer starts at 0.06: the earlier fit decides
    // where the arrow lies.
    ASSERT_OK(fresh->QueryBounds(page_, MakeEnvelope({0, 0, width, 72}), taken));
    EXPECT_EQ(Get(fresh, &INorthArrow::GetSize), 72);
    EXPECT_TRUE(IsBox(BoundsOf(taken), {0.06, 0, width + 0.06, 72}));
}

// With the page in inches, the arrow's 72 points must measure 1 unit, and the visible bounds are
// divided by 72 to match.
TEST_F(SurroundTest, SizesAreInPointsWhateverThePageUnits) {
    const auto page = page_.Transformation();
    page->SetUnits(oxarInches);
    page->SetVisibleBounds(MakeEnvelope({0, 0, 400.0 / 72, 300.0 / 72}));
    EXPECT_NEAR(NaturalBounds(arrow_, page_).Height(), 1, 1e-6);

    // The request is 2 by 3 inches, which QuerySize reports as 144 by 216 points. It is given no
    // display, so it depends on what the fit left behind, and that has to outlast Invalidate.
    arrow_->FitToBounds(page_, MakeEnvelope({1, 1, 3, 4}), nullptr);
    arrow_->Invalidate();
    double width = 0;
    double height = 0;
    EXPECT_OK(arrow_.As<IQuerySize>()->QuerySize(&width, &height));
    EXPECT_DOUBLE_EQ(width, 144);
    EXPECT_DOUBLE_EQ(height, 216);
}

// While updates are suspended, requests are noted but not carried out, and resuming performs a
// single update. Suspending and resuming with no request in between raises no event.
TEST_F(SurroundTest, SuspendedUpdatesRunOnceWithTheLastBounds) {
    const auto graphics = arrow_.As<IGraphicAdmin>();
    graphics->SuspendGraphicUpdates(VARIANT_TRUE);
    graphics->SuspendGraphicUpdates(VARIANT_FALSE);
    EXPECT_EQ(events_.Take(), Texts{});

    graphics->SuspendGraphicUpdates(VARIANT_TRUE);
    // The requested box comes back whole, without being cut to the arrow's proportions, because
    // nothing has been laid out yet.
    EXPECT_TRUE(IsBox(PlaceSurround(arrow_, page_, {0, 0, 300, 36}), {0, 0, 300, 36}));
    // Two different boxes are asked for, so an update for each request would show up as more than
    // one event below. Neither yields a graphic.
    for (const double x : {10.0, 20.0}) {
        EXPECT_EQ(NextItem(Get(arrow_.As<IGraphicsComposite>(), &IGraphicsComposite::GetGraphics, page_,
                               MakeEnvelope({x, 0, 300, 36}))),
                  nullptr);
    }
    EXPECT_EQ(Get(arrow_, &INorthArrow::GetSize), 72);
    graphics->SuspendGraphicUpdates(VARIANT_FALSE);
    EXPECT_EQ(events_.Take(), Texts{"changed 0"});
    // The height limits the last request, so the size becomes 72 * 36 / 72 = 36.
    EXPECT_NEAR(Get(arrow_, &INorthArrow::GetSize), 36, 1e-9);
}

// Detaching hands the map over in an array and unbinds the arrow, which therefore misses the
// rotation to 10. Once the same array is given back, the arrow follows the display again and reads
// 20.
TEST_F(SurroundTest, DetachedReferencesBindItAgain) {
    const auto references = Get(admin_, &IMapSurroundAdmin::DetachReferences);
    EXPECT_TRUE(SameObject(Get(references, &IObjectArray::GetItem, 0), map_));
    Screen()->SetRotation(10);
    EXPECT_EQ(Get(arrow_, &IMapSurround::GetMap), nullptr);
    EXPECT_EQ(events_.Take(), Texts{});

    EXPECT_OK(admin_->ReattachReferences(references));
    Screen()->SetRotation(20);
    EXPECT_NEAR(Get(arrow_, &INorthArrow::GetAngle), 20, 1e-6);
    EXPECT_RESULT(E_INVALIDARG, admin_->ReattachReferences(nullptr));
}

// DetachReferences has to create its array before it lets go of the map. If it unbound first, a
// failed creation would leave the surround without a map and the caller without the means to
// restore it.
TEST_F(SurroundTest, StaysBoundWhenItsReferencesCannotBeHandedOut) {
    struct FailingFactory : CountedObject<IClassFactory> {
        HRESULT CreateInstance(IUnknown*, REFIID, void**) override { return E_OUTOFMEMORY; }
        HRESULT LockServer(BOOL) override { return S_OK; }
    };
    DWORD cookie = 0;
    // Registering a class object for the array's class makes creation in this process go through
    // FailingFactory, which is how the shortage of memory reaches DetachReferences.
    ASSERT_OK(CoRegisterClassObject(CLSID_ObjectArray, Make<FailingFactory>()->AsUnknown(), CLSCTX_INPROC_SERVER, 0,
                                    &cookie));
    ComPtr<IObjectArray> references;
    EXPECT_RESULT(E_OUTOFMEMORY, admin_->DetachReferences(references.Put()));
    // The registration lasts until it is revoked, and later tests in the same process need real
    // arrays.
    CoRevokeClassObject(cookie);
    EXPECT_TRUE(SameObject(Get(arrow_, &IMapSurround::GetMap), map_));
}

TEST_F(SurroundTest, AnswersAPageLayoutsQuestionsByItsKind) {
    // A fixed bounds flag is always set; a zero size is not checked here.
    const struct {
        const char* name;
        CLSID id;
        bool fixed_proportions;
        VARIANT_BOOL sized_by_content;
        bool is_scale_bar;
        uint64_t size;
    } kinds[] = {
        {"title", CLSID_MapTitle, true, VARIANT_TRUE, false, 255},
        {"legacy bar", CLSID_LegacyScalebar, false, VARIANT_FALSE, false, 823},
        {"north arrow", CLSID_MarkerNorthArrow, true, VARIANT_TRUE, false, 0},
        {"alternating", CLSID_AlternatingScaleBar, false, VARIANT_FALSE, true, 0},
        {"double alternating", CLSID_DoubleAlternatingScaleBar, false, VARIANT_FALSE, true, 0},
        {"hollow", CLSID_HollowScaleBar, false, VARIANT_FALSE, true, 0},
        {"single division", CLSID_SingleDivisionScaleBar, false, VARIANT_FALSE, true, 0},
        {"line", CLSID_ScaleLine, false, VARIANT_FALSE, true, 0},
        {"stepped line", CLSID_SteppedScaleLine, false, VARIANT_FALSE, true, 0},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto surround = Create<IMapSurround>(kind.id);
        const auto bounds = surround.As<IBoundsProperties>();
        // Kinds with fixed proportions accept the call but ignore the value: a title that is set
        // to false still reads true, while a scale bar reads false. Setting true afterwards works
        // for every row.
        bounds->SetKeepsProportions(VARIANT_FALSE);
        EXPECT_EQ(Get(bounds, &IBoundsProperties::GetKeepsProportions), kind.fixed_proportions ? VARIANT_TRUE : 0);
        bounds->SetKeepsProportions(VARIANT_TRUE);
        EXPECT_EQ(Get(bounds, &IBoundsProperties::GetKeepsProportions), VARIANT_TRUE);
        EXPECT_EQ(Get(bounds, &IBoundsProperties::GetSizedByContent), kind.sized_by_content);

        const auto admin = surround.As<IMapSurroundAdmin>();
        EXPECT_EQ(Get(admin, &IMapSurroundAdmin::GetOptionText),
                  kind.is_scale_bar ? BString(u"Align scale bar to zero division") : BString());
        // Only scale bars have an option. The other kinds take the call without an error and go on
        // reporting false.
        admin->SetOption(VARIANT_TRUE);
        EXPECT_EQ(Get(admin, &IMapSurroundAdmin::GetOption), kind.is_scale_bar ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(Get(surround, &IMapSurround::GetIcon) != 0, kind.is_scale_bar);
        // Both start at 1, so the zero offset expected below must have been written by the call. A
        // missing display is an invalid argument, whereas a missing output is a null pointer
        // error.
        double x = 1;
        double y = 1;
        EXPECT_RESULT(E_INVALIDARG, admin->QueryAnchorOffset(nullptr, MakeEnvelope({0, 0, 100, 50}), &x, &y));
        EXPECT_RESULT(E_POINTER, admin->QueryAnchorOffset(page_, MakeEnvelope({0, 0, 100, 50}), &x, nullptr));
        if (!kind.is_scale_bar) {
            EXPECT_OK(admin->QueryAnchorOffset(page_, MakeEnvelope({0, 0, 100, 50}), &x, &y));
            EXPECT_EQ(WKSPoint(x, y), WKSPoint()) << "only a scale bar has a zero to align";
        }
        admin->SetSuppressEvents(VARIANT_TRUE);
        EXPECT_EQ(Get(admin, &IMapSurroundAdmin::GetSuppressEvents), VARIANT_TRUE);

        const auto graphics = surround.As<IGraphicAdmin>();
        graphics->SuspendGraphicUpdates(VARIANT_TRUE);
        EXPECT_EQ(Get(graphics, &IGraphicAdmin::AreGraphicUpdatesSuspended), VARIANT_TRUE);
        EXPECT_EQ(Get(surround.As<IMapSurroundOverflow>(), &IMapSurroundOverflow::GetOverflow), VARIANT_FALSE);

        const auto parser = Create<IDynamicTextFormatter>(CLSID_DynamicTextFormatter);
        const auto parsing = surround.As<IDynamicTextParserProperty>();
        EXPECT_OK(parsing->SetParser(parser));
        EXPECT_TRUE(SameObject(Get(parsing, &IDynamicTextParserProperty::GetParser), parser));

        const auto versions = surround.As<IDocumentVersionSupport>();
        // Each document version supports these kinds directly, so none of them offers a
        // substitute.
        for (int32_t version = kOldestDocumentVersion; version <= kNewestDocumentVersion; ++version) {
            EXPECT_EQ(Get(versions, &IDocumentVersionSupport::IsSupportedAtVersion, version), VARIANT_TRUE);
            EXPECT_FALSE(Get(versions, &IDocumentVersionSupport::GetSubstituteForVersion, version));
        }
        if (kind.size) {
            EXPECT_EQ(Get(surround.As<IPersistStream>(), &IPersistStream::GetSizeMax), kind.size);
        }
    }
}

// The delay holds back the event and not the change: two names give one "changed 0", and the
// surround already carries the second name.
TEST_F(SurroundTest, EveryOtherKindDelaysItsEventsAndHasAnIconByItsKind) {
    const struct {
        const char* name;
        CLSID id;
        bool has_icon;
    } kinds[] = {
        {"legend", CLSID_Legend, true},          {"magnifier", CLSID_MapInset, true},
        {"image inset", CLSID_ImageInset, true}, {"overview", CLSID_Overview, false},
        {"scale text", CLSID_ScaleText, false},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto surround = Create<IMapSurround>(kind.id);
        EXPECT_EQ(Get(surround, &IMapSurround::GetIcon) != 0, kind.has_icon);
        SurroundRecorder events(surround);
        EXPECT_OK(surround->DelayEvents(VARIANT_TRUE));
        surround->SetName(BString(u"first"));
        surround->SetName(BString(u"second"));
        EXPECT_EQ(events.Take(), Texts{});
        EXPECT_OK(surround->DelayEvents(VARIANT_FALSE));
        EXPECT_EQ(events.Take(), Texts{"changed 0"});
        EXPECT_EQ(Get(surround, &IMapSurround::GetName), BString(u"second"));
    }
}

// The title takes over the arrow's name and map but remains a title, so the two do not compare
// equal. An envelope can be cloned too, but it is no surround and is refused.
TEST_F(SurroundTest, AssigningAnotherClassTakesOnlyTheMapAndTheName) {
    const auto title = Create<IMapSurround>(CLSID_MapTitle);
    EXPECT_OK(title.As<IClone>()->Assign(arrow_.As<IClone>()));
    EXPECT_EQ(Get(title, &IMapSurround::GetName), BString(u"North Arrow"));
    EXPECT_TRUE(SameObject(Get(title, &IMapSurround::GetMap), map_));
    EXPECT_FALSE(EqualObjects(title, arrow_));
    EXPECT_RESULT(E_INVALIDARG, title.As<IClone>()->Assign(MakeEnvelope().As<IClone>()));
}

TEST_F(SurroundTest, LoadingReplacesWhatWasDrawn) {
    const auto large = Create<INorthArrow>(CLSID_MarkerNorthArrow);
    const auto small = Create<INorthArrow>(CLSID_MarkerNorthArrow);
    small->SetSize(20);
    // Measuring first gives the large arrow something already laid out. If loading kept that, the
    // height below would still be the old one and not 20. Loading itself raises no event.
    NaturalBounds(large, page_);
    SurroundRecorder events(large);
    ASSERT_OK(LoadBytes(large, SaveBytes(small)));
    EXPECT_NEAR(NaturalBounds(large, page_).Height(), 20, 1e-6);
    EXPECT_EQ(events.Take(), Texts{});
}

// Document version 3 gets the head alone, and version 4 gets a higher version number followed by
// the four requested coordinates. The clone nevertheless measures its natural 54 by 72 points and
// not the requested 2 by 2.
TEST_F(SurroundTest, WritesTheRequestedBoundsOnlyForNewDocumentsAndNeverRestoresThem) {
    const auto title = Create<IMapSurround>(CLSID_MapTitle);
    title->SetName(BString(u"T"));
    title.As<IBoundsProperties>()->SetKeepsProportions(VARIANT_TRUE);
    title->FitToBounds(page_, MakeEnvelope({1, 2, 3, 4}), nullptr);
    const auto head = [](int16_t version) {
        return WrittenBytes(
            [=](StreamWriter& out) { out.Write(int16_t{1}, version, String(u"T"), ComPtr<IMap>(), VARIANT_TRUE); });
    };
    EXPECT_EQ(SaveBytes(title, 3), head(2));
    EXPECT_EQ(SaveBytes(title, 4), head(3) + WrittenBytes([](StreamWriter& out) { out.Write(1.0, 2.0, 3.0, 4.0); }));
    EXPECT_TRUE(IsBox(NaturalBounds(CloneOf(title), page_), {0, 0, 54, 72}));
}

TEST_F(SurroundTest, TitleIsCentredAtTheTopOfItsBounds) {
    const auto title = Add(CLSID_MapTitle);
    EXPECT_TRUE(IsBox(NaturalBounds(title, page_), {0, 0, 486, 72}));
    SurroundRecorder events(title);
    // The middle of the box is at (100 + 300) / 2 = 200. Its top is at 280, so ink that ends
    // between 274 and 280 hangs from the top edge.
    EXPECT_OK(title->Draw(page_, nullptr, MakeEnvelope({100, 200, 300, 280})));
    EXPECT_EQ(events.Take(), (Texts{"before", "after"}));
    KeepPicture(page_, "title");
    EXPECT_NEAR(page_.Ink().Center().X, 200, 1);
    EXPECT_NEAR(page_.Ink().YMax, 277, 3);
}

// This kind sends neither "before" nor "after" when it is drawn. Suppression does not silence it
// either: a renaming and a new map still report two changes between them.
TEST_F(SurroundTest, LegacyScalebarDrawsNothingAndNotifiesPastTheGates) {
    const auto bar = Create<IMapSurround>(CLSID_LegacyScalebar);
    SurroundRecorder events(bar);
    EXPECT_OK(bar->Draw(page_, nullptr, MakeEnvelope({0, 0, 100, 100})));
    EXPECT_TRUE(page_.Ink().IsEmpty());
    bar->SetName(BString(u"twice"));
    EXPECT_EQ(events.Take(), (Texts{"changed 0", "changed 0"}));
    bar.As<IMapSurroundAdmin>()->SetSuppressEvents(VARIANT_TRUE);
    bar->SetName(BString(u"once"));
    bar->SetMap(map_);
    EXPECT_EQ(events.Take(), (Texts{"changed 0", "changed 0"}));
}

TEST_F(SurroundTest, LegacyScalebarCarriesItsSettingsUnchanged) {
    // Builds the expected stream, in which only the length, the font and the text vary. The types
    // matter as much as the values: the int16_t fields are narrower than the plain integers beside
    // them, and the typed null writes an absent object instead of a number.
    const auto stream = [](double length, IFont* font, const String& text) {
        return WrittenBytes([&](StreamWriter& out) {
            const ComPtr<IFont> none;
            out.Write(int16_t{1}, int16_t{2}, String(), ComPtr<IMap>(), VARIANT_FALSE);
            out.Write(3, 4, 5, length, int16_t{1}, int16_t{1}, int16_t{2}, 10, 0, 0, 0, 1, 0, 3, 0, 0, 0, 10, 0, 0);
            out.Write(10, 0, 0, 4, -2, 4, 0, none, 0, 0, font, 0, text, 2, 0, 4, 3, none, 0);
        });
    };
    const auto bar = Create<IMapSurround>(CLSID_LegacyScalebar);
    EXPECT_EQ(SaveBytes(bar, 0), stream(100, nullptr, u""));
    // The edited stream differs from the default in all three varying fields, so saving it back
    // unchanged shows that they are kept although the bar draws nothing.
    const std::string edited = stream(2.5, Create<IFont>(CLSID_StdFont), u"leagues");
    ASSERT_OK(LoadBytes(bar, edited));
    EXPECT_EQ(SaveBytes(bar, 0), edited);
}

}  // namespace
}  // namespace oxar::test

/*
 * Checks a map's bookmarks, both those that hold an area and those that point at a feature: their
 * order in the list, the extent they zoom to and how they are saved and loaded. The list is
 * reached through two interfaces of the same map, one for adding and removing and one for sorting
 * and moving. Zooming is judged by the view's extent afterwards. The stream tests cut or alter
 * saved bytes to reach each way a load can fail.
 */
#include "oxar/carto/bookmarks.h"
#include "support/faulty_stream.h"
#include "support/map_fixture.h"

namespace oxar::test {
namespace {

ComPtr<IAOIBookmark> AreaBookmark(const WCHAR* name, const WKSEnvelope& area = {1, 2, 3, 4}) {
    auto bookmark = Create<IAOIBookmark>(CLSID_AOIBookmark);
    bookmark->SetName(BString(name));
    bookmark->SetAreaOfInterest(MakeEnvelope(area));
    return bookmark;
}

class Bookmarks : public MapTest {
protected:
    // Joins the names without a separator, so tests that compare the result use names of one
    // letter.
    std::string Names() const {
        std::string names;
        const auto all = Get(list_, &IMapBookmarks::GetBookmarks);
        while (const auto bookmark = NextItem(all)) names += ToUtf8(Get(bookmark, &ISpatialBookmark::GetName).View());
        return names;
    }

    // The feature class gets a single row, which is why feature 1 is the one bookmarked. The name
    // serves both the bookmark and the class.
    ComPtr<IFeatureBookmark> BookmarkOn(const std::string& name, const char* shape) {
        auto bookmark = Create<IFeatureBookmark>(CLSID_FeatureBookmark);
        bookmark->SetName(BString(ToUtf16(name)));
        bookmark->SetFeatureClass(MakeFeatureClass(workspace_, ToUtf16(name), kWebMercator, {}, {{shape}}));
        bookmark->SetFeatureId(1);
        return bookmark;
    }

    ComPtr<IEnvelope> ExtentAfter(ISpatialBookmark* bookmark) {
        EXPECT_OK(bookmark->ZoomTo(map_));
        return Get(view_, &IActiveView::GetExtent);
    }

    const ComPtr<IMapBookmarks> list_ = Face<IMapBookmarks>();
    const ComPtr<IMapBookmarks2> order_ = Face<IMapBookmarks2>();
};

TEST_F(Bookmarks, TheListSortsStablyAndAnnouncesEachChange) {
    EventRecorder events(map_);
    EXPECT_OK(list_->RemoveAllBookmarks());
    const auto c = AreaBookmark(u"c");
    // c goes in twice, giving cBabc. Removing it once takes out the first and leaves Babc.
    for (ISpatialBookmark* bookmark : {c, AreaBookmark(u"B"), AreaBookmark(u"a"), AreaBookmark(u"b"), c})
        list_->AddBookmark(bookmark);
    EXPECT_OK(list_->RemoveBookmark(c));
    EXPECT_EQ(Names(), "Babc");
    order_->SortBookmarks(VARIANT_TRUE);
    // Case is ignored, so B and b count as equal and keep the order they had. Sorting downwards
    // keeps B before b as well, giving cBba; merely reversing the list would give cbBa.
    EXPECT_EQ(Names(), "aBbc");
    order_->SortBookmarks(VARIANT_FALSE);
    EXPECT_EQ(Names(), "cBba");
    // The position is counted after the bookmark has been taken out: cBba without c is Bba, and c
    // at 2 gives Bbca.
    EXPECT_OK(order_->MoveBookmark(c, 2));
    EXPECT_EQ(Names(), "Bbca");
    // Five adds, one removal, two sorts and one move make nine; clearing the empty list announces
    // nothing.
    EXPECT_EQ(events.Take(), Texts(9, "contents"));

    // Four bookmarks allow positions 0 to 3. Bookmarks are matched by identity, so a new one that
    // is also called c is not found. Neither call announces anything.
    EXPECT_RESULT(E_INVALIDARG, order_->MoveBookmark(c, 4));
    EXPECT_RESULT(S_FALSE, list_->RemoveBookmark(AreaBookmark(u"c")));
    EXPECT_EQ(events.Take(), Texts{});
}

TEST_F(Bookmarks, ZoomToAreasAndToATenthOfTheMapAroundPoints) {
    AddBox("land", {0, 0, 2000, 1000});
    EXPECT_TRUE(SameBounds(ExtentAfter(AreaBookmark(u"area", {10, 20, 30, 40})), {10, 20, 30, 40}));
    // An area without height is treated like a point: a tenth of the land is 200 by 100, and a
    // tenth more makes 220 by 110, centred on (200, 500).
    EXPECT_TRUE(SameBounds(ExtentAfter(AreaBookmark(u"flat", {100, 500, 300, 500})), {190, 445, 410, 555}));
    EXPECT_TRUE(SameBounds(ExtentAfter(BookmarkOn("point", "POINT (1000 500)")), {890, 445, 1110, 555}));
    // A shape with a size of its own is widened by a tenth: 100 by 200 becomes 110 by 220, so 5 is
    // added on each side in x and 10 in y.
    EXPECT_TRUE(SameBounds(ExtentAfter(BookmarkOn("line", "LINESTRING (0 0, 100 200)")), {-5, -10, 105, 210}));
    EXPECT_RESULT(E_FAIL, Create<IFeatureBookmark>(CLSID_FeatureBookmark)->ZoomTo(map_));
}

TEST_F(Bookmarks, AreSavedWithTheMapUnlessTheirDataHasGone) {
    const auto lost = BookmarkOn("L", "POINT (0 0)");
    list_->AddBookmark(AreaBookmark(u"A", {10, 20, 30, 40}));
    list_->AddBookmark(lost);
    list_->AddBookmark(BookmarkOn("F", "LINESTRING (0 0, 100 200)"));
    const std::string saved = SaveBytes(map_);
    // Deleted only after saving, so the stream still holds L and it is the load that has to drop
    // it without failing or losing F, which follows it.
    ASSERT_OK(Get(lost, &IFeatureBookmark::GetFeatureClass).As<IDataset>()->Delete());

    ASSERT_OK(LoadBytes(map_, saved));
    EXPECT_EQ(Names(), "AF");
    const auto loaded = Get(list_, &IMapBookmarks::GetBookmarks);
    EXPECT_TRUE(SameBounds(ExtentAfter(NextItem(loaded)), {10, 20, 30, 40}));
    EXPECT_TRUE(SameBounds(ExtentAfter(NextItem(loaded)), {-5, -10, 105, 210}));
}

TEST_F(Bookmarks, RefuseNewerStreamsAndStateNoSize) {
    for (const CLSID& id : {CLSID_AOIBookmark, CLSID_FeatureBookmark}) {
        const auto bookmark = Create<IPersistStream>(id);
        std::string bytes = SaveBytes(bookmark);
        EXPECT_OK(LoadBytes(bookmark, bytes));
        // The stream opens with its version, so raising the first byte makes it look newer. A
        // single byte is too short even for the version.
        bytes[0] = 2;
        EXPECT_RESULT(E_FAIL, LoadBytes(bookmark, bytes));
        EXPECT_RESULT(E_FAIL, LoadBytes(bookmark, bytes.substr(0, 1)));
        EXPECT_RESULT(E_POINTER, bookmark->Load(nullptr));
        EXPECT_RESULT(E_POINTER, bookmark->Save(nullptr, FALSE));
        // Starts at 99 so that the zero is known to come from the call.
        uint64_t size = 99;
        EXPECT_OK(bookmark->GetSizeMax(&size));
        EXPECT_EQ(size, 0U);
    }
}

TEST_F(Bookmarks, ReportEveryFailedWriteAndForgetTheirPlaceWhenItCannotBeRead) {
    const auto area = AreaBookmark(u"area");
    const auto feature = BookmarkOn("feature", "POINT (1 1)");
    ExpectEveryFailedWriteIsReported(area);
    ExpectEveryFailedWriteIsReported(feature);

    // The load gets past the versions and then runs out of bytes. The bookmark must not keep its
    // former area, which would pass for a loaded one.
    const std::string versions_only = SaveBytes(area).substr(0, 2);
    EXPECT_TRUE(FAILED(LoadBytes(area, versions_only)));
    EXPECT_EQ(Get(area, &IAOIBookmark::GetAreaOfInterest), nullptr);
    // These bytes end before the feature class can be read, so the class held until now has to be
    // gone afterwards.
    const std::string without_class = SaveBytes(feature).substr(0, 6);
    EXPECT_TRUE(FAILED(LoadBytes(feature, without_class)));
    EXPECT_EQ(Get(feature, &IFeatureBookmark::GetFeatureClass), nullptr);
}

TEST_F(Bookmarks, NameTheirKindKeepTheirFeatureAndCannotShowThemselves) {
    const auto area = AreaBookmark(u"area");
    const auto feature = BookmarkOn("feature", "POINT (1 1)");
    EXPECT_EQ(Get(area, &ISpatialBookmark::GetKindText).View(), u"Area Of Interest Bookmarks");
    EXPECT_EQ(Get(feature, &ISpatialBookmark::GetKindText).View(), u"FeatureBookmarks");
    for (ISpatialBookmark* bookmark : {static_cast<ISpatialBookmark*>(area), static_cast<ISpatialBookmark*>(feature)}) {
        EXPECT_RESULT(E_POINTER, bookmark->GetKindText(nullptr));
        EXPECT_RESULT(S_OK, ComPtr<ISpatialBookmark>(bookmark).As<IPersistStream>()->IsDirty());
    }

    // The id is stored with its sign and is not checked against the rows of the class.
    feature->SetFeatureId(-7);
    const auto copy = Create<IFeatureBookmark>(CLSID_FeatureBookmark);
    ASSERT_OK(LoadBytes(copy.As<IPersistStream>(), SaveBytes(feature.As<IPersistStream>())));
    EXPECT_EQ(Get(copy, &IFeatureBookmark::GetFeatureId), -7);
    EXPECT_RESULT(E_POINTER, copy->GetFeatureId(nullptr));

    // The null check comes before the answer that showing is not implemented.
    EXPECT_RESULT(E_NOTIMPL, feature->ShowOnMap(map_));
    EXPECT_RESULT(E_POINTER, feature->ShowOnMap(nullptr));
}

}  // namespace
}  // namespace oxar::test

/*
 * Checks the drawing helpers against exact results: a bitmap through its pixels and its device
 * context, intersection of awkward geometries, pixel length in data units, and the removal of text
 * tags. The bitmap tests write on one route and read on the other, since both must reach the same
 * memory. The remaining tests compare a returned value with one worked out by hand.
 */
#include "oxar/suite/geometry_helpers.h"
#include "platform/vitra/geometry_helpers.h"
#include "platform/vitra/kx_bitmap.h"
#include "platform/vitra/multi_word_helper.h"
#include "platform/vitra/painting.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

TEST(KxBitmapTest, PixelsAndDeviceContextShowOnePicture) {
    KxBitmap source;
    KxBitmap target;
    EXPECT_FALSE(source.Create(0, 3, 32));
    EXPECT_EQ(source.CreateDCW(), nullptr);
    ASSERT_TRUE(source.Create(4, 3, 32));
    ASSERT_TRUE(target.Create(4, 3, 24));

    // RGB keeps red in its lowest byte, while a pixel in memory reads as alpha, red, green, blue.
    // RGB(1, 2, 3) at (1, 0) is therefore 0xFF010203 at index 1.
    FillSolidRect(source.CreateDCW(), {1, 0, 2, 1}, RGB(1, 2, 3));
    EXPECT_EQ(source.GetPixels()[1], 0xFF010203);
    // Row 2, column 3: the index takes 4 pixels to a row, as this bitmap has no margin.
    source.GetPixels()[2 * 4 + 3] = 0xFF040506;

    ASSERT_TRUE(source.BitBlt(target.CreateDCW(), {0, 0, 1, 1}, 3, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(target.CreateDCW(), 0, 0), RGB(4, 5, 6));
    const UniqueBitmap detached(source.Detach());
    EXPECT_EQ(source.GetWidth(), 0);
    // Pixel (1, 0) lies outside the one-pixel copy above, so its colour can only come from this
    // copy.
    ASSERT_TRUE(KxBitmap::BitBltBitmap(target.CreateDCW(), detached.get(), nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(target.CreateDCW(), 1, 0), RGB(1, 2, 3));
}

// A seamless bitmap draws on past its sides, where nobody sees it; what shows is its own size.
TEST(KxBitmapTest, ASeamlessBitmapShowsItsSizeAndDrawsOnBeyondIt) {
    KxBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(4, 3, 32, KxBitmap::Edges::Seamless));
    EXPECT_EQ(bitmap.GetWidth(), 4);
    EXPECT_EQ(bitmap.GetHeight(), 3);
    const HiddenMargin margin = HiddenMargin::Around(4, 3);
    EXPECT_EQ(bitmap.GetRowLength(), static_cast<size_t>(4 + 2 * margin.columns));
    // The span runs from the first shown pixel to the last: two whole rows with their margins,
    // then the 4 shown pixels of the third.
    ASSERT_EQ(bitmap.GetPixels().size(), 2 * bitmap.GetRowLength() + 4);

    const HDC dc = bitmap.CreateDCW();
    RECT box{};
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (RECT{-margin.columns, -margin.rows, 4 + margin.columns, 3 + margin.rows}));
    // Both boxes are 2 by 2 pixels across a corner, so just (0, 0) and (3, 2) of them show.
    FillSolidRect(dc, {-1, -1, 1, 1}, RGB(1, 2, 3));
    FillSolidRect(dc, {3, 2, 5, 4}, RGB(4, 5, 6));
    EXPECT_EQ(bitmap.GetPixels()[0], 0xFF010203);
    EXPECT_EQ(bitmap.GetPixels()[1], 0);
    EXPECT_EQ(bitmap.GetPixels().back(), 0xFF040506);

    KxBitmap shown;
    ASSERT_TRUE(shown.Create(4, 3, 32));
    bitmap.ReleaseDC();
    ASSERT_TRUE(bitmap.BitBlt(shown.CreateDCW(), {0, 0, 4, 3}, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(shown.CreateDCW(), 0, 0), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(shown.CreateDCW(), 3, 2), RGB(4, 5, 6));
    EXPECT_EQ(GetPixel(shown.CreateDCW(), 1, 0), RGB(0, 0, 0));
}

TEST(SafeIntersectTest, BearsEnvelopesAndSelfCrossingRings) {
    // The ring crosses itself at (5, 5). Its left half is a triangle of base 10 and height 5,
    // hence the area of 25.
    const auto bow_tie = MakePolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    const auto vertices = VerticesOf(bow_tie);
    ComPtr<IGeometry> common;
    ASSERT_OK(SafeIntersect(MakeEnvelope({0, 0, 5, 10}), bow_tie, common.Put()));
    EXPECT_DOUBLE_EQ(Get(common.As<IArea>(), &IArea::GetArea), 25);
    EXPECT_EQ(VerticesOf(bow_tie), vertices);

    // Shapes that lie apart give an empty geometry, not a null one.
    ASSERT_OK(SafeIntersect(bow_tie, MakeEnvelope({20, 20, 30, 30}), common.Put()));
    EXPECT_TRUE(common && IsEmptyGeometry(common));
}

TEST(PixelLengthTest, IsInTheUnitsOfTheData) {
    const auto view = Create<IDisplayTransformation>(CLSID_DisplayTransformation);
    constexpr RECT kFrame{0, 0, 100, 100};
    view->SetDeviceFrame(&kFrame);
    view->SetVisibleBounds(MakeEnvelope({-50'000, -50'000, 50'000, 50'000}));
    const auto mercator = MakeSpatialReference(3857);
    // The view shows 100,000 metres on 100 pixels, so 2 pixels are 2000. In degrees, one pixel is
    // 1000 metres over the 111319.49 of a degree at the equator.
    EXPECT_DOUBLE_EQ(GetPixelLength(view, mercator, nullptr, 2), 2000);
    EXPECT_NEAR(GetPixelLength(view, mercator, MakeSpatialReference(4326), 1), 1000 / 111319.49, 1e-9);
    EXPECT_EQ(GetPixelLength(nullptr, mercator, mercator, 1), 0);
}

TEST(TaglessTextTest, RemovesTagsButNotOtherBrackets) {
    // Tag names match in either case. An unknown name, a closing tag without its opening one and a
    // lone bracket stay as text.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"<b>Main</B> <font size='9'><i>Street</i></font>", u"Main Street"},
        {u"one<br/>two", u"onetwo"},
        {u"a < b and c > d", u"a < b and c > d"},
        {u"<none> <<b>x</b>> </i> <", u"<none> <x> </i> <"},
    };
    for (const auto& [text, expected] : cases) {
        std::u16string tagless;
        MultiWordHelper::GetTaglessText(text, tagless);
        EXPECT_EQ(ToUtf8(tagless), ToUtf8(expected));
    }
}

}  // namespace
}  // namespace oxar::test

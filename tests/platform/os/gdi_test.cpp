/*
 * Draws with GDI calls on small pictures and compares every outcome that matters as letters,
 * single pixels or raw bytes. A LetterPicture turns a string into a bitmap selected into a memory
 * device context, converts to that context when passed to a call, and reads its pixels back as a
 * string. Pictures made inside a call's arguments live until the end of that statement, long
 * enough to serve as the source of a blit.
 */
#include <cstring>

#include "oxar/com/ole.h"
#include "platform/os/letter_picture.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

TEST(Gdi, DibSectionsShowTheirPixelsInTheirOwnLayout) {
    const LetterPicture bottom_up("R/B", 24, false);
    // Bottom-up, so the blue lower row comes first. Each row holds 3 bytes in the order blue,
    // green, red and one byte of padding: 255 0 0 0, then 0 0 255 for the red pixel.
    EXPECT_EQ(std::vector(bottom_up.Bits(), bottom_up.Bits() + 7), (std::vector<BYTE>{255, 0, 0, 0, 0, 0, 255}));
    // Byte 1 is the green of the lower pixel; blue with green reads as cyan, which shows that the
    // memory is the picture itself and no copy.
    bottom_up.Bits()[1] = 255;
    EXPECT_EQ(bottom_up.Letters(), "R/C");

    DIBSECTION description{};
    // The full size of a 64-bit DIBSECTION tells that this is a DIB section; a plain bitmap fills
    // only the BITMAP at its start.
    ASSERT_EQ(GetObjectW(bottom_up.Bitmap(), sizeof description, &description), 104);
    EXPECT_EQ(description.dsBm.bmWidthBytes, 4);
    EXPECT_EQ(description.dsBm.bmBits, bottom_up.Bits());
    // The first byte is the blue of the first stored row: B when stored bottom-up, R when stored
    // top-down.
    EXPECT_EQ(LetterPicture("R/B", 32, false).Bits()[0], 255);
    EXPECT_EQ(LetterPicture("R/B", 32, true).Bits()[0], 0);
}

TEST(Gdi, RasterOperationsCombineBitsAtEveryDepth) {
    const std::pair<DWORD, const char*> cases[] = {
        {SRCCOPY, "RGB/WKC"},    {SRCAND, "RGK/MKB"},    {SRCPAINT, "YYW/WMW"}, {SRCINVERT, "GRW/GMY"},
        {NOTSRCCOPY, "CMY/KWR"}, {DSTINVERT, "BBB/GGG"}, {WHITENESS, "WWW/WWW"}};
    // Operations work bit by bit on the colours. For SRCINVERT the first pixel is red xor yellow,
    // which leaves green; for SRCAND the third is blue and yellow, which leaves black. DSTINVERT
    // and WHITENESS take nothing from the source.
    for (const auto& [operation, expected] : cases) {
        for (const WORD depth : {24, 32}) {
            const LetterPicture target("YYY/MMM", depth, false);
            EXPECT_TRUE(BitBlt(target, 0, 0, 3, 2, LetterPicture("RGB/WKC"), 0, 0, operation));
            EXPECT_EQ(target.Letters(), expected) << std::hex << operation << ' ' << depth;
        }
    }
}

TEST(Gdi, AMaskCutsAHoleForAPicture) {
    const LetterPicture mask("KKK", 1);
    const LetterPicture tile("RWB");
    // Copying colour to one bit turns pixels of the source's background colour, white by default,
    // into 1 and the others into 0. Only the W in the middle becomes white.
    BitBlt(mask, 0, 0, 3, 1, tile, 0, 0, SRCCOPY);
    EXPECT_EQ(mask.Letters(), "KWK");

    const LetterPicture target("GGGG");
    // Black in the mask clears and white keeps, giving "GKGK". The OR below then fills the cleared
    // pixels; its picture must be black wherever the target should show through.
    BitBlt(target, 1, 0, 3, 1, mask, 0, 0, SRCAND);
    BitBlt(target, 1, 0, 3, 1, LetterPicture("RKB"), 0, 0, SRCPAINT);
    EXPECT_EQ(target.Letters(), "GRGB");

    SetTextColor(target, RGB(255, 255, 0));
    SetBkColor(target, RGB(0, 255, 255));
    // One-bit sources take their colours from the target: 0 becomes its text colour, 1 its
    // background colour. Hence "KWK" arrives as yellow, cyan, yellow, and the fourth pixel is
    // untouched.
    BitBlt(target, 0, 0, 3, 1, mask, 0, 0, SRCCOPY);
    EXPECT_EQ(target.Letters(), "YCYB");
}

TEST(Gdi, BlitsStretchScrollAndStayInsideTheirBitmaps) {
    const LetterPicture target("KKKK/KKKK");
    StretchBlt(target, 0, 0, 4, 2, LetterPicture("RGB"), 1, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(target.Letters(), "GGBB/GGBB");
    // Starting at -1 drops the R off the left edge, so Y and W land in columns 0 and 1. The rest
    // of the 10 by 10 area has no source or no target and changes nothing.
    BitBlt(target, -1, 1, 10, 10, LetterPicture("RYW"), 0, 0, SRCCOPY);
    EXPECT_EQ(target.Letters(), "GGBB/YWBB");
    // Source and target overlap. A plain copy from left to right would read pixels it had just
    // written and smear the first column across the row.
    BitBlt(target, 1, 0, 3, 2, target, 0, 0, SRCCOPY);
    EXPECT_EQ(target.Letters(), "GGGB/YYWB");
}

TEST(Gdi, ABandGoesThroughACopiedDibToItsDevice) {
    // The copy outlives the temporary picture it is taken from, and as a DIB section it has memory
    // that can be read through bmBits.
    const UniqueBitmap band(static_cast<HBITMAP>(
        CopyImage(LetterPicture("RG/BW/YC", 24).Bitmap(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectW(band.get(), sizeof dib, &dib), 104);
    const BITMAPINFO format{dib.dsBmih};

    const LetterPicture target("KKKK/KKKK/KKKK");
    EXPECT_NE(StretchDIBits(target, 0, 0, 4, 3, 0, 0, 2, 3, dib.dsBm.bmBits, &format, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(target.Letters(), "RRGG/BBWW/YYCC");
    // Source rows count from the bottom here, so row 0 with height 1 is "YC", the last row of the
    // picture.
    StretchDIBits(target, 0, 0, 2, 1, 0, 0, 2, 1, dib.dsBm.bmBits, &format, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(target.Letters(), "YCGG/BBWW/YYCC");
}

TEST(Gdi, AlphaBlendWeighsByPixelOrByConstant) {
    const LetterPicture source("KK");
    // Colours are premultiplied: alpha 0x80 with red already scaled to 0x80. Over blue that gives
    // red 128 and blue 255 - 128 = 127; the all-zero pixel leaves its target as it was.
    const uint32_t half_red_and_nothing[] = {0x80800000, 0};
    std::memcpy(source.Bits(), half_red_and_nothing, sizeof half_red_and_nothing);

    const LetterPicture target("BB/WW");
    EXPECT_TRUE(AlphaBlend(target, 0, 0, 2, 1, source, 0, 0, 2, 1, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    EXPECT_EQ(GetPixel(target, 0, 0), RGB(128, 0, 127));
    EXPECT_EQ(GetPixel(target, 1, 0), RGB(0, 0, 255));
    // Without AC_SRC_ALPHA only the constant counts: 51 of 255 is a fifth, so black over white
    // leaves 255 × 4/5 = 204.
    AlphaBlend(target, 0, 1, 2, 1, source, 0, 0, 2, 1, {AC_SRC_OVER, 0, 51, 0});
    EXPECT_EQ(GetPixel(target, 1, 1), RGB(204, 204, 204));
}

TEST(Gdi, TheClipHoldsUntilTheStateIsRestored) {
    const LetterPicture target("KKKK/KKKK");
    const int level = SaveDC(target);
    EXPECT_EQ(IntersectClipRect(target, 1, 0, 9, 9), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(target, 2, 1, 3, 2), COMPLEXREGION);
    BitBlt(target, 0, 0, 4, 2, LetterPicture("RRRR/RRRR"), 0, 0, SRCPAINT);
    EXPECT_TRUE(RestoreDC(target, level));
    // Restoring the level removed the only saved state, so nothing is left to go back to.
    EXPECT_FALSE(RestoreDC(target, -1));
    EXPECT_EQ(target.Letters(), "KRRR/KRKR");
    PatBlt(target, 0, 0, 1, 2, WHITENESS);
    EXPECT_EQ(target.Letters(), "WRRR/WRKR");
}

// Logical units are device pixels less the viewport origin, for drawing, reading, clips and bounds alike.
TEST(Gdi, TheViewportOriginMovesWhatLogicalUnitsName) {
    const LetterPicture target("KKKK/KKKK/KKKK");
    EXPECT_EQ(IntersectClipRect(target, 0, 0, 3, 3), SIMPLEREGION);
    POINT former{-1, -1};
    ASSERT_TRUE(SetViewportOrgEx(target, 1, 1, &former));
    EXPECT_EQ(former, (POINT{0, 0}));
    POINT origin{};
    ASSERT_TRUE(GetViewportOrgEx(target, &origin));
    EXPECT_EQ(origin, (POINT{1, 1}));
    // The clip stays on its pixels.
    RECT box{};
    EXPECT_EQ(GetClipBox(target, &box), SIMPLEREGION);
    // The clip was set on device pixels 0 to 3; with the origin at (1, 1) the same pixels are
    // named -1 to 2.
    EXPECT_EQ(box, (RECT{-1, -1, 2, 2}));

    SetBoundsRect(target, nullptr, DCB_ENABLE | DCB_RESET);
    PatBlt(target, -1, 0, 9, 1, WHITENESS);
    // Logical row 0 is device row 1, and of the 9 columns asked for the clip leaves device columns
    // 0 to 2.
    constexpr RECT kDrawn{-1, 0, 2, 1};
    constexpr RECT kWholeBitmap{-1, -1, 3, 2};
    RECT bounds{};
    GetBoundsRect(target, &bounds, DCB_RESET);
    // The bounds hold what was drawn within the clip, and at most the whole bitmap, which this platform counts as
    // drawn by a blit of a pattern.
    const auto holds = [](const RECT& outer, const RECT& inner) {
        return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    EXPECT_TRUE(holds(bounds, kDrawn)) << "what was drawn within the clip";
    EXPECT_TRUE(holds(kWholeBitmap, bounds)) << "at most the bitmap";
    SetBoundsRect(target, &box, DCB_RESET | DCB_ACCUMULATE);
    GetBoundsRect(target, &bounds, 0);
    EXPECT_EQ(bounds, box);

    BitBlt(target, 0, 1, 1, 1, LetterPicture("R"), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(target, 0, 1), RGB(255, 0, 0));
    const LetterPicture copy("KK");
    // Reading shifts as well: logical (-1, 1) is device (0, 2), so the copy takes the black pixel
    // there and the red one beside it.
    BitBlt(copy, 0, 0, 2, 1, target, -1, 1, SRCCOPY);
    EXPECT_EQ(copy.Letters(), "KR");

    ASSERT_TRUE(SetViewportOrgEx(target, 0, 0, nullptr));
    GetClipBox(target, &box);
    EXPECT_EQ(box, (RECT{0, 0, 3, 3}));
    EXPECT_EQ(target.Letters(), "KKKK/WWWK/KRKK");
}

TEST(Gdi, HandlesTellTheirKindAndBadOnesAreRefused) {
    const LetterPicture picture("R");
    EXPECT_EQ(GetObjectType(FromOleHandle<HDC>(ToOleHandle(HDC(picture)))), OBJ_MEMDC);
    EXPECT_EQ(GetCurrentObject(picture, OBJ_BITMAP), picture.Bitmap());

    const HBITMAP gone = CreateBitmap(1, 1, 1, 1, nullptr);
    EXPECT_TRUE(DeleteObject(gone));
    EXPECT_EQ(SelectObject(picture, gone), nullptr);
    // Column 1 lies outside a picture that is one pixel wide.
    EXPECT_EQ(GetPixel(picture, 1, 0), CLR_INVALID);
    EXPECT_FALSE(BitBlt(picture, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    // 2^40 pixels, far more than a bitmap can hold, so the creation has to fail with null.
    const BITMAPINFO huge = TopDownDib(1 << 20, 1 << 20);
    EXPECT_EQ(CreateDIBSection(nullptr, &huge, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(Gdi, TextLandsWhereItWasMeasured) {
    std::string blank(80, 'W');
    for (int row = 1; row < 30; ++row) blank += '/' + std::string(80, 'W');
    const LetterPicture target(blank);
    // A negative height asks for an em of 20 pixels, so two letters of 0.722 em come to about 29.
    const LOGFONTW description{.lfHeight = -20, .lfWeight = FW_BOLD, .lfFaceName = u"Liberation Sans"};
    const UniqueFont font(CreateFontIndirectW(&description));
    const ScopedSelection selection(target, font.get());

    RECT size{};
    DrawTextW(target, u"HH", -1, &size, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_NEAR(size.right, 29, 2);  // The letter is 0.722 em wide.
    RECT frame{0, 0, 80, 30};
    SetTextColor(target, RGB(255, 0, 0));
    DrawTextW(target, u"HH", -1, &frame, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // Each row takes 81 characters with its slash, so this cuts out row 12, which crosses the
    // letters. If no pure red is found there, the cast position is -1 and the check fails.
    const std::string row = target.Letters().substr(81 * 12, 80);
    EXPECT_NEAR(static_cast<int>(row.find('R')), 80 - size.right + 2, 2) << row;
}

TEST(Gdi, APictureRendersUprightWithOneNegativeHeight) {
    // The copy is handed to the picture, which owns it through the TRUE below; that is why the
    // handle is dead once the picture is released.
    const PICTDESC description{.hbitmap = CopyImage(LetterPicture("RR/BB").Bitmap(), IMAGE_BITMAP, 0, 0, 0)};
    ComPtr<IPicture> picture;
    ASSERT_OK(OleCreatePictureIndirect(&description, IPicture::kIid, TRUE, picture.PutVoid()));
    const LONG side = Get(picture, &IPicture::GetHeight);
    // Two pixels at 96 per inch, in hundredths of a millimetre: 2 × 2540 / 96 = 52.9.
    EXPECT_EQ(side, 53);

    const LetterPicture target("KK/KK");
    // Picture heights count upwards, so the source starts at the top, side, and runs down by
    // -side; a positive height from 0 would turn it over.
    EXPECT_OK(picture->Render(target, 0, 0, 2, 2, 0, side, side, -side, nullptr));
    EXPECT_EQ(target.Letters(), "RR/BB");
    picture.Reset();
    EXPECT_EQ(GetObjectType(description.hbitmap), 0U);
}

}  // namespace
}  // namespace oxar::test

// Cairo underneath the device contexts, and the printers that write PDF files.

#include <cairo-svg.h>

#include "platform/os/cairo_access.h"
#include "platform/os/heap.h"
#include "platform/os/letter_picture.h"
#include "platform/os/printing.h"
#include "platform/os/registry.h"
#include "support/files.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

// Larger than the test bitmaps on every side, so a fill with it still covers them after the origin
// has moved.
constexpr RECT kEverywhere{-100, -100, 100, 100};

TEST(LinuxCairo, CairoAndGdiSharePixelsAndClipAtEveryDepth) {
    for (const WORD depth : {24, 32}) {
        const LetterPicture target("KKK/KKK", depth, false);
        cairo_t* cairo = CairoContext(target);
        // Looking at the selected bitmap by swapping it out must not end the context.
        SelectObject(target, SelectObject(target, UniqueBitmap(CreateBitmap(1, 1, 1, 1, nullptr)).get()));
        ASSERT_EQ(CairoContext(target), cairo);

        // Set through GDI, yet it must hold back the cairo paint below: the top left pixel stays
        // black.
        ExcludeClipRect(target, 0, 0, 1, 1);
        cairo_set_source_rgb(cairo, 0, 0, 1);
        cairo_paint(cairo);
        GdiFlush();
        // The bitmap is stored bottom-up, so this is the blue byte of the lower left pixel, which
        // the clip does not cover.
        EXPECT_EQ(target.Bits()[0], 255);

        cairo_scale(cairo, 2, 2);
        cairo_rectangle(cairo, 0, 0, 1, 1);
        cairo_clip(cairo);
        // The scaled unit square clips to 2 by 2 device pixels, while the blit goes on counting in
        // device pixels. R falls to the GDI clip and Y to the cairo clip, so only G arrives.
        BitBlt(target, 0, 0, 3, 1, LetterPicture("RGY"), 0, 0, SRCCOPY);
        EXPECT_EQ(target.Letters(), "KGB/BBB");
    }
}

// A clip lies on device pixels and stays there when the viewport origin moves, whatever its shape; the context stays
// the same, so whoever saved its state before the clip lifts the clip by restoring it.
TEST(LinuxCairo, AClipOfAnyShapeStaysOnItsPixelsWhileTheViewportOriginMoves) {
    const LetterPicture target("KKKK/KKKK/KKKK/KKKK");
    cairo_t* cairo = CairoContext(target);
    // Saved before the clip is set, so that the restore further down can lift it.
    cairo_save(cairo);
    // Makes a pixel wholly in or out of the clip; blended edges would read back as '?'.
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
    // Below the line y = x + 0.5: the pixels whose row lies below their column.
    cairo_move_to(cairo, -1, -0.5);
    cairo_line_to(cairo, 5, 5.5);
    cairo_line_to(cairo, -1, 5.5);
    cairo_close_path(cairo);
    // Pixel centres decide. Column 0, row 1 has its centre at (0.5, 1.5), below the line's 1.0,
    // and is in; row 0 at 0.5 is out.
    cairo_clip(cairo);

    ASSERT_TRUE(SetViewportOrgEx(target, 1, 2, nullptr));
    EXPECT_EQ(CairoContext(target), cairo);
    // From (-1, -2) with the origin at (1, 2) this covers the whole bitmap, so the staircase that
    // appears is the clip alone.
    PatBlt(target, -1, -2, 4, 4, WHITENESS);
    ASSERT_TRUE(SetViewportOrgEx(target, 0, 0, nullptr));
    EXPECT_EQ(target.Letters(), "KKKK/WKKK/WWKK/WWWK");

    ASSERT_TRUE(SetViewportOrgEx(target, 2, 1, nullptr));
    cairo_restore(cairo);
    EXPECT_EQ(FillRect(target, &kEverywhere, UniqueBrush(CreateSolidBrush(RGB(255, 0, 0))).get()), TRUE);
    ASSERT_TRUE(SetViewportOrgEx(target, 0, 0, nullptr));
    EXPECT_EQ(target.Letters(), "RRRR/RRRR/RRRR/RRRR");

    // Restoring a saved state puts back its origin, and its clip on its pixels.
    const int level = SaveDC(target);
    IntersectClipRect(target, 1, 1, 3, 3);
    ASSERT_TRUE(SetViewportOrgEx(target, 1, 1, nullptr));
    ASSERT_TRUE(RestoreDC(target, level));
    // Starts off as a value that the test does not expect, so a call that fills in nothing is
    // noticed.
    POINT origin{-1, -1};
    GetViewportOrgEx(target, &origin);
    EXPECT_EQ(origin, (POINT{0, 0}));
    RECT box{};
    EXPECT_EQ(GetClipBox(target, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 4, 4}));
    PatBlt(target, 0, 0, 1, 1, BLACKNESS);
    EXPECT_EQ(target.Letters(), "KRRR/RRRR/RRRR/RRRR");
}

// What shows of a device context is all that it holds but the margin that its maker hid, wherever the origin lies.
TEST(LinuxCairo, ADeviceShowsAllButTheMarginThatItsMakerHid) {
    const LetterPicture plain("KKKK/KKKK/KKKK");
    ASSERT_TRUE(SetViewportOrgEx(plain, 1, 1, nullptr));
    EXPECT_EQ(AreaOf(plain).held, (RECT{-1, -1, 3, 2}));
    EXPECT_EQ(AreaOf(plain).shown, AreaOf(plain).held) << "a moved origin hides nothing";

    const LetterPicture margined("KKKKKK/KKKKKK/KKKKKK/KKKKKK");
    // The margin counts on both sides: 6 - 2 × 3 leaves no column. With {2, 1} there remain 2
    // columns and 2 rows.
    EXPECT_FALSE(HideMargin(margined, {3, 1})) << "nothing would show";
    ASSERT_TRUE(HideMargin(margined, {2, 1}));
    POINT origin{};
    GetViewportOrgEx(margined, &origin);
    EXPECT_EQ(origin, (POINT{2, 1}));
    EXPECT_EQ(AreaOf(margined).held, (RECT{-2, -1, 4, 3}));
    EXPECT_EQ(AreaOf(margined).shown, (RECT{0, 0, 2, 2}));
    ASSERT_TRUE(SetViewportOrgEx(margined, 0, 0, nullptr));
    // The shown part keeps to its pixels, so with the origin back at 0 it is named by its device
    // position.
    EXPECT_EQ(AreaOf(margined).shown, (RECT{2, 1, 4, 3}));

    // Has the same size as the picture's own bitmap, so a margin that vanishes must do so because
    // the bitmap changed, not its size.
    const UniqueBitmap other(CreateBitmap(6, 4, 1, 32, nullptr));
    const HGDIOBJ own = SelectObject(margined, other.get());
    EXPECT_EQ(AreaOf(margined).shown, AreaOf(margined).held) << "the margin was the other bitmap's";
    // Puts the picture's own bitmap back before the other one is deleted at the end of the scope.
    SelectObject(margined, own);
}

TEST(LinuxCairo, ADeviceOverAPageCountsInItsOwnPixelsAndPassesCommentsOn) {
    const TempFolder folder;
    cairo_surface_t* page = cairo_svg_surface_create((folder / "page.svg").c_str(), 72, 72);
    std::string comments;
    {
        // 288 pixels lie over a page of 72 points, so 4 pixels make a point. The inner scope ends
        // the context before the page is destroyed.
        const UniqueDc dc(CreateSurfaceDC(page, {DeviceKind::Metafile, 288, 288, 288,
                                                 [&](auto bytes) { comments.append(bytes.begin(), bytes.end()); }}));
        EXPECT_EQ(GetObjectType(dc.get()), OBJ_ENHMETADC);
        EXPECT_EQ(GetDeviceCaps(UniqueDc(CreateCompatibleDC(dc.get())).get(), LOGPIXELSY), 288);
        GdiComment(dc.get(), 5, reinterpret_cast<const BYTE*>("Roads"));
        // In points this is 36 to 72 across and 0 to 18 down, the corners looked for in the SVG
        // path below.
        PatBlt(dc.get(), 144, 0, 144, 72, BLACKNESS);
        EXPECT_TRUE(StretchBlt(dc.get(), 0, 144, 144, 144, LetterPicture("RG"), 0, 0, 2, 1, SRCCOPY));
    }
    // Finishes the surface, so that the file is complete when it is read.
    cairo_surface_destroy(page);
    EXPECT_EQ(comments, "Roads");
    const std::string svg = ReadBytes(folder / "page.svg");
    EXPECT_NE(svg.find("M 36 0 L 72 0 L 72 18"), svg.npos) << svg;
    EXPECT_NE(svg.find("<image"), svg.npos);
}

TEST(LinuxCairo, TheDefaultPrinterWritesWholeDocumentsToItsPort) {
    PRINTDLGW dialog{.lStructSize = sizeof dialog, .Flags = PD_RETURNDEFAULT};
    // No printer is set up yet, so there is no default to return. The key written below, with the
    // output file as its port, is what makes one.
    EXPECT_FALSE(PrintDlgW(&dialog));

    const TempFolder folder;
    const std::u16string port = (folder / "out.pdf").u16string();
    const WCHAR* const path = u"Software\\OXAR\\Printers\\Plotter";
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    // The size counts bytes: two for each UTF-16 unit, with the closing zero included.
    RegSetValueExW(UniqueKey(key).get(), u"Port", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                   static_cast<DWORD>(port.size() + 1) * 2);

    DWORD needed = 0;
    DWORD count = 0;
    // Without a buffer the call fails but reports the bytes it needs, which size the list for the
    // second call.
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count));
    std::vector<BYTE> list(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, list.data(), needed, &needed, &count));
    EXPECT_EQ(ToUtf8(reinterpret_cast<PRINTER_INFO_4W*>(list.data())->pPrinterName), "Plotter");

    ASSERT_TRUE(PrintDlgW(&dialog));
    const UniqueGlobal names(dialog.hDevNames);
    const UniqueGlobal mode(dialog.hDevMode);
    // Has to be changed before the context is created from it.
    static_cast<DEVMODEW*>(mode.get())->dmOrientation = DMORIENT_LANDSCAPE;
    // Offsets in DEVNAMES count characters from the start of the block, not bytes, hence the cast
    // before the addition.
    const WCHAR* device = static_cast<WCHAR*>(names.get()) + static_cast<DEVNAMES*>(names.get())->wDeviceOffset;
    const UniqueDc dc(CreateDCW(nullptr, device, nullptr, static_cast<DEVMODEW*>(mode.get())));
    // The 297 mm long side of A4 at 300 dots per inch; as the width, it shows that landscape took
    // effect.
    EXPECT_EQ(GetDeviceCaps(dc.get(), HORZRES), 3508);

    const DOCINFOW document{sizeof document, u"Map"};
    ASSERT_TRUE(StartDocW(dc.get(), &document) && StartPage(dc.get()));
    PatBlt(dc.get(), 0, 0, 300, 300, BLACKNESS);
    ASSERT_TRUE(EndPage(dc.get()) && EndDoc(dc.get()));
    const std::string printed = ReadBytes(folder / "out.pdf");
    EXPECT_TRUE(printed.starts_with("%PDF") && printed.ends_with("%%EOF\n"));

    EXPECT_TRUE(StartDocW(dc.get(), &document) && AbortDoc(dc.get()));
    // An aborted document must leave the one printed before it byte for byte as it was.
    EXPECT_EQ(ReadBytes(folder / "out.pdf"), printed);
    // Takes the printer away again, since the start of this test counts on finding none.
    RegDeleteKeyW(HKEY_CURRENT_USER, path);
}

}  // namespace
}  // namespace oxar::test

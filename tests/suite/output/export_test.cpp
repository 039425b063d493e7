/*
 * Draws known shapes and texts into the device contexts of exporters and a printer, then has
 * independent tools read the files back. An export runs in a fixed order: set the name, pixel
 * bounds and resolution, call StartExporting for a device context, draw into it through a display,
 * and call FinishExporting. The fixture keeps the files of a test in a temporary folder, where
 * Shell runs the tools and ExpectPicture samples pixels around the edges of a red box. The last
 * two tests need no file: one checks how a page is split into sheets, the other times drawing
 * against a replaced clock.
 */
#include <gmock/gmock.h>

#include "oxar/com/errors.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/output.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/os/clock.h"
#include "support/files.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

/// Red in the top left quarter, and a text in the bottom half.
void DrawPicture(OLE_HANDLE dc, const RECT& frame = {0, 0, 400, 200}) {
    // The visible bounds are as large as the default frame, so one map unit is one pixel. Map y
    // grows upwards, which puts the box from y = 100 to 200 in the top half. A failing ASSERT_OK
    // leaves this function but not the test that called it.
    const auto display = Create<IDisplay>(CLSID_PlainDisplay);
    const auto transformation = Get(display, &IDisplay::GetTransformation);
    transformation->SetVisibleBounds(MakeEnvelope({0, 0, 400, 200}));
    transformation->SetDeviceFrame(&frame);
    ASSERT_OK(display->StartDrawing(dc, kNoCache));
    display->SetSymbol(MakeFillSymbol(MakeRgb(255, 0, 0)).As<ISymbol>());
    EXPECT_OK(display->DrawShape(MakeEnvelope({0, 100, 200, 200})));
    display->SetSymbol(MakeTextSymbol(kBlack, 14).As<ISymbol>());
    // Letters outside ASCII and the three characters that XML has to escape, so that an encoding
    // mistake shows in the text read back.
    EXPECT_OK(display->DrawText(MakePoint({150, 40}), BString(u"Zürich <&> Genève")));
    ASSERT_OK(display->FinishDrawing());
}

class ExportTest : public testing::Test {
protected:
    ComPtr<IExporter> MakeExporter(REFCLSID id, const std::string& name, const WKSEnvelope& pixels = {0, 0, 400, 200}) {
        const auto exporter = Create<IExporter>(id);
        exporter->SetFileName(BString((folder_ / name).u16string()));
        EXPECT_OK(exporter->SetPixelBounds(MakeEnvelope(pixels)));
        // At 200 dots per inch the default 400 x 200 pixels are 2 x 1 inches, from which the PDF
        // test gets its page size.
        EXPECT_OK(exporter->SetResolution(200));
        return exporter;
    }

    void Export(REFCLSID id, const std::string& name) {
        // The pixel bounds need not start at the origin.
        const auto exporter = MakeExporter(id, name, {50, 30, 450, 230});
        // The frame has to repeat the pixel bounds, or the picture would be shifted within the
        // file.
        DrawPicture(Get(exporter, &IExporter::StartExporting), {50, 30, 450, 230});
        ASSERT_OK(exporter->FinishExporting());
    }

    // Runs in the folder of the test, so commands can use plain file names. The exit code is
    // dropped; a tool that fails shows through its output or the file it did not write.
    std::string Shell(const std::string& command) {
        return RunCommand("cd '" + folder_.Path().string() + "' && " + command).output;
    }

    void ExpectPicture(const std::string& name) {
        SCOPED_TRACE(name);
        EXPECT_THAT(Shell("gdalinfo " + name), HasSubstr("Size is 400, 200"));
        // Band 2 is green, which is 0 in the red box and 255 on white paper. Places are a column
        // and a row counted from the top left.
        const auto green_at = [&](const std::string& place) {
            return std::stoi(Shell("gdallocationinfo -valonly -b 2 " + name + " " + place));
        };
        // The corner of the box is at column 200, row 100. The three points lie five pixels from
        // its edges: inside, to the right and below. The limits of 5 and 250 leave room for the
        // losses of JPEG.
        EXPECT_LT(green_at("195 95"), 5);
        EXPECT_GT(green_at("205 95"), 250);
        EXPECT_GT(green_at("195 105"), 250);
    }

    TempFolder folder_;
};

TEST_F(ExportTest, WritesImages) {
    Export(CLSID_PngExporter, "map.png");
    ExpectPicture("map.png");
    Export(CLSID_JpegExporter, "map.jpg");
    ExpectPicture("map.jpg");
}

/// Every pixel of a picture: an odd size, away from the origin, where one row written too far would shift all below it.
/// The larger picture is painted, turned into rows and deflated on several threads, in pieces; stripes of many colours
/// give every row pixels that would show a sample written in the wrong place. A strict reader checks that each file
/// holds one sound stream.
TEST_F(ExportTest, APngHasEveryPixelInPlace) {
    for (const int scale : {1, 11}) {
        SCOPED_TRACE(scale);
        struct Box {
            WKSEnvelope bounds;
            OLE_COLOR color;
        };
        const auto scaled = [&](WKSEnvelope box) {
            return WKSEnvelope{box.XMin * scale, box.YMin * scale, box.XMax * scale, box.YMax * scale};
        };
        std::vector<Box> boxes;
        // Stripes 4 wide, every 10; the last starts at 390 of 401. Its colour for i = 39 is (234,
        // 55, 217), so no sample leaves the range of a byte.
        for (int i = 0; i < 40; ++i) {
            const double left = 10.0 * scale * i;
            boxes.push_back({{left, 0, left + 4 * scale, 201.0 * scale}, MakeRgb(6 * i, 250 - 5 * i, 100 + 3 * i)});
        }
        // Drawn after the stripes and partly over them and each other. The search for the expected
        // colour below goes through the boxes in this same order.
        boxes.insert(boxes.end(), {{scaled({0, 100, 200, 201}), MakeRgb(255, 0, 0)},
                                   {scaled({150, 0, 401, 60}), MakeRgb(0, 0, 255)},
                                   {scaled({300, 50, 350, 201}), MakeRgb(0, 128, 0)}});
        const int width = 401 * scale, height = 201 * scale;
        const RECT frame{50, 30, 50 + width, 30 + height};
        const auto exporter = MakeExporter(CLSID_PngExporter, "boxes.png", {50, 30, 50.0 + width, 30.0 + height});
        const auto display = Create<IDisplay>(CLSID_PlainDisplay);
        const auto transformation = Get(display, &IDisplay::GetTransformation);
        transformation->SetVisibleBounds(MakeEnvelope({0, 0, double(width), double(height)}));
        transformation->SetDeviceFrame(&frame);
        ASSERT_OK(display->StartDrawing(Get(exporter, &IExporter::StartExporting), kNoCache));
        for (const Box& box : boxes) {
            display->SetSymbol(MakeFillSymbol(box.color).As<ISymbol>());
            EXPECT_OK(display->DrawShape(MakeEnvelope(box.bounds)));
        }
        ASSERT_OK(display->FinishDrawing());
        ASSERT_OK(exporter->FinishExporting());

        // Raw samples as GDAL reads them, after a header of three lines.
        Shell("gdal_translate -q -of PNM boxes.png boxes.ppm");
        const std::string ppm = ReadBytes(folder_ / "boxes.ppm");
        ASSERT_TRUE(ppm.starts_with("P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n"));
        // Counted from the end, so the length of the header does not matter. Starting with
        // size_t{3} keeps the product from being computed in int.
        const std::string_view samples = std::string_view(ppm).substr(ppm.size() - size_t{3} * width * height);
        int wrong = 0;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                OLE_COLOR expected = kWhite;
                for (const Box& box : boxes) {
                    // The last box that holds the pixel wins, as in drawing. Box edges lie on
                    // whole numbers, so the centre of a pixel is never on one; the subtraction
                    // turns rows counted downwards into y counted upwards. For height 201, row 0
                    // gives y = 200.5.
                    if (box.bounds.Contains(WKSPoint{column + 0.5, height - (row + 0.5)})) expected = box.color;
                }
                const auto* pixel = reinterpret_cast<const BYTE*>(&samples[3 * (size_t(row) * width + column)]);
                wrong += MakeRgb(pixel[0], pixel[1], pixel[2]) != expected;
            }
        }
        EXPECT_EQ(wrong, 0);

        const auto check = RunCommand("python3 '" + SourceFile("tests/suite/output/check_png.py").string() + "' '" +
                                      (folder_ / "boxes.png").string() + "' 2>&1");
        // The length of the inflated rows: three bytes a pixel and one filter byte a row. For 401
        // x 201 that is 1204 * 201 = 242004. Errors are sent to the same output, so a complaint of
        // the script appears in the failure.
        EXPECT_EQ(check.output, std::to_string((3 * size_t(width) + 1) * height) + "\n");
        EXPECT_EQ(check.exit_code, 0);
    }
}

/// The rows of pictures about the smallest that is deflated in pieces, 4 MiB of rows, and of pictures whose last piece
/// of about 1 MiB of whole rows is full, one row short, or one row long: a strict reader inflates each stream with
/// zlib, and every row shows its own stripe.
TEST_F(ExportTest, APngInPiecesInflatesToItsRows) {
    constexpr int kStripe = 7;
    // A row 1000 wide takes 3001 bytes. 1397 rows make 4,192,397 bytes, just under 4 MiB, and 1398
    // rows make 4,195,398, just over. 349 such rows are the most that fit into 1 MiB, and 1745 is
    // five times 349.
    for (const auto& [width, height] :
         {std::pair{1000, 1397}, {1000, 1398}, {1000, 1745}, {1000, 1744}, {1000, 1746}, {2731, 1290}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const auto color_of_row = [&](int row) {
            const int stripe = row / kStripe;
            // For the heights used here the stripe number stays below 251, so red alone tells the
            // stripes apart. Row 700 is in stripe 100 and gets (100, 0, 155).
            return MakeRgb(stripe % 251, (stripe / 251) * 40 % 256, 255 - stripe % 199);
        };
        const RECT frame{0, 0, width, height};
        const auto exporter = MakeExporter(CLSID_PngExporter, "stripes.png", {0, 0, double(width), double(height)});
        const auto display = Create<IDisplay>(CLSID_PlainDisplay);
        const auto transformation = Get(display, &IDisplay::GetTransformation);
        transformation->SetVisibleBounds(MakeEnvelope({0, 0, double(width), double(height)}));
        transformation->SetDeviceFrame(&frame);
        ASSERT_OK(display->StartDrawing(Get(exporter, &IExporter::StartExporting), kNoCache));
        for (int row = 0; row < height; row += kStripe) {
            display->SetSymbol(MakeFillSymbol(color_of_row(row)).As<ISymbol>());
            // The last stripe may be cut off: 1397 rows are 199 stripes of 7 and one of 4, whose
            // bottom would otherwise be at -3.
            const double bottom = std::max(0, height - row - kStripe);
            EXPECT_OK(display->DrawShape(MakeEnvelope({0, bottom, double(width), double(height - row)})));
        }
        ASSERT_OK(display->FinishDrawing());
        ASSERT_OK(exporter->FinishExporting());

        const auto check = RunCommand("python3 '" + SourceFile("tests/suite/output/check_png.py").string() + "' '" +
                                      (folder_ / "stripes.png").string() + "' 2>&1");
        EXPECT_EQ(check.output, std::to_string((3 * size_t(width) + 1) * height) + "\n");
        EXPECT_EQ(check.exit_code, 0);
        Shell("gdal_translate -q -of PNM stripes.png stripes.ppm");
        const std::string ppm = ReadBytes(folder_ / "stripes.ppm");
        // If the translation failed, the subtraction in the next line would wrap around and substr
        // would throw.
        ASSERT_GE(ppm.size(), size_t{3} * width * height);
        const std::string_view samples = std::string_view(ppm).substr(ppm.size() - size_t{3} * width * height);
        int wrong = 0;
        for (int row = 0; row < height; ++row) {
            // The first, a middle and the last column are enough: a stripe has one colour over the
            // full width, and a lost or doubled byte would move the samples.
            for (const int column : {0, width / 3, width - 1}) {
                const auto* pixel = reinterpret_cast<const BYTE*>(&samples[3 * (size_t(row) * width + column)]);
                wrong += MakeRgb(pixel[0], pixel[1], pixel[2]) != color_of_row(row);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ExportTest, PdfIsVectorsAndText) {
    Export(CLSID_PdfExporter, "map.pdf");
    // 400 pixels at 200 to the inch are 2 inches or 144 points; 200 pixels are 72 points.
    EXPECT_THAT(Shell("pdfinfo map.pdf"), HasSubstr("144 x 72 pts"));
    EXPECT_THAT(Shell("pdftotext map.pdf -"), HasSubstr("Zürich <&> Genève"));
    // An embedded picture would pass the pixel check below as well, so its absence is checked on
    // its own.
    EXPECT_THAT(ReadBytes(folder_ / "map.pdf"), Not(HasSubstr("/Subtype /Image")));
    // Rendered at the export resolution, the page has 400 x 200 pixels again and can go through
    // the same check as the images.
    Shell("pdftoppm -r 200 -png -singlefile map.pdf page");
    ExpectPicture("page.png");
}

TEST_F(ExportTest, SvgIsVectorsAndText) {
    Export(CLSID_SvgExporter, "map.svg");
    const std::string svg = ReadBytes(folder_ / "map.svg");
    EXPECT_THAT(svg, HasSubstr(">Zürich &lt;&amp;&gt; Genève</text>"));
    // Neither an embedded picture nor letters turned into glyph shapes; the text has to remain
    // text.
    EXPECT_THAT(svg, Not(ContainsRegex("<image|glyph")));
    Shell("rsvg-convert -d 200 -p 200 map.svg -o page.png");
    ExpectPicture("page.png");
}

TEST_F(ExportTest, AnEarlierFileSurvivesEverythingButSuccess) {
    WriteBytes(folder_ / "map.pdf", "earlier");
    {
        const auto exporter = MakeExporter(CLSID_PdfExporter, "map.pdf");
        DrawPicture(Get(exporter, &IExporter::StartExporting));
        // Ends the export without a file. FinishExporting is then out of order, yet the same
        // exporter can start again.
        ASSERT_OK(exporter->Cleanup());
        EXPECT_RESULT(E_UNEXPECTED, exporter->FinishExporting());
        // Started but not finished: the exporter is released at the end of the block, and that
        // must not touch the earlier file either.
        DrawPicture(Get(exporter, &IExporter::StartExporting));
    }
    OLE_HANDLE dc = 0;
    // The size is refused when the export starts; MakeExporter has already set these bounds
    // without an error.
    EXPECT_RESULT(E_INVALIDARG, MakeExporter(CLSID_PngExporter, "map.pdf", {0, 0, 40'000, 10})->StartExporting(&dc));
    EXPECT_EQ(ErrorText(), u"The picture is too large.");
    // With -A hidden files are listed too, so a temporary file left in the folder would show up
    // here.
    EXPECT_EQ(Shell("ls -A && cat map.pdf"), "map.pdf\nearlier");

    const auto lost = MakeExporter(CLSID_PngExporter, "missing/map.png");
    // Starting works although the folder does not exist. The failure comes from FinishExporting,
    // which has to name the path.
    ASSERT_OK(lost->StartExporting(&dc));
    EXPECT_TRUE(FAILED(lost->FinishExporting()));
    EXPECT_THAT(ToUtf8(ErrorText()), HasSubstr("missing/map.png"));
}

TEST_F(ExportTest, ThePrinterWritesItsSheetsAsOneDocument) {
    const auto printer = Create<IPrinter>(CLSID_PdfPrinter);
    const auto pages = printer.As<IMultiPagePrinter>();
    const auto pixels = MakeEnvelope({0, 0, 400, 200});
    printer.As<IOutputFile>()->SetFileName(BString((folder_ / "print.pdf").u16string()));
    ASSERT_OK(Get(printer, &IPrinter::GetPaper)->SetPaperSize(8.5, 11));

    DrawPicture(Get(printer, &IPrinter::StartPrinting, pixels, OLE_HANDLE{0}));
    // Stopped after a complete drawing, the print still leaves no file behind.
    ASSERT_OK(printer.As<IAbortablePrinter>()->AbortPrinting());
    EXPECT_EQ(Shell("ls -A"), "");

    // StartPage and FinishPage go in pairs between StartDocument and EndDocument, and the document
    // is read after EndDocument.
    ASSERT_OK(pages->StartDocument());
    for (int page = 0; page < 2; ++page) {
        DrawPicture(Get(pages, &IMultiPagePrinter::StartPage, pixels, OLE_HANDLE{0}));
        ASSERT_OK(pages->FinishPage());
    }
    ASSERT_OK(pages->EndDocument());
    // The paper of 8.5 x 11 inches is 612 x 792 points, whatever the size of the drawing on it.
    EXPECT_THAT(Shell("pdfinfo print.pdf"), ContainsRegex("Pages: +2\n.*612 x 792 pts"));
    // Reading starts at page 2, so the text has to come from the second sheet.
    EXPECT_THAT(Shell("pdftotext -f 2 print.pdf -"), HasSubstr("Zürich"));

    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    // Cancelled before printing starts, so StartPrinting itself has to return E_ABORT.
    tracker->SetCancelled();
    printer.As<ICancellablePrinter>()->SetCancelTracker(tracker);
    OLE_HANDLE dc = 0;
    EXPECT_RESULT(E_ABORT, printer->StartPrinting(pixels, 0, &dc));
}

TEST(PageTest, IsTiledOverSheetsThatOverlap) {
    const auto printer = Create<IPrinter>(CLSID_PdfPrinter);
    Get(printer, &IPrinter::GetPaper)->SetPaperSize(8, 10);
    const auto page = Create<IPage>(CLSID_Page);
    ASSERT_OK(page->SetSize(12, 15));
    const auto box = MakeEnvelope();

    // Two by two sheets, numbered from the upper left. With an overlap of 1 the second column
    // starts at 8 - 1 = 7 and the lower row reaches up to 5 + 1 = 6; sheet 4 is cut at the page
    // edge to 5 x 6. At 100 dots per inch that makes 500 x 600, counted from the corner of the
    // sheet.
    ASSERT_OK(page->QueryPageBounds(printer, 1, 1, box));
    EXPECT_EQ(BoundsOf(box), (WKSEnvelope{0, 5, 8, 15}));
    ASSERT_OK(page->QueryPageBounds(printer, 4, 1, box));
    EXPECT_EQ(BoundsOf(box), (WKSEnvelope{7, 0, 12, 6}));
    ASSERT_OK(page->QueryDeviceBounds(printer, 4, 1, 100, box));
    EXPECT_EQ(BoundsOf(box), (WKSEnvelope{0, 0, 500, 600}));
    EXPECT_RESULT(E_INVALIDARG, page->QueryPageBounds(printer, 5, 1, box));

    ASSERT_OK(page->SetUnits(oxarPoints));
    // The page keeps its real size when the units change. Without overlap sheet 2 starts one paper
    // width along, at 8 inches or 576 points.
    ASSERT_OK(page->QueryPageBounds(printer, 2, 0, box));
    EXPECT_NEAR(BoundsOf(box).XMin, 8 * 72, 1e-9);
}

TEST(DrawTimerTest, LeavesPausesOutOfNestedTimes) {
    struct : Clock {
        DWORD Ticks() override { return now; }
        void Wait(DWORD milliseconds) override { now += milliseconds; }
        // 256 ms before the counter wraps around, so the first Sleep of 500 carries it past zero
        // and the timer has to cope with that.
        DWORD now = 0xFFFFFF00;
    } clock;
    Clock* const real = ReplaceClock(&clock);
    const auto timer = Create<IDrawTimer>(CLSID_LogSettings);
    const int32_t outer = Get(timer, &IDrawTimer::StartTiming);
    Sleep(500);
    timer->Pause();
    Sleep(9000);
    timer->Resume();
    const int32_t inner = Get(timer, &IDrawTimer::StartTiming);
    Sleep(250);
    // The inner time starts after the pause and covers 250 ms. The outer one is 500 + 250 without
    // the 9000 paused. Both results are exact binary fractions, so they can be compared for
    // equality.
    EXPECT_EQ(Get(timer, &IDrawTimer::EndTiming, inner), 0.25);
    EXPECT_EQ(Get(timer, &IDrawTimer::EndTiming, outer), 0.75);
    // The replaced clock lives on the stack of this test, so the real one has to be back before it
    // returns.
    ReplaceClock(real);
}

}  // namespace
}  // namespace oxar::test

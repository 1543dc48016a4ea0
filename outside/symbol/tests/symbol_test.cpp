/*
 * Tests reading the three symbol tables and drawing them on a 200 by 100 pixel bitmap device. Each
 * test gets a fresh device in SetUp, and TearDown frees it and drops the queued messages, so
 * reports posted by one test are not seen by the next. The reading tests check which lines are
 * reported and with what prefix, and how files that are missing or cannot be read are handled. The
 * drawing tests load a table from text, bind it to the device and check chosen pixels, or count
 * pixels along rows and columns, against the offsets, dashes, hatch spacing and turning given in
 * the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../../../kernel/tests/test_support.h"
#include "device/device.h"
#include "kernel/kernel.h"
#include "platform/sysutils.h"
#include "symbol/symbol.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class Symbols : public ::testing::Test {
protected:
    // Symbol classes are registered last, after the space classes, as their registration requires.
    static void SetUpTestSuite() {
        RegisterKernelClasses();
        RegisterPelvarClasses();
        RegisterDeviceClasses();
        RegisterSpaceClasses();
        RegisterSymbolClasses();
    }
    void SetUp() override {
        // One pixel per model metre and per millimetre of symbol: 200 x 100 pixels show
        // the model from (0, 0) to (200, 100).
        dev = TBitmapDevice::New();
        dev->SetPageSize(200, 100);
        dev->GetPage()->SetResolution(1000, 1000);
        dev->GetProjection()->ChangeProjectionByRect(0, 0, 200, 100, dev->GetPage());
        // Clearing gives a white page, which the tests compare against as clWhite.
        dev->Clear();
    }
    void TearDown() override {
        Free(dev);
        // This drops the reports posted during the test, so ForEachQueued in a later test sees
        // only its own messages.
        DropQueue();
    }
    TColor Pixel(int x, int y) { return dev->GetBitmap()->Pixel(x, y); }
    // Pixels of the colour along a row or a column.
    int CountRow(int y, TColor c) {
        int n = 0;
        for (int x = 0; x < 200; ++x) n += Pixel(x, y) == c;
        return n;
    }
    int CountColumn(int x, TColor c) {
        int n = 0;
        for (int y = 0; y < 100; ++y) n += Pixel(x, y) == c;
        return n;
    }
    // The table reports its bad lines under "test.txt" and draws on this test's device.
    template <class T>
    T* Table(const std::string& text) {
        T* t = T::New();
        t->LoadFromText(text, "test.txt");
        t->SetDevice(dev);
        return t;
    }
    TBitmapDevice* dev = nullptr;
};

TEST_F(Symbols, BadLinesAreReportedWithFileAndLineAndSkipped) {
    struct Case {
        const char* kind;
        const char* text;
        int symbols;
        std::vector<std::string> lines;  // line numbers reported, in order
    };
    const Case cases[] = {
        {"area", "AREA 1001 7 1 plná\r\nHATCH 45 3\r\nLINE 0 0.1 2\r\n", 1, {}},
        {"area", "# note\r\n\r\nAREA x 7 1\r\nHATCH 45 3\r\nAREA 1002 7 1\r\nHATCH 0 0\r\nLINE 0 0.1 99999\r\n", 1,
         {"3", "4", "6", "7"}},
        {"area", "AREA 1001 7 1\r\nAREA 1001 8 0\r\nLINE 0 1 1\r\nLAYER OKOLI\r\nFOO\r\n", 1, {"2", "3", "4", "5"}},
        {"line", "LINE 2001\r\nSTROKE 0 0.3 1 3 1\r\nSTROKE 0 0.3 1 3\r\nSTROKE 0 nan 1\r\nSTROKE 0 0.3 -2\r\n", 1,
         {"3", "4", "5"}},
        {"line", "STROKE 0 1 1\r\nLINE 0\r\nLINE 2002 dvojitá čára\r\nSTROKE 1e9 1 1\r\n", 1, {"1", "2", "4"}},
        {"point", "POINT 3001\r\nCIRCLE 0 0 1 0.2 4 1\r\nCIRCLE 0 0 1 0.2 4 2\r\nPOLYLINE 0.2 1 0 0 1\r\n"
                  "POLYGON 0.2 1 1 0 0 1 1 2 0\r\nPOLYGON 0.2 1 0 0 0\r\n", 1, {"3", "4", "6"}},
    };
    for (const Case& c : cases) {
        std::string kind = c.kind;
        TSymbolTable* t = kind == "area"   ? static_cast<TSymbolTable*>(TAreaSymbols::New())
                          : kind == "line" ? static_cast<TSymbolTable*>(TLineSymbols::New())
                                           : static_cast<TSymbolTable*>(TPointSymbols::New());
        // Every case reports under the name "Srafy.txt", whatever its kind; the name only appears
        // in the messages.
        t->LoadFromText(Cz(c.text), "Srafy.txt");
        EXPECT_EQ(t->Count(), c.symbols) << c.text;
        ASSERT_EQ(t->Messages().size(), c.lines.size()) << c.text;
        // Each report must begin with the file name and its line; rfind(prefix, 0) == 0 tests that
        // prefix.
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(t->Messages()[i].rfind(Cz("Soubor Srafy.txt, řádek ") + c.lines[i] + ": ", 0), 0u)
                << t->Messages()[i];
        Free(t);
    }
}

TEST_F(Symbols, TablesReadFilesAndLayerCodes) {
    TempDir tmp("symbols");
    std::string dir = tmp.Path();
    // The layer name is written in lower case here and is found below in upper case.
    std::ofstream(dir + "/Fonty.txt", std::ios::binary) << "POINT 3001\r\nCIRCLE 0 0 1 0.2 4 1\r\nLAYER mista 3001\r\n";
    TPointSymbols* t = LoadSymbolTable<TPointSymbols>(dir + "/Fonty.txt", dev);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->VratZnackuDleKodu(3001), nullptr);
    EXPECT_EQ(t->VratZnackuDleKodu(3002), nullptr);
    EXPECT_EQ(t->LayerCode("MISTA"), 3001);
    EXPECT_EQ(t->LayerCode("CESTY"), 0);
    EXPECT_EQ(t->GetDevice(), dev);
    Free(t);
    // No file is a map without symbols; a file that cannot be read is named, once while
    // it stays so, and counts as an error.
    ClearErrorShown();
    // A missing file returns nil before anything is read, so no error is counted.
    EXPECT_EQ(LoadSymbolTable<TPointSymbols>(dir + "/missing.txt", dev), nullptr);
    EXPECT_FALSE(ErrorShown());
    // A directory with the table's name passes the existence check in LoadSymbolTable but cannot
    // be read as a file, so the load fails.
    ASSERT_TRUE(CreateDir(dir + "/Srafy.txt"));
    // Two failed loads in a row must post only one note.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(LoadSymbolTable<TAreaSymbols>(dir + "\\Srafy.txt", dev), nullptr);
    EXPECT_TRUE(ErrorShown());
    std::vector<std::string> notes;
    // This collects the texts of the queued text messages.
    ForEachQueued([&](TMsg& m) {
        if (auto* text = As<TZarixTextMessage>(ElementMessageOf(m.message, m.lParam))) notes.push_back(text->GetMessageText());
    });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind(Cz("Tabulka symbolů ") + dir + Cz("\\Srafy.txt nenačtena: "), 0), 0u) << notes[0];
}

TEST_F(Symbols, LineSymbolsOffsetAndDash) {
    // At 1 pixel per millimetre, offsets of 8 and -8 on an eastward line fall on rows 42 and 58.
    // The second symbol has colour -1, so it takes the pen's colour, with dashes and gaps of 10
    // pixels.
    TLineSymbols* t = Table<TLineSymbols>(
        "LINE 2001\nSTROKE 8 1 4\nSTROKE -8 1 4\n"  // double line 16 px apart
        "LINE 2002\nSTROKE 0 1 -1 10 10\n");      // dashed in the pen's colour
    auto* line = TPolyLineElement::New();
    line->SetPoints({{20, 50}, {180, 50}});
    t->ZobrazLinii(line, 2001);
    const TColor red = DejBarvicku(4);
    // Neighbouring rows are summed because a 1-pixel line can land on either side of the row.
    EXPECT_GT(CountRow(42, red) + CountRow(41, red), 150);
    EXPECT_GT(CountRow(58, red) + CountRow(57, red), 150);
    EXPECT_EQ(CountRow(50, red), 0);

    dev->Clear();
    dev->GetPen()->SetColor(clBlue);
    // From row 80 upwards, the dashes cover rows 80 to 70 and 60 to 50 and the gap covers 70 to
    // 60, hence the checks at rows 75, 65 and 55.
    line->SetPoints({{20, 20}, {20, 90}});  // upwards, from pixel row 80 to row 10
    t->ZobrazLinii(line, 2002);
    EXPECT_EQ(Pixel(20, 75), clBlue);
    EXPECT_EQ(Pixel(20, 65), clWhite);
    EXPECT_EQ(Pixel(20, 55), clBlue);
    EXPECT_GT(CountColumn(20, clBlue), 30);
    // Of the 70 pixels of the line, about half are dashes, hence between 30 and 45.
    EXPECT_LT(CountColumn(20, clBlue), 45);
    Free(line);
    Free(t);
}

TEST_F(Symbols, AreaSymbolsHatchInsideTheRingsOnly) {
    // Symbol 1001 hatches horizontally every 10 pixels without a background. Symbol 1002 only
    // paints background colour 14.
    TAreaSymbols* t = Table<TAreaSymbols>(
        "AREA 1001 -1 0\nHATCH 0 10\nLINE 0 1 2\n"
        "AREA 1002 14 1\n");
    // Ring starts 0 and 4 make the first four points the outer square and the last four the hole.
    auto* area = TAreaElement::New();
    // A square with a square hole.
    area->SetPoints({{20, 10}, {180, 10}, {180, 90}, {20, 90}, {80, 30}, {120, 30}, {120, 70}, {80, 70}}, {0, 4});
    dev->PrepareForPolyPolygon(RingsOf(area));
    t->VyplnPlochu(t->VratZnackuDleKodu(1001), area);
    const TColor green = DejBarvicku(2);
    int rows = 0;
    for (int y = 0; y < 100; ++y) rows += CountRow(y, green) > 0;
    // The square is 80 pixels high, so with a spacing of 10 it takes about eight hatch rows.
    EXPECT_GE(rows, 7);
    EXPECT_LE(rows, 9);
    EXPECT_EQ(CountColumn(10, green), 0);   // left of the area
    // Column 100 crosses the hole from row 30 to row 70, leaving about two hatch lines above it
    // and two below.
    EXPECT_EQ(CountColumn(100, green), 4);  // the hole
    EXPECT_GE(CountColumn(50, green), 7);

    dev->Clear();
    // The background fills the ring but not the hole, so pixel (100, 50) stays white.
    t->VyplnPlochu(t->VratZnackuDleKodu(1002), area);
    EXPECT_EQ(Pixel(50, 50), DejBarvicku(14));
    EXPECT_EQ(Pixel(100, 50), clWhite);
    // The skip flag leaves the whole area undrawn.
    area->SetSkip(true);
    dev->Clear();
    t->VyplnPlochu(t->VratZnackuDleKodu(1002), area);
    EXPECT_EQ(Pixel(50, 50), clWhite);
    Free(area);
    Free(t);
}

TEST_F(Symbols, PointSymbolsTurnWithTheAngle) {
    // Symbol 3001 is a filled circle of radius 5 in colour 12. Symbol 3002 is a 20 mm line in
    // colour 0 that runs along x from the point.
    TPointSymbols* t = Table<TPointSymbols>(
        "POINT 3001\nCIRCLE 0 0 5 1 12 1\n"
        "POINT 3002\nPOLYLINE 1 0 0 0 20 0\n");
    // Pixel (100, 40) is 10 pixels from the centre, outside the circle of radius 5.
    t->PaintSymbol(TPointSymbols::psOutline | TPointSymbols::psFill, 3001, 100, 50, 0);
    EXPECT_EQ(Pixel(100, 50), clRed);
    EXPECT_EQ(Pixel(100, 40), clWhite);
    dev->Clear();
    t->PaintSymbol(TPointSymbols::psOutline, 3001, 100, 50, 0);  // outline only
    EXPECT_EQ(Pixel(100, 50), clWhite);
    dev->Clear();
    // Turned a quarter turn counter-clockwise, the line runs up from row 50, through pixel (100,
    // 40), and leaves (110, 50) white.
    t->PaintSymbol(TPointSymbols::psOutline | TPointSymbols::psTurn, 3002, 100, 50, kPi / 2);  // turned up
    EXPECT_EQ(Pixel(100, 40), clBlack);
    EXPECT_EQ(Pixel(110, 50), clWhite);
    dev->Clear();
    // Without psTurn the angle is ignored, so the line stays along x.
    t->PaintSymbol(TPointSymbols::psOutline, 3002, 100, 50, kPi / 2);  // not turned
    EXPECT_EQ(Pixel(110, 50), clBlack);
    Free(t);
}

}  // namespace

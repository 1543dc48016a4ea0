/*
 * Tests printing a form tool manager's window to a PDF file set on the printer, through the print
 * dialog that the host answers. The fixture gives the main tool an ini file in the temporary
 * folder, fixes the decimal separator and an A4 paper size, and deletes the print ini file before
 * and after each test. Print sets the input, opens the window, drains the queue, posts
 * tm_PrintView and drains again, so the dialog and the whole job run inside that one call. Results
 * are read from the PDF's page count, the interpret's Draws counter and the host log.
 */
#include <gtest/gtest.h>

#include "composition/pages.h"
#include "device/printer.h"
#include "platform/files.h"
#include "platform/inifiles.h"
#include "workbench/form_tool_manager.h"
#include "workbench/print_dialog.h"
#include "workbench_test_util.h"
#include "../../platform/tests/test_support.h"
#include "../../outside/device/tests/private_cups_server.h"

namespace {

using wbtest::TCountingInterpret;

// A main tool naming an ini file of this process, so parallel test runs never share one.
class TIniMainTool : public TTechnology {
    ZARIX_CLASS(TIniMainTool, TTechnology)

public:
    static void Publish(PropertyTable& t) { t.Field("IniFileName", &TIniMainTool::IniFileName); }
    // Set in SetUp to a path in the test's temporary folder.
    std::string IniFileName;
};

class PrintTest : public wbtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A function-local static registers the class once per process, however many tests run
        // SetUp.
        static const bool registered = (RegisterZarixClass<TIniMainTool>(), true);
        (void)registered;
        auto* tool = TIniMainTool::New();
        tool->IniFileName = wbtest::TempPath("print.ini");
        world->SetMainTool(tool);
        // mainTool is pointed at the new tool as well, so AddTool below puts the manager under the
        // tool that names the ini file.
        mainTool = tool;
        // The dialog's numbers are typed and expected with a point, as in "0.0001" and "3.00", so
        // the separator is fixed.
        SetDecimalSeparator('.');
        pdf = wbtest::TempPath("job.pdf");
        Printer().SetFileName(pdf);
        Printer().SetPaperSize(0.21, 0.297);
        // Removing the print ini file starts each test with no kept printer or raster setting.
        DeleteFile(PrintIniFileName());
        manager = TFormToolManager::New();
        mainTool->AddTool(manager);
        interpret = TCountingInterpret::New();
        manager->SetInterpret(interpret);
    }
    void TearDown() override {
        DeleteFile(pdf);
        DeleteFile(PrintIniFileName());
        // A4 is restored because the cases change the paper size on the shared printer.
        Printer().SetPaperSize(0.21, 0.297);
        WorldTest::TearDown();
    }
    // Shows the element and prints the window.
    void Print(TElement* shown) {
        manager->SetInput(shown);
        manager->DoIt();
        Application().ProcessMessages();
        manager->PostMsg(tm_PrintView, manager, nullptr, false);
        Application().ProcessMessages();
    }
    // Desktop sizes use the same unit as the paper. For 0.5 by 0.5 on A4, 0.5/0.21 rounds up to 3
    // columns and 0.5/0.297 rounds up to 2 rows.
    TDesktop* Desktop(double w, double h) {
        TDesktop* d = TDesktop::New();
        d->SetRect(0, 0, w, h);
        return d;
    }
    std::string pdf;
    TFormToolManager* manager = nullptr;
    TCountingInterpret* interpret = nullptr;
};

// A single desktop shows no page list and has the centring box checked. Each of the six sheets is
// one drawing and one PDF page, and the MediaBox is A4 in points.
TEST_F(PrintTest, ADesktopIsPrintedOnePdfPagePerSheet) {
    int draws = 0;
    std::string caption;
    host.PushAction([&] {
        TForm& f = *ActiveModalForm();
        caption = f.Caption;
        draws = interpret->Draws;
        EXPECT_TRUE(f["b_CenterPage"].Checked);
        EXPECT_FALSE(f["g_Pages"].Visible);
        return mrOk;
    });
    Print(Desktop(0.5, 0.5));  // 3 x 2 sheets of A4 at scale 1
    EXPECT_EQ(caption, Cz("Tiskový dialog"));
    std::string file = wbtest::ReadFile(pdf);
    EXPECT_EQ(wbtest::PdfPageCount(file), 6);
    EXPECT_NE(file.find("/MediaBox [ 0 0 595.275591 841.889764 ]"), std::string::npos) << file.substr(0, 600);
    EXPECT_EQ(interpret->Draws, draws + 6);
    EXPECT_FALSE(Printer().Printing());
    EXPECT_TRUE(Logged(Cz("Ukončen tisk na \"PDF\"")));
    EXPECT_TRUE(Logged(Cz("Trvání: ")));
    EXPECT_TRUE(IsLive(manager));
}

// Each case sets a paper size, acts on the dialog and reads back the scale field. Fitting 0.6 by
// 0.3 onto 0.2 by 0.3 paper picks scale 3.00 and one sheet. A non-number or an oversized overlap
// keeps the focus in its field. A scale that needs more than 10000 sheets is refused and logged,
// leaving 1.
TEST_F(PrintTest, TheDialogSetsScaleOverlapAndFitting) {
    struct Case {
        const char* what;
        double w, h, paperW, paperH;
        std::function<void(TForm&)> act;
        int sheets;
        std::string scale;  // the scale field afterwards
    } cases[] = {
        {"scale", 1, 1, 0.21, 0.297,
         [](TForm& f) {
             f["ed_Scale"].Focus();
             f["ed_Scale"].Type("2");
             // Moving the focus away is what makes the dialog check and take the typed value.
             f["ed_Overlap"].Focus();
         },
         3 * 2, "2"},
        {"overlap 10 mm", 0.5, 0.5, 0.21, 0.297,
         [](TForm& f) {
             f["ed_Overlap"].Focus();
             f["ed_Overlap"].Type("10");
             f["ed_Scale"].Focus();
         },
         3 * 2, "1"},
        {"fit to page", 0.6, 0.3, 0.2, 0.3, [](TForm& f) { f["b_FitToPage"].SetChecked(true); }, 1, "3.00"},
        {"no number keeps the focus", 0.5, 0.5, 0.21, 0.297,
         [](TForm& f) {
             f["ed_Scale"].Focus();
             f["ed_Scale"].Type("x");
             f["ed_Overlap"].Focus();
             EXPECT_EQ(f.ActiveControl(), &f["ed_Scale"]);
             f["ed_Scale"].Type("1");
         },
         3 * 2, "1"},
        {"an overlap as large as the sheet is refused", 0.5, 0.5, 0.21, 0.297,
         [](TForm& f) {
             f["ed_Overlap"].Focus();
             f["ed_Overlap"].Type("150");
             f["ed_Scale"].Focus();
             EXPECT_EQ(f.ActiveControl(), &f["ed_Overlap"]);
         },
         3 * 2, "1"},
        {"more than 10000 sheets are refused", 0.5, 0.5, 0.21, 0.297,
         [](TForm& f) {
             f["ed_Scale"].Focus();
             f["ed_Scale"].Type("0.0001");
             f["ed_Overlap"].Focus();
         },
         3 * 2, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared for each case, so the too-many-pages message checked after the loop
        // can come only from the last case.
        ClearHostLog();
        DeleteFile(pdf);
        Printer().SetPaperSize(c.paperW, c.paperH);
        std::string scale;
        host.PushAction([&] {
            TForm& f = *ActiveModalForm();
            c.act(f);
            Application().ProcessMessages();
            scale = Trim(f["ed_Scale"].Text);
            return mrOk;
        });
        TDesktop* d = Desktop(c.w, c.h);
        Print(d);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(wbtest::PdfPageCount(wbtest::ReadFile(pdf)), c.sheets);
        // Clearing the input between cases lets the next Print hand over a fresh desktop.
        manager->SetInput(nullptr);
    }
    EXPECT_TRUE(Logged(Cz("příliš mnoho stránek")));
}

// "Tisk" pressed straight from the scale field on A3 landscape: the typed scale is printed,
// and leaving the field changes nothing once the sheets are printing.
TEST_F(PrintTest, AScaleLeftByPressingPrintIsPrintedWithoutAFalseError) {
    // At 1:2 the 1.6 by 1.0 desktop covers 0.8 by 0.5. On 0.42 by 0.297 paper that rounds up to 2
    // columns and 2 rows.
    Printer().SetPaperSize(0.42, 0.297);
    host.PushAction([&] {
        TForm& f = *ActiveModalForm();
        f["ed_Scale"].Focus();
        f["ed_Scale"].Type("2");
        f["Tisk"].Focus();
        f["Tisk"].Click();
        return mrOk;
    });
    Print(Desktop(1.6, 1.0));  // 2 x 2 sheets at 1:2, 4 x 4 at 1:1
    // A second queue pass lets any message left by leaving the scale field run, and that message
    // must not log the too-many-pages error.
    Application().ProcessMessages();
    EXPECT_EQ(wbtest::PdfPageCount(wbtest::ReadFile(pdf)), 4);
    EXPECT_FALSE(Logged(Cz("příliš mnoho stránek")));
    EXPECT_TRUE(Logged(Cz("Ukončen tisk na \"PDF\"")));
}

// A cancelled dialog writes no file, leaves the printer idle and logs no end.
TEST_F(PrintTest, CancellingPrintsNothing) {
    host.PushCancel();
    Print(Desktop(0.5, 0.5));
    EXPECT_FALSE(FileExists(pdf));
    EXPECT_FALSE(Printer().Printing());
    EXPECT_FALSE(Logged(Cz("Ukončen tisk")));
}

// With the interpret failing, its error text is logged as a printing problem and no file is left.
// The interpret is back on the manager's device and out of printing.
TEST_F(PrintTest, AFailingDrawingAbortsWithoutASummary) {
    interpret->Fail = true;
    Print(Desktop(0.5, 0.5));
    EXPECT_TRUE(Logged(Cz("Problémy s tiskem: drawing failed")));
    EXPECT_FALSE(Logged(Cz("Ukončen tisk")));
    EXPECT_FALSE(FileExists(pdf));
    EXPECT_FALSE(Printer().Printing());
    EXPECT_EQ(interpret->GetDevice(), manager->GetDevice());
    EXPECT_FALSE(interpret->GetPrinting());
}

TEST_F(PrintTest, AFullDiskKeepsTheOldFileAndIsAPrintingProblem) {
    // The old content is written first so the test can see that a failed write keeps it.
    std::ofstream(pdf, std::ios::binary) << "the old file";
    // PushResult answers the dialog with OK without touching its fields.
    host.PushResult(mrOk);
    {
        FileSizeLimit limit(2048);
        Print(Desktop(0.5, 0.5));
    }
    EXPECT_TRUE(Logged(Cz("Problémy s tiskem: Cannot write the print file ") + pdf));
    EXPECT_FALSE(Logged(Cz("Ukončen tisk")));
    EXPECT_EQ(wbtest::ReadFile(pdf), "the old file");
    EXPECT_FALSE(Printer().Printing());
}

// A job already begun on the printer makes the print refuse with a message. After Abort, an
// interpret without a device is refused with another.
TEST_F(PrintTest, ARunningJobOrNoDeviceRefusesToPrint) {
    Printer().BeginDoc();
    Print(Desktop(0.5, 0.5));
    EXPECT_TRUE(Logged("Dosud se tiskne"));
    Printer().Abort();
    interpret->SetDevice(nullptr);
    manager->PostMsg(tm_PrintView, manager, nullptr, false);
    Application().ProcessMessages();
    EXPECT_TRUE(Logged(Cz("Není nastaveno zařízení interpretru")));
}

class MultiPagePrintTest : public PrintTest {
protected:
    // Each page is 0.2 by 0.28 and sits 0.2 further right than the last, so every page fits one A4
    // sheet and n pages give n drawings.
    TMultiPageDesktop* Pages(int n) {
        TMultiPageDesktop* m = TMultiPageDesktop::New();
        for (int i = 0; i < n; ++i) {
            TDesktop* page = Desktop(0.2, 0.28);
            page->Move(i * 0.2, 0);
            m->AddAndUpdateRect(page);
        }
        return m;
    }
};

// Choosing the page list enables its field. The list "1,3,abc" prints pages 1 and 3 and skips the
// word, and a page past the last prints nothing. After each print the interpret's input is the
// manager's envelope again.
TEST_F(MultiPagePrintTest, OnlyTheListedPagesArePrinted) {
    struct Case {
        const char* what;
        bool list;
        std::string pages;
        int printed;
    } cases[] = {
        {"all pages", false, "", 3},
        {"a list with a word", true, "1,3,abc", 2},
        {"a page that is not there", true, "7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFile(pdf);
        int draws = 0;
        host.PushAction([&] {
            TForm& f = *ActiveModalForm();
            draws = interpret->Draws;
            EXPECT_TRUE(f["g_Pages"].Visible);
            if (c.list) {
                f["r_Pages"].SetChecked(true);
                EXPECT_TRUE(f["ed_Pages"].Enabled);
                f["ed_Pages"].Type(c.pages);
            }
            return mrOk;
        });
        Print(Pages(3));
        EXPECT_EQ(interpret->Draws - draws, c.printed);
        if (c.printed > 0) {
            EXPECT_EQ(wbtest::PdfPageCount(wbtest::ReadFile(pdf)), c.printed);
        }
        EXPECT_EQ(interpret->Input, manager->GetEnvelope());
        manager->SetInput(nullptr);
    }
}

// A failing page still leaves the interpret's input set back to the envelope and the printer idle.
TEST_F(MultiPagePrintTest, AFailingPageReachesTheAbortPathAndRestoresTheInput) {
    interpret->Fail = true;
    Print(Pages(2));
    EXPECT_TRUE(Logged(Cz("Problémy s tiskem: drawing failed")));
    EXPECT_FALSE(Logged(Cz("Ukončen tisk")));
    EXPECT_EQ(interpret->Input, manager->GetEnvelope());
    EXPECT_FALSE(Printer().Printing());
}

// The raster-lines box is stored under PRINT/RasterizeLinesByZarix even when the dialog is
// cancelled, and the next dialog shows it checked.
TEST_F(PrintTest, TheRasterLineSettingIsKeptInTheIniFile) {
    host.PushAction([&] {
        TForm& f = *ActiveModalForm();
        EXPECT_FALSE(f["b_RasterLines"].Checked);
        f["b_RasterLines"].SetChecked(true);
        Application().ProcessMessages();
        return mrCancel;
    });
    Print(Desktop(0.5, 0.5));
    TIniFile ini(PrintIniFileName());
    EXPECT_TRUE(ini.ReadBool("PRINT", "RasterizeLinesByZarix", false));
    bool shown = false;
    host.PushAction([&] {
        shown = (*ActiveModalForm())["b_RasterLines"].Checked;
        return mrCancel;
    });
    manager->PostMsg(tm_PrintView, manager, nullptr, false);
    Application().ProcessMessages();
    EXPECT_TRUE(shown);
}

// The job goes to the queue kept in the ini file and the dialog waits until the server has
// printed it; a refused or failed job is a printing problem, and so is, without a screen, a
// job held by a stopped queue; without a server the job is the file.
TEST_F(PrintTest, AJobOnAPrinterQueueIsWaitedForAndItsEndReported) {
    // The test skips itself, giving the reason, when the private print server cannot run here.
    std::string missing = PrivateCupsServer::Missing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    PrivateCupsServer server;
    std::string why;
    ASSERT_TRUE(server.Start({{"Sheets", true, true, false, "sheets.pdf"},
                              {"Closed", false, false, false, "closed.pdf"},
                              {"Broken", false, true, false, "missing/broken.pdf"},
                              {"Held", false, true, true, "held.pdf"}},
                             why))
        << why;
    struct Case {
        const char* queue;
        bool server;
        std::string said;  // the end message
        std::string output;  // the file with the pages
    } cases[] = {
        {"Sheets", true, Cz("Ukončen tisk na \"Sheets\""), server.Out() + "/sheets.pdf"},
        {"Closed", true, Cz("Problémy s tiskem: "), ""},
        {"Broken", true, Cz("Problémy s tiskem: "), ""},
        {"Held", true, Cz("Problémy s tiskem: tiskárna \"Held\" je zastavená"), ""},
        {"", false, Cz("Ukončen tisk na \"PDF\""), pdf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        ClearHostLog();
        Printer().SetFileName(pdf);
        // The last case has no server: UseNone is called with the temporary folder, and the job
        // goes to the PDF file, as its end message shows.
        if (!c.server) PrivateCupsServer::UseNone(wbtest::TempPath(""));
        // The queue name is written under PRINT/Printer before each print, so the dialog uses the
        // case's queue.
        TIniFile(PrintIniFileName()).WriteString("PRINT", "Printer", c.queue);
        host.PushResult(mrOk);
        Print(Desktop(0.5, 0.5));  // 3 x 2 sheets
        EXPECT_FALSE(Printer().Printing());
        EXPECT_TRUE(Logged(c.said)) << HostLog().back() << server.Log();
        // An end message is logged exactly when the case expects a file with pages.
        EXPECT_EQ(Logged(Cz("Ukončen tisk")), !c.output.empty());
        if (!c.output.empty()) {
            EXPECT_EQ(wbtest::PdfPageCount(wbtest::ReadFile(c.output)), 6);
        }
        manager->SetInput(nullptr);
    }
    // The closed queue must not have produced its output file.
    EXPECT_FALSE(FileExists(server.Out() + "/closed.pdf"));
    Printer().SetFileName(pdf);
}

}  // namespace

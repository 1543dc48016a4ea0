/*
 * Tests printing to the queues of a private CUPS server that the fixture starts for each test with
 * four queues: a default one, one that refuses jobs, one whose output lies in a missing folder,
 * and one that holds jobs. Each test draws sheets through TPrintDevice and then checks the
 * Printer() singleton and the PDFs that the server's devices wrote. PageCount and PageSize read
 * that output with regular expressions. TearDown puts the printer's file name and paper back, so
 * every test starts from the same printer state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "device/device.h"
#include "device/printer.h"
#include "device/printer_setup_dialog.h"
#include "platform/host.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"

#include "../../../platform/tests/test_support.h"
#include "private_cups_server.h"

namespace {

// Counts page dictionaries. The character after "/Page" must not be 's', so the "/Type /Pages"
// tree nodes are not counted.
int PageCount(const std::string& pdf) {
    std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// The first page's size in points.
std::pair<double, double> PageSize(const std::string& pdf) {
    std::smatch m;
    // Only a MediaBox that starts at 0 0 matches, and the first match is taken. Without one the
    // answer is {0, 0}, which fails the size checks. A4 is 210 / 25.4 * 72 = 595.28 points wide.
    if (!std::regex_search(pdf, m, std::regex("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"))) return {0, 0};
    return {std::stod(m[1]), std::stod(m[2])};
}

// A job of n sheets on the printer's target.
void PrintSheets(int n) {
    TPrintDevice* d = TPrintDevice::New();
    // Maps the model rectangle 0..0.21 by 0..0.297 onto the page. NewPage is called only between
    // sheets, so n sheets make n pages. The checks after this call expect the job to have reached
    // the printer once the device is freed.
    d->GetProjection()->ChangeProjectionByRect(0, 0, 0.21, 0.297, d->GetPage());
    for (int i = 0; i < n; ++i) {
        d->Rectangle(0.01, 0.01, 0.1, 0.1);
        if (i < n - 1) d->NewPage();
    }
    Free(d);
}

class PrintQueues : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = PrivateCupsServer::Missing();
        // A missing server part skips the test, with its reason, instead of failing it.
        if (!missing.empty()) GTEST_SKIP() << missing;
        std::string why;
        // The fields are name, default, accepting, held and output file. Sheets is the default and
        // accepting; Closed refuses jobs; Broken writes into a folder that does not exist; Held
        // keeps its jobs waiting.
        ASSERT_TRUE(server.Start({{"Sheets", true, true, false, "sheets.pdf"},
                                  {"Closed", false, false, false, "closed.pdf"},
                                  {"Broken", false, true, false, "missing/broken.pdf"},
                                  {"Held", false, true, true, "held.pdf"}},
                                 why))
            << why;
    }
    void TearDown() override {
        server.Stop();
        // Restores the file name and A4 paper that the tests change.
        Printer().SetFileName("print.pdf");
        Printer().SetPaperSize(0.21, 0.297);
    }
    PrivateCupsServer server;
};

}  // namespace

TEST_F(PrintQueues, ListsTheServersQueuesTheDefaultFirstWithTheirPapers) {
    std::vector<TPrintQueue> queues = Printer().Queues();
    // The default queue must come first. Its papers carry sizes in metres, and std::to_string
    // prints six decimals, hence "0.210000".
    ASSERT_EQ(queues.size(), 4u);
    EXPECT_EQ(queues[0].name, "Sheets");
    EXPECT_TRUE(queues[0].isDefault);
    EXPECT_EQ(queues[0].defaultMedia, "iso_a4_210x297mm");
    std::vector<std::string> papers;
    for (const TPaperSize& p : queues[0].papers) papers.push_back(p.name + " " + std::to_string(p.width) + "x" + std::to_string(p.height));
    EXPECT_EQ(papers, (std::vector<std::string>{"A4 0.210000x0.297000", "A3 0.297000x0.420000"}));
    for (size_t i = 1; i < queues.size(); ++i) EXPECT_FALSE(queues[i].isDefault) << queues[i].name;
    // Closed is looked up by name because only the default queue's position is fixed.
    auto closed = std::find_if(queues.begin(), queues.end(), [](const TPrintQueue& q) { return q.name == "Closed"; });
    ASSERT_NE(closed, queues.end());
    EXPECT_FALSE(closed->accepting);
}

// The pages reach the queue's device as the PDF drawn, on the queue's paper or the one
// chosen; the printer prints until the server reports the job completed.
TEST_F(PrintQueues, AJobGoesToTheQueueOnItsPaperAndPrintsUntilTheServerIsDone) {
    struct Case {
        std::string queue, media;
        std::optional<bool> landscape;
        int sheets;
        double width, height;  // points
    } cases[] = {
        {"", "", std::nullopt, 1, 595.28, 841.89},                  // the default queue's A4
        {"Sheets", "iso_a3_297x420mm", true, 3, 1190.55, 841.89},  // A3 landscape
        {"Sheets", "na_letter_8.5x11in", false, 2, 595.28, 841.89},  // a paper the queue lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        // Removes the earlier case's output so that a stale file cannot pass this case.
        std::filesystem::remove(server.Out() + "/sheets.pdf");
        // A file name that must never be written while a queue is the target; the check after the
        // loop confirms it.
        Printer().SetFileName("not-this.pdf");
        // An empty queue name means the server's default queue, and an empty media means that
        // queue's default paper.
        Printer().SetQueue(c.queue, c.media, c.landscape);
        PrintSheets(c.sheets);
        EXPECT_TRUE(Printer().ToQueue());
        EXPECT_EQ(Printer().PrinterName(), "Sheets");
        EXPECT_EQ(Printer().TargetNote(), Cz("Tisk na tiskárnu \"Sheets\""));
        // False means the job is no longer waiting. The held job below answers true.
        EXPECT_FALSE(Printer().WaitForJob(20000)) << server.Log();
        EXPECT_EQ(Printer().Failure(), "");
        std::string pdf = server.OutFile("sheets.pdf");
        // The output must begin with the PDF header; on failure the server log is shown.
        ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u) << server.Log();
        EXPECT_EQ(PageCount(pdf), c.sheets);
        auto [w, h] = PageSize(pdf);
        EXPECT_NEAR(w, c.width, 0.5);
        EXPECT_NEAR(h, c.height, 0.5);
    }
    EXPECT_FALSE(std::filesystem::exists("not-this.pdf"));
}

// A queue that refuses the job, a device that fails, a held job cancelled by Abort and a
// chosen queue the server lacks.
TEST_F(PrintQueues, RefusedFailedAndCancelledJobsAreToldApart) {
    // A queue that refuses jobs makes printing throw EFCreateError, and the printer is left not
    // printing.
    Printer().SetQueue("Closed", "", std::nullopt);
    try {
        PrintSheets(1);
        ADD_FAILURE() << "a closed queue took the job";
    } catch (const EFCreateError& e) {
        EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_FALSE(Printer().Printing());

    // The broken device accepts the job and then fails. That failure is reported through Failure,
    // not as an abort.
    Printer().SetQueue("Broken", "", std::nullopt);
    PrintSheets(1);
    EXPECT_FALSE(Printer().WaitForJob(20000));
    EXPECT_NE(Printer().Failure(), "") << server.Log();
    EXPECT_FALSE(Printer().Aborted());

    Printer().SetQueue("Held", "", std::nullopt);
    PrintSheets(2);
    // The stopped queue keeps the job past the 300 timeout, so the wait answers true. The job
    // counts as sent and held.
    EXPECT_TRUE(Printer().WaitForJob(300));  // the queue is stopped: the job waits
    EXPECT_TRUE(Printer().JobSent());
    EXPECT_TRUE(Printer().Held());
    // Abort cancels the held job. It is marked aborted, has no failure and writes no output.
    Printer().Abort();
    EXPECT_TRUE(Printer().Aborted());
    EXPECT_FALSE(Printer().Printing());
    EXPECT_EQ(Printer().Failure(), "");
    EXPECT_EQ(PrivateCupsServer::Read(server.Out() + "/held.pdf"), "");

    Printer().SetQueue("Gone", "", std::nullopt);
    // A queue the server does not have is refused when the document begins.
    EXPECT_THROW(Printer().BeginDoc(), EFCreateError);
    EXPECT_FALSE(Printer().Printing());
}

// Without a server (or with $SUITE_PRINT_FILE) the job is a file, and the note says why.
TEST(PrintQueuesAbsent, WithoutAServerTheJobIsTheFile) {
    TempDir dir("print_queue_");
    ASSERT_FALSE(dir.Path().empty());
    // With the temporary folder, the printer finds no server. Forget undoes this once the job is
    // drawn.
    PrivateCupsServer::UseNone(dir.Path());
    Printer().SetFileName(dir.Path("fallback.pdf"));
    Printer().SetQueue("", "", std::nullopt);
    PrintSheets(2);
    PrivateCupsServer::Forget();
    EXPECT_FALSE(Printer().ToQueue());
    EXPECT_FALSE(Printer().Printing());
    // The target falls back to the PDF file. The note must contain the word that explains why.
    EXPECT_EQ(Printer().PrinterName(), "PDF");
    EXPECT_NE(Printer().TargetNote().find(Cz("neodpovídá")), std::string::npos) << Printer().TargetNote();
    EXPECT_EQ(PageCount(ReadFile(dir.Path("fallback.pdf"))), 2);
    // This test has no fixture TearDown, so it restores the file name itself.
    Printer().SetFileName("print.pdf");
}

// The set-up dialog offers the queues and their papers; the choice goes to the printer and
// the ini file, from which a later run takes it again.
TEST_F(PrintQueues, TheSetUpDialogChoiceReachesThePrinterAndTheIniFile) {
    TempDir dir("print_setup_");
    ASSERT_FALSE(dir.Path().empty());
    std::string ini = dir.Path("Prog.INI");
    InstalledHost host;
    TPrinterSetupDialog dialog;
    std::vector<std::string> printers, papers;
    // Runs while the dialog is shown. It records the printers, picks A3, records the papers for
    // the chosen queue, sets landscape and closes with OK.
    host.PushAction([&] {
        printers = dialog["cb_Printer"].Items;
        dialog["cb_Paper"].Pick("A3");
        papers = dialog["cb_Paper"].Items;
        dialog["r_Landscape"].SetChecked(true);
        dialog["r_Portrait"].Checked = false;
        return mrOk;
    });
    // OK makes Execute answer true and hands the choice to the printer and the ini file.
    ASSERT_TRUE(dialog.Execute(ini));
    EXPECT_EQ(printers.at(0), "Sheets");
    EXPECT_EQ(printers.size(), 4u);
    EXPECT_EQ(papers, (std::vector<std::string>{"A4", "A3"}));
    EXPECT_EQ(Printer().Queue(), "Sheets");
    EXPECT_EQ(Printer().Media(), "iso_a3_297x420mm");
    EXPECT_EQ(Printer().Landscape(), std::optional<bool>(true));

    // Clears the choice so that only the ini file can bring it back.
    Printer().SetQueue("", "", std::nullopt);
    LoadPrinterChoice(ini);
    EXPECT_EQ(Printer().Queue(), "Sheets");
    EXPECT_EQ(Printer().Media(), "iso_a3_297x420mm");
    EXPECT_EQ(Printer().Landscape(), std::optional<bool>(true));

    // Cancelled: nothing changes.
    host.PushCancel();
    // A cancelled dialog answers false and creates no ini file.
    TPrinterSetupDialog again;
    EXPECT_FALSE(again.Execute(dir.Path("Other.INI")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("Other.INI")));
}

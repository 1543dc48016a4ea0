/*
 * Tests the user host that answers message boxes, input queries, directory choices and modal
 * forms. Each fixture test runs with an InstalledHost, a scripted host made the host in use with
 * its log emptied. Answers queued on it are used in push order, and each exchange is recorded with
 * its kind, caption, text, buttons and result; with nothing queued, default answers apply. Later
 * tests check the host log, the error-shown flag behind a batch exit status, and the console host
 * that answers once no host is set.
 */
#include "platform/host.h"
#include "platform/scope_exit.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/forms.h"
#include "platform/sysutils.h"
#include "test_support.h"

namespace {

class HostTest : public ::testing::Test {
protected:
    // Built before each test and gone after it, so queued answers and records never carry from one
    // test to the next; its destructor sets the host in use back to none.
    InstalledHost host;
};

TEST_F(HostTest, DefaultAnswersWhenNothingIsQueued) {
    // With nothing queued a box answers one of its buttons in the preference these cases show: OK
    // before Yes, Yes before No, No before Cancel, Abort for abort-retry-ignore, and OK when no
    // button is given.
    EXPECT_EQ(MessageDlg("a", mtError, mbOK, 0), mrOk);
    EXPECT_EQ(MessageDlg("b", mtConfirmation, mbYesNoCancel, 0), mrYes);
    EXPECT_EQ(MessageDlg("c", mtConfirmation, mbOKCancel | mbYes, 0), mrOk);
    EXPECT_EQ(MessageDlg("d", mtWarning, mbAbortRetryIgnore, 0), mrAbort);
    EXPECT_EQ(MessageDlg("e", mtWarning, {mbNo, mbCancel}, 0), mrNo);
    EXPECT_EQ(MessageDlg("f", mtWarning, {}, 0), mrOk);
    std::string v = "keep";
    EXPECT_TRUE(GetUserHost().InputQuery("q", "p", v));
    EXPECT_EQ(v, "keep");
    EXPECT_EQ(GetUserHost().ShowModal("Tf_Name"), mrOk);
}

// Each push answers the next call of whichever kind: mrNo for the box, the text for the query, a
// cancel for the directory choice, and the action's return value for the modal form.
TEST_F(HostTest, QueuedAnswersAreUsedInOrderAndRecorded) {
    host.PushResult(mrNo);
    host.PushText(Cz("Nový"));
    host.PushCancel();
    host.PushAction([] { return mrCancel; });
    EXPECT_EQ(MessageDlg(Cz("Opravdu ukončit aplikaci ?"), mtConfirmation, mbYesNoCancel, 0), mrNo);
    std::string name = "old";
    EXPECT_TRUE(GetUserHost().InputQuery("Jméno", "Zadej", name));
    EXPECT_EQ(name, Cz("Nový"));
    std::string dir = "/data";
    // A cancelled choice returns false and leaves the folder as it was.
    EXPECT_FALSE(GetUserHost().SelectDirectory("Folder", dir));
    EXPECT_EQ(dir, "/data");
    EXPECT_EQ(GetUserHost().ShowModal("TFProp"), mrCancel);
    EXPECT_EQ(host.Pending(), 0u);

    ASSERT_EQ(host.Records().size(), 4u);
    const HostRecord& box = host.Records()[0];
    EXPECT_EQ(box.kind, HostRecord::Box);
    // A confirmation box with no caption of its own gets the Czech confirmation title.
    EXPECT_EQ(box.caption, Cz("Potvrzení"));
    EXPECT_EQ(box.text, Cz("Opravdu ukončit aplikaci ?"));
    EXPECT_EQ(box.buttons, mbYesNoCancel);
    EXPECT_EQ(box.result, mrNo);
    EXPECT_EQ(host.Records()[1].kind, HostRecord::Query);
    EXPECT_EQ(host.Records()[2].result, mrCancel);
    // A modal form's record carries the form's name as its caption.
    EXPECT_EQ(host.Records()[3].caption, "TFProp");
}

// Plain and custom boxes take the application title; the error, warning and information types each
// have their own title. The host log holds each box's text and the beep with its number.
TEST_F(HostTest, EveryBoxAndBeepIsLogged) {
    Application().SetTitle("TARVINE 32");
    ShowMessage("plain");
    MessageDlg("error", mtError, mbOK, 0);
    MessageDlg("custom", mtCustom, mbOK, 0);
    MessageDlg("warning", mtWarning, mbOK, 0);
    MessageDlg("information", mtInformation, mbOK, 0);
    MessageBeep(0xFFFF);
    EXPECT_EQ(HostLog(), (std::vector<std::string>{"plain", "error", "custom", "warning", "information",
                                                   "MessageBeep(65535)"}));
    // Boxes are titled in Czech.
    ASSERT_EQ(host.Records().size(), 5u);
    EXPECT_EQ(host.Records()[0].caption, "TARVINE 32");
    EXPECT_EQ(host.Records()[1].caption, Cz("Chyba"));
    EXPECT_EQ(host.Records()[2].caption, "TARVINE 32");
    EXPECT_EQ(host.Records()[3].caption, Cz("Upozornění"));
    EXPECT_EQ(host.Records()[4].caption, Cz("Informace"));
    ClearHostLog();
    EXPECT_TRUE(HostLog().empty());
}

// Which boxes count as an error shown, and the exit status a run that ends with 0 gets.
TEST_F(HostTest, ErrorBoxesAndNotedFailuresMakeABatchRunFail) {
    struct Case {
        const char* name;
        std::function<void()> show;
        bool error;
    } cases[] = {
        {"plain box", [] { ShowMessage("done"); }, false},
        {"question", [] { MessageDlg("?", mtConfirmation, mbYesNoCancel, 0); }, false},
        {"information", [] { MessageDlg("i", mtInformation, mbOK, 0); }, false},
        {"custom", [] { HostMessageBox("c", "t", mtCustom, mbOK); }, false},
        {"error box", [] { MessageDlg("e", mtError, mbOK, 0); }, true},
        {"warning box", [] { HostMessageBox("w", "t", mtWarning, mbOK); }, true},
        {"overwrite question", [] { HostMessageBox("f existuje", "t", mtWarning, mbYes | mbNo); }, false},
        {"error question", [] { MessageDlg("e", mtError, mbYes | mbNo, 0); }, true},
        {"failed cleanup", [] { auto g = MakeScopeExit([] { throw Exception("x"); }); }, true},
        {"failure box", [] { ShowErrorMessage("World Level Error :x"); }, true},
        {"failure text", [] { NoteErrorShown(); }, true},
    };
    // The flag is cleared before every case so each case is judged alone. A warning counts as an
    // error only with OK alone; a warning asking Yes or No does not. A cleanup that throws from a
    // scope guard counts too.
    for (const Case& c : cases) {
        ClearErrorShown();
        c.show();
        EXPECT_EQ(ErrorShown(), c.error) << c.name;
        EXPECT_EQ(BatchExitStatus(0, false), c.error ? 1 : 0) << c.name;
        EXPECT_EQ(BatchExitStatus(0, true), 0) << c.name;  // on screen the user saw it
        // A nonzero status such as 2 is kept whether or not an error was shown.
        EXPECT_EQ(BatchExitStatus(2, false), 2) << c.name;
    }
    EXPECT_EQ(HostLog().back(), "World Level Error :x");
    // Leaves the flag cleared for the tests that follow.
    ClearErrorShown();
}

TEST_F(HostTest, ConsoleHostWithoutTerminalAnswersTheDefault) {
    // With no host set, the console host answers.
    SetUserHost(nullptr);
    int saved = dup(STDIN_FILENO);
    int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    // Standard input is read from /dev/null, so every prompt meets end of input and takes its
    // default answer. The saved descriptor is put back once the output has been captured.
    dup2(null, STDIN_FILENO);
    close(null);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The default here is Yes, even though No is listed first. On output, CR LF becomes a single
    // line break after the "caption: " prefix.
    int a = MessageDlg(Cz("Smazat soubor ?\r\ndruhý řádek"), mtConfirmation, {mbNo, mbYes}, 0);
    int b = MessageDlg("failed", mtError, mbOK, 0);
    std::string value = "x";
    bool q = GetUserHost().InputQuery("c", "p", value);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_EQ(a, mrYes);
    EXPECT_EQ(b, mrOk);
    EXPECT_TRUE(q);
    EXPECT_EQ(value, "x");
    EXPECT_NE(out.find("Potvrzení: Smazat soubor ?\ndruhý řádek\n"), std::string::npos) << out;
    // An error box goes to standard error and a confirmation to standard output.
    EXPECT_NE(err.find("Chyba: failed"), std::string::npos) << err;
    // Only the two boxes are logged; the query adds nothing.
    EXPECT_EQ(HostLog().size(), 2u);
}

}  // namespace

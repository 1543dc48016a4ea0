/*
 * Builds the program's main window and a variant with a popup menu. Both turn user actions into
 * messages posted to the main tool instead of acting directly. TMainForm1 restores its position
 * from the tool's ini file when created and writes it back when destroyed. It also plays an
 * animation that clicks toggle, and runs dropped script files through a fresh command-line
 * interpreter. TMainForm2 adds a popup menu on the picture; each item posts a fixed message with
 * data looked up at click time. BrowseFolderInto fills an edit control with a folder picked
 * through a registered dialog tool, or else through the host's chooser.
 */
#include "workbench/main_forms.h"

#include "kernel/file_routines.h"
#include "kernel/messages.h"
#include "kernel/world.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/inifiles.h"
#include "workbench/file_version.h"
#include "workbench/main_tool_base.h"
#include "yesk/command_line.h"

TMainForm1::TMainForm1(TOldMainTool* tool, std::string className) : TForm(std::move(className)), FTool(tool) {
    TControl& picture = Add(TControlKind::Image, "Picture");
    // Clicking the picture does not open the about panel here; it posts tm_AboutPanel so the tool
    // handles it.
    picture.OnClick = [this](TControl&) { PostToTool(tm_AboutPanel); };
    picture.Text = ExecPath() + "main_window_picture.png";
    Add(TControlKind::StatusBar, "StatusBar");
    TControl& animate = Add(TControlKind::Other, "Animate");
    try {
        TFileVersion version;
        version.SetFileName(Application().ExeName());
        // A throw anywhere in this block skips the steps after it, so the ini position or the
        // animation may stay unset.
        Caption = version.InfoString("ProductName") + " verze " + version.InfoString("FileVersion");
        if (tool) {
            // FIniFile is set only when there is a tool; the destructor saves nothing while it is
            // empty.
            FIniFile = tool->GetIniFileName();
            TIniFile ini(FIniFile);
            Left = ini.ReadInteger("MainForm", "Left", 0);
            Top = ini.ReadInteger("MainForm", "Top", 0);
        }
        animate.Text = ExecPath() + "ZARIX001.AVI";
        animate.Checked = true;  // playing
    } catch (Exception&) {
        // A window without its caption or place still works.
    }
    // Closing is refused unless MayClose is set; tm_QuitTask is posted instead, so the tool can
    // ask the user and end the application itself.
    OnCloseQuery = [this](TForm&) {
        if (MayClose) return true;
        PostToTool(tm_QuitTask);
        return false;
    };
}

TMainForm1::~TMainForm1() {
    if (FIniFile.empty()) return;
    try {
        TIniFile ini(FIniFile);
        ini.WriteInteger("MainForm", "Left", Left);
        ini.WriteInteger("MainForm", "Top", Top);
    } catch (Exception&) {
        // The window's place is a convenience: an unwritable ini file keeps the old one.
    }
}

// When Get yields no tool, the message is dropped without a word.
void TMainForm1::PostToTool(int32_t message, TElement* data) {
    TOldMainTool* tool = FTool.Get();
    if (tool) TZarixMessage::CreateMessage(message, nullptr, tool, data, false)->Post();
}

void TMainForm1::ClickForm() {
    TControl& animate = (*this)["Animate"];
    // Each click toggles playback and also posts the about-panel request.
    animate.Checked = !animate.Checked;
    PostToTool(tm_AboutPanel);
}

void TMainForm1::DropFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        // The extension is compared in upper case: "run.yesk" gives ".YESK" and is run; any other
        // extension is skipped.
        std::string ext = AnsiUpperCase(ExtractFileExt(file));
        if (ext != ".YESK" && ext != ".TXT") continue;
        TCommandLine* runner = TCommandLine::New();
        // Free is called only while alive still yields the runner, so a runner that is gone after
        // DoIt or HandleException is not freed again.
        THeld<TCommandLine> alive(runner);
        runner->FileName = file;
        try {
            runner->DoIt();
        } catch (...) {
            Application().HandleException(runner);
        }
        if (alive.Get()) Free(runner);
    }
}

TMainForm2::TMainForm2(TOldMainTool* tool, std::string className) : TMainForm1(tool, std::move(className)) {
    Add(TControlKind::PopupMenu, "PopupMenu");
    (*this)["Picture"].PopupMenu = "PopupMenu";
    struct Item {
        const char* name;
        const char* caption;
        int32_t message;
        TElement* (*data)();
    };
    // data is a function that runs at click time, so the World lookups see the world as it is
    // then; with no World, the last two items post null data.
    static const Item kItems[] = {
        {"mi_Konec", "&Konec", tm_QuitTask, [] { return static_cast<TElement*>(nullptr); }},
        {"mi_Yesk", "&Y.E.S.K.", 71, [] { return static_cast<TElement*>(World); }},
        {"mi_World", "&Struktura Světa", 36, [] { return static_cast<TElement*>(World); }},
        {"mi_Tools", "Struktura &Nástrojů", 36,
         [] { return World ? static_cast<TElement*>(World->GetMainTool()) : nullptr; }},
        {"mi_Model", "Struktura &Modelu", 36,
         [] { return World ? static_cast<TElement*>(World->GetObjectModel()) : nullptr; }},
    };
    for (const Item& item : kItems) {
        TControl& c = Add(TControlKind::MenuItem, item.name, Cz(item.caption), "PopupMenu");
        int32_t message = item.message;
        auto data = item.data;
        // message and the data function are copied into the handler, one pair per menu item.
        c.OnClick = [this, message, data](TControl&) { PostToTool(message, data()); };
    }
}

void BrowseFolderInto(TControl& edit) {
    // A text that is not an existing folder is cleared, so the chooser does not start from it.
    if (!DirectoryExists(edit.Text)) edit.Text.clear();
    // The folder tool of the dialogs when it is there, else the host's folder chooser.
    if (TTool* tool = NewRegistered<TTool>("TSelectDirDialog")) {
        tool->SetPropertyStringByName("Directory", edit.Text);
        tool->DoIt();
        std::string chosen = tool->GetPropertyStringByName("Directory");
        Free(tool);
        // An empty result from the dialog tool leaves the edit text as it was.
        if (!chosen.empty()) edit.Text = chosen;
        return;
    }
    std::string folder = edit.Text;
    // The edit is updated only when the host's chooser returns true.
    if (GetUserHost().SelectDirectory(Cz("Výběr složky"), folder)) edit.Text = folder;
}

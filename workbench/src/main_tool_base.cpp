/*
 * Drives the main tool's startup, message routing and shutdown, and the script properties that
 * reach its window. DoIt runs startup in a fixed order: options, main form, a hook before plugins,
 * packages listed in Plugin.ZRX, then cursors named in the world's registry. HandleMessage takes
 * only what the base class leaves unhandled. Log text goes to a lazily made log device, progress
 * to a lazily made monitor, and shell requests to helper tools created by registered class name.
 * The log device and monitor holders are cleared when the sender reports done. Text and progress
 * properties reach main-form controls by name and give 0 or empty when the form or control is
 * missing.
 */
#include "workbench/main_tool_base.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "composition/modelfile.h"
#include "device/device.h"
#include "kernel/class_registry.h"
#include "kernel/file_routines.h"
#include "kernel/property_access.h"
#include "kernel/string_routines.h"
#include "kernel/value_elements.h"
#include "kernel/world.h"
#include "pelvar/map_world.h"
#include "platform/files.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/packages.h"
#include "platform/windows.h"
#include "yesk/command_line.h"
#include "kernel/element_holder.h"

namespace {

// The log window's device when no text window device class is registered: each line goes
// to standard output.
class TPlainLogDevice : public TDevice {
    ZARIX_CLASS(TPlainLogDevice, TDevice)

public:
    // WriteText only buffers; the buffer is printed in front of the text at the next WriteLine.
    void WriteText(const std::string& text) override { FPending += text; }
    void WriteLine(const std::string& text) override {
        std::string line = ToUtf8(FPending + text);
        FPending.clear();
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    std::string FPending;
};

// Splits an argument text at blanks; double quotes group.
std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// Set by SetLogEcho; when true, log lines also go to standard output unless the log device already
// writes there.
bool gLogEcho = false;

// LoadProgramCursors puts these twenty names into cursor slots 1 to 20, in this order.
const char* const kProgramCursors[20] = {
    "LUPA",         "RUKA",     "NEWDRAWRECT", "NEWTEXT",    "NEWVIEW",    "NEWMS",      "EDITMS",
    "NOMS",         "NOTFORSELECT", "NEWTEXTBLOCK", "EDITTEXT", "ZOOM_IN", "ZOOM_OUT",   "MOVETEXT",
    "ROTTEXT",      "MOVECENTER", "SELECTLINE", "SELECTAREA", "SELECTPOINT", "NEWBMP"};

}  // namespace

void TOldMainTool::Publish(PropertyTable& t) {
    // For the dialogs that keep their settings in the program's ini file.
    t.Str<TOldMainTool>("IniFileName", [](TOldMainTool* c) { return c->GetIniFileName(); }, nullptr);
}

void TOldMainTool::InstallWorld(TOldMainTool* tool) {
    // The main tool is set before HookApplication runs.
    World = TWCSWorld::New();
    World->SetMainTool(tool);
    World->HookApplication();
}

void TOldMainTool::LoadOptions() {
    if (TBaseOptions* options = GetOptionsObject()) LoadOptionsFromIni(options, GetIniFileName());
}

void TOldMainTool::SaveOptions() {
    if (TBaseOptions* options = GetOptionsObject()) SaveOptionsToIni(options, GetIniFileName());
}

void TOldMainTool::InitOptions() {}

std::string TOldMainTool::GetIniFileName() {
    // An .INI argument is used only if that file exists. Otherwise the ini lies beside the
    // executable with its extension changed, e.g. /opt/app/prog gives /opt/app/prog.INI.
    std::string name = FindParamByExtension(".INI");
    if (!name.empty() && FileExists(name)) return name;
    return GetIniDirectory() + ChangeFileExt(ExtractFileName(Application().ExeName()), ".INI");
}

std::string TOldMainTool::GetIniDirectory() {
    return IncludeTrailingPathDelimiter(ExtractFilePath(Application().ExeName()));
}

void TOldMainTool::LoadCursors() {
    TStringListElement* cursors = World ? World->GetSysReg()->GetCursors() : nullptr;
    // Nothing loads without a world or a cursor list.
    if (!cursors) return;
    std::string folder = ExtractFilePath(Application().ExeName());
    for (int32_t i = 0; i < cursors->ElementsCount(); ++i) {
        std::string name = cursors->GetString(i);
        // A drive or a leading separator makes a name absolute; others lie beside the program.
        bool absolute = (!name.empty() && IsPathDelimiter(name[0])) || (name.size() >= 2 && name[1] == ':');
        std::string path = absolute ? name : folder + name;
        // Slots are numbered from 1, so list entry 0 goes to slot 1.
        if (FileExists(path)) Screen().SetCursors(i + 1, path);
        else PostTextMsg(tm_TextNote, "Cursor file: " + name + " not found", this);
    }
}

void TOldMainTool::InitPlugins() {
    PostTextMsg(tm_StatusText, Cz("Inicializace Plug - Ins"), this);
    std::string path = ExecPath() + "Plugin.ZRX";
    if (FileExists(path)) {
        try {
            if (auto plugins = RunAndTake(TLoad::New(path), nullptr)) {
                plugins->SetName("PLUGIN");
                World->AddElement(plugins.Get());
                // Release comes after AddElement, so if adding throws, the element is still held
                // by plugins.
                plugins.Release();
            }
        } catch (Exception&) {
            ShowErrorMessage(Cz("Chyba inicializace Plug Ins: ") + path);
        }
    }
    // The lookup is by name, so it also finds a PLUGIN element already in the world when no file
    // was loaded this time.
    auto* list = As<TStringListElement>(World->FindElementName("PLUGIN"));
    if (!list) return;
    for (int32_t i = 0; i < list->ElementsCount(); ++i) {
        // Relative entries are taken from the program's folder, as with the cursors.
        std::string package = PlugInPath(list->GetString(i));
        if (!FileExists(package)) {
            PostTextMsg(tm_TextNote, "Plug-In file: " + package + " not found!", this);
            continue;
        }
        // A nonempty refusal text means the package is skipped, and that text is logged as the
        // reason.
        if (std::string why = PlugInRefusal(package); !why.empty()) {
            PostTextMsg(tm_TextNote, "Plug-In file: " + package + " not loaded: " + why, this);
            continue;
        }
        // One package that cannot be loaded does not keep the others out.
        try {
            LoadPackage(package);
        } catch (Exception& e) {
            PostTextMsg(tm_TextNote, "Plug-In file: " + package + " not loaded: " + e.Message(), this);
        }
    }
}

void TOldMainTool::ShowAboutPanel() {
    std::string exe = Application().ExeName();
    // The panel starts in the program's folder; the program stays in its own, where its ini
    // file and selections lie.
    std::string here = GetCurrentDir();
    // If the directory cannot be changed, EInOutError is thrown before any helper starts.
    if (!SetCurrentDir(ExtractFileDir(exe)))
        throw EInOutError("I/O error: " + ExtractFileDir(exe));
    // The helper gets the quoted executable path and the argument 1; when the helper file is
    // missing, StartHelper returns 0 and nothing runs.
    StartHelper("Ostalin.exe", "\"" + exe + "\" 1");
    SetCurrentDir(here);
}

void TOldMainTool::ShowLogText(TZarixMessage* message) {
    TDevice* device = FLogDevice.Get();
    // The device is made on first use: a registered TMemoFormDevice if there is one, else the
    // device that writes to standard output.
    if (!device) {
        device = NewRegistered<TDevice>("TMemoFormDevice");
        if (!device) device = TPlainLogDevice::New();
        FLogDevice.Set(device);
    }
    auto* text = As<TZarixTextMessage>(message);
    // Messages that are not text, or have empty text, return only after the device exists.
    if (!text || text->GetMessageText().empty()) return;
    // The plain device already writes to standard output, so echoing as well would print each line
    // twice.
    if (gLogEcho && !dynamic_cast<TPlainLogDevice*>(device)) {
        std::fprintf(stdout, "%s\n", ToUtf8(text->GetMessageText()).c_str());
        std::fflush(stdout);
    }
    device->WriteLine(text->GetMessageText());
}

void TOldMainTool::SetLogEcho(bool echo) { gLogEcho = echo; }

void TOldMainTool::ForgetFreedElement(TZarixMessage* message) {
    // The sender is compared by address only: a device that reports itself done may
    // already be gone.
    TElement* sender = message ? message->Sender : nullptr;
    // A holder is also cleared whenever Get no longer yields its element, whatever the sender is.
    if ((sender && sender == static_cast<TElement*>(FLogDevice.Raw())) || !FLogDevice.Get())
        FLogDevice.Set(nullptr);
    if ((sender && sender == static_cast<TElement*>(FProgressMonitor.Raw())) || !FProgressMonitor.Get())
        FProgressMonitor.Set(nullptr);
}

void TOldMainTool::StartMainForm() {
    FMainForm = CreateMainForm();
    // CreateMainForm may return null; AfterMainFormCreated runs either way.
    if (FMainForm) Application().SetMainForm(FMainForm);
    AfterMainFormCreated();
}

void TOldMainTool::DoIt() {
    InitOptions();
    StartMainForm();
    BeforePlugins();
    InitPlugins();
    LoadCursors();
}

void TOldMainTool::HandleMessage(TZarixMessage*& message, bool& handled) {
    handled = false;
    // The base class sees each message first; handled is reset before that, so only messages it
    // leaves unhandled reach the switch.
    inherited::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
        case tm_Done: ForgetFreedElement(message); break;
        case tm_TextNote: ShowLogText(message); break;
        case tm_ProgressStart:
        case tm_ProgressValue:
        case tm_ProgressEnd:
        case tm_ProgressText:
            // If no TProgressMonitor class is registered, progress messages are dropped.
            if (TTool* monitor = GetProgressMonitor()) monitor->HandleMessage(message, handled);
            break;
        case tm_AboutPanel: ShowAboutPanel(); break;
        case shell_msg::OpenComposition: OpenMapWindow(message->Data); break;
        case shell_msg::Explore: ExploreElement(message->Data, false); break;
        case shell_msg::ExploreOwners: ExploreElement(message->Data, true); break;
        case shell_msg::EditProperties: EditElementProperties(message->Data); break;
        default: break;
    }
}

void TOldMainTool::on_tm_QuitTask(TZarixMessage*&, bool&) {
    // Editors holding unsaved work ask their own questions after the Yes.
    if (MessageDlg(Cz("Opravdu ukončit aplikaci ?"), mtConfirmation, mbYesNoCancel, 0) == mrYes && IsPossibleToQuit())
        Application().Terminate();
}

void TOldMainTool::Destroy() {
    if (TBaseOptions* options = FOptions.Get()) {
        FOptions.Set(nullptr);
        // Options are freed only when they are not among this tool's elements and have no owners.
        if (IndexOf(options) < 0 && options->NoOwners()) Free(options);
    }
    if (TDevice* device = FLogDevice.Get()) {
        FLogDevice.Set(nullptr);
        if (device->NoOwners()) Free(device);
    }
    // The monitor is only unhooked here; unlike the options and log device, it is never freed in
    // this method.
    FProgressMonitor.Set(nullptr);
    // The form goes before inherited::Destroy, while the tool is still whole.
    FreeMainForm();
    inherited::Destroy();
}

std::string TOldMainTool::FindParamByExtension(const std::string& ext) {
    std::string wanted = AnsiUpperCase(ext);
    // Parameters are scanned from 1, so the program's own name is skipped; the first match wins.
    for (int i = 1; i <= ParamCount(); ++i)
        if (AnsiUpperCase(ExtractFileExt(ParamStr(i))) == wanted) return ParamStr(i);
    return std::string();
}

std::string TOldMainTool::CommandLineStartScript() {
    std::string start = FindParamByExtension(".YESK");
    // With no .YESK argument the result is empty and nothing is shown; a named file that is
    // missing shows an error and also gives empty.
    if (start.empty() || FileExists(start)) return start;
    ShowErrorMessage(Cz("Nelze nalézt soubor ") + start);
    return std::string();
}

std::string TOldMainTool::GetOptionString(const std::string& name) {
    TBaseOptions* options = GetOptionsObject();
    return options ? GetPropStringByName(options, name) : std::string();
}

TTool* TOldMainTool::GetProgressMonitor() {
    if (TTool* monitor = FProgressMonitor.Get()) return monitor;
    TTool* monitor = NewRegistered<TTool>("TProgressMonitor");
    // When the class is not registered, null is returned and creation is tried again at the next
    // call.
    if (!monitor) return nullptr;
    AddTool(monitor);
    FProgressMonitor.Set(monitor);
    return monitor;
}

intptr_t TOldMainTool::StartProcess(const std::string& program, const std::string& arguments) {
    // The result is 1 if the program started and 0 if not; it is not a process id.
    return StartProgram(program, SplitArguments(arguments)) ? 1 : 0;
}

intptr_t TOldMainTool::StartHelper(const std::string& name, const std::string& arguments) {
    std::string path = ExecPath() + name;
    return FileExists(path) ? StartProcess(path, arguments) : 0;
}

std::string TOldMainTool::PlugInPath(const std::string& entry) {
    bool absolute = (!entry.empty() && IsPathDelimiter(entry[0])) || (entry.size() >= 2 && entry[1] == ':');
    return absolute ? entry : ExecPath() + entry;
}

std::string TOldMainTool::PlugInRefusal(const std::string& path) {
    struct stat st {};
    if (::stat(MapPath(path).c_str(), &st) != 0) return "file not found";
    // Directories, devices and files owned by anyone but the effective user or root are refused.
    if (!S_ISREG(st.st_mode) || (st.st_uid != ::geteuid() && st.st_uid != 0))
        return "not a regular file owned by the user or root";
    return {};
}

void TOldMainTool::LoadProgramCursors() {
    for (int i = 0; i < 20; ++i) Screen().SetCursors(i + 1, kProgramCursors[i]);
}

bool TOldMainTool::ShowHelpTopic(const std::string& topic) {
    // No help viewer runs headless: every jump fails.
    (void)topic;
    return false;
}

void TOldMainTool::FreeMainForm() {
    TForm* form = FMainForm;
    FMainForm = nullptr;
    // The application's main form is reset only if it is this form; FMainForm is cleared before
    // the delete.
    if (Application().MainForm() == form) Application().SetMainForm(nullptr);
    delete form;
}

void TOldMainTool::ReplaceOptions(TBaseOptions* options) {
    TBaseOptions* old = FOptions.Get();
    // Setting the current options again does nothing; otherwise they would be freed as the old
    // ones.
    if (options == old) return;
    FOptions.Set(options);
    if (!old) return;
    // Old options owned by this tool go through FreeElement; others are freed only when they have
    // no owners.
    if (IndexOf(old) >= 0) FreeElement(old);
    else if (old->NoOwners()) Free(old);
}

// ---- what both main tools share ---------------------------------------------------------

TCommandLine* TOldMainTool::GetCommandLine() {
    // Made on first use and added as a tool, so all script calls share one interpreter.
    if (TCommandLine* runner = FCommandLine.Get()) return runner;
    TCommandLine* runner = TCommandLine::New();
    runner->SetName(Cz("Hlavní interpret jazyka Yesk"));
    AddTool(runner);
    FCommandLine.Set(runner);
    return runner;
}

void TOldMainTool::SetCommandLine(TCommandLine* runner) {
    TCommandLine* old = FCommandLine.Get();
    if (runner == old) return;
    // A running interpreter is only dropped from the holder, not freed.
    if (old && !old->GetRunning()) FreeTool(old);
    FCommandLine.Set(runner);
    if (runner) AddTool(runner);
}

void TOldMainTool::RunScript(const std::string& fileName) {
    TCommandLine* runner = GetCommandLine();
    // Runs on the shared interpreter, creating it first if needed.
    runner->FileName = fileName;
    runner->DoIt();
}

namespace {
TControl* FormControl(TForm* form, const char* name) { return form ? form->Find(name) : nullptr; }
}  // namespace

std::string TOldMainTool::GetText() {
    // Each getter and setter below looks up its control by name each time, so a form without the
    // control reads 0, false or empty and ignores writes.
    TControl* bar = FormControl(FMainForm, "StatusBar");
    return bar ? bar->Text : std::string();
}
void TOldMainTool::SetText(const std::string& text) {
    if (TControl* bar = FormControl(FMainForm, "StatusBar")) bar->Text = text;
}
int32_t TOldMainTool::GetMinProgress() {
    TControl* bar = FormControl(FMainForm, "ProgressBar");
    return bar ? static_cast<int32_t>(bar->MinValue) : 0;
}
void TOldMainTool::SetMinProgress(int32_t v) {
    if (TControl* bar = FormControl(FMainForm, "ProgressBar")) bar->MinValue = v;
}
int32_t TOldMainTool::GetMaxProgress() {
    TControl* bar = FormControl(FMainForm, "ProgressBar");
    return bar ? static_cast<int32_t>(bar->MaxValue) : 0;
}
void TOldMainTool::SetMaxProgress(int32_t v) {
    if (TControl* bar = FormControl(FMainForm, "ProgressBar")) bar->MaxValue = v;
}
int32_t TOldMainTool::GetBarProgress() {
    TControl* bar = FormControl(FMainForm, "ProgressBar");
    return bar ? static_cast<int32_t>(bar->Value) : 0;
}
void TOldMainTool::SetBarProgress(int32_t v) {
    if (TControl* bar = FormControl(FMainForm, "ProgressBar")) bar->Value = v;
}
bool TOldMainTool::GetProgressVisible() {
    TControl* bar = FormControl(FMainForm, "ProgressBar");
    return bar && bar->Visible;
}
void TOldMainTool::SetProgressVisible(bool v) {
    if (TControl* bar = FormControl(FMainForm, "ProgressBar")) bar->Visible = v;
}

void TOldMainTool::PublishShared(PropertyTable& t) {
    using C = TOldMainTool;
    t.Obj<C, TCommandLine>("CommandLine", &C::GetCommandLine, &C::SetCommandLine);
    // ExecuteScript has no getter, so scripts can only write it, which runs the named file.
    t.Str<C>("ExecuteScript", nullptr, &C::RunScript);
    t.Str<C>("Text", &C::GetText, &C::SetText);
    t.Int<C>("MinProgress", &C::GetMinProgress, &C::SetMinProgress);
    t.Int<C>("MaxProgress", &C::GetMaxProgress, &C::SetMaxProgress);
    t.Int<C>("Progress", &C::GetBarProgress, &C::SetBarProgress);
    t.Bool<C>("ProgressVisible", &C::GetProgressVisible, &C::SetProgressVisible);
}

TTool* TOldMainTool::NewShellTool(const char* className, bool report) {
    if (TTool* tool = NewRegistered<TTool>(className)) return tool;
    // The error is shown only when report is set; optional helpers pass false.
    if (report) ShowErrorMessage(Cz("Není k dispozici: ") + className);
    return nullptr;
}

void TOldMainTool::OpenMapWindow(TElement* data) {
    TTool* manager = NewShellTool("TFormToolManager");
    if (!manager) return;
    // The script creator is optional; the manager gets an interpreter script only when one is
    // produced.
    if (TElementHolder<TTool> creator{NewShellTool("TUniversalGravoScriptCreator", false)}) {
        if (auto script = RunTaking(creator.Get(), nullptr)) {
            SetObjectPropByName(manager, "InterpretScript", script.Get());
            script.Release();
        }
    }
    // PageColor gets one of two fixed values, depending on whether there is data.
    manager->SetPropertyLongIntByName("PageColor", data ? 12632256 : 16777215);
    manager->SetInput(data);
    AddTool(manager);
    manager->DoIt();
}

void TOldMainTool::ExploreElement(TElement* data, bool owners) {
    TTool* explorer = NewShellTool("TExplorer");
    if (!explorer) return;
    AddTool(explorer);
    explorer->SetInput(data);
    if (owners) {
        explorer->SetPropertyBooleanByName("OwnersView", true);
        explorer->SetPropertyStringByName("Caption", Cz("Model vlastníků"));
    }
    explorer->DoIt();
}

void TOldMainTool::EditElementProperties(TElement* data) {
    TTool* editor = NewShellTool("TObjectPropertyEditor");
    if (!editor) return;
    AddTool(editor);
    editor->SetInput(data);
    editor->DoIt();
}

void TOldMainTool::ImportLayersFrom(const std::string& dataDirectory) {
    TElementHolder<TTool> tools[3] = {Hold(NewShellTool("TLayerImportDialog", false)),
                                      Hold(NewShellTool("TModelScriptCreator", false)),
                                      Hold(NewShellTool("TModelByScriptCreator", false))};
    try {
        // The import runs only when all three classes are registered.
        if (tools[0] && tools[1] && tools[2]) {
            tools[0]->SetPropertyStringByName("DataDirectory", dataDirectory);
            auto lines = RunTaking(tools[0].Get(), nullptr);
            tools[1]->SetPropertyStringByName("DataDirectory", dataDirectory);
            // The layer lines from the import dialog feed the script creator, and its script feeds
            // the model creator.
            auto script = RunTaking(tools[1].Get(), lines.Get());
            if (auto model = RunTaking(tools[2].Get(), script.Get())) {
                model->SetName("DATA");
                // The new model is named DATA and added to the world's object model.
                World->GetObjectModel()->AddElement(model.Get());
                model.Release();
            }
        }
    } catch (...) {
        // The import ends silently.
    }
}

TElement* NewRegisteredElement(const std::string& className, TElementClass base) {
    TElementClass cls = GetZarixClass(className);
    // An unknown class, or one not derived from base, gives null instead of throwing.
    if (!cls || !cls->InheritsFrom(base)) return nullptr;
    return CreateElementByName(className);
}

void RegisterMainToolBaseUnit() {
    // The options unit is registered before the main tool class.
    RegisterBaseOptionsUnit();
    RegisterZarixClass<TOldMainTool>();
}

/*
 * Runs the composition program's main tool and its options. TOptions keeps the directories and
 * scripts, and its palette setter routes the value depending on whether a model file is being
 * read. TMainTool starts up by running the start, registry and model scripts. It loads and saves
 * options, window visibility and the template library from the ini file. It also answers the
 * messages the forms post. Templates() holds the library as name=file entries, mirrored in the ini
 * "TemplateLibrary" section: FillTemplateForm reads the ini, so each change writes that section
 * before refreshing the list. Compositions go to a single filler tool, made on first use and kept
 * in FFiller, unless a ".YESK" script beside the template takes over.
 */
#include "composer/main_tool.h"

#include "composer/main_form.h"
#include "composer/map_sheet_production.h"
#include "composer/sheet_job.h"
#include "composition/map_spaces.h"
#include "composition/pages.h"
#include "kernel/class_registry.h"
#include "kernel/element_holder.h"
#include "kernel/file_elements.h"
#include "kernel/file_routines.h"
#include "kernel/property_access.h"
#include "kernel/real_ini_file.h"
#include "kernel/string_routines.h"
#include "kernel/value_elements.h"
#include "kernel/world.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "pelvar/palette.h"
#include "platform/inifiles.h"
#include "platform/scope_exit.h"
#include "symbol/symbol.h"
#include "workbench/program_startup.h"
#include "yesk/command_line.h"

namespace {

// A function-local static, so SetFillerClassName may run before any tool exists. It only matters
// until Filler() first caches a filler.
std::string& FillerClassName() {
    static std::string name = "TMapSheetFiller";
    return name;
}

}  // namespace

// ---- TOptions -------------------------------------------------------------------------

void TOptions::Publish(PropertyTable& t) {
    using C = TOptions;
    t.Field("StartScript", &C::StartScript);
    t.Field("EndScript", &C::EndScript);
    t.Field("WorkingDirectory", &C::WorkingDirectory);
    t.Str<C>("ServiceDirectory", &C::GetServiceDirectory, &C::SetServiceDirectory);
    t.Field("DataDirectory", &C::DataDirectory);
    t.Field("ScriptDirectory", &C::ScriptDirectory);
    t.Field("TemplateDirectory", &C::TemplateDirectory);
    t.Str<C>("PaletteFile", &C::GetPaletteFile, &C::SetPaletteFile);
}

void TOptions::Create() {
    inherited::Create();
    // Both folders start as the current directory.
    WorkingDirectory = DataDirectory = GetCurrentDir();
}

void TOptions::SetServiceDirectory(const std::string& value) {
    // The raw value is kept for display, while PathOfLibraries gets the cleaned path.
    FServiceDirectory = value;
    std::string path = value, result;
    RemoveBackSlash(path, result);
    // One trailing '/' is dropped unless the path is that single character, so "/" stays as it is.
    if (result.size() > 1 && result.back() == '/') result.pop_back();
    PathOfLibraries = result;
}

// FPaletteNamed decides which value is reported: the one a model named, or the program's palette
// in use.
std::string TOptions::GetPaletteFile() const { return FPaletteNamed ? FPaletteFile : ::GetPaletteFile(); }

void TOptions::SetPaletteFile(const std::string& value) {
    // Options a model holds name a palette; the palette in use stays.
    FPaletteNamed = ModelFileReading::Active();
    if (FPaletteNamed) FPaletteFile = value;
    else ::SetPaletteFile(value);
}

// ---- TMainTool: properties ------------------------------------------------------------

void TMainTool::Publish(PropertyTable& t) {
    using C = TMainTool;
    t.Obj<C, TOptions>("Options", &C::GetOptions, &C::SetOptions);
    // These three have no setter, so scripts can read them but not assign them.
    t.Str<C>("SelectedTemplate", &C::GetSelectedTemplate, nullptr);
    t.Obj<C, TEntity>("SelectedMapSpaces", &C::GetSelectedMapSpaces, nullptr);
    t.Obj<C, TElement>("SelectedMapSpace", &C::GetSelectedMapSpace, nullptr);
    PublishShared(t);
}

void TMainTool::Create() {
    inherited::Create();
    GetOptions()->WorkingDirectory = GetOptions()->DataDirectory = GetCurrentDir();
}

void TMainTool::FreeTemplateForm() {
    // The field is cleared before the delete, so FTemplateForm never points at a form under
    // destruction.
    TF_Template* form = FTemplateForm;
    FTemplateForm = nullptr;
    delete form;
}

void TMainTool::Destroy() {
    // The template form goes first, and its destructor writes its place to the ini file. The
    // template list is freed after it.
    FreeTemplateForm();
    FTemplates.reset();
    inherited::Destroy();
}

TOptions* TMainTool::GetOptions() { return HeldOptions<TOptions>(); }

void TMainTool::SetOptions(TOptions* options) { ReplaceOptions(options); }

void TMainTool::SetOptionsObject(TBaseOptions* options) { SetOptions(As<TOptions>(options)); }

// Null when there is no main form or it is of another type. SetLabel then does nothing.
TMainForm* TMainTool::Form() const { return dynamic_cast<TMainForm*>(FMainForm); }

void TMainTool::SetLabel(const char* name, const std::string& text) {
    if (TMainForm* form = Form()) (*form)[name].Caption = text;
}

TStringList& TMainTool::Templates() {
    // Made on first use, so callers always get a list.
    if (!FTemplates) FTemplates = std::make_unique<TStringList>();
    return *FTemplates;
}

// ---- start-up, options, quit ----------------------------------------------------------

TForm* TMainTool::CreateMainForm() {
    auto* form = new TMainForm(this);
    form->MayClose = false;
    form->Show();
    return form;
}

void TMainTool::DoIt() {
    TOptions* options = GetOptions();
    // The start script runs before SysReg.Yesk. SysReg.Yesk must exist, and a message names it if
    // it does not, while Model.Yesk is optional.
    options->WorkingDirectory = options->DataDirectory = GetCurrentDir();
    inherited::DoIt();
    LoadProgramCursors();
    std::string folder = ExecPath();
    PostTextMsg(tm_StatusText, Cz("Kontrola Parametrů"), this);
    std::string start = CommandLineStartScript();
    // A start script named on the command line takes the place of the options' StartScript.
    RunScript(!start.empty() ? start : GetOptions()->StartScript);
    PostTextMsg(tm_StatusText, Cz("Inicializace registru ZARIX"), this);
    std::string sysReg = folder + "SysReg.Yesk";
    if (FileExists(sysReg)) RunScript(sysReg);
    else ShowMessage(Cz("Nelze nalézt soubor ") + sysReg);
    std::string model = folder + "Model.Yesk";
    if (FileExists(model)) RunScript(model);
    PostTextMsg(tm_StatusText, Cz("Inicializace Plug - Ins"), this);
    SetLabel("l_Data", GetOptions()->DataDirectory);
}

void TMainTool::LoadOptions() {
    std::string iniFile = GetIniFileName();
    LoadOptionsFromIni(GetOptions(), iniFile);
    TIniFile ini(iniFile);
    TStringList keys;
    ini.ReadSection("TemplateLibrary", keys);
    TStringList& templates = Templates();
    templates.Clear();
    // Each ini key becomes "key=value", the form Values and IndexOfName look up.
    for (int i = 0; i < keys.Count(); ++i)
        templates.Add(keys[i] + "=" + ini.ReadString("TemplateLibrary", keys[i], ""));
    // A window stored as visible is opened by its toggle, which refreshes the label itself.
    // Otherwise only the label is refreshed, so each label is filled either way.
    PostMsg(ini.ReadBool("GUIDE", "Visible", false) ? msg::ToggleGuide : msg::UpdateMapSpaceInfo, this, nullptr,
            false);
    PostMsg(ini.ReadBool("TEMPLATE", "Visible", false) ? msg::ToggleTemplateLibrary : msg::UpdateTemplateInfo,
            this, nullptr, false);
}

void TMainTool::SaveOptions() {
    std::string iniFile = GetIniFileName();
    TRealIniFile ini(iniFile);
    ini.BeginUpdate();  // the quit writes the file once
    ini.WriteBool("GUIDE", "Visible", FGuideTool.Get() != nullptr);
    // Records whether the guide and the template library are open, for LoadOptions to reopen them.
    ini.WriteBool("TEMPLATE", "Visible", FTemplateForm != nullptr);
    ini.WriteSection("TemplateLibrary", Templates());
    SaveOptionsToIni(GetOptions(), ini);
    ini.UpdateFile();
}

std::string TMainTool::GetIniDirectory() {
    return IncludeTrailingPathDelimiter(GetOptions()->WorkingDirectory);
}

void TMainTool::on_tm_QuitTask(TZarixMessage*&, bool&) {
    // A running sheet job can stop the quit before anything is saved.
    if (SheetJobsHoldQuit(this)) return;
    // The options are saved before the question, so they are stored even when the user cancels the
    // quit.
    SaveOptions();
    if (MessageDlg(Cz("Opravdu ukončit aplikaci ?"), mtConfirmation, mbYesNoCancel, 0) != mrYes) return;
    // Editors holding unsaved work ask their own questions first.
    if (!IsPossibleToQuit()) return;
    if (TTool* guide = FGuideTool.Get()) {
        // The field is cleared before FreeTool, so the guide is never reached through it while it
        // is being freed.
        FGuideTool.Set(nullptr);
        try {
            FreeTool(guide);
        } catch (Exception&) {  // quitting goes on: the guide's work was offered for saving above
        }
    }
    Application().Terminate();
}

// ---- messages -------------------------------------------------------------------------

void TMainTool::HandleMessage(TZarixMessage*& message, bool& handled) {
    // The base class sees each message first, and a message it handles stops here.
    inherited::HandleMessage(message, handled);
    if (handled || !message) return;
    TElement* data = message->Data;
    switch (message->Message) {
        case msg::StartSheetSelection:
            if (!FGuideTool.Get()) ToggleGuide();
            if (TTool* guide = FGuideTool.Get()) PostMsg(msg::StartSheetSelection, guide, nullptr, false);
            handled = true;
            break;
        case tm_StatusText:
            ShowStatusText(message);
            handled = true;
            break;
        // Cases like this one do their work but leave handled false.
        case msg::CommandLineDialog: CommandLineDialog(data); break;
        case msg::ImportLayers: ImportLayersFrom(GetOptions()->DataDirectory); break;
        case msg::OptionsDialog:
            OptionsDialog();
            handled = true;
            break;
        case msg::EditColorPalette: EditColorPalette(); break;
        case msg::NewMapSheetEditor: NewMapSheetEditor(); break;
        case msg::ExploreMapSheets:
            if (World) PostMsg(msg::Explore, this, World->GetObjectModel()->FindElementClass(TMapSheets::StaticClass()), false);
            break;
        case msg::ToggleGuide:
            ToggleGuide();
            handled = true;
            break;
        case msg::GuideButton1:
        case msg::GuideButton2:
            if (TTool* guide = FGuideTool.Get()) {
                try {
                    PostMsg(message->Message, guide, nullptr, false);
                } catch (Exception&) {  // a guide gone meanwhile has no button to press
                }
            }
            handled = true;
            break;
        case msg::RedrawGuide:
            // The guide receives message number 31 in place of RedrawGuide.
            if (TTool* guide = FGuideTool.Get()) PostMsg(31, guide, nullptr, false);
            break;
        case msg::ToggleTemplateLibrary:
            ToggleTemplateLibrary();
            handled = true;
            break;
        case msg::CreateMapComposition: CreateMapComposition(); break;
        case msg::AddTemplate:
            AddTemplate();
            handled = true;
            break;
        case msg::RemoveTemplate:
            RemoveTemplate();
            handled = true;
            break;
        case msg::OpenTemplateMSD:
            OpenTemplateFile("");
            handled = true;
            break;
        case msg::OpenTemplateMSC:
            OpenTemplateFile(".MSC");
            handled = true;
            break;
        case msg::OpenTemplateYESK:
            OpenTemplateFile(".YESK");
            handled = true;
            break;
        case msg::EditTemplate: EditTemplate(); break;
        case msg::UpdateTemplateInfo: UpdateTemplateInfo(); break;
        case msg::UpdateMapSpaceInfo: UpdateMapSpaceInfo(); break;
        default: break;  // 17, 81, 82, 87, 145: nothing
    }
}

void TMainTool::NewMapSheetEditor() {
    TTool* editor = NewShellTool("TMSEditorFormTool");
    if (!editor) return;
    // The page colour is set before DoIt, so the editor starts with it.
    editor->SetPropertyLongIntByName("PageColor", 12632256);
    AddTool(editor);
    editor->DoIt();
}

void TMainTool::CommandLineDialog(TElement* data) {
    OpenScriptConsole(data);
}

void TMainTool::ShowStatusText(TZarixMessage* message) {
    if (auto* text = As<TZarixTextMessage>(message)) SetText(text->GetMessageText());
}

void TMainTool::EditColorPalette() {
    // The holder frees the dialog when this method returns.
    TElementHolder<TTool> dialog(NewShellTool("TColorPaletteDialog"));
    if (dialog) dialog->DoIt();
}

void TMainTool::OptionsDialog() {
    TF_Options form;
    TOptions* options = GetOptions();
    form["ed_Work"].Text = options->WorkingDirectory;
    form["ed_EXE"].Text = ExecPath();
    form["ed_Service"].Text = options->GetServiceDirectory();
    form["ed_Data"].Text = options->DataDirectory;
    form["ed_Template"].Text = options->TemplateDirectory;
    // The executable folder is not read back. The data label is refreshed whether or not OK was
    // pressed.
    if (form.ShowModal() == mrOk) {
        options->WorkingDirectory = form["ed_Work"].Text;
        options->SetServiceDirectory(form["ed_Service"].Text);
        options->DataDirectory = form["ed_Data"].Text;
        options->TemplateDirectory = form["ed_Template"].Text;
    }
    SetLabel("l_Data", options->DataDirectory);
}

// ---- key map --------------------------------------------------------------------------

void TMainTool::ToggleGuide() {
    if (TTool* guide = FGuideTool.Get()) {
        // Closing posts tm_QuitTask to the guide rather than freeing it. The field is cleared at
        // once, so the guide counts as closed from here on.
        FGuideTool.Set(nullptr);
        PostMsg(tm_QuitTask, guide, nullptr, false);
    } else if (TTool* made = NewShellTool("TGuideFormTool")) {
        FGuideTool.Set(made);
        AddTool(made);
        made->DoIt();
    }
    // Posted after either branch, so the map space label follows the guide's state.
    PostMsg(msg::UpdateMapSpaceInfo, this, nullptr, false);
}

TEntity* TMainTool::GetSelectedMapSpaces() {
    TTool* guide = FGuideTool.Get();
    if (!guide) return nullptr;
    // Reads the guide's published "SelectedMapSpaces" property. The entity comes back to the
    // caller as it is.
    return As<TEntity>(GetObjectPropByName(guide, "SelectedMapSpaces"));
}

TElement* TMainTool::GetSelectedMapSpace() {
    TEntity* spaces = GetSelectedMapSpaces();
    if (!spaces) return nullptr;
    TElement* first = spaces->ElementsCount() > 0 ? spaces->Get(0) : nullptr;
    // The temporary entity goes; the map spaces stay with the key map.
    while (spaces->ElementsCount() > 0) spaces->RemoveElement(spaces->Get(spaces->ElementsCount() - 1));
    Free(spaces);
    return first;
}

// The label shows one of three things: no guide, nothing selected (also when reading fails), or
// the selected space's name.
void TMainTool::UpdateMapSpaceInfo() {
    if (!FGuideTool.Get()) {
        SetLabel("l_MSpace", Cz("Není otevřen průvodce !"));
        return;
    }
    std::string text = Cz("Nic vybráno !");
    try {
        if (TElement* space = GetSelectedMapSpace()) text = space->GetName();
    } catch (Exception&) {  // a selection that cannot be read shows as none
    }
    SetLabel("l_MSpace", text);
}

// ---- template library -----------------------------------------------------------------

void TMainTool::WriteTemplateSection() { TRealIniFile(GetIniFileName()).WriteSection("TemplateLibrary", Templates()); }

// The list is filled from the ini section's keys, not from Templates(), so the section must be
// written before any refill.
void TMainTool::FillTemplateForm(bool selectFirst) {
    TControl& list = (*FTemplateForm)["ListBox"];
    list.Items.clear();
    TStringList keys;
    TIniFile(GetIniFileName()).ReadSection("TemplateLibrary", keys);
    for (int i = 0; i < keys.Count(); ++i) list.Items.push_back(keys[i]);
    list.ItemIndex = selectFirst && !list.Items.empty() ? 0 : -1;
}

void TMainTool::ToggleTemplateLibrary() {
    if (FTemplateForm) {
        FreeTemplateForm();
    } else {
        // The new form reads its place from the ini file, then lists the templates with the first
        // one selected.
        FTemplateForm = new TF_Template(this, GetIniFileName());
        FillTemplateForm(true);
    }
    UpdateTemplateInfo();
}

std::string TMainTool::GetSelectedTemplate() {
    try {
        if (FTemplateForm) {
            TControl& list = (*FTemplateForm)["ListBox"];
            // The selected name is looked up in Templates(), giving the file path stored after
            // "=".
            if (list.ItemIndex >= 0 && list.ItemIndex < static_cast<int>(list.Items.size()))
                return Templates().Values(list.Items[static_cast<size_t>(list.ItemIndex)]);
        }
        // The ini file and the start script are named on the command line too.
        for (int i = 1; i <= ParamCount(); ++i) {
            std::string arg = ParamStr(i);
            std::string ext = AnsiUpperCase(ExtractFileExt(arg));
            if (ext == ".INI" || ext == ".YESK") continue;
            return FileExists(arg) ? arg : std::string();
        }
    } catch (Exception&) {
        // A failing lookup shows "no template" on the label and returns empty.
        SetLabel("l_Template", Cz("Není vybrána žádná šablona"));
    }
    return std::string();
}

void TMainTool::UpdateTemplateInfo() {
    if (!FTemplateForm) {
        SetLabel("l_Template", Cz("Není otevřena knihovna šablon !"));
        return;
    }
    std::string path = GetSelectedTemplate();
    SetLabel("l_Template", path);
    const std::pair<const char*, const char*> kFiles[] = {{"b_MSD", ".MSD"}, {"b_MSC", ".MSC"}, {"b_YESK", ".YESK"}};
    // Each file button is checked when a sibling with that extension exists. For /t/x.MSD the
    // checks are x.MSD, x.MSC and x.YESK.
    for (const auto& [button, ext] : kFiles)
        (*FTemplateForm)[button].Checked = !path.empty() && FileExists(ChangeFileExt(path, ext));
}

void TMainTool::AddTemplate() {
    if (!FTemplateForm) return;
    std::string file;
    if (!GetUserHost().SelectFile(Cz("Šablona map.listu|*.MSD"), GetOptions()->TemplateDirectory, file)) return;
    std::string base = ChangeFileExt(ExtractFileName(file), "");
    if (file.empty() || base.empty()) return;
    // The .MSD file is read as an ini file. Its TDESKTOP NAME names the template, and the file's
    // base name is used when NAME is missing or is "TDesktop". For example, /t/Town.MSD with
    // NAME=TDesktop gives "Town".
    std::string name = TIniFile(file).ReadString("TDESKTOP", "NAME", base);
    if (AnsiSameText(name, "TDesktop")) name = base;
    TStringList& templates = Templates();
    // Two entries of one name would share one key of the ini section.
    if (templates.IndexOfName(name) >= 0) {
        ShowMessage(Cz("Šablona tohoto jména už v knihovně je: ") + name);
        return;
    }
    TControl& list = (*FTemplateForm)["ListBox"];
    list.Items.push_back(name);
    list.ItemIndex = static_cast<int>(list.Items.size()) - 1;
    templates.Add(name + "=" + file);
    WriteTemplateSection();
    PostMsg(msg::UpdateTemplateInfo, this, nullptr, false);
}

void TMainTool::RemoveTemplate() {
    if (FTemplateForm) {
        TControl& list = (*FTemplateForm)["ListBox"];
        int i = list.ItemIndex;
        if (i >= 0 && i < static_cast<int>(list.Items.size())) {
            std::string name = list.Items[static_cast<size_t>(i)];
            list.Items.erase(list.Items.begin() + i);
            TStringList& templates = Templates();
            // The entry is found by its exact "name=file" text, and a missing one is skipped.
            int at = templates.IndexOf(name + "=" + templates.Values(name));
            if (at >= 0) templates.Delete(at);
            if (i > 0) list.ItemIndex = i - 1;
            else list.ItemIndex = list.Items.size() > 1 ? 0 : -1;
            WriteTemplateSection();
        }
    }
    // Posted even when nothing was removed, so the info follows the list.
    PostMsg(msg::UpdateTemplateInfo, this, nullptr, false);
}

void TMainTool::OpenTemplateFile(const std::string& ext) {
    std::string path = GetSelectedTemplate();
    if (path.empty()) return;
    // An empty extension opens the template itself. Otherwise the sibling file with that extension
    // is opened.
    UseNotePadFor(ext.empty() ? path : ChangeFileExt(path, ext));
}

// ---- map compositions -----------------------------------------------------------------

TTool* TMainTool::Filler() {
    if (TTool* filler = FFiller.Get()) return filler;
    // The default name makes the built-in filler directly. Any other name is made as a shell tool.
    TTool* filler = FillerClassName() == "TMapSheetFiller" ? TMapSheetFiller::New()
                                                           : NewShellTool(FillerClassName().c_str(), false);
    if (!filler) return nullptr;
    AddTool(filler);
    FFiller.Set(filler);
    return filler;
}

namespace {

// Shows the step of a progress at once.
void ProgressText(TTool* tool, const std::string& text) {
    tool->SetProgressText(text);
    // Processes pending messages, so the new text is shown before the next long step.
    Application().ProcessMessages();
}

void FeedFiller(TTool* filler, TElement* mapSpace, const std::string& templatePath, const std::string& data,
                bool graphics) {
    filler->SetInput(mapSpace);
    // The template path and the data directory go in as named string elements "TEMPLATE" and
    // "DATADIR".
    filler->SetInput(TStringElement::New("TEMPLATE", templatePath));
    filler->SetInput(TStringElement::New("DATADIR", data));
    filler->SetPropertyBooleanByName("FillGraphics", graphics);
}

}  // namespace

void TMainTool::CreateMapComposition() {
    std::string path = GetSelectedTemplate();
    StartProgress(Cz("Vytváření mapové kompozice"), 0, 0);
    // Ends the progress on every return below.
    auto endProgress = MakeScopeExit([this] { EndProgress(); });
    {
        ProgressText(this, path);
        std::string script = ChangeFileExt(path, ".YESK");
        // A ".YESK" script beside the template runs instead of the filler, and the method ends
        // there.
        if (!path.empty() && FileExists(script)) {
            ProgressText(this, Cz("Byl nalezen Yesk soubor, nyní přebírá řízení tvorby mapy..."));
            TCommandLine* runner = GetCommandLine();
            // Watches the runner, so FileName is cleared only if the runner survived its own run.
            THeld<TCommandLine> alive(runner);
            runner->FileName = script;
            runner->DoIt();
            if (alive.Get()) runner->FileName.clear();
            return;
        }
        TElement* space = GetSelectedMapSpace();
        // With no map space selected, the user is asked whether to go on.
        if (!space && MessageDlg(Cz("Není vybrán žádný mapový prostor. Pokračovat ?"), mtConfirmation,
                                 TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
            return;
        TTool* filler = Filler();
        if (!filler) {
            ShowMessage(Cz("Tvorba mapových listů není k dispozici"));
            return;
        }
        ProgressText(this, Cz("Automatická tvorba mapy ..."));
        FeedFiller(filler, space, path, GetOptions()->DataDirectory, true);
        ProgressText(this, Cz("Analýza vrstev ..."));
        ProgressText(this, Cz("Import vrstev ..."));
        filler->DoIt();
        ProgressText(this, Cz("Zobrazení ..."));
        // The filler's output is posted to this tool, which opens it as a composition.
        PostMsg(msg::OpenComposition, this, filler->Output, false);
    }
}

TElement* TMainTool::ReadTemplate(const std::string& path) {
    TTool* filler = Filler();
    if (!filler) {
        ShowMessage(Cz("Tvorba mapových listů není k dispozici"));
        return nullptr;
    }
    // The filler runs without graphics. TakeOutput hands its output to the caller, who owns the
    // returned element.
    filler->SetInput(TStringElement::New("TEMPLATE", path));
    filler->SetInput(TStringElement::New("DATADIR", GetOptions()->DataDirectory));
    filler->SetPropertyBooleanByName("FillGraphics", false);
    filler->DoIt();
    return filler->TakeOutput().Release();
}

void TMainTool::EditTemplate() {
    TTool* filler = Filler();
    if (!filler) {
        ShowMessage(Cz("Tvorba mapových listů není k dispozici"));
        return;
    }
    std::string path = GetSelectedTemplate();
    // The selected map space goes to the filler before ReadTemplate runs it.
    filler->SetInput(GetSelectedMapSpace());
    TElement* desktop = ReadTemplate(path);
    TTool* editor = NewShellTool("TMSEditorFormTool");
    if (!editor) return;
    AddTool(editor);
    editor->SetInput(desktop);
    // The editor gets the template read by the filler, and the path to save it under.
    editor->SetPropertyStringByName("FileName", path);
    editor->DoIt();
}

void TMainTool::RegisterTemplate(const std::string& name, const std::string& file) {
    TStringList& templates = Templates();
    // A name already in the library has its file replaced. Otherwise a new entry is added.
    const int at = templates.IndexOfName(name);
    if (at >= 0) templates.Put(at, name + "=" + file);
    else templates.Add(name + "=" + file);
    // Written before FillTemplateForm, which reads the ini section.
    WriteTemplateSection();
    if (FTemplateForm) {
        FillTemplateForm(false);
        TControl& list = (*FTemplateForm)["ListBox"];
        for (size_t i = 0; i < list.Items.size(); ++i)
            if (AnsiSameText(list.Items[i], name)) list.ItemIndex = static_cast<int>(i);
    }
    PostMsg(msg::UpdateTemplateInfo, this, nullptr, false);
}

void TMainTool::SetFillerClassName(const std::string& name) { FillerClassName() = name; }

void RegisterMainToolUnit() {
    RegisterZarixClass<TOptions>();
    RegisterZarixClass<TMainTool>();
}

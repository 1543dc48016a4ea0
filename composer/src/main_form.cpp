/*
 * Builds the program's windows. These are the main form with its buttons and menu, the folder
 * options dialog, the template library window and the plug-in manager. Most buttons and menu items
 * do no work of their own: each posts a message to the main tool, which acts on it. The template
 * window remembers its place in the "TemplateForm" section of the ini file, reading it on creation
 * and writing it on destruction. The plug-in dialog keeps its list as a "PLUGIN" string list in
 * World, of description=file entries, and saves it to Plugin.ZRX after each change.
 */
#include "composer/main_form.h"

#include "composer/main_tool.h"
#include "composition/modelfile.h"
#include "kernel/class_registry.h"
#include "kernel/file_routines.h"
#include "kernel/value_elements.h"
#include "kernel/world.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/inifiles.h"
#include "platform/packages.h"
#include "workbench/file_version.h"
#include "kernel/element_holder.h"

// ---- TMainForm ------------------------------------------------------------------------

TMainForm::TMainForm(TOldMainTool* tool) : TMainForm2(tool, "TMainForm") {
    Application().SetHintColor(65280);
    Add(TControlKind::Label, "l_MSpace").Hint = Cz("Vybraný mapový prostor v Průvodci");
    Add(TControlKind::Label, "l_Data").Hint = Cz("Datový adresář");
    Add(TControlKind::Label, "l_Template").Hint = Cz("Vybraná šablona v knihovně šablon");
    (*this)["Picture"].Hint = Cz("Kliknutím pravým tlačítkem myši zobrazíte nabídku, levým info o aplikaci");
    // Starts hidden with a range of 0..100.
    TControl& bar = Add(TControlKind::ProgressBar, "ProgressBar");
    bar.MinValue = 0;
    bar.MaxValue = 100;
    bar.Visible = false;
    struct Button {
        const char* name;
        const char* caption;
        int32_t message;
        const char* parent;
        TControlKind kind;
        const char* hint;
    };
    // Each entry gives a control's name, caption, the message it posts, its parent, its kind and
    // its hint. A message of 0 gets no click handler: mi_Settings only parents a submenu, and
    // mi_PlugIns gets its own handler below.
    static const Button kButtons[] = {
        {"bb_Folders", "&Složka", msg::OptionsDialog, "", TControlKind::Button, "Nastavení adresářů (složek)"},
        {"bb_Guide", "&Průvodce", msg::ToggleGuide, "", TControlKind::Button, "Otevření (zavření) okna Průvodce"},
        {"bb_Templates", "Ša&blony", msg::ToggleTemplateLibrary, "", TControlKind::Button,
         "Otevření (zavření) knihovny šablon"},
        {"bb_Quit", "Konec", tm_QuitTask, "", TControlKind::Button, "Ukončení Oskeltu"},
        {"mi_Settings", "Nas&tavení", 0, "PopupMenu", TControlKind::MenuItem, ""},
        {"mi_Folders", "&Adresáře (Složky)", msg::OptionsDialog, "mi_Settings", TControlKind::MenuItem, ""},
        {"mi_Palette", "&Barevná paleta", msg::EditColorPalette, "PopupMenu", TControlKind::MenuItem, ""},
        {"mi_PlugIns", "Rošiřující moduly (Plug-Ins)", 0, "PopupMenu", TControlKind::MenuItem, ""},
        {"mi_Import", "&Import", msg::ImportLayers, "PopupMenu", TControlKind::MenuItem, ""},
    };
    for (const Button& b : kButtons) {
        TControl& c = Add(b.kind, b.name, Cz(b.caption), b.parent);
        c.Hint = Cz(b.hint);
        if (b.kind == TControlKind::Button) c.Tag = 22;  // help context
        int32_t message = b.message;
        // The message is copied into the lambda, because the table entry is not in scope when the
        // click comes.
        if (message) c.OnClick = [this, message](TControl&) { PostToTool(message); };
    }
    (*this)["mi_PlugIns"].OnClick = [this](TControl&) { ShowPlugInDialog(); };
    // The handler refers to this form, so the destructor clears it before the form goes.
    Application().OnHint = [this] { (*this)["StatusBar"].Text = Application().Hint(); };
}

TMainForm::~TMainForm() { Application().OnHint = nullptr; }

void TMainForm::ShowPlugInDialog() {
    TPlugInDialog dialog;
    dialog.ShowModal();
}

// ---- TF_Options -----------------------------------------------------------------------

TF_Options::TF_Options() : TForm("TF_Options") {
    Caption = Cz("Možnosti");
    Add(TControlKind::GroupBox, "gb_Folders", Cz("Adresáře neboli složky:"));
    struct Field {
        const char* name;
        const char* caption;
        bool readOnly;
        const char* browse;
    };
    // The working and executable folders are shown read-only and have no browse button. Each other
    // edit gets a "b_..." button that fills it.
    static const Field kFields[] = {
        {"ed_Work", "Pracovní:", true, nullptr},       {"ed_Service", "Značky:", false, "b_Service"},
        {"ed_Data", "Datový:", false, "b_Data"},       {"ed_EXE", "Spouštěcí:", true, nullptr},
        {"ed_Template", "Šablony:", false, "b_Template"},
    };
    for (const Field& f : kFields) {
        TControl& edit = Add(TControlKind::Edit, f.name, Cz(f.caption), "gb_Folders");
        edit.ReadOnly = f.readOnly;
        if (f.browse) {
            // The edit's name is copied into the lambda, because f is gone by the time of the
            // click.
            std::string field = f.name;
            Add(TControlKind::Button, f.browse, ". . .", "gb_Folders").OnClick =
                [this, field](TControl&) { BrowseFolder(field); };
        }
    }
    Add(TControlKind::Button, "OK", "OK").ModalResult = mrOk;
    Add(TControlKind::Button, "Storno", "Storno").ModalResult = mrCancel;
}

void TF_Options::BrowseFolder(const std::string& field) { BrowseFolderInto((*this)[field]); }

// ---- TF_Template ----------------------------------------------------------------------

TF_Template::TF_Template(TOldMainTool* tool, std::string iniFile)
    : TForm("TF_Template"), FTool(tool), FIniFile(std::move(iniFile)) {
    Caption = Cz("Knihovna šablon mapových listů");
    // A change of selection only asks the tool to refresh the template label and the file buttons.
    Add(TControlKind::ListBox, "ListBox").OnChange = [this](TControl&) { PostToTool(msg::UpdateTemplateInfo); };
    // Returns the button so the caller can replace its click handler, as bbViewTemplate does.
    auto button = [this](const char* name, const char* caption, const char* hint, int32_t message) {
        TControl& b = Add(TControlKind::Button, name, caption);
        b.Hint = Cz(hint);
        b.OnClick = [this, message](TControl&) { PostToTool(message); };
        return &b;
    };
    button("bbNova", "+", "Přidání šablony", msg::AddTemplate);
    button("bbzrus", "-", "Odebrání šablony", msg::RemoveTemplate);
    // Passes 0 and then overrides the handler: the composition is requested only while a template
    // is selected.
    button("bbViewTemplate", "", "Zobrazení šablony", 0)->OnClick = [this](TControl&) {
        if ((*this)["ListBox"].ItemIndex >= 0) PostToTool(msg::CreateMapComposition);
    };
    button("b_EditMS", "", "Editace šablony grafickým editorem", msg::EditTemplate);
    button("b_NewMS", "", "Vytvoření nové šablony grafickým editorem", msg::NewMapSheetEditor);
    const std::pair<const char*, int32_t> kFiles[] = {
        {"b_MSD", msg::OpenTemplateMSD}, {"b_MSC", msg::OpenTemplateMSC}, {"b_YESK", msg::OpenTemplateYESK}};
    for (const auto& [name, message] : kFiles) {
        int32_t m = message;
        // name + 2 drops the "b_" prefix, so the captions read MSD, MSC and YESK. Each click opens
        // the file, then refreshes the info.
        Add(TControlKind::Button, name, name + 2).OnClick = [this, m](TControl&) {
            PostToTool(m);
            PostToTool(msg::UpdateTemplateInfo);
        };
    }
    // The first close request is refused. Instead it asks the tool to toggle the library, and the
    // tool deletes this form. CloseRequested lets any later request through.
    OnCloseQuery = [this](TForm&) {
        if (CloseRequested) return true;
        CloseRequested = true;
        PostToTool(msg::ToggleTemplateLibrary);
        return false;
    };
    try {
        TIniFile ini(FIniFile);
        Left = ini.ReadInteger("TemplateForm", "Left", 0);
        Top = ini.ReadInteger("TemplateForm", "Top", 0);
        // Without a stored size the window takes the size of its controls.
        if (ini.ValueExists("TemplateForm", "Width") || ini.ValueExists("TemplateForm", "Height")) {
            Height = ini.ReadInteger("TemplateForm", "Height", 200);
            Width = ini.ReadInteger("TemplateForm", "Width", 200);
        }
    } catch (Exception&) {
        // An unreadable ini file leaves the window where its controls put it.
    }
    Show();
}

// Writes all four values, so the next window opened reads a stored size.
TF_Template::~TF_Template() {
    try {
        TIniFile ini(FIniFile);
        ini.WriteInteger("TemplateForm", "Left", Left);
        ini.WriteInteger("TemplateForm", "Top", Top);
        ini.WriteInteger("TemplateForm", "Height", Height);
        ini.WriteInteger("TemplateForm", "Width", Width);
    } catch (Exception&) {
        // The window's place is a convenience: an unwritable ini file keeps the old one.
    }
}

void TF_Template::PostToTool(int32_t message) {
    // When FTool yields no tool, the message is dropped.
    if (TOldMainTool* tool = FTool.Get()) TZarixMessage::CreateMessage(message, nullptr, tool, nullptr, false)->Post();
}

// ---- TPlugInDialog --------------------------------------------------------------------

TPlugInDialog::TPlugInDialog() : TForm("TPlugInDialog") {
    Caption = "Plug-Ins";
    // The list shows the descriptions. The status bar shows the stored value at the same index,
    // which AddPlugIn sets to the file name.
    Add(TControlKind::ListBox, "List").OnChange = [this](TControl& list) {
        TStringListElement* plugins = PluginList();
        if (list.ItemIndex >= 0 && list.ItemIndex < plugins->ElementsCount())
            (*this)["StatusBar"].Text = plugins->GetString(list.ItemIndex);
    };
    Add(TControlKind::Button, "b_Add", Cz("Přidat")).OnClick = [this](TControl&) {
        std::string file;
        if (GetUserHost().SelectFile("ZARIX Plug-In (*.so)|*.so", ExecPath(), file)) AddPlugIn(file);
    };
    Add(TControlKind::Button, "b_Remove", "Odebrat").OnClick = [this](TControl&) { RemoveSelected(); };
    Add(TControlKind::Button, "b_Close", Cz("Zavřít")).ModalResult = mrOk;
    Add(TControlKind::StatusBar, "StatusBar");
    Refill();
}

// Made and added to World on first use, so callers always get a list.
TStringListElement* TPlugInDialog::PluginList() {
    if (auto* list = As<TStringListElement>(World->FindElementName("PLUGIN"))) return list;
    TStringListElement* list = TStringListElement::New();
    list->SetName("PLUGIN");
    World->AddElement(list);
    return list;
}

void TPlugInDialog::SaveList() {
    TElementHolder<TSave> saver(TSave::New(ExecPath() + "Plugin.ZRX"));
    saver->SetInput(PluginList());
    saver->DoIt();
}

void TPlugInDialog::Refill() {
    TControl& list = (*this)["List"];
    list.Items.clear();
    TStringListElement* plugins = PluginList();
    for (int32_t i = 0; i < plugins->ElementsCount(); ++i) list.Items.push_back(plugins->GetNameAtIndex(i));
    // Refilling clears the selection, so Remove does nothing until a new item is picked.
    list.ItemIndex = -1;
}

void TPlugInDialog::AddPlugIn(const std::string& entry) {
    // The entry is resolved to a file name before any check. Both error messages show which entry
    // or file failed, and neither changes the list.
    std::string fileName = TOldMainTool::PlugInPath(entry);
    if (!FileExists(fileName)) {
        ShowErrorMessage(entry + Cz(" .. ňák ho nemůžu najít nebo co"));
        return;
    }
    if (std::string why = TOldMainTool::PlugInRefusal(fileName); !why.empty()) {
        ShowErrorMessage("Plug-In file: " + fileName + " not loaded: " + why);
        return;
    }
    TFileVersion version;
    version.SetFileName(fileName);
    // Stored as description=file name, so the list shows the file's FileDescription.
    PluginList()->AddNameString(version.InfoString("FileDescription"), fileName);
    Refill();
    SaveList();
    // The package is loaded now, after the list is already saved.
    LoadPackage(fileName);
}

void TPlugInDialog::RemoveSelected() {
    TControl& list = (*this)["List"];
    TStringListElement* plugins = PluginList();
    if (list.ItemIndex < 0 || list.ItemIndex >= plugins->ElementsCount()) return;
    // Only the list entry goes. The package already loaded stays until restart, as the message
    // says.
    plugins->FreeElement(plugins->Get(list.ItemIndex));
    ShowMessage(Cz("Odebrání modulu se projeví až po restartu programu"));
    Refill();
    SaveList();
}

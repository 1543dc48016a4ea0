/*
 * Implements the key map window: TGuideForm holds the series switches, buttons, menus and status
 * labels, and TGuideFormTool owns the guide, a backup guide and the sub-tools. Buttons and menu
 * items post guide_msg messages to the tool, which dispatches them in HandleMessage. The state of
 * each switch lives in the tool's TGuideInterpret and is mirrored into the buttons and into the
 * selector's copies. A session opened by StartSheetSelection or NewGuide ends in Apply, which
 * writes the selection file and saves the guide, or in Cancel, which restores the backup. Both
 * send Finished to the main tool. Window place, view and switches persist in the main tool's ini
 * file.
 */
#include "workbench/key_map_window.h"

#include <cmath>

#include "composition/key_map.h"
#include "composition/key_map_interprets.h"
#include "composition/map_spaces.h"
#include "composition/modelfile.h"
#include "device/device.h"
#include "kernel/class_registry.h"
#include "kernel/real_ini_file.h"
#include "kernel/world.h"
#include "pelvar/pelvar.h"
#include "platform/common_dialogs.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "quintel/quintel.h"
#include "workbench/main_tool_base.h"

namespace {

const char* const kFilter = "soubor ZARIXu (*.ZRX)|*.ZRX";

// The ini keys of the stored switches, beside their buttons (b_ZM is not stored).
struct TSwitch {
    const char* button;
    const char* key;
    bool TGuideInterpret::*field;
    bool def;
};
const TSwitch kSwitches[] = {
    {"b_50", "50", &TGuideInterpret::Show_50, false},       {"b_25", "25", &TGuideInterpret::Show_25, false},
    {"b_10", "10", &TGuideInterpret::Show_10, false},       {"b_5", "5", &TGuideInterpret::Show_5, true},
    {"b_2", "2", &TGuideInterpret::Show_2, true},           {"b_U", "U", &TGuideInterpret::Show_U, true},
    {"b_ZM", nullptr, &TGuideInterpret::Show_ZM, false},    {"b_Texty", "Texty", &TGuideInterpret::Show_Text, true},
    {"b_Fill", "Fill", &TGuideInterpret::Fill_Page, true},
};

// Returns null for buttons outside the table, such as b_NewUserSpace, so Toggle leaves them alone.
const TSwitch* SwitchOf(const std::string& button) {
    for (const TSwitch& s : kSwitches)
        if (button == s.button) return &s;
    return nullptr;
}

TOldMainTool* MainTool() { return World ? As<TOldMainTool>(World->GetMainTool()) : nullptr; }

std::string IniOfMainTool() {
    TOldMainTool* main = MainTool();
    // Without a main tool, the module's own ini file is used.
    return main ? main->GetIniFileName() : GetModulIniFile();
}

// Right-aligns a number. For example, 3.14159 with 2 decimals and width 12 gives "3.14" after 8
// spaces.
std::string Padded(double v, int decimals, size_t width) {
    std::string text = FloatToStrF(v, decimals);
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

// Detaches the gathered sheets (they stay with the key map) and frees the list.
void FreeList(TElement* list) {
    auto* e = As<TEntity>(list);
    if (!e) {
        Free(list);
        return;
    }
    while (e->ElementsCount() > 0) e->RemoveElement(e->Get(e->ElementsCount() - 1));
    Free(e);
}

}  // namespace

// ---- files -----------------------------------------------------------------------------------

namespace {

// The loader's output; nil and the reason when it raised. The loader is freed.
TElement* RunLoader(TTool* loader, std::string& error) {
    try {
        // The loader's output is released to the caller. Both exception kinds leave their text in
        // error and return null.
        return RunAndTake(loader, nullptr).Release();
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return nullptr;
}

}  // namespace

// The caller owns the returned guide. A root that is not a guide is freed, and when the loader
// raised nothing the error is just the path.
TGuide* ReadKeyMapFile(const std::string& path, std::string& error) {
    error.clear();
    TElement* root = RunLoader(TLoad::New(path), error);
    auto* guide = As<TGuide>(root);
    if (!guide) {
        if (root && IsLive(root)) Free(root);
        if (error.empty()) error = path;
        return nullptr;
    }
    // A file that names parts it does not place is damaged: saved again, it would lose them.
    if (auto unplaced = UnplacedParts(guide); !unplaced.empty()) {
        for (auto [part, serial] : unplaced)
            if (IsLive(part, serial)) Free(part);
        Free(guide);
        error = Cz("Soubor průvodce ") + path + Cz(" je patrně poškozen");
        return nullptr;
    }
    // A TSelectedElement saved with the file is freed, so the loaded guide carries no stored
    // selection marker.
    if (TElement* marker = guide->FindElementClass(TSelectedElement::StaticClass())) guide->FreeElement(marker);
    guide->EnsureStructure();
    return guide;
}

TEntity* ReadSheetSelection(const std::string& path, std::string& error) {
    error.clear();
    if (!FileExists(path)) {
        error = Cz("Soubor ") + path + Cz(" neexistuje!");
        return nullptr;
    }
    TLoader* loader = TLoader::New();
    loader->SetName(path);
    TElement* root = RunLoader(loader, error);
    auto* list = As<TEntity>(root);
    // A selection is a plain list of map spaces, nothing else.
    bool fine = list && !list->Is<TMapSpace>() && list->ElementsCount() > 0;
    for (int32_t i = 0; fine && i < list->ElementsCount(); ++i) fine = As<TMapSpace>(list->Get(i)) != nullptr;
    if (!fine) {
        if (root && IsLive(root)) Free(root);
        error = Cz("Soubor výběru listů ") + path + Cz(" je patrně poškozen, nebo není výběrem z průvodce");
        return nullptr;
    }
    return list;
}

// IDs are reset before saving. Exceptions reach the caller, which Apply catches.
void WriteSheetSelection(TEntity* selection, const std::string& path) {
    selection->ResetID();
    RunAndFree(TSaver::New(path), selection);
}

// ---- TGuideForm ------------------------------------------------------------------------------

const char* const TGuideForm::SeriesButtons[9] = {"b_50", "b_25", "b_10", "b_5", "b_2",
                                                  "b_U",  "b_ZM", "b_Texty", "b_Fill"};

// The form keeps its tool together with the tool's serial, and every handler goes through Tool(),
// so clicks after the tool is freed do nothing.
TGuideForm::TGuideForm(TGuideFormTool* tool)
    : TStandardImageForm(tool), FTool(tool), FToolSerial(tool ? tool->Serial() : 0) {
    Caption = Cz("Zobrazovač");
    // With withTool, the tool itself travels as the message data. HandleMessage reads any non-null
    // data for ShowSheetSelector as detail mode.
    auto post = [this](int32_t msg, bool withTool = false) {
        return [this, msg, withTool](TControl&) {
            if (TGuideFormTool* t = Tool()) t->PostMsg(msg, t, withTool ? t : nullptr, false);
        };
    };
    Add(TControlKind::Panel, "GuideBar");
    for (const char* name : SeriesButtons) {
        std::string n = name;
        Add(TControlKind::Button, n, {}, "GuideBar").OnClick = [this, n](TControl&) { Toggle(n.c_str()); };
    }
    // The right mouse button on the base-map switch sets its scale, colour and width.
    (*this)["b_ZM"].OnMouse = [this](TControl&, TControl::TMouseAction action, int button, uint32_t, int, int) {
        if (action == TControl::TMouseAction::Up && button == 1) ZMDialog();
    };
    Add(TControlKind::Button, "b_Viewer", {}, "GuideBar").OnClick = post(guide_msg::ShowViewer);
    Add(TControlKind::Button, "b_GuideSelector", {}, "GuideBar").OnClick = post(guide_msg::ShowSheetSelector);
    Add(TControlKind::Button, "b_MakeDetail", {}, "GuideBar").OnClick = post(guide_msg::ShowSheetSelector, true);
    // Both user-space buttons go through Toggle, which first switches on b_U.
    Add(TControlKind::Button, "b_NewUserSpace", {}, "GuideBar").OnClick = [this](TControl& c) {
        Toggle(c.Name.c_str());
    };
    Add(TControlKind::Button, "b_EditUserSpace", {}, "GuideBar").OnClick = [this](TControl& c) {
        Toggle(c.Name.c_str());
    };
    // b_Size keeps its own check and asks the tool to show or hide the edit form to match.
    Add(TControlKind::Button, "b_Size", {}, "GuideBar").OnClick = [this](TControl& c) {
        c.Checked = !c.Checked;
        if (TGuideFormTool* t = Tool())
            t->PostMsg(c.Checked ? guide_msg::ShowUMSForm : guide_msg::HideUMSForm, t, nullptr, false);
    };
    Add(TControlKind::Button, "BitBtn2", {}, "GuideBar").OnClick = post(guide_msg::ImportVectors);
    Add(TControlKind::Panel, "Panel1");
    Add(TControlKind::Button, "b_Apply", Cz("Použít"), "Panel1").OnClick = post(guide_msg::Apply);
    Add(TControlKind::Button, "b_Cancel", Cz("Storno"), "Panel1").OnClick = post(guide_msg::Cancel);
    // MouseMove fills these labels with the names of the sheets under the pointer.
    for (const char* name : {"l_50", "l_10", "l_5", "l_25"}) Add(TControlKind::Label, name, {}, "StatusPanel");

    Add(TControlKind::MenuItem, "Import1", Cz("Import &vektorové kresby"), "Soubor1").OnClick =
        post(guide_msg::ImportVectors);
    Add(TControlKind::MenuItem, "Vytvoreni1", Cz("&Vytvoření "), "Soubor1").OnClick =
        post(guide_msg::NewGuideManual);
    Add(TControlKind::MenuItem, "pVyrezVyber", Cz("Výřez dle výběru"), "PopupMenu1").OnClick =
        post(guide_msg::ZoomToSelection);
    Add(TControlKind::MenuItem, "pVyrezVektory", Cz("Výřez dle vektorové kresby"), "PopupMenu1").OnClick =
        post(guide_msg::ZoomToVectors);
    Add(TControlKind::MenuItem, "pOdstranit", Cz("Odstranit vybrané"), "PopupMenu1").OnClick =
        post(guide_msg::RemoveSelected);
    Add(TControlKind::MenuItem, "pInverze", Cz("Inverze výběru"), "PopupMenu1").OnClick =
        post(guide_msg::InvertSelection);
    // "&Tisk" prints nothing here.
    (*this)["Tiskni1"].OnClick = nullptr;

    // The first close request only asks the main tool to switch the key map off.
    OnCloseQuery = [this](TForm&) {
        // CreateForm clears CloseFlag, so the first request only sets it and the second one closes
        // the window.
        if (CloseFlag) return true;
        CloseFlag = true;
        if (World && World->GetMainTool())
            World->GetMainTool()->PostMsg(guide_msg::ToggleGuide, World->GetMainTool(), nullptr, false);
        return false;
    };
}

// Saves the window's place and each switch that has an ini key. b_ZM is not saved.
TGuideForm::~TGuideForm() {
    try {
        TRealIniFile ini(IniOfMainTool());
        ini.WriteInteger("GuideForm", "Left", Left);
        ini.WriteInteger("GuideForm", "Top", Top);
        ini.WriteInteger("GuideForm", "Height", Height);
        ini.WriteInteger("GuideForm", "Width", Width);
        for (const TSwitch& s : kSwitches)
            if (s.key) ini.WriteBool("GuideForm", s.key, (*this)[s.button].Checked);
    } catch (const Exception&) {
        // The window's place is a convenience: an unwritable ini file keeps the old one.
    }
}

// Returns null once the tool is freed or its serial no longer matches.
TGuideFormTool* TGuideForm::Tool() const { return FTool && IsLive(FTool, FToolSerial) ? FTool : nullptr; }

void TGuideForm::Toggle(const char* button) {
    TGuideFormTool* tool = Tool();
    TGuideInterpret* i = tool ? tool->GuideInterpret() : nullptr;
    std::string name = button;
    TControl& b = (*this)[name];
    if (name == "b_NewUserSpace" || name == "b_EditUserSpace") {
        // Calling Toggle recursively on b_U turns on the user spaces, so the new or edited space
        // is visible.
        if (!(*this)["b_U"].Checked) Toggle("b_U");
        if (tool)
            tool->PostMsg(name == "b_NewUserSpace" ? guide_msg::NewUserSpace : guide_msg::EditUserSpace, tool,
                          nullptr, false);
        return;
    }
    const TSwitch* s = SwitchOf(name);
    if (!s || !i) return;
    // The interpret field is the state that counts. The button only mirrors it, and a view refresh
    // follows.
    i->*(s->field) = !(i->*(s->field));
    b.Checked = i->*(s->field);
    tool->PostMsg(tm_ReView, tool, nullptr, false);
    // Texts and page fill affect drawing only, so the selector and the main tool are not told.
    if (name == "b_Texty" || name == "b_Fill") return;
    if (TGuideSelector* sel = tool->Selector()) {
        // Any of these four buttons copies all four switches, so the selector matches the
        // interpret as a whole.
        if (name == "b_10" || name == "b_5" || name == "b_2" || name == "b_U") {
            sel->Show_U = i->Show_U;
            sel->Show_10 = i->Show_10;
            sel->Show_5 = i->Show_5;
            sel->Show_2 = i->Show_2;
        } else if (name == "b_25" || name == "b_50") {
            // b_50 refreshes its copy too: without it a click with only 1:50000 shown
            // would mark nothing.
            sel->Show_50 = i->Show_50;
            sel->Show_25 = i->Show_25;
        } else if (name == "b_ZM") {
            sel->Show_ZM = i->Show_ZM;
        }
    }
    if (World && World->GetMainTool())
        World->GetMainTool()->PostMsg(guide_msg::SeriesChanged, World->GetMainTool(), nullptr, false);
}

// Preselects the item that equals the current ZM scale, otherwise index 4. For example, 50000
// selects index 2. After OK, the index is clamped to 0..4 and a width that does not parse becomes
// 0.
void TGuideForm::ZMDialog() {
    TGuideFormTool* tool = Tool();
    TGuide* guide = tool ? tool->GetGuide() : nullptr;
    if (!guide) return;
    TZMSpace* space = guide->GetZMSpace();
    TMapsZM* zm = space->GetZM();
    TZMDialog dialog;
    std::string level = IntToStr(zm->GetScale());
    TControl& scales = dialog["rg_Scale"];
    scales.ItemIndex = 4;
    for (size_t k = 0; k < scales.Items.size(); ++k)
        if (scales.Items[k] == level) scales.ItemIndex = static_cast<int>(k);
    dialog["p_Color"].Tag = static_cast<int>(zm->GetColor());
    dialog["e_Width"].Text = FloatToStrF(zm->GetPenWidth(), 2);
    if (dialog.ShowModal() != mrOk) return;
    int index = std::clamp(scales.ItemIndex, 0, 4);
    zm->SetScale(StrToInt(scales.Items[static_cast<size_t>(index)]));
    zm->SetColor(static_cast<TColor>(dialog["p_Color"].Tag));
    double width = 0;
    zm->SetPenWidth(TextToFloat(dialog["e_Width"].Text, width) && std::isfinite(width) ? width : 0);
    tool->PostMsg(tm_ReView, tool, nullptr, false);
}

// ---- TGuideFormTool --------------------------------------------------------------------------

void TGuideFormTool::Publish(PropertyTable& t) {
    using C = TGuideFormTool;
    // Both properties are read at run time and never stored.
    t.Obj<C, TEntity>("SelectedMapSpaces", &C::GetSelectedMapSpaces, nullptr).Stored(false);
    t.Obj<C, TGuide>("Guide", &C::GetGuide, &C::SetGuide).Stored(false);
}

std::string TGuideFormTool::IniFileName() { return IniOfMainTool(); }

// Uses the main tool's ini directory, otherwise the current directory.
std::string TGuideFormTool::GuideFileName() {
    TOldMainTool* main = MainTool();
    std::string folder = main ? main->GetIniDirectory() : GetCurrentDir();
    return IncludeTrailingPathDelimiter(folder) + "Guide.ZRX";
}

// The selection file always goes to the current directory, unlike the guide file.
std::string TGuideFormTool::SelectionFileName() { return IncludeTrailingPathDelimiter(GetCurrentDir()) + "Select.ZRX"; }

void TGuideFormTool::CreateForm() {
    FForm = new TGuideForm(this);
    FForm->CloseFlag = false;
}

void TGuideFormTool::CreateInterpret() {
    // These defaults hold only until Create reads the stored switches.
    TGuideInterpret* i = TGuideInterpret::New();
    i->Show_5 = i->Show_Text = i->Fill_Page = true;
    SetInterpret(i);
}

// Selector and ShowTool find the sub-tools by type and name, not by position.
void TGuideFormTool::CreateDefaultTools() {
    SetNextTool(TGuideSelector::New());
    SetNextTool(TNewUserMapSpace::New());
    SetNextTool(TUserMapSpaceEditor::New());
    SetNextTool(TViewer::New());
}

TGuideForm* TGuideFormTool::GuideForm() const { return static_cast<TGuideForm*>(FForm); }

TGuideInterpret* TGuideFormTool::GuideInterpret() { return As<TGuideInterpret>(GetInterpret()); }

TGuideSelector* TGuideFormTool::Selector() {
    for (int32_t k = 0; k < ToolsCount(); ++k)
        if (auto* s = As<TGuideSelector>(GetTool(k))) return s;
    return nullptr;
}

// A damaged guide file sets FKeepFile, so Destroy does not save over it, and a new guide is
// requested. A missing file also requests a new guide. The view is restored only when all three
// stored values are finite.
void TGuideFormTool::Create() {
    inherited::Create();
    SetPageColor(0xC0C0C0);
    ShowApplyPanel(false);
    std::string file = GuideFileName();
    if (FileExists(file)) {
        std::string error;
        if (TGuide* guide = ReadKeyMapFile(file, error)) {
            SetGuide(guide);
        } else {
            ShowErrorMessage(Cz("Soubor průvodce byl patrně poškozen, bude vytvořen nový .. "));
            FKeepFile = true;
            PostMsg(guide_msg::NewGuideManual, this, nullptr, false);
        }
    } else {
        PostMsg(guide_msg::NewGuideManual, this, nullptr, false);
    }
    TRealIniFile ini(IniFileName());
    if (TPageProjection* p = GetProjection()) {
        double x = ini.ReadDouble("Guide", "X", p->GetCenterX());
        // The key "y" is lowercase and matches what SaveView writes.
        double y = ini.ReadDouble("Guide", "y", p->GetCenterY());
        double s = ini.ReadDouble("Guide", "Scale", p->GetScale());
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(s))
            p->ChangeProjection(T2DPoint{x, y}, GetDevice()->GetPage(), s);
    }
    if (TGuideInterpret* i = GuideInterpret())
        for (const TSwitch& s : kSwitches)
            if (s.key) i->*(s.field) = ini.ReadBool("GuideForm", s.key, s.def);
    // The selector copies and the buttons are synced after the switches are read, so all three
    // agree from the start.
    SelectorFromInterpret();
    ButtonsFromInterpret();
    FNormal = true;
    ShowApplyPanel(false);
    if (FForm) {
        FForm->Left = ini.ReadInteger("GuideForm", "Left", 0);
        FForm->Top = ini.ReadInteger("GuideForm", "Top", 0);
        // Without a stored size the window shows its map at the default size.
        if (ini.ValueExists("GuideForm", "Width") || ini.ValueExists("GuideForm", "Height"))
            FForm->Resize(std::max(1, ini.ReadInteger("GuideForm", "Width", 200)),
                          std::max(1, ini.ReadInteger("GuideForm", "Height", 200)));
    }
}

void TGuideFormTool::Destroy() {
    delete FUMSForm;
    FUMSForm = nullptr;
    // FKeepFile stays set until Apply, so a damaged file remains on disk unless a session is
    // applied.
    if (!FKeepFile) SaveGuide();
    inherited::Destroy();
}

void TGuideFormTool::SaveGuide() {
    TGuide* guide = GetGuide();
    if (!guide) return;
    try {
        guide->ResetIDs();
        RunAndFree(TSave::New(GuideFileName()), guide);
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    }
}

// The values are rounded to 3 decimals before comparing. A centre that moved by 0.0004 therefore
// gives the same text and writes nothing.
void TGuideFormTool::SaveView() {
    TPageProjection* p = GetProjection();
    if (!p) return;
    std::string x = Format("%.3f", p->GetCenterX()), y = Format("%.3f", p->GetCenterY()),
                s = Format("%.3f", p->GetScale());
    // The ini file is written (and synced) only when the view moved since.
    if (x + " " + y + " " + s == FViewWritten) return;
    FViewWritten = x + " " + y + " " + s;
    TRealIniFile ini(IniFileName());
    ini.WriteString("Guide", "X", x);
    ini.WriteString("Guide", "y", y);
    ini.WriteString("Guide", "Scale", s);
}

// Every switch row, including b_ZM, sets its button from the interpret.
void TGuideFormTool::ButtonsFromInterpret() {
    TGuideInterpret* i = GuideInterpret();
    if (!FForm || !i) return;
    for (const TSwitch& s : kSwitches) (*FForm)[s.button].Checked = i->*(s.field);
}

void TGuideFormTool::SelectorFromInterpret() {
    TGuideInterpret* i = GuideInterpret();
    TGuideSelector* sel = Selector();
    if (!i || !sel) return;
    sel->Show_50 = i->Show_50;
    sel->Show_25 = i->Show_25;
    sel->Show_10 = i->Show_10;
    sel->Show_5 = i->Show_5;
    sel->Show_2 = i->Show_2;
    sel->Show_U = i->Show_U;
}

void TGuideFormTool::ShowApplyPanel(bool visible) {
    if (FForm) (*FForm)["Panel1"].Visible = visible;
}

void TGuideFormTool::PostToMain(int32_t msg, TElement* data) {
    if (World && World->GetMainTool()) World->GetMainTool()->PostMsg(msg, World->GetMainTool(), data, false);
}

// The edit form is created on first use and kept until Destroy or quit.
TF_UMSedForm* TGuideFormTool::GetUMSEditForm() {
    if (!FUMSForm) FUMSForm = new TF_UMSedForm(this);
    return FUMSForm;
}

TGuide* TGuideFormTool::GetGuide() {
    // The pointer is forgotten once the guide is freed or is no longer a child of this tool.
    if (FGuide && (!IsLive(FGuide, FGuideSerial) || IndexOf(FGuide) < 0)) FGuide = nullptr;
    return FGuide;
}

TGuide* TGuideFormTool::GetBackupGuide() {
    if (FBackup && (!IsLive(FBackup, FBackupSerial) || IndexOf(FBackup) < 0)) FBackup = nullptr;
    return FBackup;
}

// Frees the previous backup unless it is the current guide or the one being stored. Storing null
// therefore frees the old backup.
void TGuideFormTool::SetBackupGuide(TGuide* guide) {
    TGuide* kept = GetBackupGuide();
    if (kept && kept != GetGuide() && kept != guide) FreeElement(kept);
    FBackup = guide;
    FBackupSerial = guide ? guide->Serial() : 0;
}

// The outgoing guide becomes the backup. The new guide is added as a child, the view is fitted to
// its rectangle when that is not empty, and it becomes the input of this tool and of every
// sub-tool.
void TGuideFormTool::SetGuide(TGuide* guide) {
    TGuide* current = GetGuide();
    if (guide == current) return;
    if (current) SetBackupGuide(current);
    FGuide = guide;
    FGuideSerial = guide ? guide->Serial() : 0;
    if (guide) {
        if (IndexOf(guide) < 0) AddElement(guide);
        TDevice* d = GetDevice();
        if (d && d->GetProjection() && !guide->Rect().IsEmpty()) {
            try {
                d->GetProjection()->ChangeProjectionByRectangle(guide->Rect(), d->GetPage());
            } catch (const Exception&) {
                // A guide the projection cannot show keeps the view as it is.
            }
        }
    }
    TInteractiveTool::SetInput(guide);
    for (int32_t k = 0; k < ToolsCount(); ++k)
        if (TInteractiveTool* t = GetTool(k)) t->SetInput(guide);
}

void TGuideFormTool::SetInput(TElement* element) {
    // Elements that are not guides are ignored.
    if (auto* guide = As<TGuide>(element)) SetGuide(guide);
}

// The flags follow the form's buttons. ZM counts only when asked and b_ZM is down. Without a form,
// the flags stay as New left them.
TSelectGuide* TGuideFormTool::NewSelectGuide(bool withZM) {
    TSelectGuide* s = TSelectGuide::New();
    if (FForm) {
        auto down = [this](const char* b) { return (*FForm)[b].Checked; };
        s->Sel_ZM = withZM && down("b_ZM");
        s->Sel_U = down("b_U");
        s->Sel_10 = down("b_10");
        s->Sel_5 = down("b_5");
        s->Sel_2 = down("b_2");
        s->Sel_25 = down("b_25");
        s->Sel_50 = down("b_50");
    }
    return s;
}

// IDs are reset before the walk. The caller owns the returned list.
TEntity* TGuideFormTool::GetSelectedMapSpaces() {
    TGuide* guide = GetGuide();
    if (!guide) return nullptr;
    guide->ResetIDs();
    return RunAndTake<TEntity>(NewSelectGuide(true), guide).Release();
}

// ---- handlers --------------------------------------------------------------------------------

void TGuideFormTool::StartSheetSelection() {
    // The backup is the current guide itself. Cancel then finds it equal to the guide and only
    // clears it.
    SetBackupGuide(GetGuide());
    FNormal = true;
    ShowApplyPanel(true);
    if (GetFormVisible()) PostMsg(tm_ResizeView, this, nullptr, false);
}

void TGuideFormTool::NewGuide(bool automatic) {
    // While the apply panel is visible a session is already open, and the request is ignored.
    if (FForm && (*FForm)["Panel1"].Visible) return;
    FNormal = false;
    FAuto = automatic;
    ShowApplyPanel(true);
    if (!automatic) {
        // A manual new guide turns on the 1:50000 series in the interpret, the button and the
        // selector together.
        if (TGuideInterpret* i = GuideInterpret()) i->Show_50 = true;
        if (FForm) (*FForm)["b_50"].Checked = true;
        if (TGuideSelector* sel = Selector()) sel->Show_50 = true;
    }
    TGuide* guide = TGuide::New();
    try {
        // A reload error is shown and the guide is still used after EnsureStructure.
        guide->Reload();
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    }
    guide->EnsureStructure();
    SetGuide(guide);
    PostMsg(tm_ReView, this, nullptr, false);
}

void TGuideFormTool::Apply() {
    // Dropping the backup frees the guide it held, unless that guide is the current one.
    SetBackupGuide(nullptr);
    TGuide* guide = GetGuide();
    if (FNormal && guide) {
        // The sheets marked in the series the buttons show, as the main tool sees them.
        guide->ResetIDs();
        auto s = Hold(NewSelectGuide(true));
        // The scope exit detaches and frees the output list on every path, including after an
        // exception.
        auto freeList = MakeScopeExit([&s] { FreeList(s->Output); });
        try {
            s->SetInput(guide);
            s->DoIt();
            if (auto* list = As<TEntity>(s->Output)) {
                try {
                    WriteSheetSelection(list, SelectionFileName());
                } catch (const Exception& e) {
                    ShowErrorMessage(e.Message());
                }
            }
        } catch (const Exception& e) {
            ShowErrorMessage(e.Message());
        }
        // The main tool is told the selection is stored even when writing it failed.
        PostToMain(guide_msg::SelectionStored);
    }
    FAuto = false;
    FNormal = true;
    ShowApplyPanel(false);
    PostMsg(tm_ResizeView, this, nullptr, false);
    FKeepFile = false;
    // Clearing FKeepFile lets this save, and later the one in Destroy, replace a damaged guide
    // file.
    SaveGuide();
    PostToMain(guide_msg::Finished);
}

void TGuideFormTool::Cancel() {
    TGuide* kept = GetBackupGuide();
    // FBackup is cleared first, so SetGuide stores the discarded guide as the backup without
    // freeing the kept one. The following SetBackupGuide(nullptr) then frees the discarded guide.
    FBackup = nullptr;
    if (kept && kept != GetGuide()) {
        SetGuide(kept);
        SetBackupGuide(nullptr);
    }
    FNormal = true;
    ShowApplyPanel(false);
    FAuto = false;
    PostMsg(tm_ResizeView, this, nullptr, false);
    PostToMain(guide_msg::Cancelled);
    PostToMain(guide_msg::Finished);
}

void TGuideFormTool::ImportVectors() {
    TGuide* guide = GetGuide();
    if (!guide) return;
    std::string data = MainTool() ? MainTool()->GetOptionString("DataDirectory") : std::string();
    try {
        TLayerImportDialog* dialog = TLayerImportDialog::New();
        dialog->SetDataDirectory(data);
        // Each stage runs only when the previous one gave output. The intermediate results are
        // released as soon as they have been used.
        auto lines = RunAndTake(dialog, nullptr);
        TElementHolder<TElement> script;
        if (lines) {
            TModelScriptCreator* creator = TModelScriptCreator::New();
            creator->SetDataDirectory(data);
            script = RunAndTake(creator, lines.Get());
            lines.Reset();
        }
        TElementHolder<TElement> model;
        if (script) {
            model = RunAndTake(TModelByScriptCreator::New(), script.Get());
            script.Reset();
        }
        if (model) {
            model->SetName("DATA");
            TVectors* vectors = guide->GetVectors();
            int choice = 0;
            if (vectors->ElementsCount() > 0) {
                TGuideVectorsDlg ask;
                // Closing the dialog without OK counts as 2, which drops the new drawing.
                choice = ask.ShowModal() == mrOk ? ask.Choice() : 2;
            }
            if (choice == 0) {
                while (vectors->ElementsCount() > 0) vectors->FreeElement(vectors->Get(vectors->ElementsCount() - 1));
            }
            if (choice == 2) model.Reset();
            else vectors->AddElement(model.Release());
        }
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    }
    PostMsg(tm_ReView, this, nullptr, false);
}

// Sheet mode measures the selected spaces of the shown series. Vector mode measures the vector
// drawings. An empty result leaves the view as it is, and a refresh is posted in every case.
void TGuideFormTool::ZoomTo(bool vectors) {
    TGuide* guide = GetGuide();
    TGuideInterpret* i = GuideInterpret();
    if (guide && i) {
        TRecGuideSelect* r = TRecGuideSelect::New();
        if (vectors) {
            r->Vectors = true;
        } else {
            r->S50 = i->Show_50;
            r->S25 = i->Show_25;
            r->S10 = i->Show_10;
            r->S5 = i->Show_5;
            r->S2 = i->Show_2;
            r->SU = i->Show_U;
        }
        r->SetInput(guide);
        r->DoIt();
        TDevice* d = GetDevice();
        if (!r->Result.IsEmpty() && d && d->GetProjection())
            d->GetProjection()->ChangeProjectionByRectangle(r->Result, d->GetPage());
        Free(r);
    }
    PostMsg(tm_ReView, this, nullptr, false);
}

void TGuideFormTool::RemoveSelected() {
    TGuide* guide = GetGuide();
    if (!guide) return;
    try {
        // ZM is left out, so removal never touches the base maps.
        auto s = Hold(NewSelectGuide(false));
        auto freeList = MakeScopeExit([&s] { FreeList(s->Output); });
        s->SetInput(guide);
        s->DoIt();
        if (auto* list = As<TEntity>(s->Output)) {
            for (int32_t k = list->ElementsCount() - 1; k >= 0; --k) {
                TElement* sheet = list->Get(k);
                // Each sheet is detached from the list before it is freed, so the scope exit's
                // FreeList finds the list empty.
                list->RemoveElement(sheet);
                if (IsLive(sheet)) Free(sheet);
            }
        }
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    }
    PostMsg(tm_ReView, this, nullptr, false);
}

void TGuideFormTool::InvertSelection() {
    TGuide* guide = GetGuide();
    if (!guide || !FForm) return;
    try {
        // The switches are copied for every series except ZM.
        auto s = Hold(TInvertGuide::New());
        auto freeList = MakeScopeExit([&s] { FreeList(s->Output); });
        auto down = [this](const char* b) { return (*FForm)[b].Checked; };
        s->Sel_U = down("b_U");
        s->Sel_10 = down("b_10");
        s->Sel_5 = down("b_5");
        s->Sel_2 = down("b_2");
        s->Sel_25 = down("b_25");
        s->Sel_50 = down("b_50");
        s->SetInput(guide);
        s->DoIt();
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    }
    PostMsg(tm_ReView, this, nullptr, false);
}

void TGuideFormTool::ShowTool(const char* className) {
    if (!FForm) return;
    // Clicks the first item whose name matches the class name, ignoring case. When none matches,
    // nothing happens.
    for (TControl* item : FForm->ToolItems())
        if (SameText(item->Name, className)) {
            item->Click();
            return;
        }
}

void TGuideFormTool::RectToForm() {
    auto* editor = As<TUserMapSpaceEditor>(GetActiveTool());
    TPageProjection* p = GetProjection();
    if (!editor || !p) return;
    TRectangle r;
    // The drag rectangle is converted from pixels to model coordinates and sorted, so the minimum
    // comes before the maximum.
    p->GetModelRect(editor->DragRect(), r);
    r.Sort();
    GetUMSEditForm()->TakeRect(r.Min.X, r.Min.Y, r.Max.X, r.Max.Y);
}

void TGuideFormTool::SelectedToForm() {
    auto* editor = As<TUserMapSpaceEditor>(GetActiveTool());
    TUserMapSpace* space = editor ? editor->Selected() : nullptr;
    if (!space) return;
    TF_UMSedForm* form = GetUMSEditForm();
    (*form)["e_Name"].Text = space->GetName();
    // A space without a positive scale keeps the form's current scale. TakeRect then recomputes
    // through AfterSize.
    if (space->GetScale() > 0) form->Scale = space->GetScale();
    form->TakeRect(space->GetMinX(), space->GetMinY(), space->GetMaxX(), space->GetMaxY());
}

void TGuideFormTool::HandleMessage(TZarixMessage*& message, bool& handled) {
    // Only messages the base leaves unhandled are dispatched. Handled is assumed true, and the
    // default branch clears it again.
    inherited::HandleMessage(message, handled);
    if (handled || !message || !IsLive(this)) return;
    int32_t m = message->Message;
    handled = true;
    try {
        switch (m) {
            case guide_msg::StartSheetSelection: StartSheetSelection(); break;
            case guide_msg::ImportVectors: ImportVectors(); break;
            case guide_msg::RectToForm: RectToForm(); break;
            case guide_msg::SelectedToForm: SelectedToForm(); break;
            case guide_msg::ShowUMSForm: GetUMSEditForm()->Show(); break;
            case guide_msg::HideUMSForm:
                if (FUMSForm) FUMSForm->Hide();
                if (FForm) (*FForm)["b_Size"].Checked = false;
                break;
            case guide_msg::NewUserSpace: ShowTool("TNewUserMapSpace"); break;
            case guide_msg::EditUserSpace: ShowTool("TUserMapSpaceEditor"); break;
            case guide_msg::NewGuideAuto: NewGuide(true); break;
            case guide_msg::NewGuideManual: NewGuide(false); break;
            case guide_msg::Apply: Apply(); break;
            case guide_msg::Cancel: Cancel(); break;
            case guide_msg::ZoomToSelection: ZoomTo(false); break;
            case guide_msg::ZoomToVectors: ZoomTo(true); break;
            case guide_msg::ShowViewer: ShowTool("TViewer"); break;
            case guide_msg::ShowSheetSelector: {
                bool detail = message->Data != nullptr;
                ShowTool("TGuideSelector");
                // Queued messages, including any the click posted, run before Detail is set. The
                // tool can be freed meanwhile, hence the following check.
                Application().ProcessMessages();
                if (!IsLive(this)) return;
                if (TGuideSelector* sel = Selector()) sel->Detail = detail;
                if (FForm) (*FForm)["b_MakeDetail"].Checked = detail;
                break;
            }
            case guide_msg::RemoveSelected: RemoveSelected(); break;
            case guide_msg::InvertSelection: InvertSelection(); break;
            default: handled = false; break;
        }
    } catch (const Exception&) {
        // A handler that raised still gets a refresh of the view.
        PostMsg(tm_ReView, this, nullptr, false);
    }
}

void TGuideFormTool::ActivateTool(TZarixMessage*& message, bool& handled) {
    inherited::ActivateTool(message, handled);
    if (!FForm) return;
    TInteractiveTool* active = GetActiveTool();
    (*FForm)["b_Viewer"].Checked = active && active->Is<TViewer>();
    (*FForm)["b_GuideSelector"].Checked = active && active->Is<TGuideSelector>();
}

// Shows the pointer's model coordinates, then the names of the sheets under it. A label is written
// only when its text changes.
void TGuideFormTool::MouseMove(TZarixMessage*& message, bool& handled) {
    auto* mouse = As<TZarixMouseEvent>(message);
    TPageProjection* p = GetProjection();
    if (!FForm || !mouse || !p) return;
    handled = true;
    try {
        T2DPoint m = p->GetModelPoint(mouse->X, mouse->Y);
        (*FForm)["l_x"].Text = Padded(m.X, 2, 12);
        (*FForm)["l_y"].Text = Padded(m.Y, 2, 12);
        TGuide* guide = GuideOf(Input);
        if (!guide) return;
        auto put = [this](const char* label, const std::string& text) {
            TControl& l = (*FForm)[label];
            if (l.Text != text) l.Text = text;
        };
        if ((*FForm)["b_ZM"].Checked) {
            // A temporary TMapsZM at the guide's ZM scale names the base map. The other labels are
            // blanked.
            TMapsZM* zm = TMapsZM::New();
            zm->SetScale(guide->GetZM()->GetScale());
            put("l_50", zm->FindMapNameAt(m.X, m.Y));
            Free(zm);
            put("l_10", "");
            put("l_5", "");
            put("l_25", "");
            return;
        }
        TSheetNames names = SheetNamesAt(guide, m.X, m.Y);
        put("l_50", names.Name50);
        put("l_10", names.Name10);
        put("l_5", names.Name5 + names.Suffix2);
        put("l_25", names.Quadrant25);
    } catch (const Exception&) {
        // A point no sheet answers leaves the labels as they are.
    }
}

void TGuideFormTool::ReView(TZarixMessage*& message, bool& handled) {
    try {
        // The view is saved only after a complete redraw by a tool that is still alive.
        Application().ProcessMessages();
        if (!IsLive(this)) return;
        inherited::ReView(message, handled);
        if (!IsLive(this)) return;
        SaveView();
    } catch (const Exception&) {
        // The view stays as far as it was drawn; the next view is kept then.
    }
    handled = true;
}

void TGuideFormTool::OpenFile(TZarixMessage*&, bool& handled) {
    handled = true;
    std::string name = FOpenName;
    // A cancelled or empty choice changes nothing. The folder and name are remembered for the next
    // dialog.
    if (!GetUserHost().SelectFile(Cz(kFilter), FOpenFolder, name) || name.empty()) return;
    FOpenFolder = ExtractFilePath(name);
    FOpenName = name;
    std::string error;
    TGuide* guide = ReadKeyMapFile(name, error);
    if (!guide) {
        // A file that fails to load leaves the current guide in place.
        ShowErrorMessage(Cz("Vybraný soubor byl patrně poškozen, nebo není souborem průvodce ... ponechávám původní."));
        return;
    }
    SetGuide(guide);
    PostMsg(tm_ReView, this, nullptr, false);
}

void TGuideFormTool::SaveFileAs(TZarixMessage*&, bool& handled) {
    handled = true;
    std::string name = FOpenName;
    // The chosen name is remembered even when there is no guide to save.
    if (!ChooseSaveFile(Cz("Uložení průvodce do souboru"), Cz(kFilter), FOpenFolder, name, false)) return;
    FOpenFolder = ExtractFilePath(name);
    FOpenName = name;
    TGuide* guide = GetGuide();
    if (!guide) return;
    guide->ResetIDs();
    TSave* save = TSave::New(name);
    try {
        save->SetInput(guide);
        // A failed save is shown, and the saver is freed on both paths.
        save->DoIt();
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    }
    Free(save);
}

void TGuideFormTool::on_tm_QuitTask(TZarixMessage*& message, bool& handled) {
    // The edit form is freed before the base quit handling runs.
    delete FUMSForm;
    FUMSForm = nullptr;
    inherited::on_tm_QuitTask(message, handled);
}

void RegisterKeyMapWindowUnit() { RegisterZarixClass<TGuideFormTool>(); }

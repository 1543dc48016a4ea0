/*
 * Edits a check set (a TInterpretNodeEntity held as a child of the container entity) through one
 * form: a tree of nodes, a tree of the selected node's checks, a property grid, a data-model list
 * and, for folder nodes, a tree of folder templates. Each tree's lines map by position to elements
 * through a parallel vector of held pointers, and the Refresh methods rebuild lines and vector
 * together, so handlers read selections through LineIndex and LineAt. Choosing a node cascades:
 * SelectNode refreshes checks, grid, data model and folders. Edits set FModified only after
 * OnShowForm sets FEnabled, and the file commands offer to save first. TINESetupDialog shows the
 * form modally over its input entity.
 */
#include "checker/check_set_editor.h"

#include <algorithm>

#include "composition/modelfile.h"
#include "kernel/class_registry.h"
#include "kernel/file_elements.h"
#include "kernel/string_routines.h"
#include "kernel/value_elements.h"
#include "kernel/world.h"
#include "platform/common_dialogs.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "workbench/main_tool_base.h"
#include "workbench/name_dialog.h"
#include "kernel/element_holder.h"

namespace {

// Dialog filters in "description|pattern" form; both pass through Cz before they reach the
// dialogs.
const char kOpenFilter[] = "soubro ZARIXu|*.ZRX";
const char kSaveFilter[] = "soubor ZARIXu|*.ZRX";

// An option of the program's main tool ("" without one).
std::string MainToolOption(const std::string& name) {
    // Yields "" when there is no World or when the main tool is not a TOldMainTool, so callers
    // treat an empty string as "no option".
    auto* tool = World ? As<TOldMainTool>(World->GetMainTool()) : nullptr;
    return tool ? tool->GetOptionString(name) : std::string();
}

// The name form captioned "Název uzlu"; false when cancelled.
bool AskNodeName(std::string& name) {
    // name is in-out: it supplies the edit's starting text and is overwritten only on OK, so a
    // cancel leaves the caller's value as it was.
    Tf_Name form;
    form.Caption = Cz("Název uzlu");
    form.NameEdit().Text = name;
    if (form.ShowModal() != mrOk) return false;
    name = form.NameEdit().Text;
    return true;
}

// Does the file hold what an empty set would lose: a set with nodes, or anything that is
// no check set at all?
bool FileHoldsChecks(const std::string& fileName) {
    // A missing or zero-length file has nothing to lose, so an empty set may overwrite it without
    // asking.
    if (!FileExists(fileName) || FileSize(fileName) <= 0) return false;
    TElementHolder<TElement> root;
    try {
        root = RunAndTake(TLoad::New(fileName), nullptr);
    } catch (const Exception&) {
        // An unreadable file is no check set: it counts as holding something.
    }
    // Outcomes: a load that throws leaves root empty, so set is null and the result is true; a
    // loaded non-set is also true; a set with 3 nodes is true; only a set with 0 nodes gives
    // false.
    auto* set = As<TInterpretNodeEntity>(root.Get());
    return !set || set->ElementsCount() > 0;
}

// Linear scan that returns the first child castable to T; a null entity or no match gives nullptr.
template <class T> T* FirstChildOf(TEntity* entity) {
    if (!entity) return nullptr;
    for (int32_t i = 0; i < entity->ElementsCount(); ++i)
        if (auto* child = As<T>(entity->Get(i))) return child;
    return nullptr;
}

// Clamps a control's selection to a valid line or -1, e.g. ItemIndex 5 with 3 items gives -1, so
// stale indices never reach the parallel vectors.
int LineIndex(const TControl& c) {
    return c.ItemIndex >= 0 && c.ItemIndex < static_cast<int>(c.Items.size()) ? c.ItemIndex : -1;
}

// Bounds-checked read of a parallel line vector; -1 or any index past the end gives nullptr, so
// callers only test for null.
template <class T> T* LineAt(const std::vector<THeld<T>>& lines, int index) {
    return index >= 0 && index < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(index)].Get() : nullptr;
}

}  // namespace

// ---- the form ---------------------------------------------------------------------------

TINESetupDialogForm::TINESetupDialogForm() : TForm("TINESetupDialogForm") {
    // A row of the button table: control name, caption, hint and a no-argument member to run on
    // click.
    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
        void (TINESetupDialogForm::*action)();
    };
    static const Button kButtons[] = {
        {"b_New", "", "Vytvoření nové kontroly", &TINESetupDialogForm::New},
        {"b_Open", "", "Načtení existující kontroly ze souboru", &TINESetupDialogForm::Open},
        {"b_OpenAdd", "", "Přidání všech kontrolních uzlů z jiného souboru kontrol", &TINESetupDialogForm::OpenAdd},
        {"b_Save", "", "Uložení aktuální kontroly do aktuálního souboru", &TINESetupDialogForm::Save},
        {"b_SaveAs", "", "Uložení kontroly pod novým názvem", &TINESetupDialogForm::SaveAs},
        {"BitBtn8", "+", "Přidání nového uzlu", &TINESetupDialogForm::AddNode},
        {"b_DeleteNode", "", "Zrušení vybraného uzlu", &TINESetupDialogForm::DeleteNode},
        {"b_AddFromPalette", "", "", &TINESetupDialogForm::AddFromPalette},
        {"BitBtn3", "", "", &TINESetupDialogForm::RemoveCheck},
        {"ModelSetting", "", "Editace datového modelu", &TINESetupDialogForm::EditDataModel},
        {"BitBtn1", "", "Přidání kontroly adresářové struktury", &TINESetupDialogForm::AddFolderNode},
    };
    for (const Button& b : kButtons) {
        // Captions and hints pass through Cz like every other text on this form.
        TControl& c = Add(TControlKind::Button, b.name, Cz(b.caption));
        c.Hint = Cz(b.hint);
        auto action = b.action;
        // The member pointer is copied out of the table into the closure, so a click calls that
        // member on this form.
        c.OnClick = [this, action](TControl&) { (this->*action)(); };
    }
    // Up and down are added on their own because MoveNode takes a step, which the no-argument
    // table cannot hold.
    TControl& up = Add(TControlKind::Button, "BitBtn4");
    up.Hint = Cz("Posunutí uzlu o jeden nahoru");
    up.OnClick = [this](TControl&) { MoveNode(-1); };
    TControl& down = Add(TControlKind::Button, "BitBtn2");
    down.Hint = Cz("Posunutí uzlu o jeden dolů");
    down.OnClick = [this](TControl&) { MoveNode(1); };

    // Until OnShowForm sets FEnabled, text changes are ignored completely, so filling the edit
    // during setup neither renames the set nor marks it modified.
    Add(TControlKind::Edit, "ed_Name").OnChange = [this](TControl& c) {
        if (!FEnabled) return;
        try {
            if (TInterpretNodeEntity* set = CheckSet()) set->SetName(c.Text);
        } catch (const Exception&) {
            // A name the set refuses leaves the old one; the edit still counts as a change.
        }
        SetModified(true);
    };
    // The set-wide dynamic flag also forces the per-node box on and locks it while set; this
    // toggle does not mark the set modified.
    TControl& hDynamic = Add(TControlKind::CheckBox, "cb_HDynamic", "Dyn. modely");
    hDynamic.Hint = Cz("Pomalejší, ale úsporné načtení datového modelů celé kontroly");
    hDynamic.OnClick = [this](TControl& c) {
        TControl& node = (*this)["cb_Dynamic"];
        node.Checked = c.Checked;
        node.Enabled = !c.Checked;
        if (TInterpretNodeEntity* set = CheckSet()) set->SetDynamicModel(c.Checked);
    };
    TControl& noSettings = Add(TControlKind::CheckBox, "cb_DontInterpretModels", Cz("Bez nastavení"));
    noSettings.Hint = Cz("Vypnutí výpisu nastavení kontrol do protokolu");
    // Marks the set modified only on a real change: a click that matches the stored flag returns
    // early.
    noSettings.OnClick = [this](TControl& c) {
        TInterpretNodeEntity* set = CheckSet();
        if (!set || set->GetNoSettings() == c.Checked) return;
        set->SetNoSettings(c.Checked);
        SetModified(true);
    };

    Add(TControlKind::Label, "l_Nodes", Cz("Kontrolní uzly"));
    TControl& nodes = Add(TControlKind::Tree, "o_1");
    // LineIndex turns an out-of-range selection into -1, and SelectNode then shows no node.
    nodes.OnChange = [this](TControl& c) { SelectNode(LineIndex(c)); };
    nodes.PopupMenu = "pm_Nodes";
    nodes.ReadOnly = true;  // outlines: no node is renamed in place
    Add(TControlKind::Label, "l_Checks", Cz("Kontroly uzlu"));
    TControl& checks = Add(TControlKind::Tree, "o_2");
    checks.OnChange = [this](TControl&) { RefreshGrid(); };
    checks.ReadOnly = true;
    // Drops are routed by control name; DragDrop acts only on palette-to-checks drops.
    checks.OnDragDrop = [this](TControl& target, TControl& source) { DragDrop(source.Name, target.Name); };
    Add(TControlKind::Label, "l_Palette", Cz("Nabídka kontrol"));
    Add(TControlKind::Tree, "o_3").ReadOnly = true;
    struct Item {
        const char* name;
        const char* caption;
        void (TINESetupDialogForm::*action)();
    };
    static const Item kNodeMenu[] = {
        {"mi_Rename", "Přejmenovat", &TINESetupDialogForm::RenameNode},
        {"mi_Delete", "Vyhodit", &TINESetupDialogForm::DeleteNode},
        {"mi_DataModel", "Nastavení datového modelu", &TINESetupDialogForm::EditDataModel},
        {"mi_AddProperties", "Přidání nových vlastností z kontrolního modelu",
         &TINESetupDialogForm::AddPropertiesFromPalette},
    };
    Add(TControlKind::PopupMenu, "pm_Nodes");
    for (const Item& item : kNodeMenu) {
        auto action = item.action;
        Add(TControlKind::MenuItem, item.name, Cz(item.caption), "pm_Nodes").OnClick =
            [this, action](TControl&) { (this->*action)(); };
    }

    Add(TControlKind::Label, "l_Properties", Cz("Vlastnosti vybrané kontroly"));
    TControl& header = Add(TControlKind::Other, "Header1");
    header.Items = {"vlastnost", "hodnota"};
    TControl& grid = Add(TControlKind::Grid, "SG");
    // Only column 1 holds values; the row indexes FGridRows, which skips hidden properties, so it
    // is not the property's own index.
    grid.OnCellChange = [this](TControl& g, int col, int row) {
        if (col != 1) return;
        if (TPropertyModel* p = LineAt(FGridRows, row)) {
            p->Value = g.Cell(1, row);
            SetModified(true);
        }
    };
    // Double-click toggles boolean text: " true " is trimmed and upper-cased to "TRUE", so the
    // cell becomes "FALSE" and is stored; any other value is left alone.
    grid.OnCellDblClick = [this](TControl& g, int col, int row) {
        TPropertyModel* p = col == 1 ? LineAt(FGridRows, row) : nullptr;
        if (!p) return;
        std::string value = AnsiUpperCase(Trim(g.Cell(1, row)));
        if (value != "TRUE" && value != "FALSE") return;
        g.SetCell(1, row, value == "TRUE" ? "FALSE" : "TRUE");
        p->Value = g.Cell(1, row);
        SetModified(true);
    };
    Add(TControlKind::ListBox, "LB");
    TControl& dynamic = Add(TControlKind::CheckBox, "cb_Dynamic", "Dyn.Model");
    dynamic.Hint = Cz("Pomalejší, ale úsporné načtení datového modelu");
    dynamic.OnClick = [this](TControl& c) {
        if (auto* node = As<TInterpretNode>(SelectedNode())) node->SetDynamic(c.Checked);
    };

    // Both folder panels start hidden; SelectNode shows them only while a folder node is selected.
    Add(TControlKind::Panel, "PanelDH").Visible = false;
    Add(TControlKind::Panel, "Panel").Visible = false;
    TControl& tree = Add(TControlKind::Tree, "TreeView", "", "PanelDH");
    tree.PopupMenu = "pm_Dirs";
    // A folder's name edited in the tree renames it.
    tree.OnEdited = [this](TControl& c) { RenameSelectedFolder(c.Text); };
    Add(TControlKind::PopupMenu, "pm_Dirs");
    struct Action {
        const char* name;
        const char* caption;
        const char* hint;
        void (TINESetupDialogForm::*action)();
    };
    static const Action kActions[] = {
        {"NewDir", "Nová složka", "Vytvoření nové složky", &TINESetupDialogForm::NewDir},
        {"DeleteDir", "Smazat složku", "Zrušení vybrané složky (ne na disku, pochopitelně, jenom v modelu)",
         &TINESetupDialogForm::DeleteDir},
        {"RenameDir", "Přejmenovat složku", "Přejmenování složky", &TINESetupDialogForm::RenameDir},
        {"ClearDirs", "Smazat všechny složky", "Zrušení celé struktury adresářů", &TINESetupDialogForm::ClearDirs},
        {"CreateDirsByDisk", "Vytvořit podle struktury na disku",
         "Vytvoření struktury podle existujícího adresáře na disku", &TINESetupDialogForm::CreateDirsByDisk},
    };
    for (const Action& a : kActions) {
        TControl& c = Add(TControlKind::MenuItem, a.name, Cz(a.caption), "pm_Dirs");
        c.Hint = Cz(a.hint);
        auto action = a.action;
        c.OnClick = [this, action](TControl&) { (this->*action)(); };
    }
    Add(TControlKind::CheckBox, "SortTV", Cz("Třídit adresáře dle abecedy"), "Panel").OnClick = [this](TControl&) {
        RefreshFolders();
    };
    OnShow = [this](TForm&) { OnShowForm(); };
}

// Ignored before the form is shown, so setup steps (such as Refresh creating a placeholder set) do
// not count as user changes.
void TINESetupDialogForm::SetModified(bool value) {
    if (FEnabled) FModified = value;
}

// The set and the palette are whichever first child of each type the container holds; with no
// container both are null.
TInterpretNodeEntity* TINESetupDialogForm::CheckSet() const { return FirstChildOf<TInterpretNodeEntity>(Container()); }

TInterpretModelEntity* TINESetupDialogForm::Palette() const { return FirstChildOf<TInterpretModelEntity>(Container()); }

// Line i of "o_1" is child i of the set, because Refresh, AddNode and MoveNode keep lines and
// children in the same order.
TElement* TINESetupDialogForm::SelectedNode() const {
    TInterpretNodeEntity* set = CheckSet();
    int index = LineIndex((*this)["o_1"]);
    return set && index >= 0 && index < set->ElementsCount() ? set->Get(index) : nullptr;
}

// FCheckLines holds models and sub-models in the same order as the lines of "o_2", so the line
// index picks the model.
TToolModel* TINESetupDialogForm::SelectedCheck() const { return LineAt(FCheckLines, LineIndex((*this)["o_2"])); }

TToolModel* TINESetupDialogForm::SelectedPaletteModel() const { return LineAt(FPaletteLines, LineIndex((*this)["o_3"])); }

// The selection of "TreeView" picks from FFolderLines, which AddFolderLines fills in the same
// order as the tree's lines.
THierarchyTemplate* TINESetupDialogForm::SelectedFolder() const {
    return LineAt(FFolderLines, LineIndex((*this)["TreeView"]));
}

// The palette lines are built once per showing; FEnabled is set last, so the Refresh just before
// it cannot mark the set modified.
void TINESetupDialogForm::OnShowForm() {
    TControl& palette = (*this)["o_3"];
    palette.Items.clear();
    palette.ItemIndex = -1;
    FPaletteLines.clear();
    if (TInterpretModelEntity* models = Palette())
        for (TToolModel* model : models->GetModels()) {
            palette.Items.push_back(model->GetName());
            FPaletteLines.emplace_back(model);
        }
    Refresh();
    Caption = FileName;
    FEnabled = true;
}

// ---- refreshing -------------------------------------------------------------------------

void TINESetupDialogForm::Refresh() {
    // Keeps the earlier node selection when that line still exists after the rebuild; otherwise no
    // node is selected.
    TControl& nodes = (*this)["o_1"];
    int selected = nodes.ItemIndex;
    nodes.Items.clear();
    TInterpretNodeEntity* set = CheckSet();
    // A container without a set gets a new, unnamed one; after the form is shown this marks it
    // modified (New relies on this to leave a fresh empty set).
    if (!set && Container()) {
        set = TInterpretNodeEntity::New();
        set->SetName(Cz("Beze jména"));
        Container()->AddElement(set);
        SetModified(true);
    }
    if (set)
        for (int32_t i = 0; i < set->ElementsCount(); ++i) nodes.Items.push_back(set->Get(i)->GetName());
    nodes.ItemIndex = selected >= 0 && selected < static_cast<int>(nodes.Items.size()) ? selected : -1;
    (*this)["ed_Name"].Text = set ? set->GetName() : std::string();
    (*this)["cb_HDynamic"].Checked = set && set->GetDynamicModel();
    (*this)["cb_Dynamic"].Enabled = !(set && set->GetDynamicModel());
    (*this)["cb_DontInterpretModels"].Checked = set && set->GetNoSettings();
    // Cascades to the checks, grid, data model and, for folder nodes, the folder tree.
    SelectNode(nodes.ItemIndex);
}

void TINESetupDialogForm::SelectNode(int index) {
    (*this)["o_1"].ItemIndex = index;
    TElement* node = SelectedNode();
    // Folder nodes swap the checks, grid and list for the folder panels, and FTemplate follows the
    // selected folder node's template (null otherwise).
    bool folder = node && node->Is<TDirectoryHCheckNode>();
    for (const char* name : {"o_2", "SG", "LB"}) (*this)[name].Visible = !folder;
    (*this)["PanelDH"].Visible = folder;
    (*this)["Panel"].Visible = folder;
    FTemplate.Set(folder ? static_cast<TDirectoryHCheckNode*>(node)->GetTemplate() : nullptr);
    if (folder) RefreshFolders();
    RefreshChecks();
    RefreshDataModel();
}

// Lines are each model followed by its sub-models indented by two spaces, e.g. A with sub a1 and
// then B give "A", "  a1", "B"; FCheckLines is filled in step.
void TINESetupDialogForm::RefreshChecks() {
    TControl& checks = (*this)["o_2"];
    checks.Items.clear();
    checks.ItemIndex = -1;
    FCheckLines.clear();
    auto* node = As<TInterpretNode>(SelectedNode());
    if (TInterpretModelEntity* models = node ? node->GetInterpretModel() : nullptr)
        for (TToolModel* model : models->GetModels()) {
            checks.Items.push_back(model->GetName());
            FCheckLines.emplace_back(model);
            for (TToolModel* sub : SubModelsOf(model)) {
                checks.Items.push_back("  " + sub->GetName());
                FCheckLines.emplace_back(sub);
            }
        }
    RefreshGrid();
}

// Row 0 first gets a placeholder text; a check with shown properties overwrites it from row 0 on,
// and the grid stays visible only if at least one row was filled.
void TINESetupDialogForm::RefreshGrid() {
    TControl& grid = (*this)["SG"];
    grid.ClearCells();
    grid.ColCount = 2;
    grid.SetCell(0, 0, Cz("Docela ňic"));
    grid.SetCell(1, 0, "");
    grid.Visible = !(*this)["PanelDH"].Visible;
    FGridRows.clear();
    TToolModel* check = SelectedCheck();
    if (!check) return;
    int row = 0;
    for (TPropertyModel* p : PropertyModelsOf(check)) {
        // Properties named "HIDE PROPERTY" get no row, which is why FGridRows maps rows back to
        // properties.
        if (p->GetName() == "HIDE PROPERTY") continue;
        grid.SetCell(0, row, p->GetName());
        grid.SetCell(1, row, p->Value);
        FGridRows.emplace_back(p);
        ++row;
    }
    grid.Visible = row > 0;
}

void TINESetupDialogForm::RefreshDataModel() {
    TControl& list = (*this)["LB"];
    list.Items.clear();
    list.ItemIndex = -1;
    auto* node = As<TInterpretNode>(SelectedNode());
    if (!node) return;
    (*this)["cb_Dynamic"].Checked = node->GetDynamic();
    // Each string item is listed by its GetNameIsValue text; a node without a data model leaves
    // the list empty.
    if (TStringListElement* model = node->GetDataModel())
        for (int32_t i = 0; i < model->ElementsCount(); ++i)
            if (TStringElement* item = model->GetSElems(i)) list.Items.push_back(item->GetNameIsValue());
}

// Rebuilds the lines depth-first from the template root and selects the first line (the root), or
// -1 when there is no template.
void TINESetupDialogForm::RefreshFolders() {
    TControl& tree = (*this)["TreeView"];
    tree.Items.clear();
    FFolderLines.clear();
    if (THierarchyTemplate* root = FTemplate.Get()) AddFolderLines(root, 0);
    tree.ItemIndex = tree.Items.empty() ? -1 : 0;
}

void TINESetupDialogForm::AddFolderLines(THierarchyTemplate* folder, int depth) {
    TControl& tree = (*this)["TreeView"];
    // Two spaces per level: a child of the root is indented by 2, a grandchild by 4.
    tree.Items.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + folder->GetName());
    FFolderLines.emplace_back(folder);
    std::vector<THierarchyTemplate*> children;
    for (int32_t i = 0; i < folder->ElementsCount(); ++i)
        if (auto* child = As<THierarchyTemplate>(folder->Get(i))) children.push_back(child);
    // With "SortTV" checked, children are ordered case-insensitively, e.g. "b", "A" become "A",
    // "b"; the stable sort keeps equal names in child order, and FFolderLines follows the same
    // order.
    if ((*this)["SortTV"].Checked)
        std::stable_sort(children.begin(), children.end(), [](THierarchyTemplate* a, THierarchyTemplate* b) {
            return AnsiCompareText(a->GetName(), b->GetName()) < 0;
        });
    for (THierarchyTemplate* child : children) AddFolderLines(child, depth + 1);
}

// ---- files ------------------------------------------------------------------------------

bool TINESetupDialogForm::AskToSave() {
    // True means the caller may go on: nothing modified, or the user answered Yes (after saving)
    // or No (discarding); only Cancel returns false.
    if (!FModified) return true;
    TInterpretNodeEntity* set = CheckSet();
    int answer = MessageDlg(Cz("Uložit změny v ") + (set ? set->GetName() : std::string()) + " ?", mtConfirmation,
                            mbYesNoCancel, 0);
    if (answer == mrCancel) return false;
    if (answer == mrYes) Save();
    return true;
}

// fileName is in-out; opening starts in the main tool's ScriptDirectory when that option is set,
// saving always starts in InitialDir.
bool TINESetupDialogForm::ChooseFile(bool save, std::string& fileName) {
    std::string folder = InitialDir;
    if (!save) {
        std::string scripts = MainToolOption("ScriptDirectory");
        if (!scripts.empty()) folder = scripts;
    }
    return save ? ChooseSaveFile("", Cz(kSaveFilter), folder, fileName, false)
                : GetUserHost().SelectFile(Cz(kOpenFilter), folder, fileName);
}

TElement* TINESetupDialogForm::LoadFile(const std::string& fileName) {
    try {
        // On success the caller owns the loaded element, released from the holder; on failure the
        // error is shown and nullptr returned.
        return RunAndTake(TLoad::New(fileName), nullptr).Release();
    } catch (Exception& e) {
        // The set in the editor stays as it was.
        ShowErrorMessage(e.Message());
    }
    return nullptr;
}

void TINESetupDialogForm::New() {
    if (!AskToSave()) return;
    // Drops the current set; the Refresh below then creates a new empty set, which marks the form
    // modified.
    if (TInterpretNodeEntity* set = CheckSet()) Container()->FreeElement(set);
    FModified = false;
    FileName.clear();
    Caption = "NoName";
    (*this)["o_1"].ItemIndex = -1;
    Refresh();
}

void TINESetupDialogForm::Open() {
    if (!AskToSave()) return;
    std::string file;
    // Refresh runs even when the dialog is cancelled or the load fails, so the lines always match
    // the set.
    if (ChooseFile(false, file) && Container()) {
        if (TElement* loaded = LoadFile(file)) {
            // A file that holds something other than a check set is freed and the current set
            // stays.
            if (!loaded->Is<TInterpretNodeEntity>()) {
                ShowErrorMessage(Cz("Soubor neobsahuje kontrolu: ") + file);
                Free(loaded);
            } else {
                if (TInterpretNodeEntity* set = CheckSet()) Container()->FreeElement(set);
                Container()->AddElement(loaded);
                FileName = file;
                Caption = file;
                FModified = false;
                (*this)["o_1"].ItemIndex = -1;
            }
        }
    }
    Refresh();
}

void TINESetupDialogForm::OpenAdd() {
    TInterpretNodeEntity* set = CheckSet();
    if (!set) {
        // With no set to add to, adding falls back to a plain Open.
        Open();
        return;
    }
    std::string file;
    if (!ChooseFile(false, file)) return;
    TElement* loaded = LoadFile(file);
    auto* from = As<TInterpretNodeEntity>(loaded);
    if (from) {
        // Moves every node: each is removed from the loaded set before being added here, so it has
        // one owner at a time, and the emptied loaded root is freed below.
        while (from->ElementsCount() > 0) {
            TElement* node = from->Get(0);
            from->RemoveElement(node);
            set->AddElement(node);
        }
        // The added-from file becomes the current file name, so a later Save writes the merged set
        // there.
        FileName = file;
        SetModified(true);
    } else if (loaded) {
        ShowErrorMessage(Cz("Soubor neobsahuje kontrolu: ") + file);
    }
    if (loaded) Free(loaded);
    Refresh();
}

void TINESetupDialogForm::Save() {
    if (FileName.empty()) {
        std::string file;
        if (!ChooseFile(true, file)) return;
        // The extension is forced, e.g. "checks.txt" is saved as "checks.ZRX".
        FileName = ChangeFileExt(file, ".ZRX");
    }
    TInterpretNodeEntity* set = CheckSet();
    if (!set) return;
    // A set without nodes replaces checks kept in the file only when the user says so.
    if (set->ElementsCount() == 0 && FileHoldsChecks(FileName) &&
        MessageDlg(Cz("Kontrola \"") + set->GetName() + Cz("\" neobsahuje žádný uzel. Přepsat soubor ") + FileName +
                       Cz(" prázdnou kontrolou ?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return;
    // The flag is cleared before writing; if writing throws it is set again and the exception
    // passes on to the caller.
    FModified = false;
    TElementHolder<TSave> saver(TSave::New(FileName));
    Caption = FileName;
    try {
        saver->SetInput(set);
        saver->DoIt();
    } catch (...) {
        // The file was not written: the set is still to be saved.
        FModified = true;
        throw;
    }
}

void TINESetupDialogForm::SaveAs() {
    std::string file = FileName;
    // The dialog starts with the current file name; FileName changes even if Save then stops at
    // the empty-set question.
    if (!ChooseFile(true, file)) return;
    FileName = ChangeFileExt(file, ".ZRX");
    Save();
}

// ---- nodes ------------------------------------------------------------------------------

void TINESetupDialogForm::AddNode() {
    TInterpretNodeEntity* set = CheckSet();
    std::string name = Cz("Nový uzel");
    if (!set || !AskNodeName(name)) return;
    // Created by registered class name; if that name yields no element, nothing is added.
    TElement* node = CreateElementByName("TInterpretNode");
    if (!node) return;
    node->SetName(name);
    set->AddElement(node);
    TControl& nodes = (*this)["o_1"];
    // The new line is added last and selected, relying on the line list matching the set's child
    // order so SelectedNode finds this node.
    nodes.Items.push_back(name);
    SelectNode(static_cast<int>(nodes.Items.size()) - 1);
    SetModified(true);
}

void TINESetupDialogForm::AddFolderNode() {
    TInterpretNodeEntity* set = CheckSet();
    if (!set) return;
    TElement* node = CreateElementByName("TDirectoryHCheckNode");
    if (!node) return;
    // Folder nodes get a fixed name with no prompt; their template is edited in the folder tree
    // once selected.
    node->SetName(Cz("Adresářová struktura"));
    set->AddElement(node);
    TControl& nodes = (*this)["o_1"];
    nodes.Items.push_back(node->GetName());
    SelectNode(static_cast<int>(nodes.Items.size()) - 1);
    SetModified(true);
}

void TINESetupDialogForm::RenameNode() {
    auto* node = As<TInterpretNode>(SelectedNode());
    if (!node) return;
    std::string name = node->GetName();
    if (!AskNodeName(name)) return;
    node->SetName(name);
    TControl& nodes = (*this)["o_1"];
    // ItemIndex is valid here, because SelectedNode returned a node only for an index in range.
    nodes.Items[static_cast<size_t>(nodes.ItemIndex)] = name;
    SetModified(true);
}

void TINESetupDialogForm::DeleteNode() {
    TElement* node = SelectedNode();
    if (!node) return;
    std::string question = Cz("Opravdu smazat uzel  \"") + node->GetName() + "\" ?";
    if (MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) return;
    // After confirmation the node is freed from the set; the cleared selection and Refresh rebuild
    // the lines without it.
    CheckSet()->FreeElement(node);
    SetModified(true);
    (*this)["o_1"].ItemIndex = -1;
    Refresh();
}

void TINESetupDialogForm::MoveNode(int step) {
    TInterpretNodeEntity* set = CheckSet();
    TControl& nodes = (*this)["o_1"];
    int from = LineIndex(nodes);
    int to = from + step;
    // Moves only within bounds, e.g. the first line with step -1 gives to = -1 and nothing
    // happens; set and lines are swapped together so they stay parallel.
    if (!set || from < 0 || to < 0 || to >= set->ElementsCount() || to >= static_cast<int>(nodes.Items.size())) return;
    set->ExchangeElements(from, to);
    std::swap(nodes.Items[static_cast<size_t>(from)], nodes.Items[static_cast<size_t>(to)]);
    SelectNode(to);
    SetModified(true);
}

// ---- checks -----------------------------------------------------------------------------

void TINESetupDialogForm::AddFromPalette() {
    auto* node = As<TInterpretNode>(SelectedNode());
    TToolModel* model = SelectedPaletteModel();
    if (!node || !model) return;
    TInterpretModelEntity* models = node->GetInterpretModel();
    // A node without checks gets a model entity on demand before the palette model is handed to
    // it.
    if (!models) {
        models = TInterpretModelEntity::New();
        node->SetInterpretModel(models);
    }
    models->SetModelToAdd(model);
    SetModified(true);
    RefreshChecks();
}

void TINESetupDialogForm::RemoveCheck() {
    auto* node = As<TInterpretNode>(SelectedNode());
    TToolModel* check = SelectedCheck();
    TInterpretModelEntity* models = node ? node->GetInterpretModel() : nullptr;
    // Removal goes through the node's model entity; with no node, check or model entity nothing
    // changes.
    if (!models || !check) return;
    models->SetModelToDelete(check);
    SetModified(true);
    RefreshChecks();
}

void TINESetupDialogForm::DragDrop(const std::string& source, const std::string& target) {
    // Names are compared case-insensitively; any other source or target is ignored.
    if (AnsiSameText(source, "o_3") && AnsiSameText(target, "o_2")) AddFromPalette();
}

void TINESetupDialogForm::AddPropertiesFromPalette() {
    TInterpretNodeEntity* set = CheckSet();
    if (!set) return;
    // Runs over every node of the set, not only the selected one, each taking new properties from
    // the palette.
    for (int32_t i = 0; i < set->ElementsCount(); ++i)
        if (TInterpretNode* node = set->GetInterpretNode(i))
            if (TInterpretModelEntity* models = node->GetInterpretModel()) models->AddProperties(Palette());
    SetModified(true);
    Refresh();
}

void TINESetupDialogForm::EditDataModel() {
    auto* node = As<TInterpretNode>(SelectedNode());
    if (!node) return;
    {
        TElementHolder<TStringListElement> input;
        // The dialog is created by registered name; when none is registered the edit ends without
        // marking anything modified.
        TElementHolder<TTool> dialog(NewRegistered<TTool>("TLayerImportDialog"));
        if (!dialog) return;
        dialog->SetPropertyStringByName("DataDirectory", MainToolOption("DataDirectory"));
        if (TStringListElement* model = node->GetDataModel()) {
            // The dialog gets a copy of the node's data model, so its own list stays untouched
            // until a result is accepted.
            input.Reset(TStringListElement::New());
            for (int32_t i = 0; i < model->ElementsCount(); ++i)
                if (TStringElement* item = model->GetSElems(i)) input->AddNameIsValue(item->GetNameIsValue());
            dialog->SetInput(input.Get());
        }
        dialog->DoIt();
        // A cancelled dialog gives nothing: the data model stays.
        if (auto output = dialog->TakeOutput<TStringListElement>()) {
            // The output holder is released after SetDataModel, leaving the list with the node
            // rather than freeing it at the end of the scope.
            node->SetDataModel(output.Get());
            output.Release();
        }
    }
    // The inner scope has freed the dialog and the input copy by now; the set is marked modified
    // even when the dialog gave nothing back.
    SetModified(true);
    RefreshDataModel();
}

// ---- folder templates -------------------------------------------------------------------

void TINESetupDialogForm::NewDir() {
    THierarchyTemplate* parent = SelectedFolder();
    // Without a selected folder the new folder goes under the template root; with no template
    // nothing is made.
    if (!parent) parent = FTemplate.Get();
    if (!parent) return;
    THierarchyTemplate* folder = THierarchyTemplate::New();
    folder->SetName(Cz("Nová složka"));
    parent->AddElement(folder);
    RefreshFolders();
    TControl& tree = (*this)["TreeView"];
    // The rebuilt tree is searched by pointer so the new folder's line ends up selected.
    for (size_t i = 0; i < FFolderLines.size(); ++i)
        if (FFolderLines[i].Get() == folder) tree.ItemIndex = static_cast<int>(i);
    tree.Text = folder->GetName();
    SetModified(true);
}

// The name is edited in the tree itself (its edited label comes to RenameSelectedFolder).
void TINESetupDialogForm::RenameDir() {
    // Only loads the current name into the tree's text; the rename itself happens when the edited
    // label comes back.
    if (THierarchyTemplate* folder = SelectedFolder()) (*this)["TreeView"].Text = folder->GetName();
}

void TINESetupDialogForm::RenameSelectedFolder(const std::string& name) {
    THierarchyTemplate* folder = SelectedFolder();
    // The root keeps its name; a folder's name is one name, never a path.
    if (folder && folder != FTemplate.Get() && IsPlainName(name)) {
        folder->SetName(name);
        SetModified(true);
    }
    // The lines again (a refused name shows the old one), the folder still selected.
    RefreshFolders();
    TControl& tree = (*this)["TreeView"];
    for (size_t i = 0; i < FFolderLines.size(); ++i)
        if (folder && FFolderLines[i].Get() == folder) tree.ItemIndex = static_cast<int>(i);
    // The tree text is reset to the selected line as it now reads, indentation included.
    tree.Text = tree.ItemIndex >= 0 ? tree.Items[static_cast<size_t>(tree.ItemIndex)] : std::string();
}

void TINESetupDialogForm::DeleteDir() {
    THierarchyTemplate* folder = SelectedFolder();
    // The template root is never deleted; a folder is freed by the nearest owning template that
    // FindOwnerClass finds.
    if (!folder || folder == FTemplate.Get()) return;
    if (auto* parent = As<TEntity>(folder->FindOwnerClass(THierarchyTemplate::StaticClass()))) parent->FreeElement(folder);
    RefreshFolders();
    SetModified(true);
}

void TINESetupDialogForm::ClearDirs() {
    THierarchyTemplate* root = FTemplate.Get();
    if (!root) return;
    while (root->ElementsCount() > 0) root->FreeElement(root->Get(root->ElementsCount() - 1));
    RefreshFolders();
    SetModified(true);
}

void TINESetupDialogForm::CreateDirsByDisk() {
    THierarchyTemplate* root = FTemplate.Get();
    if (!root) return;
    std::string folder = InitialDir;
    // A cancelled directory dialog leaves the template as it was.
    if (!GetUserHost().SelectDirectory(Cz("Výběr adresáře pro šablonu"), folder)) return;
    {
        TElementHolder<TDirectoryElement> disk(TDirectoryElement::New());
        // The directory element lists folders only; the root's children are cleared before
        // SetTemplateElement takes the structure from it, and the holder frees it when the scope
        // ends.
        disk->DirOnly = true;
        disk->SetFileName(folder);
        while (root->ElementsCount() > 0) root->FreeElement(root->Get(root->ElementsCount() - 1));
        root->SetTemplateElement(disk.Get());
    }
    RefreshFolders();
    SetModified(true);
}

// ---- the tool ---------------------------------------------------------------------------

void TINESetupDialog::Publish(PropertyTable& t) {
    using C = TINESetupDialog;
    // Both fields are published by these names and carried into and out of the form by DoIt.
    t.Field("FileName", &C::FileName);
    t.Field("initialDir", &C::initialDir);
}

void TINESetupDialog::DoIt() {
    TINESetupDialogForm form;
    form.FileName = FileName;
    form.InitialDir = initialDir;
    // The form edits the tool's Input in place; with a non-entity input there is no container, so
    // no set is made and most commands do nothing.
    form.SetContainer(As<TEntity>(Input));
    form.ShowModal();
    // Only the file name comes back; the set was edited in place in the input entity.
    FileName = form.FileName;
}

// Makes TINESetupDialog available by class name.
void RegisterCheckSetEditorUnit() { RegisterZarixClass<TINESetupDialog>(); }

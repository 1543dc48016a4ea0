/*
 * Lets the user edit a grid of values whose columns FilterProperties names, and turns it into a
 * layer condition that selects the matching data. DoIt drives the whole flow. LoadState reads the
 * saved grid from ConditionFilter.zrx, or makes an empty one. FillForm shows it, and after OK
 * TakeForm rebuilds the state from the grid and sets Condition. The state is then saved, and
 * BuildData runs a model script with that condition. The result is held in FData and inserted into
 * the Input entity at DataIndex. The state entity holds one string list per column, in
 * FilterProperties order, then an "@_SIZE" list of named integers for the window and column
 * widths.
 */
#include "composer/condition_filter.h"

#include <memory>

#include "composition/modelfile.h"
#include "kernel/file_routines.h"
#include "kernel/string_routines.h"
#include "kernel/value_elements.h"
#include "platform/controls.h"
#include "platform/host.h"
#include "platform/files.h"
#include "platform/sysutils.h"
#include "quintel/quintel.h"
#include "kernel/element_holder.h"

namespace {

// Name of the list in the state that keeps the form's geometry and column widths, not grid values.
const char* const kSize = "@_SIZE";
// Standard virtual key codes for Enter and the Down arrow, compared in the grid's key handler.
constexpr uint16_t VK_RETURN = 13;
constexpr uint16_t VK_DOWN = 40;

// An optional minus and decimal digits within the integer range: what the condition
// language reads as the same integer.
bool PlainInteger(const std::string& cell) {
    // Only one leading minus is allowed, so "" and "-" both end at the next check with no digits
    // and are rejected.
    size_t first = !cell.empty() && cell[0] == '-' ? 1 : 0;
    if (first == cell.size()) return false;
    for (size_t i = first; i < cell.size(); ++i)
        if (cell[i] < '0' || cell[i] > '9') return false;
    int32_t n = 0;
    // The digit scan already passed, so this call only rejects values out of the 32-bit range,
    // such as "99999999999".
    return TryStrToInt(cell, n);
}

// A value for a text column is always quoted. A value for any other column stays bare only when it
// is a plain integer. Quotes inside are doubled: O'Neil gives 'O''Neil', and a numeric column's
// "1.5" gives '1.5'.
std::string FilterValue(const std::string& cell, bool text) {
    if (!text && PlainInteger(cell)) return cell;
    std::string quoted = "'";
    for (char c : cell) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// The column names FilterProperties lists, in order.
std::vector<std::string> ColumnNames(const std::string& properties) {
    // An empty FilterProperties gives no names, so the state has only its size list.
    std::vector<std::string> names;
    std::string rest = properties, name;
    while (!rest.empty()) {
        // rest is both the input and an output of the same call, so a temporary copy is passed in.
        StringAsTwoParams(std::string(rest), ',', name, rest);
        names.push_back(name);
    }
    return names;
}

// The column lists of a state: every string list but "@_SIZE", in order.
std::vector<TStringListElement*> Columns(TEntity* state) {
    std::vector<TStringListElement*> columns;
    for (int32_t i = 0; i < state->ElementsCount(); ++i)
        if (auto* list = As<TStringListElement>(state->Get(i)); list && list->GetName() != kSize)
            columns.push_back(list);
    return columns;
}

// Null when the state has no "@_SIZE" string list.
TStringListElement* SizeOf(TEntity* state) { return As<TStringListElement>(state->FindElementName(kSize)); }

// A state read from a file is taken only when it is the state of these columns: its
// column lists named as FilterProperties names them, in order, and its size list.
bool Usable(TElement* root, const std::string& properties) {
    // The checks go in order. The state's name must equal FilterProperties, ignoring case. It must
    // have a size list. Every element must be a string list. Its columns must match the listed
    // names one to one, in order, ignoring case.
    auto* state = As<TOwnerEntity>(root);
    if (!state || !AnsiSameText(state->GetName(), properties) || !SizeOf(state)) return false;
    for (int32_t i = 0; i < state->ElementsCount(); ++i)
        if (!As<TStringListElement>(state->Get(i))) return false;
    std::vector<TStringListElement*> columns = Columns(state);
    std::vector<std::string> names = ColumnNames(properties);
    if (columns.size() != names.size()) return false;
    for (size_t c = 0; c < names.size(); ++c)
        if (!AnsiSameText(columns[c]->GetName(), names[c])) return false;
    return true;
}

}  // namespace

// Each row becomes an AND of column=value terms, and rows are joined by OR. For example, titles
// {A,B}, rows {{"1","x"},{"2","y"}} and texts {false,true} give
// "@CONDITION=((A=1)AND(B='x'))OR((A=2)AND(B='y'))". No rows give just "@CONDITION=". Cells past
// the titles are ignored, and a missing text flag counts as not text.
std::string BuildFilterCondition(const std::vector<std::string>& titles,
                                 const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& texts) {
    std::string condition = "@CONDITION=";
    for (size_t r = 0; r < rows.size(); ++r) {
        condition += r == 0 ? "(" : "OR(";
        for (size_t c = 0; c < titles.size() && c < rows[r].size(); ++c) {
            const bool text = c < texts.size() && texts[c];
            condition += (c == 0 ? "(" : "AND(") + titles[c] + "=" + FilterValue(rows[r][c], text) + ")";
        }
        condition += ")";
    }
    return condition;
}

void TConditionFilterDialog::Publish(PropertyTable& t) {
    using C = TConditionFilterDialog;
    // Data is exposed through GetData and SetData, so readers never get an element that has been
    // freed.
    t.Obj<C, TElement>("Data", &C::GetData, &C::SetData);
    t.Field("DataIndex", &C::DataIndex);
    t.Field("DataDirectory", &C::DataDirectory);
    t.Field("LayerDescription", &C::LayerDescription);
    t.Field("Condition", &C::Condition);
    t.Field("FilterProperties", &C::FilterProperties);
    t.Field("FileName", &C::FileName);
}

TElement* TConditionFilterDialog::GetData() {
    // A pointer to an element that is no longer live, or no longer indexed, is dropped rather than
    // returned.
    if (FData && (!IsLive(FData) || IndexOf(FData) < 0)) FData = nullptr;
    return FData;
}

void TConditionFilterDialog::SetData(TElement* data) {
    // Clears a stale FData first, so the exchange never acts on a freed element.
    GetData();
    ExchangeFieldElement(FData, data);
}

TOwnerEntity* TConditionFilterDialog::GetState() {
    if (FState && (!IsLive(FState) || IndexOf(FState) < 0)) FState = nullptr;
    return FState;
}

// A single state file in the executable's directory serves every FilterProperties. A file written
// for other columns fails Usable and is replaced by a fresh state.
std::string TConditionFilterDialog::StateFile() { return ExecPath() + "ConditionFilter.zrx"; }

TOwnerEntity* TConditionFilterDialog::NewState() {
    TOwnerEntity* state = TOwnerEntity::New();
    // The state carries FilterProperties as its name, which Usable compares on the next load.
    state->SetName(FilterProperties);
    for (const std::string& name : ColumnNames(FilterProperties)) {
        TStringListElement* column = TStringListElement::New();
        column->SetName(name);
        state->AddElement(column);
    }
    // The size list goes last, after the column lists, mirroring the order Usable expects of the
    // columns.
    TStringListElement* size = TStringListElement::New();
    size->SetName(kSize);
    state->AddElement(size);
    return state;
}

void TConditionFilterDialog::LoadState() {
    TElementHolder<TElement> loaded;
    if (FileExists(StateFile())) {
        try {
            // A load that throws leaves loaded empty, so a fresh state is made below.
            loaded = RunAndTake(TLoad::New(StateFile()), nullptr);
        } catch (Exception&) {
            // a damaged state is made anew
        }
    }
    if (loaded && !Usable(loaded.Get(), FilterProperties)) loaded.Reset();
    // The columns are named as FilterProperties names them, whatever the file's letter case.
    if (loaded) {
        // Usable has already matched the column count to the names, so names[c] stays in range.
        std::vector<TStringListElement*> columns = Columns(As<TOwnerEntity>(loaded.Get()));
        std::vector<std::string> names = ColumnNames(FilterProperties);
        for (size_t c = 0; c < columns.size(); ++c) columns[c]->SetName(names[c]);
    }
    // Clears a stale FState before the exchange.
    GetState();
    ExchangeFieldElement(FState, loaded ? As<TOwnerEntity>(loaded.Release()) : NewState());
}

void TConditionFilterDialog::FillForm(TForm& form) {
    TOwnerEntity* state = GetState();
    TControl& grid = form["SG"];
    // Stored values of zero or below leave the form's own geometry in place.
    if (TStringListElement* size = SizeOf(state)) {
        if (int32_t v = size->GetIntegerByName("LEFT"); v > 0) form.Left = v;
        if (int32_t v = size->GetIntegerByName("TOP"); v > 0) form.Top = v;
        if (int32_t v = size->GetIntegerByName("WIDTH"); v > 0) form.Width = v;
        if (int32_t v = size->GetIntegerByName("HEIGHT"); v > 0) form.Height = v;
    }
    std::vector<TStringListElement*> columns = Columns(state);
    grid.ColCount = static_cast<int>(columns.size());
    // One header row plus the row count of the first column. TakeForm adds a value to every column
    // for each kept row, so all columns have the same length.
    grid.RowCount = columns.empty() ? 1 : columns[0]->ElementsCount() + 1;
    // Widths start at zero and take a stored "<column>_Width" value only when it is positive, for
    // example "NAME_Width" = 120.
    grid.ColWidths.assign(columns.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c) {
        int col = static_cast<int>(c);
        grid.SetCell(col, 0, columns[c]->GetName());
        for (int32_t r = 0; r < columns[c]->ElementsCount() && r + 1 < grid.RowCount; ++r)
            grid.SetCell(col, r + 1, columns[c]->GetString(r));
        if (TStringListElement* size = SizeOf(state))
            if (int32_t w = size->GetIntegerByName(columns[c]->GetName() + "_Width"); w > 0) grid.ColWidths[c] = w;
    }
}

void TConditionFilterDialog::TakeForm(TForm& form) {
    TControl& grid = form["SG"];
    // The state is rebuilt from the grid alone, so every row the user deleted or left incomplete
    // is gone from the saved file.
    TOwnerEntity* state = NewState();
    GetState();
    ExchangeFieldElement(FState, state);
    std::vector<TStringListElement*> columns = Columns(state);
    std::vector<std::string> titles;
    for (TStringListElement* column : columns) titles.push_back(column->GetName());
    std::vector<std::vector<std::string>> rows;
    // Row 0 holds the column titles, so values start at row 1.
    for (int r = 1; r < grid.RowCount; ++r) {
        std::vector<std::string> row;
        for (size_t c = 0; c < columns.size(); ++c) row.push_back(grid.Cell(static_cast<int>(c), r));
        bool complete = true;
        for (const std::string& cell : row) complete = complete && !cell.empty();
        // A row with any empty cell is dropped entirely. It is neither stored nor part of the
        // condition.
        if (!complete) continue;
        for (size_t c = 0; c < columns.size(); ++c) columns[c]->AddString(row[c]);
        rows.push_back(std::move(row));
    }
    TStringListElement* size = SizeOf(state);
    size->SetIntegerByName("LEFT", form.Left);
    size->SetIntegerByName("TOP", form.Top);
    size->SetIntegerByName("WIDTH", form.Width);
    size->SetIntegerByName("HEIGHT", form.Height);
    for (size_t c = 0; c < titles.size(); ++c)
        size->SetIntegerByName(titles[c] + "_Width", c < grid.ColWidths.size() ? grid.ColWidths[c] : 0);
    // Shrinks the grid before refilling it, so only the kept rows reappear.
    grid.RowCount = 1;
    FillForm(form);
    Condition = BuildFilterCondition(titles, rows, TextColumns(titles));
}

// A column counts as text when a field of the first layer has the same name, ignoring case, and
// the kind tkLString. If several fields match, the last one wins. With no model or no layer every
// flag is false, so only plain integers stay unquoted.
std::vector<bool> TConditionFilterDialog::TextColumns(const std::vector<std::string>& titles) {
    auto scripter = Hold(TModelScriptCreator::New());
    scripter->SetDataDirectory(DataDirectory);
    scripter->AddLayerItem(LayerDescription);
    auto script = RunTaking(scripter.Get(), nullptr);
    auto* model = As<TModelScript>(script.Get());
    std::vector<TLayerScript*> layers = model ? model->Layers() : std::vector<TLayerScript*>{};
    std::vector<TLayerField> fields = layers.empty() ? std::vector<TLayerField>{} : LayerFields(model, layers[0]);
    std::vector<bool> texts;
    for (const std::string& title : titles) {
        bool text = false;
        for (const TLayerField& f : fields)
            if (AnsiSameText(f.Name, title)) text = f.Kind == tkLString;
        texts.push_back(text);
    }
    return texts;
}

void TConditionFilterDialog::BuildData() {
    auto scripter = Hold(TModelScriptCreator::New());
    scripter->SetDataDirectory(DataDirectory);
    scripter->AddLayerItem(LayerDescription);
    // Same script as TextColumns, plus the condition as a layer property, so the created model
    // holds only the matching objects.
    scripter->AddLayerProperty(Condition);
    auto script = RunTaking(scripter.Get(), nullptr);
    // The created model replaces FData through SetData.
    SetData(RunAndTake(TModelByScriptCreator::New(), script.Get()).Release());
}

void TConditionFilterDialog::DoIt() {
    // Must run before FillForm, which reads FState.
    LoadState();
    TForm form("TConditionFilterForm");
    TControl& grid = form.Add(TControlKind::Grid, "SG");
    form.Add(TControlKind::Button, "NewCheck", Cz("Vytvoření nové kontroly"));
    form.Add(TControlKind::Button, "OpenCheck", Cz("Načtení existující kontroly ze souboru"));
    form.Add(TControlKind::Button, "SaveCheck", Cz("Uložení aktuální kontroly do aktuálního souboru"));
    form.Add(TControlKind::Button, "SaveCheckAs", Cz("Uložení kontroly pod novým názvem"));
    form.Add(TControlKind::PopupMenu, "PopupMenu1");
    grid.PopupMenu = "PopupMenu1";
    form.Add(TControlKind::MenuItem, "DeleteRow", Cz("Vyhodit řádek"), "PopupMenu1");
    form.Add(TControlKind::Panel, "AND", "AND");
    form.Add(TControlKind::Panel, "OR", "OR");
    form.Add(TControlKind::Button, "OK", "OK").ModalResult = mrOk;
    form.Add(TControlKind::Button, "Storno", "Storno").ModalResult = mrCancel;
    // Enter or Down in the last row adds a row; the grid's item index is its current row.
    form.OnKeyDown = [&grid](TForm&, uint16_t key, uint32_t) {
        if ((key == VK_RETURN || key == VK_DOWN) && grid.ItemIndex == grid.RowCount - 1) ++grid.RowCount;
    };
    FillForm(form);
    // A cancelled dialog keeps the old state file, Condition and data unchanged.
    if (form.ShowModal() != mrOk) return;
    TakeForm(form);
    // The state is saved before BuildData, so the grid is kept even if building the data fails.
    auto saver = Hold(TSave::New(StateFile()));
    saver->SetInput(GetState());
    saver->DoIt();
    BuildData();
    auto* target = As<TEntity>(Input);
    TElement* data = GetData();
    if (!target || !data) return;
    // The data is inserted at DataIndex only when that index lies within 0..last index of the
    // target, otherwise it is appended.
    if (target->ElementsCount() > 0 && target->GetLastIndex() >= DataIndex && DataIndex >= 0)
        target->InsertElement(DataIndex, data);
    else
        target->AddElement(data);
}

void RegisterConditionFilterUnit() { RegisterZarixClass<TConditionFilterDialog>(); }

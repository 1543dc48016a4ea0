/*
 * Dialogs for editing elements: a view's name, scales, control view, delayed loading and layer
 * script; a pen width in tenths; and a picture file picked from folders, with a preview.
 * TViewDialog fills TSetupViewDialog from the input view, checks both scales in the OK handler and
 * writes the values back only after OK. Layer editing replaces the model script at once through a
 * chain of tools. The pen and picture forms keep their state in fields (FWidth, FFolder) and
 * refill their controls from them on each change.
 */
#include "workbench/element_dialogs.h"

#include <cmath>
#include <memory>

#include "composition/pages.h"
#include "drive_lists.h"
#include "kernel/element_holder.h"
#include "kernel/value_elements.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "quintel/quintel.h"
#include "raster/raster.h"
#include "workbench/length_units.h"

// ---- view dialog --------------------------------------------------------------------------

TSetupViewDialog::TSetupViewDialog() : TForm("TSetupViewDialog") {
    Caption = Cz("Nastavení vlastností View");
    Add(TControlKind::Edit, "edName");
    // Preset scales for both combo boxes; any positive number typed is accepted too.
    const std::vector<std::string> scales = {"1000", "5000", "10000", "50000", "100000", "1000000"};
    Add(TControlKind::ComboBox, "edScale").Items = scales;
    Add(TControlKind::ComboBox, "edVirtualScale").Items = scales;
    Add(TControlKind::ComboBox, "edControlView");
    Add(TControlKind::CheckBox, "cbReadAfter", Cz("Opožděné načtení modelu "));
    Add(TControlKind::Button, "b_Layers", "Editace vrstev");
    // OK has no modal result here: TViewDialog's handler sets mrOk only after both scales parse.
    Add(TControlKind::Button, "OK", "OK");
    Add(TControlKind::Button, "Cancel", "Cancel").ModalResult = mrCancel;
}

namespace {

std::string ScaleText(double scale) {
    // Scales become integer text, cut toward zero (2500.7 gives "2500"). NaN, infinity and
    // magnitudes from about 9.2e18 up, which would overflow int64, fall back to FloatToStr.
    if (!std::isfinite(scale) || std::fabs(scale) >= 9.2e18) return FloatToStr(scale);
    return IntToStr(static_cast<int64_t>(std::trunc(scale)));
}

// Zero, negative or unparsable text is refused.
bool ScaleOk(const std::string& text, double& v) { return ParseNumber(text, v) && v > 0; }

}  // namespace

// Turns the view's model script into lines, lets the layer dialog edit them and builds a new
// script from the result. Each step's output is held, so it is freed when a later step gives
// nothing. The old script is replaced at once, whatever the outer dialog's outcome.
void TViewDialog::EditLayers(TView* view) {
    auto lines = RunAndTake(TStringListFromModelScript::New(), view->GetModelScript());
    auto dialog = Hold(TLayerImportDialog::New());
    dialog->SetDataDirectory(DataDirectory);
    auto edited = RunTaking(dialog.Get(), lines.Get());
    lines.Reset();
    if (!edited) return;  // cancelled: the script stays
    auto creator = Hold(TModelScriptCreator::New());
    creator->SetDataDirectory(DataDirectory);
    auto script = RunTaking<TModelScript>(creator.Get(), edited.Get());
    edited.Reset();
    // A creator that made no script leaves the old one in place.
    if (!script) return;
    view->FreeElement(view->GetModelScript());
    view->AddElement(script.Get());
    script.Release();
}

void TViewDialog::DoIt() {
    TTool::DoIt();
    TView* view = As<TView>(Input);
    if (!view) return;
    auto form = std::make_unique<TSetupViewDialog>();
    TForm& f = *form;
    f["edName"].Text = view->GetName();
    f["edScale"].Text = ScaleText(view->GetScale());
    f["edVirtualScale"].Text = ScaleText(view->GetVirtualScale());
    f["cbReadAfter"].Checked = view->GetReadAfter();
    TControl& control = f["edControlView"];
    // The control-view choices are the names of the views directly on the owning desktop; with
    // none, the view's own name is the only choice.
    if (TEntity* desk = view->FindOwnerClass(TDesktop::StaticClass())) {
        for (int i = 0; i < desk->ElementsCount(); ++i)
            if (As<TView>(desk->Get(i))) control.Items.push_back(desk->Get(i)->GetName());
    }
    if (control.Items.empty()) control.Items.push_back(view->GetName());
    control.Text = view->GetControlViewName();
    // Layer edits reach the view at once, even if this dialog is then cancelled.
    f["b_Layers"].OnClick = [this, view](TControl&) { EditLayers(view); };
    f["OK"].OnClick = [view](TControl& c) {
        TForm& form = c.Form();
        double scale = 0, virtualScale = 0;
        bool ok = true;
        // A refused scale is set back to the view's current value and ModalResult stays unset, so
        // the form stays open showing the restored text.
        if (!ScaleOk(form["edScale"].Text, scale)) {
            form["edScale"].Text = ScaleText(view->GetScale());
            ok = false;
        }
        if (!ScaleOk(form["edVirtualScale"].Text, virtualScale)) {
            form["edVirtualScale"].Text = ScaleText(view->GetVirtualScale());
            ok = false;
        }
        if (ok) form.ModalResult = mrOk;  // a refused field keeps the form open
    };
    if (f.ShowModal() != mrOk) return;
    // Parsed again for the values, since the OK handler keeps its own locally.
    double scale = 0, virtualScale = 0;
    if (!ScaleOk(f["edScale"].Text, scale) || !ScaleOk(f["edVirtualScale"].Text, virtualScale)) return;
    // Every field is written back, changed or not.
    view->SetName(f["edName"].Text);
    view->SetScale(scale);
    view->SetVirtualScale(virtualScale);
    view->SetControlViewName(f["edControlView"].Text);
    view->SetReadAfter(f["cbReadAfter"].Checked);
}

// ---- pen width dialog ---------------------------------------------------------------------

TPenWidthDialog::TPenWidthDialog() : TForm("TPenWidthDialog") {
    Caption = Cz("Síla pera");
    // FFilling keeps the handler from reacting to text that Show writes. A parsed width under 0.1
    // counts as 0, and text that does not parse is replaced by the current width.
    Add(TControlKind::Edit, "ed_Width").OnChange = [this](TControl& c) {
        if (FFilling) return;
        double v = 0;
        if (ParseNumber(c.Text, v))
            FWidth = v < 0.1 ? 0 : v;
        else
            Show();
    };
    // Both buttons share one handler, stepping the width by +0.1 or -0.1.
    for (int step : {1, -1})
        Add(TControlKind::Button, step > 0 ? "ed_WidthUp" : "ed_WidthDown").OnClick = [this, step](TControl&) {
            SetWidth(FWidth + step * 0.1);
        };
    Add(TControlKind::Button, "OK", "OK").ModalResult = mrOk;
    Add(TControlKind::Button, "Storno", "Storno").ModalResult = mrCancel;
    Show();
}

void TPenWidthDialog::SetWidth(double mm) {
    // The 1e-9 slack keeps a width that lands a hair under 0.1 after repeated steps at 0.1;
    // anything lower, such as -0.1 after stepping down from 0, becomes 0.
    FWidth = mm < 0.1 - 1e-9 ? 0 : mm;
    Show();
}

void TPenWidthDialog::Show() {
    // Guards the write below so OnChange ignores it.
    FFilling = true;
    (*this)["ed_Width"].Text = FixedText(FWidth, 7, 1);
    FFilling = false;
}

// ---- picture dialog -----------------------------------------------------------------------

TNewBMPDlg::TNewBMPDlg() : TForm("TNewBMPDlg") {
    Caption = Cz("Otevření souboru BMP");
    TControl& drive = Add(TControlKind::ComboBox, "Drive");
    drive.Items = DriveItems();
    // A drive choice shows the drive text followed by a backslash as the folder.
    drive.OnChange = [this](TControl& c) { SetFolder(c.Text + "\\"); };
    Add(TControlKind::ListBox, "Directory").OnChange = [this](TControl& c) {
        // Text equal to the selected item means a listed subfolder was picked, so it is resolved
        // against the current folder; any other text is taken as a typed path.
        if (c.ItemIndex >= 0 && c.ItemIndex < static_cast<int>(c.Items.size()) && c.Text == c.Items[c.ItemIndex])
            SetFolder(FolderOfItem(FFolder, c.Text));
        else
            SetFolder(c.Text);
    };
    Add(TControlKind::ListBox, "FileList").OnChange = [this](TControl& c) { Preview(c.Text); };
    Add(TControlKind::Panel, "Panel");
    Add(TControlKind::Image, "Image");
    Add(TControlKind::Button, "OK", "OK").ModalResult = mrOk;
    Add(TControlKind::Button, "Storno", "Storno").ModalResult = mrCancel;
    ShowFolder(GetCurrentDir());
}

void TNewBMPDlg::SetFolder(const std::string& folder) {
    // An empty or missing folder redisplays the current one, which also clears both lists and
    // their selection.
    if (!folder.empty() && DirectoryExists(folder)) ShowFolder(folder);
    else ShowFolder(FFolder);
}

void TNewBMPDlg::ShowFolder(const std::string& folder) {
    FFolder = folder;
    TControl& dirs = (*this)["Directory"];
    dirs.Text = folder;
    dirs.ItemIndex = -1;
    dirs.Items.clear();
    TControl& files = (*this)["FileList"];
    files.Items.clear();
    files.ItemIndex = -1;
    files.Text.clear();
    TSearchRec rec;
    std::vector<std::string> masks;
    // FileMask is split at ';', so "*.bmp;*.jpg" gives two masks; an empty mask gives none, and
    // then no file is listed.
    for (std::string m = FileMask(); !m.empty();) {
        size_t p = m.find(';');
        masks.push_back(m.substr(0, p));
        m = p == std::string::npos ? std::string() : m.substr(p + 1);
    }
    // Directories are asked for too; "." is dropped and ".." kept, so the list can go up a level.
    for (int r = FindFirst(IncludeTrailingPathDelimiter(folder) + "*.*", faDirectory, rec); r == 0; r = FindNext(rec)) {
        if (rec.Attr & faDirectory) {
            if (rec.Name != ".") dirs.Items.push_back(rec.Name);
            continue;
        }
        for (const std::string& m : masks)
            if (MatchesMask(rec.Name, m)) {
                files.Items.push_back(rec.Name);
                break;
            }
    }
    FindClose(rec);
    (*this)["Drive"].Text = DriveOf(folder);
}

void TNewBMPDlg::Preview(const std::string& name) {
    TControl& image = (*this)["Image"];
    // Cleared first, so an empty name or a file that fails to load leaves the preview empty.
    image.Caption.clear();
    image.Value = image.MaxValue = 0;
    if (name.empty()) return;
    try {
        TRasterImage picture;
        LoadPictureFile(IncludeTrailingPathDelimiter(FFolder) + name, picture);
        image.Caption = name;  // the picture shown, and its size
        // Value and MaxValue carry the picture's width and height.
        image.Value = picture.Width();
        image.MaxValue = picture.Height();
    } catch (Exception&) {
        // a file that is no picture shows nothing
    }
}

std::string TNewBMPDlg::FileName() const {
    const std::string& name = (*this)["FileList"].Text;
    // Empty when no file is chosen, not the bare folder.
    return name.empty() ? std::string() : IncludeTrailingPathDelimiter(FFolder) + name;
}

void TNewBMPDlg::SetFileName(const std::string& path) {
    // The folder is shown first, so the name is picked from the refilled list.
    SetFolder(ExtractFileDir(path));
    (*this)["FileList"].Pick(ExtractFileName(path));
}

void TNewBMPDlg::SetPanelHeight(int height) {
    (*this)["Panel"].Value = height;
    (*this)["FileList"].Value = height - 133;
}

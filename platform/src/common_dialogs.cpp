/*
 * Save and font dialogs are built as forms of named controls, alongside a save chooser that the
 * user host drives. TSaveDialog fills its type combo with Filter's descriptions before ShowModal.
 * After OK it completes the typed name with InitialDir for a relative name and DefaultExt when
 * there is no extension, then asks before an existing file is replaced. ChooseSaveFile asks the
 * host for a name and asks again whenever the user declines to replace a file. TFontDialog copies
 * FontName and FontSize into its edit and spin controls and reads them back on OK.
 */
#include "platform/common_dialogs.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/sysutils.h"

namespace {

// Filter alternates descriptions and patterns separated by '|', and the even parts are the
// descriptions: 'Text|*.txt|All|*.*' gives Text and All. An empty filter gives one empty
// description.
std::vector<std::string> FilterDescriptions(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::string> descriptions;
    for (size_t i = 0; i < parts.size(); i += 2) descriptions.push_back(parts[i]);
    return descriptions;
}

// The question before an existing file is replaced, titled as the save dialog.
bool ReplaceConfirmed(const std::string& name, const std::string& title) {
    return HostMessageBox(name + Cz(" již existuje.") + "\r" + Cz("Chcete jej nahradit?"),
                          title.empty() ? Cz("Uložit jako") : title, mtWarning, {mbYes, mbNo}) == mrYes;
}

void AddOkCancel(TForm& form) {
    form.Add(TControlKind::Button, "OK", "OK").ModalResult = mrOk;
    form.Add(TControlKind::Button, "Cancel", "Storno").ModalResult = mrCancel;
}

}  // namespace

TSaveDialog::TSaveDialog() : TForm("TSaveDialog") {
    Add(TControlKind::Edit, "FileName");
    Add(TControlKind::ComboBox, "FileType").OnChange = [this](TControl& c) {
        // FilterIndex counts from 1 while the combo's ItemIndex counts from 0.
        FilterIndex = c.ItemIndex + 1;
        if (OnTypeChange) OnTypeChange(*this);
    };
    AddOkCancel(*this);
}

bool TSaveDialog::Execute() {
    Caption = Title;
    TControl& type = (*this)["FileType"];
    type.Items = FilterDescriptions(Filter);
    // Clamped to the range 1 to the item count: FilterIndex 5 with three types selects the third,
    // and 0 selects the first.
    int index = std::clamp(FilterIndex, 1, std::max<int>(1, static_cast<int>(type.Items.size())));
    type.ItemIndex = type.Items.empty() ? -1 : index - 1;
    type.Text = type.Items.empty() ? std::string() : type.Items[static_cast<size_t>(index - 1)];
    (*this)["FileName"].Text = ExtractFileName(FileName);
    ModalResult = mrNone;
    if (ShowModal() != mrOk) return false;
    std::string name = Trim((*this)["FileName"].Text);
    if (name.empty()) return false;
    // A leading path delimiter or a drive such as 'C:' counts as absolute, so the name is kept as
    // typed.
    bool absolute = IsPathDelimiter(name[0]) || (name.size() >= 2 && name[1] == ':');
    if (!absolute && !InitialDir.empty()) name = IncludeTrailingPathDelimiter(InitialDir) + name;
    if (ExtractFileExt(name).empty() && !DefaultExt.empty()) name += "." + DefaultExt;
    if (OverwritePrompt && FileExists(name) && !ReplaceConfirmed(name, Title)) return false;
    FileName = name;
    return true;
}

bool UserHost::SaveFile(const std::string&, const std::string& filter, const std::string& initialDir,
                        std::string& fileName) {
    return SelectFile(filter, initialDir, fileName);
}

bool ChooseSaveFile(const std::string& title, const std::string& filter, const std::string& initialDir,
                    std::string& fileName, bool overwritePrompt) {
    std::string name = fileName;
    for (;;) {
        // A cancelled or blank choice returns false. Declining to replace asks again, starting
        // from the name last chosen.
        if (!GetUserHost().SaveFile(title, filter, initialDir, name) || Trim(name).empty()) return false;
        if (!overwritePrompt || !FileExists(name) || ReplaceConfirmed(name, title)) break;
    }
    fileName = name;
    return true;
}

TFontDialog::TFontDialog() : TForm("TFontDialog") {
    Caption = Cz("Písmo");
    Add(TControlKind::Edit, "FontName");
    TControl& size = Add(TControlKind::SpinEdit, "FontSize");
    size.MinValue = 1;
    size.MaxValue = 1638;
    AddOkCancel(*this);
}

bool TFontDialog::Execute() {
    (*this)["FontName"].Text = FontName;
    (*this)["FontSize"].Value = FontSize;
    ModalResult = mrNone;
    if (ShowModal() != mrOk) return false;
    std::string name = Trim((*this)["FontName"].Text);
    if (name.empty()) return false;
    FontName = name;
    // The size read back is at least 1 whatever the spin control holds.
    FontSize = std::max(1, static_cast<int>((*this)["FontSize"].Value));
    return true;
}

/*
 * Dialog that lets the user pick a CUPS queue, paper and orientation for Printer() and stores the
 * choice in an ini file; LoadPrinterChoice reads it back. Queues holds the listed printers, and
 * ShowPapers refills the paper list and orientation whenever the printer combo changes. Execute
 * fills the controls, shows the dialog modally and, on OK, passes the choice to Printer().SetQueue
 * before writing it to the ini file.
 */
#include "device/printer_setup_dialog.h"

#include <algorithm>

#include "device/printer.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"

namespace {

// Any index outside the list, such as -1 for no selection, gives null.
const TPrintQueue* QueueAt(const std::vector<TPrintQueue>& queues, int index) {
    return index >= 0 && index < static_cast<int>(queues.size()) ? &queues[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

TPrinterSetupDialog::TPrinterSetupDialog() : TForm("TPrinterSetupDialog") {
    Caption = Cz("Nastavení tisku");
    Add(TControlKind::Label, "l_Printer", Cz("Tiskárna:"));
    Add(TControlKind::ComboBox, "cb_Printer").OnChange = [this](TControl&) { ShowPapers(); };
    Add(TControlKind::Label, "l_Paper", Cz("Papír:"));
    Add(TControlKind::ComboBox, "cb_Paper");
    Add(TControlKind::RadioButton, "r_Portrait", Cz("Na výšku")).Checked = true;
    Add(TControlKind::RadioButton, "r_Landscape", Cz("Na šířku"));
    Add(TControlKind::Label, "l_Target");
    Add(TControlKind::Button, "OK", "OK").ModalResult = mrOk;
    Add(TControlKind::Button, "Storno", "Storno").ModalResult = mrCancel;
}

// The paper sizes and orientation of the chosen queue, the printer's choice where it fits.
void TPrinterSetupDialog::ShowPapers() {
    // Cleared first, so no paper of a previously selected queue remains.
    TControl& paper = (*this)["cb_Paper"];
    paper.Items.clear();
    paper.ItemIndex = -1;
    paper.Text.clear();
    const TPrintQueue* q = QueueAt(Queues, (*this)["cb_Printer"].ItemIndex);
    if (!q) return;
    // Only the queue Printer() already uses shows its chosen media and orientation; any other
    // shows its own defaults.
    bool chosen = q->name == Printer().Queue();
    std::string media = chosen && !Printer().Media().empty() ? Printer().Media() : q->defaultMedia;
    for (const TPaperSize& p : q->papers) {
        paper.Items.push_back(FromOsName(p.name));
        if (p.media == media) paper.ItemIndex = static_cast<int>(paper.Items.size()) - 1;
    }
    // When the wanted media is not listed, the first paper is selected.
    if (paper.ItemIndex < 0 && !paper.Items.empty()) paper.ItemIndex = 0;
    if (paper.ItemIndex >= 0) paper.Text = paper.Items[static_cast<size_t>(paper.ItemIndex)];
    bool landscape = chosen ? Printer().Landscape().value_or(q->landscapeDefault) : q->landscapeDefault;
    (*this)["r_Landscape"].Checked = landscape;
    (*this)["r_Portrait"].Checked = !landscape;
}

bool TPrinterSetupDialog::Execute(const std::string& iniFileName) {
    // A caller can fill Queues and set QueuesKnown; otherwise the server is asked on each Execute.
    if (!QueuesKnown) Queues = Printer().Queues();
    TControl& printer = (*this)["cb_Printer"];
    printer.Items.clear();
    // Index 0 is the default queue, because Queues puts it first; the queue Printer() uses then
    // overrides it.
    printer.ItemIndex = Queues.empty() ? -1 : 0;
    for (const TPrintQueue& q : Queues) {
        printer.Items.push_back(FromOsName(q.name));
        if (q.name == Printer().Queue()) printer.ItemIndex = static_cast<int>(printer.Items.size()) - 1;
    }
    printer.Text = printer.ItemIndex >= 0 ? printer.Items[static_cast<size_t>(printer.ItemIndex)] : std::string();
    ShowPapers();
    (*this)["l_Target"].Caption =
        Queues.empty() ? Cz("Tisk do souboru \"") + FromOsName(Printer().FileName()) + Cz("\": žádná tiskárna") : "";
    ModalResult = mrNone;
    if (ShowModal() != mrOk) return false;
    const TPrintQueue* q = QueueAt(Queues, printer.ItemIndex);
    // With no queue listed, OK changes nothing and returns false.
    if (!q) return false;
    std::string media;
    int paper = (*this)["cb_Paper"].ItemIndex;
    // Paper items were added one per entry of q->papers in order, so the index maps straight back
    // to its media.
    if (paper >= 0 && paper < static_cast<int>(q->papers.size())) media = q->papers[static_cast<size_t>(paper)].media;
    bool landscape = (*this)["r_Landscape"].Checked;
    Printer().SetQueue(q->name, media, landscape);
    // The choice is already applied, so a failed ini write only shows its error.
    try {
        TIniFile ini(iniFileName);
        ini.WriteString(kPrinterSection, kPrinterKey, FromOsName(q->name));
        ini.WriteString(kPrinterSection, kPaperKey, media);
        ini.WriteBool(kPrinterSection, kLandscapeKey, landscape);
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    }
    return true;
}

// Without a saved printer nothing changes; a missing landscape key leaves the orientation to the
// queue's default.
void LoadPrinterChoice(const std::string& iniFileName) {
    try {
        TIniFile ini(iniFileName);
        if (!ini.ValueExists(kPrinterSection, kPrinterKey)) return;
        std::optional<bool> landscape;
        if (ini.ValueExists(kPrinterSection, kLandscapeKey)) landscape = ini.ReadBool(kPrinterSection, kLandscapeKey, false);
        Printer().SetQueue(ToUtf8(ini.ReadString(kPrinterSection, kPrinterKey, "")),
                           ini.ReadString(kPrinterSection, kPaperKey, ""), landscape);
    } catch (const Exception&) {
        // An unreadable ini file keeps the default printer.
    }
}

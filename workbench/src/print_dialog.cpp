/*
 * Runs a print dialog as a tool. TPrintDialogTool owns a TPrnDlg form, an image device that draws
 * the preview into the form's bitmap, and a preview desktop. That desktop holds an outline of the
 * input desktop and a TPrintPages grid of sheets laid out for the print device. Form controls post
 * messages back to the tool, whose HandleMessage changes scale, overlap, centring or line
 * rasterizing and redraws. DoIt loads ini settings, shows the form modally and, on OK, makes the
 * grid the Output and polls the printer with ticks queued on one shared hidden window. Queued
 * ticks and frees name a tool by address and are dropped once it has left the live set.
 */
#include "workbench/print_dialog.h"

#include <algorithm>
#include <unordered_set>

#include "device/printer.h"
#include "kernel/class_registry.h"
#include "kernel/string_routines.h"
#include "kernel/world.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"
#include "workbench/map_window_form.h"

namespace {

constexpr uint32_t kTimerTick = 0x0113;
// A private message number above WM_USER, so it does not collide with system messages.
constexpr uint32_t kFreeTool = WM_USER + 1;

// The dialogs alive; queued ticks and frees name one by address.
std::unordered_set<TPrintDialogTool*>& LiveDialogs() {
    static std::unordered_set<TPrintDialogTool*> live;
    return live;
}

// One window of every print dialog for the timer and the deferred freeing.
void* DialogWindow() {
    // Created once, on first call; every dialog shares this window. lParam carries the tool's
    // address, and any address no longer in the live set is ignored, so a tick or free queued
    // before Destroy is harmless.
    static void* handle = [] {
        void* h = AllocateWindowHandle();
        RegisterWindowProc(h, [](TMsg& m) -> intptr_t {
            auto* tool = reinterpret_cast<TPrintDialogTool*>(m.lParam);
            if (!LiveDialogs().count(tool)) return 0;
            if (m.message == kTimerTick) tool->TimerTick();
            else if (m.message == kFreeTool) Free(tool);
            return 0;
        });
        return h;
    }();
    return handle;
}

// Yields null when the creator class is not registered, cannot be created, or throws while
// running; Release hands the script to the caller.
TInterpretScript* DefaultInterpretScript() {
    if (!GetZarixClass("TUniversalGravoScriptCreator")) return nullptr;
    auto* creator = As<TTool>(CreateElementByName("TUniversalGravoScriptCreator"));
    if (!creator) return nullptr;
    TInterpretScript* script = nullptr;
    try {
        script = RunAndTake<TInterpretScript>(creator, nullptr).Release();
    } catch (const Exception&) {
        // Without a script the dialog offers none, as without the class.
    }
    return script;
}

}  // namespace

// Uses the main tool's IniFileName property; when it is empty, uses the program's file name with
// its extension changed to ".INI".
std::string PrintIniFileName() {
    std::string name = MainToolPropString("IniFileName");
    return name.empty() ? ChangeFileExt(Application().ExeName(), ".INI") : name;
}

// ---- TPrnDlg -----------------------------------------------------------------------------

TPrnDlg::TPrnDlg(TPrintDialogTool* tool) : TForm("TPrnDlg"), FTool(tool) {
    Caption = Cz("Tiskový dialog");
    Add(TControlKind::Label, "l_Scale", Cz("Měřítko 1 : "));
    TControl& scale = Add(TControlKind::Edit, "ed_Scale");
    // The scale starts at 1 : 1 and the overlap at 0 mm.
    scale.Text = "1";
    Add(TControlKind::Label, "l_Overlap", Cz("Přesah v mm:"));
    TControl& overlap = Add(TControlKind::Edit, "ed_Overlap");
    overlap.Text = "0";
    Add(TControlKind::CheckBox, "b_FitToPage", Cz("Zarovnat na stránku")).OnClick = [this](TControl&) {
        Post(tm_FitToPage);
    };
    Add(TControlKind::CheckBox, "b_CenterPage", Cz("Vycentrovat v rámci stránky (stránek)")).OnClick =
        [this](TControl&) { Post(tm_CentreToggled); };
    Add(TControlKind::CheckBox, "b_RasterLines", Cz("Rastrovat linie prostředky Zarixu ")).OnClick =
        [this](TControl&) { Post(tm_RasterLinesToggled); };
    Add(TControlKind::CheckBox, "b_CutMark", Cz("Značky pro ořez")).Enabled = false;
    // The preview bitmap starts at 240 × 320 pixels; the image device adapts to its size when
    // drawing.
    FBitmap.SetSize(240, 320);
    // The preview: the sheet grid over the desktop, drawn into the bitmap.
    Add(TControlKind::Image, "Image").Pixels = [this] { return RasterPixels(FBitmap); };
    Add(TControlKind::GroupBox, "g_Pages");
    TControl& all = Add(TControlKind::RadioButton, "r_AllPages", Cz("Všechno"), "g_Pages");
    all.Checked = true;
    TControl& some = Add(TControlKind::RadioButton, "r_Pages", Cz("Pouze stránky:"), "g_Pages");
    TControl& pages = Add(TControlKind::Edit, "ed_Pages", {}, "g_Pages");
    pages.Enabled = false;
    // Both radio buttons share this handler: the page edit is enabled only while r_Pages is
    // checked.
    all.OnClick = [this](TControl&) { (*this)["ed_Pages"].Enabled = (*this)["r_Pages"].Checked; };
    some.OnClick = all.OnClick;
    Add(TControlKind::Label, "lbStart");
    Add(TControlKind::Label, "lbTime");
    Add(TControlKind::Button, "Tisk", "Tisk").OnClick = [this](TControl&) { PrintPressed(); };
    (*this)["Tisk"].ModalResult = mrOk;
    // Before printing, ModalResult ends the modal dialog as cancelled. While printing, the form is
    // shown non-modally, so Close is needed, and stopping the timer ends the polling.
    Add(TControlKind::Button, "Storno", "Storno").OnClick = [this](TControl&) {
        SetTimerEnabled(false);
        if (FPrintStarted) Close();
    };
    (*this)["Storno"].ModalResult = mrCancel;
    Add(TControlKind::Button, "Napoveda", Cz("&Nápověda"));

    scale.OnExit = [this](TControl& c) {
        // A valid number is posted as pending; anything else keeps the focus in the edit.
        if (StringIsFloat(Trim(c.Text))) Post(tm_ScaleEntered, true);
        else KeepFocus(c);
    };
    overlap.OnExit = [this](TControl& c) {
        int32_t mm = 0;
        // The overlap must be a whole number of millimetres and, when a check is set, must fit the
        // print sheet.
        if (!TryStrToInt(Trim(c.Text), mm) || (OverlapFits && !OverlapFits(mm))) KeepFocus(c);
        else Post(tm_OverlapEntered, true);
    };
    // Focus that was refused goes back to the edit it left.
    for (const auto& c : Controls())
        c->OnEnter = [this](TControl&) {
            // A refused edit is restored once: the first control entered afterwards hands the
            // focus back to it and clears FRefocus.
            if (TControl* back = FRefocus) {
                FRefocus = nullptr;
                SetActiveControl(back);
            }
        };
    FClock.Interval = TimerInterval;
    // The clock is one-shot: it disables itself and queues a single tick.
    FClock.OnTimer = [this] {
        FClock.SetEnabled(false);
        ArmTimer();
    };
    OnShow = [this](TForm&) { Post(tm_ReView); };
    OnClose = [this](TForm&) {
        // FormClosed is called only while the tool is still in the live set.
        if (FTool && LiveDialogs().count(FTool)) FTool->FormClosed();
    };
}

TPrnDlg::~TPrnDlg() { FTimer = false; }

void TPrnDlg::Post(int32_t msg, bool pending) {
    // Messages for a tool that has left the live set are dropped. Pending messages are remembered
    // until the handler calls Taken, so DoIt can apply an edit whose exit was never handled.
    if (!FTool || !LiveDialogs().count(FTool)) return;
    if (pending) FPending.insert(msg);
    FTool->PostMsg(msg, FTool, nullptr, false);
}

void TPrnDlg::KeepFocus(TControl& edit) { FRefocus = &edit; }

void TPrnDlg::PrintPressed() {
    // Runs once; it disables every setting that would change the grid during the print.
    if (FPrintStarted) return;
    FPrintStarted = true;
    Caption = Cz("... tiskne se");
    for (const char* name : {"Tisk", "b_FitToPage", "b_CenterPage", "b_CutMark", "b_RasterLines", "ed_Scale", "ed_Overlap"})
        (*this)[name].Enabled = false;
}

// Switching on from off sends a tick at once; switching off also stops a waiting clock. Switching
// on while already on queues no second tick.
void TPrnDlg::SetTimerEnabled(bool on) {
    bool was = FTimer;
    FTimer = on;
    if (!on) FClock.SetEnabled(false);
    if (on && !was) ArmTimer();
}

void TPrnDlg::ArmTimerLater() {
    // Unlike ArmTimer, the tick comes only after the clock's TimerInterval.
    if (FTimer) FClock.SetEnabled(true);
}

void TPrnDlg::ArmTimer() {
    // The tick carries the tool's address, which the window procedure checks against the live set.
    if (FTimer && FTool) PostMessage(DialogWindow(), kTimerTick, 0, reinterpret_cast<intptr_t>(FTool));
}

// ---- TPrintDialogTool --------------------------------------------------------------------

void TPrintDialogTool::Create() {
    inherited::Create();
    // The tool joins the live set before the form exists, so messages the form posts are
    // delivered. The form must exist before its bitmap is bound, and the device before the
    // interpret is bound to it.
    LiveDialogs().insert(this);
    CreateForm();
    CreateDevice();
    BindDeviceToForm();
    CreateInterpret();
    BindInterpretDevice();
}

void TPrintDialogTool::Destroy() {
    // Leaving the live set first makes any queued tick or free a no-op.
    LiveDialogs().erase(this);
    // The print device is the job's: let go of it before anything is freed.
    FPrintDevice = nullptr;
    // A live grid lets go of the print device too.
    if (FGrid && IsLive(FGrid)) FGrid->SetDevice(nullptr);
    // The form is freed first, which detaches the device's image, then the preview. The preview
    // device is freed last: it is still the tool's device while inherited Destroy runs.
    FreeForm();
    FreePreview();
    inherited::Destroy();
    FInterpret = nullptr;
    Free(FPreviewDevice);
    FPreviewDevice = nullptr;
}

void TPrintDialogTool::CreateForm() {
    FForm = new TPrnDlg(this);
    // Millimetres are divided by 1000 into the device's real units; with no print device, any
    // value fits. Example: a sheet 0.2 × 0.3 accepts 99 mm (0.099 < 0.1) but refuses 100 mm.
    FForm->OverlapFits = [this](int32_t mm) {
        TDevice* d = GetPrintDevice();
        if (!d) return true;
        double overlap = mm / 1000.0;
        // Fitting subtracts the overlap twice, the grid once: both must leave a step.
        return overlap < d->GetRealWidth() / 2 && overlap < d->GetRealHeight() / 2;
    };
}

void TPrintDialogTool::CreateDevice() {
    FPreviewDevice = TImageCanvasDevice::New();
    // The preview device becomes the tool's device, which ReView draws on.
    SetDevice(FPreviewDevice);
}

void TPrintDialogTool::BindDeviceToForm() {
    // The device draws into the form's bitmap, which the Image control shows through RasterPixels.
    if (FForm && FPreviewDevice) FPreviewDevice->SetImage(&FForm->Bitmap());
}

void TPrintDialogTool::CreateInterpret() {
    TUniversalInterpret* u = TUniversalInterpret::New();
    if (TInterpretScript* script = DefaultInterpretScript()) u->SetScript(script);
    // The interpret is created even without a script.
    SetInterpret(u);
}

void TPrintDialogTool::BindInterpretDevice() {
    if (TInterpret* i = GetInterpret()) i->SetDevice(GetDevice());
}

bool TPrintDialogTool::GetFormVisible() { return FForm && FForm->Visible; }

void TPrintDialogTool::SetFormVisible(bool visible) {
    if (!FForm) return;
    if (visible) FForm->Show();
    else FForm->Hide();
}

void TPrintDialogTool::FreeForm() {
    // FForm is cleared before the delete, so calls made while the form is being destroyed see no
    // form. The device drops its image before the bitmap goes away with the form.
    TPrnDlg* form = FForm;
    FForm = nullptr;
    if (FPreviewDevice && form) FPreviewDevice->SetImage(nullptr);
    delete form;
}

void TPrintDialogTool::FreePreview() {
    // The outline and grid were added to the preview, so only the pointers to them are cleared
    // here. The tool's Input is reset only when it is this preview, and the preview is freed only
    // if still live.
    TDesktop* preview = FPreview;
    FPreview = nullptr;
    FOutline = nullptr;
    FGrid = nullptr;
    if (Output == preview) Output = nullptr;
    Output = nullptr;
    if (Input == preview) inherited::SetInput(nullptr);
    if (preview && IsLive(preview)) Free(preview);
}

TDevice* TPrintDialogTool::GetPrintDevice() const {
    // The serial check turns a freed print device into null.
    return FPrintDevice && IsLive(FPrintDevice, FPrintDeviceSerial) ? FPrintDevice : nullptr;
}

void TPrintDialogTool::SetPrintDevice(TDevice* device) {
    FPrintDevice = device;
    FPrintDeviceSerial = device ? device->Serial() : 0;
    // A live grid follows the new device at once.
    if (FGrid && IsLive(FGrid)) FGrid->SetDevice(device);
}

TDesktop* TPrintDialogTool::GetSource() const {
    return FSource && IsLive(FSource, FSourceSerial) ? FSource : nullptr;
}

TPrintPages* TPrintDialogTool::GetPages() {
    // A stale grid pointer is dropped. A new grid is built only when both a print device and a
    // preview exist, so this can return null. The grid is inserted at index 0, ahead of the
    // outline, and fits to one page according to FMultiPage.
    if (FGrid && !IsLive(FGrid)) FGrid = nullptr;
    if (!FGrid && GetPrintDevice() && FPreview) {
        FGrid = TPrintPages::New();
        FGrid->SetFitToOne(FMultiPage);
        FGrid->SetDevice(GetPrintDevice());
        FPreview->InsertElement(0, FGrid);
        FGrid->SetSource(GetSource());
    }
    return FGrid;
}

void TPrintDialogTool::ReleaseGrid() {
    TPrintPages* grid = FGrid && IsLive(FGrid) ? FGrid : nullptr;
    FGrid = nullptr;
    if (Output == grid) Output = nullptr;
    if (!grid) return;
    // A grid that lives in the preview is freed through it, otherwise on its own. The preview's
    // bounds are then recomputed without it, and a later GetPages builds a new grid.
    if (FPreview && FPreview->IndexOf(grid) >= 0) FPreview->FreeElement(grid);
    else Free(grid);
    RecomputePreview();
}

void TPrintDialogTool::RecomputePreview() {
    if (!FPreview) return;
    // The preview rectangle becomes the union of the outline and a non-empty, live grid.
    FPreview->GetRect()->Clear();
    if (FOutline) FPreview->UpdateRect(FOutline->Rect());
    if (FGrid && IsLive(FGrid) && !FGrid->Rect().IsEmpty()) FPreview->UpdateRect(FGrid->Rect());
}

void TPrintDialogTool::SetInput(TElement* element) {
    auto* desktop = As<TDesktop>(element);
    // Input that is not a desktop is ignored, leaving the old preview in place.
    if (!desktop) return;
    FreePreview();
    FSource = desktop;
    FSourceSerial = desktop->Serial();
    FPreview = TDesktop::New();
    FOutline = TDrawRectangle::New();
    // The outline spans the source desktop's bounds; the tool's own input becomes this preview,
    // not the source.
    FOutline->SetRect(desktop->GetMinX(), desktop->GetMinY(), desktop->GetMaxX(), desktop->GetMaxY());
    FOutline->SetPenColor(0x0000FF);
    FOutline->SetPenWidth(0.002);
    FOutline->SetBrushStyle(bsClear);
    FPreview->AddElement(FOutline);
    GetPages();
    RecomputePreview();
    inherited::SetInput(FPreview);
}

// scale and overlap are the values to restore. A grid with too many pages or no step is reported,
// reset to them, and the scale edit shows the restored scale. Returns true only when the new grid
// is kept.
bool TPrintDialogTool::AcceptGrid(double scale, double overlap) {
    TPrintPages* grid = GetPages();
    if (!grid) return false;
    if (grid->GetTooManyPages() || grid->GetNoStep()) {
        ShowErrorMessage(Cz("Tisk by měl příliš mnoho stránek (více než ") + IntToStr(TPrintPages::MaxPages) +
                         Cz("), nastavení se nemění."));
        grid->SetOverlap(overlap);
        grid->SetScale(scale);
        if (FForm) (*FForm)["ed_Scale"].Text = FloatToStr(grid->GetScale());
        RecomputePreview();
        return false;
    }
    RecomputePreview();
    return true;
}

void TPrintDialogTool::FitToPage() {
    TPrintPages* grid = GetPages();
    TDesktop* source = GetSource();
    TDevice* d = GetPrintDevice();
    // Only while "b_FitToPage" is checked, and with grid, source and print device present.
    if (!Settable() || !grid || !source || !d || !(*FForm)["b_FitToPage"].Checked) return;
    double ov = grid->GetOverlap();
    // The overlap is taken off both sides of the sheet; a sheet with no room left is not fitted.
    double w = d->GetRealWidth() - 2 * ov, h = d->GetRealHeight() - 2 * ov;
    if (!(w > 0) || !(h > 0)) return;
    double sx = source->GetWidth() / w, sy = source->GetHeight() / h;
    // The larger ratio makes the source fit both ways. Example: a source of 2.0 × 1.0 on a usable
    // 0.2 × 0.25 gives sx 10 and sy 4, so the scale is 10.
    double scale = sx > sy ? sx : sy;
    double old = grid->GetScale();
    grid->SetScale(scale);
    // On rejection, AcceptGrid restores the old scale and writes it into the edit itself.
    if (AcceptGrid(old, ov)) (*FForm)["ed_Scale"].Text = DoubleToStr(scale, 10, 2);
    PostMsg(tm_ReView, this, nullptr, false);
}

void TPrintDialogTool::ScaleEntered() {
    if (!Settable()) return;
    // Clears the pending mark, so DoIt does not apply the same value again.
    FForm->Taken(tm_ScaleEntered);
    TPrintPages* grid = GetPages();
    if (!grid) return;
    double old = grid->GetScale();
    (*FForm)["b_FitToPage"].Checked = false;
    grid->SetScale(StrToExtended(Trim((*FForm)["ed_Scale"].Text)));
    AcceptGrid(old, grid->GetOverlap());
    PostMsg(tm_ReView, this, nullptr, false);
}

void TPrintDialogTool::OverlapEntered() {
    if (!Settable()) return;
    FForm->Taken(tm_OverlapEntered);
    TPrintPages* grid = GetPages();
    if (!grid) return;
    double old = grid->GetOverlap();
    (*FForm)["b_FitToPage"].Checked = false;
    // The edit holds millimetres; unreadable text counts as 0. For example, "5" becomes 0.005.
    grid->SetOverlap(StrToIntDef(Trim((*FForm)["ed_Overlap"].Text), 0) / 1000.0);
    AcceptGrid(grid->GetScale(), old);
    PostMsg(tm_ReView, this, nullptr, false);
}

void TPrintDialogTool::CentreToggled() {
    TPrintPages* grid = GetPages();
    // The check box state is copied to the grid, and the preview bounds are recomputed, since
    // centring moves the sheets.
    if (!Settable() || !grid) return;
    grid->SetCenter((*FForm)["b_CenterPage"].Checked);
    RecomputePreview();
    PostMsg(tm_ReView, this, nullptr, false);
}

void TPrintDialogTool::RasterLinesToggled() {
    if (!FForm) return;
    bool on = (*FForm)["b_RasterLines"].Checked;
    // A failed write is reported, but the print device still gets the new setting.
    try {
        TIniFile ini(PrintIniFileName());
        ini.WriteBool(kPrintSection, kRasterizeKey, on);
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    }
    if (auto* p = As<TPrintDevice>(GetPrintDevice())) p->SetRasterizeLines(on);
}

void TPrintDialogTool::ReView(TZarixMessage*& message, bool& handled) {
    // The message counts as handled even when there is nothing to draw. The image device is
    // matched to the bitmap's size, the page is cleared, and the projection is set so the whole
    // preview rectangle fits the page before the inherited drawing.
    handled = true;
    TDevice* d = GetDevice();
    if (!d || !FPreview) return;
    if (auto* image = As<TImageCanvasDevice>(d)) image->AdaptToImage();
    d->GetPage()->SetColor(0x808080);
    d->GetPen()->SetMode(pmCopy);
    d->Clear();
    d->GetProjection()->ChangeProjectionByRectangle(FPreview->Rect(), d->GetPage());
    inherited::ReView(message, handled);
}

void TPrintDialogTool::DoIt() {
    // Without input or form there is nothing to print.
    if (!Input || !FForm) return;
    inherited::DoIt();
    TDevice* printDevice = GetPrintDevice();
    bool raster = false;
    // Rasterizing and the job wait are read from the ini file. If reading fails, rasterizing stays
    // off and FJobWait keeps its value.
    try {
        TIniFile ini(PrintIniFileName());
        raster = ini.ReadBool(kPrintSection, kRasterizeKey, false);
        FJobWait = ini.ReadInteger(kPrintSection, kJobWaitKey, kDefaultJobWait);
    } catch (const Exception&) {
        // An unreadable ini file keeps the defaults.
    }
    (*FForm)["b_RasterLines"].Checked = raster;
    if (auto* p = As<TPrintDevice>(printDevice)) p->SetRasterizeLines(raster);
    (*FForm)["b_CenterPage"].Checked = true;
    if (TPrintPages* grid = GetPages()) grid->SetCenter(true);
    RecomputePreview();
    (*FForm)["g_Pages"].Visible = FMultiPage;
    // The page choice is shown only when printing across several pages.
    for (TControl* c : FForm->Children("g_Pages")) c->Visible = FMultiPage;

    int result = FForm->ShowModal();
    // The modal loop can free the tool or its form, so both are checked before going on.
    if (!IsLive(this) || !FForm) return;
    if (result != mrOk) {
        // Cancelling tears down the form and the preview and leaves the tool without input.
        Output = nullptr;
        FreeForm();
        FreePreview();
        inherited::SetInput(nullptr);
        return;
    }
    // An edit left by pressing "Tisk": its value is taken before the sheets are printed.
    for (int32_t msg : {tm_ScaleEntered, tm_OverlapEntered})
        if (FForm->Pending(msg)) msg == tm_ScaleEntered ? ScaleEntered() : OverlapEntered();
    // Applying the pending edits can free the tool as well.
    if (!IsLive(this) || !FForm) return;
    // The form stays up non-modally during the job; switching the timer on sends the first tick at
    // once, and the grid becomes the Output.
    FPrinting = true;
    FForm->PrintPressed();
    FForm->Show();
    FForm->SetTimerEnabled(true);
    Output = GetPages();
}

void TPrintDialogTool::TimerTick() {
    if (!FForm || !FForm->TimerEnabled()) return;
    // While the printer is printing, the elapsed time is shown.
    if (Printer().Printing()) {
        (*FForm)["lbTime"].Caption = TimeToStr(Now() - FForm->StartTime);
        // The server prints the job: look again in a while. Without a window system's loop
        // the while is spent here, or the program's loop would run out of messages.
        if (Printer().JobSent()) {
            if (Application().HasEventLoop()) {
                // With an event loop, the next tick comes after the clock's interval.
                FForm->ArmTimerLater();
            } else if (std::string problem = JobProblem(); !problem.empty()) {
                // Nobody can press "Přerušit" here: the job is given up.
                Printer().Abort();
                FAborted = true;
                FForm->SetTimerEnabled(false);
                ShowErrorMessage(Cz("Problémy s tiskem: ") + problem);
                FForm->Close();
            } else {
                // With no problem found, the wait happens here, and the next tick is queued at
                // once.
                Printer().WaitForJob(TPrnDlg::TimerInterval);
                FForm->ArmTimer();
            }
        }
        // A print that has not yet sent its job re-arms nothing here.
        return;
    }
    FForm->SetTimerEnabled(false);
    // When printing ends, a printer failure is reported only once and never after an abort; the
    // form is then closed.
    if (!Printer().Failure().empty() && !FAborted) {
        FAborted = true;
        ShowErrorMessage(Cz("Problémy s tiskem: ") + FromOsName(Printer().Failure()));
    }
    FForm->Close();
}

std::string TPrintDialogTool::JobProblem() {
    TDateTime now = Now();
    // The waiting time counts from the first check.
    if (FJobSince == 0) FJobSince = now;
    const std::string printer = "\"" + Printer().PrinterName() + "\"";
    if (Printer().Held()) {
        std::string reason = FromOsName(Printer().HeldReason());
        return Cz("tiskárna ") + printer + Cz(" je zastavená") + (reason.empty() ? "" : ": " + reason);
    }
    // TDateTime differences are in days, so multiplying by 86400 gives seconds. Example: with
    // FJobWait 120, 0.0015 days is 129.6 s, which is a problem.
    if ((now - FJobSince) * 86400.0 > FJobWait)
        return Cz("tiskárna ") + printer + Cz(" nevytiskla úlohu do ") + IntToStr(FJobWait) + " s";
    return {};
}

void TPrintDialogTool::FormClosed() {
    // Only a form that started printing does anything on closing.
    if (!FForm || !FForm->PrintStarted()) return;
    FForm->SetTimerEnabled(false);
    // The finish message appears only when the job ended without any abort.
    if (!Printer().Printing() && !FAborted && !Printer().Aborted()) {
        const std::string cr(1, '\r');
        ShowMessage(DateTimeToStr(Now()) + cr + cr + Cz("Ukončen tisk na ") + "\"" + Printer().PrinterName() + "\"" +
                    cr + cr + Cz("Trvání: ") + TimeToStr(Now() - FForm->StartTime));
    }
    // The form is still closing: the tool goes once that is over.
    PostMessage(DialogWindow(), kFreeTool, 0, reinterpret_cast<intptr_t>(this));
}

// The inherited handler goes first; only messages it leaves unhandled reach the dialog's own
// cases.
void TPrintDialogTool::HandleMessage(TZarixMessage*& message, bool& handled) {
    inherited::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
        case tm_FitToPage: FitToPage(); handled = true; break;
        case tm_ScaleEntered: ScaleEntered(); handled = true; break;
        case tm_OverlapEntered: OverlapEntered(); handled = true; break;
        case tm_CentreToggled: CentreToggled(); handled = true; break;
        case tm_RasterLinesToggled: RasterLinesToggled(); handled = true; break;
        default: break;
    }
}

void TPrintDialogTool::on_tm_QuitTask(TZarixMessage*& message, bool& handled) {
    // The timer is stopped and the form and preview are freed before the inherited quit.
    if (FForm) FForm->SetTimerEnabled(false);
    FreeForm();
    FreePreview();
    inherited::on_tm_QuitTask(message, handled);
}

void RegisterPrintDialogUnit() { RegisterZarixClass<TPrintDialogTool>(); }

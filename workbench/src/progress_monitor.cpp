/*
 * Shows one progress panel for each process that reports progress, stacked in a container form,
 * and can mirror them as lines on a terminal. TProgressMonitor reacts to start, value, text and
 * end messages. A start adds a TProcessMonitor tool, values and texts go to the panel whose
 * process sent them, and an end frees that panel. Each panel keeps its process together with that
 * element's serial, so a freed process reads as no process. When the last panel ends, the
 * container hides, posts tm_Done to its owners and then, if it is still live, posts tm_QuitTask to
 * itself.
 */
#include "workbench/progress_monitor.h"

#include <unistd.h>

#include "kernel/class_registry.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "workbench/terminal_progress_bar.h"
#include "yesk/command_line.h"

namespace {
// Height of one process panel. The container's client height is this times the panel count, so
// three panels give 315.
constexpr int kPanelHeight = 105;
}

// ---- forms --------------------------------------------------------------------------------

TProgressMonitorForm::TProgressMonitorForm() : TForm("TProgressMonitorForm") {
    Caption = Cz("Průběh");
    // Hidden until a panel starts. StartPanel shows it, and EndPanel hides it again once no panels
    // remain.
    Visible = false;
}

TProcessMonitorForm::TProcessMonitorForm() : TForm("TProcessMonitorForm") {
    Caption = Cz("Průběh");
    Height = kPanelHeight;
    Add(TControlKind::Image, "Image");
    Add(TControlKind::Label, "l_ProcessName", "Process");
    Add(TControlKind::Label, "l_Text", "...");
    Add(TControlKind::ProgressBar, "ProgressBar");
    Add(TControlKind::Button, "b_Break", Cz("Přerušit"));
    // The form agrees to close only while MayClose is true. Destroy sets it just before calling
    // Close.
    OnCloseQuery = [](TForm& f) { return static_cast<TProcessMonitorForm&>(f).MayClose; };
}

// ---- TProcessMonitor ----------------------------------------------------------------------

void TProcessMonitor::Publish(PropertyTable& t) {
    using C = TProcessMonitor;
    // Only Process is held by the monitor itself. The other properties read and write the form's
    // controls, so they read as empty or 0 when there is no form.
    t.Obj<C, TElement>("Process", &C::GetProcess, &C::SetProcess);
    t.Str<C>("ProcessName", &C::GetProcessName, &C::SetProcessName);
    t.Str<C>("Text", &C::GetText, &C::SetText);
    t.Int<C>("MinProgress", &C::GetMinProgress, &C::SetMinProgress);
    t.Int<C>("MaxProgress", &C::GetMaxProgress, &C::SetMaxProgress);
    t.Int<C>("Progress", &C::GetProgress, &C::SetProgress);
}

void TProcessMonitor::Create() {
    TTool::Create();
    // The form lives from Create until Destroy. Each property accessor below checks FForm and
    // falls back to an empty string or 0 outside that span.
    FForm = std::make_unique<TProcessMonitorForm>();
    // The break: the process, when it is a tool, and every running script.
    FForm->BreakButton().OnClick = [this](TControl&) {
        // The process is looked up through GetProcess, so a freed process is not told to break.
        // The command-line break is sent in either case.
        if (auto* tool = As<TTool>(GetProcess())) tool->SetBreak(true);
        TCommandLine::Break();
    };
}

void TProcessMonitor::Destroy() {
    if (FForm) {
        // MayClose is set first so that the form's close query lets Close go through.
        FForm->MayClose = true;
        FForm->Close();
        FForm.reset();
    }
    TTool::Destroy();
}

TElement* TProcessMonitor::GetProcess() const {
    // Null when nothing was set, or when the stored element is no longer live under the serial
    // saved by SetProcess.
    return FProcess && IsLive(FProcess, FProcessSerial) ? FProcess : nullptr;
}

void TProcessMonitor::SetProcess(TElement* process) {
    FProcess = process;
    // The serial is taken at the moment the process is set, so later lookups can tell the same
    // element from a freed one. A null process stores serial 0.
    FProcessSerial = process ? process->Serial() : 0;
}

// True only when a process was set and has since gone. A panel that never had a process does not
// count. EndPanel relies on this when the ending process can no longer be matched.
bool TProcessMonitor::ProcessGone() const { return FProcess && !GetProcess(); }

std::string TProcessMonitor::GetProcessName() { return FForm ? FForm->ProcessNameLabel().Caption : std::string(); }
void TProcessMonitor::SetProcessName(const std::string& name) {
    if (FForm) FForm->ProcessNameLabel().Caption = name;
}
std::string TProcessMonitor::GetText() { return FForm ? FForm->TextLabel().Caption : std::string(); }
void TProcessMonitor::SetText(const std::string& text) {
    if (FForm) FForm->TextLabel().Caption = text;
}
// The bar's values are cast to 32 bits. Without a form, each of the three progress getters returns
// 0.
int32_t TProcessMonitor::GetMinProgress() { return FForm ? static_cast<int32_t>(FForm->Bar().MinValue) : 0; }
void TProcessMonitor::SetMinProgress(int32_t v) {
    if (FForm) FForm->Bar().MinValue = v;
}
int32_t TProcessMonitor::GetMaxProgress() { return FForm ? static_cast<int32_t>(FForm->Bar().MaxValue) : 0; }
void TProcessMonitor::SetMaxProgress(int32_t v) {
    if (FForm) FForm->Bar().MaxValue = v;
}
int32_t TProcessMonitor::GetProgress() { return FForm ? static_cast<int32_t>(FForm->Bar().Value) : 0; }
void TProcessMonitor::SetProgress(int32_t v) {
    if (FForm) FForm->Bar().Value = v;
}

// ---- TProgressMonitor ---------------------------------------------------------------------

void TProgressMonitor::Create() {
    TTechnology::Create();
    FForm = std::make_unique<TProgressMonitorForm>();
    // Terminal drawing is set up only when the user host is a console host and standard error is a
    // terminal. Otherwise FTerminal stays null and Redraw returns at once.
    if (dynamic_cast<ConsoleHost*>(&GetUserHost()) && ::isatty(STDERR_FILENO))
        FTerminal = std::make_unique<TTerminalProgressBar>(STDERR_FILENO);
}

void TProgressMonitor::Destroy() {
    // A forced draw of no lines comes before the bar is released, so the last thing it draws shows
    // no panels.
    if (FTerminal) FTerminal->Draw({}, true);
    FTerminal.reset();
    TTechnology::Destroy();
    FForm.reset();
}

// Moves terminal output to another descriptor. The old bar gets a forced empty draw and is
// dropped, and a negative fd leaves no bar, which turns terminal drawing off.
void TProgressMonitor::DrawOnTerminal(int fd) {
    if (FTerminal) FTerminal->Draw({}, true);
    FTerminal.reset();
    if (fd >= 0) FTerminal = std::make_unique<TTerminalProgressBar>(fd);
}

TProcessMonitor* TProgressMonitor::Panel(int32_t index) { return As<TProcessMonitor>(GetTool(index)); }

// Linear search over the tools. A null or freed process matches no panel, because GetProcess
// returns null for those.
TProcessMonitor* TProgressMonitor::PanelOf(TElement* process) {
    if (!process) return nullptr;
    for (int32_t i = 0; i < ToolsCount(); ++i)
        if (TProcessMonitor* p = Panel(i); p && p->GetProcess() == process) return p;
    return nullptr;
}

// Needs FForm, so it may be called only between Create and Destroy.
void TProgressMonitor::FitContainer() { FForm->ClientHeight = kPanelHeight * ToolsCount(); }

void TProgressMonitor::Redraw(bool force) {
    // force goes to the bar unchanged. Value and text messages redraw unforced; starts and ends
    // redraw forced.
    if (!FTerminal) return;
    std::vector<TProgressLine> lines;
    for (int32_t i = 0; i < ToolsCount(); ++i) {
        TProcessMonitor* p = Panel(i);
        if (!p || !p->Form()) continue;
        // Panels without a form are skipped. The bar's visibility goes along so the terminal line
        // can leave out a range the panel does not show.
        lines.push_back({p->GetProcessName(), p->GetText(), p->Form()->Bar().Visible, p->GetMinProgress(),
                         p->GetMaxProgress(), p->GetProgress()});
    }
    FTerminal->Draw(lines, force);
}

void TProgressMonitor::StartPanel(TZarixMessage* message) {
    // May be null for a start message that is not a TProgressMessage. The panel then keeps the
    // form's defaults, and its bar is hidden below.
    TProgressMessage* pm = As<TProgressMessage>(message);
    TProcessMonitor* panel = TProcessMonitor::New();
    AddTool(panel);
    // Taken now because the ProcessMessages call below may run handlers that free this panel.
    uint64_t serial = panel->Serial();
    // The panel knows its process before the loop runs again, so that an end or a value
    // handled meanwhile finds it.
    panel->SetProcess(message->Sender);
    if (pm) {
        panel->SetProcessName(pm->ProcessName);
        panel->SetMinProgress(pm->MinProgress);
        panel->SetMaxProgress(pm->MaxProgress);
        // The bar starts at the minimum: a range of 10 to 50 first shows 10.
        panel->SetProgress(pm->MinProgress);
    }
    FitContainer();
    // The container holds nothing of its own: the user sees its docked panels.
    FForm->Visible = true;
    TProcessMonitorForm* form = panel->Form();
    form->Left = FForm->Left;
    // Puts the new panel at the bottom of the resized container. With three panels the client
    // height is 315, so a 105-high panel's top is the container's top plus 210.
    form->Top = FForm->Top + FForm->ClientHeight - form->Height;
    Redraw(true);
    Application().ProcessMessages();
    // If the messages just handled freed the panel, it is not touched again.
    if (!IsLive(panel, serial)) return;
    // A 0..0 range means no measurable progress, so only the labels show.
    if (!pm || (pm->MinProgress == 0 && pm->MaxProgress == 0)) panel->Form()->Bar().Visible = false;
    panel->Form()->Show();
    panel->Form()->Docked = true;
    Redraw(true);
    Application().ProcessMessages();
}

void TProgressMonitor::EndPanel(TElement* process) {
    TProcessMonitor* panel = PanelOf(process);
    if (panel) {
        // Otherwise, the else branch below frees every panel whose process is gone, walking
        // backwards so that freeing does not skip an index.
        FreeTool(panel);
    } else {
        // A process freed while its end was queued no longer names itself as sender:
        // the panels of processes that are gone end instead.
        for (int32_t i = ToolsCount() - 1; i >= 0; --i)
            if (TProcessMonitor* p = Panel(i); p && p->ProcessGone()) FreeTool(p);
    }
    // While other panels remain, the container only shrinks to fit them and redraws.
    if (ToolsCount() > 0) {
        FitContainer();
        Redraw(true);
        return;
    }
    Redraw(true);
    FForm->Visible = false;
    // Owners handling tm_Done during ProcessMessages may free this monitor. The serial check keeps
    // a freed monitor from posting tm_QuitTask.
    uint64_t serial = Serial();
    PostMsgToOwners(tm_Done, nullptr, false);
    Application().ProcessMessages();
    if (IsLive(this, serial)) PostMsg(tm_QuitTask, this, nullptr, false);
}

// The base sees each message first; only what it leaves unhandled reaches the progress cases.
// Every progress message is marked handled even when no panel matches its sender, so values and
// texts from an unknown sender are dropped.
void TProgressMonitor::HandleMessage(TZarixMessage*& message, bool& handled) {
    TTechnology::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
    case tm_ProgressStart:
        handled = true;
        StartPanel(message);
        break;
    case tm_ProgressValue:
        handled = true;
        if (TProcessMonitor* p = PanelOf(message->Sender)) {
            if (TProgressMessage* pm = As<TProgressMessage>(message)) p->SetProgress(pm->Progress);
            Redraw(false);
        }
        break;
    case tm_ProgressText:
        handled = true;
        if (TProcessMonitor* p = PanelOf(message->Sender)) {
            if (TZarixTextMessage* tm = As<TZarixTextMessage>(message)) p->SetText(tm->GetMessageText());
            Redraw(false);
        }
        break;
    case tm_ProgressEnd:
        handled = true;
        EndPanel(message->Sender);
        break;
    default:
        break;
    }
}

void RegisterProgressMonitorUnit() {
    RegisterZarixClass<TProgressMonitor>();
    RegisterZarixClass<TProcessMonitor>();
}

/*
 * Runs a drawing window that owns a form, an image canvas device drawing into the form's bitmap, a
 * universal interpret that draws onto that device, and a collection of interactive tools. Create
 * builds these parts in a fixed order, and Destroy takes them down. SetInput wraps the given
 * element in an envelope rect entity, which becomes the manager's input and is released again on
 * the next SetInput or on Destroy. Messages other than tm_ReView go to the active tool first, then
 * to the inherited handler, then to this class's command switch. Status flags st_DIE and
 * st_BREAK_AND_DOIT hold back a quit or a redraw until the interpret reports tm_Done.
 */
#include "workbench/form_tool_manager.h"

#include "kernel/class_registry.h"
#include "kernel/string_routines.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "workbench/print_job.h"
#include "workbench/selection_tools.h"
#include "platform/scope_exit.h"
#include "kernel/element_holder.h"

namespace {

// Returns the cached child only while it is live and still among self's elements. Otherwise it
// clears the field, so a stale pointer is never checked or handed out twice. A null field stays
// null.
TRectEntity* LiveChild(TEntity* self, TRectEntity*& field) {
    if (field && (!IsLive(field) || self->IndexOf(field) < 0)) field = nullptr;
    return field;
}

}  // namespace

// Entries with a null getter are write-only, and writing one runs its setter as a command:
// NextTool adds a tool, LoadFromFile loads a bitmap, BreakReView stops drawing. Entries with a
// null setter, such as Projection, can only be read.
void TFormToolManager::Publish(PropertyTable& t) {
    using C = TFormToolManager;
    t.Obj<C, TInteractiveTool>("NextTool", nullptr, &C::SetNextTool);
    t.Str<C>("ActiveToolName", &C::GetActiveToolName, &C::SetActiveToolName).Stored(false);
    t.Str<C>("ActiveToolClassName", &C::GetActiveToolClassName, &C::SetActiveToolClassName).Stored(false);
    t.Int<C>("PageColor", &C::GetPageColor, &C::SetPageColor);
    t.Obj<C, TPageProjection>("Projection", &C::GetProjection, nullptr);
    t.Obj<C, TInterpretScript>("InterpretScript", &C::GetInterpretScript, &C::SetInterpretScript).Stored(false);
    t.Int<C>("Left", &C::GetLeft, &C::SetLeft);
    t.Int<C>("Top", &C::GetTop, &C::SetTop);
    t.Int<C>("Width", &C::GetWidth, &C::SetWidth);
    t.Int<C>("Height", &C::GetHeight, &C::SetHeight);
    t.Str<C>("Caption", &C::GetCaption, &C::SetCaption);
    t.Int<C>("BreakReView", nullptr, &C::SetBreakReView);
    t.Obj<C, TElement>("ElementForReView", nullptr, &C::SetElementForReView);
    t.Obj<C, TElement>("ElementForKillReView", nullptr, &C::SetElementForKillReView);
    t.Bool<C>("FreeForm", nullptr, &C::SetFreeForm);
    t.Str<C>("LoadFromFile", nullptr, &C::LoadFromFile);
    t.Str<C>("SaveToFile", nullptr, &C::SaveToFile);
    t.Bool<C>("QuickView", &C::GetQuickView, &C::SetQuickView);
}

// Order matters: the device binds to the form's bitmap, the interpret binds to the device, and
// SetNextTool hands each default tool GetDevice(). Each step needs the one before it.
void TFormToolManager::Create() {
    inherited::Create();
    CreateForm();
    CreateDevice();
    BindDeviceToForm();
    CreateInterpret();
    BindInterpretDevice();
    CreateDefaultTools();
}

void TFormToolManager::Destroy() {
    // The envelope is released first so that elements owned elsewhere are detached from it before
    // the tree is torn down.
    ReleaseEnvelope();
    // Detaches the device from the bitmap before the form, and with it the bitmap, is deleted.
    FreeTheForm();
    inherited::Destroy();
    FTools = nullptr;
    FInterpret = nullptr;
    Free(FOwnDevice);
    FOwnDevice = nullptr;
}

// ---- construction ------------------------------------------------------------------------

void TFormToolManager::CreateForm() {
    FForm = new TStandardImageForm(this);
    FForm->CloseFlag = false;
}

void TFormToolManager::CreateDevice() {
    // The device is kept in FOwnDevice so Destroy can free it after the inherited teardown.
    FOwnDevice = TImageCanvasDevice::New();
    SetDevice(FOwnDevice);
}

void TFormToolManager::BindDeviceToForm() {
    // Only an image canvas device can draw into the bitmap; any other device is left unbound.
    if (auto* d = As<TImageCanvasDevice>(GetDevice()); d && FForm) d->SetImage(&FForm->Bitmap());
}

void TFormToolManager::CreateInterpret() { SetInterpret(TUniversalInterpret::New()); }

void TFormToolManager::BindInterpretDevice() {
    if (TInterpret* i = GetInterpret()) i->SetDevice(GetDevice());
}

void TFormToolManager::CreateDefaultTools() {
    // The selector is added first and the viewer second. Because SetNextTool activates each tool
    // it adds, the viewer ends up as the active tool.
    TAreaSelector* selector = TAreaSelector::New();
    selector->SetName(Cz("Vybírání ploch"));
    SetNextTool(selector);
    SetNextTool(TViewer::New());
}

// ---- the form ----------------------------------------------------------------------------

void TFormToolManager::FreeTheForm() {
    // FForm is cleared before the deletion, so any getter reached meanwhile sees no form. The
    // device drops its image pointer so it never points into a deleted bitmap.
    TStandardImageForm* form = FForm;
    FForm = nullptr;
    if (auto* d = As<TImageCanvasDevice>(GetDevice()); d && form) d->SetImage(nullptr);
    delete form;
}

// Without a form, the geometry getters report 0 and the setters do nothing.
int32_t TFormToolManager::GetLeft() { return FForm ? FForm->Left : 0; }
int32_t TFormToolManager::GetTop() { return FForm ? FForm->Top : 0; }
int32_t TFormToolManager::GetWidth() { return FForm ? FForm->Width : 0; }
int32_t TFormToolManager::GetHeight() { return FForm ? FForm->Height : 0; }
void TFormToolManager::SetLeft(int32_t v) {
    if (FForm) FForm->Left = v;
}
void TFormToolManager::SetTop(int32_t v) {
    if (FForm) FForm->Top = v;
}
void TFormToolManager::SetWidth(int32_t v) {
    // Width and height change through Resize, keeping the other dimension as it is.
    if (FForm) FForm->Resize(v, FForm->Height);
}
void TFormToolManager::SetHeight(int32_t v) {
    if (FForm) FForm->Resize(FForm->Width, v);
}

bool TFormToolManager::GetFormVisible() { return FForm && FForm->Visible; }

// Showing the form grows or shrinks the bitmap to the form's size, e.g. an 800x600 form with a
// 640x480 bitmap gets SetSize(800, 600). The device then adapts to the new image.
void TFormToolManager::SetFormVisible(bool visible) {
    if (!FForm) return;
    if (visible) {
        FForm->Show();
        TRasterImage& b = FForm->Bitmap();
        if (b.Width() != FForm->Width || b.Height() != FForm->Height) b.SetSize(FForm->Width, FForm->Height);
        if (auto* d = As<TImageCanvasDevice>(GetDevice())) d->AdaptToImage();
    } else {
        FForm->Hide();
    }
}

// Looks the menu up by control name; without a form, or if no control has that name, the result is
// null.
TControl* TFormToolManager::GetMainMenu() { return FForm ? FForm->Find("MainMenu1") : nullptr; }

std::string TFormToolManager::GetCaption() { return FForm ? FForm->Caption : std::string(); }

void TFormToolManager::SetCaption(const std::string& caption) {
    if (FForm) FForm->Caption = caption;
}

int32_t TFormToolManager::GetImageCursor() { return FForm ? FForm->ImageCursor : 0; }

void TFormToolManager::SetImageCursor(int32_t cursor) {
    if (FForm) FForm->ImageCursor = cursor;
}

// Only true has an effect, and it frees the form for good. Nothing here creates it again, and
// every form-dependent method then returns early.
void TFormToolManager::SetFreeForm(bool value) {
    if (value) FreeTheForm();
}

// The name goes through MapPath. A load error shows a message instead of propagating, and without
// a form the call does nothing.
void TFormToolManager::LoadFromFile(const std::string& fileName) {
    if (!FForm) return;
    try {
        FForm->Bitmap().LoadFromPNG(MapPath(fileName));
        // A loaded image may have a new size, so the device adapts to it.
        if (auto* d = As<TImageCanvasDevice>(GetDevice())) d->AdaptToImage();
    } catch (const Exception&) {
        ShowErrorMessage(Cz("Ze souboru ") + fileName + Cz(" nejde načíst bitmapa"));
    }
}

void TFormToolManager::SaveToFile(const std::string& fileName) {
    if (!FForm) return;
    try {
        // A save error shows a message instead of propagating.
        FForm->Bitmap().SaveToPNG(MapPath(fileName));
    } catch (const Exception&) {
        ShowErrorMessage(Cz("Do souboru ") + fileName + Cz(" nejde uložit bitmapa"));
    }
}

// From 10 upwards the label shows the rounded integer, e.g. 12.6 gives "13". Below 10 it shows
// FloatToStrF with precision 3.
void TFormToolManager::SetScaleText() {
    if (!FForm) return;
    double s = GetDeviceScale();
    (*FForm)["l_M"].Text = s >= 10 ? IntToStr(Round(s)) : FloatToStrF(s, 3);
}

// ---- input -------------------------------------------------------------------------------

TRectEntity* TFormToolManager::GetEnvelope() const {
    // const_cast is needed because LiveChild may clear a stale FEnvelope even from this const
    // getter.
    return LiveChild(const_cast<TFormToolManager*>(this), const_cast<TFormToolManager*>(this)->FEnvelope);
}

// Both fields are cleared before any element is touched. The kept element is used only while still
// live.
void TFormToolManager::ReleaseEnvelope() {
    TRectEntity* envelope = GetEnvelope();
    FEnvelope = nullptr;
    TElement* kept = FKept && IsLive(FKept) ? FKept : nullptr;
    FKept = nullptr;
    if (!envelope) return;
    // Walks backwards because each removal shifts later indices. Every element except the kept one
    // is removed, so elements owned elsewhere are detached. The kept element stays inside when the
    // envelope goes to FreeElement.
    for (int32_t i = envelope->ElementsCount() - 1; i >= 0; --i) {
        TElement* e = envelope->Get(i);
        if (e && e != kept) envelope->RemoveElement(e);
    }
    FreeElement(envelope);
}

void TFormToolManager::AddShownElement(TElement* element) {
    TRectEntity* envelope = GetEnvelope();
    // A missing envelope, a null element or one already inside is ignored. Otherwise
    // AddAndUpdateRect grows the envelope's rect to cover the element.
    if (!envelope || !element || envelope->IndexOf(element) >= 0) return;
    envelope->AddAndUpdateRect(element);
}

void TFormToolManager::FitToInput() {
    TDevice* d = GetDevice();
    // A window without an envelope (a page editor) shows its input itself.
    TRectEntity* envelope = GetEnvelope();
    // Falls back to Input only if it is live and is itself a rect entity.
    if (!envelope && Input && IsLive(Input)) envelope = As<TRectEntity>(Input);
    if (!d || !d->GetProjection() || !envelope) return;
    try {
        d->GetProjection()->ChangeProjectionByRect(envelope->Rect(), d->GetPage());
    } catch (const Exception&) {
        // An envelope the projection cannot show keeps the view as it is.
    }
}

// The old envelope goes first, and the input is cleared, so a null or dead element leaves the
// window with no input at all.
void TFormToolManager::SetInput(TElement* element) {
    ReleaseEnvelope();
    inherited::SetInput(nullptr);
    if (!element || !IsLive(element)) return;
    // An element no tree holds is the window's to keep; one from elsewhere stays theirs.
    FKept = element->GetOwnersCount() == 0 ? element : nullptr;
    TRectEntity* envelope = TRectEntity::New();
    envelope->SetName(Cz("Obálka"));
    envelope->AddAndUpdateRect(element);
    FEnvelope = envelope;
    AddElement(envelope);
    try {
        TDevice* d = GetDevice();
        TPageProjection* p = d ? d->GetProjection() : nullptr;
        if (p) {
            // A rect entity fits the view to its rect. A coordinate centres the view on its point,
            // with 0 as the third argument.
            if (auto* r = As<TRectEntity>(element)) p->ChangeProjectionByRect(r->Rect(), d->GetPage());
            else if (auto* c = As<T2DCoordinate>(element)) p->ChangeProjection(c->Point(), d->GetPage(), 0);
        }
    } catch (const Exception&) {
        // An element the projection cannot show keeps the view as it is.
    }
    // The envelope becomes the input only after the view has been set up.
    inherited::SetInput(envelope);
}

// ---- tools -------------------------------------------------------------------------------

TTools* TFormToolManager::GetTools() {
    // A stale or detached collection is replaced by a new child, so this never returns null.
    if (FTools && (!IsLive(FTools) || IndexOf(FTools) < 0)) FTools = nullptr;
    if (!FTools) {
        FTools = TTools::New();
        AddElement(FTools);
    }
    return FTools;
}

int32_t TFormToolManager::ToolsCount() { return GetTools()->ElementsCount(); }

TInteractiveTool* TFormToolManager::GetTool(int32_t index) {
    TTools* tools = GetTools();
    // Any index outside the collection, including the -1 stored when no tool is active, yields
    // null.
    if (index < 0 || index >= tools->ElementsCount()) return nullptr;
    return As<TInteractiveTool>(tools->Get(index));
}

TTool* TFormToolManager::AddTool(TTool* tool) {
    if (!tool) return tool;
    GetTools()->AddElement(tool);
    // The menu item sits under "Tools". It is named by the tool's class and captioned with the
    // tool's name, which is how DropToolItem and CheckToolItem find it.
    if (FForm) {
        TControl& item = FForm->Add(TControlKind::MenuItem, tool->ClassName(), tool->GetName(), "Tools");
        // The click captures the serial as well as the pointer. A click after the tool is freed,
        // even if its address is reused, posts nothing.
        uint64_t serial = tool->Serial();
        item.OnClick = [tool, serial](TControl&) {
            if (IsLive(tool, serial)) tool->PostMsgToOwners(tm_ActivateTool, tool, false);
        };
    }
    return tool;
}

TTool* TFormToolManager::InsertTool(int32_t index, TTool* tool) {
    // Unlike AddTool, no menu item is created.
    if (tool) GetTools()->InsertElement(index, tool);
    return tool;
}

namespace {
// The menu item of the tool's class leaves the "Tools" menu.
void DropToolItem(TStandardImageForm* form, TTool* tool) {
    // Matches the tool's class name case-insensitively and stops at the first match. The item is
    // hidden, unparented and unnamed, so later checks can no longer match it.
    if (!form || !tool) return;
    for (TControl* item : form->ToolItems())
        if (SameText(item->Name, tool->ClassName())) {
            item->Visible = false;
            item->Parent.clear();
            item->Name.clear();
            item->OnClick = nullptr;
            return;
        }
}
}  // namespace

void TFormToolManager::RemoveTool(TTool* tool) {
    // The active tool is read before removal because removal shifts indices. For tools [A, B, C]
    // with C active at 2, removing A leaves C active at 1; removing the active tool leaves -1.
    TInteractiveTool* active = GetActiveTool();
    DropToolItem(FForm, tool);
    GetTools()->RemoveElement(tool);
    FActiveToolIndex = active && active != tool ? GetTools()->IndexOf(active) : -1;
}

void TFormToolManager::FreeTool(TTool* tool) {
    // Same reindexing as RemoveTool, but the tool is freed through the collection instead of only
    // removed.
    TInteractiveTool* active = GetActiveTool();
    DropToolItem(FForm, tool);
    GetTools()->FreeElement(tool);
    FActiveToolIndex = active && active != tool ? GetTools()->IndexOf(active) : -1;
}

TInteractiveTool* TFormToolManager::GetActiveTool() { return GetTool(FActiveToolIndex); }

void TFormToolManager::SetActiveToolIndex(int32_t index) {
    if (index == FActiveToolIndex) return;
    // An index outside the collection stores -1, meaning no active tool.
    FActiveToolIndex = index >= 0 && index < ToolsCount() ? index : -1;
}

void TFormToolManager::CheckToolItem(TInteractiveTool* tool) {
    if (!FForm) return;
    // Checks every item whose name matches the tool's class and unchecks the rest. Tools of the
    // same class share one check mark, and a null tool clears them all.
    for (TControl* item : FForm->ToolItems()) item->Checked = tool && SameText(item->Name, tool->ClassName());
}

void TFormToolManager::SetNextTool(TInteractiveTool* tool) {
    if (!tool) return;
    // The device and manager are set before AddTool. The tool is made current by index only; no
    // Activate or Deactivate call is made.
    tool->SetDevice(GetDevice());
    tool->SetManager(this);
    AddTool(tool);
    SetActiveToolIndex(GetTools()->IndexOf(tool));
    CheckToolItem(tool);
}

std::string TFormToolManager::GetActiveToolName() {
    TInteractiveTool* t = GetActiveTool();
    return t ? t->GetName() : std::string();
}

void TFormToolManager::SetActiveToolName(const std::string& name) {
    // Picks the first tool whose name matches case-insensitively. Activation is posted, so the
    // active tool changes only when tm_ActivateTool is handled, and an unknown name changes
    // nothing.
    for (int32_t i = 0; i < ToolsCount(); ++i)
        if (TInteractiveTool* t = GetTool(i); t && AnsiSameText(t->GetName(), name)) {
            t->PostMsgToOwners(tm_ActivateTool, t, false);
            return;
        }
}

std::string TFormToolManager::GetActiveToolClassName() {
    TInteractiveTool* t = GetActiveTool();
    return t ? t->ClassName() : std::string();
}

void TFormToolManager::SetActiveToolClassName(const std::string& name) {
    // An unknown class name is ignored. InheritsFrom lets a base class name pick the first tool of
    // any subclass.
    TElementClass cls = GetZarixClass(name);
    if (!cls) return;
    for (int32_t i = 0; i < ToolsCount(); ++i)
        if (TInteractiveTool* t = GetTool(i); t && t->InheritsFrom(cls)) {
            t->PostMsgToOwners(tm_ActivateTool, t, false);
            return;
        }
}

// ---- properties --------------------------------------------------------------------------

TColor TFormToolManager::GetPageColor() {
    TDevice* d = GetDevice();
    // Without a device or page, the colour reads as 0 and writes are dropped.
    return d && d->GetPage() ? d->GetPage()->GetColor() : 0;
}

void TFormToolManager::SetPageColor(TColor color) {
    if (TDevice* d = GetDevice(); d && d->GetPage()) d->GetPage()->SetColor(color);
}

TPageProjection* TFormToolManager::GetProjection() {
    TDevice* d = GetDevice();
    return d ? d->GetProjection() : nullptr;
}

TInterpretScript* TFormToolManager::GetInterpretScript() {
    auto* u = As<TUniversalInterpret>(GetInterpret());
    return u ? u->GetScript() : nullptr;
}

// The script is accepted only when the interpret is universal and the object really is a
// TInterpretScript; otherwise the call does nothing.
void TFormToolManager::SetInterpretScript(TInterpretScript* script) {
    auto* u = As<TUniversalInterpret>(GetInterpret());
    if (u && script && script->Is<TInterpretScript>()) u->SetScript(script);
}

// The value written is ignored. Any write stops a busy interpret and does nothing otherwise.
void TFormToolManager::SetBreakReView(int32_t) {
    if (TInterpret* i = GetInterpret(); i && i->GetBusy()) i->SetBreak(true);
}

void TFormToolManager::SetElementForReView(TElement* element) { PostMsg(tm_ReView, this, element, false); }

void TFormToolManager::SetElementForKillReView(TElement* element) {
    // The message is marked KillData, so the element goes with the message instead of staying with
    // the caller.
    TZarixMessage* m = TZarixMessage::CreateMessage(tm_ReView, this, this, element, true);
    m->KillData = true;
    m->Post();
}

void TFormToolManager::SetQuickView(bool value) {
    // Keeps the field and the form's check box in step.
    FQuickView = value;
    if (FForm) (*FForm)["b_QuickView"].Checked = value;
}

// ---- running -----------------------------------------------------------------------------

void TFormToolManager::DoIt() {
    inherited::DoIt();
    // Showing the form first sizes the bitmap before the posted redraw draws into it.
    SetFormVisible(true);
    PostMsg(tm_ReView, this, nullptr, false);
}

void TFormToolManager::HandleMessage(TZarixMessage*& message, bool& handled) {
    handled = false;
    if (!message) return;
    // tm_ReView skips the active tool, so the manager redraws the whole scene itself and then
    // forwards the redraw to the tool.
    if (message->Message != tm_ReView) {
        if (TInteractiveTool* active = GetActiveTool()) {
            try {
                active->HandleMessage(message, handled);
            } catch (const Exception&) {
                // A throwing tool counts as not having handled the message, so the manager's
                // handlers still see it.
                handled = false;
            }
            // The tool may have consumed the message or destroyed this manager; either ends
            // processing here.
            if (!message || !IsLive(this)) return;
        }
    }
    if (!handled) inherited::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
        case tm_ActivateTool: ActivateTool(message, handled); break;
        case tm_QuitWhenDone: QuitWhenDone(message, handled); break;
        case tm_OpenFile: OpenFile(message, handled); break;
        case tm_SaveFileAs: SaveFileAs(message, handled); break;
        case tm_PrintView: PrintView(message, handled); break;
        case tm_ScaleDialog: ScaleDialog(message, handled); break;
        case tm_ShowWholeModel: ShowWholeModel(message, handled); break;
        case tm_RefreshImage: RefreshImage(message, handled); break;
        case tm_ToggleQuickView: ToggleQuickView(message, handled); break;
        default: break;
    }
}

void TFormToolManager::ReView(TZarixMessage*& message, bool& handled) {
    handled = true;
    TInterpret* i = GetInterpret();
    // While the interpret is drawing, the redraw is deferred: the flag makes on_tm_Done call DoIt
    // once the broken drawing finishes.
    if (i && i->GetBusy()) {
        Status.Include(st_BREAK_AND_DOIT);
        i->SetBreak(true);
        return;
    }
    if (TDevice* d = GetDevice()) {
        // Clears with a copy pen so an XOR pen left by a tool does not leave traces.
        d->GetPen()->SetMode(pmCopy);
        d->Clear();
    }
    inherited::ReView(message, handled);
    // handled is forced true again in case the inherited drawing reset it.
    handled = true;
    if (!IsLive(this)) return;
    SetScaleText();
    // The active tool's own redraw is posted after the scene, so it draws over it.
    if (TInteractiveTool* active = GetActiveTool()) PostMsg(tm_ReView, active, nullptr, false);
    // Pumping messages can destroy this manager, hence the check that follows.
    Application().ProcessMessages();
    if (!IsLive(this)) return;
    PostMsg(tm_Done, nullptr, this, false);
}

void TFormToolManager::on_tm_Done(TZarixMessage*& message, bool& handled) {
    handled = true;
    // Only a tm_Done whose sender is a universal interpret triggers the deferred work.
    if (!message || !As<TUniversalInterpret>(message->Sender)) return;
    // A quit deferred while drawing calls TTool's quit handler directly, skipping this class's
    // handler, which would check busy again.
    if (Status.Has(st_DIE)) {
        Status.Exclude(st_DIE);
        FreeTheForm();
        TTool::on_tm_QuitTask(message, handled);
    } else if (Status.Has(st_BREAK_AND_DOIT)) {
        Status.Exclude(st_BREAK_AND_DOIT);
        DoIt();
    }
}

void TFormToolManager::on_tm_QuitTask(TZarixMessage*& message, bool& handled) {
    TInterpret* i = GetInterpret();
    // While the interpret draws, quitting is postponed: st_DIE makes on_tm_Done finish it after
    // the break.
    if (i && i->GetBusy()) {
        Status.Include(st_DIE);
        i->SetBreak(true);
        handled = true;
        return;
    }
    FreeTheForm();
    inherited::on_tm_QuitTask(message, handled);
}

void TFormToolManager::ResizeView(TZarixMessage*&, bool& handled) {
    handled = true;
    // After a resize, the device adapts to the image before the redraw is requested.
    if (auto* d = As<TImageCanvasDevice>(GetDevice())) d->AdaptToImage();
    PostMsg(tm_RequestReView, this, nullptr, false);
}

void TFormToolManager::KeyDown(TZarixMessage*& message, bool&) {
    auto* key = As<TZarixKeyEvent>(message);
    if (!key) return;
    switch (key->Key) {
        // Escape posts tm_BreakDrawing to the manager itself. F5 halves and F6 doubles a positive
        // scale, e.g. 4 becomes 2 or 8. A redraw is requested either way.
        case VK_ESCAPE: PostMsg(tm_BreakDrawing, this, nullptr, false); break;
        case VK_F5:
            if (GetDeviceScale() > 0) SetDeviceScale(GetDeviceScale() / 2);
            PostMsg(tm_RequestReView, this, nullptr, false);
            break;
        case VK_F6:
            if (GetDeviceScale() > 0) SetDeviceScale(GetDeviceScale() * 2);
            PostMsg(tm_RequestReView, this, nullptr, false);
            break;
        default: break;
    }
}

void TFormToolManager::MouseMove(TZarixMessage*& message, bool& handled) {
    auto* mouse = As<TZarixMouseEvent>(message);
    if (!FForm || !mouse) return;
    handled = true;
    // The mouse is marked handled even when there is no projection to convert the pixel position.
    TPageProjection* p = GetProjection();
    if (!p) return;
    ShowPointer(p->GetModelPoint(mouse->X, mouse->Y));
}

void TFormToolManager::ShowPointer(const T2DPoint& m) {
    if (!FForm) return;
    (*FForm)["l_x"].Text = FloatToStrF(m.X, 2);
    (*FForm)["l_y"].Text = FloatToStrF(m.Y, 2);
}

void TFormToolManager::MouseUp(TZarixMessage*& message, bool& handled) {
    auto* mouse = As<TZarixMouseEvent>(message);
    if (!FForm || !mouse) return;
    handled = true;
    // Only the right button opens the popup, at the form's position plus the mouse offset.
    if (mouse->Button == mbRight) FForm->Popup(FForm->Left + mouse->X, FForm->Top + mouse->Y);
}

// ---- commands ----------------------------------------------------------------------------

void TFormToolManager::OpenFile(TZarixMessage*&, bool&) {}
// Both file commands leave handled false.
void TFormToolManager::SaveFileAs(TZarixMessage*&, bool&) {}

void TFormToolManager::ActivateTool(TZarixMessage*& message, bool& handled) {
    // Ignored unless the data is a tool in this collection. Re-activating the current tool
    // deactivates it first and then activates it again.
    auto* tool = As<TInteractiveTool>(message->Data);
    if (!tool) return;
    int32_t index = GetTools()->IndexOf(tool);
    if (index < 0) return;
    if (TInteractiveTool* old = GetActiveTool()) old->Deactivate();
    SetActiveToolIndex(index);
    tool->SetDevice(GetDevice());
    // The tool receives the manager's input, which is the envelope once SetInput has run.
    tool->SetInput(Input);
    tool->Activate();
    CheckToolItem(tool);
    SetImageCursor(tool->GetCursorIndex());
    handled = true;
}

// Only marks the message handled.
void TFormToolManager::QuitWhenDone(TZarixMessage*&, bool& handled) { handled = true; }

void TFormToolManager::PrintView(TZarixMessage*&, bool& handled) {
    handled = true;
    auto* universal = As<TUniversalInterpret>(GetInterpret());
    // Tiling follows the state of the form's menu check.
    if (universal && FForm) universal->SetTile((*FForm)["TisknoutJakoBitmapu1"].Checked);
    // The reset is declared before the print holder, so it runs after the holder is destroyed,
    // including when printing throws.
    auto untile = MakeScopeExit([universal] {
        if (universal && IsLive(universal)) universal->SetTile(false);
    });
    TElementHolder<TPrint> print(TPrint::New());
    print->SetInput(GetInterpret());
    print->DoIt();
}

void TFormToolManager::ToggleQuickView(TZarixMessage*&, bool& handled) {
    SetQuickView(!FQuickView);
    handled = true;
}

void TFormToolManager::RefreshImage(TZarixMessage*&, bool& handled) {
    handled = true;
    if (FForm) FForm->Repaint();
}

void TFormToolManager::ScaleDialog(TZarixMessage*&, bool& handled) {
    try {
        Tf_SetScale dialog;
        // The combo starts with the rounded current scale. A cancelled dialog leaves handled
        // false.
        dialog["Combo"].Text = IntToStr(Round(GetDeviceScale()));
        if (dialog.ShowModal() != mrOk) return;
        double value = StrToExtended(dialog["Combo"].Text);
        // A positive number sets the scale, while 0 or a negative one fits the view to the input
        // instead. Text that is not a number throws before any redraw is requested.
        if (value > 0) SetDeviceScale(value);
        else FitToInput();
        PostMsg(tm_RequestReView, this, nullptr, false);
        handled = true;
    } catch (const Exception&) {
        // A scale that is no number leaves the view as it is.
    }
}

void TFormToolManager::ShowWholeModel(TZarixMessage*&, bool& handled) {
    // Fits the view to the envelope, or to the input when there is no envelope, then asks for a
    // redraw.
    FitToInput();
    PostMsg(tm_RequestReView, this, nullptr, false);
    handled = true;
}

// Registers the class so it can be looked up by name.
void RegisterFormToolManagerUnit() { RegisterZarixClass<TFormToolManager>(); }

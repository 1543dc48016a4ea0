/*
 * Provides the base behaviour of window tools and a viewer tool that zooms. A tool keeps a weak
 * pointer to its manager and may own an interpret as a child. The tool hands its device and input
 * on to the interpret, and ReView delegates drawing to it. HandleMessage routes window events to
 * virtual handlers that do nothing in the base class. TViewer scales the view from the keyboard
 * and zooms with a rubber band drawn in XOR mode: mouse down starts the band, each move erases and
 * redraws it, and mouse up erases it and changes the projection.
 */
#include "workbench/interactive_tools.h"

#include "kernel/class_registry.h"
#include "platform/forms.h"
#include "platform/sysutils.h"
#include "workbench/form_tool_manager.h"

// ---- TInteractiveTool --------------------------------------------------------------------

TFormToolManager* TInteractiveTool::GetManager() const { return IsLive(FManager) ? FManager : nullptr; }

// The manager is stored as given; GetManager checks it is still live before returning it.
void TInteractiveTool::SetManager(TFormToolManager* manager) { FManager = manager; }

TInterpret* TInteractiveTool::GetInterpret() const {
    // The interpret counts only while it is live and still one of this tool's elements.
    if (!FInterpret || !IsLive(FInterpret)) return nullptr;
    return const_cast<TInteractiveTool*>(this)->IndexOf(FInterpret) >= 0 ? FInterpret : nullptr;
}

bool TInteractiveTool::InterpretBusy() const {
    TInterpret* i = GetInterpret();
    return i && i->GetBusy();
}

void TInteractiveTool::PostMouseEvent(int32_t msg, TElement* receiver, bool wasActive, int32_t y, int32_t x,
                                      TShiftState shift, TMouseButton button) {
    // Takes y before x but passes x, y to the event.
    TZarixMouseEvent::Create(msg, this, receiver, shift, button, x, y, wasActive)->Post();
}

void TInteractiveTool::PostKeyEvent(int32_t msg, TElement* receiver, TShiftState shift, uint16_t key) {
    TZarixKeyEvent::Create(msg, this, receiver, shift, key)->Post();
}

void TInteractiveTool::SetInterpret(TInterpret* interpret) {
    // A null interpret, or the current one, changes nothing.
    if (!interpret || interpret == GetInterpret()) return;
    // A replacement inherits the old interpret's device and input. The field is cleared before the
    // old one is freed, so GetInterpret never returns it during the free.
    if (TInterpret* old = GetInterpret()) {
        try {
            interpret->SetDevice(old->GetDevice());
        } catch (const Exception&) {
            // An interpret that refuses the device keeps its own.
        }
        try {
            interpret->SetInput(old->Input);
        } catch (const Exception&) {
            // An interpret that refuses the input keeps its own.
        }
        FInterpret = nullptr;
        FreeElement(old);
    } else {
        // The first interpret takes the tool's own device and input.
        try {
            interpret->SetDevice(GetDevice());
        } catch (const Exception&) {
            // An interpret that refuses the device keeps its own.
        }
        try {
            interpret->SetInput(Input);
        } catch (const Exception&) {
            // An interpret that refuses the input keeps its own.
        }
    }
    FInterpret = interpret;
    // Adding it as a child makes GetInterpret accept it.
    if (IndexOf(interpret) < 0) AddElement(interpret);
}

void TInteractiveTool::KeyDown(TZarixMessage*&, bool&) {}
void TInteractiveTool::MouseDown(TZarixMessage*&, bool&) {}
void TInteractiveTool::MouseUp(TZarixMessage*&, bool&) {}
void TInteractiveTool::MouseMove(TZarixMessage*&, bool&) {}
void TInteractiveTool::StartDrag(TZarixMessage*&, bool&) {}
void TInteractiveTool::DragOver(TZarixMessage*&, bool&) {}
void TInteractiveTool::DragDrop(TZarixMessage*&, bool&) {}
void TInteractiveTool::EndDrag(TZarixMessage*&, bool&) {}

void TInteractiveTool::ReView(TZarixMessage*& message, bool& handled) {
    TInterpret* i = GetInterpret();
    // Without input or interpret, the message stays unhandled. Data in the message selects a
    // redraw of just that element.
    if (!Input || !i) return;
    if (message && message->Data) i->On_tm_ReViewByElement(message, handled);
    else i->On_tm_ReView(message, handled);
}

void TInteractiveTool::ResizeView(TZarixMessage*&, bool&) {}

void TInteractiveTool::BreakDrawing(TZarixMessage*&, bool& handled) {
    try {
        // handled is set only if the break does not throw.
        if (TInterpret* i = GetInterpret(); i && i->GetBusy()) i->SetBreak(true);
        handled = true;
    } catch (const Exception&) {
        // An interpret that cannot stop finishes its drawing.
    }
}

// A request while the interpret draws breaks the drawing and marks both the interpret and
// the tool, so that the tool's done handler draws once more.
void TInteractiveTool::RequestReView(TZarixMessage*& message, bool& handled) {
    // A null message defaults the receiver to this tool and carries no data.
    TElement* receiver = message ? message->Receiver : this;
    TElement* data = message ? message->Data : nullptr;
    bool kill = message && message->KillData;
    try {
        if (TInterpret* i = GetInterpret(); i && i->GetBusy()) {
            i->Status.Include(st_BREAK_AND_DOIT);
            Status.Include(st_BREAK_AND_DOIT);
        } else {
            // The data goes with the new message: this one must not free it.
            if (message) message->KillData = false;
            // The new message takes over the data and its KillData flag.
            PostMsg(tm_ReView, receiver, data, kill);
        }
    } catch (const Exception&) {
        // If the busy check throws, the redraw is posted anyway.
        if (message) message->KillData = false;
        PostMsg(tm_ReView, receiver, data, kill);
    }
    handled = true;
}

void TInteractiveTool::SetInput(TElement* element) {
    // The tool takes the new input even if its interpret refuses it.
    inherited::SetInput(element);
    if (TInterpret* i = GetInterpret()) {
        try {
            i->SetInput(element);
        } catch (const Exception&) {
            // An interpret that refuses the input keeps its own; the tool takes the new one.
        }
    }
}

void TInteractiveTool::HandleMessage(TZarixMessage*& message, bool& handled) {
    handled = false;
    // The inherited handler goes first; the switch runs only for messages it left unhandled.
    inherited::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
        case tm_BreakDrawing: BreakDrawing(message, handled); break;
        case tm_ReView: ReView(message, handled); break;
        case tm_RequestReView: RequestReView(message, handled); break;
        case tm_ResizeView: ResizeView(message, handled); break;
        case tm_WindowKeyDown: KeyDown(message, handled); break;
        case tm_WindowMouseDown: MouseDown(message, handled); break;
        case tm_WindowMouseUp: MouseUp(message, handled); break;
        case tm_WindowMouseMove: MouseMove(message, handled); break;
        case tm_WindowStartDrag: StartDrag(message, handled); break;
        case tm_WindowDragOver: DragOver(message, handled); break;
        case tm_WindowDragDrop: DragDrop(message, handled); break;
        case tm_WindowEndDrag: EndDrag(message, handled); break;
        default: break;
    }
}

// ---- TViewer -----------------------------------------------------------------------------

void TViewer::Create() {
    inherited::Create();
    // Gives the viewer its display name.
    SetName(Cz("Prohlížeč"));
}

void TViewer::KeyDown(TZarixMessage*& message, bool& handled) {
    auto* key = As<TZarixKeyEvent>(message);
    if (!key) return;
    switch (key->Key) {
        // The viewer posts to its owners, so the manager breaks drawing or redraws, and it marks
        // the key handled.
        case VK_ESCAPE:
            PostMsgToOwners(tm_BreakDrawing, nullptr, false);
            handled = true;
            break;
        case VK_F5:
            if (GetDeviceScale() > 0) SetDeviceScale(GetDeviceScale() / 2);
            PostMsgToOwners(tm_RequestReView, nullptr, false);
            handled = true;
            break;
        case VK_F6:
            if (GetDeviceScale() > 0) SetDeviceScale(GetDeviceScale() * 2);
            PostMsgToOwners(tm_RequestReView, nullptr, false);
            handled = true;
            break;
        default: break;
    }
}

void DrawRubberBand(TDevice* d, const TPixelRect& r) {
    // A clear brush draws only the outline; the previous brush style is restored afterwards.
    TBrushStyle brush = d->GetBrush()->Style();
    d->GetBrush()->SetStyle(bsClear);
    d->RectangleDevice(r.Left, r.Top, r.Right, r.Bottom);
    d->GetBrush()->SetStyle(brush);
}

void XorPen(TDevice* d, TColor color, int width) {
    TPen* pen = d->GetPen();
    // XOR mode lets a second identical draw restore the pixels, which is how the band is erased.
    pen->SetMode(pmXor);
    pen->SetColor(color);
    pen->SetStyle(psSolid);
    pen->SetWidth(width);
}

void CopyPen(TDevice* d) {
    // Restores normal drawing after the band.
    d->GetPen()->SetMode(pmCopy);
    d->GetPen()->SetColor(clBlack);
    d->GetPen()->SetWidth(1);
}

void TViewer::DrawBand() {
    if (TDevice* d = GetDevice()) DrawRubberBand(d, FBand);
}

void TViewer::MouseDown(TZarixMessage*& message, bool& handled) {
    auto* mouse = As<TZarixMouseEvent>(message);
    if (!mouse) return;
    // Button and position are copied before pumping messages, which can run other handlers or
    // destroy this tool.
    TMouseButton button = mouse->Button;
    TPixelPoint at{mouse->X, mouse->Y};
    Application().ProcessMessages();
    if (!IsLive(this)) return;
    PostMsgToOwners(tm_BreakDrawing, nullptr, false);
    if (button == mbLeft) {
        if (TDevice* d = GetDevice()) XorPen(d, 32768, 3);
        // The band starts as a zero-size rect at the click point.
        FBand = TPixelRect{at.X, at.Y, at.X, at.Y};
        FDragging = true;
        DrawBand();
    }
    handled = true;
}

void TViewer::MouseMove(TZarixMessage*& message, bool&) {
    auto* mouse = As<TZarixMouseEvent>(message);
    // Only drags that began with a left press in an active window move the band.
    if (!mouse || !FDragging || !mouse->WasActive || !(mouse->Shift & ssLeft)) return;
    // Draws over the old band to erase it, moves the corner, then draws the new one.
    DrawBand();
    FBand.Right = mouse->X;
    FBand.Bottom = mouse->Y;
    DrawBand();
}

void TViewer::MouseUp(TZarixMessage*& message, bool& handled) {
    auto* mouse = As<TZarixMouseEvent>(message);
    if (!mouse || mouse->Button != mbLeft) return;
    TDevice* d = GetDevice();
    // Erases the band with a last XOR draw and resets the pen. Nothing happens when no drag is in
    // progress.
    auto endBand = [&] {
        if (!FDragging) return;
        DrawBand();
        FDragging = false;
        if (d) CopyPen(d);
    };
    if (!mouse->WasActive) {
        // The click that only activated the window: the band goes, nothing zooms.
        endBand();
        return;
    }
    endBand();
    TPageProjection* p = d ? d->GetProjection() : nullptr;
    if (p) {
        // A band wider or taller than 2 pixels zooms to its model rect. Otherwise the release
        // counts as a click and centres the view: a band from 10,10 to 11,12 has differences 1 and
        // 2, so it centres. A band dragged up or left gives negative differences and also centres.
        if (FBand.Right - FBand.Left > 2 || FBand.Bottom - FBand.Top > 2) {
            TRectangle r;
            p->GetModelRect(FBand, r);
            p->ChangeProjectionByRect(r, nullptr);
        } else {
            p->ChangeProjection(p->GetModelPoint(mouse->X, mouse->Y), nullptr, 0);
        }
    }
    // The projection has changed, so the owners are asked to redraw.
    PostMsgToOwners(tm_RequestReView, nullptr, false);
    handled = true;
}

void RegisterInteractiveToolsUnit() {
    // Registers both tool classes by name.
    RegisterZarixClass<TInteractiveTool>();
    RegisterZarixClass<TViewer>();
}

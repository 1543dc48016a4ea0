/*
 * Builds the map image window: a raster bitmap shown through an Image control, a status panel, a
 * hidden toolbar, a main menu and a popup menu. Mouse, key, drag and menu actions are not handled
 * here; they are posted as messages to the form tool manager. Every post goes through Manager(),
 * which yields nothing once the manager is no longer live, so a stale window drops its input
 * instead of posting to a freed manager. Commands that redraw first post tm_BreakDrawing and let
 * it be processed. A small scale dialog form with F1 help-topic handling follows.
 */
#include "workbench/map_window_form.h"

#include <cairo.h>

#include "composition/modelfile.h"
#include "device/printer_setup_dialog.h"
#include "kernel/elements.h"
#include "kernel/tools.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "workbench/form_tool_manager.h"
#include "workbench/print_dialog.h"

namespace {
constexpr uint16_t kF1 = 112;
constexpr const char* kMainMenu = "MainMenu1";
constexpr const char* kPopup = "PopupMenu1";
}  // namespace

// Flushes pending cairo drawing so the data pointer shows the latest pixels; a raster without a
// surface yields an empty TPixels. Stride comes from cairo, since a row may be wider than Width
// times the pixel size.
TControl::TPixels RasterPixels(TRasterImage& raster) {
    TControl::TPixels px;
    cairo_surface_t* s = raster.Surface();
    if (!s) return px;
    cairo_surface_flush(s);
    px.Data = cairo_image_surface_get_data(s);
    px.Width = raster.Width();
    px.Height = raster.Height();
    px.Stride = cairo_image_surface_get_stride(s);
    return px;
}

TStandardImageForm::TStandardImageForm(TFormToolManager* manager)
    : TStandardImageForm(manager, "TStandardImageForm") {}

// The manager's serial is kept with the pointer so Manager() can tell a freed manager from a live
// one; a null manager gives serial 0, and then no post is ever sent.
TStandardImageForm::TStandardImageForm(TFormToolManager* manager, std::string className)
    : TForm(std::move(className)), FManager(manager), FManagerSerial(manager ? manager->Serial() : 0) {
    Caption = Cz("Zobrazovač");
    Width = DefaultWidth;
    Height = DefaultHeight;
    FBitmap.SetSize(Width, Height);

    // The image shows the raster and hands the mouse on as the window's input events.
    TControl& image = Add(TControlKind::Image, "Image");
    // The callback reads the bitmap anew on each repaint, so a resized FBitmap is picked up
    // without rebinding.
    image.Pixels = [this] { return RasterPixels(FBitmap); };
    // The control passes button and shift as plain integers; they are cast back to the window's
    // own enums before posting.
    image.OnMouse = [this](TControl&, TControl::TMouseAction action, int button, uint32_t shift, int x, int y) {
        auto b = static_cast<TMouseButton>(button);
        auto state = static_cast<TShiftState>(shift);
        switch (action) {
            case TControl::TMouseAction::Down: MouseDown(b, state, x, y); break;
            case TControl::TMouseAction::Move: MouseMove(state, x, y); break;
            case TControl::TMouseAction::Up: MouseUp(b, state, x, y); break;
        }
    };
    image.OnImageResize = [this](TControl&, int width, int height) { Resize(width, height); };
    // Something dragged over the image and dropped on it (not in the checking program, whose
    // image takes no drags: a drop there is one on the form).
    if (ModelFileProfile() != TModelFileProfile::Tarvine) {
        image.OnDragOver = [this](TControl&, TControl&, int x, int y) { DragOver(x, y); };
        image.OnDragDrop = [this](TControl&, TControl& source) {
            DragDrop();
            DropFrom(source);
        };
    }
    // A form-level drop with no source control is ignored.
    OnDragDrop = [this](TForm&, TControl* source) {
        if (source) DropFrom(*source);
    };
    Add(TControlKind::Panel, "StatusPanel");
    Add(TControlKind::Label, "l_x", "x:", "StatusPanel");
    Add(TControlKind::Label, "l_y", "y:", "StatusPanel");
    Add(TControlKind::Label, "l_M", "M 1 :", "StatusPanel");
    TControl& bar = Add(TControlKind::Panel, "ToolBar");
    bar.Visible = false;
    TControl& quick = Add(TControlKind::Button, "b_QuickView", {}, "ToolBar");
    quick.Text = Cz("Rychlé, informativní zobrazení");  // the hint
    quick.OnClick = [this](TControl&) { Post(tm_ToggleQuickView); };
    TControl& link = Add(TControlKind::Button, "btn_Link", {}, "ToolBar");
    link.Visible = false;
    link.OnDragDrop = [this](TControl&, TControl& source) { DropFrom(source); };

    Add(TControlKind::MainMenu, kMainMenu);
    Item("Soubor1", "&Soubor", kMainMenu);
    Item("Otevrit1", "&Otevřít", "Soubor1").OnClick = [this](TControl&) { Post(tm_OpenFile); };
    Item("UlozitPodNazvem1", "&Uložit pod názvem", "Soubor1").OnClick = [this](TControl&) { Post(tm_SaveFileAs); };
    Item("Tisk1", "&Tisk", kMainMenu);
    Item("Tiskni1", "&Tiskni", "Tisk1").OnClick = [this](TControl&) { Post(tm_PrintView); };
    // The setup dialog works on the same ini file that the print dialog reads its settings from.
    Item("Nastaveni1", "&Nastavení", "Tisk1").OnClick = [](TControl&) {
        TPrinterSetupDialog dialog;
        dialog.Execute(PrintIniFileName());
    };
    // This item only flips its own check mark; the click posts nothing.
    Item("TisknoutJakoBitmapu1", "Tisknout jako bitmapu", "Tisk1").OnClick = [](TControl& c) {
        c.Checked = !c.Checked;
    };
    Item("Zobrazeni1", "&Zobrazení", kMainMenu);
    // BreakThenPost stops the drawing in progress before the redraw, scale or whole-model command
    // is queued.
    Item("Prezobraz1", "&Přezobraz", "Zobrazeni1").OnClick = [this](TControl&) { BreakThenPost(tm_ReView); };
    Item("Meritko1", "&Měřítko", "Zobrazeni1").OnClick = [this](TControl&) { BreakThenPost(tm_ScaleDialog); };
    Item("VseVeVyrezu1", "&Vše ve výřezu", "Zobrazeni1").OnClick = [this](TControl&) {
        BreakThenPost(tm_ShowWholeModel);
    };
    // Zooming goes the same way as pressing F5 or F6: as a window key event to the manager, with
    // no shift keys.
    Item("Zvetseni1", "Zvětšení      F5", "Zobrazeni1").OnClick = [this](TControl&) { PostKey(VK_F5); };
    Item("Zmenseni1", "Zmenšení    F6", "Zobrazeni1").OnClick = [this](TControl&) { PostKey(VK_F6); };
    Item("Struktura1", "&Struktura", "Zobrazeni1").OnClick = [this](TControl&) {
        // Struktura explores the manager itself; Model, below, explores the manager's Input.
        if (TFormToolManager* m = Manager()) m->PostMsg(tm_Explore, nullptr, m, false);
    };
    Item("Tools", "&Nástroje", kMainMenu);
    Item("Model1", "&Model", kMainMenu).OnClick = [this](TControl&) {
        if (TFormToolManager* m = Manager()) m->PostMsg(tm_Explore, nullptr, m->Input, false);
    };
    Item("Storno1", "&Storno", kMainMenu).OnClick = [this](TControl&) { PostKey(VK_ESCAPE); };

    Add(TControlKind::PopupMenu, kPopup);
    PopupMenu = kPopup;
    Item("pPrezobraz", "Přezobraz", kPopup).OnClick = [this](TControl&) { BreakThenPost(tm_ReView); };
    Item("pMeritko", "Měřítko", kPopup).OnClick = [this](TControl&) { BreakThenPost(tm_ScaleDialog); };
    Item("pVseVeVyrezu", "Vše ve výřezu", kPopup).OnClick = [this](TControl&) { BreakThenPost(tm_ShowWholeModel); };

    OnKeyDown = [this](TForm&, uint16_t key, uint32_t shift) {
        if (TFormToolManager* m = Manager())
            m->PostKeyEvent(tm_WindowKeyDown, m, static_cast<TShiftState>(shift), key);
    };
    // The first close request only sets CloseFlag, posts tm_QuitTask and refuses. The window
    // closes on a later request, once the flag is set.
    OnCloseQuery = [this](TForm&) {
        if (CloseFlag) return true;
        CloseFlag = true;
        Post(tm_QuitTask);
        return false;
    };
}

TControl& TStandardImageForm::Item(const char* name, const char* caption, const char* parent) {
    return Add(TControlKind::MenuItem, name, Cz(caption), parent);
}

TFormToolManager* TStandardImageForm::Manager() const {
    // Null when no manager was given or its serial no longer matches, i.e. it was freed; every
    // poster checks this and then does nothing.
    return FManager && IsLive(FManager, FManagerSerial) ? FManager : nullptr;
}

TControl& TStandardImageForm::ToolsMenu() { return (*this)["Tools"]; }

// The tool entries are the children of the "Tools" menu item that ToolsMenu returns.
std::vector<TControl*> TStandardImageForm::ToolItems() const { return Children("Tools"); }

void TStandardImageForm::Post(int32_t msg, TElement* data) {
    // The manager is both the target and the sender of the message.
    if (TFormToolManager* m = Manager()) m->PostMsg(msg, m, data, false);
}

void TStandardImageForm::PostKey(uint16_t key) {
    if (TFormToolManager* m = Manager()) m->PostKeyEvent(tm_WindowKeyDown, m, 0, key);
}

// ProcessMessages runs between the two posts, so the break is handled before the next command is
// queued behind any drawing.
void TStandardImageForm::BreakThenPost(int32_t msg) {
    Post(tm_BreakDrawing);
    Application().ProcessMessages();
    Post(msg);
}

void TStandardImageForm::PostMouse(int32_t msg, TMouseButton button, TShiftState shift, int x, int y) {
    if (TFormToolManager* m = Manager()) m->PostMouseEvent(msg, m, WindowActive, y, x, shift, button);
}

void TStandardImageForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    PostMouse(tm_WindowMouseDown, button, shift, x, y);
}

void TStandardImageForm::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    PostMouse(tm_WindowMouseUp, button, shift, x, y);
    // After any button release, later mouse events carry WindowActive as true.
    WindowActive = true;
}

void TStandardImageForm::MouseMove(TShiftState shift, int x, int y) {
    // A move always reports the left button, whatever is held.
    PostMouse(tm_WindowMouseMove, mbLeft, shift, x, y);
}

// Only DragOver carries a position; start, drop and end post 0, 0.
void TStandardImageForm::StartDrag() { PostMouse(tm_WindowStartDrag, mbLeft, 0, 0, 0); }
void TStandardImageForm::DragOver(int x, int y) { PostMouse(tm_WindowDragOver, mbLeft, 0, x, y); }
void TStandardImageForm::DragDrop() { PostMouse(tm_WindowDragDrop, mbLeft, 0, 0, 0); }
void TStandardImageForm::EndDrag() { PostMouse(tm_WindowEndDrag, mbLeft, 0, 0, 0); }

// The size is stored even while hidden. When visible, the bitmap is resized only for positive
// sizes that differ from it. For example, 0 × 300 keeps the old bitmap but still posts
// tm_ResizeView.
void TStandardImageForm::Resize(int width, int height) {
    Width = width;
    Height = height;
    if (!Visible) return;
    try {
        if (width > 0 && height > 0 && (FBitmap.Width() != width || FBitmap.Height() != height))
            FBitmap.SetSize(width, height);
        Post(tm_ResizeView);
    } catch (const Exception&) {
        // A bitmap that cannot take the size keeps the old one until the next resize.
    }
}

void TStandardImageForm::DropElement(TElement* element) {
    TFormToolManager* m = Manager();
    // Nothing happens without a manager, for a null element, or for one already freed.
    if (!m || !element || !IsLive(element)) return;
    // The element joins the shown set first, so the re-view it requests includes it.
    m->AddShownElement(element);
    m->PostMsg(tm_RequestReView, m, element, false);
}

// Sources without a DragObject callback carry nothing to drop.
void TStandardImageForm::DropFrom(TControl& source) {
    // A tree view's drag carries the element of its selected node.
    if (source.DragObject) DropElement(static_cast<TElement*>(source.DragObject()));
}

// Drawing is broken off before the menu appears, and the click point is kept in PopupPoint for the
// menu's commands.
void TStandardImageForm::Popup(int x, int y) {
    Post(tm_BreakDrawing);
    Application().ProcessMessages();
    PopupShown = true;
    PopupPoint = TPixelPoint{x, y};
    GetUserHost().FormPopupMenu(*this);
}

// ---- Tf_SetScale -------------------------------------------------------------------------

Tf_SetScale::Tf_SetScale() : TForm("Tf_SetScale") {
    Caption = Cz("Nastavení měřítka");
    // The combo gets the focus when the dialog opens.
    SetActiveControl(&Add(TControlKind::ComboBox, "Combo"));
    Add(TControlKind::Button, "OK", "OK").ModalResult = mrOk;
    Add(TControlKind::Button, "Storno", "Storno").ModalResult = mrCancel;
    // F1 sets HelpTopic to the class name, an underscore and the active control's name (e.g.
    // ending in "_Combo"); with no active control, the name part is empty.
    OnKeyDown = [this](TForm&, uint16_t key, uint32_t) {
        if (key != kF1) return;
        TControl* active = ActiveControl();
        HelpTopic = ClassName() + "_" + (active ? active->Name : std::string());
    };
}

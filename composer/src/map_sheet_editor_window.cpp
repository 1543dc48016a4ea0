/*
 * Builds the map-sheet template editor window and the tool that drives it. TMSEditorForm creates
 * menu items and tool-bar controls whose clicks post msed messages to the tool manager, keeps the
 * current pen width, colours and font for the tool bar, and saves its position in the main ini
 * file. TMSEditorFormTool holds the edited TDesktop page by pointer and serial, creates the
 * TMapSheetEditor followed by the insertion tools and the viewer, and dispatches the posted
 * messages in HandleMessage. It copies tool-bar values onto the selected element and mirrors the
 * selection into the rectangle form and status label. Modified lives in the editor, so it reads
 * false whenever the editor is gone; saving writes the page through TDeskTopSaveToText to
 * FFileName.
 */
#include "composer/map_sheet_editor.h"

#include "composer/main_tool.h"
#include "composer/map_sheet_production.h"
#include "composition/page_interprets.h"
#include "composition/pages.h"
#include "kernel/world.h"
#include "platform/common_dialogs.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"
#include "workbench/desktop_template_text.h"
#include "workbench/element_dialogs.h"
#include "workbench/length_units.h"
#include "workbench/text_dialogs.h"
#include "template_editor_support.h"

using template_editor::MainTool;
using template_editor::OptionsFolder;

namespace {

// Section of the main ini file that the constructor reads and the destructor writes.
constexpr const char* kIniSection = "MSEditForm";
constexpr const char* kSaveQuestion = "Uložit otevřenou šablonu ?";

// Empty unless the main tool is a TOldMainTool; an empty path turns off both reading and writing
// of the window position.
std::string MainIniFile() {
    auto* main = World ? As<TOldMainTool>(World->GetMainTool()) : nullptr;
    return main ? main->GetIniFileName() : std::string();
}

}  // namespace

// A blank page with the fixed extent given here, a solid white fill and no outline; NewTemplate
// and DoIt use it.
TDesktop* NewTemplatePage() {
    TDesktop* d = TDesktop::New();
    d->SetRect(0, 0, 0.297, 0.21);
    d->SetBrushColor(clWhite);
    d->SetBrushStyle(bsSolid);
    d->SetPenStyle(psClear);
    return d;
}

// ---- TMSEditorForm ----------------------------------------------------------------------------

TMSEditorForm::TMSEditorForm(TMSEditorFormTool* tool) : TStandardImageForm(tool, "TMSEditorForm") {
    Caption = Cz("Editor mapového listu");
    Font.SetName("System");
    // Adds a menu item under parent whose click posts msg to the tool; msg is captured by value,
    // so each item keeps its own message.
    auto item = [this](const char* name, const char* caption, const char* parent, int32_t msg) {
        Add(TControlKind::MenuItem, name, Cz(caption), parent).OnClick = [this, msg](TControl&) { PostToTool(msg); };
    };
    item("Novy1", "&Nový", "Soubor1", msed::NewTemplate);
    item("Ulozit1", "U&ložit", "Soubor1", msed::SaveTemplate);
    (*this)["UlozitPodNazvem1"].Caption = Cz("Uložit jako");
    (*this)["Tiskni1"].OnClick = nullptr;  // "&Tisk" does nothing here
    item("pVlastnosti", "Vlastnosti", "PopupMenu1", msed::EditSelected);
    item("pNavrch", "Na&vrch", "PopupMenu1", msed::BringToFront);
    item("pDospod", "Do&spod", "PopupMenu1", msed::SendToBack);
    item("pNahoru", "&Nahoru", "PopupMenu1", msed::MoveUp);
    item("pDolu", "&Dolů", "PopupMenu1", msed::MoveDown);
    item("pOdstranit", "Odstranit", "PopupMenu1", msed::DeleteSelected);
    item("pVyrez", "Výřez dle výběru", "PopupMenu1", msed::ZoomToSelection);
    (*this)["pVyrez"].Visible = false;

    // A msg of 0 attaches no handler, leaving the caller to set OnClick itself.
    auto button = [this](const char* name, const char* hint, int32_t msg) {
        TControl& b = Add(TControlKind::Button, name, {}, "ToolBar");
        b.Hint = Cz(hint);
        if (msg) b.OnClick = [this, msg](TControl&) { PostToTool(msg); };
        return &b;
    };
    (*this)["ToolBar"].Visible = true;
    button("b_Select", "Výběr objektů pro editaci", msed::UseMapSheetEditor);
    button("b_Frame", "Vložení nového objektu rámeček", msed::UseNewDrawRect);
    button("b_View", "Vložení nového objektu View", msed::UseNewView);
    button("b_Text", "Vložení nového objektu Text", msed::UseNewText);
    button("b_TextBlock", "Vložení nového objektu Textový blok", msed::UseNewTextBlock);
    button("b_BMP", "Vložení nového objektu Obrázek", msed::UseNewBMP);
    button("b_Viewer", "Změna a přesun výřezu", msed::UseViewer);
    // The button flips its own Checked state, and the new state decides between showing and hiding
    // the rectangle form.
    button("b_RectForm", "Poloha a rozměry objektu", 0)->OnClick = [this](TControl& b) {
        b.Checked = !b.Checked;
        PostToTool(b.Checked ? msed::ShowRectForm : msed::HideRectForm);
    };
    button("b_PenWidth", "Parametry čar", 0)->OnClick = [this](TControl&) {
        TPenWidthDialog dialog;
        // The dialog sees PenWidth multiplied by 1000, and its result is divided back by 1000
        // before being stored; Cancel leaves PenWidth as it was.
        dialog.SetWidth(PenWidth * 1000);
        if (dialog.ShowModal() != mrOk) return;
        PenWidth = dialog.GetWidth() / 1000;
        PostToTool(msed::ApplyPenWidth);
    };
    Add(TControlKind::Panel, "ColorPanel", {}, "ToolBar").OnClick = [this](TControl&) {
        // Nothing is posted when the colour dialog is cancelled.
        if (!ExecuteColorDialog(LineColour)) return;
        PostToTool(msed::ApplyLineColour);
    };
    Add(TControlKind::Panel, "BrushColorPanel", {}, "ToolBar").OnClick = [this](TControl&) {
        if (!ExecuteColorDialog(FillColour)) return;
        PostToTool(msed::ApplyFillColour);
    };
    button("b_fill", "Výplň", 0)->OnClick = [this](TControl& b) {
        b.Checked = !b.Checked;
        PostToTool(msed::ApplyFill);
    };
    // The dialog opens with the current font coloured by LineColour, and on OK both the font and
    // LineColour are taken from the result, so text colour and line colour share one field.
    auto chooseFont = [this](TControl&) {
        TFont font = Font;
        font.SetColor(LineColour);
        if (!ExecuteFontDialog(font)) return;
        Font = font;
        LineColour = font.Color();
        ShowFont();
        PostToTool(msed::ApplyFont);
    };
    // The panel and the button run the same handler.
    Add(TControlKind::Panel, "FontPanel", {}, "ToolBar").OnClick = chooseFont;
    Add(TControlKind::Button, "b_Font", {}, "ToolBar").OnClick = chooseFont;
    // This handler captures the tool rather than the form, and does nothing while the tool has no
    // page.
    Add(TControlKind::Button, "b_VarTexts", {}, "ToolBar").OnClick = [tool](TControl&) {
        TDesktop* page = tool->GetDocument();
        if (!page) return;
        RunAndFree(TVarTextDialog::New(), page);
    };
    (*this)["Model1"].OnClick = [tool](TControl&) { tool->PostMsg(tm_Explore, nullptr, tool->GetDocument(), false); };
    Add(TControlKind::Label, "l_Comment", {}, "StatusPanel");
    ShowFont();
    // With no ini path the window keeps its defaults; missing keys fall back to 0, 0, 200 and 200.
    FIniFile = MainIniFile();
    if (!FIniFile.empty()) {
        try {
            TIniFile ini(FIniFile);
            Left = ini.ReadInteger(kIniSection, "Left", 0);
            Top = ini.ReadInteger(kIniSection, "Top", 0);
            Resize(ini.ReadInteger(kIniSection, "Width", 200), ini.ReadInteger(kIniSection, "Height", 200));
        } catch (const Exception&) {
            // An unreadable ini file leaves the window at its default place and size.
        }
    }
}

// Writes back the same four keys that the constructor reads.
TMSEditorForm::~TMSEditorForm() {
    if (FIniFile.empty()) return;
    try {
        TIniFile ini(FIniFile);
        ini.WriteInteger(kIniSection, "Left", Left);
        ini.WriteInteger(kIniSection, "Top", Top);
        ini.WriteInteger(kIniSection, "Height", Height);
        ini.WriteInteger(kIniSection, "Width", Width);
    } catch (const Exception&) {
        // A destructor must not throw; only the window's place is not kept.
    }
}

void TMSEditorForm::ShowFont() { (*this)["FontPanel"].Caption = Font.Name(); }

// Messages go to the form tool manager with the manager as sender; nothing is posted when there is
// no manager.
void TMSEditorForm::PostToTool(int32_t msg) {
    if (TFormToolManager* m = Manager()) m->PostMsg(msg, m, nullptr, false);
}
// ---- TMSEditorFormTool ----------------------------------------------------------------------------

void TMSEditorFormTool::Publish(PropertyTable& t) {
    using C = TMSEditorFormTool;
    // Both properties are published for access but not stored with the tool's saved state.
    t.Bool<C>("Modified", &C::GetModified, &C::SetModified).Stored(false);
    t.Str<C>("FileName", &C::GetFileName, &C::SetFileName).Stored(false);
}

void TMSEditorFormTool::Create() {
    inherited::Create();
    SetPageColor(RGBColor(192, 192, 192));
}

// The rectangle form is flagged ToolDestroying before it is released, then the form is freed, and
// the page is released last, after the inherited Destroy.
void TMSEditorFormTool::Destroy() {
    if (FRectForm) {
        FRectForm->ToolDestroying = true;
        FRectForm.reset();
    }
    FreeTheForm();
    FFileName.clear();
    inherited::Destroy();
    FreeDocument();
}

// FDocument is cleared first; the page is freed only when nothing else owns it, and is otherwise
// left to its owners.
void TMSEditorFormTool::FreeDocument() {
    TDesktop* doc = GetDocument();
    FDocument = nullptr;
    if (doc && doc->GetOwnersCount() == 0) Free(doc);
}

TMSEditorForm* TMSEditorFormTool::EditorForm() const { return static_cast<TMSEditorForm*>(FForm); }

// FEditor is returned only while it is live and still in the tools list, so every caller must
// handle null.
TMapSheetEditor* TMSEditorFormTool::GetEditor() const {
    return FEditor && IsLive(FEditor) && const_cast<TMSEditorFormTool*>(this)->GetTools()->IndexOf(FEditor) >= 0
               ? FEditor
               : nullptr;
}

bool TMSEditorFormTool::GetModified() const {
    TMapSheetEditor* e = GetEditor();
    return e && e->Modified;
}

void TMSEditorFormTool::SetModified(bool value) {
    if (TMapSheetEditor* e = GetEditor()) e->Modified = value;
}

// An empty name becomes NoName, and the window caption always follows the stored name.
void TMSEditorFormTool::SetFileName(const std::string& name) {
    FFileName = name.empty() ? std::string(NoName) : name;
    SetCaption(FFileName);
}

// The page counts only while it is live under the serial recorded in SetInput.
TDesktop* TMSEditorFormTool::GetDocument() const {
    return FDocument && IsLive(FDocument, FDocumentSerial) ? FDocument : nullptr;
}

void TMSEditorFormTool::SetDocument(TDesktop* desktop) { SetInput(desktop); }

// Passing the current non-null page again does nothing. Otherwise the selection is cleared, the
// old page is released (and freed if it has no owner), and the new page and its serial are
// recorded. The projection is then fitted to the page, and the page is handed to the base class
// and then to each tool. Null leaves the tool with no page.
void TMSEditorFormTool::SetInput(TElement* element) {
    auto* desktop = As<TDesktop>(element);
    if (desktop == GetDocument() && desktop) return;
    if (TMapSheetEditor* e = GetEditor()) e->Select(nullptr);
    FreeDocument();
    FDocument = desktop;
    FDocumentSerial = desktop ? desktop->Serial() : 0;
    // The projection changes only when there is a device, that device has a projection, and a page
    // was given.
    if (TDevice* d = GetDevice(); d && d->GetProjection() && desktop) {
        try {
            d->GetProjection()->ChangeProjectionByRect(desktop->Rect(), d->GetPage());
        } catch (const Exception&) {
            // The window keeps its present view of the page.
        }
    }
    TInteractiveTool::SetInput(desktop);
    for (int32_t i = 0; i < ToolsCount(); ++i) {
        try {
            if (TInteractiveTool* t = GetTool(i)) t->SetInput(desktop);
        } catch (const Exception&) {
            // A tool that refuses the page stays idle; the others still take it.
        }
    }
}

void TMSEditorFormTool::CreateForm() {
    FForm = new TMSEditorForm(this);
    FForm->CloseFlag = false;
}

void TMSEditorFormTool::CreateInterpret() { SetInterpret(TDesktopInterpret::New()); }

void TMSEditorFormTool::CreateDefaultTools() {
    // The editor is the first tool, followed by five insertion tools that each point at it, and
    // then the viewer.
    FEditor = TMapSheetEditor::New();
    SetNextTool(FEditor);
    TEditorIATool* tools[] = {TNewBMP::New(), TNewDrawRect::New(), TNewView::New(), TNewText::New(),
                              TNewTextBlock::New()};
    for (TEditorIATool* t : tools) {
        t->SetEditor(FEditor);
        SetNextTool(t);
    }
    SetNextTool(TViewer::New());
    // The window opens with the editor in hand.
    SetActiveToolIndex(GetTools()->IndexOf(FEditor));
    CheckToolItem(FEditor);
}

void TMSEditorFormTool::SetScaleText() {
    // The device scale is shown rounded to an integer.
    if (FForm) (*FForm)["l_M"].Text = IntToStr(Round(GetDeviceScale()));
}

// The pointer's model coordinates are shown multiplied by 1000.
void TMSEditorFormTool::ShowPointer(const T2DPoint& m) {
    if (!FForm) return;
    (*FForm)["l_x"].Text = FixedText(m.X * 1000, 5, 0);
    (*FForm)["l_y"].Text = FixedText(m.Y * 1000, 5, 0);
}

// handled is forced true after the inherited call. Buttons are checked only on an exact class
// match with TViewer or TDrawRectTool; subclasses do not check them.
void TMSEditorFormTool::ActivateTool(TZarixMessage*& message, bool& handled) {
    inherited::ActivateTool(message, handled);
    handled = true;
    if (!FForm || !message) return;
    TElement* tool = message->Data;
    if (tool && tool->ClassType() == TViewer::StaticClass()) (*FForm)["b_Viewer"].Checked = true;
    if (tool && tool->ClassType() == TDrawRectTool::StaticClass()) (*FForm)["b_Frame"].Checked = true;
}

// The tool item whose Name matches the class name, compared without case, is clicked, so item
// names must equal class names; when none matches nothing happens.
void TMSEditorFormTool::UseTool(const TClassInfo* cls) {
    if (!FForm) return;
    for (TControl* item : FForm->ToolItems())
        if (SameText(item->Name, cls->Name)) {
            item->Click();
            return;
        }
}

void TMSEditorFormTool::UseViewer() { UseTool(TViewer::StaticClass()); }
void TMSEditorFormTool::UseMapSheetEditor() { UseTool(TMapSheetEditor::StaticClass()); }
void TMSEditorFormTool::UseNewDrawRect() { UseTool(TNewDrawRect::StaticClass()); }
void TMSEditorFormTool::UseNewView() { UseTool(TNewView::StaticClass()); }
void TMSEditorFormTool::UseNewText() { UseTool(TNewText::StaticClass()); }
void TMSEditorFormTool::UseNewTextBlock() { UseTool(TNewTextBlock::StaticClass()); }
void TMSEditorFormTool::UseNewBMP() { UseTool(TNewBMP::StaticClass()); }

// Created on first use. Both callbacks capture the tool's serial, so once the tool is gone
// SelectedElement returns null and SelectAgain does nothing.
TF_rectedForm* TMSEditorFormTool::GetRectForm() {
    if (!FRectForm) {
        FRectForm = std::make_unique<TF_rectedForm>();
        FRectForm->SetTool(this);
        uint64_t serial = Serial();
        FRectForm->SelectedElement = [this, serial]() -> TRectEntity* {
            if (!IsLive(this, serial)) return nullptr;
            TMapSheetEditor* e = GetEditor();
            return e ? e->GetSelected() : nullptr;
        };
        FRectForm->SelectAgain = [this, serial](TRectEntity* element) {
            if (!IsLive(this, serial)) return;
            if (TMapSheetEditor* e = GetEditor()) {
                e->Select(element);
                // Re-selecting from the rectangle form counts as a change to the template.
                e->Modified = true;
            }
        };
    }
    return FRectForm.get();
}

// The rubber band is converted from pixel to model coordinates, and min and max are used because
// the two corners can come out in either order after projection.
void TMSEditorFormTool::RectToForm() {
    TMapSheetEditor* e = GetEditor();
    TPageProjection* p = GetProjection();
    if (!e || !p) return;
    TPixelRect band = e->Band();
    T2DPoint a = p->GetModelPoint(band.Left, band.Top), b = p->GetModelPoint(band.Right, band.Bottom);
    TF_rectedForm* f = GetRectForm();
    f->SetXmin(std::min(a.X, b.X));
    f->SetYmin(std::min(a.Y, b.Y));
    f->SetXmax(std::max(a.X, b.X));
    f->SetYmax(std::max(a.Y, b.Y));
}

// With no selection the form keeps its old values. A frame copies its pen and fill into the tool
// bar, and a text copies its colour and font, so the next Apply starts from the element's own
// values.
void TMSEditorFormTool::ShowSelected() {
    TMapSheetEditor* e = GetEditor();
    TRectEntity* selected = e ? e->GetSelected() : nullptr;
    if (!selected) return;
    TF_rectedForm* f = GetRectForm();
    f->SetXmin(selected->GetMinX());
    f->SetYmin(selected->GetMinY());
    f->SetXmax(selected->GetMaxX());
    f->SetYmax(selected->GetMaxY());
    f->SetObjectName(selected->GetName());
    TMSEditorForm* form = EditorForm();
    if (!form) return;
    (*form)["l_Comment"].Caption =
        Cz("Vybraný objekt: ") + selected->GetName() + Cz(" (třída ") + selected->ClassName() + ")";
    if (auto* frame = As<TDrawRectangle>(selected)) {
        form->LineColour = frame->GetPenColor();
        form->PenWidth = frame->GetPenWidth();
        form->FillColour = frame->GetBrushColor();
        (*form)["b_fill"].Checked = frame->GetBrushStyle() != bsClear;
    } else if (auto* text = As<TText>(selected)) {
        form->LineColour = text->GetColor();
        text->GetFont(form->Font);
        form->ShowFont();
    }
}

void TMSEditorFormTool::ShowRectForm() {
    GetRectForm()->Show();
    if (FForm) (*FForm)["b_RectForm"].Checked = true;
}

void TMSEditorFormTool::HideRectForm() {
    // A redraw is posted only when the form was actually visible; the button is unchecked in any
    // case.
    if (FRectForm && FRectForm->Visible) {
        FRectForm->Hide();
        PostMsg(tm_ReView, this, nullptr, false);  // the page behind the dialog
    }
    if (FForm) (*FForm)["b_RectForm"].Checked = false;
}

// A change the tool bar applied to the selected element: it is part of the template, so
// the template counts as modified.
void TMSEditorFormTool::ApplyToSelected(const std::function<bool(TRectEntity*, TMSEditorForm&)>& apply) {
    TMapSheetEditor* e = GetEditor();
    TRectEntity* selected = e ? e->GetSelected() : nullptr;
    // The element's apply reports whether it changed anything, and only then is Modified set; the
    // redraw is posted in every case.
    if (selected && EditorForm() && apply(selected, *EditorForm())) e->Modified = true;
    PostMsg(tm_ReView, this, nullptr, false);
}

// Only frames take a pen width, so on any other element the template stays unmodified.
void TMSEditorFormTool::ApplyPenWidth() {
    ApplyToSelected([](TRectEntity* e, TMSEditorForm& form) {
        auto* frame = As<TDrawRectangle>(e);
        if (frame) frame->SetPenWidth(form.PenWidth);
        return frame != nullptr;
    });
}

void TMSEditorFormTool::ApplyLineColour() {
    ApplyToSelected([](TRectEntity* e, TMSEditorForm& form) {
        if (auto* frame = As<TDrawRectangle>(e)) frame->SetPenColor(form.LineColour);
        else if (auto* text = As<TText>(e)) text->SetColor(form.LineColour);
        else return false;
        return true;
    });
}

void TMSEditorFormTool::ApplyFillColour() {
    ApplyToSelected([](TRectEntity* e, TMSEditorForm& form) {
        auto* frame = As<TDrawRectangle>(e);
        if (frame) frame->SetBrushColor(form.FillColour);
        return frame != nullptr;
    });
}

void TMSEditorFormTool::ApplyFill() {
    ApplyToSelected([](TRectEntity* e, TMSEditorForm& form) {
        auto* frame = As<TDrawRectangle>(e);
        // form.Fill() picks a solid or clear brush for the frame.
        if (frame) frame->SetBrushStyle(form.Fill() ? bsSolid : bsClear);
        return frame != nullptr;
    });
}

void TMSEditorFormTool::ApplyFont() {
    ApplyToSelected([](TRectEntity* e, TMSEditorForm& form) {
        auto* text = As<TText>(e);
        if (!text) return false;
        text->SetFont(form.Font);
        text->SetColor(form.LineColour);
        return true;
    });
}

void TMSEditorFormTool::EditSelected() {
    if (TMapSheetEditor* e = GetEditor()) e->EditSelected();
}

// Cancel in the save prompt keeps the current page. Otherwise a blank page replaces it, and the
// old page is freed when it has no owner; the new page starts unnamed and modified.
void TMSEditorFormTool::NewTemplate() {
    if (AskToSave() == mrCancel) return;
    SetDocument(NewTemplatePage());
    SetFileName(NoName);
    SetModified(true);
    PostMsg(tm_ReView, this, nullptr, false);
}

// mrYes comes back without asking when there is no page or nothing has changed. A Yes whose write
// fails becomes mrCancel. A No does not clear Modified; that is left to the caller.
int TMSEditorFormTool::AskToSave() {
    if (!GetDocument() || !GetModified()) return mrYes;
    int answer = MessageDlg(Cz(kSaveQuestion), mtConfirmation, mbYesNoCancel, 0);
    // A template that could not be written stays.
    if (answer == mrYes && !WriteTemplate()) return mrCancel;
    return answer;
}

// On Yes, an unnamed template first asks for a file; cancelling that dialog or a failed write
// keeps the program from quitting.
bool TMSEditorFormTool::IsPossibleToQuit() {
    if (GetDocument() && GetModified()) {
        int answer = MessageDlg(Cz(kSaveQuestion), mtConfirmation, mbYesNoCancel, 0);
        if (answer == mrCancel) return false;
        if (answer == mrNo) {
            SetModified(false);  // dropped, not asked again
        } else if (((FFileName.empty() || FFileName == NoName) && !SaveAs()) || !WriteTemplate()) {
            return false;
        }
    }
    return inherited::IsPossibleToQuit();
}

// The writer is freed on both paths, and Modified is cleared only after a successful write.
bool TMSEditorFormTool::WriteTemplate() {
    TDesktop* doc = GetDocument();
    if (!doc) return false;
    TDeskTopSaveToText* writer = TDeskTopSaveToText::New();
    writer->MSDFileName = FFileName.empty() ? std::string(NoName) : FFileName;
    writer->SetInput(doc);
    try {
        writer->DoIt();
    } catch (const Exception& e) {
        Free(writer);
        ShowErrorMessage(Cz("Šablonu nelze uložit do souboru ") + FFileName + "\r" + e.Message());
        return false;
    }
    Free(writer);
    SetModified(false);
    return true;
}

// The file dialog starts from the current name in the template folder. On OK the name is set and
// registered with the main tool; nothing is written here.
bool TMSEditorFormTool::SaveAs() {
    std::string file = FFileName;
    if (!ChooseSaveFile("", Cz("Šablony ML (*.MSD)|*.MSD"), OptionsFolder(false), file, true)) return false;
    SetFileName(file);
    RegisterTemplate();
    return true;
}

void TMSEditorFormTool::SaveTemplate() {
    if (FFileName.empty() || FFileName == NoName) SaveAs();
    WriteTemplate();
}

// The page's own name is used unless it is empty or equals its class name, in which case the
// file's base name is used, for example "dir/Sheet.MSD" gives "Sheet". Nothing is registered while
// the name or the file name is empty.
void TMSEditorFormTool::RegisterTemplate() {
    TDesktop* doc = GetDocument();
    std::string name = doc ? doc->GetName() : std::string();
    if (name.empty() || name == doc->ClassName()) name = ChangeFileExt(ExtractFileName(FFileName), "");
    if (name.empty() || FFileName.empty()) return;
    if (TMainTool* main = MainTool()) main->RegisterTemplate(name, FFileName);
}

// The message counts as handled even when the user cancels. The file is read through the main tool
// when there is one, and otherwise through a template generator.
void TMSEditorFormTool::OpenFile(TZarixMessage*&, bool& handled) {
    handled = true;
    if (AskToSave() == mrCancel) return;
    std::string file;
    if (!GetUserHost().SelectFile(Cz("šablony mapových listů (*.MSD)|*.MSD"), OptionsFolder(false), file) ||
        !FileExists(file))
        return;
    TDesktop* desktop = nullptr;
    if (TMainTool* main = MainTool()) {
        desktop = As<TDesktop>(main->ReadTemplate(file));
    } else {
        TMSTemplateGenerator* generator = TMSTemplateGenerator::New();
        generator->SetTemplatePath(file);
        desktop = RunAndTake<TDesktop>(generator, nullptr).Release();
    }
    // A read that yields no page leaves the current page in place; a loaded page starts
    // unmodified.
    if (!desktop) return;
    SetDocument(desktop);
    SetFileName(file);
    SetModified(false);
    PostMsg(tm_ReView, this, nullptr, false);
}

void TMSEditorFormTool::SaveFileAs(TZarixMessage*&, bool& handled) {
    handled = true;
    if (SaveAs()) WriteTemplate();
}

// An unnamed tool gets NoName. If the inherited DoIt leaves no page, a blank one is created and
// selected, and the rectangle form is shown through a posted message.
void TMSEditorFormTool::DoIt() {
    if (FFileName.empty()) SetFileName(NoName);
    inherited::DoIt();
    if (!GetDocument()) {
        SetDocument(NewTemplatePage());
        if (TMapSheetEditor* e = GetEditor()) e->Select(GetDocument());
        PostMsg(msed::ShowRectForm, this, nullptr, false);
    }
}

// The inherited handler has first call; handled is set true up front and handed back only for
// messages not listed.
void TMSEditorFormTool::HandleMessage(TZarixMessage*& message, bool& handled) {
    inherited::HandleMessage(message, handled);
    if (handled || !message) return;
    handled = true;
    switch (message->Message) {
        case msed::NewTemplate: NewTemplate(); break;
        case msed::SaveTemplate: SaveTemplate(); break;
        case msed::UseMapSheetEditor: UseMapSheetEditor(); break;
        case msed::UseNewDrawRect: UseNewDrawRect(); break;
        case msed::UseNewView: UseNewView(); break;
        case msed::UseNewText: UseNewText(); break;
        case msed::UseNewTextBlock: UseNewTextBlock(); break;
        case msed::UseNewBMP: UseNewBMP(); break;
        case msed::EditSelected: EditSelected(); break;
        case msed::DeleteSelected: DeleteSelected(); break;
        case msed::RectToForm: RectToForm(); break;
        case msed::ApplyPenWidth: ApplyPenWidth(); break;
        case msed::ApplyLineColour: ApplyLineColour(); break;
        case msed::ApplyFillColour: ApplyFillColour(); break;
        case msed::ApplyFill: ApplyFill(); break;
        case msed::ApplyFont: ApplyFont(); break;
        case msed::ShowSelected: ShowSelected(); break;
        case msed::ShowRectForm: ShowRectForm(); break;
        case msed::HideRectForm: HideRectForm(); break;
        case msed::ZoomToSelection: ZoomToSelection(); break;
        case msed::UseViewer: UseViewer(); break;
        default: handled = false; break;
    }
}

// An unnamed template goes through SaveTemplate first, and the code stops when the tool is no
// longer live afterwards. Cancel keeps the window open by clearing CloseFlag and claiming the
// message. The rectangle form is released before the inherited quit runs.
void TMSEditorFormTool::on_tm_QuitTask(TZarixMessage*& message, bool& handled) {
    if (FFileName.empty() || FFileName == NoName) SaveTemplate();
    if (!IsLive(this)) return;
    int answer = AskToSave();
    if (answer == mrCancel) {
        if (FForm) FForm->CloseFlag = false;
        handled = true;
        return;
    }
    if (answer == mrNo) SetModified(false);  // dropped, not asked again
    if (FRectForm) {
        FRectForm->ToolDestroying = true;
        FRectForm.reset();
    }
    inherited::on_tm_QuitTask(message, handled);
}

/*
 * Implements the map-sheet template editing tool and two helpers it uses. The helpers read folders
 * from the main tool's options and check that a picture file loads. TMapSheetEditor opens the
 * property dialog that fits the selected element's type, or moves the selected element within its
 * page's element list to change its stacking order. Text and text-block dialogs edit a copy that
 * is copied back only on OK. Edits that change the page set Modified and post either a redraw or
 * ShowSelected to the owners, and HandleMessage routes the four stacking messages that the
 * inherited handler leaves unhandled.
 */
#include "composer/map_sheet_editor.h"

#include "composer/main_tool.h"
#include "composition/pages.h"
#include "composition/text_blocks.h"
#include "composition/views.h"
#include "kernel/class_registry.h"
#include "kernel/world.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "raster/raster.h"
#include "workbench/element_dialogs.h"
#include "workbench/text_dialogs.h"
#include "template_editor_support.h"

namespace template_editor {

// Null when there is no World or its main tool is not a TMainTool, so every caller checks the
// result.
TMainTool* MainTool() { return World ? As<TMainTool>(World->GetMainTool()) : nullptr; }

// data true picks DataDirectory and false picks TemplateDirectory; an empty string comes back when
// there is no main tool or it has no options.
std::string OptionsFolder(bool data) {
    TMainTool* main = MainTool();
    if (!main || !main->GetOptions()) return std::string();
    return data ? main->GetOptions()->DataDirectory : main->GetOptions()->TemplateDirectory;
}

// Whether the file holds a picture that can be read; a message names the file otherwise.
bool PictureReadable(const std::string& path) {
    // The image is loaded into a local and thrown away; only whether any Exception was raised
    // while loading matters.
    try {
        TRasterImage image;
        LoadPictureFile(path, image);
        return true;
    } catch (const Exception&) {
        ShowErrorMessage(Cz("Soubor není čitelný obrázek: ") + path);
        return false;
    }
}

}  // namespace template_editor

using template_editor::OptionsFolder;
using template_editor::PictureReadable;

// ---- TMapSheetEditor ----------------------------------------------------------------------------

void TMapSheetEditor::Create() {
    inherited::Create();
    SetName(Cz("Editor šablony mapového listu"));
}

// Every selection change, including clearing it with null, posts ShowSelected so the window tool
// refreshes the rectangle form and tool bar from the new selection.
void TMapSheetEditor::Select(TElement* element) {
    inherited::Select(element);
    PostMsgToOwners(msed::ShowSelected, nullptr, false);
}

// The first matching cast wins, so an element that matches several types gets the dialog of the
// earliest one; an element matching none of them is ignored.
void TMapSheetEditor::EditSelected() {
    TRectEntity* e = GetSelected();
    if (!e) return;
    if (As<TTextBlock>(e)) EditTextBlock();
    else if (As<TText>(e)) EditText();
    else if (As<TGraphicFileElement>(e)) EditPicture();
    else if (As<TView>(e)) EditView();
    else if (As<TDesktop>(e)) EditDesktop();
    else if (As<TDrawRectangle>(e)) EditFrame();
}

// Frames have no dialog of their own; their pen, colour and fill are changed through the tool
// bar's Apply messages.
void TMapSheetEditor::EditFrame() { ShowMessage(Cz("Použijte nástroje pro obecné nastavení na horní liště editoru")); }

void TMapSheetEditor::EditText() {
    auto* text = As<TText>(GetSelected());
    if (!text) return;
    // The dialog works on a fresh copy that carries the same name, so Cancel leaves the element
    // untouched; the redraw runs on either outcome.
    TText* copy = TText::New();
    copy->Assign(text);
    copy->SetName(text->GetName());
    TEditTextDialog dialog;
    dialog.SetElement(copy);
    if (dialog.ShowModal() == mrOk) {
        CopyBackText(dialog.Element(), text);
        Modified = true;
    }
    RedrawAfterDialog();
}

void TMapSheetEditor::EditTextBlock() {
    auto* block = As<TTextBlock>(GetSelected());
    if (!block) return;
    TTextBlock* copy = TTextBlock::New();
    copy->Assign(block);
    copy->SetName(block->GetName());
    TEditTextBlockDialog dialog;
    // The file browser in the block dialog starts in the options data folder, or in an empty path
    // when no options exist.
    dialog.InitialDir = OptionsFolder(true);
    dialog.SetElement(copy);
    if (dialog.ShowModal() == mrOk) {
        CopyBackTextBlock(dialog.Block(), block);
        Modified = true;
    }
    RedrawAfterDialog();
}

void TMapSheetEditor::EditPicture() {
    auto* picture = As<TGraphicFileElement>(GetSelected());
    if (!picture) return;
    TNewBMPDlg dialog;
    dialog.Caption = Cz("Změna bitmapy");
    dialog.SetFileName(picture->GetFileName());
    // The new name is applied only when the dialog ends with OK and the file loads as a picture;
    // otherwise neither the element nor Modified changes and no redraw is posted.
    if (dialog.ShowModal() != mrOk || !PictureReadable(dialog.FileName())) return;
    picture->SetFileName(dialog.FileName());
    Modified = true;
    PostMsgToOwners(tm_ReView, nullptr, false);
}

void TMapSheetEditor::EditView() {
    auto* view = As<TView>(GetSelected());
    if (!view) return;
    Modified = true;  // whatever the dialog ends with
    TViewDialog* dialog = TViewDialog::New();
    dialog->DataDirectory = OptionsFolder(true);
    RunAndFree(dialog, view);
    // The redraw is posted whatever the dialog ended with, matching the unconditional Modified
    // above.
    PostMsgToOwners(tm_ReView, nullptr, false);
}

// index is -1 when there is no page or no selection, otherwise IndexOf's result; the element is
// returned only when it is a direct child of the input page.
TRectEntity* TMapSheetEditor::SelectedChild(int32_t& index) {
    index = -1;
    auto* page = As<TEntity>(Input);
    TRectEntity* e = GetSelected();
    if (!page || !e) return nullptr;
    index = page->IndexOf(e);
    return index >= 0 ? e : nullptr;
}

// index is the position after removal and is clamped to the element count. Example with 5
// elements: selected at 1, MoveUp calls Reorder(2); after removal 4 remain and it goes in at
// min(2,4)=2, one step higher. Selected at 4, Reorder(5) gives min(5,4)=4, the top again.
void TMapSheetEditor::Reorder(int32_t index) {
    int32_t at = -1;
    TRectEntity* e = SelectedChild(at);
    if (!e) return;
    auto* page = As<TEntity>(Input);
    Select(nullptr);  // the marker leaves the page first
    page->RemoveElement(e);
    page->InsertElement(std::min(index, page->ElementsCount()), e);
    Modified = true;
    // Re-selecting brings the marker back and posts ShowSelected for the moved element.
    Select(e);
    PostMsgToOwners(tm_ReView, nullptr, false);
}

void TMapSheetEditor::BringToFront() {
    int32_t at;
    // INT32_MAX is clamped in Reorder to the end of the list, which is drawn on top.
    if (SelectedChild(at)) Reorder(INT32_MAX);
}

void TMapSheetEditor::SendToBack() {
    int32_t at;
    if (SelectedChild(at)) Reorder(0);
}

void TMapSheetEditor::MoveUp() {
    int32_t at;
    // The topmost element goes back on top: only the marker lay above it.
    if (SelectedChild(at)) Reorder(at + 1);
}

void TMapSheetEditor::MoveDown() {
    int32_t at;
    // at > 0 keeps the bottom element from being asked to move to -1.
    if (SelectedChild(at) && at > 0) Reorder(at - 1);
}

// The inherited handler has first call; only the four stacking messages are claimed here, any
// other leaves handled false.
void TMapSheetEditor::HandleMessage(TZarixMessage*& message, bool& handled) {
    inherited::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
        case msed::BringToFront: BringToFront(); break;
        case msed::SendToBack: SendToBack(); break;
        case msed::MoveUp: MoveUp(); break;
        case msed::MoveDown: MoveDown(); break;
        default: return;
    }
    handled = true;
}
// Makes the editor, its insertion tools and the window tool known to the class registry.
void RegisterMapSheetEditorUnit() {
    RegisterZarixClass<TMapSheetEditor>();
    RegisterZarixClass<TEditorIATool>();
    RegisterZarixClass<TNewDrawRect>();
    RegisterZarixClass<TNewView>();
    RegisterZarixClass<TNewText>();
    RegisterZarixClass<TNewTextBlock>();
    RegisterZarixClass<TNewBMP>();
    RegisterZarixClass<TMSEditorFormTool>();
}

/*
 * Tools that create one new element on the page once the user has drawn a rectangle: a frame, a
 * view, a text block, a text, or a picture from a file. Each RectDrawn checks that Input is an
 * entity, builds the element and hands it to Place. Place sets the element's rectangle, adds it to
 * the page, selects it in the editor and posts tm_ReView to the owners. The editor is kept
 * together with its serial, so a freed editor reads as nullptr, and Form supplies colours, pen
 * width and font through the manager tool. The text and picture tools show a modal dialog first
 * and check again afterwards that the tool and its input still exist.
 */
#include "composer/map_sheet_editor.h"

#include "composition/pages.h"
#include "composition/text_blocks.h"
#include "composition/views.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "raster/raster.h"
#include "workbench/element_dialogs.h"
#include "workbench/text_dialogs.h"
#include "template_editor_support.h"

using template_editor::PictureReadable;

TMapSheetEditor* TEditorIATool::GetEditor() const {
    // FEditor is returned only while IsLive confirms it under the serial recorded in SetEditor, so
    // a freed or reused editor yields nullptr.
    return FEditor && IsLive(FEditor, FEditorSerial) ? FEditor : nullptr;
}

void TEditorIATool::SetEditor(TMapSheetEditor* editor) {
    FEditor = editor;
    // A null editor stores serial 0.
    FEditorSerial = editor ? editor->Serial() : 0;
}

TMSEditorForm* TEditorIATool::Form() const {
    auto* tool = As<TMSEditorFormTool>(GetManager());
    return tool ? tool->EditorForm() : nullptr;
}

void TEditorIATool::Place(TRectEntity* element, double minX, double minY, double maxX, double maxY, bool modified) {
    // Callers check that Input is a TEntity before they call, so page is used without a test.
    auto* page = As<TEntity>(Input);
    element->SetRect(minX, minY, maxX, maxY);
    page->AddElement(element);
    if (TMapSheetEditor* editor = GetEditor()) {
        editor->Select(element);
        // With modified false the Modified flag is left as it was; TNewText passes false when its
        // dialog is cancelled.
        if (modified) editor->Modified = true;
    }
    PostMsgToOwners(tm_ReView, nullptr, false);
}

void TNewDrawRect::Create() {
    inherited::Create();
    SetName(Cz("Nový rámeček"));
}

void TNewDrawRect::RectDrawn(double minX, double minY, double maxX, double maxY) {
    if (!As<TEntity>(Input)) return;
    TDrawRectangle* frame = TDrawRectangle::New();
    if (TMSEditorForm* f = Form()) {
        frame->SetPenColor(f->LineColour);
        frame->SetPenWidth(f->PenWidth);
        frame->SetBrushColor(f->FillColour);
        // The form's Fill switch chooses a solid brush, or else a clear one.
        frame->SetBrushStyle(f->Fill() ? bsSolid : bsClear);
    }
    Place(frame, minX, minY, maxX, maxY, true);
}

void TNewView::Create() {
    inherited::Create();
    SetName(Cz("Nové View"));
}

void TNewView::RectDrawn(double minX, double minY, double maxX, double maxY) {
    if (As<TEntity>(Input)) Place(TView::New(), minX, minY, maxX, maxY, true);
}

namespace {
void TextDefaults(TText* text, TMSEditorForm* form, double minY, double maxY) {
    // The text height is the drawn height, so minY 10 and maxY 14 give a height of 4; without a
    // form only the height is set.
    text->SetTextHeight(maxY - minY);
    if (!form) return;
    text->SetFont(form->Font);
    text->SetColor(form->LineColour);
}
}  // namespace

void TNewTextBlock::Create() {
    inherited::Create();
    SetName(Cz("Nový Text Blok"));
}

void TNewTextBlock::RectDrawn(double minX, double minY, double maxX, double maxY) {
    if (!As<TEntity>(Input)) return;
    TTextBlock* block = TTextBlock::New();
    TextDefaults(block, Form(), minY, maxY);
    Place(block, minX, minY, maxX, maxY, true);
}

void TNewText::Create() {
    inherited::Create();
    SetName(Cz("Nový Text"));
}

void TNewText::RectDrawn(double minX, double minY, double maxX, double maxY) {
    if (!As<TEntity>(Input)) return;
    TText* text = TText::New();
    TMSEditorForm* form = Form();
    TextDefaults(text, form, minY, maxY);
    text->SetText("Text");
    text->SetRect(minX, minY, maxX, maxY);
    // The dialog edits a copy, so a cancelled dialog leaves text as it was set above; on OK
    // CopyBackText carries the edits back.
    TText* copy = TText::New();
    copy->Assign(text);
    copy->SetName(text->GetName());
    TEditTextDialog dialog;
    dialog.SetElement(copy);
    const bool ok = dialog.ShowModal() == mrOk;
    if (ok) {
        CopyBackText(dialog.Element(), text);
        if (form) {
            // The font chosen in the dialog becomes the form's current font, and ShowFont displays
            // it.
            dialog.Element()->GetFont(form->Font);
            form->ShowFont();
        }
    }
    // The modal dialog processes messages, so the tool or its input may have been freed meanwhile;
    // the text was never placed and is freed here.
    if (!IsLive(this) || !As<TEntity>(Input)) {
        Free(text);
        return;
    }
    // A cancelled dialog still places the default "Text", but it does not mark the editor
    // modified.
    Place(text, minX, minY, maxX, maxY, ok);
}

void TNewBMP::Create() {
    inherited::Create();
    SetName(Cz("Nový obrázek"));
}

void TNewBMP::RectDrawn(double minX, double minY, double maxX, double maxY) {
    if (!As<TEntity>(Input)) return;
    TNewBMPDlg dialog;
    // Nothing is created on cancel, on an empty file name, or on an unreadable picture;
    // PictureReadable reports that last case itself.
    if (dialog.ShowModal() != mrOk || dialog.FileName().empty() || !PictureReadable(dialog.FileName())) return;
    // The same check as after the text dialog, because the tool or its input may be gone once the
    // modal dialog closes.
    if (!IsLive(this) || !As<TEntity>(Input)) return;
    TGraphicFileElement* picture = TGraphicFileElement::New();
    picture->SetFileName(dialog.FileName());
    Place(picture, minX, minY, maxX, maxY, true);
}

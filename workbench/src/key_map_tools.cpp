/*
 * Implements the mouse tools and small forms that work on a key map (a TGuide), either a guide
 * itself or an entity holding one. TGuideSelector turns a click into a model point, finds or
 * creates the sheet there in the finest series it shows, and toggles it. It redraws only that
 * space through a temporary TGuideInterpret and tells the main tool with SeriesChanged.
 * TNewUserMapSpace adds user map spaces from a band, TUserMapSpaceEditor edits them, and
 * TF_UMSedForm keeps their numeric values in step. TRecGuideSelect walks a guide to collect the
 * bounding rectangle of selected spaces or vector drawings.
 */
#include "workbench/key_map_tools.h"

#include <cmath>

#include "composition/key_map.h"
#include "composition/key_map_interprets.h"
#include "composition/map_spaces.h"
#include "device/device.h"
#include "kernel/class_registry.h"
#include "kernel/world.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "workbench/key_map_window.h"

namespace {

// Pixel coordinates become model coordinates through the device projection, so callers must check
// that the projection exists first, as MouseUp does.
T2DPoint ModelPoint(TDevice* d, const TZarixMouseEvent* mouse) {
    return d->GetProjection()->GetModelPoint(mouse->X, mouse->Y);
}

// When there is no world or no main tool, the message is dropped without any sign.
void PostToMainTool(int32_t msg) {
    if (World && World->GetMainTool()) World->GetMainTool()->PostMsg(msg, World->GetMainTool(), nullptr, false);
}

// A tool with no manager posts nothing.
void PostToManager(TInteractiveTool* tool, int32_t msg, TElement* data = nullptr) {
    if (TFormToolManager* m = tool->GetManager()) m->PostMsg(msg, m, data, false);
}

// This single refusal text is shown by RectDrawn, EditLeft and Apply whenever a rectangle has no
// area or a scale is too small.
const char* const kRefused = "Uživatelský mapový prostor musí mít kladné měřítko a nenulovou plochu";

}  // namespace

// Returns the guide itself, or the first TGuide found by FindElementClass in an entity that holds
// one. Returns null for null, for elements that are not live, and for anything else.
TGuide* GuideOf(TElement* input) {
    if (!input || !IsLive(input)) return nullptr;
    if (auto* g = As<TGuide>(input)) return g;
    auto* e = As<TEntity>(input);
    return e ? As<TGuide>(e->FindElementClass(TGuide::StaticClass())) : nullptr;
}

// ---- TGuideSelector --------------------------------------------------------------------------

TMapSpace* TGuideSelector::SheetAt(TGuide* guide, double x, double y) {
    // Created is cleared on entry, so afterwards it tells only whether this call created a sheet.
    // Each Find* that misses is followed by Get*, which makes the sheet, so a click under any
    // shown series always yields a sheet once a coarse sheet is found.
    Created = false;
    TSMO_50* s50 = FindSheetAt(guide, x, y);
    if (!s50) return nullptr;
    // Column and row are counted from the coarse sheet's max corner. The same pair is reused for
    // the 10 and 5 levels and is recomputed only for the 2 level.
    Column = SheetCellIndex(s50->GetMaxX() - x, 2500, 9);
    Row = SheetCellIndex(s50->GetMaxY() - y, 2000, 9);
    // When any of 2, 5 or 10 is shown, the 25 and 50 switches are not consulted at all.
    if (Show_2 || Show_5 || Show_10) {
        TSMO_10* s10 = s50->FindDetail10(Column, Row);
        if (!s10) {
            s10 = s50->GetDetail10(Column, Row);
            Created = true;
        }
        if (!Show_2 && !Show_5) return s10;
        TSMO_5* s5 = s10->FindDetail(Column, Row);
        if (!s5) {
            s5 = s10->GetDetail(Column, Row);
            Created = true;
        }
        if (!Show_2) return s5;
        // The 2 sheet's cell is measured from the 5 sheet's own max corner, with the finer cell
        // sizes.
        Column = SheetCellIndex(s5->GetMaxX() - x, 1250, 1);
        Row = SheetCellIndex(s5->GetMaxY() - y, 1000, 1);
        TSMO_2* s2 = s5->FindDetail(Column, Row);
        if (!s2) {
            s2 = s5->GetDetail(Column, Row);
            Created = true;
        }
        return s2;
    }
    // The 25 series is reached only when 2, 5 and 10 are all off. With nothing at all shown, the
    // function returns null.
    if (Show_25) {
        TSMO_25* q = s50->FindDetail25(Column, Row);
        if (!q) {
            q = s50->GetDetail25(Column, Row);
            Created = true;
        }
        return q;
    }
    return Show_50 ? s50 : nullptr;
}

// Draws only the given space onto the device. The temporary interpret always shows the 50 sheets,
// the texts and the page fill, and takes its other switches from this selector.
void TGuideSelector::Redraw(TMapSpace* space) {
    TDevice* d = GetDevice();
    if (!d || !space) return;
    TGuideInterpret* i = TGuideInterpret::New();
    i->Show_50 = i->Show_Text = i->Fill_Page = true;
    i->Show_25 = Show_25;
    i->Show_10 = Show_10;
    i->Show_5 = Show_5;
    i->Show_2 = Show_2;
    i->Show_U = Show_U;
    i->Show_ZM = Show_ZM;
    try {
        i->SetDevice(d);
        i->Reset(d);  // the page region: without it no sheet is over the region and nothing is drawn
        i->SetInput(space);
        i->DoIt();
    } catch (const Exception&) {
        // A key map that cannot be drawn leaves the page as drawn so far.
    }
    // The interpret is freed and output flushed after the try block, so both still happen when
    // drawing raised an Exception.
    Free(i);
    d->FlushOutput();
}

// Works on the point stored in X and Y by MouseUp. A click on a different base map first deselects
// and redraws the old one. It then moves the single ZM space onto the new map's corners and
// selects it. A click on the same map only toggles its selection.
void TGuideSelector::ToggleZM(TGuide* guide) {
    TZMSpace* space = guide->GetZMSpace();
    TMapsZM* zm = guide->GetZM();
    std::string name = zm->FindMapNameAt(X, Y);
    if (name.empty()) return;
    if (name != space->GetName()) {
        if (space->GetSelected()) {
            space->SetSelected(false);
            Redraw(space);
        }
        int32_t level = zm->GetScale();
        // A scale outside the four listed falls back to 10000 for the corners. For example, a
        // scale of 5000 takes the corners at level 10000.
        if (level != 25000 && level != 50000 && level != 100000 && level != 200000) level = 10000;
        TRectangle* r = CornersToRect(zm->Corners(level));
        space->SetRect(r->Min.X, r->Min.Y, r->Max.X, r->Max.Y);
        // The corner rectangle is freed once its values have been copied into the space.
        Free(r);
        space->SetSelected(true);
        space->SetName(name);
        space->AssignZM(zm);
    } else {
        space->SetSelected(!space->GetSelected());
    }
    Redraw(space);
    PostToMainTool(guide_msg::SeriesChanged);
}

// Only left-button releases are taken. The modes are checked in order ZM, user spaces, sheet
// series. The click counts as handled before any mode runs, so a miss is still consumed.
void TGuideSelector::MouseUp(TZarixMessage*& message, bool& handled) {
    auto* mouse = As<TZarixMouseEvent>(message);
    if (!mouse || mouse->Button != mbLeft) return;
    TGuide* guide = GuideOf(Input);
    TDevice* d = GetDevice();
    if (!guide || !d || !d->GetProjection()) return;
    handled = true;
    T2DPoint m = ModelPoint(d, mouse);
    X = m.X;
    Y = m.Y;
    if (Show_ZM) {
        if (!Detail) ToggleZM(guide);
        return;
    }
    if (Show_U) {
        // In Detail mode, a click on a user space is consumed and changes nothing, as it also does
        // in ZM mode.
        if (Detail) return;
        if (TUserMapSpace* s = guide->FindUserMapSpaceAt(X, Y)) {
            s->SetSelected(!s->GetSelected());
            Redraw(s);
            PostToMainTool(guide_msg::SeriesChanged);
        }
        return;
    }
    if (!Detail) {
        TMapSpace* sheet = SheetAt(guide, X, Y);
        if (!sheet) return;
        // Only an existing sheet is toggled. A sheet that SheetAt just created is redrawn in the
        // state Get* gave it.
        if (!Created) sheet->SetSelected(!sheet->GetSelected());
        Redraw(sheet);
        PostToMainTool(guide_msg::SeriesChanged);
        return;
    }
    // Detail mode: the sheet one series coarser than the finest shown gets all its sub-sheets.
    bool s2 = Show_2, s5 = Show_5, s10 = Show_10 || Show_25;
    if (!s2 && !s5 && !s10) return;
    TSMO_50* s50 = FindSheetAt(guide, X, Y);
    if (!s50) return;
    Column = SheetCellIndex(s50->GetMaxX() - X, 2500, 9);
    Row = SheetCellIndex(s50->GetMaxY() - Y, 2000, 9);
    TMapSpace* sheet = s50;
    if (s2) sheet = s50->GetDetail10(Column, Row)->GetDetail(Column, Row);
    else if (s5) sheet = s50->GetDetail10(Column, Row);
    sheet->CreateDetail();
    Redraw(sheet);
}

// ---- TNewUserMapSpace ------------------------------------------------------------------------

void TNewUserMapSpace::Publish(PropertyTable& t) {
    using C = TNewUserMapSpace;
    // Publishes the band size and scale by name, so they can be set as properties.
    t.Field("Width", &C::Width);
    t.Field("Height", &C::Height);
    t.Field("Scale", &C::Scale);
}

// Non-left buttons, or a missing projection, go to the base handling. A left press erases the
// follow marker, ends any band in progress, and starts a new band centred on the pointer.
void TNewUserMapSpace::MouseDown(TZarixMessage*& message, bool& handled) {
    auto* mouse = As<TZarixMouseEvent>(message);
    TPageProjection* p = Projection();
    if (!mouse || mouse->Button != mbLeft || !p) {
        inherited::MouseDown(message, handled);
        return;
    }
    handled = true;
    EraseFollowMarker();
    EndBand();
    // The box of Width x Height around the pointer; a drag moves its far corner.
    int w = p->GetPageLengthHoriz1(Width) / 2, h = p->GetPageLengthVert1(Height) / 2;
    BeginBand(TPixelRect{mouse->X - w, mouse->Y - h, mouse->X + w, mouse->Y + h});
}

// The negated comparisons also refuse NaN extents, as well as zero and reversed ones.
void TNewUserMapSpace::RectDrawn(double minX, double minY, double maxX, double maxY) {
    TGuide* guide = GuideOf(Input);
    if (!guide) return;
    if (!(maxX - minX > 0) || !(maxY - minY > 0)) {
        ShowMessage(Cz(kRefused));
        return;
    }
    // A scale of 0 means the default of 10000. A negative scale is refused by the next test.
    double scale = Scale == 0 ? 10000 : Scale;
    if (!(scale > 0)) {
        ShowMessage(Cz(kRefused));
        return;
    }
    TUserMapSpace* space = TUserMapSpace::New();
    // The name ends with the truncated scale. For example, 12500.9 gives 12500.
    space->SetName(Cz("Mapa 1:") + IntToStr(static_cast<int32_t>(std::trunc(scale))));
    space->SetRect(minX, minY, maxX, maxY);
    space->SetScale(scale);
    guide->AddUserMapSpace(space);
    // The manager redraws the view, so the new space becomes visible.
    PostToManager(this, tm_ReView);
}

// ---- TUserMapSpaceEditor ---------------------------------------------------------------------

const TClassInfo* TUserMapSpaceEditor::SelectClass() { return TUserMapSpace::StaticClass(); }

// Returns null when nothing is selected, or when the selection is not a user map space.
TUserMapSpace* TUserMapSpaceEditor::Selected() const { return As<TUserMapSpace>(GetSelected()); }

void TUserMapSpaceEditor::Select(TElement* element) {
    inherited::Select(element);
    // TGuideFormTool handles SelectedToForm by loading this selection into the edit form.
    PostMsgToOwners(guide_msg::SelectedToForm, nullptr, false);
}

TEntity* TUserMapSpaceEditor::HolderOf(TRectEntity* element) {
    TGuide* guide = GuideOf(Input);
    TEntity* spaces = guide ? guide->GetUserMapSpaces() : nullptr;
    // An element can be held only when it sits directly in the guide's user map spaces. Anything
    // else gets null.
    return spaces && element && spaces->IndexOf(element) >= 0 ? spaces : nullptr;
}

void TUserMapSpaceEditor::SetInput(TElement* element) {
    // The marker stays with no key map it does not belong to.
    if (element != Input) inherited::Select(nullptr);
    inherited::SetInput(element);
}

// ---- TRecGuideSelect -------------------------------------------------------------------------

bool TRecGuideSelect::Counts(TMapSpace* space) const {
    // In user-space mode only user spaces count. Otherwise only the finest shown series counts.
    // For example, with S5 and S50 both on, a selected 5 sheet counts and a selected 50 sheet does
    // not.
    if (SU) return space->Is<TUserMapSpace>();
    if (space->Is<TGuidePage_2>()) return S2;
    if (space->Is<TGuidePage_5>()) return S5 && !S2;
    if (space->Is<TGuidePage_10>()) return S10 && !S5 && !S2;
    if (space->Is<TGuidePage_25>()) return S25 && !S10 && !S5 && !S2;
    if (space->Is<TGuidePage_50>()) return S50 && !S25 && !S10 && !S5 && !S2;
    return false;
}

bool TRecGuideSelect::QGoInside(TElement* element) {
    if (!element || !element->Is<TEntity>()) return false;
    // In vector mode the walk descends only into the guide and into vector containers. Otherwise
    // it descends into every entity except vector containers.
    if (Vectors) return element->Is<TGuide>() || element->Is<TVectors>();
    return !element->Is<TVectors>();
}

bool TRecGuideSelect::QProcessBefore(TElement* element) {
    // Rect entities are processed only while FInVectors says the parent is a TVectors.
    if (Vectors) return FInVectors && element->Is<TRectEntity>();
    return element->Is<TMapSpace>();
}

void TRecGuideSelect::Process(TElement* element) {
    if (Vectors) {
        // Each match widens Result to its rectangle.
        if (auto* r = As<TRectEntity>(element)) Result.UpdateByRectangle(r->Rect());
        return;
    }
    auto* space = As<TMapSpace>(element);
    if (space && space->GetSelected() && Counts(space)) Result.UpdateByRectangle(space->Rect());
}

void TRecGuideSelect::DoIt() {
    // Result is cleared first, so with no matches, or with an input that is not live, it stays
    // empty.
    Result.Clear();
    auto visit = [&](auto& self, TElement* e) -> void {
        if (QProcessBefore(e)) Process(e);
        auto* entity = As<TEntity>(e);
        if (!entity || !QGoInside(e)) return;
        bool was = FInVectors;
        // FInVectors describes the parent of the children being visited and is restored
        // afterwards. Only direct children of a TVectors are therefore taken as vector rectangles.
        FInVectors = e->Is<TVectors>();
        for (int32_t i = 0; i < entity->ElementsCount(); ++i)
            if (TElement* child = entity->Get(i)) self(self, child);
        FInVectors = was;
    };
    if (Input && IsLive(Input)) visit(visit, Input);
}

// ---- TF_UMSedForm ----------------------------------------------------------------------------

namespace {
// Each numeric edit calls EditLeft with its own name when it loses focus.
const char* const kEdits[] = {"e_X",    "e_Y",    "e_Width", "e_Height", "e_Xmin",      "e_Xmax",
                              "e_Ymin", "e_Ymax", "e_Scale", "e_PageWidth", "e_PageHeight"};
}

// The tool is kept together with its serial, so every later use can check that the tool is still
// alive.
TF_UMSedForm::TF_UMSedForm(TGuideFormTool* tool)
    : TForm("TF_UMSedForm"), FTool(tool), FToolSerial(tool ? tool->Serial() : 0) {
    Caption = Cz("Uživatelský mapový prostor ");
    Add(TControlKind::Edit, "e_Name");
    for (const char* name : kEdits) {
        std::string n = name;
        Add(TControlKind::Edit, n).OnExit = [this, n](TControl&) { EditLeft(n); };
    }
    Add(TControlKind::CheckBox, "FixPage", Cz("Pevná stránka")).OnClick = [this](TControl&) {
        LockAspect();
        Changed();
    };
    // b_Page only flips its own check. EditLeft reads it to decide whether a scale or page edit
    // keeps the rectangle or the page.
    Add(TControlKind::Button, "b_Page").OnClick = [](TControl& c) { c.Checked = !c.Checked; };
    // Page sizes are kept in the unit of rb_m and shown multiplied by the factor. For example,
    // 0.21 shows as 210.00 under mm.
    Add(TControlKind::RadioButton, "rb_m", "[m]").OnClick = [this](TControl&) { SetUnit(1, 3); };
    Add(TControlKind::RadioButton, "rb_cm", "[cm]").OnClick = [this](TControl&) { SetUnit(100, 2); };
    Add(TControlKind::RadioButton, "rb_mm", "[mm]").OnClick = [this](TControl&) { SetUnit(1000, 2); };
    (*this)["rb_mm"].Checked = true;
    Add(TControlKind::Button, "b_Apply", Cz("Použít")).OnClick = [this](TControl&) { Apply(); };
    TControl& undo = Add(TControlKind::Button, "b_Undo", Cz("Vrátit"));
    // The undo button stays hidden until Apply has stored something to undo.
    undo.Visible = false;
    undo.OnClick = [this](TControl&) { Undo(); };
    Add(TControlKind::Button, "b_Close", Cz("Zavřít")).OnClick = [this](TControl&) { Close(); };
    OnClose = [this](TForm&) {
        // The tool answers HideUMSForm by hiding this form and unchecking b_Size.
        if (FTool && IsLive(FTool, FToolSerial)) FTool->PostMsg(guide_msg::HideUMSForm, FTool, nullptr, false);
    };
    ShowValues();
}

double TF_UMSedForm::Number(const char* name) {
    double v = 0;
    // Text that does not parse, or that parses to a non-finite value, reads as 0.
    return TextToFloat((*this)[name].Text, v) && std::isfinite(v) ? v : 0;
}

// Returns the first TUserMapSpaceEditor among the tool's sub-tools, whether or not it is active.
TUserMapSpaceEditor* TF_UMSedForm::Editor() const {
    if (!FTool || !IsLive(FTool, FToolSerial)) return nullptr;
    for (int32_t k = 0; k < FTool->ToolsCount(); ++k)
        if (auto* editor = As<TUserMapSpaceEditor>(FTool->GetTool(k))) return editor;
    return nullptr;
}

void TF_UMSedForm::LockAspect() {
    if (TUserMapSpaceEditor* editor = Editor())
        editor->SetAspectLock((*this)["FixPage"].Checked, PageHeight > 0 ? PageWidth / PageHeight : 0);
}

void TF_UMSedForm::ShowValues() {
    auto put = [this](const char* name, double v, int decimals) {
        std::string text = FloatToStrF(v, decimals);
        (*this)[name].Text = std::string(text.size() < 15 ? 15 - text.size() : 0, ' ') + text;
    };
    put("e_X", X, 3);
    put("e_Y", Y, 3);
    put("e_Width", RectWidth, 3);
    put("e_Height", RectHeight, 3);
    put("e_Xmin", Xmin, 3);
    put("e_Xmax", Xmax, 3);
    put("e_Ymin", Ymin, 3);
    put("e_Ymax", Ymax, 3);
    put("e_Scale", Scale, 3);
    put("e_PageWidth", PageWidth * UnitFactor, UnitDecimals);
    put("e_PageHeight", PageHeight * UnitFactor, UnitDecimals);
}

void TF_UMSedForm::SetUnit(double factor, int decimals) {
    UnitFactor = factor;
    UnitDecimals = decimals;
    ShowValues();
}

// The undo button survives UndoCountdown changes and is hidden by the next one. Apply sets the
// count to 4. Its Select posts SelectedToForm, whose TakeRect uses up those four, so undo stays
// until the user's own next edit.
void TF_UMSedForm::Changed() {
    if (UndoCountdown > 0) {
        --UndoCountdown;
        return;
    }
    (*this)["b_Undo"].Visible = false;
}

void TF_UMSedForm::FromCentreSize() {
    Xmin = X - RectWidth / 2;
    Xmax = X + RectWidth / 2;
    Ymin = Y - RectHeight / 2;
    Ymax = Y + RectHeight / 2;
}

// The absolute values keep sizes positive for swapped bounds. For example, Xmin 10 and Xmax 4 give
// a width of 6 and a centre of 7.
void TF_UMSedForm::FromMinMax() {
    RectWidth = std::fabs(Xmax - Xmin);
    RectHeight = std::fabs(Ymax - Ymin);
    X = (Xmin + Xmax) / 2;
    Y = (Ymin + Ymax) / 2;
}

// With FixPage, the page stays and the scale becomes the larger ratio, so the rectangle fits the
// page. For example, 1000 x 500 on a 0.2 x 0.2 page gives max(5000, 2500) = 5000. Without FixPage,
// the page follows the rectangle at the current scale.
void TF_UMSedForm::AfterSize() {
    if ((*this)["FixPage"].Checked) {
        if (PageWidth > 0 && PageHeight > 0) Scale = std::max(RectWidth / PageWidth, RectHeight / PageHeight);
    } else if (Scale > 0) {
        PageWidth = RectWidth / Scale;
        PageHeight = RectHeight / Scale;
    }
}

void TF_UMSedForm::EditLeft(const std::string& name) {
    double v = Number(name.c_str());
    if (name == "e_X" || name == "e_Y") {
        (name == "e_X" ? X : Y) = v;
        // A new centre moves the rectangle and keeps its size.
        FromCentreSize();
    } else if (name == "e_Width" || name == "e_Height") {
        (name == "e_Width" ? RectWidth : RectHeight) = std::fabs(v);
        FromCentreSize();
        AfterSize();
    } else if (name == "e_Xmin" || name == "e_Xmax" || name == "e_Ymin" || name == "e_Ymax") {
        (name == "e_Xmin" ? Xmin : name == "e_Xmax" ? Xmax : name == "e_Ymin" ? Ymin : Ymax) = v;
        FromMinMax();
        AfterSize();
    } else if (name == "e_Scale") {
        // Anything below 0.01 is refused, including a scale of 0.
        if (v < 0.01) {
            // A scale of 0 (or text that is no number) is refused; the old one stays.
            ShowMessage(Cz(kRefused));
            ShowValues();
            return;
        }
        Scale = v;
        // A checked b_Page keeps the rectangle and recomputes the page. Otherwise the page stays
        // and the rectangle is resized about its centre.
        if ((*this)["b_Page"].Checked) {
            PageWidth = RectWidth / Scale;
            PageHeight = RectHeight / Scale;
        } else {
            RectWidth = PageWidth * Scale;
            RectHeight = PageHeight * Scale;
            FromCentreSize();
        }
    } else if (name == "e_PageWidth" || name == "e_PageHeight") {
        (name == "e_PageWidth" ? PageWidth : PageHeight) = std::fabs(v) / UnitFactor;
        if ((*this)["FixPage"].Checked) LockAspect();
        if ((*this)["b_Page"].Checked) {
            if (PageWidth > 0 && PageHeight > 0) Scale = std::max(RectWidth / PageWidth, RectHeight / PageHeight);
        } else {
            RectWidth = PageWidth * Scale;
            RectHeight = PageHeight * Scale;
            FromCentreSize();
        }
    }
    Changed();
    // The redisplay rewrites every edit, which also normalises the text the user typed.
    ShowValues();
}

void TF_UMSedForm::TakeRect(double minX, double minY, double maxX, double maxY) {
    Xmin = minX;
    Ymin = minY;
    Xmax = maxX;
    Ymax = maxY;
    FromMinMax();
    AfterSize();
    // The four updates of the min/max edits.
    for (int i = 0; i < 4; ++i) Changed();
    ShowValues();
}

// Needs a live tool whose active tool is the editor and a selected user space. The old name,
// rectangle and scale are kept for one level of Undo, and the rectangle is written with its bounds
// sorted.
void TF_UMSedForm::Apply() {
    if (!FTool || !IsLive(FTool, FToolSerial)) return;
    auto* editor = As<TUserMapSpaceEditor>(FTool->GetActiveTool());
    TUserMapSpace* space = editor ? editor->Selected() : nullptr;
    if (!space) return;
    if (!(Scale >= 0.01) || !(std::fabs(Xmax - Xmin) > 0) || !(std::fabs(Ymax - Ymin) > 0)) {
        ShowMessage(Cz(kRefused));
        return;
    }
    FUndoName = space->GetName();
    FUndoRect.Assign(space->Rect());
    FUndoScale = space->GetScale();
    space->SetName((*this)["e_Name"].Text);
    space->SetRect(std::min(Xmin, Xmax), std::min(Ymin, Ymax), std::max(Xmin, Xmax), std::max(Ymin, Ymax));
    space->SetScale(Scale);
    (*this)["b_Undo"].Visible = true;
    UndoCountdown = 4;
    editor->Select(space);
    FTool->PostMsg(tm_ReView, FTool, nullptr, false);
}

// Hides the undo button even when nothing is selected. The saved values go into whichever space is
// selected now.
void TF_UMSedForm::Undo() {
    if (!FTool || !IsLive(FTool, FToolSerial)) return;
    auto* editor = As<TUserMapSpaceEditor>(FTool->GetActiveTool());
    TUserMapSpace* space = editor ? editor->Selected() : nullptr;
    (*this)["b_Undo"].Visible = false;
    if (!space) return;
    space->SetName(FUndoName);
    space->SetRect(FUndoRect.Min.X, FUndoRect.Min.Y, FUndoRect.Max.X, FUndoRect.Max.Y);
    space->SetScale(FUndoScale);
    editor->Select(space);
    FTool->PostMsg(tm_ReView, FTool, nullptr, false);
}

// ---- dialogs ---------------------------------------------------------------------------------

TGuideVectorsDlg::TGuideVectorsDlg() : TForm("TGuideVectorsDlg") {
    Caption = Cz("Načtení vektorů do průvodce");
    Add(TControlKind::Label, "Label1", Cz("Průvodce již obsahuje vektorovou kresbu"));
    Add(TControlKind::Label, "Label2", Cz(" ... nyní můžete :"));
    Add(TControlKind::RadioButton, "rb_Replace", Cz("Přepsat staré vektory novými")).Checked = true;
    Add(TControlKind::RadioButton, "rb_Add", Cz("Přidat novou kresbu "));
    Add(TControlKind::RadioButton, "rb_Drop", Cz("Zrušit úplně všechno"));
    Add(TControlKind::Button, "OKBtn", "OK").ModalResult = mrOk;
    Add(TControlKind::Button, "CancelBtn", "Storno").ModalResult = mrCancel;
}

// Returns 0 to replace, 1 to add or 2 to drop, as read by ImportVectors. The default is replace.
int TGuideVectorsDlg::Choice() const {
    if ((*this)["rb_Add"].Checked) return 1;
    if ((*this)["rb_Drop"].Checked) return 2;
    return 0;
}

TZMDialog::TZMDialog() : TForm("TZMDialog") {
    Caption = Cz("Měřítko ZM");
    // The order of the scales matters: ZMDialog falls back to index 4, the last item.
    TControl& scales = Add(TControlKind::RadioButton, "rg_Scale", Cz("Měřítko ZM"));
    scales.Items = {"200000", "100000", "50000", "25000", "10000"};
    Add(TControlKind::Label, "l_Color", Cz("Barva rámů ZM:"));
    Add(TControlKind::Panel, "p_Color").OnClick = [](TControl& panel) {
        // The colour dialog starts with the panel's colour and gives the chosen one.
        std::string value = IntToStr(panel.Tag);
        // The panel's Tag holds the colour as an integer. Text that is not a number keeps the old
        // value.
        if (GetUserHost().InputQuery(Cz("Barva"), Cz("Barva rámů ZM:"), value)) panel.Tag = StrToIntDef(value, panel.Tag);
    };
    Add(TControlKind::Label, "l_Width", Cz("Síla rámů ZM:"));
    Add(TControlKind::Edit, "e_Width");
    Add(TControlKind::Button, "OKBtn", "OK").ModalResult = mrOk;
    Add(TControlKind::Button, "CancelBtn", "Storno").ModalResult = mrCancel;
}

// Registers the four tool classes by type, so they can be created by class.
void RegisterKeyMapToolsUnit() {
    RegisterZarixClass<TGuideSelector>();
    RegisterZarixClass<TNewUserMapSpace>();
    RegisterZarixClass<TUserMapSpaceEditor>();
    RegisterZarixClass<TRecGuideSelect>();
}

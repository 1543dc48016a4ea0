/*
 * Draws a desktop and everything on it through a chain of interprets, each of which picks the
 * elements it handles, whether to descend into them and whether to process them before their
 * children. DrawDesktop fits the projection to the desktop if it isn't ready, then runs a
 * TDesktopInterpret whose sub-interprets draw selected elements, rectangles, views, texts, text
 * blocks, rasters and picture files. A view is drawn by saving the device's clip and projection,
 * reprojecting the view's model onto the part of the page it covers, and walking that model with a
 * scripted universal interpret; the saved state is put back when the view is done. Grid interprets
 * draw crosses or lines over the visible model region, a sheet interpret outlines and labels map
 * sheets, and the closing function registers the classes.
 */
#include "composition/page_interprets.h"

#include <cmath>
#include <cstdlib>

#include "composition/default_interpret_script.h"
#include "composition/key_map_interprets.h"
#include "composition/map_spaces.h"
#include "composition/modelfile.h"
#include "composition/pages.h"
#include "composition/text_blocks.h"
#include "composition/views.h"
#include "kernel/class_registry.h"
#include "kernel/element_holder.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/scope_exit.h"
#include "raster/raster.h"

namespace {

// Passed to MessageBeep when a picture file fails to load.
constexpr uint32_t kBeepError = 0x10;
// Most grid cells allowed along either axis of the visible region before ValidSteps refuses to
// draw.
constexpr double kMaxGridCells = 1000;
// Grid lines along one axis at most; steps below the coordinates' precision end there.
constexpr int kMaxGridLines = 1002;

// Matches the class exactly, so subclasses are rejected; a null element gives false.
bool IsExactly(TElement* e, const TClassInfo* cls) { return e && e->ClassType() == cls; }

TCanvasDevice* CanvasDeviceOf(TInterpret* interpret) { return As<TCanvasDevice>(interpret->GetDevice()); }


// A walk of an interpret, closed also when it raises.
void RunClosed(TInterpret* interpret, TDevice* device) {
    interpret->Reset(device);
    try {
        interpret->DoIt();
    } catch (...) {
        // Closing writes to the device and can fail: on the normal path that failure is
        // the caller's, so it is no guard.
        interpret->Close();
        throw;
    }
    interpret->Close();
}

}  // namespace

// Does nothing without a desktop, device or projection; a projection that isn't ready is first
// fitted to the desktop's rectangle so the whole desktop is shown.
void DrawDesktop(TDesktop* desktop, TDevice* device) {
    if (!desktop || !device || !device->GetProjection()) return;
    TPageProjection* pr = device->GetProjection();
    if (!pr->GetIsOK()) pr->ChangeProjectionByRect(desktop->Rect(), device->GetPage());
    TElementHolder<TDesktopInterpret> interpret(TDesktopInterpret::New());
    interpret->SetDevice(device);
    interpret->Input = desktop;
    RunClosed(interpret.Get(), device);
}

// ---- TDesktopInterpret -------------------------------------------------------------------

bool TDesktopInterpret::IsItsClass(TElement* element) { return As<TDesktop>(element) != nullptr; }

// Descends into entities but not into views or texts: a view is drawn with its own projection by
// TViewInterpret, and a text has nothing inside to draw.
bool TDesktopInterpret::QGoInside(TElement* element) {
    return As<TEntity>(element) && !As<TView>(element) && !As<TText>(element);
}

// These element kinds are drawn before their children, so contents inside them paint over them.
bool TDesktopInterpret::QProcessBefore(TElement* element) {
    return As<TSelectedElement>(element) || As<TText>(element) || As<TDrawRectangle>(element) ||
           As<TGraphicFileElement>(element);
}

bool TDesktopInterpret::QProcessAfter(TElement*) { return false; }

// An element that isn't a desktop goes to the inherited handling; a desktop is painted as one
// rectangle in its own pen and brush, which becomes the background for what follows.
void TDesktopInterpret::Process(TElement* element) {
    auto* desktop = As<TDesktop>(element);
    TDevice* device = GetDevice();
    if (!desktop || !device) {
        inherited::Process(element);
        return;
    }
    device->GetBrush()->SetColor(desktop->GetBrushColor());
    device->GetBrush()->SetStyle(desktop->GetBrushStyle());
    device->GetPen()->SetStyle(desktop->GetPenStyle());
    device->SetPenWidth(desktop->GetPenWidth());
    device->GetPen()->SetColor(desktop->GetPenColor());
    device->Rectangle(desktop->GetMinX(), desktop->GetMinY(), desktop->GetMaxX(), desktop->GetMaxY());
}

// Sub-interprets are added in this order, and the raster interpret is added only when UseRasters
// is set.
void TDesktopInterpret::SetSubInterprets() {
    SetNextInterpret(TSelectedElementInterpret::New());
    SetNextInterpret(TDrawRectInterpret::New());
    SetNextInterpret(TViewInterpret::New());
    SetNextInterpret(TTextInterpret::New());
    SetNextInterpret(TTextBlockInterpret::New());
    if (UseRasters) SetNextInterpret(TRasterInterpret::New());
    SetNextInterpret(TBMPFileInterpret::New());
}

// Pending application messages are handled before the walk starts.
void TDesktopInterpret::DoIt() {
    Application().ProcessMessages();
    inherited::DoIt();
}

// ---- TDrawRectInterpret ------------------------------------------------------------------

bool TDrawRectInterpret::IsItsClass(TElement* element) { return As<TDrawRectangle>(element) != nullptr; }

// A drawn rectangle is a leaf, so its contents are never walked.
bool TDrawRectInterpret::QGoInside(TElement*) { return false; }

bool TDrawRectInterpret::QProcessBefore(TElement* element) { return IsItsClass(element); }

void TDrawRectInterpret::Process(TElement* element) {
    auto* r = As<TDrawRectangle>(element);
    TDevice* device = GetDevice();
    if (!r || !device) return;
    device->GetPen()->SetColor(r->GetPenColor());
    device->GetPen()->SetStyle(r->GetPenStyle());
    device->SetPenWidth(r->GetPenWidth());
    device->GetBrush()->SetColor(r->GetBrushColor());
    device->GetBrush()->SetStyle(r->GetBrushStyle());
    device->Rectangle(r->GetMinX(), r->GetMinY(), r->GetMaxX(), r->GetMaxY());
}

// ---- TViewInterpret ----------------------------------------------------------------------

void TViewInterpret::Publish(PropertyTable& t) {
    using C = TViewInterpret;
    // The script is not stored because GetInterpretScript creates a default one on demand;
    // Interpret is read-only since it has no setter.
    t.Obj<C, TInterpretScript>("InterpretScript", &C::GetInterpretScript, &C::SetInterpretScript).Stored(false);
    t.Obj<C, TUniversalInterpret>("Interpret", &C::GetInterpret, nullptr);
}

bool TViewInterpret::IsItsClass(TElement* element) { return As<TView>(element) != nullptr; }

bool TViewInterpret::QGoInside(TElement* element) {
    return As<TEntity>(element) && !As<TView>(element) && !As<TText>(element);
}

bool TViewInterpret::QProcessBefore(TElement* element) { return IsItsClass(element); }

// Creates the universal interpret lazily and adds it to this interpret's chain; if the one held
// was freed elsewhere, the stale pointer is dropped and a new one is made.
TUniversalInterpret* TViewInterpret::GetInterpret() {
    if (FUniversal && !IsLive(FUniversal)) FUniversal = nullptr;
    if (!FUniversal) {
        FUniversal = TUniversalInterpret::New();
        SetNextInterpret(FUniversal);
    }
    return FUniversal;
}

// Installs a default script the first time, so the universal interpret always has one when
// NewDefaultInterpretScript succeeds.
TInterpretScript* TViewInterpret::GetInterpretScript() {
    TUniversalInterpret* ui = GetInterpret();
    if (!ui->GetScript()) {
        if (TInterpretScript* script = NewDefaultInterpretScript()) ui->SetScript(script);
    }
    return ui->GetScript();
}

// Anything that isn't a TInterpretScript, including null, is ignored and leaves the current script
// in place.
void TViewInterpret::SetInterpretScript(TInterpretScript* script) {
    if (As<TInterpretScript>(script)) GetInterpret()->SetScript(script);
}

void TViewInterpret::Process(TElement* element) {
    if (auto* view = As<TView>(element)) DrawView(view);
}

// Captures the page's clipping and second-drawing flag and every projection setting that
// ProjectView changes, so that the destructor can restore them.
TSavedDeviceState::TSavedDeviceState(TDevice* device) : device_(device) {
    T_Page* page = device->GetPage();
    TPageProjection* pr = device->GetProjection();
    clipping_ = page->GetClipping();
    clip_ = page->GetClipRegion();
    second_ = page->GetSecondDrawing();
    angle_ = pr->GetAngle();
    region_.Assign(pr->GetPageRegion());
    centre_ = pr->GetCenter();
    scale_ = pr->GetScale();
    virtualScale_ = pr->GetVirtualScale();
    rotateX_ = pr->GetRotateCenter_X();
    rotateY_ = pr->GetRotateCenter_Y();
}

// Restores nothing if the device was freed in the meantime; otherwise puts the clip back first,
// then the rotation, the centre and scale through ChangeProjection, the virtual scale and finally
// the page region.
TSavedDeviceState::~TSavedDeviceState() {
    if (!IsLive(device_)) return;
    T_Page* page = device_->GetPage();
    TPageProjection* pr = device_->GetProjection();
    page->SetClipRegion(clip_);
    page->SetClipping(clipping_);
    page->SetSecondDrawing(second_);
    pr->SetAngle(angle_);
    pr->SetRotateCenter_X(rotateX_);
    pr->SetRotateCenter_Y(rotateY_);
    pr->ChangeProjection(centre_, page, scale_);
    pr->SetVirtualScale(virtualScale_);
    pr->SetPageRegion(region_);
}

// Gives false, with nothing projected, when the view doesn't overlap the shown page region or when
// either scale isn't positive; clip and flags set before that point are left to the caller's saved
// state to restore.
bool ProjectView(TDevice* device, TView* view) {
    if (!device || !view || !device->GetPage() || !device->GetProjection()) return false;
    T_Page* page = device->GetPage();
    TPageProjection* pr = device->GetProjection();

    TRectangle shown;
    shown.Assign(pr->GetPageRegion());
    if (shown.IsEmpty() || !view->Rect().IsOverlap(shown)) return false;
    TRectangle part;
    // The part of the view that is visible: its rectangle cut to the shown region.
    part.SetRect(std::max(view->GetMinX(), shown.Min.X), std::max(view->GetMinY(), shown.Min.Y),
                 std::min(view->GetMaxX(), shown.Max.X), std::min(view->GetMaxY(), shown.Max.Y));

    TPixelRect partOnDevice = pr->GetPageRect(part);
    double centreX, centreY;
    // Device positions of the visible part's middle and of the view's centre, used below to place
    // the view.
    pr->GetPagePointF((part.Min.X + part.Max.X) / 2, (part.Min.Y + part.Max.Y) / 2, centreX, centreY);
    double viewCentreX, viewCentreY;
    pr->GetPagePointF(view->GetCenterX(), view->GetCenterY(), viewCentreX, viewCentreY);
    // Clipping to the whole view rectangle first makes GetActiveRect below report the view's area.
    page->SetClipRegion(pr->GetPageRect(view->Rect()));
    page->SetClipping(true);
    page->SetSecondDrawing(true);

    double s0 = pr->GetScale();
    TViewProjection* vp = view->GetProjection();
    view->SetModelCenterX(view->GetModelCenterX());
    view->SetModelCenterY(view->GetModelCenterY());
    if (vp->GetScale() <= 0 || s0 <= 0) return false;

    // The view's scale is relative to the page's; for example, a view scale of 0.5 on a page scale
    // of 2000 gives 1000.
    double scale = vp->GetScale() * s0;
    pr->ChangeProjection(vp->GetCenter(), page, scale);
    if (ModelFileProfile() != TModelFileProfile::Tarvine) {  // the checking program does not turn views
        pr->SetAngle(vp->GetAngle());
        pr->SetRotateCenter_X(vp->GetRotateCenter_X());
        pr->SetRotateCenter_Y(vp->GetRotateCenter_Y());
    }
    pr->SetVirtualScale(vp->GetVirtualScale());

    // The view's centre is now shown at the middle of the active rectangle, which is the
    // view's rectangle cut to the page; measured from the view's own middle instead, so
    // that a view reaching over the page edge keeps its place.
    TPixelRect active = page->GetActiveRect();
    double shiftX = viewCentreX - (active.Left + active.Right) / 2.0;
    double shiftY = viewCentreY - (active.Top + active.Bottom) / 2.0;
    // For example, if the view's centre is 40 pixels left of the active rectangle's middle, the
    // model point taken is 40 pixels left of the visible part's middle, so reprojecting on it
    // moves the drawing by that offset.
    T2DPoint m = pr->GetModelPoint(centreX - shiftX, centreY - shiftY);
    // Only now is the clip narrowed to the visible part, after the active rectangle has been read.
    page->SetClipRegion(partOnDevice);
    pr->ChangeProjection(m, page, scale);
    return true;
}

// Pen and brush are set before the state is saved, so they are not restored afterwards; they are
// the attributes the model's drawing starts with.
void TViewInterpret::DrawView(TView* view) {
    TDevice* device = GetDevice();
    if (!device || !device->GetPage() || !device->GetProjection()) return;

    device->GetBrush()->SetColor(clWhite);
    device->GetBrush()->SetStyle(bsSolid);
    device->SetPenWidth(0);
    device->GetPen()->SetStyle(psDot);
    device->GetPen()->SetColor(clSilver);

    // Everything from the clip on is undone however the drawing ends.
    const TSavedDeviceState saved(device);
    TUniversalInterpret* ui = GetInterpret();
    // Called only to make sure a default script is in place before the walk.
    GetInterpretScript();
    ui->SetPrinting(GetPrinting());
    ui->Input = view->GetModel();
    ui->SetDevice(device);
    // When the view can't be projected, the saved state still restores the clip and projection on
    // return.
    if (!ProjectView(device, view)) return;
    // A view with no model is projected but not walked.
    if (ui->Input) {
        ui->Reset(device);
        ui->DoIt();
    }
}

// ---- TTextInterpret ----------------------------------------------------------------------

bool TTextInterpret::IsItsClass(TElement* element) { return As<TText>(element) != nullptr; }

// A text is a leaf and is only drawn, never walked into.
bool TTextInterpret::QGoInside(TElement*) { return false; }

bool TTextInterpret::QProcessBefore(TElement* element) { return IsItsClass(element); }

void TTextInterpret::Process(TElement* element) {
    auto* text = As<TText>(element);
    TDevice* device = GetDevice();
    if (!text || !device || !device->GetProjection()) return;
    // The font is sized only on a canvas device with a set text height; other devices draw the
    // text with the font they already have.
    if (CanvasDeviceOf(this) && text->GetTextHeight() != 0) {
        int h = device->GetProjection()->GetPageLengthVert1(text->GetTextHeight());
        // Texts smaller than 2 pixels on the page are skipped. Otherwise a height of, say, 12
        // pixels becomes font height -12, which follows the usual convention that a negative font
        // height gives the character height in pixels.
        if (std::abs(h) < 2) return;
        TFont* font = device->GetFont();
        font->SetHeight(-h);
        text->GetFont(*font);
        device->SetTextOrientation(text->GetOrientation());
    }
    // Drawn from the top-left corner, the lowest X and the highest Y.
    device->TextOut(text->GetMinX(), text->GetMaxY(), text->GetText());
}

// ---- TTextBlockInterpret -----------------------------------------------------------------

bool TTextBlockInterpret::IsItsClass(TElement* element) { return As<TTextBlock>(element) != nullptr; }

bool TTextBlockInterpret::QGoInside(TElement*) { return false; }

bool TTextBlockInterpret::QProcessBefore(TElement* element) { return IsItsClass(element); }

void TTextBlockInterpret::Process(TElement* element) {
    auto* block = As<TTextBlock>(element);
    TDevice* device = GetDevice();
    // A block with no lines draws nothing.
    if (!block || !device || !device->GetProjection() || block->GetLinesCount() < 1) return;
    double x = block->GetMinX(), y = block->GetMaxY();
    if (CanvasDeviceOf(this) && block->GetTextHeight() != 0) {
        TFont* font = device->GetFont();
        font->SetHeight(-device->GetProjection()->GetPageLengthVert1(block->GetTextHeight()));
        block->GetFont(*font);
        // Block text is always drawn unrotated.
        device->SetTextOrientation(0);
    }
    TPersistentStringList* lines = block->GetLines();
    // Lines go down from the top by the line height and stop before any that would start below the
    // block; for example, with top 100, bottom 80 and line height 8, lines are drawn at 100, 92
    // and 84, and 76 stops the loop.
    for (int i = 0; i < lines->Count(); ++i) {
        if (block->GetMinY() > y) break;
        device->TextOut(x, y, (*lines)[i]);
        y -= block->GetLineHeight();
    }
}

// ---- TBMPFileInterpret -------------------------------------------------------------------

bool TBMPFileInterpret::IsItsClass(TElement* element) {
    // Only these two exact classes are drawn here; their subclasses are not.
    return IsExactly(element, TGraphicFileElement::StaticClass()) || IsExactly(element, TBMPFileElement::StaticClass());
}

bool TBMPFileInterpret::QGoInside(TElement*) { return false; }

bool TBMPFileInterpret::QProcessBefore(TElement* element) { return IsItsClass(element); }

void TBMPFileInterpret::Process(TElement* element) {
    auto* file = As<TGraphicFileElement>(element);
    TDevice* device = GetDevice();
    // Drawing needs a canvas device; on any other device the file is skipped.
    if (!file || !device || !CanvasDeviceOf(this)) return;
    TRasterImage picture;
    try {
        LoadPictureFile(file->GetFileName(), picture);
    } catch (const Exception&) {
        // A file that can't be loaded is marked only by a beep and is left undrawn.
        MessageBeep(kBeepError);
        return;
    }
    Application().ProcessMessages();
    // Handling messages can free the element or the device, so both are checked again before
    // drawing.
    if (!IsLive(file) || !IsLive(device)) return;
    // With a positive width and height, the picture is stretched to fill the element's box hanging
    // down from its top-left corner; otherwise it is drawn at its own size from that corner.
    if (file->GetHeight() > 0 && file->GetWidth() > 0) {
        TRectangle r;
        r.SetRect(file->GetMinX(), file->GetMaxY() - file->GetHeight(), file->GetMinX() + file->GetWidth(),
                  file->GetMaxY());
        device->StretchDraw(r, picture);
    } else {
        device->Draw(file->GetMinX(), file->GetMaxY(), picture);
    }
}

// ---- TSMO_Interpret ----------------------------------------------------------------------

bool TSMO_Interpret::IsItsClass(TElement* element) { return As<TSMO_2>(element) != nullptr; }

bool TSMO_Interpret::QGoInside(TElement*) { return true; }

bool TSMO_Interpret::QProcessBefore(TElement* element) { return IsItsClass(element); }

bool TSMO_Interpret::CanUniGoInside(TElement*) { return false; }

void TSMO_Interpret::Process(TElement* element) {
    auto* sheet = As<TSMO_2>(element);
    TDevice* device = GetDevice();
    if (!sheet || !device || !device->GetProjection()) return;
    // Sheets that don't reach the interpret's current region are skipped.
    if (!sheet->IsOverRegion(GetMinX(), GetMinY(), GetMaxX(), GetMaxY())) return;
    struct Series {
        const TClassInfo* cls;
        TColor color;
        double labelBelow;
    };
    const Series series[] = {{TSMO_50::StaticClass(), 0x000000, 5000000},
                             {TSMO_25::StaticClass(), 0xFF0000, 2500000},
                             {TSMO_10::StaticClass(), 0x0000FF, 1000000},
                             {TSMO_5::StaticClass(), 0x008000, 500000},
                             {TSMO_2::StaticClass(), 0x000080, 200000}};
    const Series* s = nullptr;
    // The first class the sheet inherits from wins. Every processed sheet inherits from TSMO_2, so
    // the more specific series must come before it.
    for (const Series& candidate : series)
        if (sheet->InheritsFrom(candidate.cls)) {
            s = &candidate;
            break;
        }
    if (!s) return;
    TPen* pen = device->GetPen();
    pen->SetColor(s->color);
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    device->GetBrush()->SetStyle(bsClear);
    device->Rectangle(sheet->GetMinX(), sheet->GetMinY(), sheet->GetMaxX(), sheet->GetMaxY());
    TPageProjection* pr = device->GetProjection();
    // The name is drawn only below the series' scale threshold; for example, at scale 3000000 a
    // TSMO_25 sheet, with threshold 2500000, gets no label, while a TSMO_50 sheet, with threshold
    // 5000000, does.
    if (pr->GetScale() < s->labelBelow) {
        TFont* font = device->GetFont();
        font->SetName("Arial");
        // The font is a seventh of the sheet's height on the page; a sheet 700 pixels tall gets
        // height 100.
        font->SetHeight(pr->GetPageLengthVert1(sheet->GetHeight()) / 7);
        device->TextOut(sheet->GetMinX(), sheet->GetMaxY(), sheet->GetName());
    }
}

// ---- grids -------------------------------------------------------------------------------

void TCross::Publish(PropertyTable& t) {
    t.Field<TCross>("Width", &TCross::Width);
    t.Field<TCross>("Height", &TCross::Height);
    // Step is write-only and goes through SetStep.
    t.Float<TCross>("Step", nullptr, &TCross::SetStep);
    t.Field<TCross>("Color", &TCross::Color);
    t.Field<TCross>("Size", &TCross::Size);
    t.Field<TCross>("PenWidth", &TCross::PenWidth);
}

void TLines::Publish(PropertyTable& t) {
    t.Field<TLines>("Width", &TLines::Width);
    t.Field<TLines>("Height", &TLines::Height);
    t.Field<TLines>("Color", &TLines::Color);
    t.Field<TLines>("PenWidth", &TLines::PenWidth);
}

// Copies the projection's visible model rectangle into the region the grids cover; without a
// device or projection, the region comes from a default TRectangle.
void TGridInterpret::TakeRegion() {
    TDevice* device = GetDevice();
    TRectangle r;
    if (device && device->GetProjection()) device->GetProjection()->GetModelRect(r);
    FMinX = r.Min.X;
    FMinY = r.Min.Y;
    FMaxX = r.Max.X;
    FMaxY = r.Max.Y;
}

// The region is read again at the start of the walk, so a projection changed after Reset is still
// followed.
void TGridInterpret::DoIt() {
    TakeRegion();
    inherited::DoIt();
}

void TGridInterpret::Reset(TDevice* device) {
    inherited::Reset(device);
    TakeRegion();
}

// Refuses a step that isn't positive or that would make more than kMaxGridCells cells across the
// region; for example, a region 5000 units wide takes a step of 10 (500 cells) but refuses a step
// of 1 (5000 cells). A refusal shows an error message naming the element's class and name.
bool TGridInterpret::ValidSteps(TElement* element, double width, double height) {
    if (width > 0 && height > 0 && (FMaxX - FMinX) / width <= kMaxGridCells && (FMaxY - FMinY) / height <= kMaxGridCells)
        return true;
    ShowErrorMessage(Cz("Objekt ") + element->ClassName() + ":" + element->GetName() +
                     Cz(" má vzhledem k zobrazované ploše nevhodně nastavenou šířku či výšku"));
    return false;
}

bool TInterpretKrizku::IsItsClass(TElement* element) { return As<TCross>(element) != nullptr; }

// Any TCross is claimed by IsItsClass, but only an exact TCross is processed.
bool TInterpretKrizku::QProcessBefore(TElement* element) { return IsExactly(element, TCross::StaticClass()); }

void TInterpretKrizku::Process(TElement* element) {
    auto* cross = As<TCross>(element);
    TDevice* device = GetDevice();
    if (!cross || !device) return;
    if (!ValidSteps(cross, cross->Width, cross->Height)) return;
    FHalf = cross->Size / 2;
    device->GetPen()->SetStyle(psSolid);
    device->GetPen()->SetColor(cross->Color);
    device->SetPenWidth(cross->PenWidth);
    // The grid starts at a multiple of the step; for example, with a minimum X of 123 and a width
    // of 50, trunc(2.46)*50 gives 100.
    double x0 = std::trunc(FMinX / cross->Width) * cross->Width;
    double y0 = std::trunc(FMinY / cross->Height) * cross->Height;
    // Each cross is two strokes of Size length centred on a grid point; the loops stop once past
    // the region's maximum or after kMaxGridLines points per axis.
    for (int i = 0; i < kMaxGridLines; ++i) {
        double x = x0 + i * cross->Width;
        if (x > FMaxX) break;
        for (int j = 0; j < kMaxGridLines; ++j) {
            double y = y0 + j * cross->Height;
            if (y > FMaxY) break;
            device->MoveTo(x - FHalf, y);
            device->LineTo(x + FHalf, y);
            device->MoveTo(x, y - FHalf);
            device->LineTo(x, y + FHalf);
        }
    }
    Application().ProcessMessages();
}

bool TLinesInterpret::IsItsClass(TElement* element) { return As<TLines>(element) != nullptr; }

// As with crosses, only an exact TLines is processed.
bool TLinesInterpret::QProcessBefore(TElement* element) { return IsExactly(element, TLines::StaticClass()); }

void TLinesInterpret::Process(TElement* element) {
    auto* lines = As<TLines>(element);
    TDevice* device = GetDevice();
    if (!lines || !device) return;
    if (!ValidSteps(lines, lines->Width, lines->Height)) return;
    device->GetPen()->SetStyle(psSolid);
    device->GetPen()->SetColor(lines->Color);
    device->SetPenWidth(lines->PenWidth);
    double x0 = std::trunc(FMinX / lines->Width) * lines->Width;
    double y0 = std::trunc(FMinY / lines->Height) * lines->Height;
    // Vertical lines span the full region height at each X step, and horizontal lines then span
    // its full width at each Y step.
    for (int i = 0; i < kMaxGridLines; ++i) {
        double x = x0 + i * lines->Width;
        if (x > FMaxX) break;
        device->MoveTo(x, FMinY);
        device->LineTo(x, FMaxY);
    }
    for (int j = 0; j < kMaxGridLines; ++j) {
        double y = y0 + j * lines->Height;
        if (y > FMaxY) break;
        device->MoveTo(FMinX, y);
        device->LineTo(FMaxX, y);
    }
    Application().ProcessMessages();
}

// ---- registration ------------------------------------------------------------------------

void RegisterPageInterpretsUnit() {
    RegisterZarixClass<TDesktopInterpret>();
    RegisterZarixClass<TViewInterpret>();
    RegisterZarixClass<TDrawRectInterpret>();
    RegisterZarixClass<TSMO_Interpret>();
    RegisterZarixClass<TCross>();
    RegisterZarixClass<TInterpretKrizku>();
    RegisterZarixClass<TLines>();
    RegisterZarixClass<TLinesInterpret>();
    RegisterZarixClass<TUniversalGravoScriptCreator>();
}

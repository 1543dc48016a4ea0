/*
 * Tools that spread one view over many pieces. TTileTemplate replaces a desktop's first view with
 * a grid of tile views, and each tile shows its own part of the same model.
 * TMultiPageDesktopCreator loads a template page for each piece through TMSTemplateGenerator and
 * collects the pages in a TMultiPageDesktop, where neighbouring page views overlap by Overlap.
 * TMultiPageDesktopPreview loads the template again and draws each page's model area as an outline
 * in a new model shown by the template's source view. Both tilers first widen the source view to
 * whole pieces; when ReferSpace is a live rectangle, they stop at that point and give the model
 * rectangle to ReferSpace instead.
 */
#include "composer/tiling.h"

#include <cmath>
#include <memory>

#include "composition/pages.h"
#include "composition/views.h"
#include "kernel/class_registry.h"
#include "kernel/messages.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "quintel/quintel.h"
#include "workbench/desktop_template_text.h"
#include "kernel/element_holder.h"

namespace {

// The most tiles or pages one tool makes; more would take memory without bound.
constexpr double kMaxPieces = 4096;

// Whole pieces of size step that cover length: the integer part, plus one for a fraction.
// The count is checked by FitsPieces before it is converted.
double Pieces(double length, double step) { return std::ceil(length / step); }

// Whether nx x ny pieces are a count the tools make: at least one each way, at most
// kMaxPieces in all.
bool FitsPieces(double nx, double ny) {
    // 64 by 64 is exactly 4096 and passes, while 65 by 64 is refused; a NaN count fails every
    // comparison and is refused too.
    return nx >= 1 && ny >= 1 && nx <= kMaxPieces && ny <= kMaxPieces && nx * ny <= kMaxPieces;
}

// Sizes are checked here before any arithmetic, so an infinity or NaN is refused with a message
// instead of reaching Pieces.
bool AllFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Reports a refused size or count to the tool's owners as a failure.
void Refuse(TElement* tool, const std::string& text) {
    tool->PostTextMsgToOwners(tm_TextNote, text);
    NoteErrorShown();
}

std::string TooMany(const char* prefix, double nx, double ny) {
    // The product can overflow to infinity for huge counts, and "?" is shown in that case.
    std::string count = std::isfinite(nx * ny) ? FloatToStr(nx * ny) : std::string("?");
    return std::string(prefix) + " - too many pieces: " + count + " (at most " + FloatToStr(kMaxPieces) + ")";
}

// ReferSpace may point to an element that has since been freed; only a live one is used.
TRectEntity* LiveRect(TRectEntity* r) { return r && IsLive(r) ? r : nullptr; }

// The view shows its model without its script; the model rectangle goes to the space.
void ReferOnly(TView* view, TRectEntity* space) {
    // The script element is removed only if the view has one.
    if (auto* script = view->FindElementClass(TModelScript::StaticClass())) view->FreeElement(script);
    view->SetReadModel(true);
    TRectangle r;
    // The view was set to read its model just before, so this is the rectangle of the model it
    // shows.
    view->GetProjection()->GetModelRect(r);
    space->SetRect(r.Min.X, r.Min.Y, r.Max.X, r.Max.Y);
}

// The model size the view shows.
void ModelSize(TView* view, double& w, double& h) {
    TRectangle r;
    view->GetProjection()->GetModelRect(r);
    w = r.GetWidth();
    h = r.GetHeight();
}

}  // namespace

// ---- TTileTemplate --------------------------------------------------------------------------

void TTileTemplate::Publish(PropertyTable& t) {
    using C = TTileTemplate;
    t.Field("TileX", &C::TileX);
    t.Field("TileY", &C::TileY);
    t.Field("dX", &C::dX);
    t.Field("dy", &C::dy);
    t.Field("Margin", &C::Margin);
    t.Field("Frame", &C::Frame);
    t.Field("FrameColor", &C::FrameColor);
    t.Field("FrameWidth", &C::FrameWidth);
    t.Field("ReferSpace", &C::ReferSpace);
}

void TTileTemplate::DoIt() {
    auto* desktop = As<TDesktop>(Input);
    if (!desktop) return;
    // Output is the desktop even when a check below refuses the run.
    SetOutput(desktop);
    TView* source = As<TView>(desktop->FindElementClass(TView::StaticClass()));
    if (!source) return;
    // The tile sizes are checked first because Pieces divides by them.
    if (!AllFinite({TileX, TileY}) || TileX <= 0 || TileY <= 0) {
        Refuse(this, "Tile - TileX and TileY must be above 0");
        return;
    }
    if (!AllFinite({dX, dy, Margin, source->GetWidth(), source->GetHeight()})) {
        Refuse(this, "Tile - dX, dy, Margin and the view's size must be numbers");
        return;
    }
    // A width of 250 with TileX 100 gives ceil(2.5) = 3 columns; a width of 0 or less gives 0 or
    // less and is refused below.
    const double columns = Pieces(source->GetWidth(), TileX), rows = Pieces(source->GetHeight(), TileY);
    if (columns < 1 || rows < 1) {
        Refuse(this, "Tile - the view's width and height must be above 0");
        return;
    }
    if (!FitsPieces(columns, rows)) {
        Refuse(this, TooMany("Tile", columns, rows));
        return;
    }
    const int32_t nx = static_cast<int32_t>(columns), ny = static_cast<int32_t>(rows);
    // The width grows from 250 to 300, so three tiles cover the view exactly.
    source->SetWidth(nx * TileX);
    source->SetHeight(ny * TileY);
    // With a reference space no tiles are made and the desktop size is left unchanged.
    if (TRectEntity* refer = LiveRect(ReferSpace)) {
        ReferOnly(source, refer);
        return;
    }
    // r is the model rectangle of the widened view; the tile centres are measured from its minimum
    // corner.
    source->SetReadModel(true);
    TRectangle r;
    source->GetProjection()->GetModelRect(r);
    // Three tiles of 100 with dX 10 and Margin 5 give 300 + 20 + 10 = 330.
    desktop->SetWidth(nx * TileX + (nx - 1) * dX + 2 * Margin);
    desktop->SetHeight(ny * TileY + (ny - 1) * dy + 2 * Margin);
    double mw = 0, mh = 0;
    for (int32_t i = 0; i < nx; ++i) {
        for (int32_t j = 0; j < ny; ++j) {
            TView* tile = TView::New();
            desktop->AddElement(tile);
            tile->SetName("V-" + std::to_string(i) + "-" + std::to_string(j));
            tile->SetRect(0, 0, TileX, TileY);
            tile->SetScale(source->GetScale());
            tile->SetModel(source->GetModel());
            // Tile i sits at (TileX + dX) * i + Margin, so the tiles above start at 5, 115 and
            // 225.
            tile->SetRefX((TileX + dX) * i + Margin);
            tile->SetRefY((TileY + dy) * j + Margin);
            // The model size of one tile is measured once, on the first tile after its rectangle
            // and scale are set; every tile has the same size.
            if (i == 0 && j == 0) ModelSize(tile, mw, mh);
            // The centres step by one tile's model size, so the tiles meet in the model while dX
            // separates them on the desktop.
            tile->SetModelCenterX(r.Min.X + mw / 2 + mw * i);
            tile->SetModelCenterY(r.Min.Y + mh / 2 + mh * j);
            tile->SetPenColor(FrameColor);
            tile->SetPenWidth(FrameWidth);
            tile->SetPenStyle(Frame ? psSolid : psClear);
        }
    }
    // The source is freed only after every tile has taken its model.
    desktop->FreeElement(source);
}

// ---- TMultiDesktopTool ----------------------------------------------------------------------

void TMultiDesktopTool::Publish(PropertyTable& t) {
    using C = TMultiDesktopTool;
    t.Field("TemplateFile", &C::TemplateFile);
    t.Field("SourceViewName", &C::SourceViewName);
    t.Field("PageViewName", &C::PageViewName);
}

TDesktop* TMultiDesktopTool::GetTemplatePage() {
    // A page that has been freed, or that is no longer among this tool's elements, is forgotten.
    if (FTemplatePage && (!IsLive(FTemplatePage) || IndexOf(FTemplatePage) < 0)) FTemplatePage = nullptr;
    return FTemplatePage;
}

void TMultiDesktopTool::SetTemplatePage(TDesktop* page) {
    // A stale pointer is cleared first, so the exchange never works on a freed page.
    GetTemplatePage();
    ExchangeFieldElement(FTemplatePage, page);
}

TView* TMultiDesktopTool::GetPageView() {
    TDesktop* page = GetTemplatePage();
    return page ? FindView(page, PageViewName) : nullptr;
}

TDesktop* TMultiDesktopTool::LoadTemplate(double dx, double dy) {
    // Hold owns the generator until the function returns. The desktop it makes is released to the
    // caller, who then owns it, and it may be null.
    auto generator = Hold(TMSTemplateGenerator::New());
    generator->SetTemplatePath(TemplateFile);
    generator->DeltaX = dx;
    generator->DeltaY = dy;
    return RunTaking<TDesktop>(generator.Get(), nullptr).Release();
}

// ---- TMultiPageDesktopCreator ---------------------------------------------------------------

void TMultiPageDesktopCreator::Publish(PropertyTable& t) {
    using C = TMultiPageDesktopCreator;
    t.Field("NumberTextName", &C::NumberTextName);
    t.Field("LeftNumberTextName", &C::LeftNumberTextName);
    t.Field("RightNumberTextName", &C::RightNumberTextName);
    t.Field("TopNumberTextName", &C::TopNumberTextName);
    t.Field("BottomNumberTextName", &C::BottomNumberTextName);
    t.Field("NoNumberText", &C::NoNumberText);
    t.Field("Overlap", &C::Overlap);
    t.Field("Space", &C::Space);
    t.Field("ReferSpace", &C::ReferSpace);
}

void TMultiPageDesktopCreator::DoIt() {
    // Output is cleared first, so any refusal leaves no output.
    SetOutput(nullptr);
    auto* desktop = As<TDesktop>(Input);
    if (!desktop) {
        Refuse(this, "Multipage - Input is not Desktop!");
        return;
    }
    TView* source = FindView(desktop, SourceViewName);
    if (!source) {
        Refuse(this, "Multipage - SourceView not found!: " + SourceViewName);
        return;
    }
    // This first template copy is loaded only to read the page size and the page view's size.
    SetTemplatePage(LoadTemplate(0, 0));
    TDesktop* page = GetTemplatePage();
    if (!page) {
        Refuse(this, "Multipage - Cannot create template: " + TemplateFile);
        return;
    }
    TView* pageView = GetPageView();
    if (!pageView) {
        Refuse(this, "Multipage - Template View not found: " + PageViewName);
        return;
    }
    double w = page->GetWidth(), h = page->GetHeight();
    // Each page adds its view's size less the overlap, because that strip is shared with the next
    // page.
    double pw = pageView->GetWidth() - Overlap, ph = pageView->GetHeight() - Overlap;
    if (!AllFinite({w, h, pw, ph, Space, source->GetWidth(), source->GetHeight()})) {
        Refuse(this, "Multipage - Overlap, Space and the sizes of the views must be numbers");
        return;
    }
    if (pw <= 0 || ph <= 0) {
        Refuse(this, "Multipage - Overlap is not smaller than the template view: " + PageViewName);
        return;
    }
    // A source width of 950 with Overlap 50 and a view width of 300 (pw 250) gives ceil(1000 /
    // 250) = 4 columns; the source then widens to 4 * 250 + 50 = 1050.
    const double columns = Pieces(source->GetWidth() + Overlap, pw), rows = Pieces(source->GetHeight() + Overlap, ph);
    if (columns < 1 || rows < 1) {
        Refuse(this, "Multipage - the source view's width and height must be above 0");
        return;
    }
    if (!FitsPieces(columns, rows)) {
        Refuse(this, TooMany("Multipage", columns, rows));
        return;
    }
    const int32_t nx = static_cast<int32_t>(columns), ny = static_cast<int32_t>(rows);
    source->SetWidth(nx * pw + Overlap);
    source->SetHeight(ny * ph + Overlap);
    if (TRectEntity* refer = LiveRect(ReferSpace)) {
        ReferOnly(source, refer);
        return;
    }
    source->SetReadModel(true);
    TRectangle r;
    source->GetProjection()->GetModelRect(r);
    auto pages = Hold(TMultiPageDesktop::New());
    pages->NumberTextName = NumberTextName;
    pages->LeftNumberTextName = LeftNumberTextName;
    pages->RightNumberTextName = RightNumberTextName;
    pages->TopNumberTextName = TopNumberTextName;
    pages->BottomNumberTextName = BottomNumberTextName;
    pages->NoNumberText = NoNumberText;
    pages->Overlap = Overlap;
    // The measuring copy is released; each page below is loaded fresh at its own offset.
    SetTemplatePage(nullptr);

    double mw = 0, mh = 0;
    bool first = true;
    // Pages are added from the highest row down and from left to right within a row, and that is
    // their order in pages; the offset still uses row, so row 0 has the lowest Y.
    for (int32_t row = ny - 1; row >= 0; --row) {
        for (int32_t i = 0; i < nx; ++i) {
            // With Space 10 and w 200, column 0 starts at 10 and column 1 at 220.
            auto sheet = Hold(LoadTemplate(Space + (w + Space) * i, Space + (h + Space) * row));
            // On failure Hold frees the pages built so far, and Output stays null.
            if (!sheet) {
                Refuse(this, "Multipage - Cannot create template: " + TemplateFile);
                return;
            }
            sheet->SetName("PAGE");
            TView* view = FindView(sheet.Get(), PageViewName);
            if (!view) {
                Refuse(this, "Multipage - Template View not found: " + PageViewName);
                return;
            }
            view->SetScale(source->GetScale());
            view->SetModel(source->GetModel());
            if (first) {
                ModelSize(view, mw, mh);
                // RealOverlap is Overlap converted to model units by the source's scale.
                pages->RealOverlap = source->GetScale() * Overlap;
                first = false;
            }
            // Centres step by the page size less RealOverlap, so neighbouring pages share that
            // strip of the model.
            view->SetModelCenterX(r.Min.X + mw / 2 + (mw - pages->RealOverlap) * i);
            view->SetModelCenterY(r.Min.Y + mh / 2 + (mh - pages->RealOverlap) * row);
            pages->AddElement(sheet.Release());
        }
    }
    // The rectangle is rebuilt from the pages themselves, then grown by Space at the maximum, so
    // Space lies around all sides.
    pages->GetRect()->Clear();
    for (int32_t i = 0; i < pages->ElementsCount(); ++i)
        if (auto* p = As<TRectEntity>(pages->Get(i))) pages->UpdateRect(p->Rect());
    pages->SetMaxX(pages->GetMaxX() + Space);
    pages->SetMaxY(pages->GetMaxY() + Space);
    pages->SetFillNumbers(true);
    SetOutput(pages.Release());
}

// ---- TMultiPageDesktopPreview ---------------------------------------------------------------

void TMultiPageDesktopPreview::Publish(PropertyTable& t) {
    using C = TMultiPageDesktopPreview;
    t.Field("PenColor", &C::PenColor);
    t.Field("PenStyle", &C::PenStyle);
    t.Field("PenWidth", &C::PenWidth);
    t.Field("BrushColor", &C::BrushColor);
    t.Field("BrushStyle", &C::BrushStyle);
}

void TMultiPageDesktopPreview::DoIt() {
    SetOutput(nullptr);
    auto* pages = As<TMultiPageDesktop>(Input);
    if (!pages) {
        Refuse(this, "Multipage PreView - Input not found or is not TMultipageDesktop!");
        return;
    }
    // The preview is a freshly loaded template; it becomes Output even when its view is missing.
    SetTemplatePage(LoadTemplate(0, 0));
    TDesktop* preview = GetTemplatePage();
    SetOutput(preview);
    TView* view = preview ? FindView(preview, SourceViewName) : nullptr;
    if (!view) {
        Refuse(this, "Multipage PreView - SourceView not found!: " + SourceViewName);
        return;
    }
    TRectEntity* model = TRectEntity::New();
    model->SetName("MODELVIEW");
    view->SetModel(model);
    // Half the overlap is trimmed on each side whose number is above 0. With RealOverlap 40, 20
    // comes off that side, so the outlines of neighbouring pages meet at the middle of their
    // shared strip.
    double h = pages->RealOverlap / 2;
    for (int32_t n = 0; n < pages->PageCount(); ++n) {
        TDesktop* page = pages->GetPage(n);
        pages->SetActualPage(page);
        TView* pageView = page ? FindView(page, PageViewName) : nullptr;
        if (!pageView) continue;
        // Every page view shows the source model, so that model is added only once, from the first
        // page.
        if (n == 0 && pageView->GetModel()) model->AddAndUpdateRect(pageView->GetModel());
        TDrawRectangle* outline = TDrawRectangle::New();
        outline->SetName(std::to_string(pages->GetActualNumber()));
        outline->SetRect(pageView->GetModelMinX() + (pages->GetActualLeftNumber() > 0 ? h : 0),
                         pageView->GetModelMinY() + (pages->GetActualBottomNumber() > 0 ? h : 0),
                         pageView->GetModelMaxX() - (pages->GetActualRightNumber() > 0 ? h : 0),
                         pageView->GetModelMaxY() - (pages->GetActualTopNumber() > 0 ? h : 0));
        outline->SetPenColor(PenColor);
        outline->SetPenStyle(static_cast<TPenStyle>(PenStyle));
        outline->SetPenWidth(PenWidth);
        outline->SetBrushColor(BrushColor);
        outline->SetBrushStyle(static_cast<TBrushStyle>(BrushStyle));
        view->AddToModel(outline);
    }
    // The projection fits the model rectangle after all outlines have been added to it.
    view->GetProjection()->FitToRect(model->Rect());
}

void RegisterTilingUnit() {
    RegisterZarixClass<TTileTemplate>();
    RegisterZarixClass<TMultiDesktopTool>();
    RegisterZarixClass<TMultiPageDesktopCreator>();
    RegisterZarixClass<TMultiPageDesktopPreview>();
}

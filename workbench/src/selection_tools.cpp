/*
 * Turns a left mouse click on a page into a picked element, or into a model point. TObjectSelector
 * converts the click to model coordinates and runs a TPickUper, a tree walker that stops at the
 * first element near the probe. Each TPickUp subclass decides which branches to enter and which
 * elements to test. A click on a view is first tried in that view's model under the view's
 * projection, and only then in the page itself with views skipped. The hit is marked on the
 * device, optionally shown in a property window, made the output, possibly announced, and handed
 * to the onSelect tool; TPointCollector outputs the clicked point instead.
 */
#include "workbench/selection_tools.h"

#include <optional>
#include <vector>

#include "composition/modelfile.h"
#include "composition/page_interprets.h"
#include "composition/views.h"
#include "device/device.h"
#include "kernel/class_registry.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "space/space.h"
#include "workbench/choice_interpret.h"
#include "workbench/form_tool_manager.h"
#include "kernel/element_holder.h"

namespace {

constexpr TColor kRed = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;

// True when the element inherits from any of the listed classes. An empty list gives false.
bool IsAny(TElement* e, std::initializer_list<const TClassInfo*> classes) {
    for (const TClassInfo* c : classes)
        if (e->InheritsFrom(c)) return true;
    return false;
}

// The views of the tree in walk order; a view's model is not searched for more.
void CollectViews(TElement* element, std::vector<TView*>& views) {
    auto* entity = As<TEntity>(element);
    // Anything that is not an entity has no children to search.
    if (!entity) return;
    for (int32_t i = 0; i < entity->ElementsCount(); ++i) {
        TElement* child = entity->Get(i);
        // Null and freed children are skipped, and so is everything below them.
        if (!child || !IsLive(child)) continue;
        if (auto* view = As<TView>(child)) views.push_back(view);
        else CollectViews(child, views);
    }
}

}  // namespace

// ---- TPickUper -----------------------------------------------------------------------------

void TPickUper::Publish(PropertyTable& t) {
    using C = TPickUper;
    // Found can only be read and is not stored. DoIt resets it before every walk.
    t.Bool<C>("Found", &C::GetFound, nullptr).Stored(false);
    t.Float<C>("X", &C::GetX, &C::SetX);
    t.Float<C>("Y", &C::GetY, &C::SetY);
    // Tolerance is in model units. TObjectSelector sets it from a pixel tolerance through the
    // projection.
    t.Field("Tolerance", &C::Tolerance);
}

T2DCoordinate* TPickUper::Probe() {
    // The probe point is made on first use, so X and Y work before any pick. It belongs to the
    // picker and is freed in Destroy.
    if (!FProbe) FProbe = T2DCoordinate::New(0, 0);
    return FProbe;
}

double TPickUper::GetX() { return Probe()->GetX(); }
double TPickUper::GetY() { return Probe()->GetY(); }
void TPickUper::SetX(double x) { Probe()->SetX(x); }
void TPickUper::SetY(double y) { Probe()->SetY(y); }

void TPickUper::DoIt() {
    // Cleared before the walk so a picker run twice does not report the earlier hit.
    FFound = false;
    inherited::DoIt();
}

// Depth-first walk that stops at the first hit: the loop and every nested call check FFound. Each
// child is first offered to Process and then entered. SkipViews keeps views out of both, and Level
// counts the current nesting depth.
void TPickUper::GoInside(TElement* element) {
    auto* entity = As<TEntity>(element);
    if (NotInside || !entity || FFound) return;
    ++Level;
    int32_t count = entity->ElementsCount();
    for (int32_t i = 0; i < count && !FFound; ++i) {
        TElement* child = entity->Get(i);
        if (!child || !IsLive(child) || (SkipViews && child->Is<TView>())) continue;
        if (QProcessBefore(child)) Process(child);
        if (QGoInside(child)) GoInside(child);
    }
    --Level;
}

// Quick test against the element's box, widened by Tolerance on every side. With a box from 0 to
// 10 and tolerance 2, x = 11.5 passes and x = 12.5 does not. Anything that is not a rectangle
// entity never passes.
bool TPickUper::MayHit(TElement* element) const {
    auto* r = As<TRectEntity>(element);
    if (!r || !FProbe) return false;
    double x = FProbe->GetX(), y = FProbe->GetY();
    return x >= r->GetMinX() - Tolerance && x <= r->GetMaxX() + Tolerance && y >= r->GetMinY() - Tolerance &&
           y <= r->GetMaxY() + Tolerance;
}

void TPickUper::Process(TElement* element) {
    auto* e = As<TSpaceEntity>(element);
    if (FFound || !e || !FProbe) return;
    // The exact test is the entity's own IsNear. The first element that passes becomes the output,
    // and FFound then stops the walk.
    FFound = e->IsNear(FProbe, Tolerance);
    if (FFound) SetOutput(e);
}

void TPickUper::Destroy() {
    if (FProbe) Free(FProbe);
    FProbe = nullptr;
    inherited::Destroy();
}

// Point picking enters any rectangle entity except the listed line and area kinds, so nothing
// inside those is reached.
bool TPickUpPoint::QGoInside(TElement* e) {
    return !FFound && e->Is<TRectEntity>() &&
           !IsAny(e, {TAreaString::StaticClass(), TPolyLineString::StaticClass(), TPolyLineElement::StaticClass(),
                      TAreaElement::StaticClass()});
}
// Only point elements whose widened box holds the probe get the exact test in Process.
bool TPickUpPoint::QProcessBefore(TElement* e) { return !FFound && e->Is<TPointElement>() && MayHit(e); }

// Line picking does not enter polyline elements themselves, nor areas or point strings.
bool TPickUpPolyLine::QGoInside(TElement* e) {
    return !FFound && e->Is<TRectEntity>() &&
           !IsAny(e, {TPolyLineElement::StaticClass(), TAreaElement::StaticClass(), TAreaString::StaticClass(),
                      TPointString::StaticClass()});
}
bool TPickUpPolyLine::QProcessBefore(TElement* e) { return !FFound && e->Is<TPolyLineElement>() && MayHit(e); }

// Area picking does not enter area elements themselves, nor line kinds or point strings.
bool TPickUpArea::QGoInside(TElement* e) {
    return !FFound && e->Is<TRectEntity>() &&
           !IsAny(e, {TAreaElement::StaticClass(), TPolyLineElement::StaticClass(), TPolyLineString::StaticClass(),
                      TPointString::StaticClass()});
}
bool TPickUpArea::QProcessBefore(TElement* e) { return !FFound && e->Is<TAreaElement>() && MayHit(e); }

// ---- TObjectSelector ---------------------------------------------------------------------

void TObjectSelector::Publish(PropertyTable& t) {
    using C = TObjectSelector;
    t.Field("ShowProperties", &C::ShowProperties);
    t.Field("DontViewProps", &C::DontViewProps);
    t.Field("DontViewDBF", &C::DontViewDBF);
    // onSelect is not stored. The tool is held together with its serial, so a freed tool reads as
    // none.
    t.Obj<C, TTool>("onSelect", &C::GetOnSelect, &C::SetOnSelect).Stored(false);
    t.Field("PixelTolerance", &C::PixelTolerance);
}

void TObjectSelector::Create() {
    inherited::Create();
    // Default tolerance of 5 pixels, turned into model units at each pick.
    PixelTolerance = 5;
}

TTool* TObjectSelector::GetOnSelect() const {
    return FOnSelect && IsLive(FOnSelect, FOnSelectSerial) ? FOnSelect : nullptr;
}

void TObjectSelector::SetOnSelect(TTool* tool) {
    FOnSelect = tool;
    FOnSelectSerial = tool ? tool->Serial() : 0;
}

void TObjectSelector::SetInput(TElement* element) {
    inherited::SetInput(element);
    // The serial lets Select treat an input freed since this call as no input.
    FInputSerial = element ? element->Serial() : 0;
}

// Converts a screen length to model units with the device's projection. It throws when there is
// none, and Select reports that as an error.
double TObjectSelector::ModelLength(double pixels) {
    TDevice* d = GetDevice();
    TPageProjection* p = d ? d->GetProjection() : nullptr;
    if (!p) throw Exception("No projection");
    return p->GetModelLength(pixels);
}

// Draws a diagonal cross whose half size is fixed in pixels, so it looks the same at any zoom:
// halfSize 5 spans 10 pixels each way. It needs a device, because GetDevice is not checked here.
void TObjectSelector::XCross(double x, double y, int halfSize) {
    TDevice* d = GetDevice();
    double h = ModelLength(halfSize);
    d->MoveTo(x - h, y - h);
    d->LineTo(x + h, y + h);
    d->MoveTo(x - h, y + h);
    d->LineTo(x + h, y - h);
}

void TObjectSelector::PlusCross(double x, double y, int halfSize) {
    TDevice* d = GetDevice();
    double h = ModelLength(halfSize);
    d->MoveTo(x - h, y);
    d->LineTo(x + h, y);
    d->MoveTo(x, y - h);
    d->LineTo(x, y + h);
}

// Does nothing without a live onSelect tool. Otherwise the tool gets the element as input and the
// manager as its FTM parameter, then runs.
void TObjectSelector::FollowUp(TElement* element) {
    TTool* tool = GetOnSelect();
    if (!tool) return;
    tool->SetInput(element);
    tool->SetNameParameter("FTM", GetManager());
    tool->DoIt();
}

// Uses the device's current projection, which is why Select projects a view before picking in that
// view's model. The holder frees the picker on return, and Tolerance is set only when
// UsesTolerance allows it.
TElement* TObjectSelector::Pick(TElement* tree, int32_t x, int32_t y, bool skipViews) {
    TPageProjection* projection = GetDevice()->GetProjection();
    TElementHolder<TPickUper> pick(NewPickUper());
    if (!pick) return nullptr;
    if (UsesTolerance()) pick->Tolerance = projection->GetModelLength(PixelTolerance);
    T2DPoint m = projection->GetModelPoint(x, y);
    pick->SetX(m.X);
    pick->SetY(m.Y);
    pick->SkipViews = skipViews;
    pick->SetInput(tree);
    pick->DoIt();
    return pick->Output;
}

void TObjectSelector::Select(TZarixMessage* message, bool& handled) {
    // Marked handled even for other buttons and for non-mouse messages. Any Exception in the work
    // below is shown with the selector's ErrorPrefix instead of escaping.
    handled = true;
    auto* event = As<TZarixMouseEvent>(message);
    if (!event || event->Button != mbLeft) return;
    try {
        TDevice* device = GetDevice();
        TPageProjection* projection = device ? device->GetProjection() : nullptr;
        if (!projection) throw Exception("No projection");
        // An input freed since SetInput counts as no input.
        TElement* input = Input && IsLive(Input, FInputSerial) ? Input : nullptr;
        TElement* hit = nullptr;
        uint64_t serial = 0;
        {
            // A click on a view of a page picks in the view's model, through the projection
            // the model is drawn with; the marks are drawn with it too.
            std::optional<TSavedDeviceState> viewed;
            std::vector<TView*> views;
            CollectViews(input, views);
            for (TView* view : views) {
                // Each view gets a freshly saved device state, which is ended by reset before the
                // next view. After a hit, the loop breaks with the state still held until the
                // block closes, that is, after MarkHit.
                viewed.emplace(device);
                if (ProjectView(device, view)) {
                    const TPixelRect clip = device->GetPage()->GetClipRegion();
                    // Clicks outside the view's clip region are not picked in that view. Right and
                    // Bottom are excluded, so a clip 100 wide starting at 0 takes x from 0 to 99.
                    if (event->X >= clip.Left && event->X < clip.Right && event->Y >= clip.Top && event->Y < clip.Bottom)
                        hit = Pick(view->GetModel(), event->X, event->Y, false);
                    if (hit) break;
                }
                viewed.reset();
            }
            // Views were already tried above, so the page is searched with them skipped.
            if (!hit) hit = Pick(input, event->X, event->Y, true);
            if (!hit) return;
            // Saved here because the property window shown below may free the hit; the check
            // before SetOutput relies on it.
            serial = hit->Serial();
            try {
                MarkHit(hit);
            } catch (const Exception&) {
                // A hit that cannot be marked is still the selection.
            }
        }
        // The window opens 10 pixels right of and below the click in screen terms. A form at
        // 200,100 and a click at 30,40 put it at 240,150; without a form it goes to 10,10.
        if (ShowProperties) {
            int32_t left = 10, top = 10;
            TFormToolManager* manager = GetManager();
            if (TStandardImageForm* form = manager ? manager->GetForm() : nullptr) {
                left = form->Left + event->X + 10;
                top = form->Top + event->Y + 10;
            }
            TElementHolder<TChoicedElementInterpret> view(TChoicedElementInterpret::New());
            view->DontViewProps = DontViewProps;
            view->DontViewDBF = DontViewDBF;
            view->Left = left;
            view->Top = top;
            view->SetInput(hit);
            view->DoIt();
        }
        // Only a hit that is still live becomes the output and is passed on.
        if (!IsLive(hit, serial)) return;
        SetOutput(hit);
        if (ModelFileProfile() != TModelFileProfile::Tarvine) PostMsg(tm_ElementSelected, nullptr, hit, false);
        FollowUp(hit);
    } catch (const Exception& e) {
        ShowErrorMessage(Cz(ErrorPrefix()) + e.Message());
    }
}

// ---- the marks ---------------------------------------------------------------------------

void TPointSelector::MarkHit(TElement* element) {
    auto* p = As<TSpaceEntity>(element);
    TDevice* d = GetDevice();
    if (!p || !d) return;
    // Red diagonal and upright crosses on the reference point together make a star with a half
    // size of 5 pixels.
    d->GetPen()->SetColor(kRed);
    d->GetPen()->SetStyle(psSolid);
    XCross(p->GetRefX(), p->GetRefY(), 5);
    PlusCross(p->GetRefX(), p->GetRefY(), 5);
}

void TLineSelector::MarkHit(TElement* element) {
    auto* l = As<TPolyElement>(element);
    TDevice* d = GetDevice();
    // Empty polylines are not marked. The first vertex gets the large red star, every later vertex
    // a small red cross, and the reference point a white diagonal cross under a black upright one.
    if (!l || !d || l->VertexCount() == 0) return;
    d->GetPen()->SetColor(kRed);
    d->GetPen()->SetStyle(psSolid);
    XCross(l->X(0), l->Y(0), 5);
    PlusCross(l->X(0), l->Y(0), 5);
    for (int32_t i = 1; i < l->VertexCount(); ++i) XCross(l->X(i), l->Y(i), 3);
    d->GetPen()->SetColor(kWhite);
    d->GetPen()->SetStyle(psSolid);
    XCross(l->GetRefX(), l->GetRefY(), 6);
    d->GetPen()->SetColor(kBlack);
    PlusCross(l->GetRefX(), l->GetRefY(), 6);
}

void TAreaSelector::MarkHit(TElement* element) {
    auto* area = As<TAreaElement>(element);
    TDevice* d = GetDevice();
    if (!area || !d) return;
    // Polyline areas are first turned into an area element, held so it is freed here; the rings
    // are read from that element.
    TAreaElement* shape = area;
    TElementHolder<TAreaElement> made;
    if (area->Is<TPolyLineAreaElement>()) {
        made.Reset(CreateAreaElement(area));
        shape = made.Get();
    }
    std::vector<std::vector<T2DPoint>> rings;
    // Each part becomes one ring, running from its start index in Parts up to PartEnd.
    if (shape)
        for (int32_t part = 0; part < shape->PartCount(); ++part)
            rings.emplace_back(shape->Points().begin() + shape->Parts()[static_cast<size_t>(part)],
                               shape->Points().begin() + shape->PartEnd(part));
    // Two passes over the same rings: first a white hatch with no outline, then a black cross
    // hatch with a red outline.
    d->GetBrush()->SetColor(kWhite);
    d->GetBrush()->SetStyle(bsBDiagonal);
    d->GetPen()->SetStyle(psClear);
    d->PolyPolygon(rings);
    d->GetBrush()->SetColor(kBlack);
    d->GetBrush()->SetStyle(bsFDiagonal);
    d->GetPen()->SetColor(kRed);
    d->GetPen()->SetStyle(psSolid);
    d->PolyPolygon(rings);
    XCross(area->GetRefX(), area->GetRefY(), 5);
    d->GetPen()->SetColor(kWhite);
    PlusCross(area->GetRefX(), area->GetRefY(), 5);
}

// Put before the exception message when Select shows an error.
const char* TPointSelector::ErrorPrefix() { return "Hledač Bodu: "; }
const char* TLineSelector::ErrorPrefix() { return "Hledač linie: "; }
const char* TAreaSelector::ErrorPrefix() { return "Hledač plochy: "; }

// ---- TPointCollector ---------------------------------------------------------------------

void TPointCollector::Publish(PropertyTable& t) {
    using C = TPointCollector;
    t.Field("X", &C::X);
    t.Field("Y", &C::Y);
}

// Same left-button and projection rules as Select. Here the output is the collector itself,
// carrying the clicked model point in X and Y.
void TPointCollector::MouseUp(TZarixMessage*& message, bool& handled) {
    handled = true;
    auto* event = As<TZarixMouseEvent>(message);
    if (!event || event->Button != mbLeft) return;
    try {
        TDevice* device = GetDevice();
        TPageProjection* projection = device ? device->GetProjection() : nullptr;
        if (!projection) throw Exception("No projection");
        T2DPoint m = projection->GetModelPoint(event->X, event->Y);
        X = m.X;
        Y = m.Y;
        SetOutput(this);
        FollowUp(this);
    } catch (const Exception& e) {
        ShowErrorMessage(Cz("Snímač Bodu: ") + e.Message());
    }
}

void RegisterSelectionToolsUnit() {
    RegisterZarixClass<TPickUper>();
    RegisterZarixClass<TPickUpPoint>();
    RegisterZarixClass<TPickUpPolyLine>();
    RegisterZarixClass<TPickUpArea>();
    RegisterZarixClass<TObjectSelector>();
    RegisterZarixClass<TPointSelector>();
    RegisterZarixClass<TLineSelector>();
    RegisterZarixClass<TPointCollector>();
}

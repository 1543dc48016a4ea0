/*
 * A view shows a model element through one projection child. It keeps the projection and the model
 * as child pointers revalidated with StillHeld, and it derives the visible model rectangle from
 * the projection's center and scale. The center can follow another view, named by ControlViewName
 * in the same owner, offset by ModelDeltaX and ModelDeltaY. BuildModel runs the TModelScript child
 * through a creator, limited to the shown area when the projection is valid, and makes the result
 * the model. The extent properties are computed from the projection on each read and are not
 * stored.
 */
#include "composition/views.h"

#include "held_children.h"
#include "kernel/class_registry.h"
#include "platform/sysutils.h"
#include "platform/scope_exit.h"
#include "kernel/element_holder.h"

using composition_detail::StillHeld;

void TView::Publish(PropertyTable& t) {
    using C = TView;
    t.Obj<C, TElement>("Model", &C::GetModel, &C::SetModel).Stored(false);
    t.Obj<C, TModelScript>("ModelScript", &C::GetModelScript, nullptr).Stored(false);
    t.Float<C>("ModelCenterX", &C::GetModelCenterX, &C::SetModelCenterX);
    t.Float<C>("ModelCenterY", &C::GetModelCenterY, &C::SetModelCenterY);
    t.Float<C>("ModelMinX", &C::GetModelMinX, nullptr).Stored(false);
    t.Float<C>("ModelMaxX", &C::GetModelMaxX, nullptr).Stored(false);
    t.Float<C>("ModelMinY", &C::GetModelMinY, nullptr).Stored(false);
    t.Float<C>("ModelMaxY", &C::GetModelMaxY, nullptr).Stored(false);
    t.Float<C>("Scale", &C::GetScale, &C::SetScale);
    t.Float<C>("Angle", &C::GetAngle, &C::SetAngle);
    t.Float<C>("RotateCenterX", &C::GetRotateCenterX, &C::SetRotateCenterX);
    t.Float<C>("RotateCenterY", &C::GetRotateCenterY, &C::SetRotateCenterY);
    t.Float<C>("VirtualScale", &C::GetVirtualScale, &C::SetVirtualScale);
    t.Str<C>("ControlViewName", &C::GetControlViewName, &C::SetControlViewName);
    t.Float<C>("ModelDeltaX", &C::GetModelDeltaX, &C::SetModelDeltaX);
    t.Float<C>("ModelDeltaY", &C::GetModelDeltaY, &C::SetModelDeltaY);
    t.Bool<C>("ReadModel", nullptr, &C::SetReadModel);
    t.Bool<C>("ReadAfter", &C::GetReadAfter, &C::SetReadAfter);
}

void TView::Create() {
    inherited::Create();
    // Every view gets its projection at creation.
    GetProjection();
    FPenColor = clSilver;
    FPenStyle = psDot;
    FBrushColor = clWhite;
    FBrushStyle = bsClear;
}

TViewProjection* TView::GetProjection() {
    if (!StillHeld(this, FProjection)) AddElement(TViewProjection::New());
    return FProjection;
}

void TView::AddElement(TElement* element) {
    // A projection replaces the current one instead of joining it. A new projection that is not
    // valid first takes the settings of the old one, which is then freed.
    if (auto* projection = As<TViewProjection>(element)) {
        if (projection == StillHeld(this, FProjection)) return;
        if (TViewProjection* previous = FProjection) {
            if (!projection->GetIsOK()) projection->Assign(previous);
            // FProjection is cleared before the free, so code run during FreeElement sees no
            // projection.
            FProjection = nullptr;
            FreeElement(previous);
        }
        FProjection = projection;
        if (IndexOf(projection) < 0) inherited::AddElement(projection);
        projection->SetView(this);
        return;
    }
    // The first element added that is not a script, while no model is held and that is not already
    // a child, becomes the model; later elements are ordinary children.
    bool model = element && !element->Is<TModelScript>() && !StillHeld(this, FModel) && IndexOf(element) < 0;
    inherited::AddElement(element);
    if (model) FModel = element;
}

TElement* TView::GetModel() { return StillHeld(this, FModel); }

void TView::SetModel(TElement* model) {
    if (model == GetModel()) return;
    // The old model leaves the children and is not freed: a caller may still hold it.
    if (TElement* previous = StillHeld(this, FModel)) {
        FModel = nullptr;
        RemoveElement(previous);
    }
    // Also reached when FModel pointed at an element that is no longer held, so a stale pointer is
    // dropped.
    FModel = nullptr;
    if (!model) return;
    // A model that is already a child is not added a second time.
    if (IndexOf(model) < 0) inherited::AddElement(model);
    FModel = model;
}

TElement* TView::CreateModel() {
    TRectEntity* model = TRectEntity::New();
    model->SetName(Cz("Předmět zájmu"));
    SetModel(model);
    return model;
}

void TView::AddToModel(TRectEntity* rectangle) {
    TElement* model = GetModel();
    // Without a model, a new rectangle entity named VIEWMODEL collects the rectangle.
    if (!model) {
        model = TRectEntity::New();
        model->SetName("VIEWMODEL");
    }
    // A rectangle model widens its bounds to take in the added rectangle; any other entity just
    // takes it as a child.
    if (auto* r = As<TRectEntity>(model)) r->AddAndUpdateRect(rectangle);
    else if (auto* e = As<TEntity>(model)) e->AddElement(rectangle);
    SetModel(model);
}

void TView::SetReadModel(bool read) {
    if (read) BuildModel();
    // A view named VEKTOR sets TestedElement to its model, whether or not a model was just built.
    if (GetName() == "VEKTOR") TestedElement = GetModel();
}

TModelScript* TView::GetModelScript() {
    // Returns the existing script or makes and adds one, so this getter can add a child.
    if (auto* script = As<TModelScript>(FindElementClass(TModelScript::StaticClass()))) return script;
    TModelScript* script = TModelScript::New();
    script->SetName("Model Script");
    AddElement(script);
    return script;
}

void TView::BuildModel() {
    TRectangle shown;
    // The shown rectangle is taken first, which also brings the projection's center up to date.
    GetModelRect(shown);
    auto* script = As<TModelScript>(FindElementClass(TModelScript::StaticClass()));
    if (!script) return;
    TViewProjection* projection = GetProjection();
    TElement* model = nullptr;
    {
        TElementHolder<TModelByScriptCreator> creator(TModelByScriptCreator::New());
        // Without a valid projection there is no area: the whole model is read.
        if (projection->GetIsOK()) {
            creator->SetArea(shown.Min.X, shown.Min.Y, shown.Max.X, shown.Max.Y);
            creator->UseArea = true;
        }
        // Release takes the result out of its holder so that it outlives this block.
        model = RunTaking(creator.Get(), script).Release();
    }
    if (!model) return;
    // A model read before, which nothing else holds, would be lost.
    TElement* previous = GetModel();
    // Only a model this view owns can be freed. It is freed after the swap only if it differs from
    // the new model, is still live and has no owners left.
    bool counted = previous && previous->IsMyOwner(this);
    SetModel(model);
    if (counted && previous != model && IsLive(previous) && previous->NoOwners()) Free(previous);
    model->SetName("VIEWMODEL");
    // With no valid projection, the view centers on the new model when that model is a rectangle
    // entity.
    if (!projection->GetIsOK())
        if (auto* r = As<TRectEntity>(model)) {
            projection->SetCenterX(r->GetCenterX());
            projection->SetCenterY(r->GetCenterY());
        }
}

TView* TView::GetControlView() {
    // Needs a name and at least one owner. The control view is looked up by name among the first
    // owner's elements, and a view that names itself has no control.
    if (FControlViewName.empty() || GetOwnersCount() == 0) return nullptr;
    TEntity* owner = GetOwnerEntity(0);
    TView* view = owner ? As<TView>(owner->FindElementName(FControlViewName)) : nullptr;
    return view == this ? nullptr : view;
}

double TView::CenterThroughControl(bool x) {
    TViewProjection* p = GetProjection();
    // FFollowing breaks cycles. With A following B and B following A, A asks B, B asks A, and A,
    // already following, answers with its projection's center.
    TView* control = FFollowing ? nullptr : GetControlView();
    if (!control) return x ? p->GetCenterX() : p->GetCenterY();
    double value = 0;
    {
        FFollowing = true;
        // The scope guard clears the flag even when the control view throws.
        auto done = MakeScopeExit([this] { FFollowing = false; });
        value = x ? control->GetModelCenterX() + FModelDeltaX : control->GetModelCenterY() + FModelDeltaY;
    }
    // The followed center is written into the projection, so later reads of the projection see it.
    if (x) p->SetCenterX(value);
    else p->SetCenterY(value);
    return value;
}

double TView::GetModelCenterX() { return CenterThroughControl(true); }
double TView::GetModelCenterY() { return CenterThroughControl(false); }

void TView::GetModelRect(TRectangle& r) {
    TViewProjection* p = GetProjection();
    // A zero scale gives no usable rectangle, so an empty one at the origin is returned.
    if (p->GetScale() == 0) {
        r.SetRect(0, 0, 0, 0);
        return;
    }
    // The center is refreshed through the control chain before the rectangle is taken.
    p->SetCenter({GetModelCenterX(), GetModelCenterY()});
    p->GetModelRect(r);
}

double TView::ExtentCorner(bool max, bool y) {
    TRectangle r;
    GetModelRect(r);
    // Each extent read recomputes the whole rectangle, control chain included.
    const T2DPoint& corner = max ? r.Max : r.Min;
    return y ? corner.Y : corner.X;
}

void RegisterViewUnit() {
    RegisterZarixClass<TViewProjection>();
    RegisterZarixClass<TView>();
}

void RegisterGravoViewUnit() { RegisterZarixClass<TGravoView>(); }

/*
 * Tools over space entities and their quadtrees. One builds a quadtree from an entity's children,
 * and another finds the first entity lying at a point in such a tree. TSpOperInside uses both to
 * collect the input members whose reference point lies on something in an operand. TAreasToQTree
 * fills a tree with non-skipped areas through the area walker, and TAreaToAreaAndLines gathers an
 * area and its children in one rectangle entity. Each DoIt clears its output first, so a run that
 * stops early leaves no output.
 */
#include "checker/spatial_operations.h"

#include "checker/check_tools.h"

void TFindFirstSpaceEntityForXY::Publish(PropertyTable& t) {
    using C = TFindFirstSpaceEntityForXY;
    t.Field<C>("X", &C::X);
    t.Field<C>("Y", &C::Y);
}

void TFindFirstSpaceEntityForXY::DoIt() {
    SetOutput(nullptr);
    auto* tree = As<TSpaceEntityQTree>(LiveInput(this));
    // A point outside the tree gives no output; inside, the leaf is searched with zero tolerance
    // and the first match wins.
    if (!tree || !tree->ContainsXY(X, Y)) return;
    for (TSpaceEntity* e : tree->LeafAt(X, Y))
        if (e->IsNearXY(X, Y, 0)) {
            SetOutput(e);
            return;
        }
}

void TSpaceStringToQTree::DoIt() {
    SetOutput(nullptr);
    auto* entity = As<TEntity>(LiveInput(this));
    if (!entity) return;
    TSpaceEntityQTree* tree = TSpaceEntityQTree::New();
    for (int32_t i = 0; i < entity->ElementsCount(); ++i) tree->AddSpaceEntity(As<TSpaceEntity>(entity->Get(i)));
    SetOutput(tree);
}

void TSpOperInside::Publish(PropertyTable& t) {
    using C = TSpOperInside;
    t.Obj<C, TEntity>("Operand", &C::GetOperand, &C::SetOperand).Stored(false);
    t.Obj<C, TSpaceEntityQTree>("OperandQTree", &C::GetOperandQTree, &C::SetOperandQTree).Stored(false);
}

TEntity* TSpOperInside::GetOperand() const { return FOperand.Get(); }
TSpaceEntityQTree* TSpOperInside::GetOperandQTree() const { return FOperandQTree.Get(); }

void TSpOperInside::DoIt() {
    SetOutput(nullptr);
    auto* input = As<TEntity>(LiveInput(this));
    TSpaceEntityQTree* tree = GetOperandQTree();
    TEntity* operand = GetOperand();
    // Needs input plus a prepared tree or an operand; a prepared tree is used in preference to the
    // operand.
    if (!input || (!tree && !operand)) return;
    TElementHolder<TSpaceEntityQTree> temporary;
    if (!tree) {
        // The temporary tree is built from the operand and freed only after the finder that
        // searches it is released.
        temporary = RunAndTake<TSpaceEntityQTree>(TSpaceStringToQTree::New(), operand);
        tree = temporary.Get();
    }
    TElementHolder<TSpaceEntityString> found;
    auto finder = Hold(TFindFirstSpaceEntityForXY::New());
    finder->SetInput(tree);
    for (int32_t i = 0; i < input->ElementsCount(); ++i) {
        auto* e = As<TSpaceEntity>(input->Get(i));
        if (!e) continue;
        finder->X = e->GetRefX();
        finder->Y = e->GetRefY();
        finder->DoIt();
        if (!finder->Output) continue;
        // The result string is created on the first hit, so input with no hits leaves the output
        // null instead of empty.
        if (!found) found.Reset(TSpaceEntityString::New());
        found->AddAndUpdateRect(e);
    }
    finder.Reset();
    temporary.Reset();
    SetOutput(found.Release());
}

void TAreasToQTree::DoIt() {
    SetOutput(nullptr);
    if (!As<TEntity>(LiveInput(this))) return;
    // The output tree must exist before the walker runs, because ProcessArea casts Output to it.
    SetOutput(TSpaceEntityQTree::New());
    TProchazecPlochGauge::DoIt();
}

void TAreasToQTree::ProcessArea(TAreaElement* area) {
    if (!area->GetSkip()) static_cast<TSpaceEntityQTree*>(Output)->AddSpaceEntity(area);
}

void TAreaToAreaAndLines::DoIt() {
    SetOutput(nullptr);
    auto* area = As<TAreaElement>(LiveInput(this));
    if (!area) return;
    TRectEntity* whole = TRectEntity::New();
    whole->AddAndUpdateRect(area);
    // The rectangle entity holds the area and each of its children, growing its rectangle to cover
    // them all.
    for (int32_t i = 0; i < area->ElementsCount(); ++i) whole->AddAndUpdateRect(area->Get(i));
    SetOutput(whole);
}

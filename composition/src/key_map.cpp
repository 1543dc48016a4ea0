/*
 * Holds the key-map code: pruning of sheets in a space tree, the guide page classes and their
 * detail factories, the TGuide element with its vectors, user-map-space, ZM and ZMSpace children,
 * and two walks that collect map spaces. TGuide's getters call EnsureStructure, which creates any
 * missing child and reorders them. While the model-file reader has set a part but not linked it,
 * the getters return it unchanged and create nothing. TSelectGuide and TInvertGuide walk every
 * entity under Input, process each map space once, and collect the sheets they take into a new
 * entity.
 */
#include "composition/key_map.h"

#include <unordered_set>

#include "kernel/class_registry.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/sysutils.h"

#include "held_children.h"

using composition_detail::AwaitsLinking;
using composition_detail::HeldOrLinking;

namespace {

// Names given to the user-map-space and vectors children that EnsureStructure creates, and to a
// vectors element that Load creates without a source.
const char* const kUserSpacesName = "Uživatelské mapové prostory";
const char* const kVectorsName = "Vektorová kresba průvodce";

}  // namespace

// ---- pruning -------------------------------------------------------------------------------

void PruneUnselectedSheets(TSpaceTree* tree) {
    // HasMatrix comes first because GetMatrix would create a matrix in a tree without one. Columns
    // and sheets are walked from the back, so freeing an entry never shifts one not yet visited.
    // The bound checks skip indices that a free has moved past the end.
    if (!tree || !tree->HasMatrix()) return;
    TSpaceMatrix* m = tree->GetMatrix();
    for (int32_t ci = m->ElementsCount() - 1; ci >= 0; --ci) {
        if (ci >= m->ElementsCount()) continue;
        auto* column = As<TSpaces>(m->Get(ci));
        // A column that was already empty is skipped and kept. Only columns emptied here are
        // freed.
        if (!column || column->ElementsCount() == 0) continue;
        for (int32_t si = column->ElementsCount() - 1; si >= 0; --si) {
            if (si >= column->ElementsCount()) continue;
            auto* space = As<TMapSpace>(column->Get(si));
            // Only TMapSpace sheets that are not selected go; sheets of any other class stay.
            if (space && !space->GetSelected()) column->FreeElement(space);
        }
        if (column->ElementsCount() == 0) m->FreeElement(column);
    }
}

// Space-tree sheets one level down are pruned first, so they can become empty before the tree's
// own pruning frees empty sub-trees and empty columns. The final call is qualified, so an override
// of Prune in the tree's class is not run for the tree itself.
void PruneEachSheet(TSpaceTree* tree) {
    if (!tree) return;
    if (tree->HasMatrix()) {
        TSpaceMatrix* m = tree->GetMatrix();
        for (int32_t ci = 0; ci < m->ElementsCount(); ++ci)
            if (auto* column = As<TSpaces>(m->Get(ci)))
                for (int32_t si = 0; si < column->ElementsCount(); ++si)
                    if (auto* sheet = As<TSpaceTree>(column->Get(si))) sheet->Prune();
    }
    tree->TSpaceTree::Prune();
}

// ---- key-map pages -------------------------------------------------------------------------

void TGuidePage_5::Publish(PropertyTable& t) {
    using C = TGuidePage_5;
    // Five read-only properties that always read false and are never stored.
    for (const char* name : {"CIT", "RAS", "RAK", "TRAS", "TRAK"})
        t.Bool<C>(name, [](C*) { return false; }, nullptr).Stored(false);
}

// Each page makes the next finer kind as its detail: 50 makes 10 and 25, 10 makes 5, and 5 makes
// 2.
TSMO_2* TGuidePage_5::NewDetail() { return TGuidePage_2::New(); }
TSMO_5* TGuidePage_10::NewDetail() { return TGuidePage_5::New(); }
TSMO_10* TGuidePage_50::NewDetail10() { return TGuidePage_10::New(); }
TSMO_25* TGuidePage_50::NewDetail25() { return TGuidePage_25::New(); }

// ---- TGuide --------------------------------------------------------------------------------

void TGuide::Publish(PropertyTable& t) {
    using C = TGuide;
    // Vectors and UserMapSpaces are stored only while held or awaiting linking. ZM and ZMSpace are
    // never stored, because their getters rebuild them.
    t.Obj<C, TVectors>("Vectors", &C::GetVectors, &C::SetVectors).StoredIf<C>(&C::HasVectors);
    t.Obj<C, TUserMapSpaces>("UserMapSpaces", &C::GetUserMapSpaces, &C::SetUserMapSpaces)
        .StoredIf<C>(&C::HasUserMapSpaces);
    t.Obj<C, TMapsZM>("ZM", &C::GetZM, nullptr).Stored(false);
    t.Obj<C, TZMSpace>("ZMSpace", &C::GetZMSpace, nullptr).Stored(false);
}

std::string TGuide::GetName() { return Cz("Průvodce "); }

// A held object counts only while it is one of the children; one the model-file reader
// has set and not yet linked is answered meanwhile, and nothing is made in its place.
TVectors* TGuide::HeldVectors() { return HeldOrLinking(this, FVectors, FVectorsSerial); }

TUserMapSpaces* TGuide::HeldUserMapSpaces() {
    return HeldOrLinking(this, FUserMapSpaces, FUserMapSpacesSerial);
}

bool TGuide::HasVectors() { return HeldVectors() != nullptr; }
bool TGuide::HasUserMapSpaces() { return HeldUserMapSpaces() != nullptr; }

// A part the reader set and has not yet linked is returned as is, so reading never runs
// EnsureStructure and never creates a second vectors element beside it.
TVectors* TGuide::GetVectors() {
    if (!HeldVectors() && AwaitsLinking(FVectors, FVectorsSerial)) return FVectors;
    EnsureStructure();
    return FVectors;
}

TUserMapSpaces* TGuide::GetUserMapSpaces() {
    if (!HeldUserMapSpaces() && AwaitsLinking(FUserMapSpaces, FUserMapSpacesSerial)) return FUserMapSpaces;
    EnsureStructure();
    return FUserMapSpaces;
}

// The old element is freed only while it is a child. The field is cleared before the free, so it
// never names an element while that element is being freed. A nil argument stores serial 0.
void TGuide::SetVectors(TVectors* vectors) {
    if (vectors == FVectors) return;
    if (TVectors* old = HeldVectors()) {
        FVectors = nullptr;
        FreeElement(old);
    }
    FVectors = vectors;
    FVectorsSerial = vectors ? vectors->Serial() : 0;
}

void TGuide::SetUserMapSpaces(TUserMapSpaces* spaces) {
    if (spaces == FUserMapSpaces) return;
    if (TUserMapSpaces* old = HeldUserMapSpaces()) {
        FUserMapSpaces = nullptr;
        FreeElement(old);
    }
    FUserMapSpaces = spaces;
    FUserMapSpacesSerial = spaces ? spaces->Serial() : 0;
}

TMapsZM* TGuide::GetZM() { return ZMChildOf(this, FZM); }

// The cached pointer counts only while it is still a child. Otherwise the first child of that
// class is used, and failing that a new one is appended.
TZMSpace* TGuide::GetZMSpace() {
    if (FZMSpace && IndexOf(FZMSpace) >= 0) return FZMSpace;
    FZMSpace = As<TZMSpace>(FindElementClass(TZMSpace::StaticClass()));
    if (!FZMSpace) {
        FZMSpace = TZMSpace::New();
        AddElement(FZMSpace);
    }
    return FZMSpace;
}

// Here the moved child always lies after the target index, so removing it first leaves the target
// index at the same place.
void TGuide::MoveChild(TElement* element, int32_t to) {
    RemoveElement(element);
    InsertElement(to, element);
}

// Order after the moves: ZMSpace, ZM, Vectors. Example: the children [Vectors, UserSpaces,
// ZMSpace, ZM] give iv=0 < iz=3, so ZM moves to 0. Then ZM is at 0 and ZMSpace at 3, so ZMSpace
// moves to 0, giving [ZMSpace, ZM, Vectors, UserSpaces]. Vectors awaiting linking has index -1, so
// ZM stays where it is.
void TGuide::EnsureStructure() {
    if (!HeldUserMapSpaces() && !AwaitsLinking(FUserMapSpaces, FUserMapSpacesSerial)) {
        FUserMapSpaces = TUserMapSpaces::New();
        FUserMapSpacesSerial = FUserMapSpaces->Serial();
        FUserMapSpaces->SetName(Cz(kUserSpacesName));
        AddElement(FUserMapSpaces);
    }
    TZMSpace* space = GetZMSpace();
    TMapsZM* zm = GetZM();
    if (!HeldVectors() && !AwaitsLinking(FVectors, FVectorsSerial)) {
        FVectors = TVectors::New();
        FVectorsSerial = FVectors->Serial();
        FVectors->SetName(Cz(kVectorsName));
        AddElement(FVectors);
    }
    int32_t iv = IndexOf(FVectors), iz = IndexOf(zm);
    if (iv >= 0 && iv < iz) MoveChild(zm, iv);
    iz = IndexOf(zm);
    if (iz < IndexOf(space)) MoveChild(space, iz);
}

void TGuide::LoadSheetList() {
    // The sheet list file is looked up in the program's own folder.
    ReadSheetList(IncludeTrailingPathDelimiter(ExtractFilePath(Application().ExeName())) + "MAPLSMO.txt");
}

void TGuide::Reload() { LoadSheetList(); }

void TGuide::AddUserMapSpace(TUserMapSpace* space) {
    // A nil space is ignored. GetUserMapSpaces may build the structure first.
    if (space) GetUserMapSpaces()->AddAndUpdateRect(space);
}

TUserMapSpace* TGuide::FindUserMapSpaceAt(double x, double y) {
    TUserMapSpaces* spaces = GetUserMapSpaces();
    // The search runs from the last child to the first, so among overlapping spaces the one added
    // latest wins.
    for (int32_t i = spaces->ElementsCount() - 1; i >= 0; --i)
        if (auto* s = As<TUserMapSpace>(spaces->Get(i)); s && s->PointIsInside(x, y)) return s;
    return nullptr;
}

TSMO_50* TGuide::NewSheet50() { return TGuidePage_50::New(); }

void TGuide::Load(TReader& reader, TEntity* dictionary) {
    inherited::Load(reader, dictionary);
    TElement* vectors = LoadElement(reader, dictionary);
    TElement* spaces = LoadElement(reader, dictionary);
    // Only own children count; a key map saved before it had a structure names none.
    if (vectors && IndexOf(vectors) < 0) vectors = nullptr;
    if (spaces && IndexOf(spaces) < 0) spaces = nullptr;
    // A real TVectors child is adopted. Otherwise a new TVectors takes the name and children of
    // the element read in that place, if any, and that element is freed.
    if (auto* v = As<TVectors>(vectors)) {
        FVectors = v;
        FVectorsSerial = v->Serial();
    } else {
        TVectors* v2 = TVectors::New();
        if (vectors) {
            v2->SetName(vectors->GetName());
            if (auto* e = As<TEntity>(vectors)) {
                // Each child is added to the new element before it is removed from the old one.
                // The loop ends when the old list is empty.
                while (e->ElementsCount() > 0) {
                    TElement* child = e->Get(0);
                    v2->AddElement(child);
                    e->RemoveElement(child);
                }
            }
            // One element named for both parts must not leave FUserMapSpaces pointing at freed
            // memory.
            if (vectors == spaces) spaces = nullptr;
            FreeElement(vectors);
        } else {
            v2->SetName(Cz(kVectorsName));
        }
        FVectors = v2;
        FVectorsSerial = v2->Serial();
        // The new vectors element is appended at the end. The first getter's EnsureStructure puts
        // it in order.
        AddElement(v2);
    }
    // An element of another class yields nil, and EnsureStructure creates user map spaces later.
    FUserMapSpaces = As<TUserMapSpaces>(spaces);
    FUserMapSpacesSerial = FUserMapSpaces ? FUserMapSpaces->Serial() : 0;
}

void TGuide::Save(TWriter& writer) {
    inherited::Save(writer);
    // Only held parts are passed to SaveElement. A part still awaiting linking is passed as nil.
    SaveElement(HeldVectors(), writer);
    SaveElement(HeldUserMapSpaces(), writer);
}

void TGuide::UnplacedParts(std::vector<std::pair<TElement*, uint64_t>>& parts) {
    inherited::UnplacedParts(parts);
    if (!HeldVectors() && AwaitsLinking(FVectors, FVectorsSerial)) parts.emplace_back(FVectors, FVectorsSerial);
    if (!HeldUserMapSpaces() && AwaitsLinking(FUserMapSpaces, FUserMapSpacesSerial))
        parts.emplace_back(FUserMapSpaces, FUserMapSpacesSerial);
}

// ---- TSelectGuide, TInvertGuide ------------------------------------------------------------

bool TSelectGuide::QGoInside(TElement* element) { return element && element->Is<TEntity>(); }

bool TSelectGuide::QProcessBefore(TElement* element) { return element && element->Is<TMapSpace>(); }

// A page qualifies only when its own flag is set and no finer flag is. For example, with Sel_50
// and Sel_25 both set, 50 pages are refused and 25 pages qualify.
bool TSelectGuide::Qualifies(TMapSpace* sheet) {
    if (sheet->Is<TGuidePage_2>()) return Sel_2;
    if (sheet->Is<TGuidePage_5>()) return Sel_5 && !Sel_2;
    if (sheet->Is<TGuidePage_10>()) return Sel_10 && !Sel_5 && !Sel_2;
    if (sheet->Is<TGuidePage_25>()) return Sel_25 && !Sel_10 && !Sel_5 && !Sel_2;
    if (sheet->Is<TGuidePage_50>()) return Sel_50 && !Sel_25 && !Sel_10 && !Sel_5 && !Sel_2;
    return false;
}

void TSelectGuide::Take(TMapSpace* sheet) {
    if (sheet->GetSelected()) Result->AddElement(sheet);
}

// TSMO_2 sheets are chosen by scale only while Sel_U is off. A ZMSpace follows Sel_ZM, and any
// other map space follows Sel_U. Take still keeps only selected sheets.
void TSelectGuide::Process(TElement* element) {
    auto* space = As<TMapSpace>(element);
    if (!space || !Result || !IsLive(Result)) return;
    if (space->Is<TSMO_2>()) {
        if (!Sel_U && Qualifies(space)) Take(space);
        return;
    }
    if (space->Is<TZMSpace>() ? Sel_ZM : Sel_U) Take(space);
}

void TInvertGuide::Take(TMapSpace* sheet) {
    // Only sheets turning selected enter Result, so Result holds the newly selected sheets.
    if (!sheet->GetSelected()) Result->AddElement(sheet);
    sheet->SetSelected(!sheet->GetSelected());
}

void TInvertGuide::Process(TElement* element) {
    auto* space = As<TMapSpace>(element);
    if (!space || !Result || !IsLive(Result)) return;
    if (space->Is<TSMO_2>()) {
        if (!Sel_U && Qualifies(space)) Take(space);
        return;
    }
    // There is no Sel_ZM branch here, so a ZMSpace follows Sel_U.
    if (Sel_U) Take(space);
}

void TSelectGuide::DoIt() {
    Result = TEntity::New();
    // A sheet that hangs in two places is taken once.
    std::unordered_set<TElement*> seen;
    // The sheet is processed before its children. Level is 1 at Input and rises by one for each
    // entity entered.
    auto visit = [&](auto& self, TElement* e) -> void {
        if (QProcessBefore(e) && seen.insert(e).second) Process(e);
        auto* entity = As<TEntity>(e);
        if (!entity || !QGoInside(e)) return;
        ++Level;
        for (int32_t i = 0; i < entity->ElementsCount(); ++i)
            if (TElement* child = entity->Get(i)) self(self, child);
        --Level;
    };
    Level = 1;
    if (Input && IsLive(Input)) visit(visit, Input);
    // A dead or missing Input still yields an empty Result as Output.
    Output = Result;
}

void RegisterKeyMapUnit() {
    RegisterZarixClass<TGuidePage_2>();
    RegisterZarixClass<TGuidePage_5>();
    RegisterZarixClass<TGuidePage_10>();
    RegisterZarixClass<TGuidePage_25>();
    RegisterZarixClass<TGuidePage_50>();
    RegisterZarixClass<TGuide>();
    RegisterZarixClass<TUserMapSpaces>();
    RegisterZarixClass<TVectors>();
}

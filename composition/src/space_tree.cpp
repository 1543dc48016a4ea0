/*
 * Arranges rectangular sheets into a grid of columns and finds the sheet under a point. A tree
 * owns one matrix as a child. The matrix holds columns ordered left to right by their X extent,
 * and each column holds sheets ordered top to bottom by their Y extent. Adding a sheet passes from
 * tree to matrix to column, and each level updates its rectangle from the level below on the way
 * back. Sheets may themselves be trees, which FindSheetAtDepth descends and Prune empties. The
 * matrix pointer is kept with a serial, so a matrix read from a model file but not yet linked can
 * be told apart from a held one.
 */
#include "composition/space_tree.h"

#include <unordered_set>

#include "kernel/class_registry.h"

#include "held_children.h"

using composition_detail::AwaitsLinking;
using composition_detail::HeldOrLinking;

// ---- TSpaces -------------------------------------------------------------------------------

void TSpaces::AddSpace(TRectEntity* sheet) {
    if (!sheet) return;
    UpdateRect(sheet->Rect());
    double cy = sheet->GetCenterY();
    int32_t n = ElementsCount();
    // Sheets stay sorted: the new one goes before the first sheet whose MinY is greater than its
    // centre Y. Example: sheets with MinY 0, 10 and 20 and a new sheet centred at 15 give
    // insertion at index 2; a sheet centred below all of them is appended.
    for (int32_t i = 0; i < n; ++i) {
        auto* s = As<TRectEntity>(Get(i));
        if (s && s->GetMinY() > cy) {
            InsertElement(i, sheet);
            return;
        }
    }
    AddElement(sheet);
}

// ---- TSpaceMatrix --------------------------------------------------------------------------

void TSpaceMatrix::AddSpace(TRectEntity* sheet) {
    if (!sheet) return;
    double cx = sheet->GetCenterX();
    TSpaces* column = nullptr;
    int32_t n = ElementsCount();
    // A column is chosen only when the sheet's centre X lies strictly inside its X range; a centre
    // exactly on a column edge matches neither side and opens a new column.
    for (int32_t i = 0; i < n && !column; ++i) {
        auto* c = As<TSpaces>(Get(i));
        if (c && c->GetMinX() < cx && cx < c->GetMaxX()) column = c;
    }
    if (!column) {
        column = TSpaces::New();
        column->Assign(sheet);
        int32_t at = -1;
        // New columns keep left-to-right order: inserted before the first column whose MinX
        // exceeds the centre, otherwise appended.
        for (int32_t i = 0; i < n && at < 0; ++i) {
            auto* c = As<TSpaces>(Get(i));
            if (c && c->GetMinX() > cx) at = i;
        }
        if (at < 0) AddElement(column);
        else InsertElement(at, column);
    }
    column->AddSpace(sheet);
    UpdateRect(column->Rect());
}

// ---- TSpaceTree ----------------------------------------------------------------------------

void TSpaceTree::Publish(PropertyTable& t) {
    // Matrix is stored only while a held matrix exists; HasMatrix avoids the getter, which would
    // create one.
    t.Obj<TSpaceTree, TSpaceMatrix>("Matrix", &TSpaceTree::GetMatrix, &TSpaceTree::SetMatrix)
        .StoredIf<TSpaceTree>(&TSpaceTree::HasMatrix);
}

// A matrix counts only while it is one of the children: one that was taken out or freed
// with the children, or handed over without becoming a child, is none. One the model-file
// reader has set and not yet linked is answered by GetMatrix meanwhile.
TSpaceMatrix* TSpaceTree::HeldMatrix() { return HeldOrLinking(this, FMatrix, FMatrixSerial); }

bool TSpaceTree::HasMatrix() { return HeldMatrix() != nullptr; }

TSpaceMatrix* TSpaceTree::GetMatrix() {
    // Without a held matrix one is created and made a child, unless the model-file reader set one
    // still awaiting linking, which is returned as is. ColumnCount, Column, AddSpace, FindAt and
    // Save can therefore create a matrix as a side effect.
    if (!HeldMatrix()) {
        if (AwaitsLinking(FMatrix, FMatrixSerial)) return FMatrix;
        FMatrix = TSpaceMatrix::New();
        FMatrixSerial = FMatrix->Serial();
        AddElement(FMatrix);
    }
    return FMatrix;
}

void TSpaceTree::SetMatrix(TSpaceMatrix* matrix) {
    // Setting the current matrix again does nothing, so it is not freed and re-recorded.
    if (matrix == FMatrix) return;
    if (TSpaceMatrix* old = HeldMatrix()) {
        // FMatrix is cleared before the old matrix is freed, so it never refers to a freed element
        // while FreeElement runs.
        FMatrix = nullptr;
        FreeElement(old);
    }
    // The new matrix is recorded with its serial but is not added as a child here.
    FMatrix = matrix;
    FMatrixSerial = matrix ? matrix->Serial() : 0;
}

int32_t TSpaceTree::ColumnCount() { return GetMatrix()->ElementsCount(); }

TSpaces* TSpaceTree::Column(int32_t index) { return As<TSpaces>(GetMatrix()->Get(index)); }

bool TSpaceTree::IsEmpty() {
    // Uses HeldMatrix rather than GetMatrix so the check never creates a matrix; a tree is empty
    // when it has none or every column has no elements.
    TSpaceMatrix* m = HeldMatrix();
    if (!m) return true;
    int32_t n = m->ElementsCount();
    for (int32_t i = 0; i < n; ++i) {
        auto* c = As<TEntity>(m->Get(i));
        if (c && c->ElementsCount() > 0) return false;
    }
    return true;
}

void TSpaceTree::AddSpace(TRectEntity* sheet) {
    if (!sheet) return;
    TSpaceMatrix* m = GetMatrix();
    m->AddSpace(sheet);
    UpdateRect(m->Rect());
}

void TSpaceTree::Prune() {
    // Returning early on an empty tree also keeps GetMatrix from creating a matrix.
    if (IsEmpty()) return;
    TSpaceMatrix* m = GetMatrix();
    // Both loops run backwards so freeing an element never shifts one not yet visited. Only sheets
    // that are themselves empty trees are freed; other sheets stay, and a column left with no
    // sheets is freed too.
    for (int32_t ci = m->ElementsCount() - 1; ci >= 0; --ci) {
        auto* column = As<TSpaces>(m->Get(ci));
        if (!column) continue;
        for (int32_t si = column->ElementsCount() - 1; si >= 0; --si) {
            auto* sheet = As<TSpaceTree>(column->Get(si));
            if (sheet && sheet->IsEmpty()) column->FreeElement(sheet);
        }
        if (column->ElementsCount() == 0) m->FreeElement(column);
    }
}

TRectEntity* TSpaceTree::FindAt(double x, double y) {
    try {
        TSpaceMatrix* m = GetMatrix();
        int32_t n = m->ElementsCount();
        TSpaces* column = nullptr;
        // Uses the same strict-interior rule as AddSpace: first the column whose open X range
        // holds x, then the first sheet whose open Y range holds y. A point on any edge finds
        // nothing.
        for (int32_t i = 0; i < n && !column; ++i) {
            auto* c = As<TSpaces>(m->Get(i));
            if (c && c->GetMinX() < x && x < c->GetMaxX()) column = c;
        }
        if (!column) return nullptr;
        int32_t k = column->ElementsCount();
        for (int32_t i = 0; i < k; ++i) {
            auto* s = As<TRectEntity>(column->Get(i));
            if (s && s->GetMinY() < y && y < s->GetMaxY()) return s;
        }
    } catch (const std::exception&) {
        // A tree that cannot be walked has no sheet at the point.
    }
    return nullptr;
}

void TSpaceTree::Load(TReader& reader, TEntity* dictionary) {
    inherited::Load(reader, dictionary);
    int32_t index = reader.ReadInteger();
    // Only a matrix among the own children, looked up without claiming anything else.
    TElement* e = nullptr;
    // An out-of-range index, a missing dictionary or a missing list leaves the matrix unset.
    if (index >= 0 && dictionary && dictionary->List() && index < dictionary->List()->Count())
        e = dictionary->List()->Item(index);
    auto* m = As<TSpaceMatrix>(e);
    // The entry is accepted only if it is a matrix already among this tree's children; anything
    // else leaves FMatrix null and the serial 0.
    FMatrix = (m && IndexOf(m) >= 0) ? m : nullptr;
    FMatrixSerial = FMatrix ? FMatrix->Serial() : 0;
}

void TSpaceTree::Save(TWriter& writer) {
    inherited::Save(writer);
    // Goes through GetMatrix so there is always an ID to write, creating an empty matrix if none
    // was held.
    writer.WriteInteger(GetMatrix()->ID);
}

void TSpaceTree::UnplacedParts(std::vector<std::pair<TElement*, uint64_t>>& parts) {
    // Reports the matrix, paired with its serial, only while it awaits linking and is not held.
    if (!HeldMatrix() && AwaitsLinking(FMatrix, FMatrixSerial)) parts.emplace_back(FMatrix, FMatrixSerial);
}

std::vector<std::pair<TElement*, uint64_t>> UnplacedParts(TElement* root) {
    std::vector<std::pair<TElement*, uint64_t>> parts;
    // Walks the element graph depth-first; seen stops an element reached twice from being visited
    // again.
    std::unordered_set<TElement*> seen;
    std::vector<TElement*> stack{root};
    while (!stack.empty()) {
        TElement* e = stack.back();
        stack.pop_back();
        if (!e || !seen.insert(e).second) continue;
        if (auto* tree = As<TSpaceTree>(e)) {
            size_t before = parts.size();
            tree->UnplacedParts(parts);
            // Unlinked matrices are not children of the tree, so they are pushed explicitly to
            // find unlinked parts beneath them.
            for (size_t i = before; i < parts.size(); ++i) stack.push_back(parts[i].first);
        }
        if (auto* entity = As<TEntity>(e))
            for (int32_t i = 0; i < entity->ElementsCount(); ++i) stack.push_back(entity->Get(i));
    }
    return parts;
}

TRectEntity* FindSheetAtDepth(TSpaceTree* tree, int32_t depth, double x, double y) {
    if (!tree || !tree->PointIsInside(x, y)) return nullptr;
    // Depth 0 returns the tree itself. Each further level asks the sheet found so far, which must
    // be a tree, for its sheet at the point. Example: depth 2 returns the sheet found inside the
    // sheet the tree finds, or null if any level misses.
    TRectEntity* sheet = tree;
    for (int32_t i = 0; i < depth; ++i) {
        auto* t = As<TSpaceTree>(sheet);
        sheet = t ? t->FindAt(x, y) : nullptr;
        if (!sheet) return nullptr;
    }
    return sheet;
}

void RegisterSpaceTreeUnit() {
    RegisterZarixClass<TSpaces>();
    RegisterZarixClass<TSpaceMatrix>();
    RegisterZarixClass<TSpaceTree>();
}

/*
 * Implements the geometric elements of the space layer: point, text, polyline and area entities,
 * each holding a bounding rectangle and a reference point with an orientation. A poly element
 * keeps all its vertices in one flat FPoints array, and FParts holds the start index of each part.
 * SetVertices parses text into these arrays and SetPoints normalises the parts. The virtual
 * UpdateGeometry then rebuilds the rectangle and chooses the reference point in a way that suits
 * each kind of element. Nearness and inside tests check the rectangle first, then measure distance
 * to segments or count ray crossings with the even-odd rule.
 */
#include "space/space.h"
#include "space/space_tree.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "kernel/class_registry.h"
#include "platform/sysutils.h"
#include "space/instance_properties.h"

namespace {

double SegmentDistance(double x, double y, const T2DPoint& a, const T2DPoint& b) {
    return Mathlib::DistanceToSegment(x, y, a.X, a.Y, b.X, b.Y);
}

// Twice the signed area of the ring (counter-clockwise positive).
double RingArea2(const T2DPoint* p, int32_t n) {
    double s = 0;
    // Shoelace sum over edges j→i, including the edge that wraps from the last vertex to the
    // first. For the counter-clockwise unit square (0,0),(1,0),(1,1),(0,1), only the edge
    // (1,1)→(0,1) adds anything, (1-0)*(1+1) = 2. A ring stored with its first vertex repeated at
    // the end adds a zero-length edge, so closed and open rings give the same sum.
    for (int32_t i = 0, j = n - 1; i < n; j = i++) s += (p[j].X - p[i].X) * (p[j].Y + p[i].Y);
    return s;
}

// Even-odd crossing count of a horizontal ray from (x, y) over one ring.
bool RingCrosses(const T2DPoint* p, int32_t n, double x, double y) {
    bool inside = false;
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
        // The strict comparison puts a vertex lying exactly at height y on the lower side, so a
        // ray through a vertex is counted once. Horizontal edges never pass this test, so the
        // division below never divides by zero.
        if ((p[i].Y > y) != (p[j].Y > y)) {
            double xc = p[j].X + (y - p[j].Y) * (p[i].X - p[j].X) / (p[i].Y - p[j].Y);
            // Only crossings to the right of x are counted. A point lying exactly on an edge may
            // come out on either side.
            if (x < xc) inside = !inside;
        }
    }
    return inside;
}

void AppendNumber(std::string& out, double v) {
    char buf[32];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // double, so -1e3 becomes "-1000". 32 bytes hold the longest such form.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

// ---- TSpaceEntity -------------------------------------------------------------------------

void TSpaceEntity::Publish(PropertyTable& t) {
    t.Float<TSpaceEntity>("RefX", &TSpaceEntity::GetRefX, &TSpaceEntity::SetRefX);
    t.Float<TSpaceEntity>("RefY", &TSpaceEntity::GetRefY, &TSpaceEntity::SetRefY);
    t.Float<TSpaceEntity>("Orientation", &TSpaceEntity::GetOrientation, &TSpaceEntity::SetOrientation);
    t.Int<TSpaceEntity>("Code", &TSpaceEntity::GetCode, &TSpaceEntity::SetCode);
    // The int property is narrowed to uint16_t, so values outside 0..65535 wrap; for example,
    // 65536 is stored as 0.
    t.Int<TSpaceEntity>("SymbolCode", &TSpaceEntity::GetSymbolCode,
                        [](TSpaceEntity* e, int32_t v) { e->SetSymbolCode(static_cast<uint16_t>(v)); });
}

bool TSpaceEntity::NotEmpty() { return !FRect.IsEmpty(); }

bool TSpaceEntity::IsNearXY(double x, double y, double tolerance) {
    // Only a box test: the square of half-width tolerance around (x, y) must overlap the bounding
    // rectangle. Subclasses replace it with exact distances.
    return NotEmpty() && FRect.IsOverlap(x - tolerance, y - tolerance, x + tolerance, y + tolerance);
}

bool TSpaceEntity::IsNear(T2DCoordinate* point, double tolerance) {
    // A null point is never near.
    return point && IsNearXY(point->GetX(), point->GetY(), tolerance);
}

// The base keeps its rectangle as it is; each element kind overrides this to derive the rectangle
// and reference point from its own data.
void TSpaceEntity::UpdateGeometry() {}

void TSpaceEntity::Assign(TPersistent* source) {
    TRectEntity::Assign(source);
    // When the source is not a space entity, only the TRectEntity part is copied.
    if (auto* s = As<TSpaceEntity>(source)) {
        FRefX = s->FRefX;
        FRefY = s->FRefY;
        FOrientation = s->FOrientation;
        FAttributes = s->FAttributes;
        FFeatureId = s->FFeatureId;
        // The field values are copied only between instances of exactly the same class. Otherwise
        // the target keeps its own fields.
        if (s->ClassType() == ClassType()) FFields = s->FFields;
    }
}

void TSpaceEntity::Destroy() {
    FPropertyObject = nullptr;  // freed with the children
    inherited::Destroy();
}

// ---- points and texts ----------------------------------------------------------------------

void TPointElement::Publish(PropertyTable& t) {
    // X and Y are not stored; their setters write the same FRefX/FRefY that RefX and RefY publish.
    t.Float<TPointElement>("X", &TPointElement::GetX, &TPointElement::SetX).Stored(false);
    t.Float<TPointElement>("Y", &TPointElement::GetY, &TPointElement::SetY).Stored(false);
}

TPointElement* TPointElement::New(double x, double y) {
    TPointElement* p = New();
    p->SetXY(x, y);
    return p;
}

// Each setter goes through SetXY so that the rectangle follows the point.
void TPointElement::SetX(double x) { SetXY(x, FRefY); }
void TPointElement::SetY(double y) { SetXY(FRefX, y); }

void TPointElement::SetXY(double x, double y) {
    FRefX = x;
    FRefY = y;
    UpdateGeometry();
}

bool TPointElement::IsNearXY(double x, double y, double tolerance) {
    // Circular test with the boundary included: (3,4) is exactly 5 from (0,0), so a tolerance of 5
    // counts as near.
    return Mathlib::Distance(x, y, FRefX, FRefY) <= tolerance;
}

// The rectangle collapses to the point itself.
void TPointElement::UpdateGeometry() { FRect.SetRect(FRefX, FRefY, FRefX, FRefY); }

void TTextElement::Publish(PropertyTable& t) {
    t.Float<TTextElement>("X", &TTextElement::GetX, &TTextElement::SetX).Stored(false);
    t.Float<TTextElement>("Y", &TTextElement::GetY, &TTextElement::SetY).Stored(false);
    t.Str<TTextElement>("Text", &TTextElement::GetText, &TTextElement::SetText);
    t.Float<TTextElement>("Height", &TTextElement::GetHeight, &TTextElement::SetHeight);
}

TTextElement* TTextElement::New(double x, double y, const std::string& text) {
    TTextElement* e = New();
    e->FText = text;
    e->FRefX = x;
    e->FRefY = y;
    // Fields are set directly, so the rectangle is built only once.
    e->UpdateGeometry();
    return e;
}

void TTextElement::SetX(double x) {
    FRefX = x;
    UpdateGeometry();
}

void TTextElement::SetY(double y) {
    FRefY = y;
    UpdateGeometry();
}

bool TTextElement::IsNearXY(double x, double y, double tolerance) {
    return Mathlib::Distance(x, y, FRefX, FRefY) <= tolerance;
}

// Only the anchor goes into the rectangle; Text and Height add no extent, so nearness is measured
// to the anchor point.
void TTextElement::UpdateGeometry() { FRect.SetRect(FRefX, FRefY, FRefX, FRefY); }

void TTextElement::Assign(TPersistent* source) {
    TSpaceEntity::Assign(source);
    if (auto* s = As<TTextElement>(source)) {
        FText = s->FText;
        FHeight = s->FHeight;
    }
}

// ---- TPolyElement --------------------------------------------------------------------------

void TPolyElement::Publish(PropertyTable& t) {
    // Read-only (no setter) and not stored, because it follows from Vertices.
    t.Int<TPolyElement>("VertexCount", &TPolyElement::VertexCount, nullptr).Stored(false);
    t.Str<TPolyElement>("Vertices", &TPolyElement::GetVertices, &TPolyElement::SetVertices);
}

int32_t TPolyElement::PartEnd(int32_t part) const {
    // FParts holds start indices, so a part ends where the next one starts, or at the vertex count
    // for the last part. With FParts {0,3} and 5 vertices, part 0 ends at 3 and part 1 at 5.
    size_t next = static_cast<size_t>(part) + 1;
    return next < FParts.size() ? FParts[next] : VertexCount();
}

// A plain poly element has no preferred direction, so the orientation flag is ignored.
T2DPoint TPolyElement::OrientedVertex(int32_t i, bool) { return Vertex(i); }

void TPolyElement::OrientedVertices(bool, std::vector<T2DPoint>& out) { out.assign(FPoints.begin(), FPoints.end()); }

void TPolyElement::SetPoints(std::vector<T2DPoint> points, std::vector<int32_t> parts) {
    // A reference point that was given explicitly no longer holds once the vertices are replaced;
    // SetVertices restores it when needed.
    FRefGiven = false;
    FPoints = std::move(points);
    // With no vertices there are no parts. Otherwise the first part must start at 0: parts {}
    // become {0}, and {3} with 5 vertices becomes {0,3}. The order of the other starts is not
    // checked.
    if (FPoints.empty()) parts.clear();
    else if (parts.empty() || parts.front() != 0) parts.insert(parts.begin(), 0);
    FParts = std::move(parts);
    // This is a virtual call, so the concrete element kind rebuilds its rectangle and reference
    // point here.
    UpdateGeometry();
}

void TPolyElement::AddPart(const T2DPoint* points, size_t count) {
    if (count == 0) return;
    // The rectangle and reference point are not updated; the caller must run UpdateGeometry after
    // adding parts.
    FParts.push_back(VertexCount());
    FPoints.insert(FPoints.end(), points, points + count);
}

std::string TPolyElement::GetVertices() const {
    std::string out;
    out.reserve(FPoints.size() * 24);
    // Vertices are written as "x y", joined by ',' within a part and ';' between parts, for
    // example "0 0,10 0;5 5,6 6". SetVertices reads this form back.
    for (int32_t part = 0; part < PartCount(); ++part) {
        if (part) out += ';';
        for (int32_t i = FParts[static_cast<size_t>(part)]; i < PartEnd(part); ++i) {
            if (i != FParts[static_cast<size_t>(part)]) out += ',';
            AppendNumber(out, FPoints[static_cast<size_t>(i)].X);
            out += ' ';
            AppendNumber(out, FPoints[static_cast<size_t>(i)].Y);
        }
    }
    return out;
}

void TPolyElement::SetVertices(const std::string& text) {
    std::vector<T2DPoint> points;
    std::vector<int32_t> parts;
    const char* p = text.data();
    const char* end = p + text.size();
    // Only the space character is skipped; tabs and newlines stop the parse.
    auto skipSpaces = [&] { while (p < end && *p == ' ') ++p; };
    auto fail = [&] {
        // The error reports the 1-based offset of the first character that could not be used. In
        // "1 x" the second number fails at 'x', which is offset 2, so position 3 is reported.
        throw EConvertError(Cz("Chybný seznam vrcholů na pozici ") + IntToStr(static_cast<int32_t>(p - text.data()) + 1));
    };
    auto number = [&](double& v) {
        skipSpaces();
        auto r = std::from_chars(p, end, v);
        // from_chars accepts "nan" and "inf", so the finiteness check is what rejects them. A
        // failed read leaves p where the number should have started.
        if (r.ec != std::errc() || !std::isfinite(v)) fail();
        p = r.ptr;
    };
    bool partStart = true;
    skipSpaces();
    // Everything is parsed into locals, so text that fails to parse throws before the element
    // changes. Empty or all-space text gives no points, and the element ends up empty.
    while (p < end) {
        if (partStart) parts.push_back(static_cast<int32_t>(points.size()));
        T2DPoint v;
        number(v.X);
        number(v.Y);
        points.push_back(v);
        skipSpaces();
        if (p == end) break;
        // A ';' makes the next vertex start a new part; "1 2;;3 4" fails because the second ';' is
        // not a number.
        partStart = *p == ';';
        if (*p != ',' && *p != ';') fail();
        ++p;
        skipSpaces();
        if (p == end) fail();  // a separator must be followed by a vertex
    }
    // SetPoints clears FRefGiven and UpdateGeometry overwrites the reference point, and for
    // polylines the orientation too. If the reference point was given explicitly, it is saved here
    // and restored once this call has set the new vertices.
    double refX = FRefX, refY = FRefY, orientation = FOrientation;
    bool keep = FRefGiven;
    SetPoints(std::move(points), std::move(parts));
    if (keep) {
        FRefX = refX;
        FRefY = refY;
        FOrientation = orientation;
    }
}

double TPolyElement::DistanceToOutline(double x, double y) const {
    // Stays INFINITY when there are no vertices.
    double best = INFINITY;
    for (int32_t part = 0; part < PartCount(); ++part) {
        int32_t first = FParts[static_cast<size_t>(part)], last = PartEnd(part);
        // A one-vertex part has no segment, so the distance to that vertex is used. Parts are not
        // closed back to their first vertex; a ring is measured along its closing edge only if
        // that vertex is repeated at the end.
        if (last - first == 1) best = std::min(best, Mathlib::Distance(x, y, FPoints[first].X, FPoints[first].Y));
        for (int32_t i = first + 1; i < last; ++i)
            best = std::min(best, SegmentDistance(x, y, FPoints[static_cast<size_t>(i - 1)], FPoints[static_cast<size_t>(i)]));
    }
    return best;
}

bool TPolyElement::IsNearXY(double x, double y, double tolerance) {
    // The box test rejects far points before any segment is measured.
    if (FPoints.empty() || !FRect.IsOverlap(x - tolerance, y - tolerance, x + tolerance, y + tolerance)) return false;
    return DistanceToOutline(x, y) <= tolerance;
}

void TPolyElement::UpdateGeometry() {
    FRect.Clear();
    for (const T2DPoint& v : FPoints) FRect.UpdateByXY(v.X, v.Y);
    if (!FPoints.empty()) {
        // The first vertex becomes the default reference point. Subclasses may move it. With no
        // vertices, the reference point keeps its old value.
        FRefX = FPoints.front().X;
        FRefY = FPoints.front().Y;
    }
}

void TPolyElement::Assign(TPersistent* source) {
    TSpaceEntity::Assign(source);
    if (auto* s = As<TPolyElement>(source)) {
        FPoints = s->FPoints;
        FParts = s->FParts;
    }
}

// ---- TPolyLineElement ---------------------------------------------------------------------

double TPolyLineElement::GetLength() const {
    double length = 0;
    // Each part is measured on its own; there is no gap segment from one part to the next.
    for (int32_t part = 0; part < PartCount(); ++part)
        for (int32_t i = FParts[static_cast<size_t>(part)] + 1; i < PartEnd(part); ++i)
            length += Mathlib::Distance(FPoints[i - 1].X, FPoints[i - 1].Y, FPoints[i].X, FPoints[i].Y);
    return length;
}

void TPolyLineElement::UpdateGeometry() {
    TPolyElement::UpdateGeometry();
    // Orientation stays 0 when the line has no segment of positive length.
    FOrientation = 0;
    // The point at half the length, and the direction of its segment.
    double rest = GetLength() / 2;
    // Walks the segments in order, across parts, subtracting their lengths. For the line "0 0,10
    // 0" the half length is 5 and the first segment is 10 long, so the reference point is (5,0).
    for (int32_t part = 0; part < PartCount(); ++part) {
        for (int32_t i = FParts[static_cast<size_t>(part)] + 1; i < PartEnd(part); ++i) {
            const T2DPoint& a = FPoints[static_cast<size_t>(i - 1)];
            const T2DPoint& b = FPoints[static_cast<size_t>(i)];
            double d = Mathlib::Distance(a.X, a.Y, b.X, b.Y);
            // Zero-length segments are skipped, which also keeps the division by d below from
            // dividing by zero.
            if (d <= 0) continue;
            if (rest <= d) {
                FRefX = a.X + (b.X - a.X) * rest / d;
                FRefY = a.Y + (b.Y - a.Y) * rest / d;
                FOrientation = Mathlib::ATan2M(b.Y - a.Y, b.X - a.X);
                return;
            }
            rest -= d;
        }
    }
}

// ---- TAreaElement --------------------------------------------------------------------------

void TAreaElement::Publish(PropertyTable& t) {
    t.Bool<TAreaElement>("Skip", &TAreaElement::GetSkip, &TAreaElement::SetSkip);
}

bool TAreaElement::IsPointInside(double x, double y) const {
    // The rectangle check is a cheap reject before the ring tests.
    if (!FRect.PointIsInside(x, y)) return false;
    bool inside = false;
    for (int32_t part = 0; part < PartCount(); ++part) {
        int32_t first = FParts[static_cast<size_t>(part)];
        // Even-odd over whole rings: each ring that contains the point flips the result. A point
        // inside the outer ring and inside a hole flips twice and is outside.
        if (RingCrosses(&FPoints[static_cast<size_t>(first)], PartEnd(part) - first, x, y)) inside = !inside;
    }
    return inside;
}

bool TAreaElement::IsHole(int32_t part) const {
    // Only the ring's first vertex is tested, so the answer depends on where that vertex lies. It
    // is a hole when an odd number of other rings contain it.
    int32_t first = FParts[static_cast<size_t>(part)];
    const T2DPoint& probe = FPoints[static_cast<size_t>(first)];
    int containing = 0;
    for (int32_t other = 0; other < PartCount(); ++other) {
        if (other == part) continue;
        int32_t o = FParts[static_cast<size_t>(other)];
        if (RingCrosses(&FPoints[static_cast<size_t>(o)], PartEnd(other) - o, probe.X, probe.Y)) ++containing;
    }
    return containing % 2 == 1;
}

double TAreaElement::GetWholeArea() const {
    double area = 0;
    for (int32_t part = 0; part < PartCount(); ++part) {
        int32_t first = FParts[static_cast<size_t>(part)];
        double a = std::fabs(RingArea2(&FPoints[static_cast<size_t>(first)], PartEnd(part) - first)) / 2;
        // Ring direction does not matter because of fabs. Holes are subtracted: 10×10 minus 2×2
        // gives 96. A single ring is never tested as a hole.
        area += PartCount() > 1 && IsHole(part) ? -a : a;
    }
    return area;
}

T2DPoint TAreaElement::OrientedVertex(int32_t i, bool oriented) {
    // The first part is treated as the outer ring.
    if (!oriented || FParts.empty()) return Vertex(i);
    // The outer ring counter-clockwise; vertices of further parts as stored.
    int32_t end = PartEnd(0);
    // Vertices of later parts, and outer rings already counter-clockwise, keep their index. A
    // clockwise outer ring is read backwards: with 5 vertices, index 1 maps to vertex 3.
    if (i >= end || RingArea2(FPoints.data(), end) >= 0) return Vertex(i);
    return Vertex(end - 1 - i);
}

void TAreaElement::OrientedVertices(bool oriented, std::vector<T2DPoint>& out) {
    out.assign(FPoints.begin(), FPoints.end());
    if (!oriented || FParts.empty()) return;
    int32_t end = PartEnd(0);
    // The ring's direction is recomputed on every call; only the first part's range is reversed.
    if (RingArea2(FPoints.data(), end) < 0) std::reverse(out.begin(), out.begin() + end);
}

bool TAreaElement::IsNearXY(double x, double y, double tolerance) {
    // A point inside the area is near for any tolerance, zero included. Otherwise the distance to
    // the outline decides.
    if (IsPointInside(x, y)) return true;
    return TPolyElement::IsNearXY(x, y, tolerance);
}

namespace {

// The middle of the widest inside stretch (even-odd over all rings) of the horizontal line
// at y; false when the line has no stretch of some width inside.
bool WidestStretch(const TAreaElement& area, double y, double& x) {
    // Crossings of all rings are gathered with the same half-open rule as RingCrosses. Each closed
    // ring therefore gives an even number of them, and after sorting, pairs (0,1), (2,3), and so
    // on bound the inside stretches.
    std::vector<double> xs;
    const std::vector<T2DPoint>& points = area.Points();
    for (int32_t part = 0; part < area.PartCount(); ++part) {
        int32_t first = area.Parts()[static_cast<size_t>(part)], n = area.PartEnd(part) - first;
        const T2DPoint* p = &points[static_cast<size_t>(first)];
        for (int32_t i = 0, j = n - 1; i < n; j = i++)
            if ((p[i].Y > y) != (p[j].Y > y)) xs.push_back(p[j].X + (y - p[j].Y) * (p[i].X - p[j].X) / (p[i].Y - p[j].Y));
    }
    std::sort(xs.begin(), xs.end());
    double best = 0;
    for (size_t i = 1; i < xs.size(); i += 2) {
        // The strict comparison keeps the first of several equally wide stretches. For the U shape
        // at y=5 the crossings are 0, 3, 7, 10; both stretches are 3 wide, and x = 1.5 is chosen.
        // When false is returned, x is left untouched.
        if (xs[i] - xs[i - 1] > best) {
            best = xs[i] - xs[i - 1];
            x = (xs[i] + xs[i - 1]) / 2;
        }
    }
    return best > 0;
}

// Inside the area and on none of its rings.
bool StrictlyInside(const TAreaElement& area, double x, double y) {
    if (!area.IsPointInside(x, y)) return false;
    const std::vector<T2DPoint>& points = area.Points();
    for (int32_t part = 0; part < area.PartCount(); ++part) {
        int32_t first = area.Parts()[static_cast<size_t>(part)], n = area.PartEnd(part) - first;
        const T2DPoint* p = &points[static_cast<size_t>(first)];
        // A reference point lying on an edge, such as along the back of a comb, would be ambiguous
        // under even-odd tests, so distance 0 to any edge rejects it.
        for (int32_t i = 0, j = n - 1; i < n; j = i++)
            if (SegmentDistance(x, y, p[j], p[i]) <= 0) return false;
    }
    return true;
}

}  // namespace

void TAreaElement::UpdateGeometry() {
    TPolyElement::UpdateGeometry();
    // With no vertices the base has already cleared the rectangle, and there is no inside point to
    // look for.
    if (FPoints.empty()) return;
    // The reference point: the middle of the widest inside stretch of the horizontal line
    // through the middle of the rectangle (an inside point also for concave areas).
    double x = 0, y = (FRect.Min.Y + FRect.Max.Y) / 2;
    // Both checks must pass. A line that misses every ring, or a midpoint that lies on an edge,
    // falls through to the second attempt below.
    if (!WidestStretch(*this, y, x) || !StrictlyInside(*this, x, y)) {
        // That line misses the area (parts north and south of it) or runs along its outline:
        // the line through the middle height of the largest ring, off every vertex's height.
        int32_t largest = 0;
        // The ring with the largest absolute area wins, and the first one wins a tie.
        double most = -1;
        for (int32_t part = 0; part < PartCount(); ++part) {
            int32_t first = FParts[static_cast<size_t>(part)];
            double a = std::fabs(RingArea2(&FPoints[static_cast<size_t>(first)], PartEnd(part) - first));
            if (a > most) most = a, largest = part;
        }
        double low = INFINITY, high = -INFINITY;
        for (int32_t i = FParts[static_cast<size_t>(largest)]; i < PartEnd(largest); ++i) {
            low = std::min(low, FPoints[static_cast<size_t>(i)].Y);
            high = std::max(high, FPoints[static_cast<size_t>(i)].Y);
        }
        // Any vertex lying exactly at this height could be touched by the line or give a crossing
        // that is unclear.
        y = (low + high) / 2;
        double below = low, above = high;
        bool onVertex = false;
        for (const T2DPoint& v : FPoints) {
            if (v.Y == y) onVertex = true;
            else if (v.Y < y) below = std::max(below, v.Y);
            else above = std::min(above, v.Y);
        }
        // The line moves halfway toward the nearest vertex height on the wider side. For a largest
        // ring spanning 0..6 with some vertex at y=3, below is 0 and above is 6. The gaps are
        // equal, so y becomes 4.5.
        if (onVertex) y = y - below > above - y ? (below + y) / 2 : (y + above) / 2;
        // If this also fails, the reference point stays at the first vertex set by the base.
        if (!WidestStretch(*this, y, x) || !StrictlyInside(*this, x, y)) return;
    }
    FRefX = x;
    FRefY = y;
}

void TAreaElement::Assign(TPersistent* source) {
    TPolyElement::Assign(source);
    if (auto* s = As<TAreaElement>(source)) FSkip = s->FSkip;
}

TAreaElement* TAreaElement::CreateAreaElement() {
    TAreaElement* area = TAreaElement::New();
    // Only the poly and entity parts are copied through the base Assign. Field values come across
    // only when the source is itself a plain TAreaElement, because Assign copies them only between
    // instances of the same class.
    area->TPolyElement::Assign(this);
    area->FSkip = FSkip;
    area->SetName(GetName());
    return area;
}

TAreaElement* TPolyLineAreaElement::CreateAreaElement() {
    std::vector<TPolyLineElement*> lines;
    for (int32_t i = 0; i < ElementsCount(); ++i)
        if (auto* l = As<TPolyLineElement>(Get(i)); l && l->VertexCount() > 0) lines.push_back(l);
    // With no usable lines, the element's own vertices are copied instead.
    if (lines.empty()) return TAreaElement::CreateAreaElement();
    // Chain the lines end to end: each ring goes on with a line that starts or ends where
    // it stands, until it closes or no line fits.
    std::vector<bool> used(lines.size(), false);
    // Only the vertices of the child lines are used; their own part breaks are dropped.
    std::vector<T2DPoint> points;
    std::vector<int32_t> parts;
    for (size_t start = 0; start < lines.size(); ++start) {
        if (used[start]) continue;
        used[start] = true;
        parts.push_back(static_cast<int32_t>(points.size()));
        const auto& first = lines[start]->Points();
        points.insert(points.end(), first.begin(), first.end());
        T2DPoint ringStart = first.front();
        // A ring stops growing when it returns to its start vertex with more than one vertex, or
        // when a pass finds no unused line that fits.
        for (bool grown = true; grown && !(points.back() == ringStart && points.size() - parts.back() > 1);) {
            grown = false;
            for (size_t k = 0; k < lines.size(); ++k) {
                if (used[k]) continue;
                const auto& pts = lines[k]->Points();
                // A line that fits is added forward or reversed, without its first shared vertex.
                // Endpoints must be exactly equal. For example, with back (10,0), the line "10
                // 10,10 0" matches at its end and adds (10,10).
                if (pts.front() == points.back()) points.insert(points.end(), pts.begin() + 1, pts.end());
                else if (pts.back() == points.back()) points.insert(points.end(), pts.rbegin() + 1, pts.rend());
                else continue;
                // Each line is used once. The scan restarts after every match, so earlier lines
                // get another chance.
                used[k] = grown = true;
                break;
            }
        }
    }
    TAreaElement* area = TAreaElement::New();
    area->SetName(GetName());
    area->SetSkip(GetSkip());
    *area->GetAttributes() = FAttributes;
    // SetPoints adds the leading 0 part when needed and runs UpdateGeometry, which picks the
    // reference point.
    area->SetPoints(std::move(points), std::move(parts));
    return area;
}

// A null area gives null.
TAreaElement* CreateAreaElement(TAreaElement* area) { return area ? area->CreateAreaElement() : nullptr; }

// ---- registration ----------------------------------------------------------------------------

void RegisterSpaceClasses() {
    // The static flag turns every later call into a no-op.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterZarixClass<TSpaceEntity>();
    RegisterZarixClass<TSpaceEntityString>();
    RegisterZarixClass<TPointElement>();
    RegisterZarixClass<TTextElement>();
    RegisterZarixClass<TPolyElement>();
    RegisterZarixClass<TPolyLineElement>();
    RegisterZarixClass<TAreaElement>();
    RegisterZarixClass<TPolyLineAreaElement>();
    RegisterZarixClass<TPointString>();
    RegisterZarixClass<TPolyLineString>();
    RegisterZarixClass<TAreaString>();
    RegisterZarixClass<TTextString>();
    RegisterZarixClass<TRegister>();
    RegisterInstancePropertiesUnit();
    RegisterZarixClass<TSpaceEntityQTree>();
}

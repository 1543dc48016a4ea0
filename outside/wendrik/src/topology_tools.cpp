// The tools that build the topology of a line layer in its tree: nodes, edges, links,
// faces, the regions and their matching with areas.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "geos_support.h"
#include "kernel/class_registry.h"
#include "platform/sysutils.h"
#include "wendrik/wendrik.h"

namespace G = wendrik_geos;

namespace {

using Key = std::pair<int64_t, int64_t>;

// True only when both coordinates are finite; every end point and leaving direction is checked
// with this first, so NaN or infinite vertices never reach the node grid.
bool Finite(const T2DPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// Rounds the point to the nearest grid cell, so ends closer than about half a step share a key and
// a node. With step 0.01, (3.004, 7.996) maps to (300, 800).
Key KeyOf(const T2DPoint& p, double step) { return {std::llround(p.X / step), std::llround(p.Y / step)}; }

// The step of the grid that line ends are matched on and the distance within which a line
// passes through an end: a share (1/Precision) of the typical line (the median of the
// lines' larger sides), never finer than what rounding their coordinates leaves. Taken
// from the data, so that the same lines in other units or scaled meet alike, and robust
// to a few lines far off.
double GridStep(const TQTreeTopLin* tree) {
    // Sizes and magnitudes are gathered in pairs, and a line is skipped whole if either value is
    // not finite. The two medians therefore come from the same set of lines.
    std::vector<double> sizes, magnitudes;
    for (int32_t i = 0; i < tree->LineCount(); ++i) {
        TPolyLineElement* line = tree->Line(i);
        if (!line || line->VertexCount() == 0) continue;
        const TRectangle& r = line->Rect();
        double size = std::max(r.Max.X - r.Min.X, r.Max.Y - r.Min.Y);
        double magnitude = std::max({std::fabs(r.Min.X), std::fabs(r.Min.Y), std::fabs(r.Max.X), std::fabs(r.Max.Y)});
        if (!std::isfinite(size) || !std::isfinite(magnitude)) continue;
        sizes.push_back(size);
        magnitudes.push_back(magnitude);
    }
    // With no usable line there is nothing to measure, and the step falls back to 1.
    if (sizes.empty()) return 1;
    auto median = [](std::vector<double>& v) {
        // nth_element only partly reorders the copy. For an even count it picks the upper of the
        // two middle values, e.g. index 2 of 4.
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    // With no Precision set, lines are split into ten million steps. For a median size of 500 and
    // a median magnitude of 1e6, the step is max(500/1e7, 1e6*1e-13) = max(5e-5, 1e-7) = 5e-5.
    double steps = tree->Precision > 0 ? tree->Precision : 10000000.0;
    double step = std::max(median(sizes) / steps, median(magnitudes) * 1e-13);
    // Guards against a zero step, which happens when every line is a single point at the origin,
    // and against overflow; either case uses 1.
    return step > 0 && std::isfinite(step) ? step : 1;
}

// The first and last vertex of a line, when finite and in range for the node grid.
bool EndPoint(TPolyLineElement* line, bool start, double step, T2DPoint& p) {
    // A line with no vertices has no ends, so it takes no part in nodes or links.
    if (line->VertexCount() == 0) return false;
    p = line->Vertex(start ? 0 : line->VertexCount() - 1);
    // The 1e15 bound keeps p/step well inside the int64 range, so llround in KeyOf cannot
    // overflow.
    return Finite(p) && std::fabs(p.X / step) < 1e15 && std::fabs(p.Y / step) < 1e15;
}

// Direction (radians) in which the line leaves its end: towards the nearest other vertex.
bool LeavingAngle(TPolyLineElement* line, bool start, double& angle) {
    // A line needs two vertices before it can leave its end in any direction.
    int32_t n = line->VertexCount();
    if (n < 2) return false;
    T2DPoint p = line->Vertex(start ? 0 : n - 1);
    // Vertices repeating the end point are skipped, so a doubled first vertex still gives a
    // direction. If every other vertex equals the end, there is no angle.
    for (int32_t k = 1; k < n; ++k) {
        T2DPoint q = line->Vertex(start ? k : n - 1 - k);
        if (!(q == p) && Finite(q)) {
            angle = std::atan2(q.Y - p.Y, q.X - p.X);
            return true;
        }
    }
    return false;
}

// The distance from a point to the rings of an area or the pieces of a line.
double DistanceToOutline(const TPolyElement* e, double x, double y) {
    // Stays INFINITY when no part has two vertices, so such an element never wins a nearest-line
    // search.
    double best = INFINITY;
    const auto& pts = e->Points();
    // Parts()[part] is the first vertex of a part and PartEnd(part) is one past its last. Segments
    // are therefore never formed across two parts.
    for (int32_t part = 0; part < e->PartCount(); ++part)
        for (int32_t i = e->Parts()[static_cast<size_t>(part)] + 1; i < e->PartEnd(part); ++i)
            best = std::min(best, Mathlib::DistanceToSegment(x, y, pts[i - 1].X, pts[i - 1].Y, pts[i].X, pts[i].Y));
    return best;
}

// A point of the edge that is no vertex: the middle of its first segment of length.
bool ProbeOf(const std::vector<T2DPoint>& pts, T2DPoint& probe) {
    // Skipping zero-length segments makes sure the probe lies on a real segment. It returns false
    // for fewer than two points or all-equal points.
    for (size_t i = 1; i < pts.size(); ++i)
        if (!(pts[i] == pts[i - 1])) {
            probe = {(pts[i].X + pts[i - 1].X) / 2, (pts[i].Y + pts[i - 1].Y) / 2};
            return true;
        }
    return false;
}

// Builds the edge as an instance of the source line's own class. It copies the source through
// Assign, then its name and property object, and only then sets the new points, so the points of
// the source do not survive. With no source it uses a plain TPolyLineElement.
TPolyLineElement* NewEdge(TPolyLineElement* source, std::vector<T2DPoint> points) {
    TPolyLineElement* edge = source ? static_cast<TPolyLineElement*>(source->ClassType()->CreateInstance())
                                    : TPolyLineElement::New();
    if (source) {
        edge->Assign(source);
        edge->SetName(source->GetName());
        if (TElement* props = source->GetPropertyObject()) edge->SetPropertyObject(props);
    }
    edge->SetPoints(std::move(points));
    return edge;
}

// Calls f on every area element reached by descending through entities. An area is handed over
// without descending into it. Entities that are also space entities are not descended into at all.
template <class F> void ForAreas(TElement* element, F&& f) {
    if (auto* a = As<TAreaElement>(element)) {
        f(a);
        return;
    }
    auto* entity = As<TEntity>(element);
    if (!entity || As<TSpaceEntity>(element)) return;
    for (int32_t i = 0; i < entity->ElementsCount(); ++i) ForAreas(entity->Get(i), f);
}

}  // namespace

// ---- reading and nodes ------------------------------------------------------------------------

void TReadLinesIntoQTree::DoIt() {
    // Output is cleared first, so input that is not a TPolyLineString leaves no output.
    SetOutput(nullptr);
    auto* lines = As<TPolyLineString>(Input);
    if (!lines) return;
    TQTreeTopLin* tree = TQTreeTopLin::New();
    for (int32_t i = 0; i < lines->ElementsCount(); ++i)
        if (auto* l = As<TPolyLineElement>(lines->Get(i))) tree->AddSpaceEntity(l);
    SetOutput(tree);
}

// Builds nodes from line ends and edges from noding the lines. Each end goes into the node of its
// grid cell, so ends within rounding of each other share a node. A closed line adds both of its
// ends to one node. Edges then come from GEOS noding every part of every line together.
void TPutNodesIntoQTree::DoIt() {
    Error = 0;
    auto* tree = As<TQTreeTopLin>(Input);
    if (!tree) return;
    // SetLines runs before any LineCount or Line call, so the line list read below is the one set
    // here.
    tree->SetLines();
    double step = GridStep(tree);
    std::map<Key, size_t> index;
    std::vector<TTopNode> nodes;
    for (int32_t i = 0; i < tree->LineCount(); ++i) {
        TPolyLineElement* line = tree->Line(i);
        if (!line) continue;
        for (bool start : {true, false}) {
            T2DPoint p;
            if (!EndPoint(line, start, step, p)) continue;
            // try_emplace keeps the first node created for a cell. A later end in the same cell
            // only appends to that node's Ends and keeps the first point as the node's position.
            auto [it, added] = index.try_emplace(KeyOf(p, step), nodes.size());
            if (added) nodes.push_back({p, {}});
            nodes[it->second].Ends.push_back({i, start});
        }
    }
    tree->SetNodes(std::move(nodes));

    // The edges: the lines noded at every crossing and shared vertex.
    GEOSContextHandle_t h = G::Context();
    // Raw pointers are released from G::Geom so they can be handed to the collection built below.
    std::vector<GEOSGeometry*> parts;
    for (int32_t i = 0; i < tree->LineCount(); ++i) {
        TPolyLineElement* line = tree->Line(i);
        if (!line) continue;
        for (int32_t part = 0; part < line->PartCount(); ++part) {
            int32_t first = line->Parts()[static_cast<size_t>(part)];
            G::Geom g = G::LineString(line->Points().data() + first, static_cast<size_t>(line->PartEnd(part) - first));
            if (g) parts.push_back(g.release());
        }
    }
    // With no valid parts there is nothing to node, and the tree keeps its nodes but gets no
    // edges.
    if (parts.empty()) return;
    try {
        G::Geom all = G::Check(GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(),
                                                           static_cast<unsigned>(parts.size())),
                               "GEOS");
        // GEOSNode splits the lines at every crossing and shared vertex and merges repeated
        // linework. The pieces no longer carry which input line they came from.
        G::Geom noded = G::Check(GEOSNode_r(h, all.get()), Cz("Uzlování linií").c_str());
        int n = GEOSGetNumGeometries_r(h, noded.get());
        for (int k = 0; k < n; ++k) {
            std::vector<T2DPoint> pts = G::Points(GEOSGetGeometryN_r(h, noded.get(), k));
            T2DPoint probe;
            // A piece with no segment of length cannot be matched to a line and is dropped.
            if (!ProbeOf(pts, probe)) continue;
            int32_t source = -1;
            double best = INFINITY;
            // The piece is assigned to the line whose outline is nearest its probe, among lines in
            // the tree within step of it. The first of equally near lines wins because the
            // comparison is strict.
            for (int32_t i : tree->QueryIndexes(probe.X, probe.Y, probe.X, probe.Y, step)) {
                auto* line = As<TPolyLineElement>(tree->Entry(i));
                if (!line) continue;
                double d = DistanceToOutline(line, probe.X, probe.Y);
                if (d < best) {
                    best = d;
                    source = i;
                }
            }
            // A piece with no line near enough still becomes an edge, with source -1 and a plain
            // element.
            tree->AddEdge(NewEdge(source >= 0 ? As<TPolyLineElement>(tree->Entry(source)) : nullptr, std::move(pts)),
                          source);
        }
    } catch (const G::Failure& f) {
        // Any G::Failure from the collection or the noding stops the edge loop. Edges added before
        // it stay in the tree, and the text goes to Error, FailureText and the owners.
        Error = 1;
        FailureText = f.what();
        PostTextMsgToOwners(tm_TextNote, FailureText);
    }
}

// ---- links ------------------------------------------------------------------------------------

void TNodesConector::Publish(PropertyTable& t) {
    using C = TNodesConector;
    // The three published options are read by DoIt below: JoinNearEnds widens the search,
    // FreeEndsUnlinked changes the default link, and NearPrecision sets the near distance.
    t.Bool<C>("JoinNearEnds", [](C* o) { return o->JoinNearEnds; }, [](C* o, bool v) { o->JoinNearEnds = v; });
    t.Bool<C>("FreeEndsUnlinked", [](C* o) { return o->FreeEndsUnlinked; },
              [](C* o, bool v) { o->FreeEndsUnlinked = v; });
    t.Int<C>("NearPrecision", [](C* o) { return o->NearPrecision; }, [](C* o, int32_t v) { o->NearPrecision = v; });
}

// For every line end, finds the next line by turning counter-clockwise. It stores that line as a
// 1-based number with a flag in A/FlagA for the start and B/FlagB for the end. It needs the nodes
// from TPutNodesIntoQTree, since ends are looked up by the same grid key.
void TNodesConector::DoIt() {
    auto* tree = As<TQTreeTopLin>(Input);
    if (!tree) return;
    double step = GridStep(tree);
    // Near ends are joined within an absolute distance of 1/NearPrecision, never less than step.
    // With NearPrecision 0 and step 5e-5, near = max(5e-5, 0.001) = 0.001.
    double near = JoinNearEnds ? std::max(step, 1.0 / (NearPrecision > 0 ? NearPrecision : 1000)) : step;
    std::map<Key, size_t> nodeOf;
    // Node positions are re-keyed with the freshly computed step, so they match the keys made when
    // the nodes were built from the same lines.
    for (size_t k = 0; k < tree->Nodes().size(); ++k) nodeOf[KeyOf(tree->Nodes()[k].At, step)] = k;

    struct Candidate {
        int32_t Line;
        bool Start;
        double Angle;
    };
    std::vector<TLineLinks> links(static_cast<size_t>(tree->LineCount()));
    for (int32_t i = 0; i < tree->LineCount(); ++i) {
        TPolyLineElement* line = tree->Line(i);
        if (!line) continue;
        for (bool start : {true, false}) {
            T2DPoint p;
            double own = 0;
            if (!EndPoint(line, start, step, p)) continue;
            bool hasOwn = LeavingAngle(line, start, own);
            std::vector<Candidate> found;
            // Other ends at the node.
            if (auto it = nodeOf.find(KeyOf(p, step)); it != nodeOf.end())
                for (const TLineEnd& e : tree->Nodes()[it->second].Ends) {
                    // Only the end itself is skipped. The other end of a closed line at the same
                    // node is still a candidate.
                    if (e.Line == i && e.Start == start) continue;
                    TPolyLineElement* other = tree->Line(e.Line);
                    double a;
                    if (other && LeavingAngle(other, e.Start, a)) found.push_back({e.Line, e.Start, a});
                }
            // Lines passing through the end (or, joining near ends, passing near it).
            auto passing = [&](double tol) {
                for (int32_t idx : tree->QueryIndexes(p.X, p.Y, p.X, p.Y, tol)) {
                    auto* other = As<TPolyLineElement>(tree->Entry(idx));
                    if (!other || other == line) continue;
                    // Tree entry indexes need not match line indexes, so the line number is found
                    // by identity. A direct match is tried first, then a linear scan.
                    int32_t j = tree->Line(idx) == other ? idx : -1;
                    for (int32_t k = 0; j < 0 && k < tree->LineCount(); ++k)
                        if (tree->Line(k) == other) {
                            j = k;
                            break;
                        }
                    if (j < 0) continue;
                    T2DPoint s, e;
                    bool atEnd = (EndPoint(other, true, step, s) && KeyOf(s, step) == KeyOf(p, step)) ||
                                 (EndPoint(other, false, step, e) && KeyOf(e, step) == KeyOf(p, step));
                    // At plain tolerance, lines ending at this end are already listed through the
                    // node and are not counted again. At the near tolerance they are counted as
                    // passing lines.
                    if (atEnd && tol <= step) continue;
                    const auto& pts = other->Points();
                    for (int32_t part = 0; part < other->PartCount(); ++part)
                        for (int32_t v = other->Parts()[static_cast<size_t>(part)] + 1; v < other->PartEnd(part); ++v) {
                            const T2DPoint &a = pts[v - 1], &b = pts[v];
                            if (a == b || Mathlib::DistanceToSegment(p.X, p.Y, a.X, a.Y, b.X, b.Y) > tol) continue;
                            double ang = std::atan2(b.Y - a.Y, b.X - a.X);
                            // The end touches the segment's interior, so the passing line leaves
                            // in both directions. Both angles are offered with flag false. Only
                            // the first segment within tol of each line is used.
                            found.push_back({j, false, ang});
                            found.push_back({j, false, ang + std::numbers::pi});
                            part = other->PartCount();
                            break;
                        }
                }
            };
            passing(step);
            // The wider search runs only when the exact one found nothing, so a real meeting
            // always wins over a near one.
            if (found.empty() && JoinNearEnds) passing(near);
            // With no candidate, the end links either to 0 or to its own line, carrying its own
            // start flag.
            int32_t link = FreeEndsUnlinked ? 0 : i + 1;
            bool flag = FreeEndsUnlinked ? false : start;
            double bestTurn = INFINITY;
            for (const Candidate& c : found) {
                // The turn is the counter-clockwise angle from this end's own direction to the
                // candidate, in [0, 2π). With own = 0, a candidate at π/2 gives π/2 and one at
                // −π/2 gives 3π/2, so π/2 is chosen.
                double turn = hasOwn ? std::fmod(c.Angle - own + 4 * std::numbers::pi, 2 * std::numbers::pi) : 0;
                // A candidate leaving in exactly the same direction counts as a full turn, so it
                // is chosen last. Without an own direction every turn is 2π, and the first
                // candidate wins.
                if (turn <= 0) turn += 2 * std::numbers::pi;
                if (turn < bestTurn) {
                    bestTurn = turn;
                    link = c.Line + 1;
                    flag = c.Start;
                }
            }
            TLineLinks& l = links[static_cast<size_t>(i)];
            if (start) {
                l.A = link;
                l.FlagA = flag;
            } else {
                l.B = link;
                l.FlagB = flag;
            }
        }
    }
    tree->SetLinks(std::move(links));
}

// Runs SetLines and then IndexEdges on the tree, in that order.
void TDeleteDirectRelationsToLinesInQTree::DoIt() {
    if (auto* tree = As<TQTreeTopLin>(Input)) {
        tree->SetLines();
        tree->IndexEdges();
    }
}

// ---- faces ------------------------------------------------------------------------------------

void TCreateAreasForQTree::DoIt() {
    // Builds faces by polygonizing the edges. It gives each face the edges on its outline and
    // records which face lies on each side of every ring segment. From that, it sets C and D for
    // every line.
    Error = 0;
    SetOutput(nullptr);
    auto* tree = As<TQTreeTopLin>(Input);
    if (!tree) return;
    GEOSContextHandle_t h = G::Context();
    TRectEntity* areas = TRectEntity::New();
    // Output is set before any geometry work, so after a failure it holds the faces made so far.
    SetOutput(areas);
    std::vector<G::Geom> edges;
    // raw borrows the geometries owned by edges. edges must stay alive until polygonizing is done.
    std::vector<const GEOSGeometry*> raw;
    for (int32_t i = 0; i < tree->EdgeCount(); ++i) {
        TPolyLineElement* e = tree->Edge(i);
        if (!e) continue;
        if (G::Geom g = G::LineString(e->Points().data(), e->Points().size())) {
            raw.push_back(g.get());
            edges.push_back(std::move(g));
        }
    }
    TSpaceEntityQTree* edgeTree = TSpaceEntityQTree::New();
    TSpaceEntityQTree* faceTree = TSpaceEntityQTree::New();
    // The face on the left of each directed segment of the faces' rings.
    std::map<std::array<double, 4>, int32_t> leftOf;
    try {
        // The spatial index holds every edge, including ones GEOS could not turn into a line
        // string, so they can still be found by outline.
        for (int32_t i = 0; i < tree->EdgeCount(); ++i) edgeTree->AddSpaceEntity(tree->Edge(i));
        if (!raw.empty()) {
            G::Geom faces = G::Check(GEOSPolygonize_r(h, raw.data(), static_cast<unsigned>(raw.size())),
                                     Cz("Tvorba ploch").c_str());
            int n = GEOSGetNumGeometries_r(h, faces.get());
            for (int k = 0; k < n; ++k) {
                const GEOSGeometry* polygon = GEOSGetGeometryN_r(h, faces.get(), k);
                // The exterior ring comes first, so ring index 0 is always the outer ring in the
                // orientation test below.
                std::vector<std::vector<T2DPoint>> rings{G::Points(GEOSGetExteriorRing_r(h, polygon))};
                int holes = GEOSGetNumInteriorRings_r(h, polygon);
                for (int r = 0; r < holes; ++r) rings.push_back(G::Points(GEOSGetInteriorRingN_r(h, polygon, r)));
                // A polygon with an empty outer ring gives no face.
                if (rings.front().empty()) continue;
                std::vector<T2DPoint> points;
                std::vector<int32_t> starts;
                for (const std::vector<T2DPoint>& ring : rings) {
                    starts.push_back(static_cast<int32_t>(points.size()));
                    points.insert(points.end(), ring.begin(), ring.end());
                }
                TPolyLineAreaElement* face = TPolyLineAreaElement::New();
                face->SetName(Cz("Plocha ") + IntToStr(areas->ElementsCount() + 1));
                face->SetPoints(std::move(points), std::move(starts));
                const TRectangle& r = face->Rect();
                // Rounding of the coordinates only: edges of the face lie on its outline.
                double tol = 1e-9 * std::max({std::fabs(r.Min.X), std::fabs(r.Min.Y), std::fabs(r.Max.X), std::fabs(r.Max.Y)});
                for (TSpaceEntity* candidate : edgeTree->Query(r.Min.X, r.Min.Y, r.Max.X, r.Max.Y, tol)) {
                    auto* edge = static_cast<TPolyLineElement*>(candidate);
                    T2DPoint probe;
                    if (ProbeOf(edge->Points(), probe) && DistanceToOutline(face, probe.X, probe.Y) <= tol)
                        face->AddElement(edge);
                }
                areas->AddAndUpdateRect(face);
                // The number is taken before adding, and it is the 1-based number of this face in
                // faceTree. A face that faceTree refuses is still in the output, but it gets no
                // side entries.
                int32_t number = faceTree->Count() + 1;
                if (!faceTree->AddSpaceEntity(face)) continue;
                for (size_t ring = 0; ring < rings.size(); ++ring) {
                    // The face lies left of an outer ring running counter-clockwise and of
                    // a hole running clockwise.
                    const std::vector<T2DPoint>& pts = rings[ring];
                    double twiceArea = 0;
                    for (size_t v = 1; v < pts.size(); ++v)
                        twiceArea += pts[v - 1].X * pts[v].Y - pts[v].X * pts[v - 1].Y;
                    bool left = (ring == 0) == (twiceArea > 0);
                    for (size_t v = 1; v < pts.size(); ++v) {
                        const T2DPoint &a = left ? pts[v - 1] : pts[v], &b = left ? pts[v] : pts[v - 1];
                        // Keys are exact coordinates of a directed segment. A segment shared by
                        // two faces appears once in each direction, so each direction names one
                        // face.
                        leftOf[{a.X, a.Y, b.X, b.Y}] = number;
                    }
                }
            }
        }
        // C and D: the faces left and right of the middle of each line's longest segment,
        // read from the rings of the faces through the edge that holds that middle; an
        // edge on no ring (a dangle) has the face it lies in on both sides.
        std::vector<TLineLinks>& links = tree->MutableLinks();
        // Links are resized in case connecting was skipped. New entries start with no links.
        links.resize(static_cast<size_t>(tree->LineCount()));
        // Returns the 1-based index of the first face in faceTree containing the point, or 0 when
        // it lies in none.
        auto faceAt = [&](double x, double y) {
            for (int32_t idx : faceTree->QueryIndexes(x, y, x, y))
                if (auto* f = As<TAreaElement>(faceTree->Entry(idx)); f && f->IsPointInside(x, y)) return idx + 1;
            return 0;
        };
        for (int32_t i = 0; i < tree->LineCount(); ++i) {
            TPolyLineElement* line = tree->Line(i);
            if (!line) continue;
            double bestLen = 0;
            T2DPoint a{}, b{};
            const auto& pts = line->Points();
            for (int32_t part = 0; part < line->PartCount(); ++part)
                for (int32_t v = line->Parts()[static_cast<size_t>(part)] + 1; v < line->PartEnd(part); ++v) {
                    double d = std::hypot(pts[v].X - pts[v - 1].X, pts[v].Y - pts[v - 1].Y);
                    // Only the longest segment with a finite length is used. A line with no such
                    // segment keeps its C and D unchanged.
                    if (d > bestLen && std::isfinite(d)) {
                        bestLen = d;
                        a = pts[v - 1];
                        b = pts[v];
                    }
                }
            if (!(bestLen > 0)) continue;
            double mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
            // The segment of an edge nearest to the middle, running as the line runs.
            double nearest = INFINITY;
            T2DPoint e0{}, e1{};
            // Margin is relative to the segment. Example: a 200-unit segment has a margin of 2e-4.
            double margin = bestLen * 1e-6;
            for (TSpaceEntity* candidate : edgeTree->Query(mx, my, mx, my, margin)) {
                const auto& ep = static_cast<TPolyLineElement*>(candidate)->Points();
                for (size_t v = 1; v < ep.size(); ++v) {
                    if (ep[v] == ep[v - 1]) continue;
                    double d = Mathlib::DistanceToSegment(mx, my, ep[v - 1].X, ep[v - 1].Y, ep[v].X, ep[v].Y);
                    if (d < nearest) {
                        nearest = d;
                        e0 = ep[v - 1];
                        e1 = ep[v];
                    }
                }
            }
            int32_t c = 0, d = 0;
            if (nearest <= margin) {
                // A negative dot product means the edge runs against the line, so it is reversed.
                // Left and right are then read as the line runs.
                if ((e1.X - e0.X) * (b.X - a.X) + (e1.Y - e0.Y) * (b.Y - a.Y) < 0) std::swap(e0, e1);
                auto l = leftOf.find({e0.X, e0.Y, e1.X, e1.Y});
                // The face left of the reversed segment is the face right of the line, which gives
                // D.
                auto r = leftOf.find({e1.X, e1.Y, e0.X, e0.Y});
                if (l != leftOf.end() || r != leftOf.end()) {
                    c = l != leftOf.end() ? l->second : 0;
                    d = r != leftOf.end() ? r->second : 0;
                } else {
                    // The segment is on no ring, so the edge is a dangle inside one face. Both
                    // sides get that face, or 0 outside every face.
                    c = d = faceAt(mx, my);
                }
            } else {
                c = d = faceAt(mx, my);
            }
            links[static_cast<size_t>(i)].C = c;
            links[static_cast<size_t>(i)].D = d;
        }
    } catch (const G::Failure& f) {
        Error = 1;
        FailureText = f.what();
        PostTextMsgToOwners(tm_TextNote, FailureText);
    }
    // Freed after the catch, so both trees are released on failure too. The edges themselves stay
    // owned by the main tree.
    Free(edgeTree);
    Free(faceTree);
}

void TSubAreaMakerInQTree::Publish(PropertyTable& t) {
    // MinArea is compared against each area's whole area by DoIt below.
    t.Float<TSubAreaMakerInQTree>("MinArea", [](TSubAreaMakerInQTree* o) { return o->MinArea; },
                                  [](TSubAreaMakerInQTree* o, double v) { o->MinArea = v; });
}

void TSubAreaMakerInQTree::DoIt() {
    auto* areas = As<TEntity>(Input);
    if (!areas) return;
    // The loop runs backwards so that freeing an element does not shift the ones still to visit.
    // The !(>=) form also removes areas whose area is NaN.
    for (int32_t i = areas->ElementsCount() - 1; i >= 0; --i)
        if (auto* a = As<TAreaElement>(areas->Get(i)); a && !(a->GetWholeArea() >= MinArea)) areas->FreeElement(a);
}

// Copies each non-empty area's outline and parts into a new region, together with the line
// elements it holds. The region collection is made on the first region, so with no non-empty area
// the output stays null.
void THledacPloch::DoIt() {
    SetOutput(nullptr);
    auto* areas = As<TEntity>(Input);
    if (!areas) return;
    TRectEntity* regions = nullptr;
    for (int32_t i = 0; i < areas->ElementsCount(); ++i) {
        auto* a = As<TAreaElement>(areas->Get(i));
        if (!a || !a->NotEmpty()) continue;
        TPolyLineAreaElement* region = TPolyLineAreaElement::New();
        region->SetName(Cz("Oblast ") + IntToStr(regions ? regions->ElementsCount() + 1 : 1));
        region->SetPoints(a->Points(), a->Parts());
        for (int32_t k = 0; k < a->ElementsCount(); ++k)
            if (auto* line = As<TPolyLineElement>(a->Get(k))) region->AddElement(line);
        if (!regions) regions = TRectEntity::New();
        regions->AddAndUpdateRect(region);
    }
    SetOutput(regions);
}

// Finds, in the area tree of the topology reached through the region's first element with
// GravoProps, an area that matches the region. The area must contain the region's reference point,
// and the region must contain the area's reference point. ClearFinding tells whether one was
// found.
void TFindAreaThroughLines::DoIt() {
    ClearFinding = false;
    SetOutput(nullptr);
    auto* region = As<TAreaElement>(Input);
    if (!region || !region->NotEmpty()) return;
    TGravoTopology* topology = nullptr;
    for (int32_t i = 0; i < region->ElementsCount() && !topology; ++i)
        if (TGravoProps* p = GravoPropsOf(region->Get(i))) topology = p->GetTopology();
    TSpaceEntityQTree* areas = topology ? topology->AreaTree() : nullptr;
    if (!areas) return;
    double x = region->GetRefX(), y = region->GetRefY();
    for (TSpaceEntity* e : areas->LeafAt(x, y)) {
        auto* area = As<TAreaElement>(e);
        if (area && area->IsPointInside(x, y) && region->IsPointInside(area->GetRefX(), area->GetRefY())) {
            ClearFinding = true;
            SetOutput(area);
            return;
        }
    }
}

// For every area reached by ForAreas, sets the reference point to a point GEOS puts inside the
// polygon. The old point is kept when no polygon or finite point results, and G::TakeError runs
// after each area either way.
void TMultiAreaPointPlacer::DoIt() {
    GEOSContextHandle_t h = G::Context();
    ForAreas(Input, [&](TAreaElement* area) {
        G::Geom polygon = G::Polygon(area);
        if (!polygon) return;
        G::Geom point(GEOSPointOnSurface_r(h, polygon.get()));
        double x, y;
        if (point && GEOSGeomGetX_r(h, point.get(), &x) && GEOSGeomGetY_r(h, point.get(), &y) && std::isfinite(x) &&
            std::isfinite(y)) {
            area->SetRefX(x);
            area->SetRefY(y);
        }
        G::TakeError();
    });
}

void TProchazecPlochGauge::DoIt() {
    int32_t count = 0;
    // A first pass counts the areas so the progress range is known before the second pass
    // processes them.
    ForAreas(Input, [&](TAreaElement*) { ++count; });
    StartProgress(GetName(), 0, count);
    int32_t done = 0;
    ForAreas(Input, [&](TAreaElement* area) {
        ProcessArea(area);
        SetProgress(++done);
    });
    EndProgress();
}

void TProchazecPlochGauge::ProcessArea(TAreaElement*) {}

// ---- the whole build --------------------------------------------------------------------------

std::vector<std::string> BuildLineTopology(TPolyLineString* lines) {
    std::vector<std::string> messages;
    if (!lines) return messages;
    auto tree = RunAndTake<TQTreeTopLin>(TReadLinesIntoQTree::New(), lines);
    if (!tree) return messages;
    auto nodes = Hold(TPutNodesIntoQTree::New());
    nodes->SetInput(tree.Get());
    nodes->DoIt();
    if (nodes->Error) messages.push_back(nodes->FailureText);
    nodes.Reset();
    RunAndFree(TNodesConector::New(), tree.Get());
    RunAndFree(TDeleteDirectRelationsToLinesInQTree::New(), tree.Get());
    auto faces = Hold(TCreateAreasForQTree::New());
    auto built = RunTaking(faces.Get(), tree.Get());
    if (faces->Error) messages.push_back(faces->FailureText);
    faces.Reset();
    // Turns a 1-based line number from the links into that line's Position from its GravoProps. A
    // line without props gives 0.
    auto number = [&](int32_t link) {
        TPolyLineElement* l = tree->Line(link - 1);
        TGravoProps* p = l ? GravoPropsOf(l) : nullptr;
        return p ? p->Position : 0;
    };
    // Bounded by both counts, since links may be shorter than the line list.
    for (int32_t i = 0; i < tree->LineCount() && i < static_cast<int32_t>(tree->Links().size()); ++i) {
        TGravoProps* props = GravoPropsOf(tree->Line(i));
        if (!props) continue;
        TLineLinks l = tree->Links()[static_cast<size_t>(i)];
        // Only positive links are translated. 0 (unlinked) is written unchanged, and C and D stay
        // as face numbers.
        l.A = l.A > 0 ? number(l.A) : l.A;
        l.B = l.B > 0 ? number(l.B) : l.B;
        WriteLinkRecord(props->LinkRecord, l);
    }
    return messages;
}

void RegisterWendrikClasses() {
    // The static flag makes every call after the first do nothing, so each class is registered
    // once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterZarixClass<TQTreeTopLin>();
    RegisterZarixClass<TLinesAbscEntity>();
    RegisterZarixClass<TLinComparator>();
    RegisterZarixClass<TReadLinesIntoQTree>();
    RegisterZarixClass<TPutNodesIntoQTree>();
    RegisterZarixClass<TNodesConector>();
    RegisterZarixClass<TDeleteDirectRelationsToLinesInQTree>();
    RegisterZarixClass<TCreateAreasForQTree>();
    RegisterZarixClass<TSubAreaMakerInQTree>();
    RegisterZarixClass<THledacPloch>();
    RegisterZarixClass<TFindAreaThroughLines>();
    RegisterZarixClass<TMultiAreaPointPlacer>();
    RegisterZarixClass<TProchazecPlochGauge>();
}

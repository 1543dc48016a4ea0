/*
 * Google Test checks for the space elements. The suite registers the class sets once, then builds
 * elements from vertex text with Poly. The tests cover parsing and formatting of vertex text,
 * area, inside tests and reference points of areas, nearness at the exact tolerance boundary,
 * chaining polylines into an area, and naming of layer class properties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/class_registry.h"
#include "kernel/kernel.h"
#include "platform/sysutils.h"
#include "space/layer_class.h"
#include "space/space.h"

namespace {

class Space : public ::testing::Test {
protected:
    // Runs once before the suite; the elements cannot be built before their classes are
    // registered.
    static void SetUpTestSuite() {
        RegisterKernelClasses();
        RegisterPelvarClasses();
        RegisterSpaceClasses();
    }
};

template <class T> T* Poly(const char* vertices) {
    T* e = T::New();
    e->SetVertices(vertices);
    // SetVertices has already updated the geometry through SetPoints; the second call gives the
    // same result.
    e->UpdateGeometry();
    return e;
}

TEST_F(Space, VertexTextRoundTripsAndRejectsDamage) {
    // Leading spaces and spaces around separators are accepted. Numbers are written back in their
    // shortest exact form, so "-1e3" comes back as "-1000".
    TPolyLineElement* line = Poly<TPolyLineElement>(" 0 0, 10 0,10 10.5 ;-1e3 2.25,3 4");
    EXPECT_EQ(line->VertexCount(), 5);
    EXPECT_EQ(line->PartCount(), 2);
    EXPECT_EQ(line->GetVertices(), "0 0,10 0,10 10.5;-1000 2.25,3 4");
    // Checks that a value with many digits reads back and writes out unchanged.
    line->SetVertices("0.1 -742123.4567891");
    EXPECT_EQ(line->GetVertices(), "0.1 -742123.4567891");
    // Each input fails at a different point. A lone number lacks its y; a separator at the end has
    // no vertex after it; ";;" leaves an empty part; 'x' is not a number; a third number lacks a
    // separator; nan is not finite; and '|' is not a separator.
    for (const char* bad : {"1", "1 2,", "1 2;;3 4", "1 x", "1 2 3", "nan 1", "1 2|3 4"}) {
        EXPECT_THROW(line->SetVertices(bad), EConvertError) << bad;
    }
    // Empty text gives no vertices, and the rectangle is cleared.
    line->SetVertices("");
    EXPECT_FALSE(line->NotEmpty());
    Free(line);
}

TEST_F(Space, AreasAnswerInsideAreaAndReferencePoint) {
    // A 10 x 10 square with a 2 x 2 hole, stored clockwise.
    TAreaElement* a = Poly<TAreaElement>("0 0,0 10,10 10,10 0,0 0;4 4,6 4,6 6,4 6,4 4");
    // The 10×10 outer ring minus the 2×2 hole.
    EXPECT_DOUBLE_EQ(a->GetWholeArea(), 96);
    EXPECT_DOUBLE_EQ(a->GetLargestExtent(), 10);
    // (5,5) lies in the hole and (11,5) lies beyond the rectangle; (9.9,9.9) is just inside a
    // corner.
    struct { double x, y; bool inside; } probes[] = {{1, 1, true}, {5, 5, false}, {11, 5, false}, {9.9, 9.9, true}};
    for (auto& p : probes) EXPECT_EQ(a->IsPointInside(p.x, p.y), p.inside) << p.x << "," << p.y;
    EXPECT_TRUE(a->IsPointInside(a->GetRefX(), a->GetRefY()));
    // The outer ring oriented counter-clockwise: (0,0) then (10,0).
    EXPECT_EQ(a->OrientedVertex(1, true), (T2DPoint{10, 0}));
    // Without orientation, the stored clockwise order is kept.
    EXPECT_EQ(a->OrientedVertex(1, false), (T2DPoint{0, 10}));
    Free(a);
    // A U shape: the middle of the rectangle is outside, the reference point is not.
    TAreaElement* u = Poly<TAreaElement>("0 0,10 0,10 10,7 10,7 2,3 2,3 10,0 10,0 0");
    // The middle of the rectangle lies in the gap between the arms. The reference point comes from
    // the widest stretch at y=5, which is (1.5,5).
    EXPECT_FALSE(u->IsPointInside(5, 6));
    EXPECT_TRUE(u->IsPointInside(u->GetRefX(), u->GetRefY()));
    Free(u);
}

// The reference point lies strictly inside, wherever each ring's outline starts and
// whichever way it runs.
TEST_F(Space, AreaReferencePointIsInsideWhereverTheOutlineStarts) {
    using Rings = std::vector<std::vector<T2DPoint>>;
    // Each case gives its rings and the exact reference point expected.
    struct Case {
        const char* shape;
        Rings rings;
        double x, y;
    } cases[] = {
        {"two parts off the middle", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 20}, {4, 20}, {4, 24}, {0, 24}}}, 5, 5},
        {"three parts, a vertex at the largest one's middle height",
         {{{10, 20}, {14, 20}, {14, 24}, {10, 24}}, {{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{20, 3}, {22, 3}, {22, 6}, {20, 6}}},
         3, 4.5},
        {"ring around the middle", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, 1.5, 5},
        {"U", {{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 2}, {3, 2}, {3, 10}, {0, 10}}}, 1.5, 5},
        {"comb, the middle line along its back",
         {{{0, 0}, {1, 0}, {1, 5}, {3, 5}, {3, 0}, {4, 0}, {4, 5}, {6, 5}, {6, 0}, {7, 0}, {7, 5}, {9, 5}, {9, 0},
           {10, 0}, {10, 10}, {0, 10}}},
         5, 7.5},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            // Every start vertex of the first ring is tried. Smaller rings are rotated by the same
            // amount, modulo their size.
            for (size_t start = 0; start < c.rings.front().size(); ++start) {
                std::string text;
                for (std::vector<T2DPoint> ring : c.rings) {
                    if (reversed) std::reverse(ring.begin(), ring.end());
                    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(start % ring.size()), ring.end());
                    // The first vertex is repeated at the end, so that the closing edge exists for
                    // outline distances.
                    ring.push_back(ring.front());
                    if (!text.empty()) text += ';';
                    for (const T2DPoint& v : ring) text += FloatToStr(v.X) + " " + FloatToStr(v.Y) + ",";
                    text.pop_back();
                }
                TAreaElement* a = Poly<TAreaElement>(text.c_str());
                // Exact equality holds because the expected coordinates are halves of integers.
                EXPECT_EQ(a->GetRefX(), c.x) << c.shape << ": " << text;
                EXPECT_EQ(a->GetRefY(), c.y) << c.shape << ": " << text;
                Free(a);
            }
        }
    }
}

TEST_F(Space, NearnessCountsTheToleranceBoundary) {
    TPointElement* p = TPointElement::New(3, 4);
    TPolyLineElement* l = Poly<TPolyLineElement>("0 0,10 0");
    TAreaElement* a = Poly<TAreaElement>("0 0,4 0,4 4,0 4,0 0");
    // Each pair puts the query point exactly at the tolerance and just inside it. (12,0) with
    // tolerance 2 is measured to the line's end vertex. The area cases check that an inside point
    // is near with tolerance 0 and that an outside point is measured to the outline.
    struct { TSpaceEntity* e; double x, y, tol; bool near; } cases[] = {
        {p, 0, 0, 5, true}, {p, 0, 0, 4.99, false}, {l, 5, 2, 2, true}, {l, 5, 2, 1.99, false},
        {l, 12, 0, 2, true}, {a, 2, 2, 0, true}, {a, 5, 2, 1, true}, {a, 5, 2, 0.5, false}};
    for (auto& c : cases) EXPECT_EQ(c.e->IsNearXY(c.x, c.y, c.tol), c.near) << c.e->ClassName() << " " << c.x << " " << c.tol;
    // The reference point is at half the length, on a segment that points along the x axis.
    EXPECT_DOUBLE_EQ(l->GetRefX(), 5);
    EXPECT_DOUBLE_EQ(l->GetOrientation(), 0);
    Free(p);
    Free(l);
    Free(a);
}

TEST_F(Space, PolyLineAreaChainsItsLinesIntoAnArea) {
    TPolyLineAreaElement* pla = TPolyLineAreaElement::New();
    // The four sides are given in mixed directions, so chaining has to reverse three of them.
    for (const char* v : {"0 0,10 0", "0 10,10 10", "10 10,10 0", "0 0,0 10"}) pla->AddElement(Poly<TPolyLineElement>(v));
    TAreaElement* area = CreateAreaElement(pla);
    EXPECT_EQ(area->ClassType(), TAreaElement::StaticClass());
    EXPECT_DOUBLE_EQ(area->GetWholeArea(), 100);
    // Four corners plus the repeated start vertex.
    EXPECT_EQ(area->VertexCount(), 5);
    Free(area);
    Free(pla);
}

TEST_F(Space, LayerClassesPublishFieldsAndAreReused) {
    // "Code" clashes with a published property, and "nazev" differs from "NAZEV" only in case.
    std::vector<TLayerField> fields = {{"NAZEV", tkLString}, {"Code", tkInteger}, {"PLOCHA", tkFloat}, {"nazev", tkInteger}};
    TElementClass cls = LayerClass("SPACE_TEST_AREAS", TAreaElement::StaticClass(), fields);
    EXPECT_EQ(LayerClass("SPACE_TEST_AREAS", TAreaElement::StaticClass(), fields), cls);
    // Each clashing name gets a trailing underscore.
    EXPECT_EQ(LayerPropertyNames(TAreaElement::StaticClass(), fields),
              (std::vector<std::string>{"NAZEV", "Code_", "PLOCHA", "nazev_"}));
    // The same name with a different base class yields a new class with the suffix "_2".
    TElementClass other = LayerClass("SPACE_TEST_AREAS", TPointElement::StaticClass(), fields);
    EXPECT_EQ(other->Name, "SPACE_TEST_AREAS_2");

    auto* e = static_cast<TAreaElement*>(cls->CreateInstance());
    EXPECT_TRUE(e->Is<TAreaElement>());
    // The lookup ignores case, so "nazev" sets the NAZEV field, as the read below shows.
    e->SetPropertyStringByName("nazev", Cz("Žďár"));
    e->SetPropertyStringByName("Code_", "12");
    e->SetPropertyStringByName("PLOCHA", "2.5");
    e->SetCode(7);
    EXPECT_EQ(e->GetPropertyStringByName("NAZEV"), Cz("Žďár"));
    // The renamed field and the published Code property stay separate.
    EXPECT_EQ(e->GetPropertyLongIntByName("code_"), 12);
    EXPECT_EQ(e->GetPropertyLongIntByName("Code"), 7);
    // The copy must keep the layer class and its field values.
    TElement* copy = CreateElementCopy(e);
    EXPECT_EQ(copy->ClassType(), cls);
    EXPECT_EQ(copy->GetPropertyStringByName("NAZEV"), Cz("Žďár"));
    Free(copy);
    Free(e);
}

}  // namespace

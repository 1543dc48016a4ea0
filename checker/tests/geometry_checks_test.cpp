/*
 * Tests of the geometry checks and spatial operations. Each check is run on elements that the
 * fixture's Line, Point and Area helpers build, and Run returns the check's error code, 0 when the
 * element passes. A check keeps state between runs: its error message, the X and Y of the failing
 * place, and for the distance and overlay checks a quad tree of the elements seen so far. That
 * tree makes the order of runs matter within one check object. The spatial tools are driven
 * through SetInput, DoIt and Output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../kernel/tests/test_support.h"
#include "../../platform/tests/test_support.h"
#include "composition/modelfile.h"
#include "checker/check_tools.h"
#include "checker/geometry_checks.h"
#include "checker/spatial_operations.h"
#include "geometry_fixture.h"
#include "gravo/topology.h"

namespace {

TEST_F(GeometryChecks, SegmentLengthsAgainstTheBounds) {
    struct Case {
        double min, max;
        bool outside;
        std::vector<T2DPoint> pts;
        int32_t error;
    };
    const double nan = NAN;
    // Both bounds are inclusive: a segment of exactly 1 passes, 0.5 fails low (5011) and 10.5 in
    // the second case fails high (5012). With OutSide set, a length inside 0..5 fails (5013) and 6
    // passes. A NaN coordinate passes, an infinite segment is too long, and a zero-length segment
    // is too short.
    const Case cases[] = {
        {1, 10, false, {{0, 0}, {10, 0}}, 0},
        {1, 10, false, {{0, 0}, {3, 0}, {13.5, 0}}, 5012},
        {1, 10, false, {{0, 0}, {0.5, 0}}, 5011},
        {1, 10, false, {{0, 0}, {1, 0}}, 0},
        {0, 5, true, {{0, 0}, {5, 0}}, 5013},
        {0, 5, true, {{0, 0}, {6, 0}}, 0},
        {1, 10, false, {{0, 0}}, 0},
        {1, 10, false, {}, 0},
        {1, 10, false, {{nan, 0}, {3, 0}}, 0},
        {1, 10, false, {{0, 0}, {INFINITY, 0}}, 5012},
        {1, 10, false, {{2, 2}, {2, 2}}, 5011},
    };
    Owned<TCheckPolyDistance> check(TCheckPolyDistance::New());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " " << c.pts.size());
        check->MinValue = c.min;
        check->MaxValue = c.max;
        check->OutSide = c.outside;
        EXPECT_EQ(Run(check, Line(c.pts)), c.error);
    }
    // This run uses the bounds left over from the last case (1..10, not outside); the settings
    // below only repeat them.
    Run(check, Line({{0, 0}, {2, 0.5}, {12.5, 0.5}}));
    check->MinValue = 1;
    check->MaxValue = 10;
    check->OutSide = false;
    EXPECT_EQ(Run(check, Line({{0, 0}, {2, 0.5}, {12.5, 0.5}})), 5012);
    // The segment from (2,0.5) to (12.5,0.5) is 10.5 long, and the message gives that value and
    // the segment's start, written with decimal commas.
    EXPECT_EQ(check->GetErrorMsg(), "Hodnota: 10,5 sour:[2,0,5]");
    EXPECT_EQ(Run(check, Line({{0, 0}, {2, 0}})), 0);
    // A passing run clears the message of the earlier failure.
    EXPECT_EQ(check->GetErrorMsg(), "");
}

TEST_F(GeometryChecks, AnglesFindTheFirstSharpVertex) {
    Owned<TCheckPolyAngle> check(TCheckPolyAngle::New());
    check->MinValue = 10;
    check->MaxValue = 180;
    // Two points make no vertex, so there is no angle to test.
    EXPECT_EQ(Run(check, Line({{0, 0}, {10, 0}})), 0);
    EXPECT_EQ(Run(check, Line({{0, 0}, {10, 0}, {10, 10}, {20, 10}})), 0);
    // A spike at (10,0): out to it and straight back.
    EXPECT_EQ(Run(check, Line({{0, 0}, {5, 0}, {10, 0}, {0, 0.1}, {0, 10}})), 5001);
    EXPECT_EQ(check->X, 10);
    EXPECT_EQ(check->Y, 0);
    EXPECT_EQ(check->GetErrorMsg().rfind("Hodnota:0,", 0), 0u) << check->GetErrorMsg();
    EXPECT_EQ(Run(check, Line({{NAN, 0}, {5, 0}, {10, 0}})), 0);
    check->MaxValue = 170;  // a straight run is above
    // A straight vertex measures 180, which is above the new maximum of 170, so the code is 5002
    // rather than 5001.
    EXPECT_EQ(Run(check, Line({{0, 0}, {5, 0}, {10, 0}})), 5002);
}

TEST_F(GeometryChecks, OverlayComparesEachLineWithTheEarlierOnes) {
    Owned<TCheckPolyLineOverlay> check(TCheckPolyLineOverlay::New());
    check->Tolerance = 0.1;
    struct Step {
        std::vector<T2DPoint> pts;
        int32_t error;
    };
    const Step steps[] = {
        {{{0, 0}, {10, 0}}, 0},                    // the first line is never compared
        {{{10, 0}, {20, 5}}, 0},                   // continues at the end
        {{{0, 0.05}, {10, 0.05}}, 5022},           // the first line again, within tolerance
        {{{-5, 0}, {15, 0}, {15, 3}}, 5021},       // runs on the first line in its middle
        {{{3, 3}, {3, 3}}, 5023},                  // no length: nothing to compare
        {{{NAN, 1}, {4, 4}}, 5023},                // nor with a coordinate that is no number
        {{{5, -5}, {5, 5}}, 0},                    // crosses
    };
    // Each line is compared with the lines held from earlier steps and is then held itself, so the
    // order of the steps decides the results.
    for (const Step& s : steps) {
        TPolyLineElement* line = Line(s.pts);
        EXPECT_EQ(Run(check, line), s.error) << line->GetVertices();
    }
    // The last step passes, so no message remains.
    EXPECT_EQ(check->GetErrorMsg(), "");
    EXPECT_EQ(check->GetQTree()->Count(), 6);  // the line with no number is not held
    Run(check, Line({{0, 0}, {10, 0}}));
    // The first line again fails, and its message holds a single coordinate, [5,0].
    EXPECT_EQ(check->GetErrorMsg(), " sour:[5,0]");
}

TEST_F(GeometryChecks, PointNearAnEarlierPoint) {
    struct Case {
        double tolerance;
        T2DPoint a, b;
        int32_t second;
    };
    const Case cases[] = {
        {1, {0, 0}, {0, 0}, 6021},
        {0.001, {0, 0}, {0, 0}, 6021},
        {0, {0, 0}, {0, 0}, 0},  // strict: with no tolerance nothing is near
        {1, {0, 0}, {1, 0}, 0},
        {1, {0, 0}, {0.6, 0.6}, 6021},
        {NAN, {0, 0}, {0, 0}, 0},
        {1, {NAN, 0}, {NAN, 0}, 0},
    };
    for (const Case& c : cases) {
        // A new check is made for each case so that no point from an earlier case is in its tree.
        Owned<TCheckPointPointDistance> check(TCheckPointPointDistance::New());
        check->Tolerance = c.tolerance;
        EXPECT_EQ(Run(check, Point(c.a.X, c.a.Y)), 0);
        EXPECT_EQ(Run(check, Point(c.b.X, c.b.Y)), c.second) << c.tolerance << " " << c.b.X;
        if (c.second) {
            // The message gives the second point's coordinates, formatted by FloatToStr.
            EXPECT_EQ(check->GetErrorMsg(), " sour:[" + FloatToStr(c.b.X) + "," + FloatToStr(c.b.Y) + "]");
        }
    }
}

TEST_F(GeometryChecks, PointOnOrOffTheLines) {
    Line({{0, 0}, {100, 0}});
    TPointElement* on = Point(50, 0.5);
    TPointElement* off = Point(50, 5);
    // The line runs along Y 0, so "on" is 0.5 away and "off" is 5 away. With InTolerance set,
    // points farther than the tolerance fail; without it, points within the tolerance fail.
    for (bool inTolerance : {true, false}) {
        Owned<TCheckPointLineDistance> check(TCheckPointLineDistance::New());
        check->Tolerance = 1;
        check->InTolerance = inTolerance;
        EXPECT_EQ(Run(check, on), inTolerance ? 0 : 6021);
        EXPECT_EQ(Run(check, off), inTolerance ? 6021 : 0);
        // The tree is built from the model's single line, and each new check object builds its
        // own.
        EXPECT_EQ(check->GetQTree()->Count(), 1);
    }
    // A point outside a model has no lines to be tested against.
    Owned<TCheckPointLineDistance> check(TCheckPointLineDistance::New());
    check->InTolerance = true;
    Owned<TPointElement> lone(TPointElement::New(0, 50));
    EXPECT_EQ(Run(check, lone), 0);
    // No tree is built for a point that has no model.
    EXPECT_EQ(check->GetQTree(), nullptr);
    // The filter leaves out the points whose property is not listed.
    check->SetPropertyStringByName("PropertyName", "SymbolCode");
    check->SetPropertyStringByName("ValuesString", "7");
    off->SetSymbolCode(3);
    EXPECT_EQ(Run(check, off), 0);
    off->SetSymbolCode(7);
    EXPECT_EQ(Run(check, off), 6021);
    // A property the point does not have: the failure is told and the point passes.
    check->SetPropertyStringByName("PropertyName", "NoSuchProperty");
    EXPECT_NO_THROW(EXPECT_EQ(Run(check, off), 0));
}

// The check behaves the same whether its filter was set in code or read from a model file.
TEST_F(GeometryChecks, PointLineFilterAfterALoad) {
    Line({{0, 0}, {100, 0}});
    TPointElement* off = Point(50, 5);
    TempDir scratch("pointline");
    const std::string file = scratch.Path() + "/check.zrx";
    {
        Owned<TCheckPointLineDistance> made(TCheckPointLineDistance::New());
        made->Tolerance = 1;
        made->InTolerance = true;
        made->SetPropertyStringByName("PropertyName", "SymbolCode");
        made->SetPropertyStringByName("ValuesString", "7");
        // The scope ends after the save so that the saved check is released before the file is
        // loaded.
        Owned<TSave> save(TSave::New(file));
        save->SetInput(made);
        save->DoIt();
    }
    Owned<TLoad> load(TLoad::New(file));
    load->DoIt();
    Owned<TCheckPointLineDistance> loaded(As<TCheckPointLineDistance>(load->Output));
    ASSERT_NE(loaded.p, nullptr);
    // The child count is recorded so that the runs below can be shown to add no children.
    const int32_t children = loaded->ElementsCount();
    off->SetSymbolCode(3);
    EXPECT_EQ(Run(loaded, off), 0);
    EXPECT_EQ(loaded->GetQTree(), nullptr);  // a point the filter leaves out builds nothing
    off->SetSymbolCode(7);
    EXPECT_EQ(Run(loaded, off), 6021);
    EXPECT_EQ(loaded->GetPropertyStringByName("ValuesString"), "7");
    EXPECT_EQ(loaded->ElementsCount(), children);
    // Without a filter no filter child is made by the test.
    Owned<TCheckPointLineDistance> plain(TCheckPointLineDistance::New());
    plain->Tolerance = 1;
    plain->InTolerance = true;
    EXPECT_EQ(Run(plain, off), 6021);
    EXPECT_EQ(plain->ElementsCount(), 0);
}

TEST_F(GeometryChecks, AreaReferencePointInside) {
    Owned<TCheckAreaPointInside> check(TCheckAreaPointInside::New());
    TAreaElement* square = Area({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_EQ(Run(check, square), 0);
    // Moving the reference point to X 20 puts it outside the square. The message reports that
    // point, with Y 5.
    square->SetRefX(20);
    EXPECT_EQ(Run(check, square), 6001);
    EXPECT_EQ(check->GetErrorMsg(), " X: 20 Y: 5");
    EXPECT_EQ(Run(check, Area({})), 6001);  // no area holds a point
    // A bow tie's point lies in one of its wings, so it is inside.
    EXPECT_EQ(Run(check, Area({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}})), 0);
    // A point element is not an area and passes.
    EXPECT_EQ(Run(check, Point(1, 1)), 0);
}

TEST_F(GeometryChecks, AreaInItsFather) {
    Owned<TAreaString> fathers(TAreaString::New());
    auto* father = TAreaElement::New();
    father->SetPoints({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    fathers->AddElement(father);
    // The point at index 1 of the father layer lets a father index name an element that is not an
    // area.
    fathers->AddElement(TPointElement::New(1, 1));
    auto topology = std::make_shared<TGravoTopology>();
    topology->SetLayer('P', fathers);
    TAreaElement* child = Area({{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}});
    TAreaElement* away = Area({{210, 10}, {220, 10}, {220, 20}, {210, 20}, {210, 10}});
    AttachTopologyProps(areas, topology);
    // FatherIndex lives in the property object that AttachTopologyProps gave each area.
    auto father_of = [](TAreaElement* a, int32_t index) { As<TGravoAreaProps>(a->GetPropertyObject())->FatherIndex = index; };
    Owned<TCheckGravoAreaInFather> check(TCheckGravoAreaInFather::New());
    struct Case {
        TAreaElement* area;
        int32_t father, error;
    };
    // Index -1 passes without a father to test. An area outside its father gives 6012, while a
    // father that is not an area (1) or an index past the layer (5) gives 6011.
    for (Case c : {Case{child, 0, 0}, Case{child, -1, 0}, Case{away, 0, 6012}, Case{child, 1, 6011}, Case{child, 5, 6011}}) {
        father_of(c.area, c.father);
        EXPECT_EQ(Run(check, c.area), c.error) << c.father;
    }
    EXPECT_EQ(Run(check, Line({{0, 0}, {1, 1}})), 0);  // no area properties
}

TEST_F(GeometryChecks, LineLinks) {
    Owned<TCheckLineConnection> check(TCheckLineConnection::New());
    TPolyLineElement* line = Line({{0, 0}, {4, 2}});
    EXPECT_EQ(Run(check, line), 0);  // no property object
    AttachTopologyProps(lines, std::make_shared<TGravoTopology>());
    TGravoProps* props = GravoPropsOf(line);
    ASSERT_EQ(props->Number, 1);
    struct Case {
        TLineLinks links;
        int32_t error;
    };
    // Compared with the passing first case, setting the first number to 0 with its flag false
    // gives 10001, and setting the second number to 0 as well gives 10002. A fifth field of 0
    // gives 10003, with the sixth field also 0 it gives 10004. The other codes come from fields
    // that equal the line's own Number, 1, depending on the flags.
    const Case cases[] = {
        {{2, true, 3, false, 1, 2}, 0},
        {{0, false, 3, false, 1, 2}, 10001},
        {{0, false, 0, false, 1, 2}, 10002},
        {{2, true, 3, false, 0, 2}, 10003},
        {{2, true, 3, false, 0, 0}, 10004},
        {{1, true, 3, false, 1, 1}, 10005},
        {{1, false, 3, false, 1, 1}, 0},
        {{1, true, 1, false, 1, 1}, 10006},
        {{2, true, 1, true, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        // The same props object is rewritten for each case, so only the record changes between
        // runs.
        WriteLinkRecord(props->LinkRecord, c.links);
        EXPECT_EQ(Run(check, line), c.error) << c.links.A << " " << c.links.B << " " << c.links.C << " " << c.links.D;
    }
    // The last case passes, so the message is empty.
    EXPECT_EQ(check->GetErrorMsg(), "");
    EXPECT_EQ(props->LinkRecord[5], 1);  // B, little-endian after A and its flag
}

TEST_F(GeometryChecks, ResetKeepsTheTree) {
    Owned<TCheckPointPointDistance> check(TCheckPointPointDistance::New());
    check->Tolerance = 1;
    Run(check, Point(0, 0));
    EXPECT_EQ(Run(check, Point(0, 0)), 6021);
    // Reset clears the state and coordinates but not the tree, which still holds both points.
    check->Reset();
    EXPECT_EQ(check->State, 0);
    EXPECT_EQ(check->X, 0);
    EXPECT_EQ(check->GetQTree()->Count(), 2);
}

TEST_F(GeometryChecks, SpatialOperations) {
    TAreaElement* left = Area({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    TAreaElement* right = Area({{10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}});
    // The right square is skipped; only TAreasToQTree below leaves it out.
    right->SetSkip(true);
    left->AddElement(TPolyLineElement::New());
    Point(5, 5);
    Point(15, 5);
    Point(50, 5);

    auto run = [](TTool* tool, TElement* input) {
        tool->SetInput(input);
        tool->DoIt();
        return tool->Output;
    };
    Owned<TSpaceStringToQTree> toTree(TSpaceStringToQTree::New());
    Owned<TSpaceEntityQTree> tree(As<TSpaceEntityQTree>(run(toTree, areas)));
    // The tree from the area string holds both squares, including the skipped one.
    ASSERT_EQ(tree->Count(), 2);
    Owned<TFindFirstSpaceEntityForXY> find(TFindFirstSpaceEntityForXY::New());
    struct Case {
        double x, y;
        TElement* found;
    };
    // The point (10,5) lies on the edge shared by both squares, and the left one is returned.
    // Points that lie in no area, or that have a NaN coordinate, find nothing.
    for (Case c : {Case{5, 5, left}, Case{10, 5, left}, Case{15, 5, right}, Case{25, 5, nullptr}, Case{NAN, 5, nullptr}}) {
        find->X = c.x;
        find->Y = c.y;
        EXPECT_EQ(run(find, tree), c.found) << c.x;
    }
    // Given a plain area instead of a tree, the search returns null.
    EXPECT_EQ(run(find, left), nullptr);  // not a tree

    Owned<TSpOperInside> inside(TSpOperInside::New());
    inside->SetOperand(areas);
    Owned<TSpaceEntityString> found(As<TSpaceEntityString>(run(inside, points)));
    ASSERT_NE(found.p, nullptr);
    EXPECT_EQ(found->ElementsCount(), 2);
    // The points at X 5 and X 15 are inside, the one at X 50 is not. A maximum X of 15 shows that
    // the skipped square still counts here.
    EXPECT_EQ(found->GetMaxX(), 15);

    Owned<TAreasToQTree> areaTree(TAreasToQTree::New());
    Owned<TSpaceEntityQTree> unskipped(As<TSpaceEntityQTree>(run(areaTree, model)));
    // Built from the whole model, this tree leaves out the skipped square.
    EXPECT_EQ(unskipped->Count(), 1);

    Owned<TAreaToAreaAndLines> parts(TAreaToAreaAndLines::New());
    Owned<TRectEntity> whole(As<TRectEntity>(run(parts, left)));
    // The left square, which was given one empty polyline child, yields two elements bounded at X
    // 10.
    EXPECT_EQ(whole->ElementsCount(), 2);
    EXPECT_EQ(whole->GetMaxX(), 10);
}

}  // namespace

/*
 * Tests that pick-up tools find the first element of their kind at a model point, and that
 * selector tools driven by mouse releases on a map window set their output, post the selection
 * message, run their follow-up tool and open attribute and property windows. The fixture builds a
 * small model of one point, a line carrying a point and two overlapping areas of a test layer
 * class. It also wraps the application message hook to record the data of each live selection
 * message. Window tests add a form tool manager to the main tool, run it and process messages
 * before clicking. The last two tests check how the attribute form is sized for its record and
 * that the text-block line editor writes back only when its dialog ends with OK.
 */
#include "workbench/selection_tools.h"

#include "composition/modelfile.h"
#include "composition/page_interprets.h"
#include "composition/pages.h"
#include "composition/views.h"
#include "composition/text_blocks.h"
#include "gravo/gravo.h"
#include "kernel/class_registry.h"
#include "kernel/property_access.h"
#include "platform/forms.h"
#include "space/layer_class.h"
#include "space/space.h"
#include "workbench/choice_interpret.h"
#include "workbench/form_tool_manager.h"
#include "workbench/property_editor.h"
#include "workbench_test_util.h"

namespace {

// A follow-up tool that remembers what it was run on.
class TSelectionProbe : public TTool {
    ZARIX_CLASS(TSelectionProbe, TTool)

public:
    // Counts DoIt calls; the selector tests reset or read it to prove the follow-up ran exactly
    // once per accepted left click.
    int Runs = 0;
    // Holds the "FTM" name parameter seen at the last run; the window test expects it to be the
    // form tool manager hosting the selector.
    TElement* Manager = nullptr;
    void DoIt() override {
        ++Runs;
        Manager = GetNameParameter("FTM");
    }
};

// Lists the four corners in order, so Square(layer, 50, 50, 150, 100) covers x 50..150 and y
// 50..100: it overlaps the first area at (75, 75) but not at (25, 25). The instance comes from the
// given class, so it carries that layer's fields.
TAreaElement* Square(TElementClass cls, double x0, double y0, double x1, double y1) {
    auto* a = As<TAreaElement>(cls->CreateInstance());
    a->SetPoints({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return a;
}

class SelectionTest : public wbtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The function-local static is initialised only on the first SetUp, so every test of the
        // suite shares one "SelParcely" class object.
        static TElementClass cls = LayerClass("SelParcely", TAreaElement::StaticClass(), {{"KOD", tkInteger}});
        layer = cls;
        // Messages 164 as they are delivered.
        saved = Application().OnMessage;
        // Only WM_USER messages with a non-null lParam are read as a message object, and IsLive is
        // checked before it is dereferenced. The previous handler still runs afterwards, so
        // message handling outside the test keeps working.
        Application().OnMessage = [this](TMsg& m, bool& handled) {
            if (m.message == WM_USER && m.lParam) {
                auto* zm = reinterpret_cast<TZarixMessage*>(m.lParam);
                if (IsLive(zm) && zm->Message == tm_ElementSelected) selected.push_back(zm->Data);
            }
            if (saved) saved(m, handled);
        };
    }
    void TearDown() override {
        // Attribute forms opened by a test are closed before the hook is restored and the base
        // fixture is torn down.
        FreeAttributeForms();
        Application().OnMessage = saved;
        WorldTest::TearDown();
    }
    // Points, a line holding a point, and two overlapping areas (the first one listed first).
    TRectEntity* Model() {
        auto* root = TRectEntity::New();
        auto* points = TPointString::New();
        points->AddAndUpdateRect(TPointElement::New(10, 10));
        auto* lines = TPolyLineString::New();
        auto* line = TPolyLineElement::New();
        line->SetPoints({{0, 120}, {200, 120}});
        // This point is a child of the line, not of the point string, so point pickers must skip
        // it.
        line->AddElement(TPointElement::New(50, 120));
        lines->AddAndUpdateRect(line);
        auto* areas = TAreaString::New();
        a1 = Square(layer, 0, 0, 100, 100);
        a2 = Square(layer, 50, 50, 150, 100);
        // a1 goes in before a2, which is the order the "first wins" cases rely on; both are kept
        // in fields so tests can compare hits by identity.
        areas->AddAndUpdateRect(a1);
        areas->AddAndUpdateRect(a2);
        root->AddAndUpdateRect(points);
        root->AddAndUpdateRect(lines);
        root->AddAndUpdateRect(areas);
        return root;
    }
    // A map window showing the element, "Vybírání ploch" chosen in its tools menu.
    TFormToolManager* ShowWithAreaSelector(TElement* shown) {
        auto* manager = TFormToolManager::New();
        mainTool->AddTool(manager);
        manager->SetInput(shown);
        manager->DoIt();
        Application().ProcessMessages();
        // If the menu item is missing, nothing is clicked and no selector becomes active; the
        // tests' ASSERT on GetActiveTool then stops them.
        if (TControl* item = manager->GetForm()->Find("TAreaSelector")) item->Click();
        Application().ProcessMessages();
        return manager;
    }
    TElementClass layer = nullptr;
    TAreaElement* a1 = nullptr;
    TAreaElement* a2 = nullptr;
    std::vector<TElement*> selected;
    TApplication::MessageHook saved;
};

TEST_F(SelectionTest, PickUpersFindTheFirstElementOfTheirKindAtThePoint) {
    TRectEntity* root = Model();
    struct Case {
        const char* picker;
        double x, y, tolerance;
        const char* expected;  // class name of the hit, "" for none
        int area;              // 1 or 2 when an area is expected
    } cases[] = {
        {"TPickUpPoint", 10.5, 10, 1, "TPointElement", 0},
        {"TPickUpPoint", 50, 120.5, 1, "", 0},  // inside a line: not a candidate
        {"TPickUpPolyLine", 30, 121, 2, "TPolyLineElement", 0},
        {"TPickUpPolyLine", 10, 10, 2, "", 0},
        {"TPickUpArea", 30, 121, 0, "", 0},
        {"TPickUpArea", 75, 75, 0, "SelParcely", 1},  // both hold it: the first wins
        {"TPickUpArea", 120, 75, 0, "SelParcely", 2},
        {"TPickUpArea", 100.001, 25, 0, "", 0},  // just outside the first area
    };
    // Each picker is created by class name, placed, run on the whole model and freed. Worked
    // cases: (10.5, 10) lies within tolerance 1 of the point at (10, 10). (120, 75) is only in a2,
    // because a1 ends at x 100. (100.001, 25) misses both: it is past a1's edge and below a2,
    // which starts at y 50.
    for (const Case& c : cases) {
        auto* pick = As<TPickUper>(CreateElementByName(c.picker));
        ASSERT_NE(pick, nullptr) << c.picker;
        pick->SetX(c.x);
        pick->SetY(c.y);
        pick->Tolerance = c.tolerance;
        pick->SetInput(root);
        pick->DoIt();
        std::string got = pick->Output ? pick->Output->ClassName() : "";
        EXPECT_EQ(got, c.expected) << c.picker << " " << c.x << " " << c.y;
        // GetFound must agree with Output for misses as well as hits.
        EXPECT_EQ(pick->GetFound(), pick->Output != nullptr);
        if (c.area) {
            EXPECT_EQ(pick->Output, c.area == 1 ? a1 : a2);
        }
        Free(pick);
    }
    // Unlike the pickers, the area selector cannot be created by name.
    EXPECT_EQ(CreateElementByName("TAreaSelector"), nullptr);
    Free(root);
}

TEST_F(SelectionTest, AClickOnAMapWindowSelectsTheAreaAndOpensItsAttributes) {
    TRectEntity* root = Model();
    // Giving the area a table named after its layer lets the attribute form show its record; "77"
    // is the KOD value expected in the grid later.
    AttachGravoProps(a1, 0)->Table = "SelParcely";
    SetPropStringByName(a1, "KOD", "77");
    TFormToolManager* manager = ShowWithAreaSelector(root);
    TStandardImageForm& form = *manager->GetForm();
    auto* selector = As<TAreaSelector>(manager->GetActiveTool());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetName(), Cz("Vybírání ploch"));
    auto* follow = TSelectionProbe::New();
    selector->SetOnSelect(follow);
    TPageProjection* p = manager->GetProjection();
    // Model coordinates go through the window's projection to pixels, then a button release is
    // sent. Processing messages afterwards delivers any posted selection message to the hook.
    auto click = [&](TMouseButton button, double x, double y) {
        TPixelPoint px = p->GetPagePoint(x, y);
        form.MouseUp(button, 0, px.X, px.Y);
        Application().ProcessMessages();
    };

    // Other buttons, a click outside every area and one on a line select nothing.
    click(mbRight, 25, 25);
    click(mbMiddle, 25, 25);
    // (190, 10) lies outside both areas, and (100, 120) lies on the line.
    click(mbLeft, 190, 10);
    click(mbLeft, 100, 120);
    EXPECT_EQ(selector->Output, nullptr);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(follow->Runs, 0);

    // With ShowProperties set, the accepted click also opens the property editor and the attribute
    // form.
    selector->ShowProperties = true;
    click(mbLeft, 25, 25);
    EXPECT_EQ(selector->Output, a1);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], a1);
    EXPECT_EQ(follow->Runs, 1);
    EXPECT_EQ(follow->Input, a1);
    EXPECT_EQ(follow->Manager, manager);
    ASSERT_EQ(AttributeForms().size(), 1u);
    TF_dbfrecForm* record = AttributeForms()[0];
    EXPECT_TRUE(record->Visible);
    EXPECT_EQ(record->StringGrid1.Cell(0, 0), "KOD");
    EXPECT_EQ(record->StringGrid1.Cell(1, 0), "77");
    TObjectPropertyEditor* editor = nullptr;
    // Scans every tool of the main tool and keeps the last property editor found.
    for (int32_t i = 0; i < mainTool->ToolsCount(); ++i)
        if (auto* e = As<TObjectPropertyEditor>(mainTool->GetTool(i))) editor = e;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetObject(), a1);
    // The editor is placed 10 pixels right of the click in screen terms: with form.Left 200 and
    // the click at pixel 80, its Left is 290.
    EXPECT_EQ(editor->GetLeft(), form.Left + p->GetPagePoint(25, 25).X + 10);

    // The checking program posts no 164; without ShowProperties no window opens.
    SetModelFileProfile(TModelFileProfile::Tarvine);
    // The profile is switched back to Oskelt straight after the click, before any assertion can
    // stop the test.
    selector->ShowProperties = false;
    click(mbLeft, 120, 75);
    SetModelFileProfile(TModelFileProfile::Oskelt);
    EXPECT_EQ(selector->Output, a2);
    // The count is still one: no new selection message arrived, and the earlier attribute form is
    // the only one open.
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_EQ(AttributeForms().size(), 1u);
    record->Close();
    // Closing takes effect once messages are processed, which removes the form from
    // AttributeForms.
    Application().ProcessMessages();
    EXPECT_TRUE(AttributeForms().empty());
    Free(follow);
}

// A page shows the model in a view: the click is taken in the view's model coordinates,
// the hit area is marked on the window and its properties open.
TEST_F(SelectionTest, AClickOnAViewOfAPageSelectsInTheViewsModel) {
    auto* desktop = TDesktop::New();
    // The view is 0.2 by 0.1 of the page at scale 1000, so it shows 200 by 100 model units centred
    // on (75, 60): x from -25 to 175, y from 10 to 110. (120, 90) is then inside a2, while (120,
    // 110) is in view but above a2's top at y 100.
    desktop->SetRect(0, 0, 0.3, 0.2);
    auto* view = TView::New();
    view->SetRect(0.05, 0.05, 0.25, 0.15);
    view->SetScale(1000);  // 0.2 of the page shows 200 of the model
    view->SetModelCenterX(75);
    view->SetModelCenterY(60);
    view->SetModel(Model());
    desktop->AddAndUpdateRect(view);
    TFormToolManager* manager = ShowWithAreaSelector(desktop);
    TStandardImageForm& form = *manager->GetForm();
    auto* selector = As<TAreaSelector>(manager->GetActiveTool());
    ASSERT_NE(selector, nullptr);
    selector->ShowProperties = true;
    TDevice* device = manager->GetDevice();
    TPixelPoint inA2, outside;
    {
        // ProjectView switches the device to the view's model coordinates only for this block; the
        // saved state restores the window's projection when the block ends.
        TSavedDeviceState saved(device);
        ASSERT_TRUE(ProjectView(device, view));
        inA2 = device->GetProjection()->GetPagePoint(120, 90);
        outside = device->GetProjection()->GetPagePoint(120, 110);
    }
    TRasterImage before;
    // A snapshot taken before any click lets the test count the pixels that the marking of the hit
    // area changes.
    before.Assign(form.Bitmap());
    form.MouseUp(mbLeft, 0, outside.X, outside.Y);
    Application().ProcessMessages();
    EXPECT_EQ(selector->Output, nullptr);
    form.MouseUp(mbLeft, 0, inA2.X, inA2.Y);
    Application().ProcessMessages();
    EXPECT_EQ(selector->Output, a2);
    int changed = 0;
    // Compares a 21 by 21 pixel square centred on the hit; more than 20 changed pixels counts as
    // the area being marked.
    for (int y = inA2.Y - 10; y <= inA2.Y + 10; ++y)
        for (int x = inA2.X - 10; x <= inA2.X + 10; ++x) changed += form.Bitmap().Pixel(x, y) != before.Pixel(x, y);
    EXPECT_GT(changed, 20);
    TObjectPropertyEditor* editor = nullptr;
    for (int32_t i = 0; i < mainTool->ToolsCount(); ++i)
        if (auto* e = As<TObjectPropertyEditor>(mainTool->GetTool(i))) editor = e;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetObject(), a2);
    // The window's projection is its own again.
    EXPECT_EQ(device->GetPage()->GetClipping(), false);
}

TEST_F(SelectionTest, EverySelectorTakesOnlyTheLeftButtonAndItsOwnKind) {
    TRectEntity* root = Model();
    auto* manager = TFormToolManager::New();
    mainTool->AddTool(manager);
    manager->SetInput(root);
    manager->DoIt();
    Application().ProcessMessages();
    TPageProjection* p = manager->GetProjection();
    auto* follow = TSelectionProbe::New();
    // posts tells whether a selection message is expected; the point collector outputs itself and
    // posts none.
    struct Case {
        const char* cls;
        double x, y;           // a left click here hits
        const char* expected;  // class of the output
        bool posts;
    } cases[] = {
        {"TPointSelector", 10, 10, "TPointElement", true},
        {"TLineSelector", 150, 120, "TPolyLineElement", true},
        {"TPointCollector", 33, 44, "TPointCollector", false},
    };
    for (const Case& c : cases) {
        auto* tool = As<TObjectSelector>(CreateElementByName(c.cls));
        ASSERT_NE(tool, nullptr) << c.cls;
        // The tool becomes the manager's active tool and searches the manager's own model.
        manager->SetNextTool(tool);
        tool->SetInput(manager->Input);
        tool->SetOnSelect(follow);
        follow->Runs = 0;
        selected.clear();
        TPixelPoint px = p->GetPagePoint(c.x, c.y);
        // Right and middle releases at the hit point must leave the output unset and the follow-up
        // unrun.
        for (TMouseButton b : {mbRight, mbMiddle}) manager->GetForm()->MouseUp(b, 0, px.X, px.Y);
        Application().ProcessMessages();
        EXPECT_EQ(tool->Output, nullptr) << c.cls;
        EXPECT_EQ(follow->Runs, 0);
        manager->GetForm()->MouseUp(mbLeft, 0, px.X, px.Y);
        Application().ProcessMessages();
        ASSERT_NE(tool->Output, nullptr) << c.cls;
        EXPECT_EQ(tool->Output->ClassName(), c.expected);
        EXPECT_EQ(selected.size(), c.posts ? 1u : 0u) << c.cls;
        EXPECT_EQ(follow->Runs, 1);
        EXPECT_EQ(follow->Input, tool->Output);
        if (auto* collector = As<TPointCollector>(tool)) {
            // Both sides come from the same pixel, so exact equality holds despite pixel rounding.
            T2DPoint m = p->GetModelPoint(px.X, px.Y);
            EXPECT_EQ(collector->X, m.X);
            EXPECT_EQ(collector->Y, m.Y);
        }
        // Each tool is freed through the manager before the next case installs another.
        manager->FreeTool(tool);
    }
    Free(follow);
}

TEST_F(SelectionTest, TheAttributeFormFitsItsRecord) {
    std::vector<TLayerField> many;
    // Twenty-five integer fields F1..F25.
    for (int i = 1; i <= 25; ++i) many.push_back({"F" + std::to_string(i), tkInteger});
    TElementClass wide = LayerClass("SelMany", TAreaElement::StaticClass(), many);
    TElementClass few = LayerClass("SelFew", TAreaElement::StaticClass(), {{"A", tkInteger}, {"B", tkLString}, {"C", tkInteger}});
    struct Case {
        TElementClass cls;
        std::string value;  // of the text field B
        bool props, dbf;    // DontViewProps, DontViewDBF
        int width, height;  // 0: no form
        bool editor;
    } cases[] = {
        {wide, "", false, true, 0, 0, true},
        {wide, "", true, false, 10 * 1 + 120, 20 * TF_dbfrecForm::DefaultRowHeight + 28, false},
        {few, "abc", true, false, 10 * 3 + 120, 3 * (TF_dbfrecForm::DefaultRowHeight + 1) + 28, false},
        {few, std::string(500, 'x'), true, false, 4120, 3 * (TF_dbfrecForm::DefaultRowHeight + 1) + 28, false},
        {few, "abc", true, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        TAreaElement* area = Square(c.cls, 0, 0, 1, 1);
        AttachGravoProps(area, 0)->Table = c.cls->Name;
        if (c.cls == few) SetPropStringByName(area, "B", c.value);
        // The tool count taken beforehand shows whether running the interpret added a property
        // editor.
        int32_t tools = mainTool->ToolsCount();
        auto* view = TChoicedElementInterpret::New();
        view->DontViewProps = c.props;
        view->DontViewDBF = c.dbf;
        view->SetInput(area);
        view->DoIt();
        // The interpret is freed before the checks; the form and the editor it opened must outlive
        // it.
        Free(view);
        EXPECT_EQ(mainTool->ToolsCount(), tools + (c.editor ? 1 : 0));
        ASSERT_EQ(AttributeForms().size(), c.width ? 1u : 0u);
        if (c.width) {
            EXPECT_EQ(AttributeForms()[0]->Width, c.width);
            EXPECT_EQ(AttributeForms()[0]->Height, c.height);
        }
        // Forms are closed and messages processed before the area they show is freed.
        FreeAttributeForms();
        Application().ProcessMessages();
        Free(area);
        Application().ProcessMessages();
    }
}

TEST_F(SelectionTest, TheLineEditorChangesTheBlockOnlyOnOk) {
    auto* block = TTextBlock::New();
    block->SetName("blok");
    block->GetLines()->Add("b");
    block->GetLines()->Add("a");
    block->SetSorted(true);
    auto* tool = TD_TxtBlkTool::New();
    tool->SetInput(block);
    // The queued action runs while the modal dialog is open: it replaces the list and cancels, so
    // the block keeps its two lines and stays sorted.
    host.PushAction([] {
        ActiveModalForm()->Find("ListBox")->Items = {"x"};
        return mrCancel;
    });
    tool->DoIt();
    EXPECT_TRUE(block->GetSorted());
    EXPECT_EQ(block->GetLinesCount(), 2);
    // OK with no edit writes the list back unsorted; the first line is then "a".
    host.PushResult(mrOk);
    tool->DoIt();
    EXPECT_FALSE(block->GetSorted());
    ASSERT_EQ(block->GetLinesCount(), 2);
    EXPECT_EQ(block->GetLines()->Strings(0), "a");
    // The dialog is captioned with the block's name, and OK writes the three new lines back.
    host.PushAction([] {
        EXPECT_EQ(ActiveModalForm()->Caption, "blok");
        ActiveModalForm()->Find("ListBox")->Items = {"c", "d", "e"};
        return mrOk;
    });
    tool->DoIt();
    EXPECT_EQ(block->GetLinesCount(), 3);
    EXPECT_EQ(block->GetLines()->Strings(2), "e");
    Free(tool);
    Free(block);
}

}  // namespace

/*
 * Tests that desktop templates in a sectioned text format read into a desktop tree and write back.
 * DesktopTemplateTest reads a file through a TMSTemplateGenerator with optional offsets, and
 * writes a desktop through TDeskTopSaveToText, returning the file's text. The tests cover a
 * byte-for-byte round trip of an example sheet, the layout of written headers, reader edge cases
 * and error boxes, offsets, refused sections, texts that cannot be written, and nested template
 * files that include themselves or each other.
 */
#include "workbench/desktop_template_text.h"

#include <vector>

#include "composition/pages.h"
#include "composition/views.h"
#include "kernel/value_elements.h"
#include "templates_test_util.h"

namespace {
using tpltest::ReadFile;
using tpltest::TemplatesTest;

class DesktopTemplateTest : public TemplatesTest {
protected:
    void SetUp() override {
        TemplatesTest::SetUp();
        // With the separator fixed to '.', written numbers compare against the expected text on
        // every machine. A comma on input is tested separately.
        SetDecimalSeparator('.');
    }
    // Reads the template with the offsets; the desktop is the caller's.
    TDesktop* Read(const std::string& path, double dx = 0, double dy = 0) {
        // The generator is created through the class registry by name. A null result fails the
        // test and returns null.
        auto* g = As<TMSTemplateGenerator>(CreateElementByName("TMSTemplateGenerator"));
        EXPECT_NE(g, nullptr);
        if (!g) return nullptr;
        g->SetTemplatePath(path);
        g->DeltaX = dx;
        g->DeltaY = dy;
        g->DoIt();
        TDesktop* d = As<TDesktop>(g->Output);
        // The generator is freed once its output is taken; the desktop outlives it and belongs to
        // the caller.
        Free(g);
        return d;
    }
    // Writes to a file in the test folder and returns its whole text, so comparisons include the
    // CRLF line ends.
    std::string Write(TDesktop* d, const std::string& name) {
        TDeskTopSaveToText* w = TDeskTopSaveToText::New();
        w->MSDFileName = Path(name);
        w->SetInput(d);
        w->DoIt();
        Free(w);
        return ReadFile(Path(name));
    }
};

// The example sheet: a page, a view with two layer lines and a parameter, a title.
std::vector<std::string> ExampleLines() {
    // Each section is a bracketed class header, then KEY=value lines and END, then an empty line;
    // the final END closes the desktop. Lines such as ROADS= and the @CONDITION after it belong to
    // the view as layers and a layer parameter.
    return {"[TDesktop]", "NAME=Listovka", "MinX=0", "MinY=0", "MaxX=0.297", "MaxY=0.21", "PenWidth=0",
            "PenColor=0", "PenStyle=psSolid", "BrushColor=16777215", "BrushStyle=bsSolid", "END", "",
            "[TView]", "NAME=SMO5", "MinX=0.02", "MinY=0.02", "MaxX=0.2", "MaxY=0.19", "PenWidth=0",
            "PenColor=12632256", "PenStyle=psDot", "BrushColor=16777215", "BrushStyle=bsClear",
            "ModelCenterX=0", "ModelCenterY=0", "Scale=5000", "Angle=0", "RotateCenterX=0",
            "RotateCenterY=0", "VirtualScale=0", "ControlViewName=", "ModelDeltaX=0", "ModelDeltaY=0",
            "ReadAfter=False", "ROADS=ostravsko.gpkg|roads", "@CONDITION=KIND='main'",
            "WATER=ostravsko.gpkg|water", "END", "",
            "[TText]", "NAME=Title", "MinX=0.02", "MinY=0.195", "MaxX=0.2", "MaxY=0.205",
            Cz("Text=?:Název mapy"), "FontName=Arial", "Color=255", "TextHeight=0.006", "FontStyle=1",
            "Charset=238", "Orientation=0", "END", "", "END", ""};
}

// Every line gets CRLF, the last empty one too, so the text ends with a blank line after the final
// END.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Checks the page, its view with two layers and a parameter on the first, and the title text. No
// message may be logged, and writing must give back the same bytes.
TEST_F(DesktopTemplateTest, ExampleReadsIntoTheTreeAndWritesBackByteForByte) {
    const std::string text = Joined(ExampleLines());
    tpltest::WriteFile(Path("example.msd"), text);
    TDesktop* d = Read(Path("example.msd"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetName(), "Listovka");
    EXPECT_DOUBLE_EQ(d->GetMaxX(), 0.297);
    // BrushColor=16777215 in the file is this value.
    EXPECT_EQ(d->GetBrushColor(), 0xFFFFFFu);
    ASSERT_EQ(d->ElementsCount(), 2);
    auto* v = As<TView>(d->Get(0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetName(), "SMO5");
    EXPECT_DOUBLE_EQ(v->GetMinY(), 0.02);
    EXPECT_DOUBLE_EQ(v->GetScale(), 5000);
    std::vector<TLayerScript*> layers = v->GetModelScript()->Layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->GetName(), "ROADS");
    EXPECT_EQ(layers[0]->GetValue(), "ostravsko.gpkg|roads");
    EXPECT_EQ(layers[0]->Parameter("@CONDITION"), "KIND='main'");
    EXPECT_EQ(layers[1]->GetName(), "WATER");
    auto* t = As<TText>(d->Get(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetName(), "Title");
    EXPECT_EQ(t->GetText(), Cz("?:Název mapy"));
    EXPECT_EQ(t->GetCharset(), 238);
    EXPECT_EQ(t->GetFontStyle(), 1);
    // HostLog collects the messages the host shows; empty means the read raised none.
    EXPECT_TRUE(HostLog().empty());

    EXPECT_EQ(Write(d, "back.msd"), text);
    Free(d);
}

// A layer line without a name reads as an unnamed layer and is written back as one.
TEST_F(DesktopTemplateTest, AnUnnamedLayerRoundTrips) {
    std::vector<std::string> lines = ExampleLines();
    // Cuts the five letters of the name but keeps the '=': ROADS=ostravsko.gpkg|roads becomes
    // =ostravsko.gpkg|roads.
    for (std::string& l : lines)
        if (l.rfind("ROADS=", 0) == 0) l = l.substr(5);
    const std::string text = Joined(lines);
    tpltest::WriteFile(Path("unnamed.msd"), text);
    TDesktop* d = Read(Path("unnamed.msd"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Write(d, "unnamed-back.msd"), text);
    Free(d);
    // Reads the written file again to check that the layer still stores no name.
    d = Read(Path("unnamed-back.msd"));
    ASSERT_NE(d, nullptr);
    std::vector<TLayerScript*> layers = As<TView>(d->Get(0))->GetModelScript()->Layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_FALSE(layers[0]->StoreName());
    EXPECT_EQ(layers[0]->GetValue(), "ostravsko.gpkg|roads");
    Free(d);
}

// Each case keeps only the header, NAME, END and empty lines of the output, so property lines do
// not affect the comparison.
TEST_F(DesktopTemplateTest, WriterLayout) {
    struct Case {
        const char* what;
        std::function<TDesktop*()> make;
        std::vector<std::string> heads;  // the header, name and END lines in order
    };
    auto page = [](const char* name) {
        TDesktop* d = TDesktop::New();
        if (name) d->SetName(name);
        return d;
    };
    std::vector<Case> cases = {
        {"no children: one END", [&] { return page(nullptr); }, {"[TDesktop]", "END", ""}},
        {"a text named Title",
         [&] {
             TDesktop* d = page(nullptr);
             TText* t = TText::New();
             t->SetName("Title");
             d->AddElement(t);
             return d;
         },
         {"[TDesktop]", "END", "", "[TText]", "NAME=Title", "END", "", "END", ""}},
        {"a name equal to the class name gets no name line",
         [&] {
             TDesktop* d = page("TDesktop");
             d->AddElement(TText::New());
             return d;
         },
         {"[TDesktop]", "END", "", "[TText]", "END", "", "END", ""}},
        {"other classes are neither written nor entered",
         [&] {
             TDesktop* d = page(nullptr);
             TRectEntity* other = TRectEntity::New();
             other->AddElement(TText::New());
             d->AddElement(other);
             d->AddElement(TStringElement::New("X", "y"));
             return d;
         },
         {"[TDesktop]", "END", ""}},
        {"a desktop as first child: the outer header is closed before the first child that is none",
         [&] {
             // Unlike a first child text, a first child desktop gets no END after the outer NAME
             // line.
             TDesktop* d = page("Outer");
             TDesktop* inner = page("Inner");
             inner->AddElement(TDrawRectangle::New());
             d->AddElement(inner);
             return d;
         },
         {"[TDesktop]", "NAME=Outer", "[TDesktop]", "NAME=Inner", "END", "", "[TDrawRectangle]", "END", "", "END",
          "", "END", ""}},
        {"only the outer header is closed before a child",
         [&] {
             TDesktop* d = page("Outer");
             d->AddElement(TText::New());
             TDesktop* inner = page("Inner");
             inner->AddElement(TDrawRectangle::New());
             d->AddElement(inner);
             return d;
         },
         {"[TDesktop]", "NAME=Outer", "END", "", "[TText]", "END", "", "[TDesktop]", "NAME=Inner",
          "[TDrawRectangle]", "END", "", "END", "", "END", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDesktop* d = c.make();
        TStringList lines;
        lines.SetText(Write(d, "w.msd"));
        Free(d);
        std::vector<std::string> heads;
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string& l = lines[i];
            // Empty lines are kept too, so the blank line after each END is counted.
            if (l.empty() || l[0] == '[' || l == "END" || l.rfind("NAME=", 0) == 0) heads.push_back(l);
        }
        EXPECT_EQ(heads, c.heads);
    }
}

TEST_F(DesktopTemplateTest, WriterSkipsObjectAndMethodPropertiesAndBookkeeping) {
    TDesktop* d = TDesktop::New();
    TView* v = TView::New();
    v->SetModel(TRectEntity::New());
    d->AddElement(v);
    std::string text = Write(d, "w.msd");
    // The CRLF before some keys keeps them from matching inside longer names: Width= alone would
    // match PenWidth=, and Model= would match ReadModel=.
    for (const char* key : {"\r\nModel=", "ModelScript=", "ID=", "Count=", "OwnersCount=", "WholeSize=",
                            "ReadModel=", "\r\nWidth=", "RefX="})
        EXPECT_EQ(text.find(key), std::string::npos) << key;
    Free(d);

    // Nothing without a desktop or a file name.
    TDeskTopSaveToText* w = TDeskTopSaveToText::New();
    TText* t = TText::New();
    w->MSDFileName = Path("none.msd");
    w->SetInput(t);
    w->DoIt();
    // A text is not a desktop, so the writer makes no file for it.
    EXPECT_FALSE(std::filesystem::exists(Path("none.msd")));
    Free(t);
    Free(w);
}

TEST_F(DesktopTemplateTest, ReaderEdgeCases) {
    std::string longText(300, 'x');
    // Lines before the first desktop section are ignored, even a whole text section. The first
    // desktop becomes the root, a comma decimal is read, a 300-character text is cut to 250, and a
    // later desktop section becomes a child.
    std::string path = Lines("edge.msd", {"Text=before any section", "[TText]", "NAME=Dropped", "END", "[TDesktop]",
                                          "NAME=Page", "MaxX=0,5", "END", "", "[TText]", "NAME=Long",
                                          "Text=" + longText, "END", "[TDesktop]", "NAME=Second", "END", "END"});
    TDesktop* d = Read(path);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetName(), "Page");
    EXPECT_DOUBLE_EQ(d->GetMaxX(), 0.5);  // "," read as well
    ASSERT_EQ(d->ElementsCount(), 2);
    EXPECT_EQ(As<TText>(d->Get(0))->GetText(), longText.substr(0, 250));
    EXPECT_TRUE(d->Get(1)->Is<TDesktop>());
    EXPECT_EQ(d->Get(1)->GetName(), "Second");
    EXPECT_TRUE(HostLog().empty());
    Free(d);

    // An empty file, or one without a desktop, gives no desktop and no message. Only a missing
    // file shows one.
    EXPECT_EQ(Read(Lines("empty.msd", {})), nullptr);
    EXPECT_EQ(Read(Lines("nodesk.msd", {"[TText]", "END"})), nullptr);
    EXPECT_TRUE(HostLog().empty());
    EXPECT_EQ(Read(Path("missing.msd")), nullptr);
    EXPECT_EQ(HostLog(), std::vector<std::string>{Cz("Nelze nalézt soubor ") + Path("missing.msd")});
}

TEST_F(DesktopTemplateTest, ReaderMovesByTheOffsetAndFreesWhatItCannotPlace) {
    // Offsets 10 and -5 shift every coordinate. The page's 0..1 becomes x 10..11 and y -5..-4, the
    // view's MinX 1 becomes 11, and the rectangle's MinX 3 becomes 13.
    std::string path = Lines("off.msd", {"[TDesktop]", "MinX=0", "MinY=0", "MaxX=1", "MaxY=1", "END", "[TView]",
                                         "MinX=1", "MinY=1", "MaxX=2", "MaxY=2", "ROADS=roads.gpkg", "END",
                                         "[TStringElement]", "NAME=Loose", "END", "[TDrawRectangle]", "MinX=3",
                                         "BrushStyle=bsSolid", "END", "END"});
    TDesktop* d = Read(path, 10, -5);
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->GetMinX(), 10);
    EXPECT_DOUBLE_EQ(d->GetMaxY(), -4);
    ASSERT_EQ(d->ElementsCount(), 2);  // the string element is not placed (and not leaked)
    auto* v = As<TView>(d->Get(0));
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v->GetMinX(), 11);
    EXPECT_DOUBLE_EQ(v->GetMinY(), -4);
    ASSERT_EQ(v->GetModelScript()->Layers().size(), 1u);
    EXPECT_EQ(v->GetModelScript()->Layers()[0]->GetName(), "ROADS");
    EXPECT_DOUBLE_EQ(As<TRectEntity>(d->Get(1))->GetMinX(), 13);
    Free(d);
}

TEST_F(DesktopTemplateTest, ErrorBoxes) {
    struct Case {
        std::vector<std::string> section;
        std::string box;
    };
    // Each case appends one bad section after a valid desktop. It expects exactly one box, with
    // only an OK button, and the desktop still returned; names in the messages appear upper-cased,
    // as Colour gives COLOUR.
    std::vector<Case> cases = {
        {{"[NoSuchThing]", "END"}, Cz("Neregistrovaný element: TNOSUCHTHING")},
        {{"[TText]", "Colour=5", "END"}, Cz("TText: Neregistrovaná vlastnost COLOUR")},
        {{"[TText]", "FontStyle=bold", "END"}, Cz("TText: Chyba nastavení") + "\r" + "FONTSTYLE <- bold"},
        {{"[TView]", "PenStyle=psWavy", "END"}, Cz("TView: Chyba nastavení") + "\r" + "PENSTYLE <- psWavy"},
        // object and write-only properties are not set from text
        {{"[TView]", "Model=140000000", "END"}, Cz("TView: Chyba nastavení") + "\r" + "MODEL <- 140000000"},
        {{"[TView]", "ReadModel=True", "END"}, Cz("TView: Chyba nastavení") + "\r" + "READMODEL <- True"},
        {{"[TDesktop]", "NextElement=0", "END"}, Cz("TDesktop: Chyba nastavení") + "\r" + "NEXTELEMENT <- 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        std::vector<std::string> lines = {"[TDesktop]", "END"};
        lines.insert(lines.end(), c.section.begin(), c.section.end());
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        tpltest::WriteFile(Path("err.msd"), text);
        // Both logs are cleared for each case, so the size checks count only that case's messages.
        ClearHostLog();
        host.ClearRecords();
        TDesktop* d = Read(Path("err.msd"));
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(HostLog().size(), 1u);
        EXPECT_EQ(HostLog()[0], c.box);
        ASSERT_EQ(host.Records().size(), 1u);
        EXPECT_EQ(host.Records()[0].buttons, TMsgDlgButtons(mbOK));
        Free(d);
    }
}

TEST_F(DesktopTemplateTest, ReadingLeavesTheFileSystemAloneAndRefusesWhatIsNotDrawn) {
    tpltest::WriteFile(Path("keep.txt"), "kept");
    // A file device section is refused with one message and its file keeps its contents. The text
    // section after it is still read.
    std::string path = Lines("hostile.msd", {"[TDesktop]", "END", "[TTextFileDevice]", "FileName=" + Path("keep.txt"),
                                             "END", "[TText]", "NAME=After", "END"});
    TDesktop* d = Read(path);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ReadFile(Path("keep.txt")), "kept");
    EXPECT_EQ(HostLog(), (std::vector<std::string>{Cz("Chyba v načítání elementu TTEXTFILEDEVICE")}));
    ASSERT_EQ(d->ElementsCount(), 1);
    EXPECT_EQ(d->Get(0)->GetName(), "After");
    Free(d);
}

TEST_F(DesktopTemplateTest, TextsALineCannotGiveBackAreNotWritten) {
    // Texts longer than 250 characters, with a line break, a NUL, or a leading or trailing space,
    // would not read back the same. Writing them throws and leaves the old file unchanged; exactly
    // 250 characters round-trips.
    const std::string texts[] = {std::string(251, 'x'), "a\r\nb", std::string("a\0b", 3), " a", "a ", std::string(250, 'x')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        TDesktop* d = TDesktop::New();
        TText* t = TText::New();
        t->SetText(text);
        d->AddElement(t);
        tpltest::WriteFile(Path("kept.msd"), "old");
        TDeskTopSaveToText* w = TDeskTopSaveToText::New();
        w->MSDFileName = Path("kept.msd");
        w->SetInput(d);
        if (text.size() == 250) {
            w->DoIt();
            TDesktop* back = Read(Path("kept.msd"));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(As<TText>(back->Get(0))->GetText(), text);
            Free(back);
        } else {
            EXPECT_THROW(w->DoIt(), Exception);
            EXPECT_EQ(ReadFile(Path("kept.msd")), "old");
        }
        Free(w);
        Free(d);
    }
}

// Read-only here means the owner has no write permission.
bool FileIsReadOnly(const std::string& path) {
    auto perms = std::filesystem::status(path).permissions();
    return (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

TEST_F(DesktopTemplateTest, NestedTemplatesWithOffsetsAndSelfInclusion) {
    Lines("inner.msd", {"[TDesktop]", "NAME=Inner", "MinX=1", "MaxX=2", "END", "[TText]", "NAME=T", "MinX=1", "END",
                        "END"});
    // loop.msd includes itself, while a.msd and b.msd include each other.
    Lines("loop.msd", {"[TDesktop]", "NAME=Loop", "END", "[TDeskTopFile]", "FileName=loop.msd", "END", "[TText]",
                       "NAME=After", "END"});
    Lines("a.msd", {"[TDesktop]", "NAME=A", "END", "[TDeskTopFile]", "FileName=b.msd", "END"});
    Lines("b.msd", {"[TDesktop]", "NAME=B", "END", "[TDeskTopFile]", "FileName=a.msd", "END"});
    tpltest::WriteFile(Path("keep.msd"), "");
    // Nested file names are used as given: relative to the current folder, not the template's.
    std::filesystem::create_directory(Path("sub"));
    // A decoy with the nested file's name next to the outer template. Reading it would give a page
    // named Wrong.
    Lines("sub/inner.msd", {"[TDesktop]", "NAME=Wrong", "END"});
    std::string outer = Lines("sub/outer.msd", {"[TDesktop]", "NAME=Outer", "END", "[TDeskTopFile]", "NAME=renamed.msd",
                                                "FileName=inner.msd", "DeltaX=100", "DeltaY=200", "END",
                                                "[TDeskTopFile]", "FileName=keep.msd", "AttrReadOnly=True",
                                                "NAME=gone.msd", "FileExt=x", "END",
                                                "[TDeskTopFile]", "FileName=missing.msd", "END"});
    std::string savedCwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    // Restores the folder on every exit, including an early return from a failed ASSERT.
    struct Back {
        std::string cwd;
        ~Back() { std::filesystem::current_path(cwd); }
    } back{savedCwd};
    TDesktop* d = Read(outer, 5, 5);
    ASSERT_NE(d, nullptr);
    // the nested page with its own offsets only; missing and empty files add nothing
    ASSERT_EQ(d->ElementsCount(), 1);
    auto* inner = As<TDesktop>(d->Get(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetName(), "Inner");
    // Inner's MinX 1 plus its own DeltaX 100 gives 101, and MinY 0 plus 200 gives 200. The outer
    // offsets of 5 are not added.
    EXPECT_DOUBLE_EQ(inner->GetMinX(), 101);
    EXPECT_DOUBLE_EQ(inner->GetMinY(), 200);
    EXPECT_DOUBLE_EQ(As<TText>(inner->Get(0))->GetMinX(), 101);
    // the section's keys apply, but none that would rename, date or lock a file
    EXPECT_FALSE(FileIsReadOnly(Path("keep.msd")));
    EXPECT_TRUE(std::filesystem::exists(Path("keep.msd")));
    EXPECT_TRUE(std::filesystem::exists(Path("inner.msd")));
    EXPECT_FALSE(std::filesystem::exists(Path("renamed.msd")));
    EXPECT_FALSE(std::filesystem::exists(Path("gone.msd")));
    EXPECT_EQ(HostLog(), std::vector<std::string>{Cz("Nelze nalézt soubor missing.msd")});
    Free(d);
    ClearHostLog();

    // The self-inclusion is refused with one message, and the text after it is still read.
    d = Read(Path("loop.msd"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(HostLog().size(), 1u);
    EXPECT_EQ(HostLog()[0], Cz("Chyba v načítání elementu TDESKTOPFILE"));
    ASSERT_EQ(d->ElementsCount(), 1);  // nothing added for the refused file
    EXPECT_EQ(d->Get(0)->GetName(), "After");
    Free(d);

    ClearHostLog();
    // A includes B, which would include A again. That inner A is refused, so B stays empty and one
    // message is logged.
    d = Read(Path("a.msd"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->ElementsCount(), 1);  // B, without A again inside it
    EXPECT_EQ(d->Get(0)->GetName(), "B");
    EXPECT_EQ(As<TEntity>(d->Get(0))->ElementsCount(), 0);
    EXPECT_EQ(HostLog().size(), 1u);
    Free(d);
}

// The outer header stays open before a first child desktop: reading back, the outer
// desktop's lines run on into the inner one's.
TEST_F(DesktopTemplateTest, ADesktopAsFirstChildIsReadIntoTheOuterOne) {
    TDesktop* d = TDesktop::New();
    d->SetName("Outer");
    d->SetRect(0, 0, 1, 1);
    TDesktop* inner = TDesktop::New();
    inner->SetName("Inner");
    inner->SetRect(5, 5, 6, 6);
    d->AddElement(inner);
    Write(d, "nest.msd");
    Free(d);
    d = Read(Path("nest.msd"));
    ASSERT_NE(d, nullptr);
    // One desktop header carries Outer's keys and then Inner's, so the later values win: the name
    // is Inner, MaxX is 6, and no child is made.
    EXPECT_EQ(d->GetName(), "Inner");
    EXPECT_DOUBLE_EQ(d->GetMaxX(), 6);
    EXPECT_EQ(d->ElementsCount(), 0);
    Free(d);
}

}  // namespace

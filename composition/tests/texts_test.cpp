/*
 * Tests the text blocks and formatted texts of the composition layer. Plain and sorted blocks take
 * their lines from a named file, pair them with an appended list and copy lists handed to them.
 * File loading is limited to bounded regular files and is put off while a model is read.
 * Paragraphs and texts built through properties, with their styles, are checked through a model
 * file round trip.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "composition/texts.h"
#include "kernel/file_elements.h"
#include "kernel/property_access.h"
#include "platform/host.h"
#include "page_test_util.h"

namespace {

using pagetest::PageModelTest;

// Copies a string list into a vector for comparison; a null list gives an empty vector.
std::vector<std::string> LinesOf(const TStringList* l) {
    std::vector<std::string> out;
    if (l)
        for (int i = 0; i < l->Count(); ++i) out.push_back((*l)[i]);
    return out;
}

using TextBlockTest = PageModelTest;

TEST_F(TextBlockTest, LinesFromFilesAndAppendedLines) {
    TTextBlock* b = TTextBlock::New();
    EXPECT_DOUBLE_EQ(b->GetLineHeight(), 0.015);
    EXPECT_DOUBLE_EQ(b->GetTextHeight(), 0.01);
    EXPECT_EQ(b->GetLinesCount(), 0);
    b->SetFileName(Path("missing.txt"));
    EXPECT_EQ(b->GetLinesCount(), 0);
    // Both "\r\n" and "\n" end a line, so the mixed file still gives three lines.
    b->SetFileName(WriteLines("a.txt", "one\r\ntwo\nthree\n"));
    EXPECT_EQ(LinesOf(b->GetLines()), (std::vector<std::string>{"one", "two", "three"}));
    // Naming a file that cannot be read leaves the lines from the last good file: the count stays
    // 3.
    b->SetFileName(Path("missing.txt"));
    EXPECT_EQ(b->GetLinesCount(), 3);

    TPersistentStringList* plus = TPersistentStringList::New();
    plus->Add("1");
    plus->Add("2");
    b->SetDelimiter(" - ");
    // The plus list has 2 lines against the block's 3, so the lines are left unchanged.
    b->SetLinesPlus(plus);  // another length: nothing
    b->SetLinesPlus(nullptr);
    plus->Add("3");
    b->SetLinesPlus(plus);
    // Each line takes the delimiter and the plus line at the same index: "one" with "1" gives "one
    // - 1".
    EXPECT_EQ(LinesOf(b->GetLines()), (std::vector<std::string>{"one - 1", "two - 2", "three - 3"}));
    b->SetSorted(true);
    b->SetLinesPlus(plus);  // a sorted list sorts again
    EXPECT_EQ(LinesOf(b->GetLines()), (std::vector<std::string>{"one - 1 - 1", "three - 3 - 2", "two - 2 - 3"}));
    // The block only reads the plus list and never changes it.
    EXPECT_EQ(plus->Count(), 3);

    // Lines takes a copy: the blocks and the caller each keep their own list.
    b->SetLines(plus);
    // The block holds its own copy, so the pointers differ while the contents match.
    EXPECT_NE(b->GetLines(), plus);
    EXPECT_EQ(LinesOf(b->GetLines()), LinesOf(plus));
    // Handing the block its own list must not lose the lines: the count stays 3.
    b->SetLines(b->GetLines());
    EXPECT_EQ(b->GetLinesCount(), 3);
    TZarixInstance* inst = TZarixInstance::New();
    inst->SetInstance(b);
    // The instance copy must carry the lines as well, not only the scalar properties.
    auto* copy = As<TTextBlock>(static_cast<TElement*>(inst->CreateInstanceCopy()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LinesOf(copy->GetLines()), LinesOf(b->GetLines()));
    Free(inst);
    Free(copy);
    Free(plus);
    Free(b);
}

TEST_F(TextBlockTest, SortedBeforeAnyListOnlyStoresTheFlag) {
    TTextBlock* b = TTextBlock::New();
    b->SetSorted(true);
    EXPECT_TRUE(b->GetSorted());
    b->GetLines()->Add("b");
    b->GetLines()->Add("a");
    // Adding lines straight to the list clears the sorted flag, so the list keeps the order "b",
    // "a".
    EXPECT_FALSE(b->GetSorted());
    EXPECT_EQ(LinesOf(b->GetLines()), (std::vector<std::string>{"b", "a"}));
    // Setting the flag when lines are present sorts them in place.
    b->SetSorted(true);
    EXPECT_EQ(LinesOf(b->GetLines()), (std::vector<std::string>{"a", "b"}));
    Free(b);
}

TEST_F(TextBlockTest, StoredBlockReadsItsFileAgainSorted) {
    TTextBlock* b = TTextBlock::New();
    b->SetName("Legend");
    b->SetFileName(WriteLines("legend.txt", Cz("žluť\r\nchyba\r\nauto\r\n")));
    b->SetDelimiter(";");
    b->SetSorted(true);
    // After the round trip the lines come from reading the file again, sorted, not from the saved
    // list.
    TTextBlock* back = RoundTrip(b);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "Legend");
    EXPECT_EQ(back->GetDelimiter(), ";");
    EXPECT_TRUE(back->GetSorted());
    EXPECT_EQ(LinesOf(back->GetLines()), (std::vector<std::string>{"auto", "chyba", Cz("žluť")}));
    Free(back);
}

TEST_F(TextBlockTest, BlocksLoadOnlyBoundedRegularFilesAndNoneWhileAModelIsRead) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    std::filesystem::resize_file(WriteLines("huge.txt", ""), kMaxTextFileSize + 1);
    struct Case {
        std::string path, box;
    };
    for (const Case& c : {Case{Path("fifo"), Cz("Není to obyčejný soubor: ") + Path("fifo")},
                          Case{"/dev/zero", Cz("Není to obyčejný soubor: /dev/zero")},
                          Case{Path("huge.txt"), Cz("Soubor je příliš velký: ") + Path("huge.txt")}}) {
        SCOPED_TRACE(c.path);
        ClearHostLog();
        TTextBlock* b = TTextBlock::New();
        // Each block refuses the path and shows one message box, so the two blocks give two
        // identical boxes.
        b->SetFileName(c.path);
        EXPECT_EQ(b->GetLinesCount(), 0);
        TPlainTextBlock* pb = TPlainTextBlock::New();
        pb->SetFileName(c.path);
        EXPECT_EQ(pb->Error, 13);
        EXPECT_EQ(HostLog(), (std::vector<std::string>{c.box, c.box}));
        Free(pb);
        Free(b);
    }

    // While a model is read the files are only named; they are loaded on first use.
    std::string path = WriteLines("late.txt", "b\na\n");
    TTextBlock* b = TTextBlock::New();
    TPlainTextBlock* pb = TPlainTextBlock::New();
    {
        // While this object is alive, naming a file only stores the name; nothing is read yet.
        ModelFileReading reading;
        b->SetFileName(path);
        b->SetSorted(true);
        pb->SetFileName(path);
        EXPECT_EQ(b->GetLinesCount(), 0);
        EXPECT_EQ(pb->GetLines()->Count(), 0);
    }
    // On first use after reading ends, the file is loaded, and the sorted block sorts it.
    EXPECT_EQ(LinesOf(b->GetLines()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(LinesOf(pb->GetLines()), (std::vector<std::string>{"b", "a"}));
    Free(pb);
    Free(b);
}

using FormattedTextTest = PageModelTest;

TEST_F(FormattedTextTest, ScriptBuildsParagraphsThatSurviveAModelFile) {
    TFormatedTextBlock* block = TFormatedTextBlock::New();
    block->SetName("Block");
    // Setting this property through the script interface creates paragraph "P1" and makes it the
    // actual paragraph.
    EXPECT_TRUE(SetPropStringByName(block, "NextParagraphName", "P1"));
    TParagraph* p1 = block->GetActualParagraph();
    ASSERT_NE(p1, nullptr);
    p1->SetNextTextName("T1");
    p1->SetNewStyle(true);
    TParagraphStyle* ps = p1->GetParagraphStyle();
    ASSERT_NE(ps, nullptr);
    ps->LineHeight = 0.02;
    ps->FontName = "Arial";
    // Setting the style the paragraph already holds keeps it, and its text style stays the same
    // object.
    p1->SetParagraphStyle(ps);  // the held style: kept
    EXPECT_EQ(p1->GetTextStyle(), ps);
    auto* t1 = As<TFormatedText>(p1->FindElementName("T1"));
    ASSERT_NE(t1, nullptr);
    t1->SetText("Hello");
    t1->SetNewStyle(true);
    t1->GetTextStyle()->TextHeight = 0.005;
    // Turning the new style off afterwards still leaves the text with a style.
    t1->SetNewStyle(false);
    EXPECT_NE(t1->GetTextStyle(), nullptr);
    block->SetNextParagraphName("P2");
    // With a pending name, a null next paragraph creates "P2" and makes it the actual paragraph.
    block->SetNextParagraph(nullptr);
    EXPECT_EQ(block->GetActualParagraph()->GetName(), "P2");
    block->SetFindParagraphName("P1");
    EXPECT_EQ(block->GetActualParagraph(), p1);
    // An unknown name leaves no actual paragraph.
    block->SetFindParagraphName("none");
    EXPECT_EQ(block->GetActualParagraph(), nullptr);

    TFormatedTextBlock* back = RoundTrip(block);
    ASSERT_NE(back, nullptr);
    auto* q1 = As<TParagraph>(back->FindElementName("P1"));
    ASSERT_NE(q1, nullptr);
    EXPECT_NE(back->FindElementName("P2"), nullptr);
    ASSERT_NE(q1->GetParagraphStyle(), nullptr);
    EXPECT_DOUBLE_EQ(q1->GetParagraphStyle()->LineHeight, 0.02);
    EXPECT_EQ(q1->GetParagraphStyle()->FontName, "Arial");
    // The style is shared between paragraph and text style, yet it is stored only once.
    EXPECT_EQ(q1->ElementsCount(), 2);  // the text and the style, each once
    auto* u1 = As<TFormatedText>(q1->FindElementName("T1"));
    ASSERT_NE(u1, nullptr);
    EXPECT_EQ(u1->GetText(), "Hello");
    ASSERT_NE(u1->GetTextStyle(), nullptr);
    EXPECT_DOUBLE_EQ(u1->GetTextStyle()->TextHeight, 0.005);
    Free(back);
}

TEST_F(FormattedTextTest, PlainTextsHaveNoStyle) {
    TPlainText* t = TPlainText::New();
    t->SetNewStyle(true);
    TTextStyle* s = TTextStyle::New();
    // A plain text ignores any style it is given.
    t->SetTextStyle(s);
    EXPECT_EQ(t->GetTextStyle(), nullptr);
    Free(s);
    Free(t);

    TPlainTextBlock* pb = TPlainTextBlock::New();
    pb->SetFileName(WriteLines("p.txt", "x\ny\n"));
    EXPECT_EQ(LinesOf(pb->GetLines()), (std::vector<std::string>{"x", "y"}));
    // A null list is ignored, so the two lines from the file stay.
    pb->SetLines(nullptr);
    EXPECT_EQ(pb->GetLines()->Count(), 2);
    Free(pb);
}

}  // namespace

/*
 * Tests TList, a list of pointers, and TStringList, a list of strings with attached objects,
 * name=value entries, optional sorting, and text, stream and file input and output. A bad index
 * raises EListError, and ListErrorOf turns a call into the message it raises so the index in it
 * can be checked. A randomized run compares TList with a std::vector given the same steps. The
 * ListsTempDir tests work in a fresh folder and check CR LF output, input split at any line break,
 * saving through symbolic links, errors that name the file, and that no temporary file is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "platform/classes.h"
#include "test_support.h"

namespace {

class ListsTempDir : public ::testing::Test {
protected:
    // Stops the test when the folder could not be made; dir_ would then be just "/".
    void SetUp() override { ASSERT_FALSE(tmp_.Path().empty()); }
    TempDir tmp_{"lists_"};
    // Must stay declared after tmp_, because it is built from the folder path that tmp_ has
    // already made.
    std::string dir_ = tmp_.Path() + "/";
};

template <class F>
std::string ListErrorOf(F f) {
    try {
        f();
    } catch (const EListError& e) {
        return e.Message();
    }
    return "no error";
}

}  // namespace

TEST(TListTest, BadIndexesRaiseListErrorWithTheIndex) {
    TList l;
    int a = 1, b = 2, c = 3;
    l.Add(&a);
    l.Add(&b);
    // Get, Put, Delete and Exchange accept indexes 0 to Count-1. Insert also accepts Count itself,
    // so with Count 2 it is index 3 that fails.
    EXPECT_EQ(ListErrorOf([&] { l.Get(2); }), "List index out of bounds (2)");
    EXPECT_EQ(ListErrorOf([&] { l.Get(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(ListErrorOf([&] { l.Put(5, &c); }), "List index out of bounds (5)");
    EXPECT_EQ(ListErrorOf([&] { l.Delete(2); }), "List index out of bounds (2)");
    EXPECT_EQ(ListErrorOf([&] { l.Insert(3, &c); }), "List index out of bounds (3)");
    EXPECT_EQ(ListErrorOf([&] { l.Exchange(0, 2); }), "List index out of bounds (2)");
    TList empty;
    EXPECT_THROW(empty.First(), EListError);
    EXPECT_THROW(empty.Last(), EListError);
}

TEST(TListTest, InsertRemoveExchangeKeepOrder) {
    TList l;
    int v[4];
    l.Add(&v[0]);
    l.Add(&v[1]);
    l.Insert(2, &v[2]);      // at Count
    l.Insert(0, &v[3]);
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l.First(), &v[3]);
    EXPECT_EQ(l.Last(), &v[2]);
    // The list is now v3, v0, v1, v2, v1. Remove takes the v1 at index 2 and returns that index,
    // which leaves the other v1 at index 3.
    l.Add(&v[1]);            // duplicate: Remove takes the first
    EXPECT_EQ(l.Remove(&v[1]), 2);
    EXPECT_EQ(l.IndexOf(&v[1]), 3);
    // A pointer not held, here nullptr, gives -1 and changes nothing.
    EXPECT_EQ(l.Remove(nullptr), -1);
    // v3, v0, v2, v1 becomes v1, v0, v2, v3.
    l.Exchange(0, 3);
    EXPECT_EQ(l[0], &v[1]);
    EXPECT_EQ(l[3], &v[3]);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

// Deleting and inserting near either end moves the shorter side: whatever the mix, the
// list stays the same as a plain array given the same steps.
TEST(TListTest, InsertsAndDeletesAnywhereKeepTheOrderOfAnArray) {
    // A fixed seed, so a failing step comes back on every run.
    std::mt19937 rng(7);
    int v[64];
    TList l;
    std::vector<void*> want;
    for (int step = 0; step < 20000; ++step) {
        const int n = l.Count();
        const int op = static_cast<int>(rng() % 4);
        void* item = &v[rng() % 64];
        const int at = n ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0;
        // Deletions near the front and the back come as often as the rest.
        const int edge = rng() % 2 ? std::min(at, 3) : std::max(n - 1 - std::min(at, 3), 0);
        // Lists under 8 items only grow. This gives the edge steps room and keeps Delete off an
        // empty list.
        if (op == 0 || n < 8) {
            l.Add(item);
            want.push_back(item);
        } else if (op == 1) {
            l.Insert(edge, item);
            want.insert(want.begin() + edge, item);
        } else if (op == 2) {
            l.Delete(edge);
            want.erase(want.begin() + edge);
        } else {
            // The expected result is the index of the first matching item in the vector, which is
            // then erased from it, or -1 when the item is absent.
            EXPECT_EQ(l.Remove(item), [&] {
                auto it = std::find(want.begin(), want.end(), item);
                if (it == want.end()) return -1;
                const int i = static_cast<int>(it - want.begin());
                want.erase(it);
                return i;
            }());
        }
        ASSERT_EQ(l.Count(), static_cast<int>(want.size())) << step;
    }
    for (int i = 0; i < l.Count(); ++i) EXPECT_EQ(l[i], want[static_cast<size_t>(i)]) << i;
    // Items() gives the list's storage in order, compared directly with the vector.
    EXPECT_TRUE(std::equal(want.begin(), want.end(), l.Items()));
}

TEST(TStringListTest, IndexOfAndNamesIgnoreCzechLetterCase) {
    TStringList l;
    int obj = 0;
    l.Add("alpha");
    l.AddObject(Cz("Škoda=Žlutá"), &obj);
    l.Add("novalue");
    l.Add("x=");
    // IndexOf compares the whole string ignoring letter case, including Czech letters.
    EXPECT_EQ(l.IndexOf(Cz("šKODA=žlutá")), 1);
    EXPECT_EQ(l.IndexOf("beta"), -1);
    EXPECT_EQ(l.Objects(1), &obj);
    EXPECT_EQ(l.Names(1), Cz("Škoda"));
    // A string with no '=' has an empty name.
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.Values(Cz("ŠKODA")), Cz("Žlutá"));
    EXPECT_EQ(l.IndexOfName("X"), 3);
    EXPECT_EQ(l.Values("missing"), "");

    // The name ends at the first '=', so "1=2" is the whole value. The entry is rewritten as the
    // name as given, then "=", then the value.
    l.SetValue(Cz("škoda"), "1=2");          // replaces in place
    EXPECT_EQ(l.Strings(1), Cz("škoda=1=2"));
    EXPECT_EQ(l.Values(Cz("ŠKODA")), "1=2");
    l.SetValue("new", "v");                   // added
    EXPECT_EQ(l.Strings(4), "new=v");
    // The name is matched ignoring case, and the entry is removed.
    l.SetValue("NEW", "");                    // empty deletes
    EXPECT_EQ(l.Count(), 4);
    EXPECT_THROW(l.Strings(4), EListError);
}

TEST(TStringListTest, SortAndSortedLists) {
    TStringList l;
    for (const char* s : {"b", "C", "a", "B2", "b"}) l.Add(s);
    l.Sort();
    // Sorting ignores case, and "b" comes before "B2" as its prefix. Text ends every line with CR
    // LF.
    EXPECT_EQ(l.Text(), "a\r\nb\r\nb\r\nB2\r\nC\r\n");

    TStringList s;
    s.SetSorted(true);
    // In a sorted list Add returns where the string went. A string already held, ignoring case,
    // returns its index and is not added again.
    EXPECT_EQ(s.Add("delta"), 0);
    EXPECT_EQ(s.Add("Alpha"), 0);
    EXPECT_EQ(s.Add("charlie"), 1);
    EXPECT_EQ(s.Add("ALPHA"), 0);             // already held: not added again
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.IndexOf("CHARLIE"), 1);
    EXPECT_EQ(s.IndexOf("bravo"), -1);
    // A sorted list refuses an insert at a chosen place.
    EXPECT_THROW(s.Insert(0, "x"), EListError);
    s.SetValue("b", "1");
    // The new entry lands in sorted order, between "Alpha" and "charlie".
    EXPECT_EQ(s.Strings(1), "b=1");
}

TEST(TStringListTest, TextSplitsAtEveryLineBreakKind) {
    TStringList l;
    // CR LF, LF and a lone CR each end one line; "\r\n\r\n" gives the empty line at index 4.
    l.SetText("a\r\nb\nc\rd\r\n\r\ne");
    ASSERT_EQ(l.Count(), 6);
    EXPECT_EQ(l[3], "d");
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[5], "e");
    l.SetText("one\n");                        // a final break adds no empty line
    EXPECT_EQ(l.Count(), 1);
    l.SetText("\n\r");                         // LF then a lone CR: two empty lines
    EXPECT_EQ(l.Count(), 2);
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Text(), "");
}

TEST_F(ListsTempDir, SaveAndLoadKeepBytesAndWriteCrLf) {
    TStringList l;
    l.Add(Cz("Příliš žluťoučký kůň"));
    // Bytes such as 0x01 and 0xFF are written unchanged.
    l.Add(std::string("\x01\xff", 2));
    l.Add("");
    const std::string path = dir_ + "list.txt";
    l.SaveToFile(path);
    EXPECT_EQ(ReadFile(path), Cz("Příliš žluťoučký kůň") + "\r\n" + std::string("\x01\xff", 2) + "\r\n\r\n");

    std::ofstream(path, std::ios::binary) << "x\ny\rz";
    TStringList r;
    r.LoadFromFile(path);
    // Each LF or lone CR read becomes CR LF, and the last line gains a break.
    EXPECT_EQ(r.Text(), "x\r\ny\r\nz\r\n");

    TMemoryStream m;
    m.Write("skip", 4);
    l.SaveToStream(m);
    // LoadFromStream reads from the stream's current position, so the four bytes before the list
    // are skipped.
    m.SetPosition(4);
    r.LoadFromStream(m);
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(r[0], l[0]);
}

TEST_F(ListsTempDir, SavingThroughALinkReplacesItsTarget) {
    namespace fs = std::filesystem;
    fs::create_directory(dir_ + "real");
    std::ofstream(dir_ + "real/data.txt") << "old";
    fs::permissions(dir_ + "real/data.txt", fs::perms(0640));
    fs::create_symlink("real/data.txt", dir_ + "first");   // relative, through another link
    fs::create_symlink(dir_ + "first", dir_ + "link.txt");
    TStringList l;
    l.Add("new");
    // The upper-case name still reaches link.txt. Both links stay links, the final target gets the
    // new text and keeps its 0640 mode, and no temporary file is left beside it.
    l.SaveToFile(dir_ + "LINK.TXT");
    EXPECT_TRUE(fs::is_symlink(dir_ + "link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir_ + "first"));
    EXPECT_EQ(ReadFile(dir_ + "real/data.txt"), "new\r\n");
    EXPECT_EQ(fs::status(dir_ + "real/data.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "real"), fs::directory_iterator()), 1);

    // A dangling link gets its file; a link loop is an error that leaves the links.
    fs::create_symlink("real/made.txt", dir_ + "dangling");
    TMemoryStream m;
    m.Write("abc", 3);
    // Saving through a link to a missing file makes that file and keeps the link.
    m.SaveToFile(dir_ + "dangling");
    EXPECT_TRUE(fs::is_symlink(dir_ + "dangling"));
    EXPECT_EQ(ReadFile(dir_ + "real/made.txt"), "abc");
    fs::create_symlink("loop2", dir_ + "loop1");
    fs::create_symlink("loop1", dir_ + "loop2");
    EXPECT_THROW(l.SaveToFile(dir_ + "loop1"), EFCreateError);
    EXPECT_TRUE(fs::is_symlink(dir_ + "loop1"));
    // Still six entries: real, first, link.txt, dangling, loop1 and loop2, with no temporary file
    // left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 6);
}

TEST_F(ListsTempDir, FileErrorsNameTheFile) {
    TStringList l;
    const std::string missing = dir_ + "none.txt";
    try {
        l.LoadFromFile(missing);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find(missing), std::string::npos);
    }
    // A folder cannot be loaded as a file.
    EXPECT_THROW(l.LoadFromFile(dir_), EFOpenError);   // a folder is no file
    const std::string bad = dir_ + "nofolder/x.txt";
    try {
        l.SaveToFile(bad);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message().find(bad), std::string::npos);
    }
    // A target that cannot be replaced leaves no temporary file behind.
    std::filesystem::create_directory(dir_ + "sub");
    // A folder as the target cannot be replaced; afterwards only "sub" remains in the test folder.
    EXPECT_THROW(l.SaveToFile(dir_ + "sub"), EFCreateError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()), 1);
}

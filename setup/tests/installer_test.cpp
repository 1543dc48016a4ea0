/*
 * Drives TDesktop over temporary media. Each test copies the sample or writes a Setup.INI script
 * and queues host answers in the order the dialogs will ask. It then runs Install and checks
 * installed files, ini values, menu entries, the host log and the recorded dialogs. The fixture
 * moves the Windows directory and the menu root into a temporary folder and restores the working
 * directory, which a program step changes. Each queued answer is consumed by the next dialog
 * shown, so a wrong count or order shows up in Asked().
 */
#include "setup/installer.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <zlib.h>

#include "platform/files.h"
#include "platform/windows.h"
#include "platform/yes_no.h"
#include "setup/program_groups.h"
#include "setup/setup_dialogs.h"
#include "test_support.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// These are the originals the installed copies are compared with, byte for byte.
const std::string kOriginals = std::string(SETUP_SAMPLE_DIR) + "/../../setup/tests/data/medium_files/";

void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    // Truncating lets a later Medium call replace the earlier script.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The log's raw strings are searched for substrings, so callers wrap accented text in Cz.
bool LogHas(const std::string& text1250) {
    for (const std::string& s : HostLog())
        if (s.find(text1250) != std::string::npos) return true;
    return false;
}

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Default folders then resolve under the temporary folder, for example "win/Oskelt32".
        SetWindowsDirectory(dir.Path("win"));
        // Saved because the program step calls SetCurrentDir; TearDown restores it.
        cwd = fs::current_path();
    }
    void TearDown() override { fs::current_path(cwd); }

    // A medium of the sample, or one of the given script.
    void SampleMedium() { fs::copy(SETUP_SAMPLE_DIR, dir.Path("medium"), fs::copy_options::recursive); }
    void Medium(const std::string& script) { Write(dir.Path("medium/Setup.INI"), Cz(script)); }

    void Install() {
        // The path names the program inside the medium, and the script beside it is Setup.INI.
        desktop = std::make_unique<TDesktop>(dir.Path("medium/Setup"));
        // Menu entries go into the temporary folder, not the user's data home.
        desktop->Groups().SetRoot(dir.Path("menu"));
        desktop->Show();
        desktop->Run();
        EXPECT_TRUE(desktop->Finished());
    }
    // The dialog being shown, as its class.
    template <class D> static D& Dialog() {
        // When another dialog class is active, the throw fails the queued action.
        D* d = dynamic_cast<D*>(ActiveSetupDialog());
        if (!d) throw std::runtime_error("no such dialog");
        return *d;
    }
    std::vector<std::string> Asked() const {
        std::vector<std::string> names;
        // Boxes are named by their text and other records by their caption. One list can then mix
        // dialog class names with message texts.
        for (const HostRecord& r : host.Records()) names.push_back(ToUtf8(r.kind == HostRecord::Box ? r.text : r.caption));
        return names;
    }

    // Declared first, so it is destroyed after the desktop and host.
    TempDir dir{"setup"};
    InstalledHost host;
    std::unique_ptr<TDesktop> desktop;
    fs::path cwd;
};

TEST_F(InstallerTest, InstallsTheSampleThroughDialogsBackAndForth) {
    SampleMedium();
    const std::string prog = dir.Path("prog"), docs = dir.Path("docs");
    fs::create_directories(docs);
    // First answer: the first folder dialog gets a new row and is cancelled.
    host.PushAction([&] {  // folders: change one, then "Konec"
        Dialog<TDirDlg>().SetEditText("E1", prog);
        return mrCancel;
    });
    // Cancelling the folders asks whether to quit; No returns to them.
    host.PushResult(mrNo);  // quit? no: the folder dialog again
    host.PushAction([&] {
        EXPECT_EQ(Dialog<TDirDlg>().Find("e1")->text, prog);
        Dialog<TDirDlg>().ClickBrowse("S2");
        return mrOk;
    });
    // Answers the browser that ClickBrowse opened for row S2.
    host.PushText(docs);  // the folder browser
    host.PushAction([] {  // options: untick the examples, then "Zpět"
        Dialog<TOptDlg>().ClickCheckBox("C1");
        return mrBack;
    });
    // "Zpět" from the options leads back to the folder dialog, confirmed here unchanged.
    host.PushResult(mrOk);  // the folder dialog again
    host.PushAction([] {
        EXPECT_FALSE(Dialog<TOptDlg>().Find("C1")->checked);
        return mrOk;
    });
    host.PushAction([] {
        EXPECT_EQ(ActiveYesNoQuestion()->Lines().back(), Cz("Spustit ukázku ?"));
        return mrYes;
    });
    Install();

    // Nine records, one for each queued answer plus the closing message.
    EXPECT_EQ(Asked(), (std::vector<std::string>{"TDirDlg", "TAnoNeDialog", "Výběr složky", "TDirDlg", "TOptDlg",
                                                 "TDirDlg", "TOptDlg", "TAnoNeDialog",
                                                 "Instalace byla úspěšně dokončena"}));
    for (auto [installed, original] : {std::pair{prog + "/Ukazka.sh", "Ukazka.sh"},
                                       std::pair{docs + "/CTIMNE.TXT", "CTIMNE.TXT"}})
        EXPECT_EQ(ReadFile(installed), ReadFile(kOriginals + original)) << installed;
    // The installed script keeps its execute permission.
    EXPECT_EQ(access((prog + "/Ukazka.sh").c_str(), X_OK), 0);
    // The examples were not chosen; their folder is made all the same.
    EXPECT_TRUE(fs::is_directory(dir.Path("win/Oskelt32/Data")));
    EXPECT_FALSE(fs::exists(dir.Path("win/Oskelt32/Data/MAPLSMO.txt")));
    // Progress ends at its maximum even with the examples left out.
    EXPECT_EQ(desktop->LastCopyState().installPos, desktop->LastCopyState().installMax);
    EXPECT_EQ(desktop->LastCopyState().installMax, 5);

    TIniFile ini(prog + "/Oskelt32.ini");
    EXPECT_EQ(ini.ReadString("Options", "WorkingDirectory", ""), ".");
    EXPECT_EQ(ini.ReadString("Options", "DataDirectory", ""), dir.Path("win/Oskelt32/Data/"));
    EXPECT_EQ(ini.ReadString("Options", "HelpFile", ""), "file://" + docs + "/CTIMNE.TXT");
    EXPECT_EQ(ini.ReadString("Options", "Language", ""), "CZ");

    const std::string menu = dir.Path("menu/Mapová sada/");
    EXPECT_EQ(ReadFile(menu + ".directory"), "[Desktop Entry]\nType=Directory\nName=Mapová sada\n");
    EXPECT_EQ(ReadFile(menu + "Ukázka.desktop"), "[Desktop Entry]\nType=Application\nName=Ukázka\nExec=" + prog +
                                                  "/Ukazka.sh\nIcon=" + prog + "/Ukazka.sh\nPath=" + prog + "\n");
    EXPECT_EQ(desktop->Groups().Macros().front(), Cz("[CreateGroup(\"Mapová sada\")]"));
    EXPECT_EQ(desktop->Picture().width, 64);
    EXPECT_EQ(desktop->Picture().left, 10);
    EXPECT_EQ(desktop->CaptionText(), Cz("Instalace mapové sady"));
    // Yes to the closing question starts the program in the normal show state.
    EXPECT_EQ(desktop->LastShowState(), SW_SHOWNORMAL);
    // The program was started in its folder.
    for (int i = 0; i < 100 && !fs::exists(prog + "/nainstalovano.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(prog + "/nainstalovano.txt"));
}

TEST_F(InstallerTest, InstallsTheSampleWithItsOwnValuesWhenNobodyAnswers) {
    SampleMedium();
    // Nothing is queued, so every dialog keeps its defaults.
    Install();
    const std::string prog = dir.Path("win/Oskelt32/");
    for (const char* f : {"Ukazka.sh", "Doc/CTIMNE.TXT", "Data/MAPLSMO.txt", "Data/Srafy.txt"})
        EXPECT_EQ(ReadFile(prog + f), ReadFile(kOriginals + fs::path(f).filename().string())) << f;
    // The ini file uses CRLF line ends.
    EXPECT_EQ(ReadFile(prog + "Oskelt32.ini"), "[Options]\r\nWorkingDirectory=.\r\nLanguage=CZ\r\nDataDirectory=" +
                                                   prog + "Data/\r\nHelpFile=file://" + prog + "Doc/CTIMNE.TXT\r\n");
    // The closing question has no answer: the program is not started.
    EXPECT_EQ(ToUtf8(HostLog().back()), "Instalace byla úspěšně dokončena");
    // 0 means no program step set a show state.
    EXPECT_EQ(desktop->LastShowState(), 0);
    // No hidden file, such as a leftover temporary, remains in the program folder.
    for (const auto& e : fs::recursive_directory_iterator(prog)) EXPECT_NE(e.path().filename().string()[0], '.');
}

// A valid PNG of one-bit grey pixels, all black: small on the disk at any size.
std::string BlackPng(uint32_t width, uint32_t height) {
    // Big-endian, as PNG stores lengths, sizes and CRCs.
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        std::string body = type + data;
        // The CRC covers the type and data, not the length.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
    };
    // Each row is a filter byte plus the width rounded up to bytes. For 40×30 that is 30 × (1 + 5)
    // = 180 zero bytes, and for 9000×9000 it is 9000 × 1126, which zlib shrinks to a small file.
    std::string raw(static_cast<size_t>(height) * (1 + (width + 7) / 8), '\0');
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
    packed.resize(size);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be32(width) + be32(height) + std::string("\x01\x00\x00\x00\x00", 5)) +
           chunk("IDAT", packed) + chunk("IEND", "");
}

// The window's pictures: BMP and GIF as well as PNG and JPEG; a picture far larger than the
// window is refused by its header, before it is decoded.
TEST_F(InstallerTest, PicturesOfEveryKindAndNoBombs) {
    const std::string bmp2x1 = std::string("BM\x3e\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0", 30) +
                               std::string(24, '\0').replace(4, 4, std::string("\x08\0\0\0", 4)) +
                               std::string("\xff\0\0\0\0\xff\0\0", 8);  // blue, red; the row padded to 8
    const std::string gif1x1("GIF89a\x01\0\x01\0\x80\0\0\xff\0\0\0\0\0!\xf9\x04\0\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 43);
    // Expected load result and first pixel for each file.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        uint32_t firstPixel;
    } cases[] = {
        {"small.png", BlackPng(40, 30), true, 0xFF000000u},
        {"two.bmp", bmp2x1, true, 0xFF0000FFu},
        {"one.gif", gif1x1, true, 0xFFFF0000u},
        {"bomb.png", BlackPng(9000, 9000), false, 0},
        {"wide.png", BlackPng(9000, 10), false, 0},
        {"bomb.bmp", bmp2x1.substr(0, 18) + std::string("\x30\x75\0\0\x30\x75\0\0", 8) + bmp2x1.substr(26), false, 0},
        {"bomb.gif", gif1x1.substr(0, 6) + "\xff\xff\xff\xff" + gif1x1.substr(10), false, 0},
        {"bomb.jpg", std::string("\xff\xd8\xff\xe0\0\x04\0\0\xff\xc2\0\x0b\x08\x75\x30\x75\x30\x01\x01\x11\0", 21), false, 0},
    };
    // Each case gets its own file. The pixel is checked only when the load should succeed.
    for (const Case& c : cases) {
        Write(dir.Path(c.name), c.bytes);
        TPicture picture;
        ASSERT_EQ(LoadPicture(dir.Path(c.name), picture), c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(picture.Pixel(0, 0), c.firstPixel) << c.name;
        }
    }
    // The step shows a BMP.
    Write(dir.Path("medium/two.bmp"), bmp2x1);
    // A BMP step places two.bmp, found in the medium folder, with left set to 5.
    Medium("[Application]\nName=x\n[Disks]\nNumber=1\n[VarDirs]\nZ=SOURCE\n[Process]\nBMP=Z,two.bmp,5,6\n");
    Install();
    EXPECT_EQ(desktop->Picture().width, 2);
    EXPECT_EQ(desktop->Picture().left, 5);
}

// A comma in the install folder splits no menu entry's fields.
TEST_F(InstallerTest, AFolderWithACommaKeepsItsMenuEntry) {
    // The comma sits in the install folder, which the item step passes through unsplit.
    SetWindowsDirectory(dir.Path("win,1"));
    SampleMedium();
    Install();
    const std::string prog = dir.Path("win,1/Oskelt32");
    EXPECT_EQ(ReadFile(dir.Path("menu/Mapová sada/Ukázka.desktop")),
              "[Desktop Entry]\nType=Application\nName=Ukázka\nExec=" + prog + "/Ukazka.sh\nIcon=" + prog +
                  "/Ukazka.sh\nPath=" + prog + "\n");
    EXPECT_EQ(ToUtf8(HostLog().back()), "Instalace byla úspěšně dokončena");
    EXPECT_EQ(desktop->FailedSteps(), 0);
}

// Group, item and ini steps that are not done are counted like files: the end message and
// the exit status tell.
TEST_F(InstallerTest, FailedGroupItemAndIniStepsAreCounted) {
    // A plain file at "t" makes any ini under T impossible to write.
    Write(dir.Path("t"), "a file where a folder should be");
    Medium("[Application]\nName=x\n[Disks]\nNumber=1\n[VarDirs]\nT=" + dir.Path("t") +
           "\n[Process]\nGRP1=a/b\nADDTOGROUP=0,x.sh,NIKDE,X,NIKDE\nINI1=T+x.ini,S,K,V,TEXT\nGRP2=dobrá\n");
    Install();
    EXPECT_EQ(desktop->FailedSteps(), 3);
    EXPECT_EQ(ToUtf8(HostLog().back()), "Instalace skončila s chybami: nenainstalovaných souborů 0, neprovedených kroků 3");
    EXPECT_TRUE(fs::exists(dir.Path("menu/dobrá/.directory")));
    // No temporary file is left beside the entries.
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path("menu"))) files += e.is_regular_file();
    // The single regular file is dobrá/.directory.
    EXPECT_EQ(files, 1);
}

// An ini step short of a file, section, key or value writes nothing and fails nothing: the
// success text follows.
TEST_F(InstallerTest, IncompleteIniStepsWriteNothingAndAreNoFailure) {
    // Each step lacks a file, section, key or value; the last has an empty value with a mode.
    for (const char* step : {"T+x.ini,S,K", "T+x.ini", "T+x.ini,,K,V", "T+x.ini,S,,V", ",S,K,V", "T+x.ini,S,K,,TEXT"}) {
        // A fresh TDesktop for each step, and a log holding only this run.
        desktop.reset();
        ClearHostLog();
        Medium("[Application]\nName=x\n[Disks]\nNumber=1\n[VarDirs]\nT=" + dir.Path("t") + "\n[Process]\nINI1=" + step +
               "\n");
        Install();
        EXPECT_EQ(desktop->FailedSteps(), 0) << step;
        EXPECT_EQ(ToUtf8(HostLog().back()), "Instalace byla úspěšně dokončena") << step;
        // The folder "t" is never made.
        EXPECT_FALSE(fs::exists(dir.Path("t/x.ini"))) << step;
    }
}

// Without $HOME the home folder comes from the password database; without an entry there
// Setup refuses to install (never into a folder every user shares).
TEST_F(InstallerTest, TheHomeFolderComesFromThePasswordDatabase) {
    // Saved so the environment is restored at the end.
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "", savedData = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    unsetenv("XDG_DATA_HOME");
    passwd* me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    const std::string expected = std::string(me->pw_dir) + "/.local/share";
    // Unset, empty and relative HOME all fall through to the password database.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative"}) {
        if (home) setenv("HOME", home, 1);
        else unsetenv("HOME");
        EXPECT_EQ(XdgDataHome(), expected) << (home ? home : "(none)");
    }
    // Runs only as root, and only when uid 54321 has no entry. The child takes that uid, so no
    // home can be found.
    if (getuid() == 0 && !getpwuid(54321)) {
        unsetenv("HOME");
        pid_t child = fork();
        if (child == 0) {
            // 9 marks a failed setuid or a home that was found all the same.
            int result = setuid(54321) == 0 && XdgDataHome().empty() ? RunSetup(dir.Path("medium/Setup")) : 9;
            // RunSetup must return 1 with exactly one logged message.
            _exit(result == 1 && HostLog().size() == 1 &&
                          ToUtf8(HostLog()[0]) == "Nelze zjistit domovskou složku uživatele, instalace neproběhne"
                      ? 0
                      : 1);
        }
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    if (savedHome.empty()) unsetenv("HOME");
    else setenv("HOME", savedHome.c_str(), 1);
    // XDG_DATA_HOME is put back only if it was set before.
    if (!savedData.empty()) setenv("XDG_DATA_HOME", savedData.c_str(), 1);
}

TEST_F(InstallerTest, StepSequence) {
    const std::string head = "[Application]\nName=x\n[Disks]\nNumber=1\n[VarDirs]\nT=" + dir.Path("t") +
                             "\n[Options]\nO=TRUE\n[Process]\n";
    struct Case {
        std::string process;
        std::vector<int> answers;
        std::vector<std::string> asked;
        std::string caption;
    };
    const std::string done = "Instalace byla úspěšně dokončena";
    // Each case lists its process lines, the answers queued, the dialogs expected and the caption
    // left.
    for (const Case& c : std::vector<Case>{
             // "Zpět" in the first dialog asks to quit; No starts again at the first step.
             {"CAPTION=a\ndlg1=optionsdlg\n", {mrBack, mrNo, mrOk}, {"TOptDlg", "TAnoNeDialog", "TOptDlg", done}, "a"},
             {"dlg=OPTIONSDLG\n", {mrCancel, mrYes}, {"TOptDlg", "TAnoNeDialog"}, ""},
             {"QUEST=q\nCAPTION=late\n", {mrNo}, {"TAnoNeDialog", done}, ""},
             {"QUEST=q\nCAPTION=late\n", {}, {"TAnoNeDialog", done}, ""},
             // Lines without a step, of an unknown kind, repeated or empty are no steps.
             {"xBMP=T,p.png\nDLG=OTHER\nEXE=\nBMP=T\ncaption=one\nCAPTION=two\nnothing\n", {}, {done}, "one"}}) {
        Medium(head + c.process);
        // Records are cleared so each case's Asked() holds only its own dialogs.
        host.ClearRecords();
        for (int a : c.answers) host.PushResult(a);
        Install();
        EXPECT_EQ(Asked(), c.asked) << c.process;
        EXPECT_EQ(desktop->CaptionText(), Cz(c.caption)) << c.process;
        desktop.reset();
    }
}

TEST_F(InstallerTest, IntroPaintsTheGridAndShowsTheLabels) {
    Medium("[Application]\nName=x\n[Disks]\nNumber=1\n");
    Install();
    const TPicture& p = desktop->Picture();
    ASSERT_EQ(p.width, TDesktop::kScreenWidth);
    for (auto [col, row] : {std::pair{0, 0}, std::pair{3, 2}, std::pair{9, 9}})
        EXPECT_EQ(p.Pixel(col * 80 + 40, row * 60 + 30), 0xFF000000u | uint32_t(25 * row) << 8 | uint32_t(25 * col));
    EXPECT_TRUE(desktop->LabelsVisible());
}

TEST_F(InstallerTest, ScriptsThatCannotRun) {
    struct Case { const char* script; const char* message; };
    for (Case c : {Case{nullptr, "Nemohu nalézt soubor "},
                   Case{"[Application]\nName=x\n[Disks]\nNumber=12\n", "Chybička ... žádné instalační disky"},
                   Case{"[Disks]\nNumber=1\n", "Chybí jméno aplikace ... končíme - čest"}}) {
        // The script is removed first, so the first case runs with none.
        fs::remove(dir.Path("medium/Setup.INI"));
        if (c.script) Medium(c.script);
        ClearHostLog();
        Install();
        ASSERT_EQ(HostLog().size(), 1u);
        // rfind at 0 tests that the message begins the log line.
        EXPECT_EQ(ToUtf8(HostLog()[0]).rfind(c.message, 0), 0u) << HostLog()[0];
    }
}

// Fewer than no disks: no disks are copied and the steps run.
TEST_F(InstallerTest, ANegativeDiskNumberCopiesNothingAndGoesOn) {
    // Number=-1 means the disk loop copies nothing, and the COPYFILES step still finishes.
    Medium("[Application]\nName=x\n[Disks]\nNumber=-1\n[VarDirs]\nSRC=SOURCE\n[FixDirs]\nODKUD=SRC+DISK1\n"
           "[Process]\nDLG=COPYFILES\n");
    ClearHostLog();
    Install();
    EXPECT_FALSE(LogHas(Cz("Chybička")));
    ASSERT_FALSE(HostLog().empty());
    EXPECT_EQ(ToUtf8(HostLog().back()), "Instalace byla úspěšně dokončena");
}

// A medium whose first disk holds the files given, with the script's groups.
class CopyTest : public InstallerTest {
protected:
    std::string Script(const std::string& groups, const std::string& more = "") {
        // One disk with group G, copied from SOURCE/DISK1 into T, plus any extra VarDirs lines.
        return "[Application]\nName=x\n[Disks]\nNumber=1\n[DISK1]\nG=TRUE\n[G]\n" + groups + "[VarDirs]\nSRC=SOURCE\nT=" +
               dir.Path("t") + "\n" + more + "[FixDirs]\nODKUD=SRC+DISK1\n[Process]\nDLG=COPYFILES\n";
    }
};

TEST_F(CopyTest, FailuresAndUnsafeNamesAreCountedAndTouchNothingElse) {
    Write(dir.Path("medium/DISK1/good.txt"), "good");
    // This file fails to copy and is logged as "Chyba -3".
    Write(dir.Path("medium/DISK1/bad.bin"), std::string("SZDD\x88\xF0\x27\x33" "A\0d\0\0\0\x01x", 16));
    Write(dir.Path("t/bad.bin"), "old");
    Write(dir.Path("escape.txt"), "outside");
    // Only good.txt copies. The failed file and the three unsafe names make four failures.
    Medium(Script("good.txt=T\nbad.bin=T\n../escape.txt=T\n/etc/hostname=T\nC:x.txt=T\n"));
    Install();
    EXPECT_EQ(ReadFile(dir.Path("t/good.txt")), "good");
    // A failed copy leaves the old target as it was.
    EXPECT_EQ(ReadFile(dir.Path("t/bad.bin")), "old");
    EXPECT_EQ(ReadFile(dir.Path("escape.txt")), "outside");
    EXPECT_TRUE(LogHas("Chyba -3"));
    EXPECT_TRUE(LogHas(Cz("Nepřípustné jméno souboru ../escape.txt")));
    EXPECT_EQ(desktop->FailedFiles(), 4);
    EXPECT_EQ(ToUtf8(HostLog().back()), "Instalace skončila s chybami: nenainstalovaných souborů 4");
}

TEST_F(CopyTest, UnresolvedFoldersEndCopyingAndSkipTheirSteps) {
    Write(dir.Path("medium/DISK1/a.txt"), "a");
    // Steps naming an unknown folder do nothing.
    Medium("[Application]\nName=x\n[Disks]\nNumber=1\n[VarDirs]\nT=" + dir.Path("t") +
           "\n[Process]\nINI=NOWHERE+x.ini,S,K,T\nINI2=T+y.ini,S,K,NOWHERE\nINI3=T+z.ini,S,K\n"
           "INI4=T+../w.ini,S,K,v,TEXT\nADDTOGROUP=0,a,NOWHERE,t,T\nEXE=a,NOWHERE\nEXE2=none,T,\n");
    // Every step is skipped: an unknown folder, a missing value, or the unsafe "../w.ini".
    Install();
    EXPECT_FALSE(fs::exists(dir.Path("t")));
    EXPECT_FALSE(fs::exists(dir.Path("w.ini")));
    EXPECT_FALSE(fs::exists(dir.Path("menu")));
    // EXE2's trailing comma gives a third field, so it chose the minimized state. EXE, with its
    // unknown folder, set none.
    EXPECT_EQ(desktop->LastShowState(), SW_SHOWMINIMIZED);
    // A file group naming an unknown folder ends copying as a folder that cannot be made.
    desktop.reset();
    ClearHostLog();
    Medium(Script("a.txt=NOWHERE\n"));
    Install();
    EXPECT_EQ(ToUtf8(HostLog().back()), "nelze vytvořit složku NOWHERE... Instalace bude ukončena !");
    // Without the media folder the message says so.
    desktop.reset();
    ClearHostLog();
    // Without [FixDirs] there is no ODKUD, and copying stops with its own message.
    Medium("[Application]\nName=x\n[Disks]\nNumber=1\n[DISK1]\nG=TRUE\n[G]\na.txt=T\n[VarDirs]\nT=" + dir.Path("t") +
           "\n[Process]\nDLG=COPYFILES\n");
    Install();
    EXPECT_EQ(ToUtf8(HostLog().back()), "Ve skriptu instalace chybí složka médií ODKUD ... Instalace bude ukončena !");
}

TEST_F(CopyTest, SourceIsRememberedByNameAcrossDialogEdits) {
    Write(dir.Path("medium/DISK1/a.txt"), "a");
    // SRC stands for "source" by name, so clearing row A in the dialog does not lose it.
    Medium("[Application]\nName=x\n[Disks]\nNumber=1\n[DISK1]\nG=TRUE\n[G]\na.txt=B\n[VarDirs]\nA=" + dir.Path("a") +
           "\nSRC=source\nB=" + dir.Path("b") + "\n[FixDirs]\nODKUD=SRC+DISK1\n[Process]\nDLG=DIRSDLG\nDLG2=COPYFILES\n");
    host.PushAction([] {
        Dialog<TDirDlg>().SetEditText("E0", "");  // A leaves the list
        return mrOk;
    });
    Install();
    EXPECT_EQ(ReadFile(dir.Path("b/a.txt")), "a");
    EXPECT_FALSE(fs::exists(dir.Path("a")));
}

TEST_F(CopyTest, MediaPromptsInFolderAndFloppyMode) {
    Write(dir.Path("medium/DISK1/one.txt"), "1");
    Write(dir.Path("medium/DISK2/two.txt"), "2");
    const std::string groups = "[Application]\nName=x\n[Disks]\nNumber=2\n[DISK1]\nG1=TRUE\nOFF=NO\n[DISK2]\nG2=TRUE\n"
                               "[G1]\none.txt=T\nlate.txt=T\n[OFF]\nnever.txt=T\n[G2]\ntwo.txt=T\n[Options]\nNO=false\n"
                               "[VarDirs]\nSRC=SOURCE\nT=" + dir.Path("t") + "\n[Process]\nDLG=COPYFILES\n";
    // Folder mode: a missing file is asked for until it is there.
    Medium(groups + "[FixDirs]\nODKUD=SRC+DISK1\n");
    // The first prompt is confirmed with the file still missing, so it asks again. The second
    // answer creates the file.
    host.PushResult(mrOk);
    host.PushAction([&] {
        Write(dir.Path("medium/DISK1/late.txt"), "late");
        return mrOk;
    });
    Install();
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Vsuňte instalační disketu č.1 nebo disk se souborem late.txt",
                                                 "Vsuňte instalační disketu č.1 nebo disk se souborem late.txt",
                                                 "Instalace byla úspěšně dokončena"}));
    EXPECT_EQ(ReadFile(dir.Path("t/late.txt")), "late");
    EXPECT_EQ(ReadFile(dir.Path("t/two.txt")), "2");
    EXPECT_EQ(desktop->LastCopyState().installPos, 4);
    EXPECT_EQ(desktop->LastCopyState().diskPos, desktop->LastCopyState().diskMax);

    // Floppy mode on drive A: the second disk is asked for first; Cancel on a file ends.
    desktop.reset();
    host.ClearRecords();
    fs::remove_all(dir.Path("t"));
    // Floppy mode: the source is the root of drive A.
    Medium(groups + "[FixDirs]\nODKUD=A:\\\n");
    SetDriveRoot('A', dir.Path("medium/DISK1"), DRIVE_REMOVABLE);
    // The first prompt asks for disk 2, and its answer swaps drive A to DISK2.
    host.PushAction([&] {
        SetDriveRoot('A', dir.Path("medium/DISK2"), DRIVE_REMOVABLE);
        return mrOk;
    });
    // Cancel on the prompt for the removed two.txt ends the copying.
    host.PushCancel();
    fs::remove(dir.Path("medium/DISK2/two.txt"));
    Install();
    // Drive A is unset so later tests do not see it.
    SetDriveRoot('A', "");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Vsuňte instalační disketu č.2",
                                                 "Vsuňte instalační disketu č.2 nebo disk se souborem two.txt"}));
    EXPECT_EQ(ReadFile(dir.Path("t/one.txt")), "1");
}

TEST_F(CopyTest, AMissingFileWithNobodyToAnswerEndsTheInstallation) {
    Write(dir.Path("medium/DISK1/one.txt"), "1");
    Medium("[Application]\nName=x\n[Disks]\nNumber=1\n[DISK1]\nG=TRUE\n[G]\nlost.txt=T\none.txt=T\n"
           "[VarDirs]\nSRC=SOURCE\nT=" + dir.Path("t") + "\n[FixDirs]\nODKUD=SRC+DISK1\n[Process]\nDLG=COPYFILES\n");
    // Nothing is queued: the prompt for lost.txt goes unanswered, and one.txt after it is never
    // copied.
    Install();
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Vsuňte instalační disketu č.1 nebo disk se souborem lost.txt"}));
    EXPECT_FALSE(fs::exists(dir.Path("t/one.txt")));
}

// Setup as a command with an answers file: the folder dialog takes a folder typed into a
// row, the options dialog an unticked box, the closing question No. "Zpět" in the first
// dialog asks whether to quit; a line that fits no control there stops the run.
TEST_F(InstallerTest, SetupRunWithAnAnswersFileInstallsWhereTheFileSays) {
    SampleMedium();
    fs::copy_file(SETUP_PATH, dir.Path("medium/Setup"));
    const std::string prog = dir.Path("chosen");
    // Runs the built program as a separate process. XDG_DATA_HOME keeps its output in the
    // temporary folder.
    auto run = [&](const std::string& answers) {
        Write(dir.Path("answers.txt"), answers);  // UTF-8
        std::string command = "cd '" + dir.Path() + "' && XDG_DATA_HOME='" + dir.Path("xdg") +
                              "' medium/Setup --answers answers.txt < /dev/null > out.txt 2>&1";
        return std::system(command.c_str());
    };
    // Answers in order: row E1 and OK, C1 unticked and OK, then No to the closing question.
    EXPECT_EQ(run("# folders\nE1=" + prog + "\nOK\n# options: no examples\nC1=0\nOK\nNo\n"), 0)
        << ReadFile(dir.Path("out.txt"));
    EXPECT_EQ(ReadFile(prog + "/Ukazka.sh"), ReadFile(kOriginals + "Ukazka.sh"));
    EXPECT_TRUE(fs::exists(dir.Path("xdg/Oskelt32/Doc/CTIMNE.TXT")));
    EXPECT_FALSE(fs::exists(dir.Path("xdg/Oskelt32/Data/MAPLSMO.txt")));

    // "Zpět" leads to the quit question, where C9 matches no control, so the run fails.
    EXPECT_NE(run("E1=" + prog + "\nZpět\nC9=1\n"), 0);
    EXPECT_NE(ReadFile(dir.Path("out.txt")).find("line 3: no control C9 on TAnoNeDialog"), std::string::npos)
        << ReadFile(dir.Path("out.txt"));
}

// --help, --version and an unknown option are answered without starting the installation.
TEST(SetupProgram, AnswersItsOwnOptions) {
    // The usage text must match kUsage in setup/src/main.cpp, and the version must match the
    // version block.
    ExpectProgramOptionsAnswered(SETUP_PATH, "Setup [--answers FILE] [--headless]", "Setup 1.00");
}

}  // namespace
}  // namespace setup

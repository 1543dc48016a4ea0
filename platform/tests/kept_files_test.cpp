// Files the user keeps: on the disk before they take their name, without touching the
// process's umask. fsync and umask are watched by standing in for them in this program.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/classes.h"
#include "test_support.h"

namespace {
std::vector<std::string> synced;  // what each fsync named
int umaskCalls = 0;
}  // namespace

extern "C" int fsync(int fd) {
    char name[4096];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
    if (n > 0) synced.emplace_back(name, static_cast<size_t>(n));
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" mode_t umask(mode_t mask) noexcept {
    ++umaskCalls;
    static auto real = reinterpret_cast<mode_t (*)(mode_t)>(dlsym(RTLD_NEXT, "umask"));
    return real(mask);
}

namespace {

TEST(KeptFiles, ReachTheDiskBeforeTheirNameAndLeaveTheUmask) {
    namespace fs = std::filesystem;
    TempDir tmp("kept_");
    ASSERT_FALSE(tmp.Path().empty());
    const std::string folder = fs::canonical(tmp.Path()).string();
    const mode_t old = umask(027);
    const int calls = umaskCalls;
    for (bool replacing : {false, true}) {
        synced.clear();
        TStringList l;
        l.Add("kept");
        l.SaveToFile(tmp.Path("kept.txt"));
        // The file under its temporary name, then the folder that holds the new name.
        ASSERT_EQ(synced.size(), 2u) << replacing;
        EXPECT_EQ(synced[0].rfind(folder + "/kept.txt.~", 0), 0u) << synced[0];
        EXPECT_EQ(synced[1], folder);
        EXPECT_EQ(fs::status(tmp.Path("kept.txt")).permissions(), fs::perms(0640));
    }
    EXPECT_EQ(umaskCalls, calls);
    umask(old);
}

// Small pieces wait in the stream's buffer; a write the disk refuses when they go out
// still fails the file and leaves the old one.
TEST(KeptFiles, PiecesArriveInOrderAndALateFailureKeepsTheOldFile) {
    TempDir tmp("kept_");
    const std::string path = tmp.Path("out.bin");
    std::string expected;
    {
        TReplacingFileStream f(path);
        for (int i = 0; i < 3000; ++i) {
            // Mostly small pieces, now and then one larger than the buffer is kept for.
            std::string piece = i % 500 == 7 ? std::string(40000, char('a' + i % 26)) : std::to_string(i) + ";";
            f.WriteBuffer(piece.data(), static_cast<int64_t>(piece.size()));
            expected += piece;
        }
        EXPECT_EQ(f.Size(), static_cast<int64_t>(expected.size()));
        f.Commit();
    }
    EXPECT_EQ(ReadFile(path), expected);

    bool raised = false;
    try {
        FileSizeLimit limit(1000);
        TReplacingFileStream f(path);
        for (int i = 0; i < 200; ++i) f.WriteBuffer("0123456789", 10);  // all still in the buffer
        f.Commit();
    } catch (const Exception&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), 1);
}

// A writer killed mid-write leaves its temporary file; the next write of that target
// removes it once its process is gone, and leaves those of live writers and other targets.
TEST(KeptFiles, TheNextWriteRemovesTemporariesOfGoneWriters) {
    TempDir tmp("kept_");
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = ".~" + std::to_string(gone) + "-0-1";
    const std::string live = ".~" + std::to_string(getpid()) + "-0-1";
    const std::set<std::string> kept = {"out.txt", "out.txt" + live, "other.txt" + dead, "out.txt.~x-0-1"};
    for (const std::string& name : kept)
        if (name != "out.txt") std::ofstream(tmp.Path(name)) << "part";
    std::ofstream(tmp.Path("out.txt" + dead)) << "part";
    TStringList l;
    l.Add("whole");
    l.SaveToFile(tmp.Path("out.txt"));
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tmp.Path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, kept);
}

}  // namespace

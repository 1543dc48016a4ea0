// Helpers shared by the platform tests and the tests of the folders built on it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/host.h"
#include "platform/sysutils.h"

// A new folder <test temp dir>/<prefix>XXXXXX, removed with all it holds (write bits
// restored first) at the end. Path() is empty when the folder could not be made.
class TempDir {
public:
    explicit TempDir(const std::string& prefix) {
        std::string tmpl = ::testing::TempDir() + prefix + "XXXXXX";
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir() {
        if (path_.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_symlink(ec)) continue;
            fs::perms add = it->is_directory(ec) ? fs::perms::owner_all : fs::perms::owner_write;
            fs::permissions(it->path(), add, fs::perm_options::add, ec);
        }
        ec.clear();
        fs::remove_all(path_, ec);
        if (ec) ADD_FAILURE() << "cannot remove " << path_ << ": " << ec.message();
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string Path(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// A full disk: the process may write no file beyond a few KB while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// A file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets the locale decimal separator for one scope.
class SeparatorScope {
public:
    explicit SeparatorScope(char c) : old_(DecimalSeparator()) { SetDecimalSeparator(c); }
    ~SeparatorScope() { SetDecimalSeparator(old_); }
    SeparatorScope(const SeparatorScope&) = delete;
    SeparatorScope& operator=(const SeparatorScope&) = delete;

private:
    char old_;
};

// A scripted user host that is the host in use, with the host log emptied, while it lives.
class InstalledHost : public ScriptedHost {
public:
    InstalledHost() {
        SetUserHost(this);
        ClearHostLog();
    }
    ~InstalledHost() { SetUserHost(nullptr); }
    InstalledHost(const InstalledHost&) = delete;
    InstalledHost& operator=(const InstalledHost&) = delete;
};

// A program's own options, each run in an empty folder: "--help" prints the usage line and
// "--version" the version on standard output, ending 0; an unknown "--" option ends 2 with
// the usage on standard error. The program starts not: the folder stays empty.
inline void ExpectProgramOptionsAnswered(const std::string& program, const std::string& usageLine,
                                         const std::string& version) {
    TempDir dir("options");
    ASSERT_FALSE(dir.Path().empty());
    std::filesystem::create_directory(dir.Path("run"));
    const struct {
        const char* option;
        int status;
        const char* file;  // where the answer goes
        std::string text;
    } cases[] = {{"--help", 0, "out.txt", "Usage: " + usageLine + "\n"},
                 {"--version", 0, "out.txt", version + "\n"},
                 {"--nope", 2, "err.txt", "Usage: " + usageLine + "\n"}};
    for (const auto& c : cases) {
        std::string command = "cd '" + dir.Path("run") + "' && '" + program + "' " + c.option +
                              " > ../out.txt 2> ../err.txt < /dev/null";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.option;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.option;
        std::string answer = ReadFile(dir.Path(c.file));
        EXPECT_NE(answer.find(c.text), std::string::npos) << c.option << ": " << answer;
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path("run"))) << c.option;
    }
}

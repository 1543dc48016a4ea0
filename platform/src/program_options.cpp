/*
 * Handles the options every program shares before it starts. --help and --version print to stdout
 * and ask for exit status 0, and an unknown "--" option prints the usage to stderr and asks for 2.
 * Otherwise -1 tells the caller to go on. The version line comes from the executable's version
 * resource: its product name and version, falling back to the file name.
 */
#include "platform/program_options.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/sysutils.h"
#include "platform/version_info.h"

namespace {

// A string of the program's version block, empty without one.
std::string VersionString(const std::vector<char>& block, const char* key) {
    // The first translation entry holds two 16-bit little-endian words that form the string
    // block's path: bytes 09 04 B0 04 give "\\StringFileInfo\\040904B0\\" followed by the key.
    const char* value = nullptr;
    uint32_t length = 0;
    if (!VerQueryValue(block, "\\VarFileInfo\\Translation", value, length) || length < 4) return {};
    auto word = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(value[i]) |
                                                          static_cast<unsigned char>(value[i + 1]) << 8); };
    char sub[64];
    std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%04X%04X\\%s", word(0), word(2), key);
    if (!VerQueryValue(block, sub, value, length)) return {};
    // The value may or may not end in a terminator within length; strnlen cuts at whichever comes
    // first.
    return std::string(value, strnlen(value, length));
}

std::string ProgramVersion() {
    std::string exe = ExecutablePath();
    std::vector<char> block;
    uint32_t size = GetFileVersionInfoSize(exe);
    // Without a version resource the line is just the executable's file name.
    if (size == 0 || !GetFileVersionInfo(exe, size, block)) return ToUtf8(ExtractFileName(exe));
    std::string name = VersionString(block, "ProductName"), version = VersionString(block, "ProductVersion");
    return ToUtf8((name.empty() ? ExtractFileName(exe) : name) + (version.empty() ? "" : " " + version));
}

}  // namespace

std::string ProgramUsage(const std::string& usageLine) {
    return "Usage: " + usageLine +
           "\n"
           "  --answers FILE  answer the program's questions and forms from FILE, one answer a line\n"
           "  --headless      run in the terminal even when a display is present\n"
           "  --help          show this text and exit\n"
           "  --version       show the program's version and exit\n";
}

// --answers skips its argument whatever it looks like, --headless is accepted, and arguments not
// starting with "--" are left to the caller.
int AnswerProgramOptions(int argc, char** argv, const std::string& usageLine) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--answers") == 0) {
            ++i;  // its file, whatever its name
        } else if (std::strcmp(arg, "--help") == 0) {
            std::fputs(ProgramUsage(usageLine).c_str(), stdout);
            return 0;
        } else if (std::strcmp(arg, "--version") == 0) {
            std::printf("%s\n", ProgramVersion().c_str());
            return 0;
        } else if (std::strncmp(arg, "--", 2) == 0 && std::strcmp(arg, "--headless") != 0) {
            std::fprintf(stderr, "%s: unknown option %s\n%s", ExtractFileName(argv[0]).c_str(), arg,
                         ProgramUsage(usageLine).c_str());
            return 2;
        }
    }
    return -1;
}

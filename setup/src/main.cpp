// Setup: installs from the installation script beside the program.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/program_options.h"
#include "platform/version_info.h"
#include "platform/windows.h"
#include "screen/screen_host.h"
#include "setup/installer.h"

// Version resource: each key and each value ends in a NUL, and the pairs follow one another
// directly.
SUITE_VERSION_BLOCK(1, 0, 0, 0,
                    "CompanyName\0ZARIX\0"
                    "FileDescription\0Instalace\0"
                    "FileVersion\0" "1.00\0"
                    "InternalName\0Setup\0"
                    "OriginalFilename\0Setup\0"
                    "ProductName\0Setup\0"
                    "ProductVersion\0" "1.00\0");

constexpr char kUsage[] = "Setup [--answers FILE] [--headless]";

int main(int argc, char** argv) {
    // A non-negative status means the options were answered here, and the program ends with that
    // status. A negative status goes on to the installation.
    if (int status = AnswerProgramOptions(argc, argv, kUsage); status >= 0) return status;
    Application().SetTitle("Instalace");
    bool onScreen = StartScreen(argc, argv);
    TAnswerFileHost answers;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], error;
        // If "--answers" is the last argument, there is no file after it, so it falls to the
        // unknown-argument branch and exits with status 2.
        if (arg == "--answers" && i + 1 < argc) {
            if (!answers.LoadFile(FromOsName(argv[++i]), error)) {
                std::fprintf(stderr, "Setup: %s\n", ToUtf8(error).c_str());
                return 2;
            }
            // The host is registered only after its file has loaded. It is unregistered at the
            // end, after RunSetup and before answers goes out of scope.
            SetUserHost(&answers);
        } else {
            std::fprintf(stderr, "Setup: unknown argument %s\n%s", arg.c_str(), ProgramUsage(kUsage).c_str());
            return 2;
        }
    }
    int status = setup::RunSetup(ExecutablePath());
    SetUserHost(nullptr);
    if (onScreen) StopScreen();
    return BatchExitStatus(status, onScreen);
}

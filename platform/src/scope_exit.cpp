#include "platform/scope_exit.h"

#include <cstdio>

#include "platform/host.h"

void ReportCleanupFailure(const char* what) noexcept {
    std::fprintf(stderr, "cleanup failed: %s\n", what ? what : "unknown exception");
    // A failure the user was told of, like a failure box: a batch run ends with status 1.
    try {
        NoteErrorShown();
    } catch (...) {
        // Setting a flag raises nothing; this only keeps the function noexcept.
    }
}

/*
 * Lets a command-line program check that its standard output was written. Flush records the errno
 * of the first failed flush in g_Failure, and Checked reports that first reason even when a later
 * flush succeeds.
 */
#include "platform/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The reason of the first failed flush; 0 while none failed.
int g_Failure = 0;

}  // namespace

bool StandardOutput::Flush() {
    // errno is cleared first, so a value left over from an earlier call is not taken as the
    // reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return true;
    }
    if (g_Failure == 0) {
        g_Failure = errno != 0 ? errno : EIO;
    }
    return false;
}

int StandardOutput::Checked(int status, const char* program) {
    if (Flush()) {
        return status;
    }
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                 std::strerror(g_Failure));
    // A nonzero status is kept. Only 0 becomes 1.
    return status == 0 ? 1 : status;
}

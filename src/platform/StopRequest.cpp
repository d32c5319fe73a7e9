/*
 * The POSIX side of StopRequest. SIGINT and SIGTERM share one handler that only sets a flag, which
 * Made reads, and nothing clears that flag.
 */
#include "platform/StopRequest.h"

#include <signal.h>

namespace {

volatile sig_atomic_t g_Made = 0;

void OnSignal(int) {
    g_Made = 1;
}

}  // namespace

void StopRequest::Catch() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequest::Made() {
    return g_Made != 0;
}

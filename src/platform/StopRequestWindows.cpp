#include "platform/StopRequest.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<bool> g_Made = false;

// Runs on a thread of its own; true keeps the program from ending at once.
BOOL WINAPI OnControl(DWORD) {
    g_Made = true;
    return TRUE;
}

}  // namespace

void StopRequest::Catch() {
    SetConsoleCtrlHandler(OnControl, TRUE);
}

bool StopRequest::Made() {
    return g_Made;
}

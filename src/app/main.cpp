/*
 * Entry point. A lone --help or --version is answered on standard output and the program exits
 * with the status that StandardOutput::Checked gives, before any MIDI or window setup. Any other
 * command line installs the default MIDI backends, builds the application object with the full
 * arguments and runs its InitInstance, then returns 0.
 */
#include <cstdio>
#include <cstring>

#include "midi/MidiSystem.h"
#include "midi/backends/MidiBackends.h"
#include "platform/StandardOutput.h"
#include "platform/VersionResource.h"
#include "ui/CSonavistApp.h"

namespace {

constexpr const char* kUsage =
    "usage: sonavist [--help | --version]\n"
    "Opens the Sonavist window: browse folders for EX5/EX5R/EX7 voice banks (*.s1v), send a\n"
    "voice to the instrument, identify it and audition the voice. Each job appends to\n"
    "Sonavist.log in the current directory; the settings live in\n"
#ifdef _WIN32
    "HKEY_CURRENT_USER\\Software\\Classes\\VirtualStore\\MACHINE\\Software\\Sonavist\\Settings.\n"
    "Other options go to Qt.\n";
#else
    "$XDG_CONFIG_HOME/Sonavist/HKEY_LOCAL_MACHINE.reg. Other options go to Qt.\n";
#endif

// Answers --help and --version before any window exists, so they work without a display.
bool AnswersAlone(int argc, char** argv, int& status) {
    // Only a single argument is answered here. A command line with options for Qt or several flags
    // goes on to the window unchanged.
    if (argc != 2) {
        return false;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("sonavist %s\n", VersionResource::Text().c_str());
    } else {
        return false;
    }
    status = StandardOutput::Checked(0, "sonavist");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = 0; AnswersAlone(argc, argv, status)) {
        return status;
    }
    // Installed before the application object is built, so a MIDI driver is in place for anything
    // it starts.
    MidiSystem::Install(MidiBackends::CreateDefault());
    CSonavistApp app(argc, argv);
    app.InitInstance();
    return 0;
}

/*
 * Prints each MIDI input and output device as a tab-separated line of direction, index and name,
 * inputs first. An error while listing goes to ReportError and gives exit status 1. A server that
 * did not answer gives only a warning.
 */
#include "PortsCommand.h"

#include <cstdio>

#include "CliArguments.h"
#include "TerminalText.h"
#include "conversation/EXParams.h"
#include "midi/MidiInWin.h"
#include "midi/MidiOutWin.h"
#include "midi/MidiSystem.h"
#include "midi/backends/MidiBackends.h"
#include "voice/EXException.h"

namespace {

// Each name is read into a fixed buffer of EXParams::kTextSize bytes and then escaped as UTF-8. A
// name holding a tab or another control therefore cannot break the three-column line.
void List(const char* direction, uint32_t count, int (*name)(int32_t, char*, uint32_t)) {
    char text[EXParams::kTextSize];
    for (uint32_t i = 0; i < count; ++i) {
        name(static_cast<int32_t>(i), text, sizeof text);
        std::printf("%s\t%u\t%s\n", direction, i, TerminalText::Utf8(text).c_str());
    }
}

}  // namespace

int PortsCommand::Run(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    if (const int status = ParseArguments(CliArguments(), args, positional)) {
        return status;
    }
    if (const int status = CheckArguments(positional, {})) {
        return status;
    }
    MidiDriver& driver = MidiSystem::Driver();
    // Whether the lambda completed decides the exit status.
    const bool listed = EXException::Catch(
        [&] {
            List("in", driver.InCount(), &MidiInWin::GetDeviceName);
            List("out", driver.OutCount(), &MidiOutWin::GetDeviceName);
        },
        ReportError);
    // A server that did not answer in time lists nothing, which would read as no devices.
    if (const char* server = MidiBackends::Unanswered()) {
        std::fprintf(stderr, "%s: warning: the %s did not answer; its devices are not listed\n",
                     Name(), server);
    }
    return listed ? 0 : 1;
}

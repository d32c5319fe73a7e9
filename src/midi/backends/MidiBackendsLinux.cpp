/*
 * On Linux, lists the RtMidi driver before the JACK driver, and names the JACK server as
 * unanswered when its client reports that it did not answer.
 */
#include "midi/backends/MidiBackends.h"

#include "midi/jack/JackClient.h"
#include "midi/jack/JackDriver.h"
#include "midi/rtmidi/RtMidiDriver.h"

std::vector<std::shared_ptr<MidiDriver>> MidiBackends::MachineDrivers() {
    return {std::make_shared<RtMidiDriver>(), std::make_shared<JackDriver>()};
}

const char* MidiBackends::Unanswered() {
    return JackClient::Unanswered() ? "JACK server" : nullptr;
}

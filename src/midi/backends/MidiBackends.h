#pragma once

#include <memory>
#include <vector>

#include "midi/MidiDriver.h"
#include "midi/virtual/VirtualInstrument.h"

// The one place that lists the backends, in the order their devices are numbered: the real
// devices first, then the virtual instrument, which is always there.
class MidiBackends {
public:
    // The process's virtual instrument; every chain made here plays this one.
    static std::shared_ptr<VirtualInstrument> Instrument();
    static std::shared_ptr<MidiDriver> CreateDefault();
    // The virtual instrument alone: device 0 in and out, whatever the machine has.
    static std::shared_ptr<MidiDriver> CreateVirtualOnly();
    // The server whose devices the last listing left out because it did not answer in time
    // ("JACK server"); null when every backend answered.
    static const char* Unanswered();

private:
    // The machine's own MIDI backends, in order; one file per platform.
    static std::vector<std::shared_ptr<MidiDriver>> MachineDrivers();
};

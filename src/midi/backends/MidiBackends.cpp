/*
 * Builds MIDI driver chains. Each chain holds the machine's drivers followed by a driver for the
 * one shared virtual instrument, and a CompositeDriver combines them.
 */
#include "midi/backends/MidiBackends.h"

#include "midi/CompositeDriver.h"
#include "midi/virtual/VirtualInstrumentDriver.h"

std::shared_ptr<VirtualInstrument> MidiBackends::Instrument() {
    // A function-local static is created once, on first use, and thread-safely, so every caller
    // and every chain shares the same instrument.
    static const auto instrument = std::make_shared<VirtualInstrument>();
    return instrument;
}

namespace {

// The given backends, then the virtual instrument.
std::shared_ptr<MidiDriver> Chain(std::vector<std::shared_ptr<MidiDriver>> backends) {
    backends.push_back(std::make_shared<VirtualInstrumentDriver>(MidiBackends::Instrument()));
    return std::make_shared<CompositeDriver>(std::move(backends));
}

}  // namespace

std::shared_ptr<MidiDriver> MidiBackends::CreateDefault() {
    return Chain(MachineDrivers());
}

std::shared_ptr<MidiDriver> MidiBackends::CreateVirtualOnly() {
    return Chain({});
}

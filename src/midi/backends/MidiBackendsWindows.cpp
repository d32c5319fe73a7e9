#include "midi/backends/MidiBackends.h"

#include "midi/winmm/WinMmDriver.h"

std::vector<std::shared_ptr<MidiDriver>> MidiBackends::MachineDrivers() {
    return {std::make_shared<WinMmDriver>()};
}

// WinMM lists its devices without a server to wait for.
const char* MidiBackends::Unanswered() {
    return nullptr;
}

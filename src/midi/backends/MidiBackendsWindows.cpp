#include "midi/backends/MidiBackends.h"

#include "midi/winmm/WinMmDriver.h"

std::vector<std::shared_ptr<MidiDriver>> MidiBackends::MachineDrivers() {
    return {std::make_shared<WinMmDriver>()};
}

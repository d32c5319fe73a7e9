#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// The loopback winmm.dll's own controls, found in the winmm.dll this process loaded; none of them
// when that is the system's.
struct LoopbackControls {
    static constexpr const char* kName = "Sonavist Loopback";

    // Present again, with an instrument that has received nothing.
    void (*plugIn)() = nullptr;
    // Gone: what is on its way comes back unsent, and sending fails.
    void (*unplug)() = nullptr;
    // Copies received message `index` as far as it fits; its length, or -1 when there is none.
    int (*received)(uint32_t index, uint8_t* buffer, uint32_t size) = nullptr;

    static LoopbackControls Find() {
        LoopbackControls found;
        const HMODULE winmm = GetModuleHandleA("winmm.dll");
        if (winmm != nullptr) {
            Load(winmm, "SonavistLoopbackPlugIn", found.plugIn);
            Load(winmm, "SonavistLoopbackUnplug", found.unplug);
            Load(winmm, "SonavistLoopbackReceived", found.received);
        }
        return found;
    }

    bool Present() const { return plugIn != nullptr && unplug != nullptr && received != nullptr; }

    // Every message the instrument has received, in order; none when the loopback is not loaded.
    std::vector<std::vector<uint8_t>> Received() const {
        std::vector<std::vector<uint8_t>> messages;
        for (uint32_t i = 0; Present(); ++i) {
            const int length = received(i, nullptr, 0);
            if (length < 0) {
                break;
            }
            std::vector<uint8_t> message(static_cast<std::size_t>(length));
            received(i, message.data(), static_cast<uint32_t>(length));
            messages.push_back(std::move(message));
        }
        return messages;
    }

private:
    template <typename Function>
    static void Load(HMODULE module, const char* name, Function& function) {
        function =
            reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
};

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "voice/EX5Patch.h"

class VoiceSource;

// A voice as it travels from one bank into another: its common block and the elements it uses,
// in element-number order. Whatever a voice comes from (a bank slot, a bulk dump) gives it as an
// EX5Patch first, so every source leaves out the same elements.
struct CarriedVoice {
    struct Element {
        uint8_t number;  // 0 to 3
        std::array<uint8_t, EX5Patch::kElementSize> block;
    };

    std::array<uint8_t, EX5Patch::kCommonSize> common{};
    std::vector<Element> elements;

    // The patch's common block and its elements whose blocks do not begin with 0xFF.
    static CarriedVoice OfPatch(const EX5Patch& patch);
    // The voice in a slot (from 0) of a bank or file of dumps as sending it would assemble it:
    // none for a drum voice or a voice without elements, with *refusal set to the text the send
    // shows.
    static std::optional<CarriedVoice> OfSlot(const VoiceSource& bank, int voice,
                                              const char** refusal);
};

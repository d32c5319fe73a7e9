/*
 * Builds a CarriedVoice from a patch by copying its common block and keeping each element whose
 * first byte is not the unused marker, numbered by its position; OfSlot first assembles the slot's
 * patch through the source.
 */
#include "voice/CarriedVoice.h"

#include "voice/VoiceSource.h"

CarriedVoice CarriedVoice::OfPatch(const EX5Patch& patch) {
    CarriedVoice voice;
    voice.common = patch.m_Common;
    for (size_t number = 0; number < patch.m_Elements.size(); ++number) {
        if (patch.m_Elements[number][0] != EX5Patch::kUnusedElement) {
            voice.elements.push_back({static_cast<uint8_t>(number), patch.m_Elements[number]});
        }
    }
    return voice;
}

std::optional<CarriedVoice> CarriedVoice::OfSlot(const VoiceSource& bank, int voice,
                                                 const char** refusal) {
    const auto patch = bank.TryPatchForRow(bank.VoiceRow(voice), refusal);
    if (!patch) {
        return std::nullopt;
    }
    return OfPatch(*patch);
}

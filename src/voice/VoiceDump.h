#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "voice/EX5Patch.h"

// One voice read back from a voice bulk dump: its common block and its one to four element
// blocks, the dump's padding dropped. The device number and address bytes are not kept: the
// voice is sent as every voice is.
class VoiceDump {
public:
    enum class Kind { Voice, BadChecksum, Other };

    // What a System Exclusive message (F0 to F7) is: a voice dump, one whose checksum fails (right
    // maker, model, length and ending), or anything else.
    static Kind Classify(std::span<const uint8_t> message);
    // The voice of a message Classify finds a Voice; none for any other message.
    static std::optional<VoiceDump> Unpack(std::span<const uint8_t> message);

    // Copies the blocks into the patch, elements beyond the dump's marked unused; false when no
    // element is in use, as for a bank voice.
    bool FillPatch(EX5Patch& patch) const;

    std::array<uint8_t, EX5Patch::kCommonSize> m_Common{};
    std::vector<std::array<uint8_t, EX5Patch::kElementSize>> m_Elements;
};

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class VoiceBank;
class VoiceDump;

// A 64-bit hash of the bytes a voice's bulk dump carries, its name left out, so that the same
// voice saved under another name or in another bank is recognised.
class VoiceFingerprint {
public:
    static uint64_t Of(const VoiceBank& bank, int voice, const std::array<int, 4>& elements);
    // The same for a voice read from a dump, so that a bank's voice and its export match.
    static uint64_t Of(const VoiceDump& dump);
    // MurmurHash64A: fast on whole words, and the same on every machine and build.
    static uint64_t Hash(const uint8_t* data, size_t length);

private:
    // The common block after the name, then the elements in use.
    static uint64_t OfBlocks(std::span<const uint8_t> common,
                             const std::vector<std::span<const uint8_t>>& elements);
};

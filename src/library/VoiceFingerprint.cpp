/*
 * Builds a voice's fingerprint from either a bank slot or a dump by collecting the same blocks,
 * the common block and then the element blocks, and passing them to OfBlocks. OfBlocks
 * concatenates them without the name, skips elements marked unused and hashes the result with
 * Hash. Because both routes feed the same bytes, a bank's voice and its exported dump give the
 * same value.
 */
#include "library/VoiceFingerprint.h"

#include <cstring>
#include <span>

#include "voice/EX5Patch.h"
#include "voice/VoiceBank.h"
#include "voice/VoiceDump.h"

namespace {

// The name occupies the start of the common block, so the parameters begin right after it.
constexpr size_t kParametersStart = VoiceBank::kNameLength;
// This is the largest possible concatenation: the common block without its name, plus every
// element block.
constexpr size_t kMaxData =
    EX5Patch::kCommonSize - kParametersStart + EX5Patch::kElementCount * EX5Patch::kElementSize;

}  // namespace

uint64_t VoiceFingerprint::Of(const VoiceBank& bank, int voice,
                              const std::array<int, 4>& elements) {
    std::vector<std::span<const uint8_t>> blocks;
    for (const int block : elements) {
        // A negative block number means the voice has no element in that position.
        if (block >= 0) {
            blocks.push_back(bank.ElementBlock(block));
        }
    }
    return OfBlocks(bank.CommonBlock(voice), blocks);
}

uint64_t VoiceFingerprint::Of(const VoiceDump& dump) {
    const std::vector<std::span<const uint8_t>> blocks(dump.m_Elements.begin(),
                                                       dump.m_Elements.end());
    return OfBlocks(dump.m_Common, blocks);
}

uint64_t VoiceFingerprint::OfBlocks(std::span<const uint8_t> common,
                                    const std::vector<std::span<const uint8_t>>& elements) {
    std::array<uint8_t, kMaxData> data;
    const std::span<const uint8_t> parameters = common.subspan(kParametersStart);
    std::memcpy(data.data(), parameters.data(), parameters.size());
    size_t length = parameters.size();
    for (const std::span<const uint8_t> element : elements) {
        // The dump leaves such a block out.
        if (element[0] == EX5Patch::kUnusedElement || length + element.size() > data.size()) {
            continue;
        }
        std::memcpy(data.data() + length, element.data(), element.size());
        length += element.size();
    }
    return Hash(data.data(), length);
}

uint64_t VoiceFingerprint::Hash(const uint8_t* data, size_t length) {
    constexpr uint64_t m = 0xc6a4a7935bd1e995ULL;
    constexpr int r = 47;
    uint64_t h = 0x5A5A5A5A5A5A5A5AULL ^ (length * m);
    const size_t words = length / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t k = 0;
        // Assembles each 8-byte word least significant byte first, whatever the machine's byte
        // order, so every build gives the same hash.
        for (int b = 7; b >= 0; --b) {
            k = (k << 8) | data[8 * i + static_cast<size_t>(b)];
        }
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    // Bytes left over after whole words are mixed in one by one; e.g. a length of 21 gives 2 words
    // and 5 tail bytes, at offsets 16 to 20.
    const size_t tail = length & 7;
    if (tail) {
        for (size_t b = 0; b < tail; ++b) {
            h ^= uint64_t{data[8 * words + b]} << (8 * b);
        }
        h *= m;
    }
    // A final mix spreads the last input bits across the whole result.
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

/*
 * Recognises a voice bulk dump by its framing and checksum, and turns its packed data into a
 * common block and one to four element blocks. ElementsOfFrame checks the frame and the length and
 * gives the element count, and Classify adds the checksum test. Unpack calls Classify, unpacks
 * each group of eight bytes, then cuts the result into blocks. FillPatch later copies those blocks
 * into a patch.
 */
#include "voice/VoiceDump.h"

#include <algorithm>

#include "voice/EX5Parser.h"

namespace {

constexpr size_t kFraming = 11;  // F0 43 0n 5B, two count bytes, three address bytes, sum, F7
constexpr size_t kDataStart = 9;
constexpr size_t kCountStart = 4;
constexpr uint8_t kMaker = 0x43;
constexpr uint8_t kModel = 0x5B;
constexpr uint8_t kEnd = 0xF7;
constexpr size_t kGroup = 8;
// The packed byte counts of one to four elements.
constexpr size_t kCounts[] = {424, 576, 728, 880};

// Element count 1 to 4 for a message with the framing of a voice dump, else 0.
size_t ElementsOfFrame(std::span<const uint8_t> message) {
    if (message.size() < kFraming || message[1] != kMaker || (message[2] & 0xF0) != 0 ||
        message[3] != kModel || message.back() != kEnd || message[4] >= 0x80 ||
        message[5] >= 0x80) {
        return 0;
    }
    // The count is 14 bits, seven from each byte: 424 arrives as 0x03 0x28 and gives 3 << 7 | 40.
    const size_t count = static_cast<size_t>(message[4]) << 7 | message[5];
    // The count covers the data alone, so a count of 424 needs a message of exactly 435 bytes.
    if (message.size() != count + kFraming) {
        return 0;
    }
    // The position in kCounts gives the element count: 728 is the third entry, so 3.
    const auto* known = std::find(std::begin(kCounts), std::end(kCounts), count);
    return known == std::end(kCounts) ? 0 : static_cast<size_t>(known - std::begin(kCounts)) + 1;
}

}  // namespace

VoiceDump::Kind VoiceDump::Classify(std::span<const uint8_t> message) {
    if (ElementsOfFrame(message) == 0) {
        return Kind::Other;
    }
    // The checksum makes the low seven bits of the count, address, data and itself add up to 0.
    const size_t summed = message.size() - kCountStart - 1;
    // The sum runs from the first count byte through the checksum and leaves out F7: 430 bytes of
    // a 435-byte message.
    return EX5Parser().Checksum(&message[kCountStart], summed) == 0 ? Kind::Voice
                                                                    : Kind::BadChecksum;
}

std::optional<VoiceDump> VoiceDump::Unpack(std::span<const uint8_t> message) {
    if (Classify(message) != Kind::Voice) {
        return std::nullopt;
    }
    const size_t elements = ElementsOfFrame(message);
    std::vector<uint8_t> bytes;
    const std::span<const uint8_t> packed = message.subspan(kDataStart, message.size() - kFraming);
    // Every eight packed bytes give seven. The eighth holds bit 7 of the other seven, so a high
    // byte of 0x05 sets bit 7 of bytes 0 and 2. A partial group at the end is dropped.
    for (size_t group = 0; group + kGroup <= packed.size(); group += kGroup) {
        const uint8_t high = packed[group + kGroup - 1];
        for (size_t k = 0; k + 1 < kGroup; ++k) {
            bytes.push_back(
                static_cast<uint8_t>((packed[group + k] & 0x7F) | ((high >> k & 1) << 7)));
        }
    }
    VoiceDump voice;
    std::copy_n(bytes.begin(), EX5Patch::kCommonSize, voice.m_Common.begin());
    voice.m_Elements.resize(elements);
    for (size_t e = 0; e < elements; ++e) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(EX5Patch::kCommonSize +
                                                                EX5Patch::kElementSize * e),
                    EX5Patch::kElementSize, voice.m_Elements[e].begin());
    }
    return voice;
}

bool VoiceDump::FillPatch(EX5Patch& patch) const {
    patch.m_Common = m_Common;
    int used = 0;
    for (size_t e = 0; e < EX5Patch::kElementCount; ++e) {
        std::array<uint8_t, EX5Patch::kElementSize>& target = patch.m_Elements[e];
        if (e < m_Elements.size()) {
            target = m_Elements[e];
            used += target[0] != EX5Patch::kUnusedElement;
        } else {
            // Only the first four bytes of an element beyond the dump are marked; the rest keep
            // what the patch already held.
            std::fill_n(target.begin(), 4, EX5Patch::kUnusedElement);
        }
    }
    // False when every element, copied or marked, begins with kUnusedElement, even if the dump
    // carried elements.
    return used > 0;
}

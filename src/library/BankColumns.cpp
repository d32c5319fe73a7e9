/*
 * Turns a bank's voice list into three fixed-width column strings and reads single slots back from
 * them. Pack fills codes with spaces and the other two columns with zeros, so an empty slot reads
 * as a blank code, an empty name and fingerprint 0. A later voice with the same slot overwrites an
 * earlier one. The accessors find a slot's field at slot times the column width in the views;
 * IsWhole lets a reader check the sizes before using them.
 */
#include "library/BankColumns.h"

#include <cstring>

#include "voice/VoiceBank.h"

namespace {

constexpr size_t kVoices = VoiceBank::kVoiceCount;

// A negative slot becomes a huge value (-1 gives SIZE_MAX), so Pack's range check skips it as
// well.
size_t Slot(int slot) {
    return static_cast<size_t>(slot);
}

}  // namespace

std::array<std::string, 3> BankColumns::Pack(const std::vector<IndexedVoice>& voices) {
    std::string codes(kVoices * kCodeWidth, ' ');
    std::string names(kVoices * kNameWidth, '\0');
    std::string fingerprints(kVoices * kFingerprintWidth, '\0');
    for (const IndexedVoice& voice : voices) {
        const size_t slot = Slot(voice.slot);
        if (slot >= kVoices) {
            continue;
        }
        std::memcpy(&codes[slot * kCodeWidth], voice.code.data(),
                    std::min(voice.code.size(), kCodeWidth));
        // At most kNameLength bytes are copied, so the last byte of each field stays zero.
        std::memcpy(&names[slot * kNameWidth], voice.name.data(),
                    std::min(voice.name.size(), VoiceBank::kNameLength));
        for (size_t byte = 0; byte < kFingerprintWidth; ++byte) {
            // Least significant byte first: 0x0102 is stored as 02 01 followed by six zeros.
            fingerprints[slot * kFingerprintWidth + byte] =
                static_cast<char>(voice.fingerprint >> (8 * byte));
        }
    }
    return {std::move(codes), std::move(names), std::move(fingerprints)};
}

bool BankColumns::IsWhole() const {
    return codes.size() == kVoices * kCodeWidth && names.size() == kVoices * kNameWidth &&
           fingerprints.size() == kVoices * kFingerprintWidth;
}

std::string BankColumns::Code(int slot) const {
    // string_view::substr throws std::out_of_range when the offset passes the column's end.
    return std::string(codes.substr(Slot(slot) * kCodeWidth, kCodeWidth));
}

std::string BankColumns::Name(int slot) const {
    const std::string_view name = names.substr(Slot(slot) * kNameWidth, VoiceBank::kNameLength);
    // The name ends at its first zero; a name filling all kNameLength bytes is taken whole.
    return std::string(name.substr(0, name.find('\0')));
}

uint64_t BankColumns::Fingerprint(int slot) const {
    uint64_t value = 0;
    // Reads from the last, most significant byte down, undoing Pack's order.
    for (size_t byte = kFingerprintWidth; byte-- > 0;) {
        value = (value << 8) |
                static_cast<uint8_t>(fingerprints[Slot(slot) * kFingerprintWidth + byte]);
    }
    return value;
}

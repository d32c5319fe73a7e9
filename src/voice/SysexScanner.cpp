/*
 * Finds each F0, runs over data bytes to the next status byte, and keeps the message only when
 * that byte is F7; e.g. F0 43 F0 43 F7 drops the first message and keeps F0 43 F7.
 */
#include "voice/SysexScanner.h"

namespace {

constexpr uint8_t kStart = 0xF0;
constexpr uint8_t kEnd = 0xF7;
constexpr uint8_t kStatusBit = 0x80;

}  // namespace

std::vector<std::vector<uint8_t>> SysexScanner::Messages(std::span<const uint8_t> stream) {
    std::vector<std::vector<uint8_t>> messages;
    size_t at = 0;
    while (at < stream.size()) {
        if (stream[at] != kStart) {
            ++at;
            continue;
        }
        size_t end = at + 1;
        while (end < stream.size() && !(stream[end] & kStatusBit)) {
            ++end;
        }
        if (end < stream.size() && stream[end] == kEnd) {
            messages.emplace_back(stream.begin() + at, stream.begin() + end + 1);
            ++end;
        }
        // A status byte that broke the message may itself start the next one.
        at = end;
    }
    return messages;
}

#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The System Exclusive messages of a raw ".syx" stream, each from F0 to F7 inclusive, in stream
// order. Bytes outside messages are skipped; a message broken by another status byte is dropped
// and the scan goes on from that byte; a message cut off by the end of the stream is dropped.
class SysexScanner {
public:
    static std::vector<std::vector<uint8_t>> Messages(std::span<const uint8_t> stream);
};

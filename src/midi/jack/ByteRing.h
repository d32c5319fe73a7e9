#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// A ring of bytes between one writing thread and one reading thread, without locks, so that the
// JACK process callback never waits. Its counters are atomics, which the thread sanitizer can
// follow (libjack's ring it cannot).
class ByteRing {
public:
    explicit ByteRing(std::size_t capacity);
    ByteRing(const ByteRing&) = delete;
    ByteRing& operator=(const ByteRing&) = delete;

    // Writer side: the room left; copies in `length` bytes, which must fit.
    std::size_t WriteSpace() const;
    void Write(const void* data, std::size_t length);

    // Reader side: the bytes waiting; copies out the first `length` of them (false when fewer
    // wait); copies them out and lets them go (they must be there).
    std::size_t ReadSpace() const;
    bool Peek(void* dest, std::size_t length) const;
    void Read(void* dest, std::size_t length);

private:
    std::vector<uint8_t> m_Bytes;
    // Bytes ever written and ever read; each is stored only by its own side.
    std::atomic<std::size_t> m_Written{0};
    std::atomic<std::size_t> m_Read{0};
};

/*
 * Keeps a fixed buffer and two ever-growing counters, bytes written and bytes read. Their
 * difference is how full the ring is, and each counter modulo the capacity is where its side works
 * next. Each side loads the other's counter with acquire and stores its own with release, so the
 * copied bytes are visible before the count that announces them.
 */
#include "midi/jack/ByteRing.h"

#include <algorithm>
#include <cstring>

ByteRing::ByteRing(std::size_t capacity) : m_Bytes(capacity) {}

std::size_t ByteRing::WriteSpace() const {
    return m_Bytes.size() -
           (m_Written.load(std::memory_order_relaxed) - m_Read.load(std::memory_order_acquire));
}

void ByteRing::Write(const void* data, std::size_t length) {
    const std::size_t written = m_Written.load(std::memory_order_relaxed);
    const std::size_t at = written % m_Bytes.size();
    // A span past the end wraps: with capacity 8, written 14 and length 5, at is 6 and first is 2,
    // and the other 3 bytes go to the start.
    const std::size_t first = std::min(length, m_Bytes.size() - at);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::memcpy(m_Bytes.data() + at, bytes, first);
    std::memcpy(m_Bytes.data(), bytes + first, length - first);
    m_Written.store(written + length, std::memory_order_release);
}

std::size_t ByteRing::ReadSpace() const {
    return m_Written.load(std::memory_order_acquire) - m_Read.load(std::memory_order_relaxed);
}

bool ByteRing::Peek(void* dest, std::size_t length) const {
    if (ReadSpace() < length) {
        return false;
    }
    const std::size_t at = m_Read.load(std::memory_order_relaxed) % m_Bytes.size();
    const std::size_t first = std::min(length, m_Bytes.size() - at);
    auto* bytes = static_cast<uint8_t*>(dest);
    std::memcpy(bytes, m_Bytes.data() + at, first);
    std::memcpy(bytes + first, m_Bytes.data(), length - first);
    return true;
}

void ByteRing::Read(void* dest, std::size_t length) {
    static_cast<void>(Peek(dest, length));
    m_Read.store(m_Read.load(std::memory_order_relaxed) + length, std::memory_order_release);
}

/*
 * Gives an input driver five fixed 1024-byte buffers, each with a header whose data points into
 * this object, and a static callback that takes Instance() as its instance value. The callback
 * records each call under a mutex: for long data it copies the recorded bytes and flags, otherwise
 * it keeps only param1. All() and Buffers() then read those records from the test thread,
 * whichever thread the driver called from.
 */
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "midi/MidiDriver.h"

// Five 1024-byte input buffers, as the input port keeps them, and a driver callback that records
// what comes back (from any thread).
class TestInputBuffers {
public:
    static constexpr int kCount = 5;

    struct Returned {
        uint32_t message;
        std::vector<uint8_t> bytes;  // of a returned buffer
        uint32_t flags;
        std::uintptr_t param1;  // the packed message, for kMimData
    };

    TestInputBuffers() {
        for (int i = 0; i < kCount; ++i) {
            m_Headers[i].data = m_Data[i].data();
            m_Headers[i].bufferLength = static_cast<uint32_t>(m_Data[i].size());
        }
    }
    // Copying is deleted because each header's data pointer refers to this object's own arrays, so
    // a copy's headers would still point at the original's bytes.
    TestInputBuffers(const TestInputBuffers&) = delete;
    TestInputBuffers& operator=(const TestInputBuffers&) = delete;

    static void Callback(MidiHandle, uint32_t message, std::uintptr_t instance,
                         std::uintptr_t param1, std::uintptr_t) {
        auto* self = reinterpret_cast<TestInputBuffers*>(instance);
        Returned returned{message, {}, 0, param1};
        // Only for long data is param1 a header pointer; bytesRecorded, not bufferLength, bounds
        // the copy, so only what the driver wrote is kept.
        if (message == kMimLongData) {
            const auto* header = reinterpret_cast<const MidiHeader*>(param1);
            returned.bytes.assign(header->data, header->data + header->bytesRecorded);
            returned.flags = header->flags;
        }
        std::lock_guard lock(self->m_Mutex);
        self->m_Returned.push_back(std::move(returned));
    }

    std::uintptr_t Instance() { return reinterpret_cast<std::uintptr_t>(this); }
    MidiHeader* Header(int i) { return &m_Headers[i]; }

    // Returns a copy, so the caller can iterate while the callback keeps appending.
    std::vector<Returned> All() {
        std::lock_guard lock(m_Mutex);
        return m_Returned;
    }

    // The bytes of every returned buffer, in order.
    std::vector<std::vector<uint8_t>> Buffers() {
        std::vector<std::vector<uint8_t>> buffers;
        for (const Returned& r : All()) {
            if (r.message == kMimLongData) {
                buffers.push_back(r.bytes);
            }
        }
        return buffers;
    }

private:
    std::array<std::array<uint8_t, 1024>, kCount> m_Data{};
    std::array<MidiHeader, kCount> m_Headers;
    std::mutex m_Mutex;
    std::vector<Returned> m_Returned;
};

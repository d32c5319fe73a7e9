#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

struct _jack_client;

// Counts the JACK server's process cycles with a client of its own, so that a sender can wait
// until what it handed to another client of this process has had a cycle to leave in: RtMidi
// drops what does not fit one cycle's buffer.
class CycleCounter {
public:
    // Counts nothing (and waits for nothing) when no JACK server is reached.
    explicit CycleCounter(const std::string& clientName);
    ~CycleCounter();
    CycleCounter(const CycleCounter&) = delete;
    CycleCounter& operator=(const CycleCounter&) = delete;

    // Waits until `cycles` further cycles have run, or the limit has passed.
    void Await(uint64_t cycles, std::chrono::milliseconds limit) const;

private:
    static int OnProcess(uint32_t frames, void* self);

    _jack_client* m_Client = nullptr;
    std::atomic<uint64_t> m_Cycles{0};
};

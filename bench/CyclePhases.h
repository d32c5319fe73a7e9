#pragma once

#include <chrono>
#include <thread>

#include "midi/jack/JackClient.h"

// Starts each measured run a further tenth of a JACK cycle after the previous one ended. Runs
// that follow one another at once all meet the cycle at the same point, and that point alone
// would then decide how long every message waits for its cycle; a user's job meets it anywhere.
// Ten runs in a row cover the whole cycle evenly.
class CyclePhases {
public:
    explicit CyclePhases(std::chrono::microseconds period) : m_Period(period) {}
    // Of the running JACK server's cycle; no wait without a server.
    static CyclePhases OfJack() {
        const auto client = JackClient::Shared();
        return CyclePhases(client ? client->Period() : std::chrono::microseconds(0));
    }

    void WaitForNext() { std::this_thread::sleep_for(m_Period * (m_Next++ % kSteps) / kSteps); }

private:
    static constexpr int kSteps = 10;
    const std::chrono::microseconds m_Period;
    int m_Next = 0;
};

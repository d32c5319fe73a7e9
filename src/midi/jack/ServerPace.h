#pragma once

#include <atomic>
#include <chrono>

// How long the JACK server has taken to answer this process. A busy server answers late but
// answers; a stalled graph (a stopped client in it) holds every change for the server's own
// time-out. What waits for the server is given a few times its slowest answer so far, within
// bounds: a busy server gets the time it needs, a stalled one no more than kCeiling a wait.
class ServerPace {
public:
    static constexpr std::chrono::milliseconds kFloor{1500};
    static constexpr std::chrono::milliseconds kCeiling{10000};
    static constexpr int kFactor = 4;

    // The process's one record.
    static ServerPace& Process();

    void Answered(std::chrono::steady_clock::duration took);
    // kCeiling until the server has answered once.
    std::chrono::milliseconds Limit() const;

private:
    std::atomic<int64_t> m_SlowestUs{-1};
};

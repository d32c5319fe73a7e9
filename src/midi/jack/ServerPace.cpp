/*
 * Keeps the process's slowest server answer in microseconds, raised by a compare-exchange loop
 * that concurrent calls never lower.
 */
#include "midi/jack/ServerPace.h"

#include <algorithm>

ServerPace& ServerPace::Process() {
    static ServerPace pace;
    return pace;
}

void ServerPace::Answered(std::chrono::steady_clock::duration took) {
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    int64_t slowest = m_SlowestUs.load();
    while (us > slowest && !m_SlowestUs.compare_exchange_weak(slowest, us)) {
    }
}

std::chrono::milliseconds ServerPace::Limit() const {
    const int64_t slowest = m_SlowestUs.load();
    if (slowest < 0) {
        return kCeiling;
    }
    // For example, a slowest answer of 600000 us gives 2400 ms, while 100000 us gives 400 ms,
    // which is raised to the 1500 ms floor.
    const std::chrono::milliseconds paced{kFactor * slowest / 1000};
    return std::clamp(paced, std::chrono::milliseconds(kFloor),
                      std::chrono::milliseconds(kCeiling));
}

/*
 * Opens a JACK client that only counts process cycles, bumping an atomic counter on JACK's thread,
 * so another thread can poll it until some further cycles have run or a time limit passes.
 */
#include "CycleCounter.h"

#include <jack/jack.h>

#include <thread>

CycleCounter::CycleCounter(const std::string& clientName) {
    m_Client = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
    // A client that cannot set its callback or activate is closed and left null, so Await then
    // returns at once.
    if (m_Client != nullptr && (jack_set_process_callback(m_Client, &OnProcess, this) != 0 ||
                                jack_activate(m_Client) != 0)) {
        jack_client_close(m_Client);
        m_Client = nullptr;
    }
}

CycleCounter::~CycleCounter() {
    if (m_Client != nullptr) {
        jack_client_close(m_Client);
    }
}

int CycleCounter::OnProcess(uint32_t, void* self) {
    static_cast<CycleCounter*>(self)->m_Cycles.fetch_add(1);
    return 0;
}

void CycleCounter::Await(uint64_t cycles, std::chrono::milliseconds limit) const {
    if (m_Client == nullptr) {
        return;
    }
    // The target counts from now, so earlier cycles do not count: with 500 run and cycles 2, it
    // waits for 502.
    const uint64_t until = m_Cycles.load() + cycles;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (m_Cycles.load() < until && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/*
 * Bridges RtMidi's virtual ports to the virtual instrument. OnMessage runs on RtMidi's thread and
 * queues each message with its arrival time under m_Mutex, then wakes Run. Run pops one message at
 * a time and calls Serve with the lock released. Serve saves system exclusive messages, lets the
 * instrument answer, prints the outcome and sends any reply after the instrument's latency.
 * Transmit sends bulk dumps in kPiece pieces, paced at cable speed and, on JACK, by process
 * cycles. m_OutMutex keeps each single send whole between Transmit and Serve.
 */
#include "JackInstrument.h"

#include <cstdio>
#include <fstream>
#include <thread>

#include "midi/MidiOutQueue.h"

namespace {

// A cable carries this in 41 ms; every JACK period's buffer holds it.
constexpr std::size_t kPiece = 128;

void Report(RtMidiError::Type, const std::string& text, void*) {
    std::fprintf(stderr, "sonavist-virtual-ex5: %s\n", text.c_str());
}

}  // namespace

std::string JackInstrument::OutClientName(const std::string& clientName) {
    return clientName + "-out";
}

JackInstrument::JackInstrument(const std::string& clientName, std::string saveDir, RtMidi::Api api)
    : m_SaveDir(std::move(saveDir)),
      m_In(std::make_unique<RtMidiIn>(api, clientName)),
      m_Out(std::make_unique<RtMidiOut>(api, OutClientName(clientName))) {
    m_In->setErrorCallback(Report, nullptr);
    m_Out->setErrorCallback(Report, nullptr);
    // Lets system exclusive messages through while dropping MIDI timing and active sensing
    // messages.
    m_In->ignoreTypes(false, true, true);
    m_In->setCallback(OnMessage, this);
    m_In->openVirtualPort("in");
    m_Out->openVirtualPort("out");
    // Only JACK gets a cycle counter; with ALSA m_Cycles stays null and Transmit paces by wire
    // time alone.
    if (api == RtMidi::UNIX_JACK) {
        m_Cycles = std::make_unique<CycleCounter>(clientName + "-cycles");
    }
}

void JackInstrument::OnMessage(double, std::vector<unsigned char>* message, void* self) {
    auto* instrument = static_cast<JackInstrument*>(self);
    {
        std::lock_guard lock(instrument->m_Mutex);
        instrument->m_Queue.push_back(
            {std::chrono::steady_clock::now(), {message->begin(), message->end()}});
    }
    instrument->m_Arrived.notify_one();
}

void JackInstrument::Run() {
    std::unique_lock lock(m_Mutex);
    while (true) {
        // Stopping wins even while messages are still queued, and those are then left unserved.
        m_Arrived.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
        if (m_Stopping) {
            return;
        }
        const Arrival arrival = std::move(m_Queue.front());
        m_Queue.pop_front();
        // Unlocked while serving so OnMessage can keep queueing during a reply's latency sleep.
        lock.unlock();
        Serve(arrival);
        lock.lock();
    }
}

void JackInstrument::Stop() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Arrived.notify_one();
}

void JackInstrument::Serve(const Arrival& arrival) {
    const std::vector<uint8_t>& message = arrival.bytes;
    // Only messages starting with 0xF0, system exclusive, are saved; an empty message is still
    // handed to the instrument.
    if (!message.empty() && message.front() == 0xF0) {
        Save(message);
    }
    const auto outcome = m_Instrument.Receive(message.data(), message.size());
    // m_Received numbers each served message from 001.
    std::printf("%03d %s\n", ++m_Received, outcome.what.c_str());
    std::fflush(stdout);
    if (!outcome.reply.empty()) {
        // The latency counts from the request's arrival, so a backlog does not add to it.
        std::this_thread::sleep_until(arrival.at + m_Instrument.Latency());
        std::lock_guard lock(m_OutMutex);
        m_Out->sendMessage(outcome.reply.data(), outcome.reply.size());
    }
}

void JackInstrument::Save(const std::vector<uint8_t>& message) {
    if (m_SaveDir.empty()) {
        return;
    }
    char name[16];
    // Files are named 001.syx, 002.syx and so on in arrival order, and the counter advances even
    // when the write fails.
    std::snprintf(name, sizeof name, "%03d.syx", ++m_Saved);
    std::ofstream file(m_SaveDir + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(message.data()),
               static_cast<std::streamsize>(message.size()));
    if (!file) {
        std::fprintf(stderr, "sonavist-virtual-ex5: cannot write %s/%s\n", m_SaveDir.c_str(), name);
    }
}

void JackInstrument::Transmit(const std::vector<std::vector<uint8_t>>& messages,
                              std::chrono::milliseconds gap) {
    for (const std::vector<uint8_t>& message : messages) {
        for (std::size_t at = 0; at < message.size(); at += kPiece) {
            // A 300-byte message goes out as pieces of 128, 128 and 44 bytes.
            const std::size_t length = std::min(kPiece, message.size() - at);
            {
                std::lock_guard lock(m_OutMutex);
                m_Out->sendMessage(message.data() + at, length);
            }
            // The deadline is set before the cycle wait, so the wait and the cable time overlap
            // rather than add up.
            const auto wire = std::chrono::steady_clock::now() + MidiOutQueue::WireTime(length);
            // Two cycles: the one running may have begun before the piece was handed over.
            if (m_Cycles) {
                // Waits at most 5 s for cycles, so a stalled server still leaves the piece paced
                // by wire time.
                m_Cycles->Await(2, std::chrono::seconds(5));
            }
            std::this_thread::sleep_until(wire);
        }
        // The gap follows every message, the last one included.
        std::this_thread::sleep_for(gap);
    }
    std::printf("transmitted %zu voice%s\n", messages.size(), messages.size() == 1 ? "" : "s");
    std::fflush(stdout);
}

#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/MidiDriver.h"
#include "midi/jack/JackCallQueue.h"
#include "midi/jack/JackPort.h"

struct _jack_client;

// The program's one connection to a JACK server: opened on first use and kept until the program
// ends or the server goes away. An open device is served by a port of its own, registered on it
// and connected to the device. A close only stops serving it: the port stays registered and
// connected for the next open, which then changes nothing in the server's graph.
class JackClient {
public:
    static constexpr std::size_t kMaxPorts = 32;
    static constexpr std::chrono::milliseconds kDrainLimit{2000};

    // The running client, opened afresh when there is none or its server went away; null when no
    // server runs or the opening has not ended within the server's pace (ServerPace). libjack
    // prints nothing in this process.
    static std::shared_ptr<JackClient> Shared();
    // Whether the last Shared() that found no client gave up on a server that had not answered.
    static bool Unanswered();
    // Whether a server runs, without keeping a client.
    static bool ServerRuns();
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    bool Alive() const { return m_Alive; }
    // How long one process cycle lasts.
    std::chrono::microseconds Period() const;
    // The largest single MIDI event a port carries in one cycle.
    std::size_t MaxEventSize() const;
    // Full names of the other clients' MIDI ports one can read from (sources) or write to.
    std::vector<std::string> MidiPorts(bool sources) const;
    // Serves `port` with a port of its own connected to its device, within the server's pace.
    MidiResult Open(const std::shared_ptr<JackPort>& port);
    // The process callback serves the port no more once this returns; what was handed to an
    // output has left first, unless the server takes longer than kDrainLimit to carry it.
    void Close(const std::shared_ptr<JackPort>& port);

private:
    // One of the client's own ports, registered on first need and kept. The process callback
    // serves its user while an open holds it; an idle output is kept silent.
    struct Slot {
        std::atomic<_jack_port*> port{nullptr};  // set on the call thread, once
        std::atomic<JackPort*> user{nullptr};
        bool input = false;    // fixed before the port is set
        bool claimed = false;  // under m_SlotsMutex
        // On the call thread, while claimed: the device it is connected to (empty for none) and
        // the first cycle that surely carries that connection.
        std::string device;
        uint64_t usableFrom = 0;
    };

    explicit JackClient(_jack_client* client);
    static _jack_client* OpenClient(const std::string& name);
    // An activated client; null when there is none.
    static std::shared_ptr<JackClient> OpenActive();
    // Runs a call that waits for the server, and notes how long the server took to answer.
    static void Timed(const std::function<void()>& call);
    static int Process(uint32_t frames, void* client);
    static void OnShutdown(void* client);
    // An idle slot for the direction, one connected to `device` first; null when all are held.
    Slot* Claim(bool input, const std::string& device);
    void Release(Slot& slot);
    // On the call thread.
    MidiResult Connect(Slot& slot, const std::string& device);
    bool DeviceClientRuns(const std::string& device) const;
    // jack_connect or jack_disconnect between the slot's port and `device`, in the direction of
    // the data.
    using LinkCall = int (*)(_jack_client*, const char*, const char*);
    int Link(const Slot& slot, const std::string& device, LinkCall call);
    bool Register(Slot& slot);
    // Whether a wait for the server should go on, asked again and again.
    std::function<bool()> CyclesRun() const;
    // Waits for the cycles that may still be serving what was detached.
    void WaitForCycle() const;
    // Waits, at most kDrainLimit, for the cycles that write what the port still holds.
    void Drain(const JackPort& port) const;

    _jack_client* const m_Client;
    const std::string m_Prefix;  // "name:" of its own ports
    std::atomic<bool> m_Alive{true};
    std::atomic<uint64_t> m_Entered{0};  // process cycles begun
    std::atomic<uint64_t> m_Left{0};     // and ended
    std::mutex m_SlotsMutex;
    std::array<Slot, kMaxPorts> m_Slots;
    unsigned m_PortNumber = 0;  // on the call thread
    // Its thread ends before the client closes.
    std::unique_ptr<JackCallQueue> m_Calls = std::make_unique<JackCallQueue>();
};

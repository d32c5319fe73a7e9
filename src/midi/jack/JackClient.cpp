#include "midi/jack/JackClient.h"

#include "midi/jack/ServerPace.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

// What a MIDI port buffer spends on its own bookkeeping and the event's, with room to spare.
constexpr std::size_t kMidiBufferOverhead = 64;

constexpr char kClientPrefix[] = "Sonavist-";

std::atomic<bool> s_Unanswered{false};

void Quiet(const char*) {}

// A port of this program's client in any process ("Sonavist-<pid>:..."): such ports stay
// registered between jobs, and are no device.
bool IsProgramPort(const std::string& name) {
    const std::size_t digits = sizeof kClientPrefix - 1;
    const std::size_t colon = name.find(':');
    return name.rfind(kClientPrefix, 0) == 0 && colon != std::string::npos && colon > digits &&
           name.find_first_not_of("0123456789", digits) == colon;
}

}  // namespace

_jack_client* JackClient::OpenClient(const std::string& name) {
    // libjack prints on every call when no server runs; this process never wants that.
    static std::once_flag silenced;
    std::call_once(silenced, [] {
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
    });
    return jack_client_open(name.c_str(), JackNoStartServer, nullptr);
}

std::shared_ptr<JackClient> JackClient::Shared() {
    using Opened = std::shared_future<std::shared_ptr<JackClient>>;
    static std::mutex lock;
    // Never closed at exit: the server forgets the client of a process that ends, while closing
    // it would wait for what a stalled server still owes, seconds each.
    static auto* const shared = new std::shared_ptr<JackClient>();
    // Clients open on a thread of their own, as a stalled server holds an opening for many
    // seconds; a caller that gave up on one finds it here later.
    static auto* const opener = new JackCallQueue();
    static auto* const opening = new Opened();
    std::lock_guard guard(lock);
    if (*shared != nullptr && (*shared)->Alive()) {
        return *shared;
    }
    shared->reset();
    if (!opening->valid()) {
        auto task = std::make_shared<std::packaged_task<std::shared_ptr<JackClient>()>>(OpenActive);
        *opening = task->get_future().share();
        opener->Post([task] { (*task)(); });
    }
    const bool answered =
        opening->wait_for(ServerPace::Process().Limit()) == std::future_status::ready;
    if (answered) {
        *shared = opening->get();
        *opening = Opened();
    }
    s_Unanswered = !answered;
    return *shared;
}

bool JackClient::Unanswered() {
    return s_Unanswered;
}

std::shared_ptr<JackClient> JackClient::OpenActive() {
    jack_client_t* client = nullptr;
    Timed([&] { client = OpenClient(kClientPrefix + std::to_string(getpid())); });
    if (client == nullptr) {
        return nullptr;
    }
    std::shared_ptr<JackClient> opened(new JackClient(client));
    int activated = -1;
    Timed([&] { activated = jack_activate(client); });
    return activated == 0 ? opened : nullptr;
}

void JackClient::Timed(const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    ServerPace::Process().Answered(std::chrono::steady_clock::now() - start);
}

bool JackClient::ServerRuns() {
    jack_client_t* client = OpenClient("Sonavist probe");
    if (client == nullptr) {
        return false;
    }
    jack_client_close(client);
    return true;
}

JackClient::JackClient(_jack_client* client)
    : m_Client(client), m_Prefix(std::string(jack_get_client_name(client)) + ":") {
    jack_set_process_callback(m_Client, Process, this);
    jack_on_info_shutdown(
        m_Client, [](jack_status_t, const char*, void* self) { OnShutdown(self); }, this);
}

JackClient::~JackClient() {
    m_Calls.reset();
    jack_client_close(m_Client);
}

int JackClient::Process(uint32_t frames, void* client) {
    auto* self = static_cast<JackClient*>(client);
    const uint64_t cycle = self->m_Entered.fetch_add(1) + 1;
    for (Slot& slot : self->m_Slots) {
        _jack_port* const port = slot.port.load();
        if (port == nullptr) {
            continue;
        }
        if (JackPort* user = slot.user.load()) {
            user->Process(frames, cycle);
        } else if (!slot.input) {
            // An output buffer keeps what was last written into it, and the device would read
            // that again every cycle.
            jack_midi_clear_buffer(jack_port_get_buffer(port, frames));
        }
    }
    self->m_Left.fetch_add(1);
    return 0;
}

void JackClient::OnShutdown(void* client) {
    auto* self = static_cast<JackClient*>(client);
    self->m_Alive = false;
    for (Slot& slot : self->m_Slots) {
        if (JackPort* user = slot.user.load()) {
            user->GiveUp();
        }
    }
}

std::chrono::microseconds JackClient::Period() const {
    const jack_nframes_t rate = jack_get_sample_rate(m_Client);
    return std::chrono::microseconds(rate == 0 ? 0
                                               : jack_get_buffer_size(m_Client) * 1000000LL / rate);
}

std::size_t JackClient::MaxEventSize() const {
    const std::size_t size = jack_port_type_get_buffer_size(m_Client, JACK_DEFAULT_MIDI_TYPE);
    return size > kMidiBufferOverhead ? size - kMidiBufferOverhead : 0;
}

std::vector<std::string> JackClient::MidiPorts(bool sources) const {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(m_Client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        sources ? JackPortIsOutput : JackPortIsInput);
    for (const char** port = ports; port != nullptr && *port != nullptr; ++port) {
        const std::string name = *port;
        if (name.rfind(m_Prefix, 0) != 0 && !IsProgramPort(name)) {
            names.emplace_back(*port);
        }
    }
    jack_free(ports);
    return names;
}

MidiResult JackClient::Open(const std::shared_ptr<JackPort>& port) {
    Slot* const slot = Claim(port->IsInput(), port->device);
    if (slot == nullptr) {
        return kMidiNoMemory;
    }
    auto result = std::make_shared<MidiResult>(kMidiError);
    // Given up on, the call gives the slot back once it has run.
    const bool ran = m_Calls->Run(
        [this, slot, port, result] { Timed([&] { *result = Connect(*slot, port->device); }); },
        [this, slot] { Release(*slot); }, CyclesRun());
    if (!ran) {
        return kMidiError;
    }
    if (*result != kMidiOk) {
        Release(*slot);
        return *result;
    }
    port->port = slot->port.load();
    port->HoldUntil(slot->usableFrom);
    slot->user.store(port.get());
    return kMidiOk;
}

void JackClient::Close(const std::shared_ptr<JackPort>& port) {
    Drain(*port);
    for (Slot& slot : m_Slots) {
        JackPort* served = port.get();
        if (slot.user.compare_exchange_strong(served, nullptr)) {
            WaitForCycle();
            Release(slot);
            return;
        }
    }
}

JackClient::Slot* JackClient::Claim(bool input, const std::string& device) {
    std::lock_guard lock(m_SlotsMutex);
    Slot* idle = nullptr;
    Slot* unused = nullptr;
    for (Slot& slot : m_Slots) {
        if (slot.claimed) {
            continue;
        }
        if (slot.port.load() == nullptr) {
            unused = unused ? unused : &slot;
        } else if (slot.input == input) {
            if (slot.device == device) {
                idle = &slot;
                break;
            }
            idle = idle ? idle : &slot;
        }
    }
    Slot* const chosen = idle ? idle : unused;
    if (chosen == unused && chosen != nullptr) {
        chosen->input = input;
    }
    if (chosen != nullptr) {
        chosen->claimed = true;
    }
    return chosen;
}

void JackClient::Release(Slot& slot) {
    std::lock_guard lock(m_SlotsMutex);
    slot.claimed = false;
}

// A port kept connected to its device asks the server only whether the device's client still
// runs: a question that leaves the graph alone, and so does not wait for the server's next cycle
// as every change of the graph does. The connection itself is read from the graph in this
// process. Only a missing connection changes the graph, and the server's answer to that tells
// whether the device is there.
MidiResult JackClient::Connect(Slot& slot, const std::string& device) {
    if (!m_Alive) {
        return kMidiError;
    }
    if (slot.port.load() == nullptr && !Register(slot)) {
        return kMidiError;
    }
    if (!slot.device.empty() && slot.device != device) {
        Link(slot, slot.device, jack_disconnect);
        slot.device.clear();
    }
    // Only a kept port may be connected already; reading the graph right after registering one
    // waits for the server's next cycle.
    if (slot.device == device && jack_port_connected_to(slot.port.load(), device.c_str())) {
        if (!DeviceClientRuns(device)) {
            slot.device.clear();
            return kMidiBadDeviceId;  // gone since it was listed
        }
        return kMidiOk;
    }
    const int connected = Link(slot, device, jack_connect);
    if (connected != 0 && connected != EEXIST) {
        slot.device.clear();
        return kMidiBadDeviceId;
    }
    // A cycle that began before the connection was made may not carry it.
    slot.usableFrom = m_Entered.load() + 2;
    slot.device = device;
    return kMidiOk;
}

// The server answers its clients in turn, so a device's client that died before this asks is no
// longer in the answer, even while the server is still taking its ports out of the graph.
bool JackClient::DeviceClientRuns(const std::string& device) const {
    const std::string client = device.substr(0, device.find(':'));
    char* const uuid = jack_get_uuid_for_client_name(m_Client, client.c_str());
    jack_free(uuid);
    return uuid != nullptr;
}

int JackClient::Link(const Slot& slot, const std::string& device, LinkCall call) {
    const char* own = jack_port_name(slot.port.load());
    return slot.input ? call(m_Client, device.c_str(), own) : call(m_Client, own, device.c_str());
}

bool JackClient::Register(Slot& slot) {
    const std::string name = (slot.input ? "in-" : "out-") + std::to_string(++m_PortNumber);
    _jack_port* const port = jack_port_register(m_Client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                                slot.input ? JackPortIsInput : JackPortIsOutput, 0);
    slot.port.store(port);
    return port != nullptr;
}

// A busy server still runs its cycles, while a stalled graph runs none: the wait goes on while
// cycles run, up to the ceiling, and ends once none has run for the server's pace.
std::function<bool()> JackClient::CyclesRun() const {
    const auto start = std::chrono::steady_clock::now();
    return [this, start, seen = m_Entered.load(), lastCycle = start]() mutable {
        const auto now = std::chrono::steady_clock::now();
        if (const uint64_t entered = m_Entered.load(); entered != seen) {
            seen = entered;
            lastCycle = now;
        }
        return now - lastCycle < ServerPace::Process().Limit() &&
               now - start < ServerPace::kCeiling;
    };
}

// A short message is handed over without a header to wait on, so a port closed right after one
// would take it away before the next cycle writes it.
void JackClient::Drain(const JackPort& port) const {
    const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
    while (!port.AllGone() && m_Alive && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void JackClient::WaitForCycle() const {
    // A cycle that began before could still be serving what was detached; one never waits on
    // anything.
    const uint64_t begun = m_Entered.load();
    while (m_Left.load() < begun) {
        std::this_thread::yield();
    }
}

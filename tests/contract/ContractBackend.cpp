/*
 * Supplies the in-process backend and the polling helpers the far ends use. The in-process end
 * gives its driver and the test the same VirtualInstrument, so what the driver sends appears among
 * that instrument's received messages. WaitSysex and WaitHeard poll such a message list through
 * WaitFor and split it at the F0 status byte.
 */
#include "contract/ContractBackend.h"

#include <chrono>
#include <thread>

#include "midi/virtual/VirtualInstrumentDriver.h"

namespace {

class InProcessEnd : public FarEnd {
public:
    MidiDriver& Driver() override { return m_Driver; }
    int32_t OutIndex() override { return 0; }
    int32_t InIndex() override { return 0; }
    std::vector<Bytes> Received(std::size_t count) override {
        return WaitSysex([this] { return m_Instrument->ReceivedMessages(); }, count);
    }
    std::vector<std::string> Heard(std::size_t count) override {
        return WaitHeard([this] { return m_Instrument->ReceivedMessages(); }, count);
    }
    void Vanish() override {}

private:
    // Declared before m_Driver, so the instrument exists when the driver is built from it.
    std::shared_ptr<VirtualInstrument> m_Instrument = std::make_shared<VirtualInstrument>();
    VirtualInstrumentDriver m_Driver{m_Instrument};
};

}  // namespace

bool WaitFor(const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + std::chrono::seconds(20);
    // Polls every millisecond for up to 20 seconds and gives false on a timeout.
    while (!done()) {
        if (Clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PrintTo(const Backend& backend, std::ostream* os) {
    *os << backend.name;
}

std::vector<Bytes> WaitSysex(const std::function<std::vector<Bytes>()>& messages,
                             std::size_t count) {
    std::vector<Bytes> sysex;
    // The list is rebuilt from scratch on each poll. WaitFor's result is not used, so after a
    // timeout the messages found so far are returned.
    WaitFor([&] {
        sysex.clear();
        for (Bytes& message : messages()) {
            if (!message.empty() && message.front() == 0xF0) {
                sysex.push_back(std::move(message));
            }
        }
        return sysex.size() >= count;
    });
    return sysex;
}

std::vector<std::string> WaitHeard(const std::function<std::vector<Bytes>()>& messages,
                                   std::size_t count) {
    std::vector<std::string> heard;
    WaitFor([&] {
        heard.clear();
        for (const Bytes& message : messages()) {
            if (!message.empty() && message.front() != 0xF0) {
                heard.push_back(Described(message));
            }
        }
        return heard.size() >= count;
    });
    return heard;
}

std::string Described(const Bytes& message) {
    // Uses a fresh instrument each time, so nothing from earlier messages colours the description.
    return VirtualInstrument().Receive(message.data(), message.size()).what;
}

Backend VirtualBackend() {
    // The missing text is always empty, so this backend runs everywhere; canVanish is false to
    // match a Vanish that does nothing.
    return {"Virtual", false, [] { return std::string(); },
            [] { return std::make_unique<InProcessEnd>(); }};
}

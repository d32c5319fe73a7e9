#include <cstdlib>

#include "contract/ContractBackend.h"
#include "contract/LoopbackControls.h"
#include "midi/winmm/WinMmDriver.h"

// WinMM against the loopback that stands in for winmm.dll (loaded under Wine by
// scripts/winmm-contract.sh), or against a real device named in SONAVIST_WINMM_OUT and
// SONAVIST_WINMM_IN with an instrument on it.

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

int32_t IndexOf(uint32_t count, std::string (MidiDriver::*name)(uint32_t), MidiDriver& driver,
                const std::string& wanted) {
    for (uint32_t i = 0; i < count; ++i) {
        if ((driver.*name)(i) == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

class WinMmEnd : public FarEnd {
public:
    WinMmEnd(std::string out, std::string in)
        : m_OutName(std::move(out)), m_InName(std::move(in)) {}
    MidiDriver& Driver() override { return m_Driver; }
    int32_t OutIndex() override {
        return IndexOf(m_Driver.OutCount(), &MidiDriver::OutName, m_Driver, m_OutName);
    }
    int32_t InIndex() override {
        return IndexOf(m_Driver.InCount(), &MidiDriver::InName, m_Driver, m_InName);
    }

protected:
    WinMmDriver m_Driver;

private:
    const std::string m_OutName;
    const std::string m_InName;
};

class LoopbackEnd : public WinMmEnd {
public:
    // Plugged in afresh before the driver lists it; when it is not loaded, the driver does not
    // list it and the test says so.
    explicit LoopbackEnd(const LoopbackControls& loopback)
        : WinMmEnd(LoopbackControls::kName, LoopbackControls::kName), m_Loopback(loopback) {
        if (m_Loopback.Present()) {
            m_Loopback.plugIn();
            m_Driver.Refresh();
        }
    }
    std::vector<Bytes> Received(std::size_t count) override {
        return WaitSysex([this] { return m_Loopback.Received(); }, count);
    }
    std::vector<std::string> Heard(std::size_t count) override {
        return WaitHeard([this] { return m_Loopback.Received(); }, count);
    }
    void Vanish() override {
        if (m_Loopback.Present()) {
            m_Loopback.unplug();
        }
    }

private:
    const LoopbackControls m_Loopback;
};

class DeviceEnd : public WinMmEnd {
public:
    using WinMmEnd::WinMmEnd;
    bool SeesArrivals() override { return false; }
    std::vector<Bytes> Received(std::size_t) override { return {}; }
    std::vector<std::string> Heard(std::size_t) override { return {}; }
    void Vanish() override {}
};

}  // namespace

std::vector<Backend> ContractBackends() {
    const Backend loopback{
        "WinMmLoopback", true,
        [] {
            // The run that loads it says so: then a missing loopback is a failure, not a skip.
            return LoopbackControls::Find().Present() ||
                           !Environment("SONAVIST_WINMM_LOOPBACK").empty()
                       ? std::string()
                       : "WinMM: winmm.dll is the system's, not the loopback (see README)";
        },
        [] { return std::make_unique<LoopbackEnd>(LoopbackControls::Find()); }};
    const Backend device{
        "WinMmDevice", false,
        [] {
            return Environment("SONAVIST_WINMM_OUT").empty() ||
                           Environment("SONAVIST_WINMM_IN").empty()
                       ? "WinMM: no device named in SONAVIST_WINMM_OUT and SONAVIST_WINMM_IN"
                       : std::string();
        },
        [] {
            return std::make_unique<DeviceEnd>(Environment("SONAVIST_WINMM_OUT"),
                                               Environment("SONAVIST_WINMM_IN"));
        }};
    return {VirtualBackend(), loopback, device};
}

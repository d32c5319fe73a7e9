/*
 * Builds the Linux backends, each pairing an external instrument process on one MIDI API with a
 * driver of the matching type. ProcessEnd starts the process in its constructor and makes the
 * driver only once the process reports ready, so the port indices are -1 if it never does.
 * Arrivals come from the process's saved messages and its printed output, and Vanish kills the
 * process.
 */
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "contract/ContractBackend.h"
#include "midi/jack/JackClient.h"
#include "midi/jack/JackDriver.h"
#include "midi/rtmidi/RtMidiDriver.h"
#include "support/VirtualEx5Process.h"

// JACK when a server runs, ALSA when the sequencer exists: the far end is sonavist-virtual-ex5 on
// that MIDI API.

namespace {

template <typename Backend>
class ProcessEnd : public FarEnd {
public:
    explicit ProcessEnd(const std::string& api) : m_Process({"--api", api}) {
        if (m_Process.WaitReady()) {
            // If the process never reports ready, m_Driver stays null.
            m_Driver = std::make_unique<Backend>();
        }
    }
    MidiDriver& Driver() override { return *m_Driver; }
    int32_t OutIndex() override { return m_Driver ? m_Process.OutputIndex(*m_Driver) : -1; }
    int32_t InIndex() override { return m_Driver ? m_Process.InputIndex(*m_Driver) : -1; }
    std::vector<Bytes> Received(std::size_t count) override { return m_Process.WaitSaved(count); }
    // It prints "NNN what" for every message it takes.
    std::vector<std::string> Heard(std::size_t count) override {
        std::vector<std::string> heard;
        WaitFor([&] {
            heard.clear();
            // The whole output is parsed afresh on each poll.
            std::istringstream lines(m_Process.Output());
            for (std::string line; std::getline(lines, line);) {
                // The first four characters, "NNN ", are dropped, so "001 note on 60" becomes
                // "note on 60"; a shorter line becomes empty.
                const std::string what = line.substr(std::min(line.size(), std::size_t{4}));
                if (what.rfind("note ", 0) == 0 || what.rfind("message ", 0) == 0) {
                    heard.push_back(what);
                }
            }
            return heard.size() >= count;
        });
        return heard;
    }
    void Vanish() override { m_Process.Stop(SIGKILL); }

private:
    VirtualEx5Process m_Process;
    std::unique_ptr<MidiDriver> m_Driver;
};

}  // namespace

std::vector<Backend> ContractBackends() {
    const Backend jack{
        "Jack", true,
        [] { return JackClient::ServerRuns() ? std::string() : "JACK: no server runs"; },
        [] { return std::make_unique<ProcessEnd<JackDriver>>("jack"); }};
    const Backend alsa{"Alsa", true,
                       [] {
                           // The sequencer device must be both readable and writable, else the
                           // backend is skipped with this text.
                           return access(RtMidiDriver::kSequencer, R_OK | W_OK) == 0
                                      ? std::string()
                                      : "ALSA: no /dev/snd/seq on this machine (see README)";
                       },
                       [] { return std::make_unique<ProcessEnd<RtMidiDriver>>("alsa"); }};
#if SONAVIST_CONTRACT_JACK
    // A JACK build runs only JACK; any other build runs the virtual instrument before ALSA.
    return {jack};
#else
    return {VirtualBackend(), alsa};
#endif
}

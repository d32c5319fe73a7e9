// sonavist-virtual-ex5: the built-in virtual instrument as a JACK client, for tests and for
// trying the program against another machine's MIDI setup.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "JackInstrument.h"
#include "midi/jack/JackClient.h"
#include "voice/EXException.h"
#include "voice/VoiceFile.h"

namespace {

// Command-line settings with their defaults: EX5 replies, the JACK API, a 100 ms gap after each
// transmitted message, no latency, and no saving or transmitting unless asked for.
struct Options {
    VirtualInstrument::Reply reply = VirtualInstrument::Reply::kEX5;
    int deviceNo = VirtualInstrument::kDefaultDeviceNo;
    int latencyMs = 0;
    std::string name = "sonavist-virtual-ex5";
    std::string saveDir;
    std::string transmit;
    int gapMs = 100;
    RtMidi::Api api = RtMidi::UNIX_JACK;
};

int Usage() {
    std::fprintf(
        stderr,
        "usage: sonavist-virtual-ex5 [--model EX5|EX7|EX5R|other|maker|14|17|garbage|silent]\n"
        "                            [--device-no 0-127] [--latency MS] [--name CLIENT]\n"
        "                            [--save-dir DIR] [--api jack|alsa]\n"
        "                            [--transmit BANK|FILE [--gap MS]]\n");
    // Status 2 marks bad usage; runtime failures in main return 1.
    return 2;
}

bool ParseNumber(const std::string& text, int low, int high, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // Rejects empty text, trailing characters and values outside low to high; "12x" or "200" for a
    // device number fails and leaves value untouched.
    if (text.empty() || *end != '\0' || number < low || number > high) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool Parse(int argc, char** argv, Options& options) {
    // Options come strictly in option-value pairs. An option without a value, an unknown option or
    // a bad value fails the whole parse, and a repeated option keeps its last value.
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[i + 1];
        if (option == "--model") {
            const auto reply = VirtualInstrument::ReplyByName(value);
            if (!reply) {
                return false;
            }
            options.reply = *reply;
        } else if (option == "--device-no") {
            if (!ParseNumber(value, 0, 127, options.deviceNo)) {
                return false;
            }
        } else if (option == "--latency") {
            if (!ParseNumber(value, 0, 10000, options.latencyMs)) {
                return false;
            }
        } else if (option == "--name") {
            options.name = value;
        } else if (option == "--transmit") {
            options.transmit = value;
        } else if (option == "--gap") {
            if (!ParseNumber(value, 0, 60000, options.gapMs)) {
                return false;
            }
        } else if (option == "--save-dir") {
            options.saveDir = value;
        } else if (option == "--api" && (value == "jack" || value == "alsa")) {
            options.api = value == "jack" ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
        } else {
            return false;
        }
    }
    // An empty --name is refused.
    return !options.name.empty();
}

// The voices a bulk dump sends, read before the instrument comes up; none is an error.
bool LoadVoices(const std::string& path, std::unique_ptr<VoiceSource>& voices) {
    // An empty path means nothing to transmit and succeeds with voices left null. Otherwise
    // Catch's result decides, after the handler prints the error's message, or "out of memory"
    // when no exception object is given.
    return path.empty() ||
           EXException::Catch([&] { voices = VoiceFile::Load(path); },
                              [&](const EXException* error) {
                                  std::fprintf(stderr, "sonavist-virtual-ex5: %s: %s\n",
                                               path.c_str(),
                                               error ? error->m_Message : "out of memory");
                              });
}

// Each SIGUSR1 starts a bulk dump, as pressing the instrument's button does; SIGINT and SIGTERM
// stop it.
void AwaitSignals(const sigset_t& signals, JackInstrument& instrument, const VoiceSource* voices,
                  std::chrono::milliseconds gap) {
    int signal = 0;
    // Any signal other than SIGUSR1, or a failing sigwait, ends the loop and stops the instrument.
    // Without voices, SIGUSR1 does nothing. Transmit runs on this thread, so further signals wait
    // until a dump ends.
    while (sigwait(&signals, &signal) == 0 && signal == SIGUSR1) {
        if (voices) {
            instrument.Transmit(instrument.Instrument().BulkDumps(*voices), gap);
        }
    }
    instrument.Stop();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        return Usage();
    }
    // Signals are taken by one thread with sigwait, so the instrument stops cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    // Blocked before any thread starts, so RtMidi's and JACK's threads inherit the mask and the
    // waiter's sigwait is the only receiver.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::unique_ptr<VoiceSource> voices;
    if (!LoadVoices(options.transmit, voices)) {
        return 1;
    }
    // Only JACK needs a running server here; the ALSA API skips this check.
    if (options.api == RtMidi::UNIX_JACK && !JackClient::ServerRuns()) {
        std::fprintf(stderr, "sonavist-virtual-ex5: no JACK server is running\n");
        return 1;
    }
    try {
        JackInstrument instrument(options.name, options.saveDir, options.api);
        instrument.Instrument().SetReply(options.reply);
        instrument.Instrument().SetDeviceNo(static_cast<uint8_t>(options.deviceNo));
        instrument.Instrument().SetLatency(std::chrono::milliseconds(options.latencyMs));
        // The waiter must end before instrument leaves scope. It calls Stop on its way out, which
        // lets Run return so the join completes.
        std::thread waiter([&] {
            AwaitSignals(signals, instrument, voices.get(),
                         std::chrono::milliseconds(options.gapMs));
        });
        // Printed once both ports exist, naming them as CLIENT:in and CLIENT-out:out, just before
        // serving starts.
        std::printf("ready: %s:in %s:out\n", options.name.c_str(),
                    JackInstrument::OutClientName(options.name).c_str());
        std::fflush(stdout);
        instrument.Run();
        waiter.join();
    } catch (const RtMidiError& error) {
        std::fprintf(stderr, "sonavist-virtual-ex5: %s\n", error.getMessage().c_str());
        return 1;
    }
    return 0;
}

/*
 * Sends one voice from a bank to the chosen output through a send-voice job. The options and the
 * BANK SLOT pair are checked and the patch is loaded before any device is looked up, so a bad slot
 * fails without touching MIDI. The exit status is 1 when the job leaves an error line or a
 * non-zero result.
 */
#include "SendCommand.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "TerminalText.h"
#include "midi/backends/MidiBackends.h"
#include "voice/EX5Patch.h"

int SendCommand::Run(const std::vector<std::string>& args) {
    std::vector<std::string> positional = args;
    bool withReport = false;
    if (const int status =
            ParseOptions(positional, true, CliArguments().Flag("--report", withReport))) {
        return status;
    }
    if (const int status = CheckArguments(positional, {"BANK", "SLOT"})) {
        return status;
    }
    std::unique_ptr<EX5Patch> patch;
    if (const int status = PatchOfSlot(positional[0], positional[1], patch)) {
        return status;
    }
    if (const int status = FindDevices()) {
        return status;
    }
    EXParams record;
    // No callbacks are given; the outcome is read from record after WaitForJob returns.
    JobLauncher launcher(record, nullptr, nullptr);
    UseLog(launcher);
    launcher.LaunchSendVoice(m_Settings, std::move(patch));
    WaitForJob(launcher);
    if (ReportOutcome(record) || record.m_Result != 0) {
        return 1;
    }
    std::printf("Voice sent\n");
    if (withReport) {
        // The report asks the virtual instrument what it last received, whichever output was
        // chosen.
        ReportReceived();
    }
    return 0;
}

void SendCommand::ReportReceived() {
    // An empty optional means no voice reached the instrument, and that is printed as a plain line
    // rather than treated as an error.
    std::optional<VirtualInstrument::Voice> voice = MidiBackends::Instrument()->LastVoice();
    if (!voice) {
        std::printf("The virtual instrument received no voice\n");
        return;
    }
    std::printf("The virtual instrument received \"%s\": %zu bytes, %d element%s, checksum %s\n",
                TerminalText::Latin1(voice->name).c_str(), voice->dump.size(), voice->elements,
                voice->elements == 1 ? "" : "s", voice->checksumOk ? "correct" : "wrong");
}

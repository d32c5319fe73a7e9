#include "ExportCommand.h"

#include <cstdio>
#include <optional>

#include "TerminalText.h"
#include "platform/AtomicFile.h"
#include "voice/VoiceBank.h"
#include "voice/VoiceExport.h"

namespace {

// What is wrong with the name of the file to write, empty when its ending gives a format.
std::string NameProblem(const std::string& output) {
    const std::string name = output.substr(output.rfind('/') + 1);
    if (VoiceExport::FormatOfName(name)) {
        return {};
    }
    // The ending alone, with no name before it.
    if (VoiceExport::FormatOfName("x" + name)) {
        return "-o needs a file name before " + name + " (such as bank" + name + ")";
    }
    return "FILE must end in .syx or .mid, not " + output;
}

}  // namespace

int ExportCommand::Run(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string output;
    if (const int status = SplitOutputOption(args, positional, output)) {
        return status;
    }
    if (positional.empty() || output.empty()) {
        return UsageError("give BANK and -o FILE");
    }
    if (positional[0].empty()) {
        return UsageError("BANK is empty");
    }
    if (const std::string problem = NameProblem(output); !problem.empty()) {
        return UsageError(problem);
    }
    const std::optional<VoiceExport::Format> format = VoiceExport::FormatOfName(output);
    std::vector<int> voices;
    for (size_t i = 1; i < positional.size(); ++i) {
        if (positional[i].empty()) {
            return UsageError("SLOT is empty");
        }
        voices.push_back(VoiceBank::VoiceIndexFromSlot(positional[i]));
        if (voices.back() < 0) {
            return UsageError("SLOT must be I1-001 to I2-128, not " + positional[i]);
        }
    }
    VoiceBank bank;
    if (!LoadBank(bank, positional[0])) {
        return 1;
    }
    VoiceExport dumps;
    if (voices.empty()) {
        dumps.AddBank(bank);
    }
    for (const int voice : voices) {
        dumps.Add(bank, voice);
    }
    for (const VoiceExport::Skip& skip : dumps.Skips()) {
        std::fprintf(stderr, "%s: %s\n", VoiceBank::SlotOfVoice(skip.voice).c_str(), skip.reason);
    }
    if (dumps.Dumps().empty()) {
        std::fprintf(stderr, "sonavist-cli: no voice to write, %s left as it was\n",
                     TerminalText::Utf8(output).c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = dumps.FileBytes(*format);
    if (!AtomicFile::Replace(output, bytes.data(), bytes.size())) {
        ReportWriteError(output);
        return 1;
    }
    return 0;
}

/*
 * Exports a bank, or chosen slots of it, as a .syx or .mid file, with the format taken from the
 * output's ending. The output name and every slot's form are checked before the bank is loaded, so
 * those mistakes exit with 2 without reading. Voices VoiceExport skips are listed on standard
 * error. When none remain, nothing is written and the exit status is 1.
 */
#include "ExportCommand.h"

#include <cstdio>
#include <optional>

#include "TerminalText.h"
#include "platform/AtomicFile.h"
#include "voice/VoiceExport.h"
#include "voice/VoiceSource.h"

namespace {

// What is wrong with the name of the file to write, empty when its ending gives a format.
std::string NameProblem(const std::string& output) {
    // When there is no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole output is the
    // name.
    const std::string name = output.substr(output.rfind('/') + 1);
    if (VoiceExport::FormatOfName(name)) {
        return {};
    }
    // The ending alone, with no name before it.
    if (VoiceExport::FormatOfName("x" + name)) {
        // Reached when the ending would be accepted after one character. For example, ".syx" gives
        // "-o needs a file name before .syx (such as bank.syx)".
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
    // Position 0 is BANK. Every later positional is a SLOT.
    for (size_t i = 1; i < positional.size(); ++i) {
        if (positional[i].empty()) {
            return UsageError("SLOT is empty");
        }
        if (const int status = CheckSlotForm(positional[0], positional[i])) {
            return status;
        }
    }
    const std::unique_ptr<VoiceSource> source = LoadVoices(positional[0]);
    if (!source) {
        return 1;
    }
    std::vector<int> voices;
    for (size_t i = 1; i < positional.size(); ++i) {
        // Stops at the first slot the loaded file lacks, before anything is exported.
        voices.push_back(VoiceOfSlot(*source, positional[0], positional[i]));
        if (voices.back() < 0) {
            return 1;
        }
    }
    VoiceExport dumps;
    // With no slots given, the whole bank is exported.
    if (voices.empty()) {
        dumps.AddBank(*source);
    }
    for (const int voice : voices) {
        dumps.Add(*source, voice);
    }
    for (const VoiceExport::Skip& skip : dumps.Skips()) {
        std::fprintf(stderr, "%s: %s\n", source->SlotText(skip.voice).c_str(), skip.reason);
    }
    // The existing file stays as it was, and the message says so.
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

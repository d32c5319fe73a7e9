/*
 * Edits a bank from the command line. Every operation is parsed and its slots are checked before
 * the bank is loaded. The operations are then applied in the order given, and the first refusal
 * ends the command before Save, so the output file is written only when every operation succeeded.
 * A --put from another file re-reads that file each time it is applied.
 */
#include "EditCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "voice/BankEditor.h"
#include "voice/CarriedVoice.h"
#include "voice/EXException.h"
#include "voice/VoiceBank.h"
#include "voice/VoiceDumpFile.h"
#include "voice/VoiceFile.h"

namespace {

// Pulled out before the remaining arguments reach the shared option parser, so their SLOT=...
// values are never taken as positionals.
const char* const kOptions[] = {"--put", "--swap", "--rename", "--category"};

bool IsOperation(const std::string& arg) {
    for (const char* option : kOptions) {
        if (arg == option) {
            return true;
        }
    }
    return false;
}

// A file name may hold colons itself, so the slot is what follows the last one.
bool SplitFileSlot(const std::string& text, std::string& file, int& voice) {
    const size_t colon = text.rfind(':');
    // A colon at 0 would leave an empty file name.
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    file = text.substr(0, colon);
    const std::string slot = text.substr(colon + 1);
    // A file of voice dumps numbers its voices M-001 on; whether it has this one shows on loading.
    voice = VoiceDumpFile::IsDumpFileName(file) ? VoiceDumpFile::SlotNumber(slot) - 1
                                                : VoiceBank::VoiceIndexFromSlot(slot);
    return voice >= 0;
}

}  // namespace

int EditCommand::Run(const std::vector<std::string>& args) {
    std::string bank;
    std::string output;
    std::vector<Operation> operations;
    if (const int status = Parse(args, bank, output, operations)) {
        return status;
    }
    BankEditor editor;
    if (!EXException::Catch([&] { editor.Load(bank); }, ReportError)) {
        return 1;
    }
    for (const Operation& operation : operations) {
        const std::string refusal = Apply(editor, operation);
        if (!refusal.empty()) {
            std::fprintf(stderr, "%s %s: %s\n", operation.option.c_str(),
                         operation.argument.c_str(), refusal.c_str());
            return 1;
        }
    }
    if (!editor.Save(output)) {
        std::fprintf(stderr, "sonavist-cli: cannot write %s: %s\n", output.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

int EditCommand::Parse(const std::vector<std::string>& args, std::string& bank, std::string& output,
                       std::vector<Operation>& operations) const {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        // For example, {"a.s1v", "-o", "b.s1v", "--rename", "I1-001=Pad"} leaves {"a.s1v", "-o",
        // "b.s1v"} in rest and queues one operation.
        if (!IsOperation(args[i])) {
            rest.push_back(args[i]);
        } else if (i + 1 == args.size()) {
            return UsageError(args[i] + " needs a value (SLOT=...)");
        } else if (const int status = ParseOperation(args[i], args[i + 1], operations)) {
            return status;
        } else {
            // Skips the consumed SLOT=... value, even one starting with '-'.
            ++i;
        }
    }
    std::vector<std::string> positional;
    if (const int status = SplitOutputOption(rest, positional, output)) {
        return status;
    }
    if (const int status = CheckArguments(positional, {"BANK"})) {
        return status;
    }
    // Output is mandatory for edit, and a missing -o is reported before a missing operation.
    if (output.empty()) {
        return UsageError("-o OUT is missing");
    }
    if (operations.empty()) {
        return UsageError("OPERATION is missing");
    }
    bank = positional[0];
    return 0;
}

int EditCommand::ParseOperation(const std::string& option, const std::string& argument,
                                std::vector<Operation>& operations) const {
    const size_t equals = argument.find('=');
    // Without an '=', substr takes the whole argument, but the npos test below reports that case
    // first.
    const std::string slot = argument.substr(0, equals);
    const int voice = VoiceBank::VoiceIndexFromSlot(slot);
    if (equals == std::string::npos) {
        return UsageError(option + " needs SLOT=..., not " + argument);
    }
    if (voice < 0) {
        return UsageError("SLOT must be I1-001 to I2-128, not " + slot);
    }
    const std::string value = argument.substr(equals + 1);
    std::string file;
    int source = VoiceBank::VoiceIndexFromSlot(value);
    if (option == "--swap" && source < 0) {
        return UsageError("SLOT must be I1-001 to I2-128, not " + value);
    }
    // Here source only validates the form. Apply works it out again from value.
    if (option == "--put" && source < 0 && !SplitFileSlot(value, file, source)) {
        return UsageError("--put needs SLOT=SLOT or SLOT=FILE:SLOT, not " + argument);
    }
    // --rename and --category values are not checked here. The editor accepts or refuses them in
    // Apply.
    operations.push_back({option, argument, voice, value});
    return 0;
}

std::string EditCommand::Apply(BankEditor& editor, const Operation& operation) {
    const std::string& value = operation.value;
    if (operation.option == "--swap") {
        // Swap gives no refusal, so --swap always counts as done.
        editor.Swap(operation.voice, VoiceBank::VoiceIndexFromSlot(value));
        return {};
    }
    if (operation.option == "--rename") {
        return editor.Rename(operation.voice, value);
    }
    if (operation.option == "--category") {
        return editor.SetCategory(operation.voice, value);
    }
    std::string file;
    int source = VoiceBank::VoiceIndexFromSlot(value);
    std::string refusal;
    std::optional<CarriedVoice> voice;
    // A bare slot takes the voice from the bank as the editor now holds it, with earlier
    // operations applied.
    if (source >= 0) {
        const char* reason = nullptr;
        voice = CarriedVoice::OfSlot(editor.Bank(), source, &reason);
        refusal = voice ? "" : reason;
    } else if (SplitFileSlot(value, file, source)) {
        // A FILE:SLOT source is read from disk afresh, whatever earlier operations did.
        voice = VoiceOfFile(file, source, refusal);
    }
    return voice ? editor.Put(operation.voice, *voice) : refusal;
}

// The voice as the file holds it on disk, whatever was done to the bank being edited.
std::optional<CarriedVoice> EditCommand::VoiceOfFile(const std::string& file, int voice,
                                                     std::string& refusal) {
    std::unique_ptr<VoiceSource> bank;
    // The error handler turns the exception into the refusal text, with "cannot read" when no
    // error object is given.
    const bool loaded = EXException::Catch(
        [&] { bank = VoiceFile::Load(file); },
        [&](const EXException* error) { refusal = error ? error->m_Message : "cannot read"; });
    if (!loaded) {
        return std::nullopt;
    }
    // Loading does not check the slot. For example, "M-005" of a 3-voice dump file gives voice 4,
    // which is at least 3, and is refused with the file's slot range.
    if (voice >= bank->VoiceCount()) {
        refusal = "the file has no voice " + bank->SlotText(voice) + " (" + bank->SlotRange() + ")";
        return std::nullopt;
    }
    const char* reason = nullptr;
    std::optional<CarriedVoice> carried = CarriedVoice::OfSlot(*bank, voice, &reason);
    if (!carried) {
        refusal = reason;
    }
    return carried;
}

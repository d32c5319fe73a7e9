#include "CliCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CliArguments.h"
#include "TerminalText.h"
#include "voice/EX5Patch.h"
#include "voice/EXException.h"
#include "voice/VoiceBank.h"

void CliCommand::ReportError(const EXException* error) {
    if (!error) {
        std::fputs("Unidentified error\n", stderr);
    } else {
        std::fprintf(stderr, "%s:%d %s\n", error->m_SourceFile, error->m_Line, error->m_Message);
    }
}

void CliCommand::ReportWriteError(const std::string& path) {
    const int reason = errno;
    std::fprintf(stderr, "sonavist-cli: cannot write %s: %s\n", TerminalText::Utf8(path).c_str(),
                 std::strerror(reason));
}

int CliCommand::UsageError(const std::string& problem) const {
    std::fprintf(stderr, "sonavist-cli: %s\nusage: sonavist-cli %s %s\n", problem.c_str(), Name(),
                 Usage());
    return 2;
}

int CliCommand::CheckArguments(const std::vector<std::string>& positional,
                               const std::vector<std::string>& names) const {
    if (positional.size() < names.size()) {
        return UsageError(names[positional.size()] + " is missing");
    }
    if (positional.size() > names.size()) {
        return UsageError("unexpected argument " + positional[names.size()]);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (positional[i].empty()) {
            return UsageError(names[i] + " is empty");
        }
    }
    return 0;
}

int CliCommand::ParseArguments(const CliArguments& options, const std::vector<std::string>& args,
                               std::vector<std::string>& positional) const {
    const std::string problem = options.Parse(args, positional);
    return problem.empty() ? 0 : UsageError(problem);
}

int CliCommand::SplitOutputOption(const std::vector<std::string>& args,
                                  std::vector<std::string>& positional, std::string& output) const {
    return ParseArguments(CliArguments().Value("-o", "FILE", output), args, positional);
}

bool CliCommand::LoadBank(VoiceBank& bank, const std::string& path) {
    if (EXException::Catch([&] { bank.LoadBank(path); }, ReportError)) {
        return true;
    }
    std::fprintf(stderr, "sonavist-cli: cannot read %s: %s\n", TerminalText::Utf8(path).c_str(),
                 bank.LoadProblem().c_str());
    return false;
}

int CliCommand::PatchOfSlot(const std::string& bankPath, const std::string& slot,
                            std::unique_ptr<EX5Patch>& patch) const {
    const int voice = VoiceBank::VoiceIndexFromSlot(slot);
    if (voice < 0) {
        return UsageError("SLOT must be I1-001 to I2-128, not " + slot);
    }
    VoiceBank bank;
    if (!LoadBank(bank, bankPath) ||
        !EXException::Catch([&] { patch = bank.PatchForRow(bank.VoiceRow(voice)); }, ReportError)) {
        return 1;
    }
    if (!patch) {
        std::fprintf(stderr, "%s\n", VoiceBank::kNoDrumsText);
        return 1;
    }
    return 0;
}

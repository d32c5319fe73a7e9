/*
 * Shared helpers for the sub-commands. They print errors, turn argument problems into exit status
 * 2, and load a voice file and turn a slot into an assembled patch, with failures giving status 1.
 * The slot's text form is checked against the file's kind before anything is read. A malformed
 * slot is therefore a usage error even when the file is unreadable.
 */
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
#include "voice/VoiceDumpFile.h"
#include "voice/VoiceFile.h"

void CliCommand::ReportError(const EXException* error) {
    // A null error gives a fixed line instead of dereferencing.
    if (!error) {
        std::fputs("Unidentified error\n", stderr);
    } else {
        std::fprintf(stderr, "%s:%d %s\n", error->m_SourceFile, error->m_Line, error->m_Message);
    }
}

void CliCommand::ReportWriteError(const std::string& path) {
    // errno is saved first because the path conversion and printing that follow could change it.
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
        // Indexing is valid here because positional is shorter than names. For example, names
        // {BANK, SLOT} with only "a.s1v" gives "SLOT is missing".
        return UsageError(names[positional.size()] + " is missing");
    }
    if (positional.size() > names.size()) {
        return UsageError("unexpected argument " + positional[names.size()]);
    }
    // Emptiness is checked only once the count is right, so a count problem is reported first.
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

int CliCommand::CheckSlotForm(const std::string& path, const std::string& slot) const {
    // The file name decides the slot form: dump files take M-numbers, and other files take I1/I2
    // slots.
    if (!VoiceDumpFile::IsDumpFileName(path)) {
        if (VoiceBank::VoiceIndexFromSlot(slot) < 0) {
            return UsageError("SLOT must be I1-001 to I2-128, not " + slot);
        }
    } else if (VoiceDumpFile::SlotNumber(slot) < 0) {
        return UsageError("SLOT must be M-001 to M-999, not " + slot);
    }
    return 0;
}

std::unique_ptr<VoiceSource> CliCommand::LoadVoices(const std::string& path, bool showInits) {
    std::unique_ptr<VoiceSource> source = VoiceFile::Make(path);
    // Set before Load so that it applies while the file is read.
    source->m_ShowInits = showInits;
    // When Load throws, ReportError prints the exception's line first, then this line adds the
    // source's own account of the problem.
    if (!EXException::Catch([&] { source->Load(path); }, ReportError)) {
        std::fprintf(stderr, "sonavist-cli: cannot read %s: %s\n", TerminalText::Utf8(path).c_str(),
                     source->LoadProblem().c_str());
        return nullptr;
    }
    if (const auto* dumps = dynamic_cast<const VoiceDumpFile*>(source.get());
        dumps && dumps->DumpsLeftOut() > 0) {
        // For example, 1 gives "dump" and 2 gives "dumps".
        std::fprintf(stderr, "sonavist-cli: %s: %d voice dump%s after the %dth left out\n",
                     path.c_str(), dumps->DumpsLeftOut(), dumps->DumpsLeftOut() == 1 ? "" : "s",
                     VoiceDumpFile::kMaxVoices);
    }
    return source;
}

int CliCommand::VoiceOfSlot(const VoiceSource& source, const std::string& path,
                            const std::string& slot) {
    const int voice = source.VoiceOfSlot(slot);
    if (voice < 0) {
        std::fprintf(stderr, "sonavist-cli: %s has no voice %s (%s)\n", path.c_str(), slot.c_str(),
                     source.SlotRange().c_str());
    }
    return voice;
}

int CliCommand::PatchOfSlot(const std::string& path, const std::string& slot,
                            std::unique_ptr<EX5Patch>& patch) const {
    if (const int status = CheckSlotForm(path, slot)) {
        return status;
    }
    const std::unique_ptr<VoiceSource> source = LoadVoices(path);
    // -1 when loading failed, so the || below returns 1 before source is ever dereferenced.
    const int voice = source ? VoiceOfSlot(*source, path, slot) : -1;
    if (voice < 0 ||
        !EXException::Catch([&] { patch = source->PatchForRow(source->VoiceRow(voice)); },
                            ReportError)) {
        return 1;
    }
    // Assembly can succeed without giving a patch, which is reported with VoiceBank's no-drums
    // text.
    if (!patch) {
        std::fprintf(stderr, "%s\n", VoiceBank::kNoDrumsText);
        return 1;
    }
    return 0;
}

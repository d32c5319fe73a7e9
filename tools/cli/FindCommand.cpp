/*
 * Searches voices across folders of banks. The arguments become a VoiceQuery, the on-disk voice
 * index is brought up to date for the folders, and each match is printed as one tab-separated row:
 * path, slot, category code, name. Progress, warnings and bank problems go to standard error. The
 * exit status is 2 for usage errors and 1 on failure. It is also 1 when nothing matched, with 0
 * only when something was found and printed.
 */
#include "FindCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "CliArguments.h"
#include "TerminalText.h"
#include "library/BankReader.h"
#include "library/VoiceIndex.h"
#include "platform/StandardOutput.h"
#include "voice/EX5Info.h"
#include "voice/VoiceBank.h"

namespace {

constexpr int kCategoryCount = 23;

// Accepts the codes GetCategoryCode gives for categories 1 through kCategoryCount - 1, and "xx".
// The code for category 0 is not accepted.
bool IsShownCode(const std::string& code) {
    const EX5Info info;
    for (int category = 1; category < kCategoryCount; ++category) {
        if (code == info.GetCategoryCode(static_cast<uint32_t>(category))) {
            return true;
        }
    }
    return code == "xx";
}

// Says how far a scan has come, at most once a second, while more than a second remains.
class ProgressLine {
public:
    void operator()(const ScanProgress& progress) {
        const auto now = std::chrono::steady_clock::now();
        // m_Last starts at the clock's epoch, so the first report with more than a second left
        // prints at once.
        if (progress.secondsLeft <= 1.0 || now - m_Last < std::chrono::seconds(1)) {
            return;
        }
        m_Last = now;
        std::fprintf(stderr, "find: %zu of %zu banks read, about %.0f s left\n", progress.banksRead,
                     progress.banksToRead, progress.secondsLeft);
    }

private:
    std::chrono::steady_clock::time_point m_Last{};
};

// Prints each voice as the index gives it; false once standard output cannot be written.
class MatchPrinter {
public:
    bool operator()(const VoiceMatch& match) {
        // A bank's voices come together: its path is escaped once.
        if (match.path != m_Path) {
            m_Path = match.path;
            m_Shown = TerminalText::Utf8(match.path);
        }
        const std::string row = m_Shown + '\t' + VoiceBank::SlotOfVoice(match.slot) + '\t' +
                                match.code + '\t' + TerminalText::Latin1(match.name) + '\n';
        return std::fwrite(row.data(), 1, row.size(), stdout) == row.size();
    }

private:
    std::string m_Path;
    std::string m_Shown;
};

void Warn(const std::string& text) {
    std::fprintf(stderr, "find: %s\n", TerminalText::Utf8(text).c_str());
}

// A folder named from the current one cannot be searched once that is gone: 0, or 1 after saying
// so.
int CheckCurrentFolder(const std::vector<std::string>& folders) {
    // Only relative folders depend on the current one. The default "." is relative, so it is
    // checked too.
    if (std::all_of(folders.begin(), folders.end(),
                    [](const std::string& folder) { return folder.starts_with('/'); })) {
        return 0;
    }
    std::error_code error;
    static_cast<void>(std::filesystem::current_path(error));
    // A deleted current folder has its own message. Any other error prints the system's text.
    // Either way the result is 1.
    if (error == std::errc::no_such_file_or_directory) {
        std::fprintf(stderr, "sonavist-cli: find: the current folder has been deleted (%s)\n",
                     "search another with --in FOLDER");
    } else if (error) {
        std::fprintf(stderr, "sonavist-cli: find: cannot tell the current folder: %s\n",
                     error.message().c_str());
    }
    return error ? 1 : 0;
}

void PrintProblems(const std::vector<ScanProblem>& problems) {
    for (const ScanProblem& problem : problems) {
        std::fprintf(stderr, "%s: %s\n", TerminalText::Utf8(problem.path).c_str(),
                     problem.text.c_str());
    }
}

}  // namespace

int FindCommand::Parse(const std::vector<std::string>& args, VoiceQuery& query) const {
    std::vector<std::string> positional;
    std::vector<std::string> sameAs;
    const CliArguments options = CliArguments()
                                     .Values("--in", "FOLDER", query.folders)
                                     .Value("--category", "CODE", query.category)
                                     .Flag("--show-inits", query.showInits)
                                     .Group("--same-as", {"BANK", "SLOT"}, sameAs);
    if (const int status = ParseArguments(options, args, positional)) {
        return status;
    }
    // An empty category means no filter, so only a non-empty one is checked.
    if (!query.category.empty() && !IsShownCode(query.category)) {
        return UsageError("unknown category code " + query.category);
    }
    if (positional.size() != 1) {
        return UsageError("give one TEXT (\"\" finds every voice)");
    }
    // The bank is read only after the slot's form passes. A bank that cannot be read exits with 1,
    // not as a usage error.
    if (!sameAs.empty()) {
        const int voice = VoiceBank::VoiceIndexFromSlot(sameAs[1]);
        if (voice < 0) {
            return UsageError("SLOT must be I1-001 to I2-128, not " + sameAs[1]);
        }
        const BankRecord record = BankReader::Read(sameAs[0]);
        if (!record.problem.empty()) {
            PrintProblems({{sameAs[0], record.problem}});
            return 1;
        }
        query.sameAs = record.voices[static_cast<size_t>(voice)].fingerprint;
    }
    query.text = positional[0];
    // With no --in, the current folder is searched.
    if (query.folders.empty()) {
        query.folders.push_back(".");
    }
    // Last, so any usage error takes precedence over a missing current folder.
    return CheckCurrentFolder(query.folders);
}

int FindCommand::Run(const std::vector<std::string>& args) {
    VoiceQuery query;
    if (const int status = Parse(args, query)) {
        return status;
    }
    size_t found = 0;
    try {
        LockWait wait;
        // Reports while waiting on the index lock go to standard error as find warnings.
        wait.notice = Warn;
        VoiceIndex index(IndexFile::DefaultPath(), wait);
        ProgressLine progress;
        ScanControl control;
        // std::ref makes the scan call this one ProgressLine, so its m_Last persists from call to
        // call instead of living in a copy.
        control.progress = std::ref(progress);
        const ScanReport report = index.Update(query.folders, control);
        for (const std::string& warning : index.Warnings()) {
            Warn("warning: " + warning);
        }
        MatchPrinter print;
        // Counts every match handed to the printer, whether or not its row was written.
        const bool written = index.Each(query, [&](VoiceMatch&& match) {
            ++found;
            return print(match);
        });
        for (const std::string& file : index.SetAside()) {
            Warn("the damaged voice index was kept as " + file + " and rebuilt");
        }
        // The reason is told once, when the command ends.
        if (!written || !StandardOutput::Flush()) {
            // A failed write returns before the scan problems are listed.
            return 1;
        }
        // Folder problems from the scan come first, then the per-bank problems the index holds for
        // these folders.
        std::vector<ScanProblem> problems = report.folderProblems;
        const std::vector<ScanProblem> banks = index.Problems(query.folders);
        problems.insert(problems.end(), banks.begin(), banks.end());
        PrintProblems(problems);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sonavist-cli: find: %s\n", TerminalText::Utf8(error.what()).c_str());
        return 1;
    }
    // Finding nothing is a failure even when the search itself went well.
    return found == 0 ? 1 : 0;
}

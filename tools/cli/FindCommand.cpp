#include "FindCommand.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "TerminalText.h"
#include "library/BankReader.h"
#include "library/VoiceIndex.h"
#include "voice/EX5Info.h"
#include "voice/VoiceBank.h"

namespace {

constexpr int kCategoryCount = 23;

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

void PrintProblems(const std::vector<ScanProblem>& problems) {
    for (const ScanProblem& problem : problems) {
        std::fprintf(stderr, "%s: %s\n", TerminalText::Utf8(problem.path).c_str(),
                     problem.text.c_str());
    }
}

}  // namespace

int FindCommand::Parse(const std::vector<std::string>& args, VoiceQuery& query) const {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t left = args.size() - i - 1;
        if (arg == "--in" && left >= 1) {
            query.folders.push_back(args[++i]);
        } else if (arg == "--category" && left >= 1 && query.category.empty()) {
            query.category = args[++i];
            if (!IsShownCode(query.category)) {
                return UsageError("unknown category code " + query.category);
            }
        } else if (arg == "--show-inits") {
            query.showInits = true;
        } else if (arg == "--same-as" && left >= 2 && !query.sameAs) {
            const std::string bank = args[++i];
            const int voice = VoiceBank::VoiceIndexFromSlot(args[++i]);
            if (voice < 0) {
                return UsageError("SLOT must be I1-001 to I2-128, not " + args[i]);
            }
            const BankRecord record = BankReader::Read(bank);
            if (!record.problem.empty()) {
                PrintProblems({{bank, record.problem}});
                return 1;
            }
            query.sameAs = record.voices[static_cast<size_t>(voice)].fingerprint;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            return UsageError("unknown, incomplete or repeated option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1) {
        return UsageError("give one TEXT (\"\" finds every voice)");
    }
    query.text = positional[0];
    if (query.folders.empty()) {
        query.folders.push_back(".");
    }
    return 0;
}

int FindCommand::Run(const std::vector<std::string>& args) {
    VoiceQuery query;
    if (const int status = Parse(args, query)) {
        return status;
    }
    size_t found = 0;
    try {
        LockWait wait;
        wait.notice = Warn;
        VoiceIndex index(IndexFile::DefaultPath(), wait);
        ProgressLine progress;
        ScanControl control;
        control.progress = std::ref(progress);
        const ScanReport report = index.Update(query.folders, control);
        for (const std::string& warning : index.Warnings()) {
            Warn("warning: " + warning);
        }
        MatchPrinter print;
        const bool written = index.Each(query, [&](VoiceMatch&& match) {
            ++found;
            return print(match);
        });
        for (const std::string& file : index.SetAside()) {
            Warn("the damaged voice index was kept as " + file + " and rebuilt");
        }
        if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fputs("sonavist-cli: cannot write standard output\n", stderr);
            return 1;
        }
        std::vector<ScanProblem> problems = report.folderProblems;
        const std::vector<ScanProblem> banks = index.Problems(query.folders);
        problems.insert(problems.end(), banks.begin(), banks.end());
        PrintProblems(problems);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sonavist-cli: find: %s\n", TerminalText::Utf8(error.what()).c_str());
        return 1;
    }
    return found == 0 ? 1 : 0;
}

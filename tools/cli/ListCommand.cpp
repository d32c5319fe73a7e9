#include "ListCommand.h"

#include <algorithm>
#include <cstdio>

#include "TerminalText.h"
#include "voice/VoiceSource.h"

int ListCommand::Run(const std::vector<std::string>& args) {
    bool catOrder = false;
    bool showInits = false;
    std::vector<std::string> paths;
    for (const std::string& arg : args) {
        if (arg == "--cat-order") {
            catOrder = true;
        } else if (arg == "--show-inits") {
            showInits = true;
        } else if (arg.starts_with("-")) {
            return UsageError("unknown option " + arg);
        } else {
            paths.push_back(arg);
        }
    }
    if (const int status = CheckArguments(paths, {"BANK"})) {
        return status;
    }
    const std::unique_ptr<VoiceSource> voices = LoadVoices(paths[0], showInits);
    if (!voices) {
        return 1;
    }
    std::vector<std::string> rows;
    voices->FillVoiceList([&rows](const std::string& row) { rows.push_back(row); });
    // The sorted list orders by text: the code groups the rows, bank and number order them
    // within a code.
    if (catOrder) {
        std::sort(rows.begin(), rows.end());
    }
    for (const std::string& row : rows) {
        std::printf("%s\n", TerminalText::Row(row).c_str());
    }
    return 0;
}

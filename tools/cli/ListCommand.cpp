/*
 * Lists the voices of one bank as rows of code, slot and name, escaped for the terminal. The rows
 * come in the source's order or, with --cat-order, sorted.
 */
#include "ListCommand.h"

#include <algorithm>
#include <cstdio>

#include "CliArguments.h"
#include "TerminalText.h"
#include "voice/VoiceSource.h"

int ListCommand::Run(const std::vector<std::string>& args) {
    bool catOrder = false;
    bool showInits = false;
    std::vector<std::string> paths;
    const CliArguments options =
        CliArguments().Flag("--cat-order", catOrder).Flag("--show-inits", showInits);
    if (const int status = ParseArguments(options, args, paths)) {
        return status;
    }
    if (const int status = CheckArguments(paths, {"BANK"})) {
        return status;
    }
    // showInits is passed to the loader; a null source ends the command with status 1 and no rows.
    const std::unique_ptr<VoiceSource> voices = LoadVoices(paths[0], showInits);
    if (!voices) {
        return 1;
    }
    std::vector<std::string> rows;
    voices->FillVoiceList([&rows](const std::string& row) { rows.push_back(row); });
    // The sorted list orders by text: the code groups the rows, bank and number order them
    // within a code.
    if (catOrder) {
        // Whole rows are compared byte by byte as plain strings.
        std::sort(rows.begin(), rows.end());
    }
    for (const std::string& row : rows) {
        std::printf("%s\n", TerminalText::Row(row).c_str());
    }
    return 0;
}

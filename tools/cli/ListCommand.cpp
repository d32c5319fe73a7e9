#include "ListCommand.h"

#include <algorithm>
#include <cstdio>

#include "CliArguments.h"
#include "TerminalText.h"
#include "voice/VoiceBank.h"

int ListCommand::Run(const std::vector<std::string>& args) {
    bool catOrder = false;
    VoiceBank bank;
    std::vector<std::string> paths;
    const CliArguments options =
        CliArguments().Flag("--cat-order", catOrder).Flag("--show-inits", bank.m_ShowInits);
    if (const int status = ParseArguments(options, args, paths)) {
        return status;
    }
    if (const int status = CheckArguments(paths, {"BANK"})) {
        return status;
    }
    std::vector<std::string> rows;
    if (!LoadBank(bank, paths[0])) {
        return 1;
    }
    bank.FillVoiceList([&rows](const std::string& row) { rows.push_back(row); });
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

/*
 * Writes one slot's assembled voice dump, raw, to standard output or, with -o, atomically to a
 * file. Usage problems exit with 2, and failures to load or write exit with 1.
 */
#include "DumpCommand.h"

#include <cstdio>
#include <memory>

#include "platform/AtomicFile.h"
#include "voice/EX5Patch.h"

int DumpCommand::Run(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string output;
    if (const int status = SplitOutputOption(args, positional, output)) {
        return status;
    }
    if (const int status = CheckArguments(positional, {"BANK", "SLOT"})) {
        return status;
    }
    std::unique_ptr<EX5Patch> patch;
    if (const int status = PatchOfSlot(positional[0], positional[1], patch)) {
        return status;
    }
    // The bytes come from the patch, and their count from GetDumpLength.
    const uint8_t* dump = patch->BuildDump();
    // Standard output is checked, as for every command, when the command ends.
    if (output.empty()) {
        std::fwrite(dump, 1, patch->GetDumpLength(), stdout);
    } else if (!AtomicFile::Replace(output, dump, patch->GetDumpLength())) {
        ReportWriteError(output);
        return 1;
    }
    return 0;
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CliArguments.h"
#include "CliCommand.h"
#include "conversation/EXParams.h"
#include "conversation/JobLauncher.h"

// What the identify and send commands share: the device, timing and log options, the wait with
// its progress on standard error, and the report of the job's outcome.
class JobCommand : public CliCommand {
public:
    bool UsesMidi() const override { return true; }

protected:
    // Takes the options, the shared ones and the command's own, out of args, leaving the
    // positional arguments: 0, or 2 after a usage error has been printed.
    int ParseOptions(std::vector<std::string>& args, bool withMidiDelay, CliArguments options = {});
    // Makes the launcher's jobs write the log the options name, running without it when it
    // cannot be opened.
    void UseLog(JobLauncher& launcher) const;
    // Finds the devices the options name (the virtual instrument without them): 0, or 1 after
    // naming one that is not there.
    int FindDevices();
    // Runs the launched job to its end, showing the progress of long waits.
    void WaitForJob(JobLauncher& launcher) const;
    // Prints the job's error line, if any, and a log it could not write on standard error;
    // true when there was an error line.
    bool ReportOutcome(const EXParams& record) const;

    // A number 0 to maximum; false after a usage error has been printed.
    bool ParseNumber(const std::string& option, const std::string& text, uint32_t maximum,
                     const char* unit, uint32_t& value) const;

    Settings m_Settings = Settings::Defaults();
    std::string m_InDevice;
    std::string m_OutDevice;
    std::string m_LogPath = EXParams::kLogName;  // empty: no log
};

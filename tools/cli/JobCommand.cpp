/*
 * Implements the steps that job commands call in order. ParseOptions fills m_Settings, the device
 * texts and the log path. FindDevices turns the device texts into driver indices, using the
 * virtual instrument's name when no text was given. UseLog, WaitForJob and ReportOutcome then wrap
 * a JobLauncher's run. Each number is checked against its maximum before it is stored, so a
 * rejected number never reaches the settings and ParseOptions returns 2.
 */
#include "JobCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include "TerminalText.h"
#include "midi/MidiSystem.h"

namespace {

constexpr const char* kVirtualName = "Sonavist Virtual EX5";
// WaitForJob polls in steps of this length, so progress lines come at most once a step.
constexpr uint32_t kProgressStepMs = 1000;
// Waits shorter than this pass without a word.
constexpr uint32_t kQuietMs = 2000;

// Error lines that say too little to a user alone, and what they mean.
struct Meaning {
    const char* ending;
    const char* meaning;
};
constexpr Meaning kMeanings[] = {
    // A message still leaving when the port gave up on it: nothing took it from the driver.
    {"Error 0x41 unpreparing MIDI out header",
     "the device did not take the message: is the instrument or the JACK client stopped?"},
};

// Digits only: a sign, a space or an empty text is not an index, so such a device text is matched
// as a name instead.
bool IsIndex(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A device index, or the first device whose name contains the text; -1 when none fits.
template <typename NameOf>
int32_t FindDevice(const std::string& text, uint32_t count, NameOf nameOf) {
    // An all-digit text is always taken as an index and never as a name, so a device whose name is
    // only digits is reached by its index alone. An index at or past count gives -1; for example,
    // "3" with two devices gives -1.
    if (IsIndex(text)) {
        unsigned long index = std::strtoul(text.c_str(), nullptr, 10);
        return index < count ? static_cast<int32_t>(index) : -1;
    }
    // The first device in driver order whose name contains the text wins, by case-sensitive
    // substring.
    for (uint32_t i = 0; i < count; ++i) {
        if (nameOf(i).find(text) != std::string::npos) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

bool JobCommand::ParseNumber(const std::string& option, const std::string& text, uint32_t maximum,
                             const char* unit, uint32_t& value) const {
    // An option that was not given leaves value untouched, so the default from
    // Settings::Defaults() stays.
    if (text.empty()) {
        return true;
    }
    if (!IsIndex(text)) {
        UsageError(option + " needs a number, not " + text);
        return false;
    }
    // Counts the digits after the leading zeros so that a long text never reaches strtoul. "0005"
    // has 1 digit and parses as 5, and "000" has 0 digits and parses as 0. A ten-digit text is
    // treated as maximum + 1 and is rejected.
    const size_t digits = text.size() - std::min(text.find_first_not_of('0'), text.size());
    const unsigned long number =
        digits > 9 ? maximum + 1ul : std::strtoul(text.c_str(), nullptr, 10);
    if (number > maximum) {
        UsageError(option + " must be 0 to " + std::to_string(maximum) + unit + ", not " + text);
        return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

int JobCommand::ParseOptions(std::vector<std::string>& args, bool withMidiDelay,
                             CliArguments options) {
    std::string deviceNo, delay, midiDelay, log;
    bool noLog = false;
    // The shared options are added to the command's own CliArguments so one parse takes both.
    // --midi-delay is registered only when withMidiDelay is set.
    options.Value("--in", "DEV", m_InDevice)
        .Value("--out", "DEV", m_OutDevice)
        .Value("--device-no", "N", deviceNo)
        .Value("--delay", "MS", delay)
        .Value("--log", "FILE", log)
        .Flag("--no-log", noLog);
    if (withMidiDelay) {
        options.Value("--midi-delay", "MS", midiDelay);
    }
    std::vector<std::string> positional;
    if (const int status = ParseArguments(options, args, positional)) {
        return status;
    }
    // When --midi-delay is not registered, midiDelay stays empty and its ParseNumber changes
    // nothing. The first number that fails stops the chain after its usage error.
    if (!ParseNumber("--device-no", deviceNo, Settings::kMaxDeviceNo, "", m_Settings.m_DeviceNo) ||
        !ParseNumber("--delay", delay, Settings::kMaxDelayMs, " ms", m_Settings.m_SysexDelay) ||
        !ParseNumber("--midi-delay", midiDelay, Settings::kMaxDelayMs, " ms",
                     m_Settings.m_MidiDelay)) {
        return 2;
    }
    if (noLog && !log.empty()) {
        return UsageError("give --log FILE or --no-log, not both");
    }
    // --no-log stores the empty path, which means no log; with neither option the default log name
    // stays.
    if (noLog || !log.empty()) {
        m_LogPath = log;
    }
    // From here args holds only the positional arguments, ready for the command's CheckArguments.
    args = positional;
    return 0;
}

void JobCommand::UseLog(JobLauncher& launcher) const {
    launcher.SetLog(m_LogPath, true);
}

int JobCommand::FindDevices() {
    MidiDriver& driver = MidiSystem::Driver();
    // The indices go straight into m_Settings; -1 means not found and is checked just below.
    m_Settings.m_MidiIn =
        FindDevice(m_InDevice.empty() ? kVirtualName : m_InDevice, driver.InCount(),
                   [&](uint32_t i) { return driver.InName(i); });
    m_Settings.m_MidiOut =
        FindDevice(m_OutDevice.empty() ? kVirtualName : m_OutDevice, driver.OutCount(),
                   [&](uint32_t i) { return driver.OutName(i); });
    // Refused before the job starts, whose own error would not say which device was meant.
    for (const auto& [index, text, direction] :
         {std::tuple{m_Settings.m_MidiIn, m_InDevice, "input"},
          std::tuple{m_Settings.m_MidiOut, m_OutDevice, "output"}}) {
        if (index < 0) {
            // An index is shown bare, and a name is shown quoted and escaped for the terminal.
            const std::string named = IsIndex(text) ? text : "\"" + TerminalText::Utf8(text) + "\"";
            std::fprintf(stderr, "%s: no MIDI %s device %s; `sonavist-cli ports` lists them\n",
                         Name(), direction, named.c_str());
            return 1;
        }
    }
    return 0;
}

void JobCommand::WaitForJob(JobLauncher& launcher) const {
    uint32_t waited = 0;
    // WaitFor returns false after each step while the job runs, and the loop has no limit of its
    // own. With a 1000 ms step and a 2000 ms quiet time, the first line reads 2 s, the next 3 s,
    // and so on.
    while (!launcher.WaitFor(kProgressStepMs)) {
        waited += kProgressStepMs;
        if (waited >= kQuietMs) {
            std::fprintf(stderr, "%s: waiting for the instrument, %u s\n", Name(), waited / 1000);
        }
    }
}

bool JobCommand::ReportOutcome(const EXParams& record) const {
    // A log that could not be written is only a warning and does not make the result true.
    if (record.m_LogError != 0) {
        std::fprintf(stderr, "%s: warning: cannot write %s: %s\n", Name(),
                     TerminalText::Utf8(m_LogPath).c_str(), std::strerror(record.m_LogError));
    }
    if (record.m_ErrorLine[0] == '\0') {
        return false;
    }
    std::fprintf(stderr, "%s\n", record.m_ErrorLine);
    const std::string_view line = record.m_ErrorLine;
    // Every ending that matches adds its line, in table order.
    for (const auto& [ending, meaning] : kMeanings) {
        if (line.ends_with(ending)) {
            std::fprintf(stderr, "%s: %s\n", Name(), meaning);
        }
    }
    return true;
}

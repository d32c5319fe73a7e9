#pragma once

#include <memory>
#include <string>
#include <vector>

class CliArguments;
class EXException;
class EX5Patch;
class VoiceSource;

// One sub-command of sonavist-cli. Run returns the process's exit status.
class CliCommand {
public:
    virtual ~CliCommand() = default;
    virtual const char* Name() const = 0;
    virtual const char* Usage() const = 0;  // the arguments after the name
    virtual int Run(const std::vector<std::string>& args) = 0;
    // Commands that talk MIDI get the driver chain; the others never start ALSA or JACK.
    virtual bool UsesMidi() const { return false; }

protected:
    // Prints the error line "%s:%d %s" to standard error.
    static void ReportError(const EXException* error);
    // Prints "sonavist-cli: cannot write FILE: REASON", the reason errno's.
    static void ReportWriteError(const std::string& path);
    // Prints "sonavist-cli: <problem>" and this command's usage; returns 2.
    int UsageError(const std::string& problem) const;
    // 0 when the positional arguments are exactly the named ones, none of them empty, else the
    // usage error naming the first one missing, empty or too many.
    int CheckArguments(const std::vector<std::string>& positional,
                       const std::vector<std::string>& names) const;
    // Reads the arguments by the command's options, leaving the others in positional: 0, or the
    // exit status of a usage error.
    int ParseArguments(const CliArguments& options, const std::vector<std::string>& args,
                       std::vector<std::string>& positional) const;
    // Splits the arguments into the positional ones and the FILE of one "-o FILE": 0, or the exit
    // status of a usage error.
    int SplitOutputOption(const std::vector<std::string>& args,
                          std::vector<std::string>& positional, std::string& output) const;
    // Assembles a slot's voice ("I1-001" of a bank, "M-001" of a .syx or .mid file) as a
    // double-click does: 0, or the exit status after the reason went to standard error (a drum
    // voice, a voice without elements, a slot the file does not have).
    int PatchOfSlot(const std::string& path, const std::string& slot,
                    std::unique_ptr<EX5Patch>& patch) const;
    // 0 when the slot text has the form the file's kind takes, else the usage error's status.
    int CheckSlotForm(const std::string& path, const std::string& slot) const;
    // The voices of a bank or a file of dumps; none after its error line, then a line naming the
    // file and the reason, went to standard error. Dumps beyond the 999th are said to be left out.
    static std::unique_ptr<VoiceSource> LoadVoices(const std::string& path, bool showInits = false);
    // The voice of a slot of the loaded file, or -1 after saying that the file has none there.
    static int VoiceOfSlot(const VoiceSource& source, const std::string& path,
                           const std::string& slot);
};

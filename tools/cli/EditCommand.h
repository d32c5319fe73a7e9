#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CliCommand.h"

class BankEditor;
struct CarriedVoice;

// Edits a bank in memory by the operations given, in their order, and writes it only when every
// one of them was done.
class EditCommand : public CliCommand {
public:
    const char* Name() const override { return "edit"; }
    const char* Usage() const override {
        return "BANK -o OUT (--put SLOT=[FILE:]SLOT | --swap SLOT=SLOT | --rename SLOT=NAME |"
               " --category SLOT=CODE)...";
    }
    int Run(const std::vector<std::string>& args) override;

private:
    struct Operation {
        std::string option;    // "--put"
        std::string argument;  // "I1-005=a.s1v:I1-022"
        int voice;             // the slot it changes
        std::string value;     // after the "="
    };

    int Parse(const std::vector<std::string>& args, std::string& bank, std::string& output,
              std::vector<Operation>& operations) const;
    int ParseOperation(const std::string& option, const std::string& argument,
                       std::vector<Operation>& operations) const;
    // Empty when done, else why not.
    static std::string Apply(BankEditor& editor, const Operation& operation);
    static std::optional<CarriedVoice> VoiceOfFile(const std::string& file, int voice,
                                                   std::string& refusal);
};
